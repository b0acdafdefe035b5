// Fails when two source files of one build target define the same name of
// their own (tools/unity_names_core.h says which names count): a unity build
// that batches the two files together would not compile.
//
//   unity_names <target list> <source folder>
//
// The target list is the one the build writes (tests/UnityNames.cmake): a
// line "target NAME", a line with the target's source folder, then its
// sources, one a line, absolute or relative to that folder. It lies in the
// build folder. Only the C++ sources below the source folder and outside the
// build folder are read (the build's own batches and generated files are the
// generators' business).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/unity_names_core.h"

namespace fs = std::filesystem;

namespace {

struct UnTarget {
    std::string name;
    std::vector<std::string> files;
};

bool UnIsSource(const fs::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".cpp" || ext == ".cc" || ext == ".cxx";
}

bool UnIsBelow(const fs::path& file, const fs::path& root) {
    const fs::path rel = file.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

bool UnReadTargets(const std::string& path, const fs::path& root, const fs::path& build,
                   std::vector<UnTarget>& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    fs::path dir;
    bool wantDir = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line.rfind("target ", 0) == 0) {
            out.push_back({line.substr(7), {}});
            wantDir = true;
            continue;
        }
        if (out.empty()) return false;
        if (wantDir) {
            dir = fs::path(line);
            wantDir = false;
            continue;
        }
        fs::path file(line);
        if (file.is_relative()) file = dir / file;
        file = file.lexically_normal();
        if (UnIsSource(file) && UnIsBelow(file, root) && !UnIsBelow(file, build) && fs::is_regular_file(file)) out.back().files.push_back(file.string());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: unity_names <target list> <source folder>\n");
        return 2;
    }
    const fs::path root = fs::path(argv[2]).lexically_normal();
    const fs::path build = fs::absolute(argv[1]).parent_path().lexically_normal();
    std::vector<UnTarget> targets;
    if (!UnReadTargets(argv[1], root, build, targets)) {
        std::fprintf(stderr, "unity_names: cannot read the target list %s\n", argv[1]);
        return 2;
    }
    // Every header of the tree, by its path from the root.
    unitynames::Headers headers;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& entry = *it;
        const std::string rel = entry.path().lexically_relative(root).generic_string();
        // Build folders (this one, others of the checkout) and hidden folders hold no header of the tree.
        if (entry.is_directory() &&
            (entry.path() == build || rel.rfind("build", 0) == 0 || rel.rfind(".", 0) == 0)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!entry.is_regular_file() || entry.path().extension() != ".h") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        headers.emplace(rel, text.str());
    }
    int repeats = 0;
    size_t files = 0;
    for (const UnTarget& target : targets) {
        std::vector<std::pair<std::string, std::string>> texts;
        for (const std::string& file : target.files) {
            std::ifstream in(file, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "unity_names: cannot read %s\n", file.c_str());
                return 2;
            }
            std::ostringstream text;
            text << in.rdbuf();
            texts.emplace_back(fs::path(file).lexically_relative(root).generic_string(), text.str());
        }
        files += texts.size();
        for (const unitynames::Finding& f : unitynames::Check(texts, headers)) {
            std::printf("%s: %s %s:\n", target.name.c_str(), f.name.c_str(), f.why.c_str());
            for (const unitynames::Place& p : f.places) std::printf("  %s:%d\n", p.file.c_str(), p.line);
            ++repeats;
        }
    }
    if (repeats) {
        std::printf("%d file-local name(s) can break a unity batch: give each file's own names a name of\n"
                    "their own, or move a shared one into a header.\n",
                    repeats);
        return 1;
    }
    std::printf("unity_names: %zu targets, %zu files, no file-local name a unity batch can break\n",
                targets.size(), files);
    return 0;
}

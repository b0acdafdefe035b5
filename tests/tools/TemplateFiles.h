#pragma once
// The script templates (data/scripts/templates) and their fragments, read for
// the checks that judge the templates themselves.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include "TestPaths.h"

namespace templatefiles {

// Every ".rul" of the templates folder and of its "fragments" folder, by its
// name below the templates folder ("guitar.rul", "fragments/chord_count.rul").
inline std::map<std::string, std::string> Read() {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testpaths::SourceDir()) / "data" / "scripts" / "templates";
    std::map<std::string, std::string> files;
    for (const char* folder : {"", "fragments"}) {
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".rul") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            files[fs::path(folder).append(entry.path().filename().string()).generic_string()] = text.str();
        }
    }
    return files;
}

}  // namespace templatefiles

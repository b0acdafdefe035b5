#pragma once
// Where the tests find the checkout and the build. The compile lines name
// these places only relative to the test program's own folder
// (VEXA_SOURCE_REL, VEXA_BUILD_REL), so two build folders, or two clones, give
// the compiler cache the same command line; the absolute paths are made here,
// at run time, from where the running program lies.
#include <filesystem>
#include <string>
#include <system_error>

namespace testpaths {

// The folder of the running test program.
inline std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

inline std::string Resolve(const char* relative) {
    const std::filesystem::path path = ProgramFolder() / relative;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return (error ? path : canonical).string();
}

// The checkout's root, with no separator at its end.
inline const std::string& SourceDir() {
    static const std::string dir = Resolve(VEXA_SOURCE_REL);
    return dir;
}

// The build folder's root (where the libraries and tools are built).
inline const std::string& BuildDir() {
    static const std::string dir = Resolve(VEXA_BUILD_REL);
    return dir;
}

// The test songs: folders "songs" and "smf-edge".
inline std::string Corpus() { return SourceDir() + "/tests/corpus"; }

// The small fixture files of the tests.
inline std::string Fixtures() { return SourceDir() + "/tests/fixtures"; }

// A file of the build, named from the build folder's root ("app/vexa").
inline std::string BuildFile(const std::string& relative) { return BuildDir() + "/" + relative; }

}  // namespace testpaths

#pragma once
// Tiny Standard MIDI Files built in code (on tests/SmfBuild.h), and temporary
// files to hold them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/work/ArticSmf.h"
#include "platform/File.h"
#include "tests/SmfBuild.h"

namespace smftest {

using smfbuild::Bytes;
using smfbuild::Chunk;
using smfbuild::Header;

inline Bytes Smf0(int division, const Bytes& track) {
    return smfbuild::Cat({Header(0, 1, WORD(division)), Chunk("MTrk", track)});
}

inline Bytes Cat(const Bytes& a, const Bytes& b) { return smfbuild::Cat({a, b}); }

// A file in the test's temporary folder, removed afterwards.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& name) : path(::testing::TempDir() + name) {}
    ~TempFile() { CFile::Remove(CString(path)); }
    void Write(const Bytes& bytes) const {
        ASSERT_TRUE(WriteWholeFile(CString(path), std::string(bytes.begin(), bytes.end())));
    }
    Bytes Read() const {
        std::string data;
        EXPECT_TRUE(ReadWholeFile(CString(path), &data));
        return Bytes(data.begin(), data.end());
    }
};

// Loads bytes through a reader; the reader's result.
inline int LoadBytes(CArticSmf& smf, const Bytes& bytes, const char* name = "load.mid") {
    TempFile file(name);
    file.Write(bytes);
    CFile f;
    if (!f.Open(CString(file.path), CFile::modeRead)) return -1;
    return smf.LoadSmf(&f);
}

}  // namespace smftest

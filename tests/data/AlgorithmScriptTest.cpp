// The embedded algorithm scripts: the library's order and lookup, what a
// script hands over, and that the compiled-in bytes are the repository's
// text in CP932.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/AlgorithmScript.h"
#include "data/FilledVoiceTables.h"
#include "platform/Text.h"
#include "tests/data/ManifestRows.h"
#include "TestPaths.h"

namespace {

// Each line that is neither empty nor starts with '#' gives the text after its first '|'; a line
// such as "x|02" gives "02". A line without '|' is kept whole, because find returns npos and npos
// + 1 wraps to 0.
std::vector<std::string> LibraryNamesFixture() {
    std::ifstream in(testpaths::Fixtures() + "/script_library.txt");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        names.push_back(line.substr(line.find('|') + 1));
    }
    return names;
}

// The lines of a committed script file (UTF-8), without line ends.
std::vector<std::string> CommittedLines(const std::string& name) {
    // Binary mode keeps the file's bytes as stored, so the compare against the compiled-in text
    // sees them unchanged. getline removes only the '\n' of each line.
    std::ifstream in(testpaths::SourceDir() + "/data/scripts/" + name + ".rul", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Lead bytes 0x81-0x9F and 0xE0-0xFC take a trail byte 0x40-0x7E or 0x80-0xFC;
// single bytes are ASCII or half-width katakana.
bool IsCp932(const char* text) {
    // A lead byte uses up the byte after it as its trail. If the string ends right after a lead
    // byte, the trail read is the terminating NUL, which fails the range test. The walk then
    // returns false and never steps past the end. For example, 0x82 0xA0 passes as a pair, a lone
    // 0xB1 passes as half-width, and a lone 0x80 fails.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (IsLeadByte(*p)) {
            const unsigned char trail = p[1];
            if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0x80 && trail <= 0xFC))) return false;
            ++p;
        } else if (*p >= 0x80 && !(*p >= 0xA1 && *p <= 0xDF)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The library holds the manifest's scripts in its order, as the separate list
// of the fixture names them.
TEST(AlgorithmScriptLibrary, HoldsTheScriptsInTheirOrder) {
    // Three lists must agree: the names the compiled library reports, the manifest rows, and the
    // fixture file.
    const AlgorithmScriptLibrary library;
    const std::vector<std::string> names = LibraryNamesFixture();
    std::vector<std::string> manifest, compiled;
    for (const makescripts::ManifestRow& row : AllManifestRows()) manifest.push_back(row.name);
    for (int i = 0; i < library.GetCount(); ++i) compiled.push_back(library.GetAt(i)->GetName().str());
    ASSERT_FALSE(names.empty());
    EXPECT_TRUE(SameNames(compiled, manifest));
    EXPECT_TRUE(SameNames(compiled, names));
    // GetAt gives null on both sides of the valid range, at GetCount() and at -1.
    EXPECT_FALSE(library.GetAt(library.GetCount()));
    EXPECT_FALSE(library.GetAt(-1));
}

TEST(AlgorithmScriptLibrary, FindsByExactName) {
    // Called before AlgorithmTable is read, as in the other tests here that read the voice tables.
    FillVoiceTables();
    const AlgorithmScriptLibrary library;
    for (int row = 0; row < kFirstGroupRow; ++row)
        EXPECT_TRUE(library.Find(AlgorithmTable[row].algorithmId)) << row << " " << AlgorithmTable[row].algorithmId.c_str();
    // Find matches exact names only: a trailing space, a different case, an extra character and
    // the empty string all miss.
    for (const char* none : {"OtherNormal", "OtherDrum", "02 ", "", "debug", "01_"}) EXPECT_FALSE(library.Find(none)) << none;
    // "Debug" is named by no table row, yet the library still finds it.
    for (int row = 0; row < kAlgorithmRowCount; ++row) EXPECT_STRNE(AlgorithmTable[row].algorithmId, "Debug") << row;
    ASSERT_TRUE(library.Find("Debug"));

    const AlgorithmScript* steel = library.Find("02");
    ASSERT_TRUE(steel);
    // In the library's order, "02" sits at index 5.
    EXPECT_EQ(steel, library.GetAt(5));
    EXPECT_EQ(size_t(steel->GetLineCount()), CommittedLines("02").size());
}

TEST(AlgorithmScriptLibrary, HandsOverEachLineWithItsLengthAndNul) {
    const AlgorithmScriptLibrary library;
    const AlgorithmScript* nylon = library.Find("01");
    ASSERT_TRUE(nylon);
    EXPECT_STREQ(nylon->GetLine(0), "; NylonGuitar(Hot)用");
    // The length counts the bytes plus the terminating NUL: "; NylonGuitar(Hot)" is 18 bytes, "用"
    // adds 2, and the NUL brings the total to 21.
    EXPECT_EQ(nylon->GetHandOverLength(0), 21);  // "用" is two CP932 bytes
    EXPECT_FALSE(nylon->GetLine(nylon->GetLineCount()));
    // An index past the last line gives a null line, and an index before the first gives length 0.
    EXPECT_EQ(nylon->GetHandOverLength(-1), 0);

    std::vector<std::pair<std::string, int>> handed;
    // HandOver calls back once per line in order, passing each line with its length including the
    // NUL.
    nylon->HandOver([&](const char* line, int length) { handed.emplace_back(line, length); });
    ASSERT_EQ(int(handed.size()), nylon->GetLineCount());
    bool sawEmpty = false;
    for (const auto& h : handed) {
        EXPECT_EQ(h.second, int(h.first.size()) + 1);
        if (h.first.empty()) sawEmpty = true;
    }
    EXPECT_TRUE(sawEmpty);  // an empty line goes over as "" with length 1

    const AlgorithmScript* empty = library.Find("Empty");
    ASSERT_TRUE(empty);
    int count = 0;
    // Even the script named "Empty" hands over one line, and that line starts with ';'.
    empty->HandOver([&](const char* line, int) {
        ++count;
        EXPECT_EQ(line[0], ';');
    });
    EXPECT_EQ(count, 1);
}

TEST(AlgorithmScriptLibrary, CompiledInBytesAreTheCommittedTextInCp932) {
    const AlgorithmScriptLibrary library;
    for (int i = 0; i < library.GetCount(); ++i) {
        const AlgorithmScript* script = library.GetAt(i);
        const std::vector<std::string> committed = CommittedLines(script->GetName().str());
        ASSERT_EQ(size_t(script->GetLineCount()), committed.size()) << script->GetName().c_str();
        // The CP932 check comes before the conversion, so a bad byte is reported on its own. The
        // messages give 1-based line numbers to match the committed file.
        for (int n = 0; n < script->GetLineCount(); ++n) {
            const char* line = script->GetLine(n);
            ASSERT_TRUE(IsCp932(line)) << script->GetName().c_str() << ":" << n + 1;
            EXPECT_EQ(Cp932ToUtf8(CString(line)), committed[size_t(n)]) << script->GetName().c_str() << ":" << n + 1;
        }
    }
}

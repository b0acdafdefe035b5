// The unity-build name check (tools/unity_names_core.h): which names a file
// keeps to itself, and the repeats between the files of one target.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/unity_names_core.h"

namespace {

// Flattens FileLocalNames' results to their names alone, in the order it returns them, so each
// case compares against a plain list; qualified names such as "midi::kA" and operator signatures
// arrive spelled as the checker writes them.
std::vector<std::string> UnNames(const std::string& text) {
    std::vector<std::string> out;
    for (const unitynames::Defined& d : unitynames::FileLocalNames(text)) out.push_back(d.name);
    return out;
}

// One parameterised case: a label printed only on failure, a source text, and the file-local names
// expected from it, in the order they stand.
struct UnCase {
    const char* what;
    const char* text;
    std::vector<std::string> names;
};

class UnityNamesCases : public ::testing::TestWithParam<UnCase> {};

// Each entry of kUnCases runs as its own test, so one failing text does not hide the others.
TEST_P(UnityNamesCases, FindsTheFilesOwnNames) {
    EXPECT_EQ(UnNames(GetParam().text), GetParam().names) << GetParam().what;
}

// Together the expected lists fix the checker's rules: anonymous-namespace names and file-scope
// static or const ones count, each enumerator counts besides its enum, extern declarations, inline
// constexpr and member definitions count not, names inside bodies and initialisers are skipped,
// and test macros give "TEST Suite.Name" or "INSTANTIATE Prefix/Suite".
const UnCase kUnCases[] = {
    {"anonymous namespace: function, constant, type, alias, enumerators",
     "namespace {\n"
     "constexpr int kSlots = 20;\n"
     "bool IsNote(const Evnt* e) { return e && e->Kind() == 0x90; }\n"
     "struct Row { int a; };\n"
     "using Rows = std::vector<Row>;\n"
     "enum Mode { kOff, kOn = 2 };\n"
     "template <typename T> T Twice(T v) { return v + v; }\n"
     "bool operator==(const Row& a, const Row& b) { return a.a == b.a; }\n"
     "__attribute__((unused)) void Spare() {}\n"
     "}  // namespace\n",
     {"kSlots", "IsNote", "Row", "Rows", "Mode", "kOff", "kOn", "Twice", "operator==(const Row&,const Row&)", "Spare"}},
    {"file-scope static and constants, not functions or variables of the program",
     "static int Count(int a) { return a; }\n"
     "static const char* gLast = nullptr;\n"
     "constexpr BYTE kMark = 0xFF;\n"
     "const int kLimit = 3;\n"
     "const char* kTitle = \"x\";\n"  // a pointer to const: not a constant
     "const char* const kName = \"y\";\n"
     "int Public(int a) { return a; }\n"
     "extern const int kShared;\n"
     "inline constexpr int kInline = 1;\n"
     "int CArticX::Member() const { static int n = 0; return n; }\n",
     {"Count", "gLast", "kMark", "kLimit", "kName"}},
    {"named namespaces qualify; a nested anonymous one, too",
     "namespace midi { namespace { constexpr int kA = 1; } }\n"
     "namespace a::b {\n"
     "static void F() {}\n"
     "}\n",
     {"midi::kA", "a::b::F"}},
    {"comments, literals and preprocessor lines hide nothing and add nothing",
     "// static int kHidden = 1;\n"
     "/* namespace { int kAlso; } */\n"
     "#define STATIC static int kMacro = 1;\n"
     "const char* const kText = \"namespace { int kNot; }\";\n"
     "const char kQuote = '\\'';\n"
     "constexpr long kBig = 1'000'000;\n"
     "const char* const kRaw = R\"x(static int kRawNot; )\" })x\";\n"
     "static int kAfter = 0;\n",
     {"kText", "kQuote", "kBig", "kRaw", "kAfter"}},
    {"bodies and initialisers are passed over",
     "namespace {\n"
     "int Outer() { int inner = 0; struct Local {}; return inner; }\n"
     "const auto kTwice = [](int v) { int w = v; return w * 2; };\n"
     "constexpr int kTable[] = {1, 2, 3};\n"
     "struct Pair { int a, b; };\n"
     "}\n",
     {"Outer", "kTwice", "kTable", "Pair"}},
    {"tests and instantiations by name; other macros name nothing",
     "TEST(Suite, One) { int x = 0; }\n"
     "TEST_F(Fixture, Two) {}\n"
     "INSTANTIATE_TEST_SUITE_P(All, Cases, ::testing::ValuesIn(kCases));\n"
     "Q_DECLARE_METATYPE(Foo)\n"
     "namespace { int gAfterMacro; }\n",
     {"TEST Suite.One", "TEST Fixture.Two", "INSTANTIATE All/Cases", "gAfterMacro"}},
    {"declarations that define nothing here",
     "class CArticWrk;\n"
     "using namespace std;\n"
     "using std::string;\n"
     "extern \"C\" { int Exported(int); }\n"
     "template <> struct hash<Key> { size_t operator()(const Key&) const; };\n"
     "static_assert(sizeof(int) == 4, \"int\");\n",
     {}},
};

// With the prefix "Texts", each case's test name ends in its index in kUnCases, which the label
// printed on failure turns back into words.
INSTANTIATE_TEST_SUITE_P(Texts, UnityNamesCases, ::testing::ValuesIn(kUnCases));

TEST(UnityNames, ReportsOnlyNamesOfMoreThanOneFileWithTheirPlaces) {
    // Deliver is file-local in a.cpp and b.cpp, while c.cpp only declares a public one;
    // kInitialSlots is local in a.cpp and d.cpp, and c.cpp's lies in namespace x; kOwn stands in
    // b.cpp alone.
    const auto repeats = unitynames::Repeats({
        {"a.cpp", "namespace {\nconstexpr int kInitialSlots = 20;\nvoid Deliver() {}\n}\n"},
        {"b.cpp", "\nstatic void Deliver(int) {}\nconstexpr int kOwn = 1;\n"},
        {"c.cpp", "namespace x { constexpr int kInitialSlots = 4; }\nvoid Deliver();\n"},
        {"d.cpp", "namespace {\nconstexpr int kInitialSlots = 8;\n}\n"},
    });
    // Exactly two names repeat, so neither c.cpp's names nor the single kOwn may appear.
    ASSERT_EQ(repeats.size(), 2u);
    // Overloads count: the second file's would join the first one's set.
    const auto& deliver = repeats.at("Deliver");
    ASSERT_EQ(deliver.size(), 2u);
    EXPECT_EQ(deliver[0].file, "a.cpp");
    EXPECT_EQ(deliver[0].line, 3);
    EXPECT_EQ(deliver[1].file, "b.cpp");
    EXPECT_EQ(deliver[1].line, 2);
    const auto& slots = repeats.at("kInitialSlots");
    ASSERT_EQ(slots.size(), 2u);  // x::kInitialSlots is another name
    // Places come in file order, a.cpp before d.cpp.
    EXPECT_EQ(slots[0].file, "a.cpp");
    EXPECT_EQ(slots[1].file, "d.cpp");
}

TEST(UnityNames, NamesRepeatedWithinOneFileAreNoRepeat) {
    // A repeat needs two files: F's two overloads share a.cpp, and G stands once.
    EXPECT_TRUE(unitynames::Repeats({{"a.cpp", "namespace {\nvoid F(int) {}\nvoid F(long) {}\n}\n"},
                                     {"b.cpp", "static void G() {}\n"}})
                    .empty());
}

// What the check reports beside repeats: a file-local name that a header
// of the target's files declares globally, or that a "using namespace" of
// one file brings in from a namespace; a name of another namespace does not
// count.
TEST(UnityNames, ReportsNamesThatHeadersOrUsingDirectivesBringIntoTheBatch) {
    // Headers are looked up by the path a file's #include names; Names.h includes Text.h, so
    // text's names reach a.cpp through it, as the expected NextToken finding shows.
    const unitynames::Headers headers = {
        {"lib/Names.h", "#pragma once\n#include \"lib/Text.h\"\nint Shared();\n"},
        {"lib/Text.h", "namespace text {\ninline int NextToken(int) { return 0; }\nconstexpr int kSep = 1;\n}\n"},
        {"lib/Other.h", "namespace other { constexpr int kOwn = 2; }\nint Unread();\n"},
    };
    // Unread is declared by Other.h, which b.cpp includes, yet the finding falls on c.cpp: a
    // header of any file of the target counts for all of them; b.cpp's kOwn meets only
    // other::kOwn, which is no finding.
    const auto findings = unitynames::Check(
        {
            {"a.cpp", "#include \"lib/Names.h\"\nusing namespace text;\n"},
            {"b.cpp", "#include \"lib/Other.h\"\nnamespace {\nint Shared() { return 1; }\nint NextToken() { return 1; }\n"
                      "constexpr int kOwn = 3;\n}\n"},
            {"c.cpp", "static int Unread() { return 0; }\n"},
        },
        headers);
    std::vector<std::string> seen;
    for (const unitynames::Finding& f : findings) {
        // Each finding must point at one place before it is turned into "file:line name why", so
        // that the whole list can be compared at once.
        ASSERT_EQ(f.places.size(), 1u) << f.name;
        seen.push_back(f.places[0].file + ":" + std::to_string(f.places[0].line) + " " + f.name + " " + f.why);
    }
    // The findings are expected in file order and then line order, each with its reason spelled as
    // the checker gives it.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "b.cpp:3 Shared is declared by the header lib/Names.h too",
                        "b.cpp:4 NextToken meets text::NextToken (a.cpp says \"using namespace text\")",
                        "c.cpp:1 Unread is declared by the header lib/Other.h too",
                    }));
}

}  // namespace

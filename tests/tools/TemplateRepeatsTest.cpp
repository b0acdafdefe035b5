// The script templates (data/scripts/templates and its fragments) hold no
// pasted run: a stretch of rule lines written twice, in one file or in two,
// is one fragment taken by {{INCLUDE name k=v ...}} (an {{IF}} on an argument
// for a line that differs). The outside duplicate check reads no ".rul" file,
// so this test is the templates' own.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include "TemplateFiles.h"
#include "TestPaths.h"

namespace {

// The shortest run that counts as pasted: 8 rule lines, blank lines and
// comment lines (";") passed over, so that a copy whose comment was reworded
// is still one. That is about one small rule set (#set, #name, #dir and five
// steps); shorter runs are the language's own shape (a set's head with a bit
// test, a few includes in a row).
constexpr size_t kTrMinRunLines = 8;

struct TrRuleLine {
    size_t number;  // 1-based line number in its file
    std::string text;
};

std::string TrTrimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The lines a run is made of: neither blank nor a comment.
std::vector<TrRuleLine> TrRuleLines(const std::string& text) {
    std::vector<TrRuleLine> lines;
    std::istringstream in(text);
    size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        const std::string trimmed = TrTrimmed(line);
        if (!trimmed.empty() && trimmed[0] != ';') lines.push_back({number, trimmed});
    }
    return lines;
}

// Every run of at least minLines rule lines that stands twice, sorted, as
// "a.rul:10-24 = b.rul:40-54 (12 lines)". A run overlapping itself in one file (a line repeated many times) is not a
// paste.
std::vector<std::string> TrRepeats(const std::map<std::string, std::string>& files, size_t minLines) {
    std::vector<std::string> names;
    std::vector<std::vector<TrRuleLine>> lines;
    for (const auto& f : files) {
        names.push_back(f.first);
        lines.push_back(TrRuleLines(f.second));
    }
    // Every window of minLines rule lines, by its text.
    std::map<std::string, std::vector<std::pair<size_t, size_t>>> windows;
    for (size_t f = 0; f < lines.size(); ++f) {
        for (size_t i = 0; i + minLines <= lines[f].size(); ++i) {
            std::string key;
            for (size_t k = i; k < i + minLines; ++k) key += lines[f][k].text + '\n';
            windows[key].push_back({f, i});
        }
    }
    std::vector<std::string> found;
    for (const auto& window : windows) {
        const auto& at = window.second;
        for (size_t a = 0; a < at.size(); ++a) {
            for (size_t b = a + 1; b < at.size(); ++b) {
                const size_t fa = at[a].first, ia = at[a].second, fb = at[b].first, ib = at[b].second;
                if (fa == fb && ib - ia < minLines) continue;
                const auto& la = lines[fa];
                const auto& lb = lines[fb];
                // Only where the run begins: the lines before differ.
                if (ia > 0 && ib > 0 && la[ia - 1].text == lb[ib - 1].text) continue;
                size_t length = minLines;
                while (ia + length < la.size() && ib + length < lb.size() && la[ia + length].text == lb[ib + length].text &&
                       !(fa == fb && ia + length == ib))
                    ++length;
                found.push_back(names[fa] + ":" + std::to_string(la[ia].number) + "-" +
                                std::to_string(la[ia + length - 1].number) + " = " + names[fb] + ":" +
                                std::to_string(lb[ib].number) + "-" + std::to_string(lb[ib + length - 1].number) + " (" +
                                std::to_string(length) + " lines)");
            }
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

// n numbered rule lines "#funcK:Step( K)" from K = first, one text.
std::string TrSteps(int first, int count) {
    std::string text;
    for (int k = first; k < first + count; ++k) text += "#func" + std::to_string(k) + ":Step( " + std::to_string(k) + ")\n";
    return text;
}

TEST(TemplateRepeats, TheCheckFindsAPasteAndOnlyAPaste) {
    const std::string eight = TrSteps(1, 8);
    const std::string seven = TrSteps(1, 7);
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        std::vector<std::string> repeats;
    };
    const Case cases[] = {
        {"eight lines pasted into another file",
         {{"a.rul", "#set:\n" + eight}, {"b.rul", "; head\n#name:x\n" + eight + "#prob:1\n"}},
         {"a.rul:2-9 = b.rul:3-10 (8 lines)"}},
        {"seven lines are the language's shape", {{"a.rul", seven}, {"b.rul", seven}}, {}},
        {"a reworded comment and blank lines inside do not hide it",
         {{"a.rul", TrSteps(1, 4) + "; one thing\n" + TrSteps(5, 5)},
          {"b.rul", TrSteps(1, 4) + "\n; another thing\n\n" + TrSteps(5, 5)}},
         {"a.rul:1-10 = b.rul:1-12 (9 lines)"}},
        {"a run pasted twice in one file",
         {{"a.rul", eight + "#prob:1\n" + eight}},
         {"a.rul:1-8 = a.rul:10-17 (8 lines)"}},
        {"one line that differs splits the run",
         {{"a.rul", TrSteps(1, 5) + "#val1:2\n" + TrSteps(6, 5)}, {"b.rul", TrSteps(1, 5) + "#val1:3\n" + TrSteps(6, 5)}},
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TrRepeats(c.files, kTrMinRunLines), c.repeats) << c.what;
}

TEST(TemplateRepeats, NoTemplateOrFragmentPastesARun) {
    const std::map<std::string, std::string> files = templatefiles::Read();
    ASSERT_TRUE(files.count("guitar.rul") && files.count("fragments/chord_count.rul")) << testpaths::SourceDir();
    const std::vector<std::string> repeats = TrRepeats(files, kTrMinRunLines);
    std::string list;
    for (const std::string& r : repeats) list += "\n  " + r;
    EXPECT_TRUE(repeats.empty()) << "runs of " << kTrMinRunLines
                                 << " or more rule lines stand twice: make each a fragment ({{INCLUDE}})" << list;
}

}  // namespace

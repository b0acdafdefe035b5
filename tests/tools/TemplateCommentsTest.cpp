// Every stage of the script templates is described in English beside its set:
// each set name ("#name:") in a template or fragment is named, in double
// quotes, by a template comment ({{# ...}}) that stands before it in the same
// file. A name built from an include argument ("#name:GridLine_{{gridName}}")
// is named with the argument in angle brackets ("GridLine_<gridName>"), since
// a template comment cannot hold "{{". The scripts' own ";" comments are
// Japanese and do not count. The note naming a set stands just before it:
// between them only the set's Japanese lines and its "#set:" line, a dozen
// lines at most, so that a reader at the set sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>
#include "TemplateFiles.h"
#include "TestPaths.h"

namespace {

// A set name as a comment names it: each {{key}} written <key>.
std::string TcCommentName(const std::string& setName) {
    static const std::regex placeholder(R"(\{\{\s*(\w+)\s*\}\})");
    return std::regex_replace(setName, placeholder, "<$1>");
}

// The sets no earlier template comment of their file names, as "file: name",
// in file order.
std::vector<std::string> TcUndescribedSets(const std::map<std::string, std::string>& files) {
    std::vector<std::string> undescribed;
    for (const auto& file : files) {
        const std::string& text = file.second;
        // The text of every template comment that ended so far.
        std::string commentsBefore;
        size_t at = 0;
        while (at < text.size()) {
            const size_t comment = text.find("{{#", at);
            const size_t name = text.find("#name:", at);
            if (comment != std::string::npos && (name == std::string::npos || comment < name)) {
                const size_t end = text.find("}}", comment);
                if (end == std::string::npos) break;
                commentsBefore += text.substr(comment, end + 2 - comment);
                at = end + 2;
                continue;
            }
            if (name == std::string::npos) break;
            const size_t lineEnd = std::min(text.find('\n', name), text.size());
            at = lineEnd;
            if (name > 0 && text[name - 1] != '\n') continue;  // not at the start of a line
            std::string setName = text.substr(name + 6, lineEnd - name - 6);
            while (!setName.empty() && (setName.back() == '\r' || setName.back() == ' ')) setName.pop_back();
            if (commentsBefore.find('"' + TcCommentName(setName) + '"') == std::string::npos)
                undescribed.push_back(file.first + ": " + setName);
        }
    }
    return undescribed;
}

// The most lines that may stand between a set's note and its "#name:" line.
constexpr int kTcMostLinesBetween = 12;

// A line that may stand between a set's note and its "#name:" line: blank, a
// script comment (";"), the "#set:" or "#sub:" line that opens the set, or
// the {{IF}} / {{ELSE}} / {{END}} of a comment line that depends on a switch.
bool TcHeaderLine(const std::string& line) {
    static const std::regex header(R"(\s*|;.*|#set:.*|#sub:.*|\{\{(IF [^}]*|ELSE|END)\}\}\s*)");
    std::string l = line;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return std::regex_match(l, header);
}

// The sets whose note (the last template comment before them that names
// them) stands too far above them: more than kTcMostLinesBetween lines
// between, or a line that is none of TcHeaderLine's (another set's rule
// line). Each as "file: name: N lines below its note[, past line L]", in file
// order; a set no comment names is TcUndescribedSets' fault, not listed here.
std::vector<std::string> TcFarNotes(const std::map<std::string, std::string>& files) {
    std::vector<std::string> far;
    for (const auto& file : files) {
        const std::string& text = file.second;
        std::vector<std::string> lines;
        for (size_t at = 0; at <= text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        // Each template comment's text and the line it ends on.
        std::vector<std::pair<std::string, size_t>> comments;
        for (size_t at = text.find("{{#"); at != std::string::npos; at = text.find("{{#", at)) {
            const size_t end = text.find("}}", at);
            if (end == std::string::npos) break;
            comments.push_back({text.substr(at, end + 2 - at), size_t(std::count(text.begin(), text.begin() + end, '\n'))});
            at = end + 2;
        }
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind("#name:", 0) != 0) continue;
            std::string setName = lines[i].substr(6);
            while (!setName.empty() && (setName.back() == '\r' || setName.back() == ' ')) setName.pop_back();
            const std::string quoted = '"' + TcCommentName(setName) + '"';
            const auto note = std::find_if(comments.rbegin(), comments.rend(), [&](const auto& c) {
                return c.second < i && c.first.find(quoted) != std::string::npos;
            });
            if (note == comments.rend()) continue;
            const size_t between = i - note->second - 1;
            size_t past = 0;  // the first line between that is no header line, counted from 1
            for (size_t k = note->second + 1; k < i && !past; ++k)
                if (!TcHeaderLine(lines[k])) past = k + 1;
            if (between <= size_t(kTcMostLinesBetween) && !past) continue;
            std::string entry = file.first + ": " + setName + ": " + std::to_string(between) + " lines below its note";
            if (past) entry += ", past line " + std::to_string(past);
            far.push_back(entry);
        }
    }
    return far;
}

TEST(TemplateComments, TheCheckFindsASetNoCommentDescribes) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> undescribed;
    };
    const Case cases[] = {
        {"a comment naming the set before it", "{{# \"Grip\": why the hand moves. }}\n; 日本語\n#set:\n#name:Grip\n", {}},
        {"one comment naming two sets", "{{# \"A\" and \"B\": a pair. }}\n#set:\n#name:A\n#set:\n#name:B\n", {}},
        {"no comment at all", "; 日本語だけ\n#set:\n#name:Grip\n", {"a.rul: Grip"}},
        {"a comment after the set", "#set:\n#name:Grip\n{{# \"Grip\": too late. }}\n", {"a.rul: Grip"}},
        {"a comment naming another set", "{{# \"Grips\": another. }}\n#set:\n#name:Grip\n", {"a.rul: Grip"}},
        {"a name unquoted in the comment", "{{# Grip: unquoted. }}\n#set:\n#name:Grip\n", {"a.rul: Grip"}},
        {"a name from an include argument",
         "{{# \"Line_<gridName>\": the grid line. }}\n#set:\n#name:Line_{{gridName}}\n#set:\n#name:Other_{{gridName}}\n",
         {"a.rul: Other_{{gridName}}"}},
        {"a subroutine too", "#sub:1\n#name:Pick\n", {"a.rul: Pick"}},
        {"#name: inside a rule line is no set", "{{# \"Grip\": ok. }}\n#set:\n#name:Grip\n#func1:Say( \"#name:x\")\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TcUndescribedSets({{"a.rul", c.text}}), c.undescribed) << c.what;
}

TEST(TemplateComments, TheCheckFindsANoteFarFromItsSet) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> far;
    };
    const std::string twelve = "; 一\n; 二\n; 三\n; 四\n; 五\n; 六\n; 七\n; 八\n; 九\n; 十\n\n#set:\n";
    const Case cases[] = {
        {"the note just before its set's Japanese lines", "{{# \"Grip\": why. }}\n; 日本語\n#set:\n#name:Grip\n", {}},
        {"a note of several lines", "{{# \"Grip\": why,\n   and why not. }}\n#set:\n#name:Grip\n", {}},
        {"twelve header lines between", "{{# \"Grip\": why. }}\n" + twelve + "#name:Grip\n", {}},
        {"thirteen header lines between", "{{# \"Grip\": why. }}\n;\n" + twelve + "#name:Grip\n",
         {"a.rul: Grip: 13 lines below its note"}},
        {"comment lines under a switch", "{{# \"Grip\": why. }}\n{{IF soft}}\n; 弱く\n{{ELSE}}\n; 強く\n{{END}}\n#set:\n#name:Grip\n",
         {}},
        {"a block note naming two sets: the second past the first's rule lines",
         "{{# \"A\" and \"B\": a pair. }}\n#set:\n#name:A\n#prob:1\n\n#set:\n#name:B\n",
         {"a.rul: B: 5 lines below its note, past line 3"}},
        {"the second set given its own note as well",
         "{{# \"A\" and \"B\": a pair. }}\n#set:\n#name:A\n#prob:1\n{{# \"B\": the second. }}\n#set:\n#name:B\n", {}},
        {"a rule line of the template between", "{{# \"Grip\": why. }}\n{{SET x=1}}\n#set:\n#name:Grip\n",
         {"a.rul: Grip: 2 lines below its note, past line 2"}},
        {"a subroutine too", "{{# \"Pick\": the pick. }}\n#sub:1\n#func1:F()\n#name:Pick\n",
         {"a.rul: Pick: 2 lines below its note, past line 3"}},
        {"a set no note names is not listed here", "#set:\n#name:Grip\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(TcFarNotes({{"a.rul", c.text}}), c.far) << c.what;
}

TEST(TemplateComments, EverySetOfTheTemplatesIsDescribed) {
    const std::map<std::string, std::string> files = templatefiles::Read();
    ASSERT_TRUE(files.count("guitar.rul") && files.count("fragments/chord_count.rul")) << testpaths::SourceDir();
    const std::vector<std::string> undescribed = TcUndescribedSets(files);
    std::string list;
    for (const std::string& set : undescribed) list += "\n  " + set;
    EXPECT_TRUE(undescribed.empty())
        << "write an English template comment before each set, naming it: {{# \"Name\": what it does and why. }}"
        << list;
}

// Each set's note stands just before it (a block note naming several sets
// may stand above them as well): a reader at the set sees why it is there.
TEST(TemplateComments, EverySetsNoteStandsJustBeforeIt) {
    const std::map<std::string, std::string> files = templatefiles::Read();
    ASSERT_TRUE(files.count("guitar.rul") && files.count("fragments/chord_count.rul")) << testpaths::SourceDir();
    const std::vector<std::string> far = TcFarNotes(files);
    std::string list;
    for (const std::string& set : far) list += "\n  " + set;
    EXPECT_TRUE(far.empty()) << "give each set its own note just before it (its Japanese \";\" lines and \"#set:\" "
                                "between, at most "
                             << kTcMostLinesBetween << " lines): {{# \"Name\": what it does and why. }}" << list;
}

}  // namespace

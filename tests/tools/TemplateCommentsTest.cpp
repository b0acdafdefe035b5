// Every stage of the script templates is described in English beside its set:
// each set name ("#name:") in a template or fragment is named, in double
// quotes, by a template comment ({{# ...}}) that stands before it in the same
// file. A name built from an include argument ("#name:GridLine_{{gridName}}")
// is named with the argument in angle brackets ("GridLine_<gridName>"), since
// a template comment cannot hold "{{". The scripts' own ";" comments are
// Japanese and do not count.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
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

}  // namespace

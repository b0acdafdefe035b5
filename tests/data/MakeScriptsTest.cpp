// The script generator (tools/make_scripts): its template language, the
// switch column of the manifest, the set numbering, and every input fault that
// must stop it, on small templates held in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "tools/ToolText.h"
#include "tools/make_scripts_core.h"

namespace {

using MsFiles = std::map<std::string, std::string>;

// Templates of a small family "fam" (fam.rul) and the number files.
MsFiles MsGeneratorFiles() {
    // Each test takes a fresh copy of these in-memory files and overrides single entries by path.
    // fam.rul tries most directives at once: an INCLUDE of fragments/head.rul, IF/ELSE on a
    // switch's presence, an IF testing equality, a SET, an inline negated IF, NUM and TUNE_SETS.
    // The bare "#set:" lines are numbered by the following "#name:" through set_numbers.txt, so
    // Head becomes 114. hit and velo in the switch files are tied to plain.rul only.
    return {
        {"families.txt", "# family template\nfam fam.rul\nplain plain.rul\n"},
        {"tune_sets.txt", "N 283\n"},
        {"set_numbers.txt", "Head 114\nStage 20\nLoud 21\nLast 126\n"},
        {"code_switches.txt", "# template code switches\nplain.rul hit\n"},
        {"zone_switches.txt", "# template value switch and its role's code switches\nplain.rul velo hit\n"},
        {"plain.rul", "; {{DISPLAY}}\n"},
        {"fragments/head.rul", "; {{NAME}} {{PBPROC}}/{{TGMODE}}/{{INSTNUM}}\n#set:\n#name:Head\n#prob:{{GRPTIME}}\n"},
        {"fam.rul",
         "{{INCLUDE head}}\n"
         "{{IF loud}}\n"
         "#set:\n#name:Loud\n#prob:{{loud}}\n"
         "{{ELSE}}\n"
         "; quiet\n"
         "{{END}}\n"
         "{{IF codes=a}}\n"
         "{{SET attack=7}}\n"
         "{{ELSE}}\n"
         "{{SET attack=9}}\n"
         "{{END}}\n"
         "#set:\n#name:Stage\n#val1:{{attack}}{{IF !loud}} soft{{END}}\n#val2:_thisEvnt.Prob{{NUM Loud}}\n"
         "{{TUNE_SETS}}"
         "#set:\n#name:Last\n"},
    };
}

// The reader captures the map by reference, so the map must outlive every call. In MsGenerate the
// caller's map outlives the MakeScripts call. An unknown path returns false, and the "missing
// fragment" case expects the generator to report that as "cannot read".
makescripts::ReadTemplate MsReader(const MsFiles& files) {
    return [&files](const std::string& path, std::string& text) {
        const auto f = files.find(path);
        if (f == files.end()) return false;
        text = f->second;
        return true;
    };
}

// Appending "(shown)" makes the display value recognisable in output: plain.rul's "; {{DISPLAY}}"
// becomes "; C(shown)". Returning false only for "nobody" is what drives the "no target row runs
// nobody" case.
bool MsDisplay(const std::string& script, std::string& display) {
    display = script + "(shown)";
    return script != "nobody";
}

// The generated scripts by name, or the message that stopped the generator.
std::string MsGenerate(const MsFiles& files, const std::string& manifest, std::map<std::string, std::string>& out) {
    // Scripts are keyed by name, so a later script of the same name would replace an earlier one.
    // An empty returned string means the generator succeeded.
    std::vector<makescripts::Script> scripts;
    const std::string error = makescripts::MakeScripts(manifest, MsReader(files), MsDisplay, scripts);
    for (const makescripts::Script& s : scripts) out[s.name] = s.text;
    return error;
}

// The columns are separated by '|': the name, the family, three numbers printed by head.rul as
// PBPROC/TGMODE/INSTNUM ("1/2/3"), the grouping printed as GRPTIME ("240"), the tune-set entries
// ("-" or set=code:low-high), then the switches. Row C has seven columns, so the switch column may
// be left out; six columns is a fault. The "#" row yields no script.
const char* const kMsRows =
    "# a comment row\n"
    "A|fam|1|2|3|240|N=0:1-127|loud=0.5 codes=a\n"
    "B|fam|0|2|3|120|-|codes=b\n"
    "C|plain|0|2|0|240|-\n";

// Three scripts come from four manifest lines, because the comment row produces none.
TEST(MakeScriptsTest, SwitchesIncludesAndNumbersShapeEachScript) {
    std::map<std::string, std::string> out;
    ASSERT_EQ(MsGenerate(MsGeneratorFiles(), kMsRows, out), "");
    ASSERT_EQ(out.size(), 3u);
    // A: loud branch taken, SET by equality, the tune set numbered from tune_sets.txt.
    const std::string& a = out["A"];
    // rfind with position 0 is a prefix test. The expected numbers are traced from
    // set_numbers.txt: Head 114, Loud 21 and Stage 20. A's codes=a takes the SET attack=7 branch,
    // and {{NUM Loud}} prints Loud's number, 21.
    EXPECT_EQ(a.rfind("; A 1/2/3\n#set:114\n#name:Head\n#prob:240\n#set:21\n#name:Loud\n#prob:0.5\n#set:20\n#name:Stage\n"
                      "#val1:7\n#val2:_thisEvnt.Prob21\n",
                      0),
              0u)
        << a;
    // TUNE_SETS writes set N of row A as a set named VEXA_tune_N, numbered 283 by tune_sets.txt.
    EXPECT_NE(a.find("#set:283\n#name:VEXA_tune_N\n"), std::string::npos);
    // loud=0.5 takes the IF branch, so the ELSE text "; quiet" must not appear at all.
    EXPECT_EQ(a.find("quiet"), std::string::npos);
    // The Last set comes after the tune sets and is still numbered from set_numbers.txt.
    EXPECT_NE(a.find("#set:126\n#name:Last\n"), std::string::npos);
    // B: the ELSE branches, the inline IF, no zones.
    EXPECT_EQ(out["B"],
              "; B 0/2/3\n#set:114\n#name:Head\n#prob:120\n; quiet\n#set:20\n#name:Stage\n#val1:9 soft\n"
              "#val2:_thisEvnt.Prob21\n#set:126\n#name:Last\n");
    // plain.rul holds only the display line. The output is the script name passed through
    // MsDisplay.
    EXPECT_EQ(out["C"], "; C(shown)\n");
}

// Every fault of the inputs stops the generator with a message naming it.
TEST(MakeScriptsTest, FaultsInTheInputsStopIt) {
    // change overlays files on the defaults, replacing or adding them. message only has to occur
    // somewhere in the error, so one case can check the named item without the exact wording.
    struct Case {
        const char* what;
        std::string manifest;
        std::map<std::string, std::string> change;  // files replaced
        const char* message;                        // a part of the message
    };
    // Most cases reuse the working manifest, so only the overlaid file or the appended row can
    // cause the fault.
    const std::string good = kMsRows;
    // Case traces: "hit" without "=" reads as hit=1, which names no code of zones 0 and 4. velo=30
    // lies in code 0's zone 1-60 while its role hit=4 covers 61-127. The duplicate velo row in
    // zone_switches.txt is a bad row, not a second role.
    const Case cases[] = {
        {"a switch the template never reads", good + "D|fam|0|2|3|240|-|codes=a loudness=1\n", {}, "unknown switch loudness"},
        {"a switch the template reads that no row gives",
         "A|fam|1|2|3|240|-|loud=1\n",
         {},
         "unused switch codes"},
        {"a set without a number", good, {{"set_numbers.txt", "Head 114\nStage 20\nLast 126\n"}}, "set Loud has no number"},
        {"a template that numbers a head itself", good, {{"plain.rul", "#set:7\n#name:Head\n"}}, "unnumbered"},
        {"a set number among the tune sets'", good, {{"set_numbers.txt", "Head 114\nStage 300\nLoud 21\nLast 126\n"}},
         "tune-set number"},
        {"one number given to two sets", good, {{"set_numbers.txt", "Head 114\nStage 21\nLoud 21\nLast 126\n"}},
         "21 given to Stage and Loud"},
        {"a tune set without a number", "A|fam|1|2|3|240|M=0:1-127|loud=1 codes=a\nB|fam|0|2|3|240|-|codes=b\n", {},
         "VEXA_tune_M has no number"},
        {"a family without a template", good + "E|guitar|0|2|0|240|-\n", {}, "family guitar"},
        {"a script no target runs", "nobody|plain|0|2|0|240|-\n", {}, "no target row runs nobody"},
        {"a placeholder without a value", "C|plain|0|2|0|240|-\n", {{"plain.rul", "{{depth}}\n"}}, "no value for {{depth}}"},
        {"an IF without END", good, {{"plain.rul", "{{IF x}}\n"}}, "IF without END"},
        {"an END without IF", good, {{"plain.rul", "{{END}}\n"}}, "END without IF"},
        {"an include cycle", good, {{"plain.rul", "{{INCLUDE loop}}\n"}, {"fragments/loop.rul", "{{INCLUDE loop}}\n"}},
         "include cycle"},
        {"a missing fragment", good, {{"plain.rul", "{{INCLUDE gone}}\n"}}, "cannot read"},
        {"a switch given twice", "A|fam|1|2|3|240|-|loud=1 loud=2 codes=a\n", {}, "given twice"},
        {"a row of six columns", "A|fam|1|2|3|240\n", {}, "bad manifest row"},
        {"a code switch naming no code of the row's zones", "D|plain|0|2|3|240|N=0:1-60,4:61-127|hit=5\n",
         {{"plain.rul", "{{hit}}\n"}}, "D: code switch hit=5 names no code of the row's zones"},
        {"a code switch that is no number", "D|plain|0|2|3|240|N=0:1-127|hit\n", {{"plain.rul", "{{hit}}\n"}},
         "code switch hit=1 names no code"},
        {"a code switch file naming no template", good, {{"code_switches.txt", "other.rul hit\n"}},
         "code_switches.txt: bad row"},
        {"a value switch outside the zone of its role's code", "D|plain|0|2|3|240|N=0:1-60,4:61-127|hit=4 velo=30\n",
         {{"plain.rul", "{{hit}} {{velo}}\n"}}, "D: value switch velo=30 lies outside the zone of hit (code 4)"},
        {"a value switch outside every zone of a row without its role", "D|plain|0|2|3|240|N=0:1-60|velo=90\n",
         {{"plain.rul", "{{velo}}\n"}}, "D: value switch velo=90 lies outside the row's zones"},
        {"a value switch that is no number", "D|plain|0|2|3|240|N=0:1-60|velo=loud\n", {{"plain.rul", "{{velo}}\n"}},
         "value switch velo=loud lies outside"},
        {"a value switch of a row without zones", "D|plain|0|2|3|240|-|velo=30\n", {{"plain.rul", "{{velo}}\n"}},
         "value switch velo=30 lies outside the row's zones"},
        {"a value switch whose role is no code switch", good, {{"zone_switches.txt", "plain.rul velo miss\n"}},
         "zone_switches.txt: miss is no code switch of plain.rul"},
        {"a value switch named twice", good, {{"zone_switches.txt", "plain.rul velo hit\nplain.rul velo\n"}},
         "zone_switches.txt: bad row"},
    };
    // Every case starts from unmodified defaults, so one case's overlays cannot leak into the
    // next.
    for (const Case& c : cases) {
        MsFiles files = MsGeneratorFiles();
        for (const auto& f : c.change) files[f.first] = f.second;
        std::map<std::string, std::string> out;
        const std::string error = MsGenerate(files, c.manifest, out);
        // If the generator unexpectedly succeeds, error is empty, find returns npos for any
        // non-empty message, and the expectation fails with the case's description.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": \"" << error << "\"";
    }
}

// A value switch inside its role's zone (or, without its role, inside a zone of
// the row) passes; the library's own rows are held to the same: a bass row
// whose stops would play outside its dead zone stops the generator.
TEST(MakeScriptsTest, AValueSwitchLiesInsideItsRolesZone) {
    // hit is read only inside IF hit, so row E can leave it out. E's velo is then checked against
    // all of the row's zones.
    MsFiles files = MsGeneratorFiles();
    files["plain.rul"] = "{{IF hit}}{{hit}} {{END}}{{velo}}\n";
    std::map<std::string, std::string> out;
    // Edge values pass. D's velo=61 is the low end of code 4's zone 61-127, the zone of its role
    // hit=4. E's velo=60 is the top of zone 0:1-60.
    ASSERT_EQ(MsGenerate(files, "D|plain|0|2|3|240|N=0:1-60,4:61-127|hit=4 velo=61\nE|plain|0|2|3|240|N=0:1-60|velo=60\n", out), "");
    EXPECT_EQ(out["D"], "4 61\n");
    EXPECT_EQ(out["E"], "60\n");

    // The second half runs on the project's real manifest and templates from the source tree, not
    // on the in-memory files.
    const std::string source = testpaths::SourceDir() + "/data/scripts";
    std::string manifest;
    ASSERT_TRUE(ReadTextFile(source + "/manifest.txt", manifest));
    std::vector<makescripts::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(makescripts::ParseManifest(manifest, rows, error)) << error;
    // The first row with stops, its stop velocity moved just below its dead zone.
    const auto bass = std::find_if(rows.begin(), rows.end(), [](const makescripts::ManifestRow& row) {
        return row.switches.count("stopVelo") && row.switches.count("dead") && !row.switches.count("stopVeloHigh");
    });
    ASSERT_NE(bass, rows.end());
    const int dead = std::stoi(bass->switches.at("dead"));
    // 128 lies above any MIDI value. The assert then proves that some zone carried the dead code,
    // so the lowest low bound across all of the row's tune sets was found.
    int deadLow = 128;
    for (const makescripts::TuneSet& tune : bass->tunes)
        for (const makescripts::Zone& z : tune.zones)
            if (z.code == dead) deadLow = std::min(deadLow, z.low);
    ASSERT_LT(deadLow, 128);
    const std::string given = "stopVelo=" + bass->switches.at("stopVelo");
    // For example, a dead zone starting at 40 gives stopVelo=39: one below the zone, so outside
    // it.
    const std::string moved = "stopVelo=" + std::to_string(deadLow - 1);
    std::string line, changed;
    std::istringstream lines(manifest);
    while (std::getline(lines, line)) {
        // Only the chosen row's line is edited, found by its "name|" prefix. The row's stopVelo
        // switch must appear in that line as parsed. Every line gets its newline back, including
        // the last.
        if (line.rfind(bass->name + "|", 0) == 0) line.replace(line.find(given), given.size(), moved);
        changed += line + "\n";
    }
    // Template paths handed to the reader are relative, so the reader places them under templates/
    // in the source tree.
    const auto read = [&](const std::string& path, std::string& text) { return ReadTextFile(source + "/templates/" + path, text); };
    const auto display = [](const std::string& script, std::string& name) {
        name = script;
        return true;
    };
    std::vector<makescripts::Script> scripts;
    // The message names dead as the role of stopVelo, and names dead's code, so the value switch
    // is checked against its role's zone rather than against any zone of the row.
    EXPECT_EQ(makescripts::MakeScripts(changed, read, display, scripts),
              bass->name + ": value switch " + moved + " lies outside the zone of dead (code " + std::to_string(dead) + ")");
}

// A switch read only in a branch that no row takes is still a read switch: a
// row may give it, and the template must have a row that does.
TEST(MakeScriptsTest, SwitchesInBranchesNotTakenCount) {
    // inner is read only inside an IF that row C never enters. Only the form of the template
    // decides which switches are read, not which branches run.
    MsFiles files = MsGeneratorFiles();
    files["plain.rul"] = "{{IF never}}{{IF inner}}{{inner}}{{END}}{{END}}x\n";
    std::map<std::string, std::string> out;
    // never=0 keeps the outer IF closed, and inner is a read switch that no row gives, so the
    // generator reports "unused switch inner".
    EXPECT_NE(MsGenerate(files, "C|plain|0|2|0|240|-|never=0\n", out).find("unused switch inner"), std::string::npos);
    out.clear();
    // Row D gives inner and leaves never out, so its branch stays closed too. Both rows write only
    // "x", yet both switches are now given by some row.
    EXPECT_EQ(MsGenerate(files, "C|plain|0|2|0|240|-|never=0\nD|plain|0|2|0|240|-|inner=5\n", out), "");
    EXPECT_EQ(out["C"], "x\n");
    EXPECT_EQ(out["D"], "x\n");
}

// The row parser the tests share with the generator: every zone of a set
// entry, key ranges, switches with their values, and the faults it names.
TEST(MakeScriptsTest, ManifestRowsParseWhole) {
    makescripts::ManifestRow row;
    std::string error;
    // The tune column holds two sets separated by a blank. Fall has two zones separated by a
    // comma. The "@28-47" after a zone is a key range. "slides" has no "=".
    ASSERT_TRUE(makescripts::ParseManifestRow(
        "8_0_21|elBass|0|2|3|120|Fall=5:111-120,6:101-110 Low=2:1-60@28-47|joined=6 slides", row, error))
        << error;
    EXPECT_EQ(row.name, "8_0_21");
    EXPECT_EQ(row.family, "elBass");
    EXPECT_EQ(row.grouping, "120");
    // Zones keep the order they were written in, so zones[1] of Fall is code 6 at 101-110 even
    // though its range lies below code 5's.
    ASSERT_EQ(row.tunes.size(), 2u);
    ASSERT_EQ(row.tunes[0].zones.size(), 2u);
    EXPECT_EQ(row.tunes[0].zones[1].code, 6);
    EXPECT_EQ(row.tunes[0].zones[1].low, 101);
    // A zone written without "@" has keyLow -1. Later code tells keyed zones by keyLow >= 0.
    EXPECT_EQ(row.tunes[0].zones[1].keyLow, -1);
    EXPECT_EQ(row.tunes[1].zones[0].keyLow, 28);
    EXPECT_EQ(row.tunes[1].zones[0].keyHigh, 47);
    // Codes() gathers the codes of every zone in all tune sets into a set, so duplicates collapse
    // and the order is ascending.
    EXPECT_EQ(row.Codes(), (std::set<int>{2, 5, 6}));
    // A switch written without a value is stored as "1".
    EXPECT_EQ(row.switches, (std::map<std::string, std::string>{{"joined", "6"}, {"slides", "1"}}));

    struct Bad {
        const char* line;
        const char* message;
    };
    // The faults, in order: a zone lacking its range, a range written high to low, a repeated
    // switch, and a switch with "=" but an empty value.
    const Bad bad[] = {{"A|fam|0|2|3|120|Fall=5:111-120,6", "bad manifest row"},
                       {"A|fam|0|2|3|120|Fall=5:120-111", "bad manifest row"},
                       {"A|fam|0|2|3|120|-|a=1 a=2", "A: switch a given twice"},
                       {"A|fam|0|2|3|120|-|a= b", "A: bad switch \"a=\""}};
    // The same row and error objects are reused for every line, so each call's result stands on
    // its own return value.
    for (const Bad& b : bad) {
        EXPECT_FALSE(makescripts::ParseManifestRow(b.line, row, error)) << b.line;
        EXPECT_NE(error.find(b.message), std::string::npos) << b.line << ": \"" << error << "\"";
    }
}

// A code switch naming one of the row's codes, in any of its sets, passes.
TEST(MakeScriptsTest, CodeSwitchesNameCodesOfTheirRow) {
    // tune_sets.txt must number M as well, or the tune set would have no number.
    MsFiles files = MsGeneratorFiles();
    files["plain.rul"] = "{{hit}}\n";
    files["tune_sets.txt"] = "N 283\nM 284\n";
    std::map<std::string, std::string> out;
    // hit=4 names the second zone of set M, not a code of N. A code switch may therefore name a
    // code in any of the row's sets.
    EXPECT_EQ(MsGenerate(files, "C|plain|0|2|0|240|N=0:1-60 M=2:61-90,4:91-127|hit=4\n", out), "");
    EXPECT_EQ(out["C"], "4\n");
}

// The new forms of the template language and the faults of its directives,
// each with the line it names.
TEST(MakeScriptsTest, IncludeArgumentsAndDirectiveFaults) {
    // expected is compared whole when the generator succeeds, and searched for in the error
    // otherwise. The same field therefore serves both passing and failing cases.
    struct Case {
        const char* what;
        std::string plain;                         // plain.rul
        std::map<std::string, std::string> more;  // further files
        const char* expected;                      // the script, or a part of the message
    };
    // Traces: in the first case g is set to 0, each include sees its own g and mid, and afterwards
    // g is 0 again and mid is unset. In the setter case, SET g=4 ends with the include because g
    // is an argument key, while SET other=6 persists. With EACH, side=(g*2) is worked out where
    // EACH stands, from the row's g=5, not from the table's g, which gives 10.
    const Case cases[] = {
        {"arguments end with the include",
         "{{SET g=0}}{{INCLUDE grid g=1 mid=15}}{{INCLUDE grid g=2 mid=95}}{{g}}{{IF mid}}left{{END}}\n",
         {{"fragments/grid.rul", "line {{g}} at {{mid}}\n"}},
         "line 1 at 15\nline 2 at 95\n0\n"},
        {"an argument wins over a switch, which holds again after", "{{INCLUDE grid g=7 mid=1}}{{g}}\n",
         {{"fragments/grid.rul", "{{g}}/{{mid}} "}},
         "7/1 5\n"},
        {"a SET of an argument's key inside ends with it too", "{{INCLUDE setter g=3}}{{g}} {{other}}\n",
         {{"fragments/setter.rul", "{{SET g=4}}{{SET other=6}}{{g}} "}},
         "4 5 6\n"},
        {"arguments reach nested includes", "{{INCLUDE outer g=2}}\n",
         {{"fragments/outer.rul", "{{INCLUDE grid mid=3}}"}, {"fragments/grid.rul", "{{g}}{{mid}}"}},
         "23"},
        {"an include alone on its line takes the line", "a\n  {{INCLUDE grid g=1 mid=2}}  \nb\n",
         {{"fragments/grid.rul", "{{g}}{{mid}}\n"}},
         "a\n12\nb\n"},
        {"an argument without a value", "\n{{INCLUDE grid g=}}\n", {}, "plain.rul line 2: bad INCLUDE argument \"g=\""},
        {"an argument without \"=\"", "{{INCLUDE grid g}}\n", {}, "bad INCLUDE argument \"g\""},
        {"a built-in as argument", "{{INCLUDE grid NAME=x}}\n", {}, "bad INCLUDE argument \"NAME=x\""},
        {"an argument given twice", "{{INCLUDE grid mid=1 mid=2}}\n", {}, "INCLUDE argument mid given twice"},
        {"an unclosed IF names its line", "a\n{{IF g}}\n{{IF mid}}x{{END}}\nb\n", {}, "plain.rul line 2: IF without END"},
        {"an unclosed IF in a fragment", "{{INCLUDE open}}\n", {{"fragments/open.rul", "\n\n{{IF g}}x\n"}},
         "fragments/open.rul line 3: IF without END"},
        {"a second ELSE", "{{IF g}}\na\n{{ELSE}}\nb\n{{ELSE}}\nc\n{{END}}\n", {},
         "plain.rul line 5: a second ELSE (the IF of line 1 has its ELSE on line 3)"},
        {"an ELSE without IF", "x\n{{ELSE}}\n", {}, "plain.rul line 2: ELSE without IF"},
        // EACH: a fragment once per row of a table, the columns its arguments.
        {"EACH takes every row in the table's order, alone on its line",
         "a\n{{EACH pats grid}}\nb {{g}}\n",
         {{"tables/pats.txt", "# name and middle\ng mid\n1 15\n2 95\n"}, {"fragments/grid.rul", "{{g}}:{{mid}}\n"}},
         "a\n1:15\n2:95\nb 5\n"},
        {"EACH takes the rows named, in their order, with further arguments",
         "{{EACH pats grid 2 1 side=(g*2)}}\n",
         {{"tables/pats.txt", "g mid\n1 15\n2 95\n"}, {"fragments/grid.rul", "{{g}}:{{mid}}:{{side}} "}},
         "2:95:10 1:15:10 "},
        {"EACH naming a row the table lacks", "\n{{EACH pats grid 3}}\n",
         {{"tables/pats.txt", "g mid\n1 15\n"}, {"fragments/grid.rul", "x"}},
         "plain.rul line 2: tables/pats.txt has no row 3"},
        {"EACH of a table it cannot read", "{{EACH gone grid}}\n", {}, "cannot read tables/gone.txt"},
        {"a table row of too few columns", "{{EACH pats grid}}\n",
         {{"tables/pats.txt", "g mid\n1\n"}, {"fragments/grid.rul", "x"}}, "tables/pats.txt: row \"1\" has not 2 columns"},
        {"a table row named twice", "{{EACH pats grid}}\n",
         {{"tables/pats.txt", "g mid\n1 2\n1 3\n"}, {"fragments/grid.rul", "x"}}, "tables/pats.txt: row 1 named twice"},
        {"a table without rows", "{{EACH pats grid}}\n", {{"tables/pats.txt", "g mid\n"}}, "tables/pats.txt: a table without rows"},
        {"a built-in as a column", "{{EACH pats grid}}\n", {{"tables/pats.txt", "NAME mid\n1 2\n"}},
         "tables/pats.txt: bad column name \"NAME\""},
        {"an EACH argument that is a column", "{{EACH pats grid mid=3}}\n",
         {{"tables/pats.txt", "g mid\n1 2\n"}, {"fragments/grid.rul", "x"}}, "EACH argument mid is a column of tables/pats.txt"},
        {"an EACH without a fragment", "{{EACH pats}}\n", {}, "bad EACH \"EACH pats\""},
        {"a template comment holding a placeholder", "a\n{{# \"Line{{g}}\": the line }}\n", {},
         "plain.rul line 2: a template comment holding \"{{\""},
    };
    // Every case runs as row C with g=5, so fragment arguments named g can be seen shadowing a
    // manifest switch.
    for (const Case& c : cases) {
        MsFiles files = MsGeneratorFiles();
        files["plain.rul"] = c.plain;
        for (const auto& f : c.more) files[f.first] = f.second;
        std::map<std::string, std::string> out;
        // A passing template has to read g somewhere, or the row's g would be reported as an
        // unknown switch.
        const std::string error = MsGenerate(files, "C|plain|0|2|0|240|-|g=5\n", out);
        if (error.empty()) {
            EXPECT_EQ(out["C"], c.expected) << c.what;
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": \"" << error << "\"";
        }
    }
}


// A calculation writes a threshold from the names it derives from: its number
// is what the template wrote by hand before, so outputs keep their bytes.
TEST(MakeScriptsTest, CalculationsOfNamesAndNumbers) {
    // Results are written as numbers would be written by hand: no trailing ".0", and a fraction
    // where the division leaves one.
    struct Case {
        const char* what;
        const char* switches;  // the row's
        std::string plain;     // plain.rul
        const char* expected;  // the script, or a part of the message
    };
    // Traces: beat=480 gives 480*2-1=959 and 0-480/2=-240. lo=1 and hi=150 give (151)/2=75.5 and
    // (149)/2=74.5. back=-240 times 0 prints "0", not "-0". In the closed IF !g branch, g/(g-5) is
    // only parsed, so no division by 0 is reported. For the include arguments, only a value wholly
    // in parentheses is calculated: (g*2+1) becomes 11, while (x)y and the bare open stay text.
    const Case cases[] = {
        {"a bound one below a name", "-", "{{SET beat=480}}{{beat * 2 - 1}} {{beat+1}} {{0 - beat / 2}}\n",
         "959 481 -240\n"},
        {"the middle and half width of a window", "-", "{{SET lo=1}}{{SET hi=150}}{{(hi + lo) / 2}} {{(hi - lo) / 2}}\n",
         "75.5 74.5\n"},
        {"decimals and large numbers as written by hand", "-",
         "{{SET f=0.35}}{{f + 0}} {{f * 2}} {{1000 * 1000}} {{f - 0.35}}\n", "0.35 0.7 1000000 0\n"},
        {"signed values, and never a negative 0", "-", "{{SET back=-240}}{{back * 2}} {{back * 0}} {{0 - back}}\n",
         "-480 0 240\n"},
        {"a switch read only in a calculation", "g=5", "{{g * 2}}\n", "10\n"},
        {"only its form where nothing is written", "g=5", "{{IF !g}}{{g / (g - 5)}}{{END}}x\n", "x\n"},
        {"a name without a value", "g=5", "\n{{g + depth}}\n", "plain.rul line 2: no value for depth in {{g + depth}}"},
        {"a name whose value is no number", "-", "{{SET kind=soft}}{{kind + 1}}\n", "kind is no number (\"soft\")"},
        {"a division by 0", "g=5", "{{g / (g - 5)}}\n", "division by 0 in {{g / (g - 5)}}"},
        {"a term missing", "g=5", "{{g +}}\n", "bad placeholder \"{{g +}}\""},
        {"an unclosed parenthesis", "g=5", "{{(g + 1}}\n", "bad placeholder"},
        {"two names side by side", "g=5", "{{g g}}\n", "bad placeholder \"{{g g}}\""},
        {"an include argument in parentheses is worked out where the include stands",
         "g=5", "{{SET open=46}}{{INCLUDE arg key=(open) mid=(g*2+1) name=(x)y}}{{INCLUDE arg key=open mid=3 name=z}}\n",
         "46 11 (x)y|open 3 z|\n"},
        {"a faulty calculation as include argument", "g=5", "\n{{INCLUDE arg key=(g+) mid=1 name=a}}\n",
         "plain.rul line 2: bad placeholder \"{{(g+)}}\""},
    };
    // plain.rul is replaced per case, while fragments/arg.rul is the same fixed fragment for the
    // include-argument cases.
    for (const Case& c : cases) {
        MsFiles files = MsGeneratorFiles();
        files["plain.rul"] = c.plain;
        files["fragments/arg.rul"] = "{{key}} {{mid}} {{name}}|";
        std::map<std::string, std::string> out;
        // The case's switches are spliced into row C's switch column, so each case picks which
        // switches the row gives.
        const std::string error = MsGenerate(files, std::string("C|plain|0|2|0|240|-|") + c.switches + "\n", out);
        if (error.empty()) {
            EXPECT_EQ(out["C"], c.expected) << c.what;
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": \"" << error << "\"";
        }
    }
}

// The forms that keep each number in one home: a SET calculated from other
// names, global slots named once per script, template-only comments that the
// scripts never see, and a manifest's key bounds named by the template.
TEST(MakeScriptsTest, NamedValuesSlotsAndTemplateComments) {
    // row gives g=5, and plainRow gives no switch. Passing templates that never read g use
    // plainRow so that g is not reported as an unknown switch.
    struct Case {
        const char* what;
        const char* row;       // the manifest
        std::string plain;     // plain.rul
        const char* expected;  // the script, or a part of the message
    };
    const char* const row = "C|plain|0|2|0|240|-|g=5\n";
    const char* const plainRow = "C|plain|0|2|0|240|-\n";  // no switch to read
    // Traces: lo=g-1=4 and hi=4*2+0.5=8.5. below is stored as 47 at its SET, so setting split to
    // 50 afterwards does not change it. A slot's name prints its number, so chanceSum=19-8=11 and
    // {{chanceSum + 1}} is 12. For the key bounds, splitUnder=50 gives splitOver=49, so the zone
    // 1-60@0-49 is compared as middle (0+49)/2=24.5 and half width 24.5.
    const Case cases[] = {
        // calculated SETs
        {"a SET calculated from a switch and from another SET", row,
         "{{SET lo=(g - 1)}}{{SET hi=(lo * 2 + 0.5)}}{{lo}} {{hi}}\n", "4 8.5\n"},
        {"a calculated SET holds the number, not the formula", plainRow,
         "{{SET split=48}}{{SET below=(split - 1)}}{{SET split=50}}{{below}} {{split}}\n", "47 50\n"},
        {"a SET in parentheses written with blanks", row, "{{SET x=( g * ( g + 1 ) )}}{{x}}\n", "30\n"},
        {"a calculated SET in a branch not taken: only its form", row, "{{IF !g}}{{SET x=(g / 0)}}{{END}}ok\n", "ok\n"},
        {"a faulty calculated SET", row, "\n{{SET x=(g +)}}\n", "plain.rul line 2: bad placeholder \"{{(g +)}}\""},
        {"a calculated SET of a name without a value", row, "{{SET x=(depth * 2)}}\n", "no value for depth"},
        {"a SET without a value", row, "{{SET x=}}\n", "bad SET \"SET x=\""},
        // named slots
        {"slot names stand for their numbers, in calculations and include arguments too", plainRow,
         "{{SLOT runHead=19}}{{SLOT chanceSum=(runHead - 8)}}"
         "#func1:CArticSrchPutGlobal( {{runHead}}, _val1)\n#func2:CArticSrchGetGlobal( {{chanceSum + 1}}, &_val2)\n"
         "{{INCLUDE arg key=(chanceSum) mid=1 name=a}}\n",
         "#func1:CArticSrchPutGlobal( 19, _val1)\n#func2:CArticSrchGetGlobal( 12, &_val2)\n11 1 a|"},
        {"a slot table included twice names the same slots again", plainRow,
         "{{INCLUDE slots}}{{INCLUDE slots}}{{runHead}}\n", "19\n"},
        {"a slot named in a branch not taken takes no slot", row, "{{SLOT a=1}}{{IF !g}}{{SLOT b=1}}{{END}}{{a}}\n", "1\n"},
        {"two names for one slot", row, "{{SLOT runHead=19}}\n{{SLOT headKey=19}}\n",
         "plain.rul line 2: slot 19 named twice: runHead and headKey"},
        {"two names for one slot, one of them in a fragment", row, "{{INCLUDE slots}}{{SLOT headKey=(10 + 9)}}\n",
         "slot 19 named twice: runHead and headKey"},
        {"one name for two slots", row, "{{SLOT runHead=19}}{{SLOT runHead=20}}\n", "slot name runHead names slots 19 and 20"},
        {"a slot that is no number", row, "{{SLOT runHead=high}}\n", "slot runHead is no slot number (\"high\")"},
        {"a slot without a value", row, "{{SLOT runHead}}\n", "bad SLOT \"SLOT runHead\""},
        {"a global slot written as a number", row, "{{SLOT runHead=19}}\n#func1:CArticSrchGetGlobal( {{runHead}}, &_val1)\n"
         "#func2:CArticSrchPutGlobal(  17, _val1)\n", "plain.rul line 3: global slot 17 written as a number"},
        {"a global slot written as a number in a fragment, in a branch not taken", row,
         "{{IF !g}}{{INCLUDE bare}}{{END}}\n", "fragments/bare.rul line 1: global slot 4 written as a number"},
        {"a slot handed on in a value is no bare number", plainRow, "#func1:CArticSrchGetGlobal( _val5, &_val6)\n",
         "#func1:CArticSrchGetGlobal( _val5, &_val6)\n"},
        // template-only comments
        {"a comment alone on its lines leaves no line", plainRow,
         "a\n{{# Stage one: an English note for the next maintainer,\n   over two lines; #set: and ; are text here }}\nb\n",
         "a\nb\n"},
        {"a comment within a line leaves the rest of the line", plainRow, "x{{# why x and y }}y\n; {{#note}}kept\n",
         "xy\n; kept\n"},
        {"a comment that ends a line of directives takes the line; after text it keeps it", plainRow,
         "{{SET x=1}}{{SLOT s=4}}  {{# why one }}\n{{x}}{{# text before }}\n{{s}}\n", "1\n4\n"},
        {"a comment in a branch not taken, and around a directive", row,
         "{{IF !g}}{{# never }}\n{{END}}{{# before }}{{IF g}}in{{END}}\n", "in\n"},
        {"a comment that is not closed", row, "a\n{{# open\n", "plain.rul line 2: \"{{\" without \"}}\""},
        // key bounds by name
        {"a key bound named by the template follows its value",
         "C|plain|0|2|0|240|N=0:1-60@0-splitOver,1:61-127@splitUnder-127\n",
         "{{SET splitUnder=50}}{{SET splitOver=(splitUnder - 1)}}{{TUNE_SETS}}",
         "CArticSrchValCmp( _val2, 24.5, 24.5, &_val60)"},
        {"a key bound without a value", "C|plain|0|2|0|240|N=0:1-127@0-splitOver\n", "{{TUNE_SETS}}",
         "plain.rul line 1: VEXA_tune_N: no value for key bound splitOver"},
        {"a key bound that is no key", "C|plain|0|2|0|240|N=0:1-127@0-top\n", "{{SET top=high}}{{TUNE_SETS}}",
         "VEXA_tune_N: key bound top is no key (\"high\")"},
        {"a named key range that ends below its start", "C|plain|0|2|0|240|N=0:1-127@low-40\n",
         "{{SET low=41}}{{TUNE_SETS}}", "VEXA_tune_N: key range 41-40 ends below its start"},
    };
    // The three fragments are installed for every case. slots.rul names runHead=19, which the slot
    // cases pair with or against. bare.rul writes a global slot as the number 4.
    for (const Case& c : cases) {
        MsFiles files = MsGeneratorFiles();
        files["plain.rul"] = c.plain;
        files["fragments/arg.rul"] = "{{key}} {{mid}} {{name}}|";
        files["fragments/slots.rul"] = "{{SLOT runHead=19}}\n";
        files["fragments/bare.rul"] = "#func1:CArticSrchPutGlobal( 4, 0)\n";
        std::map<std::string, std::string> out;
        const std::string error = MsGenerate(files, c.row, out);
        if (error.empty()) {
            // A row carrying "@" has key ranges, and its TUNE_SETS output is long, so only the one
            // expected compare line is searched for. Other scripts must match exactly.
            if (std::string(c.row).find('@') == std::string::npos) {
                EXPECT_EQ(out["C"], c.expected) << c.what;
            } else {
                EXPECT_NE(out["C"].find(c.expected), std::string::npos) << c.what << ":\n" << out["C"];
            }
        } else {
            EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": \"" << error << "\"";
        }
    }
}

// The bass split has one home, the SET of splitUnder in bass.rul: moved there,
// every place that reads it follows (the thumb/pop and slap/pull codes, the
// dead codes and the stops' velocities, the joined codes, and the key ranges
// of the manifest's zones), and nothing else changes.
TEST(MakeScriptsTest, TheBassSplitMovesFromItsOneHome) {
    // This test runs on the real manifest and templates, with only bass.rul's split changed in
    // memory.
    const std::string source = testpaths::SourceDir() + "/data/scripts";
    std::string manifest;
    ASSERT_TRUE(ReadTextFile(source + "/manifest.txt", manifest));
    std::string bass;
    ASSERT_TRUE(ReadTextFile(source + "/templates/bass.rul", bass));
    // The split as the template sets it now, and two keys higher.
    const std::string head = "{{SET splitUnder=";
    const size_t at = bass.find(head);
    ASSERT_NE(at, std::string::npos);
    const size_t end = bass.find("}}\n", at);
    ASSERT_NE(end, std::string::npos);
    // The number between "{{SET splitUnder=" and the first "}}\n" after it is the current split.
    const int split = std::stoi(bass.substr(at + head.size(), end - at - head.size()));
    // The bounds keep split-1 at least 1 and the moved split of split+2 at most 126, so both moved
    // windows stay inside keys 0-127.
    ASSERT_GT(split, 1);
    ASSERT_LT(split, 125);
    const int movedSplit = split + 2;
    const std::string home = bass.substr(at, end + 3 - at);
    // home must be exactly the SET and its newline, so replacing it rewrites the one value and no
    // other template text. For example, 48 becomes {{SET splitUnder=50}}.
    ASSERT_EQ(home, head + std::to_string(split) + "}}\n");
    std::string moved = bass;
    moved.replace(at, home.size(), head + std::to_string(movedSplit) + "}}\n");
    // Only bass.rul comes from the given text; every other template is read from disk. The two
    // runs therefore differ in that one value alone.
    const auto generate = [&](const std::string& bassTemplate, std::map<std::string, makescripts::Script>& out) {
        const auto read = [&](const std::string& path, std::string& text) {
            if (path == "bass.rul") {
                text = bassTemplate;
                return true;
            }
            return ReadTextFile(source + "/templates/" + path, text);
        };
        const auto display = [](const std::string& script, std::string& name) {
            name = script;
            return true;
        };
        std::vector<makescripts::Script> scripts;
        const std::string error = makescripts::MakeScripts(manifest, read, display, scripts);
        // Whole Script objects are kept, because later checks read each script's named values and
        // tune sets as well as its text.
        for (const makescripts::Script& s : scripts) out[s.name] = s;
        return error;
    };
    std::map<std::string, makescripts::Script> before, after;
    ASSERT_EQ(generate(bass, before), "");
    ASSERT_EQ(generate(moved, after), "");
    // Moving the split must not add or remove scripts.
    ASSERT_EQ(before.size(), after.size());
    // Every line that changes is a line of the split (the split and the key
    // below it, both now two keys higher) or a zone window of the named key range.
    const std::string was0 = std::to_string(split), was1 = std::to_string(split - 1);
    const std::string is0 = std::to_string(movedSplit), is1 = std::to_string(movedSplit - 1);
    // The old split and the key below it are replaced by their moved values. Advancing past the
    // inserted text keeps a replacement from being matched again. With split 48, "48" becomes "50"
    // first, then "47" becomes "49".
    const auto followed = [&](std::string line) {
        for (const auto& to : {std::make_pair(was0, is0), std::make_pair(was1, is1)})
            for (size_t at = 0; (at = line.find(to.first, at)) != std::string::npos; at += to.second.size())
                line.replace(at, to.first.size(), to.second);
        return line;
    };
    std::vector<std::string> bassScripts;
    int splitRows = 0;
    for (const auto& b : before) {
        const std::string& name = b.first;
        const std::string &was = b.second.text, &is = after.at(name).text;
        // A script counts as bass when the split's name is among its values, that is, when its
        // template read splitUnder.
        const bool isBass = b.second.values.count("splitUnder") != 0;
        if (!isBass) {
            // Scripts that never read the split must keep every byte.
            EXPECT_EQ(was, is) << name;
            continue;
        }
        bassScripts.push_back(name);
        // splitOver is expected to follow as the new split minus one. This confirms it is derived
        // from splitUnder, not written separately.
        EXPECT_EQ(after.at(name).values.at("splitUnder"), is0) << name;
        EXPECT_EQ(after.at(name).values.at("splitOver"), is1) << name;
        std::istringstream wasLines(was), isLines(is);
        std::string w, i;
        int changed = 0;
        // Lines are compared pairwise until either text runs out. The check after the loop then
        // requires the new text to have no extra lines.
        while (std::getline(wasLines, w) && std::getline(isLines, i)) {
            if (w == i) {
                // no key compare stays at the old split
                EXPECT_EQ(w.find("_thisEvnt, " + was0 + ","), std::string::npos) << name << ": " << w;
                EXPECT_EQ(w.find("_thisEvnt, " + was1 + ","), std::string::npos) << name << ": " << w;
                continue;
            }
            ++changed;
            // Zone-window compare lines are skipped here, because their numbers are midpoints and
            // half widths rather than the split itself. They are checked for 8_0_21 below.
            if (w.find("CArticSrchValCmp( _val2,") == std::string::npos) {
                EXPECT_EQ(followed(w), i) << name;
            }
        }
        EXPECT_FALSE(std::getline(isLines, i)) << name << ": lines added";
        // the rows whose codes, joined codes (a joined note tells its code
        // at the split) or stops differ at the split
        bool splits = false;
        // A row whose values include any of these split-dependent roles must have changed lines,
        // and a row with none of them must have none.
        for (const char* role : {"low", "high", "deadHigh", "joined", "joinedLow", "stopVeloHigh"})
            splits = splits || b.second.values.count(role) != 0;
        EXPECT_EQ(changed > 0, splits) << name;
        splitRows += splits;
    }
    // At least three bass rows actually depend on the split, so the line checks above are
    // exercised.
    EXPECT_GT(splitRows, 2);
    // Every script that reads the split is a bass family's row, and each reads it.
    std::vector<makescripts::ManifestRow> rows;
    std::string error;
    ASSERT_TRUE(makescripts::ParseManifest(manifest, rows, error)) << error;
    std::set<std::string> bassRows;
    for (const makescripts::ManifestRow& row : rows)
        if (row.family == "acBass" || row.family == "elBass" || row.family == "pickBass" || row.family == "fretless")
            bassRows.insert(row.name);
    EXPECT_EQ(std::set<std::string>(bassScripts.begin(), bassScripts.end()), bassRows);
    // "8_0_21" plays its dead note as a thumb note below the split and as a pop
    // from it: the manifest's key ranges follow, written as zone windows.
    const std::vector<makescripts::TuneSet>& tunes = after.at("8_0_21").tunes;
    std::vector<std::pair<int, int>> ranges;
    for (const makescripts::TuneSet& tune : tunes)
        for (const makescripts::Zone& z : tune.zones)
            if (z.keyLow >= 0) ranges.push_back({z.keyLow, z.keyHigh});
    // With split 48 moved to 50, the keyed zones become 0-49 and 50-127, written in the order of
    // the manifest's zones.
    EXPECT_EQ(ranges, (std::vector<std::pair<int, int>>{{0, movedSplit - 1}, {movedSplit, 127}}));
    // Each window is compared as its middle and half its width.
    const auto half = [](int twice) { return std::to_string(twice / 2) + (twice % 2 ? ".5" : ""); };
    const std::string& text = after.at("8_0_21").text;
    // The lower window runs from 0, so its middle and half width are both (split-1)/2. With 50
    // that is 24.5. The upper window 50-127 has middle 88.5 and half width 38.5.
    const std::string below = half(movedSplit - 1), above = half(movedSplit + 127), aboveWidth = half(127 - movedSplit);
    EXPECT_NE(text.find("CArticSrchValCmp( _val2, " + below + ", " + below + ", &_val60)"), std::string::npos);
    EXPECT_NE(text.find("CArticSrchValCmp( _val2, " + above + ", " + aboveWidth + ", &_val61)"), std::string::npos);
}

}  // namespace

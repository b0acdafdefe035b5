#pragma once
// The transcribed table of every script's articulation zones
// (tests/fixtures/articulation_zones.txt): one line per script, its name, "|"
// and its zones as "code:low-high" ordered by code and low velocity. A code
// may have two zones (one per key range). The one reader of the table: a
// line or zone that does not read fails the test that reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace articzones {

struct Zone {
    int code, low, high;
};

inline bool operator==(const Zone& a, const Zone& b) {
    return a.code == b.code && a.low == b.low && a.high == b.high;
}

// Script name -> its zones in the table's order.
using ZoneTable = std::map<std::string, std::vector<Zone>>;

inline std::string ZoneTablePath() { return testpaths::Fixtures() + "/articulation_zones.txt"; }

// The table of the file (the fixture unless given).
inline ZoneTable ReadZoneTable(const std::string& path = ZoneTablePath()) {
    ZoneTable table;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return table;
    }
    const std::regex zone(R"(([0-9]+):([0-9]+)-([0-9]+))");
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        const size_t bar = line.find('|');
        const std::string name = line.substr(0, bar);
        if (bar == std::string::npos || name.empty() || table.count(name)) {
            ADD_FAILURE() << path << " line " << number << ": no script name, or one named twice: " << line;
            continue;
        }
        std::vector<Zone>& zones = table[name];
        std::istringstream words(line.substr(bar + 1));
        for (std::string word; words >> word;) {
            std::smatch m;
            if (!std::regex_match(word, m, zone)) {
                ADD_FAILURE() << path << " line " << number << ": \"" << word << "\" is no code:low-high";
                continue;
            }
            zones.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])});
        }
        if (zones.empty()) ADD_FAILURE() << path << " line " << number << ": no zones";
    }
    return table;
}

// One script's zones; none (and a failure) when the table has no line for it.
inline std::vector<Zone> ZonesOf(const std::string& script) {
    const ZoneTable table = ReadZoneTable();
    const auto found = table.find(script);
    if (found != table.end()) return found->second;
    ADD_FAILURE() << "articulation_zones.txt has no line for " << script;
    return {};
}

// Whether one of the code's zones holds the velocity.
inline bool InZone(const std::vector<Zone>& zones, int code, int velocity) {
    for (const Zone& z : zones)
        if (z.code == code && velocity >= z.low && velocity <= z.high) return true;
    return false;
}

// The zones as the table writes them: "code:low-high" separated by blanks.
inline std::string ZoneText(const std::vector<Zone>& zones) {
    std::string text;
    for (const Zone& z : zones)
        text += (text.empty() ? "" : " ") + std::to_string(z.code) + ":" + std::to_string(z.low) + "-" +
                std::to_string(z.high);
    return text;
}

}  // namespace articzones

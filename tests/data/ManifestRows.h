#pragma once
// The rows of the scripts' manifest (data/scripts/manifest.txt) whose family
// is one of the given ones, read by the script generator's own row parser, and
// the values each script's template gives (its switches, SETs and slot names):
// the key bounds a row names ("@0-splitOver") are filled in as the generator
// fills them in, so a test reads a threshold where the template keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "tools/ToolText.h"
#include "tools/make_scripts_core.h"

// Every script of data/scripts as the generator writes it, by name (made once).
inline const std::map<std::string, makescripts::Script>& GeneratedScripts() {
    static const std::map<std::string, makescripts::Script> scripts = [] {
        const std::string source = testpaths::SourceDir() + "/data/scripts";
        std::string manifest;
        std::map<std::string, makescripts::Script> byName;
        if (!ReadTextFile(source + "/manifest.txt", manifest)) {
            ADD_FAILURE() << "cannot read " << source << "/manifest.txt";
            return byName;
        }
        const auto read = [&](const std::string& path, std::string& text) {
            return ReadTextFile(source + "/templates/" + path, text);
        };
        const auto anyName = [](const std::string& script, std::string& display) {
            display = script;
            return true;
        };
        std::vector<makescripts::Script> made;
        const std::string error = makescripts::MakeScripts(manifest, read, anyName, made);
        if (!error.empty()) ADD_FAILURE() << "make_scripts: " << error;
        for (const makescripts::Script& script : made) byName[script.name] = script;
        return byName;
    }();
    return scripts;
}

// The value the template of `script` gives `key` (a threshold, a switch, a
// slot name); a failure and "" when it gives none.
inline std::string TemplateValue(const std::string& script, const std::string& key) {
    const auto s = GeneratedScripts().find(script);
    if (s == GeneratedScripts().end() || !s->second.values.count(key)) {
        ADD_FAILURE() << script << " has no value " << key;
        return std::string();
    }
    return s->second.values.at(key);
}

inline std::vector<makescripts::ManifestRow> ManifestRowsOf(std::initializer_list<const char*> families) {
    std::string text, error;
    std::vector<makescripts::ManifestRow> all, rows;
    if (!ReadTextFile(testpaths::SourceDir() + "/data/scripts/manifest.txt", text) ||
        !makescripts::ParseManifest(text, all, error)) {
        ADD_FAILURE() << "data/scripts/manifest.txt: " << error;
        return rows;
    }
    for (makescripts::ManifestRow& row : all) {
        if (std::none_of(families.begin(), families.end(), [&](const char* family) { return row.family == family; }))
            continue;
        const auto script = GeneratedScripts().find(row.name);
        if (script != GeneratedScripts().end()) row.tunes = script->second.tunes;  // key bounds filled in
        rows.push_back(row);
    }
    return rows;
}

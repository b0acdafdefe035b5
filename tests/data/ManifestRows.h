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

// Every row of the manifest, in its order, as the generator reads it (the key
// bounds a row names not filled in).
inline const std::vector<makescripts::ManifestRow>& AllManifestRows() {
    static const std::vector<makescripts::ManifestRow> rows = [] {
        std::string text, error;
        std::vector<makescripts::ManifestRow> all;
        if (!ReadTextFile(testpaths::SourceDir() + "/data/scripts/manifest.txt", text) ||
            !makescripts::ParseManifest(text, all, error))
            ADD_FAILURE() << "data/scripts/manifest.txt: " << error;
        return all;
    }();
    return rows;
}

// The manifest row of `script`, or null.
inline const makescripts::ManifestRow* ManifestRowNamed(const std::string& script) {
    for (const makescripts::ManifestRow& row : AllManifestRows())
        if (row.name == script) return &row;
    return nullptr;
}

// The rows of the given families, in the manifest's order; a family without a
// row is a failure (a misspelt family would leave a test nothing to check).
inline std::vector<makescripts::ManifestRow> ManifestRowsOf(std::initializer_list<const char*> families) {
    std::vector<makescripts::ManifestRow> rows;
    for (const char* family : families) {
        if (std::none_of(AllManifestRows().begin(), AllManifestRows().end(),
                         [&](const makescripts::ManifestRow& row) { return row.family == family; }))
            ADD_FAILURE() << "the manifest has no row of family " << family;
    }
    for (makescripts::ManifestRow row : AllManifestRows()) {
        if (std::none_of(families.begin(), families.end(), [&](const char* family) { return row.family == family; }))
            continue;
        const auto script = GeneratedScripts().find(row.name);
        if (script != GeneratedScripts().end()) row.tunes = script->second.tunes;  // key bounds filled in
        rows.push_back(row);
    }
    return rows;
}

// Two lists of names equal, in order; a failure names only the difference: the
// names missing and the names extra, or else the first place the order differs.
inline ::testing::AssertionResult SameNames(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::string missing, extra;
    for (const std::string& w : want)
        if (std::count(got.begin(), got.end(), w) < std::count(want.begin(), want.end(), w) &&
            missing.find(" " + w + " ") == std::string::npos)
            missing += " " + w + " ";
    for (const std::string& g : got)
        if (std::count(want.begin(), want.end(), g) < std::count(got.begin(), got.end(), g) &&
            extra.find(" " + g + " ") == std::string::npos)
            extra += " " + g + " ";
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (!missing.empty()) failure << "missing:" << missing;
    if (!extra.empty()) failure << "extra:" << extra;
    if (missing.empty() && extra.empty()) {
        size_t at = 0;
        while (got[at] == want[at]) ++at;
        failure << "out of order at " << at << ": " << got[at] << " where " << want[at] << " belongs";
    }
    return failure;
}

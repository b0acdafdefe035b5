#pragma once
// The rows of the scripts' manifest (data/scripts/manifest.txt) whose family
// is one of the given ones, read by the script generator's own row parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "tools/ToolText.h"
#include "tools/make_scripts_core.h"

inline std::vector<makescripts::ManifestRow> ManifestRowsOf(std::initializer_list<const char*> families) {
    std::string text, error;
    std::vector<makescripts::ManifestRow> all, rows;
    if (!ReadTextFile(testpaths::SourceDir() + "/data/scripts/manifest.txt", text) ||
        !makescripts::ParseManifest(text, all, error)) {
        ADD_FAILURE() << "data/scripts/manifest.txt: " << error;
        return rows;
    }
    for (const makescripts::ManifestRow& row : all)
        if (std::any_of(families.begin(), families.end(), [&](const char* family) { return row.family == family; }))
            rows.push_back(row);
    return rows;
}

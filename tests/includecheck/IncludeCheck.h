#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace qx::includecheck {

// The layer table (docs/layers.txt): layers bottom to top with their folders,
// the folders test programs stand in for, and what is read.
struct LayerTable {
    struct Layer {
        std::string name;
        std::vector<std::string> folders;  // "core/graphics/", each ending in '/'
    };
    struct Mirror {
        std::string from;  // "tests/"
        std::string to;    // "" (tests/core/persist/x.cpp counts as core/persist/x.cpp)
    };
    std::vector<Layer> layers;
    std::vector<Mirror> mirrors;
    std::vector<std::string> scan;  // top folders read
    std::vector<std::string> skip;  // folders below them not read
};

// An include that breaks a rule: where it stands, what it names and the rule.
struct Finding {
    std::string file;  // relative to the root, '/'-separated
    int line = 0;
    std::string included;
    std::string rule;
};

// Reads the table; throws std::runtime_error naming the line that does not read.
LayerTable ReadLayerTable(const std::filesystem::path& path);

// Layers whose folder lies inside another layer's folder, one line each. Each layer has a
// folder of its own, so whether an include is allowed never depends on a sub-folder.
std::vector<std::string> NestedLayerFolders(const LayerTable& table);

// The include rules for one file's text: an include of a higher layer's header
// or of another folder's internal/ is a finding, and so is a file of no layer in a folder
// that holds layers' folders (a new folder there needs its line in the table).
std::vector<Finding> CheckText(const LayerTable& table, const std::string& file, const std::string& text);

// Every C and C++ source and header below the table's scan folders of root, in
// path order.
std::vector<Finding> CheckTree(const LayerTable& table, const std::filesystem::path& root);

// "file:line: #include "x": rule", or "file: rule" for a finding about the whole file
std::string Describe(const Finding& finding);

}  // namespace qx::includecheck

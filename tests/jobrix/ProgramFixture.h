#pragma once
#include <libxml/parser.h>

#include <string>
#include <vector>

#include "jobrix/JobEngine.h"
#include "jobrix/ProgEditor.h"
#include "jobrix/ProgramShell.h"
#include "tests/jobrix/JobrixFixture.h"

namespace qx::jobrix::test {

// The job-control program without windows: the core with its editor, run engine and shell,
// on the scripted host. The host's save prompt and stop are the shell's and the engine's.
class ProgramHarness : public JobrixHarness {
public:
    ProgramHarness() {
        host.confirmSaveChanged = [this] { return shell.ConfirmSaveChanged(); };
        host.onStopJob = [this] { engine.StopJob(); };
        editor.AttachToGrid();
    }

    // A click on a cell, as the window forwards it.
    void Click(int row, int col) {
        Grid().SetMouseCell(row, col);
        Grid().SetRowCol(row, col);
    }
    // Whole lines chosen on the row-number column, as the window forwards a drag there.
    void SelectRows(int first, int last) {
        Grid().SetMouseCell(first, kColNumber);
        Grid().SetSelection(first, kColHidden, last, Grid().Cols() - 1);
    }
    // Lines that pass the check: "Mark" with the defaults of the first template.
    void CleanLines(int count) {
        for (int row = 1; row <= count; ++row) {
            SetLine(row, {"Mark"});
            j.ApplyCellDefaults(kColAction, row);
        }
        j.CheckJob();
    }
    bool Enabled(const char* item) { return j.State().menus.IsEnabled(item); }

    ProgEditor editor{j};
    JobEngine engine{j};
    ProgramShell shell{j, engine, ""};
};

class ProgramTest : public ::testing::Test, public ProgramHarness {};

// The log's Action and Error entries in document order, as "ID:Txt".
inline std::vector<std::string> LogEntries(const std::string& text) {
    std::vector<std::string> entries;
    xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, XML_PARSE_NOBLANKS);
    if (!doc) return entries;
    const auto walk = [&entries](auto&& self, xmlNode* node) -> void {
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE) continue;
            const auto attribute = [node](const char* name) {
                xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
                std::string result = value ? reinterpret_cast<const char*>(value) : "";
                xmlFree(value);
                return result;
            };
            const std::string name = reinterpret_cast<const char*>(node->name);
            if (name == "Action") entries.push_back(attribute("ID") + ":" + attribute("Txt"));
            if (name == "Error") entries.push_back("Error " + attribute("ID") + ":" + attribute("Txt"));
            self(self, node->children);
        }
    };
    walk(walk, xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);
    return entries;
}

}  // namespace qx::jobrix::test

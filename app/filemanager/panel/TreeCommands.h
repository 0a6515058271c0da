#pragma once
#include <string>
#include <vector>

class CQuorvantixFileDialog;
namespace qx::shell {
class CActiveDatabaseControl;
}

// The commands on the entries of the file manager's active tree: its context menu, and
// deleting, renaming and duplicating the selected entries (the buttons and the remote
// rename use the same). The panel owns one; the commands work on the panel's active pane.
class CTreeCommands {
public:
    explicit CTreeCommands(CQuorvantixFileDialog& panel);
    CTreeCommands(const CTreeCommands&) = delete;
    CTreeCommands& operator=(const CTreeCommands&) = delete;

    // --- context menu ------------------------------------------------------------------------
    struct MenuEntry {
        int id;
        std::string text;
        bool enabled;
    };
    // The menu for the selected item: its entries in order; for fonts "Importieren" leads
    // to the import submenu.
    struct TreeMenu {
        std::string category, name;
        bool group = false;
        std::vector<MenuEntry> entries;
        std::vector<MenuEntry> importSubmenu;
    };
    TreeMenu BuildTreeContextMenu();
    // The trees' right click: the menu at the mouse, then its command.
    void ShowTreeContextMenu();
    void RunTreeCommand(int command, const TreeMenu& menu);

    // --- deleting ----------------------------------------------------------------------------
    // Parallel (category, name) arrays of one deletion.
    struct EntryLists {
        std::vector<std::string> categories, names;
    };
    // Button 11100, the trees' Delete event and command 50503.
    void DeleteSelectedEntries();
    // The names under the group caption in the active tree, in tree order.
    void CollectGroupEntries(const std::string& caption, std::vector<std::string>& names);
    // Category and name compared without regard to case.
    static bool ListsContainEntry(const EntryLists& lists, const std::string& category, const std::string& name);
    // caption: a group caption or a category; nothing when the entry is listed already.
    static void AddEntryToLists(EntryLists& lists, const std::string& caption, const std::string& name);

    // --- renaming and duplicating --------------------------------------------------------------
    // Command 50501.
    void RenameSelectedEntry();
    // The rename of the tree command and the remote one, in the active pane's database
    // (category as the tree names it, "Job" for jobs): 0, or the remote result code.
    int RenameEntryNamed(const std::string& treeCategory, const std::string& name, const std::string& newName);
    // The remote codes of an object that is missing, or that others use, by category.
    static int NotFoundCode(const std::string& category);
    static int InUseCode(const std::string& category);
    // Command 50519: each selected entry copied under a name the user gives.
    void DuplicateSelectedEntries();
    void DuplicateEntry(const std::string& category, std::string name, qx::shell::CActiveDatabaseControl& control);

private:
    void DeleteJobOffering(const std::string& name, const EntryLists& remove, EntryLists& unused);

    CQuorvantixFileDialog& m_panel;
};

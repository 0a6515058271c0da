// The context menu of the database trees: its entries by the selected item, the user's
// rights, the configuration and the connection, and the commands it carries out.
#include <QCursor>

#include "app/filemanager/import/CFileImporter.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/EntryExport.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/logos/CLogo.h"
#include "core/graphics/shapes/CGraphObject.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"
#include "uikit/CommandMenu.h"
#include "uikit/MessageBoxes.h"

using Dlg = CQuorvantixFileDialog;
using qx::appui::LoadText;

// Builds the context menu of the active database tree, shows it and runs the chosen command.
// ShowTreeContextMenu has BuildTreeContextMenu record the selected item in a TreeMenu, tracks the
// popup and hands the chosen id to RunTreeCommand with that same record. Some commands use the
// recorded category and name while others work on the panel's current selection, so the selection
// should stay put between building and running.
CTreeCommands::CTreeCommands(CQuorvantixFileDialog& panel) : m_panel(panel) {}

// Most commands are listed always and merely disabled when they do not apply, but the default and
// glyph commands are left out altogether. Without an active tree the entries stay empty, which
// ShowTreeContextMenu takes as the sign to show nothing.
CTreeCommands::TreeMenu CTreeCommands::BuildTreeContextMenu()
{
    TreeMenu menu;
    if (!m_panel.m_pActiveTree)
        return menu;
    std::string parent = m_panel.m_pActiveTree->GetParentItemTextW();
    // An item without a parent text is a group caption; menu.name then stays empty.
    menu.group = parent.empty();
    if (menu.group)
        m_panel.Trees().GetSelectedGroup(menu.category);
    else
        m_panel.Trees().GetSelectedEntry(menu.category, menu.name);
    const std::string& c = menu.category;
    const CAccessRights& rights = qx::appui::GetAccessRights(m_panel.GetServices().uiHooks);
    const int level = rights.GetLevel();

    auto add = [&](int id, bool enabled = true) { menu.entries.push_back({id, LoadText(id), enabled}); };
    bool open = true, rename = true, dependencies = true, remove = true;
    if (c == "Job") {
        dependencies = false;
        open = rights.CanEditTemplate();
    } else if (c == "PSet") {
        open = rights.CanEditAnyParameter();
    }
    // This has to follow the category rules above so that it overrides them: on the jobs group,
    // opening stays disabled even for a user who may edit templates.
    if (menu.group)
        open = rename = dependencies = false;
    // At level 1 a parameter set can still be opened if the rights allow it but not deleted; a
    // product can be neither opened nor deleted.
    if (level == 1 && (c == "PSet" || c == "Product")) {
        remove = false;
        if (c == "Product")
            open = false;
    }
    const bool transfer = m_panel.m_bConnected && m_panel.GetHost().GetMode() == 0;
    bool glyph = false;
    if (c == "Logo" && !menu.name.empty() && !m_panel.GetServices().config.IsLogoToGlyphHidden()) {
        CDatabaseClient* client = &m_panel.GetServices().database;
        const PPersistent* logo = client ? client->FindLogo(menu.name) : nullptr;
        // Both casts give null when no logo was found, so the command appears only for an existing
        // object of one of these two types.
        glyph = dynamic_cast<const CGraphObject*>(logo) || dynamic_cast<const CLogo*>(logo);
    }
    bool makeDefault = !menu.group && (c == "Font" || c == "PSet" || c == "Product");
    if (makeDefault) {
        const int caption = c == "Font"   ? qx::filemanager::kCaptionFonts
                            : c == "PSet" ? qx::filemanager::kCaptionParameters
                                          : qx::filemanager::kCaptionProducts;
        // If the state cannot be read it stays 0, and the command is offered.
        long state = 0;
        try {
            // The tree is asked by the group's displayed caption, not by the category. A state of
            // 0x12 contains 0x10 and hides the command, while 0x02 leaves it in.
            state = m_panel.m_pActiveTree->GetItemStateW(LoadText(caption), menu.name, 255);
        } catch (const qx::DispatchException&) {
        }
        // Bold: the entry is the default already.
        makeDefault = (state & 0x10) == 0;
    }
    add(Dlg::kCmdOpen, open);
    add(Dlg::kCmdDuplicate);
    add(Dlg::kCmdRename, rename);
    add(Dlg::kCmdTransfer, transfer);
    add(Dlg::kCmdDelete, remove);
    add(Dlg::kCmdDependencies, dependencies);
    add(Dlg::kCmdExport);
    add(Dlg::kCmdImport);
    // Only fonts fill the submenu; for other categories it stays empty and the import command runs
    // directly.
    if (c == "Font")
        menu.importSubmenu = {{Dlg::kCmdImportTrueType, LoadText(Dlg::kCmdImportTrueType), true},
                              {Dlg::kCmdImportFile, LoadText(Dlg::kCmdImportFile), true}};
    add(Dlg::kCmdSearch);
    if (makeDefault)
        add(Dlg::kCmdMakeDefault);
    if (glyph)
        add(Dlg::kCmdLogoToGlyph);
    return menu;
}

void CTreeCommands::ShowTreeContextMenu()
{
    // The file pane needs no connection for its menu; the online pane does.
    if (!m_panel.m_bFilePaneActive && !m_panel.m_bConnected)
        return;
    const TreeMenu menu = BuildTreeContextMenu();
    if (menu.entries.empty())
        return;
    qx::ui::CommandMenu popup;
    for (const MenuEntry& entry : menu.entries)
        popup.Add(entry.text, entry.id, entry.enabled);
    // The position is taken once, so the font import menu opens where the first one did even if
    // the mouse has moved since.
    const QPoint where = QCursor::pos();
    int command = popup.Track(where, &m_panel);
    if (command == Dlg::kCmdImport && !menu.importSubmenu.empty()) {
        // Fonts import either a TrueType font or a file.
        qx::ui::CommandMenu import;
        for (const MenuEntry& entry : menu.importSubmenu)
            import.Add(entry.text, entry.id, entry.enabled);
        // The second choice replaces the first, so for fonts the plain import id never reaches
        // RunTreeCommand from here.
        command = import.Track(where, &m_panel);
    }
    RunTreeCommand(command, menu);
}

// Ids without a case do nothing. The enabled flags are not checked again here, so a caller must
// pass only commands that the menu offers.
void CTreeCommands::RunTreeCommand(int command, const TreeMenu& menu)
{
    switch (command) {
    case Dlg::kCmdOpen:
        m_panel.OpenSelectedEntry(m_panel.m_bFilePaneActive != 0);
        break;
    case Dlg::kCmdDuplicate:
        DuplicateSelectedEntries();
        break;
    case Dlg::kCmdRename:
        RenameSelectedEntry();
        break;
    case Dlg::kCmdTransfer:
        m_panel.Transfer().OnTransfer();
        break;
    case Dlg::kCmdDelete:
        DeleteSelectedEntries();
        break;
    case Dlg::kCmdExport:
        m_panel.Export().ExportSelectedEntries();
        break;
    case Dlg::kCmdSearch:
        m_panel.OpenTreeSearch();
        break;
    case Dlg::kCmdDependencies:
        UniMessageBox(Utf8ToCStringW(m_panel.BuildDependenciesText(menu.category, menu.name)),
                      qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
        break;
    case Dlg::kCmdMakeDefault:
        if (m_panel.m_pActiveTree) {
            // The order matters: the expanded items are saved before the refresh and expanded
            // again after it, so the user's open groups survive. The automatic save comes last and
            // therefore follows the new default.
            m_panel.m_pActiveTree->SaveExpandedItems({});
            m_panel.GetServices().database.SetDefault(menu.category, menu.name, true);
            m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
            m_panel.m_pActiveTree->ExpandSavedItems();
            m_panel.AutoSave(true);
        }
        break;
    case Dlg::kCmdImport:
    // Fonts arrive here through the submenu's file entry, the other categories through the plain
    // import command.
    case Dlg::kCmdImportFile:
        // The file import with the category preset; one without a category of its own
        // still skips the import menu.
        CFileImporter(m_panel).OnImport(menu.category.empty() ? std::string("-") : menu.category);
        break;
    case Dlg::kCmdImportTrueType:
        CFileImporter(m_panel).ImportTrueTypeFont();
        break;
    case Dlg::kCmdLogoToGlyph:
        CFileImporter(m_panel).ConvertLogoToGlyph(menu.name);
        break;
    default:
        break;
    }
}

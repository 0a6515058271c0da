#pragma once
#include <QPoint>

class CGraphController;
namespace qx::ui {
class CommandMenu;
}

// The layout editor's two context menus: the component menu when something is selected,
// the background menu when nothing is. Each is built from its table for the present
// state (entries greyed, checked or removed) and the chosen entry runs at once. The
// controller owns one; the entries act through the controller and its other parts.
class CContextMenus {
public:
    // The two cell-flag entries.
    static constexpr int kIdMarkCell = 49120;
    static constexpr int kIdUnmarkCell = 49121;

    explicit CContextMenus(CGraphController& controller);
    CContextMenus(const CContextMenus&) = delete;
    CContextMenus& operator=(const CContextMenus&) = delete;

    // The menu of a right click at the client point, shown at the cursor.
    void OnContextMenu(QPoint point);
    // Runs a menu entry; the two cell-flag entries name their cell as the menu does.
    void RunMenuCommand(int id, bool fromComponentMenu);
    // The two menus prepared for the present state, as OnContextMenu shows them.
    qx::ui::CommandMenu ComponentMenu() const;
    qx::ui::CommandMenu BackgroundMenu() const;

private:
    CGraphController& m_controller;
};

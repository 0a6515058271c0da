// The layout editor's two context menus: the component menu (something is selected)
// and the background menu (nothing is). Their entries are greyed, checked or removed
// for the present state, and the chosen command runs here.
#include <QCursor>

#include "app/editor/ContextMenus.h"

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CreationTools.h"
#include "app/editor/EditCommands.h"
#include "app/editor/EditorClipboard.h"
#include "app/editor/IEditorWindows.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editor/MeasureTool.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "uikit/CommandMenu.h"

using qx::diagram::Node;
using qx::ui::CommandMenu;

namespace {

// The menus as the program's resources hold them: an entry is an id and its text; an
// entry with id 0 opens a sub-menu of the entries up to the next kEnd.
struct MenuItem {
    // The id also picks the case in RunMenuCommand. An entry that stands in both tables under one
    // id runs the same command from either menu, though its text may differ, as for 49062.
    int id;
    const char* text;
};
// Negative, so it can't be taken for a command id or for 0. These entries carry a null text, so
// the id has to be tested before the text is used.
constexpr int kEnd = -1;

constexpr MenuItem kComponentMenu[] = {
    {49006, "Ausschneiden"},
    {49007, "Kopieren"},
    {49018, "Löschen"},
    {49071, "Layer"},
    {49028, "Objekt(e) zentrieren"},
    {49033, "Abstand messen"},
    {49009, "Projektion"},
    {0, "Gruppierung"},
    {49011, "Gruppieren"},
    {49012, "Gruppierung aufheben"},
    {kEnd, nullptr},
    {0, "Markier-Reihenfolge"},
    {49013, "Vor"},
    {49014, "Zurück"},
    {kEnd, nullptr},
    {49064, "Auswahl aufheben"},
    {0, "Matrix"},
    {49120, "Zelle markieren"},
    {49121, "Zelle nicht markieren"},
    {49004, "Zelle bearbeiten"},
    {49056, "Bearbeiten der Zelle beenden"},
    {49077, "Zelleninhalt kopieren nach..."},
    {49063, "Zelleninhalt in alle Zellen kopieren"},
    {49061, "Matrixinhalte löschen"},
    {49062, "Zelleninhalte löschen"},
    {49057, "Matrix Eigenschaften"},
    {49078, "Folgende Reihen löschen..."},
    {49079, "Folgende Spalten löschen..."},
    {kEnd, nullptr},
    {0, "Testmuster generieren"},
    {49117, "Markierfeld"},
    {49118, "Standard Gitter"},
    {kEnd, nullptr},
};

constexpr MenuItem kBackgroundMenu[] = {
    {49023, "Einfügen"},
    {49024, "Gitter"},
    {49025, "Am Gitter ausrichten"},
    {49071, "Layer"},
    {49026, "Alles markieren"},
    {49027, "Alle gruppieren"},
    {49034, "Abstand messen"},
    {0, "Matrix"},
    {49120, "Zelle markieren"},
    {49121, "Zelle nicht markieren"},
    {49062, "Zelleninhalt löschen"},
    {49056, "Bearbeiten der Zelle beenden"},
    {49057, "Matrix Eigenschaften"},
    {kEnd, nullptr},
    {49104, "Eigenschaften"},
    {0, "Testmuster generieren"},
    {49117, "Markierfeld"},
    {49118, "Standard Gitter"},
    {49119, "Ellipse"},
    {kEnd, nullptr},
};

// Finds the sub-menu by its text, so it must match the "Matrix" entry in both tables. If one is
// renamed, rename all three.
constexpr const char* kMatrixPopup = "Matrix";

// Taking the table by reference keeps its length N, so the loop needs no count or closing entry
// for the whole table.
template <std::size_t N>
CommandMenu LoadMenu(const MenuItem (&items)[N])
{
    CommandMenu menu;
    // Points to where the next entry goes: the main menu or the sub-menu opened last. kEnd leads
    // straight back to the main menu, so the tables can nest one level deep. A sub-menu without
    // its kEnd would swallow the main entries after it.
    CommandMenu* target = &menu;
    for (const MenuItem& item : items) {
        if (item.id == kEnd)
            target = &menu;
        else if (item.id == 0)
            target = &menu.AddPopup(item.text);
        else
            target->Add(item.text, item.id);
    }
    // Projection is greyed in the resource itself.
    menu.Enable(49009, false);
    return menu;
}

// The database client of the editor's model.
CDatabaseClient& ClientOf(const CGraphController& controller) { return controller.GetModel().GetServices()->database; }

}  // namespace

CContextMenus::CContextMenus(CGraphController& controller) : m_controller(controller) {}

// Fixes the matrix target, builds the menu that suits the selection, waits for the choice and runs
// it.
void CContextMenus::OnContextMenu(QPoint point)
{
    const CGraphController::NodeList& selection = m_controller.GetView().GetSelection();
    // Kept as a value, because it decides both which menu is built and, after the choice, which
    // cell the flag entries mean.
    const bool component = !selection.empty();
    // The matrix items act on the one selected component, else on what lies under the pointer.
    CMatrixCellEdit& cells = m_controller.Cells();
    // Set before the menu is built and before any command runs, so both work with the same target.
    // With two or more components selected, the pointer position decides, just as with none.
    cells.SetHitComponent(selection.size() == 1 ? selection.front() : cells.ComponentAt(point));
    CommandMenu menu = component ? ComponentMenu() : BackgroundMenu();
    // The menu opens at the cursor's screen position, while the point passed in is a client point
    // used for the hit test. A result of 0 means nothing was chosen; no command has that id.
    const int id = menu.Track(QCursor::pos(), nullptr);
    if (id != 0)
        RunMenuCommand(id, component);
}

namespace {

// Flag 0 offers marking, a positive flag offers unmarking, and a negative one stands for no usable
// cell and greys both entries. So with flag 1, "mark" is grey and "unmark" is live.
void SetCellFlagItems(CommandMenu& menu, int flag)
{
    menu.Enable(CContextMenus::kIdMarkCell, flag == 0);
    menu.Enable(CContextMenus::kIdUnmarkCell, flag > 0);
}

}  // namespace

// Starts from the full table and narrows it. The matrix entries follow one of three states, tested
// in this order: a cell edit is running, a single matrix is selected, or neither.
CommandMenu CContextMenus::ComponentMenu() const
{
    CommandMenu menu = LoadMenu(kComponentMenu);
    const CGraphController::NodeList& selection = m_controller.GetView().GetSelection();
    // Guards front(). Ungrouping needs exactly one selected group, while grouping needs several
    // components. An empty selection would also land in the second branch, so OnContextMenu picks
    // this menu only when something is selected.
    if (selection.size() == 1) {
        menu.Enable(49011, false);
        menu.Enable(49012, selection.front()->IsGroup());
    } else {
        menu.Enable(49011, true);
        menu.Enable(49012, false);
    }
    // Patterns come from the background menu only.
    menu.Enable(49117, false);
    menu.Enable(49118, false);
    for (int id : {49077, 49078, 49079})
        menu.Remove(id);
    IEditorWindows* panel = m_controller.GetPanel();
    const bool dialogShown = panel != nullptr && panel->IsMatrixDialogVisible();
    // Stays -1 unless the matrix branch finds a flag, so during a cell edit this menu greys both
    // flag entries.
    int flag = -1;
    auto* matrix = selection.size() == 1 ? dynamic_cast<CGraphMatrixComponent*>(selection.front()) : nullptr;
    // Tested before the matrix, so a running edit wins even if a matrix is selected. The entry
    // that ends the edit stays, and the one that begins an edit goes.
    if (m_controller.Cells().IsCellEditing()) {
        menu.Enable(49028, false);
        for (int id : {49004, 49063, 49061})
            menu.Remove(id);
        menu.Check(49057, dialogShown);
    } else if (matrix != nullptr) {
        menu.Remove(49056);
        // Editing can begin only in an unrotated matrix with an active cell; an active cell below
        // 0 means there is none.
        if (matrix->GetScaledRotation(false, false) != 0 || matrix->GetActiveCell() < 0)
            menu.Remove(49004);
        if (!matrix->ActiveCellHasContent()) {
            menu.Remove(49063);
            menu.Remove(49062);
        }
        menu.Check(49057, dialogShown);
        // The selected matrix's active cell, at its place in the marking order.
        const CGraphMatrixProperties* settings = matrix->GetMatrixProperties();
        // Flags are stored by marking position, not by cell index, so the index is converted
        // first. Without an active cell or settings the flag stays -1.
        if (matrix->GetActiveCell() >= 0 && settings != nullptr)
            flag = settings->GetCellFlag(matrix->GetMarkingPosition(matrix->GetActiveCell()));
    } else {
        menu.EnablePopup(kMatrixPopup, false);
        menu.Enable(49057, false);
    }
    SetCellFlagItems(menu, flag);
    return menu;
}

// Most entries here depend on an actual job, the grid and properties entries on an open database,
// and the matrix sub-menu on a running cell edit.
CommandMenu CContextMenus::BackgroundMenu() const
{
    CommandMenu menu = LoadMenu(kBackgroundMenu);
    const bool job = ClientOf(m_controller).GetActualOrder() != nullptr;
    const bool cellEdit = m_controller.Cells().IsCellEditing();
    CGraphViewport& viewport = m_controller.GetViewport();
    menu.Enable(49023, job && m_controller.HoldsOwnData());
    menu.Enable(49034, job);
    menu.Enable(49071, job);
    for (int id : {49117, 49118, 49119})
        menu.Enable(id, job && !cellEdit);
    // One component is enough to select all, but a group needs two: with a count of 1, 49026 is
    // live and 49027 grey.
    const std::size_t count = m_controller.GetModel().GetNodes().size();
    menu.Enable(49026, count > 0);
    menu.Enable(49027, count >= 2);
    menu.Check(49024, viewport.IsGridVisible());
    menu.Check(49025, viewport.IsSnapOn());
    int flag = -1;
    if (cellEdit) {
        IEditorWindows* panel = m_controller.GetPanel();
        // The argument false matches the fromComponentMenu value that RunMenuCommand later passes
        // to SetCellFlag, so the entry shown and the command run concern the same cell.
        flag = m_controller.Cells().GetCellFlag(false);
        menu.EnablePopup(kMatrixPopup, true);
        menu.Enable(49057, true);
        menu.Check(49057, panel != nullptr && panel->IsMatrixDialogVisible());
    } else {
        menu.EnablePopup(kMatrixPopup, false);
        menu.Enable(49057, false);
    }
    SetCellFlagItems(menu, flag);
    const bool database = ClientOf(m_controller).GetDatabase() != nullptr;
    for (int id : {49104, 49024, 49025})
        menu.Enable(id, database);
    return menu;
}

// Acts on the id alone and doesn't check again whether the entry was enabled, so other callers
// must do that themselves. It also takes ids that stand in neither table, such as 49021, and
// ignores unknown ones.
void CContextMenus::RunMenuCommand(int id, bool fromComponentMenu)
{
    CGraphController& c = m_controller;
    switch (id) {
    case 49006:
    case 49021:
        c.Clipboard().OnCut();
        break;
    case 49007:
    case 49022:
        c.Clipboard().OnCopy();
        break;
    case 49015:
    case 49023:
        c.Clipboard().OnPaste();
        break;
    case 49018:
        c.DeleteSelection();
        break;
    case 49071:
        c.Commands().OnLayersDialog();
        break;
    case 49028:
        c.Commands().OnCenterSelection();
        break;
    case 49033:
    case 49034:
        c.Measure().ToggleMeasurement();
        break;
    case 49009:
        c.Commands().OnProjectionDialog();
        break;
    case 49011:
        c.Commands().OnGroup();
        break;
    case 49012:
        c.Commands().OnUngroup();
        break;
    case 49013:
        c.Commands().OnMarkingOrderForward();
        break;
    case 49014:
        c.Commands().OnMarkingOrderBack();
        break;
    case 49064:
        c.DeselectAll();
        break;
    case kIdMarkCell:
    case kIdUnmarkCell:
        // The menu of origin tells SetCellFlag how to find the cell; the id gives the new flag, 1
        // to mark and 0 to unmark.
        c.Cells().SetCellFlag(fromComponentMenu, id == kIdMarkCell ? 1 : 0);
        break;
    case 49004:
        c.Cells().BeginCellEdit();
        break;
    case 49056:
        c.Cells().EndCellEdit();
        break;
    case 49063:
        c.Cells().CopyCellToAllCells();
        break;
    case 49061:
        c.Cells().DeleteMatrixContents();
        break;
    case 49062:
        c.Cells().DeleteCellContents();
        break;
    case 49057:
        c.Cells().ToggleMatrixPropDlg();
        break;
    case 49117:
        // Same pattern and margin as 49119, but with rulers. The result is dropped: without a
        // usable marking field nothing is inserted.
        c.Tools().CreateMarkingFieldPattern(0.5, true);
        break;
    case 49118:
        c.Tools().CreateStandardGridPattern();
        break;
    case 49119:
        c.Tools().CreateMarkingFieldPattern(0.5, false);
        break;
    case 49024: {
        CGraphViewport& viewport = c.GetViewport();
        // Read once before the switch, so that the viewport and the panel's check box get the same
        // new state. The box is updated only while the selection page is active.
        const bool on = !viewport.IsGridVisible();
        viewport.SetGridVisible(on);
        if (c.GetPanel() != nullptr && c.GetPanel()->GetActivePage() == IEditorWindows::kPageSelection)
            c.GetPanel()->SetGridCheck(on);
        break;
    }
    case 49025:
        c.GetViewport().SetSnapToGrid(!c.GetViewport().IsSnapOn());
        break;
    case 49026:
        c.OnSelectAll();
        break;
    case 49027:
        // The selection must come first, since OnGroup takes no arguments and works on what is
        // selected. Everything stays selected for it, whatever was selected before.
        c.OnSelectAll();
        c.Commands().OnGroup();
        break;
    case 49104:
        c.Commands().OnTemplateProperties();
        break;
    default:
        break;
    }
}

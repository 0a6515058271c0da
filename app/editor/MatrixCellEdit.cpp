// Matrix cell editing: opening one cell of an unrotated matrix, whose components are
// then edited as ordinary ones (every other component out of reach, every edit inside
// the cell, undo covering only the cell), and closing it again, which stores the new
// content as one undoable step. Also the double click, the floating matrix dialog,
// the content commands, the cell flags and the tests of the cell's rectangle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/MatrixCellEdit.h"

#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/EditCommands.h"
#include "app/editor/IEditorCommandFactory.h"
#include "app/editor/IEditorWindows.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "app/ui/controls/MessageBoxById.h"
#include "uikit/MessageBoxes.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;

namespace {

// Message ids of the questions UniMessageBoxId puts to the user before cell content is overwritten
// or cleared.
constexpr unsigned kAskClearOtherCells = 16210;
constexpr unsigned kAskClearMatrix = 16211;
constexpr unsigned kAskClearCell = 16212;
// Hit tolerance of a double click, pixels.
constexpr int kHitPixels = 3;

// Decides whether a double click may open a cell or move the edit to another one; on a rotated
// matrix it does neither.
bool IsUnrotated(const CGraphMatrixComponent& matrix) { return matrix.GetScaledRotation(false, false) == 0; }

// One axis of a scaled rectangle: the side kept (0 low, 1 centre, 2 high), size × |f|,
// a negative factor extending to the other side of the kept edge.
void ScaledAxis(double low, double high, double f, int kept, double& outLow, double& outHigh)
{
    // Works on the size alone and lets the sign pick the side. For low 10, high 30 and f -0.5 the
    // size is 10: keeping the low edge gives 0 to 10, keeping the high edge gives 30 to 40.
    const double size = (high - low) * std::fabs(f);
    switch (kept) {
    case 0:
        outLow = f < 0 ? low - size : low;
        outHigh = f < 0 ? low : low + size;
        break;
    case 2:
        outLow = f < 0 ? high : high - size;
        outHigh = f < 0 ? high + size : high;
        break;
    default: {
        // About the centre the sign makes no difference, since both halves are equal: 10 to 30
        // with f 0.5 or -0.5 gives 15 to 25.
        const double c = (low + high) / 2;
        outLow = c - size / 2;
        outHigh = c + size / 2;
        break;
    }
    }
}

}  // namespace

CMatrixCellEdit::CMatrixCellEdit(CGraphController& controller) : m_controller(controller) {}

// Callers get null as soon as the remembered component is no longer found in the model, so the
// stored pointer is not followed before this lookup has succeeded.
Node* CMatrixCellEdit::GetHitComponent() const
{
    // Compared only: the component may have left the layout since it was hit.
    return m_pHitComponent != nullptr && m_controller.GetModel().IndexOf(m_pHitComponent) >= 0 ? m_pHitComponent
                                                                                               : nullptr;
}

Node* CMatrixCellEdit::ComponentAt(QPoint point) const
{
    CGraphModel& model = m_controller.GetModel();
    qx::diagram::view::View& view = m_controller.GetView();
    const IntPoint p = view.DPtoLP(point);
    // The pixel tolerance becomes a logical length by converting two points and subtracting, so
    // the scroll origin cancels out and the tolerance follows the zoom. The absolute value keeps
    // it positive whichever way the axis runs.
    const int tolerance = std::abs(view.DPtoLP(QPoint(kHitPixels, 0)).x - view.DPtoLP(QPoint(0, 0)).x);
    std::vector<Node*> hits;
    model.FindComponentsAt(hits, p.x, p.y, tolerance);
    return hits.empty() ? nullptr : hits.back();  // the topmost
}

bool CMatrixCellEdit::RunMatrixContentCommand(CGraphMatrixComponent& matrix, int mode,
                                              const std::vector<std::vector<Node*>>& given)
{
    // Without a command factory nothing is executed and the result is false; otherwise the result
    // tells whether Execute returned a command.
    IEditorCommandFactory* factory = m_controller.Commands().GetCommandFactory();
    if (factory == nullptr)
        return false;
    return m_controller.Execute(factory->MakeMatrixContentCommand({&matrix}, mode, given)) != nullptr;
}

// Takes its target from GetHitComponent, so a caller must set m_pHitComponent and choose the
// active cell beforehand, as OnSelectDoubleClick does. The order of the steps matters: the
// temporary history starts before the cell's components are appended, and the hit test exclusion
// is set before they exist.
void CMatrixCellEdit::BeginCellEdit()
{
    CGraphModel& model = m_controller.GetModel();
    CGraphViewport& viewport = m_controller.GetViewport();
    qx::diagram::view::View& view = m_controller.GetView();
    IEditorWindows* panel = m_controller.GetPanel();
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(GetHitComponent());
    if (m_bCellEdit || matrix == nullptr || model.IndexOf(matrix) < 0)
        return;
    const std::array<int, 4> cell = matrix->BeginCellEdit();  // left, bottom, right, top
    const IntRect rect{cell[0], cell[1], cell[2], cell[3]};
    m_pEditedMatrix = matrix;
    m_bCellEdit = true;
    m_rcConfine = rect;
    // Only a cell with positive width and height confines the edit. With an empty rectangle the
    // edit still opens, but Allows then accepts everything.
    m_bConfined = rect.right > rect.left && rect.bottom > rect.top;
    if (!m_bConfined)
        m_rcConfine = {0, 0, 0, 0};
    if (panel != nullptr) {
        panel->EnableMatrixTool(false);
        panel->EnableDirectMarking(false);
    }
    model.BeginTemporaryHistory();
    // Snapping to a grid as coarse as the cell would leave no room to place anything.
    const std::int64_t width = std::int64_t(rect.right) - rect.left, height = std::int64_t(rect.bottom) - rect.top;
    // Snapping goes off when either side is at most two grid steps: with a spacing of 500 a cell
    // 1000 wide suspends it, while one 1001 wide and equally high keeps it. The 64-bit arithmetic
    // keeps the subtraction and the doubling from overflowing. The flag stays false when snapping
    // was off already, so EndCellEdit does not switch it on.
    m_bSnapSuspended = viewport.IsSnapOn() && (width <= 2 * std::int64_t(viewport.GetGridSpacingX()) ||
                                               height <= 2 * std::int64_t(viewport.GetGridSpacingY()));
    if (m_bSnapSuspended)
        viewport.SetSnapToGrid(false);
    // The list is gathered before the cell's copies are appended, so it holds just the components
    // that were in the layout already, the matrix among them. The copies stay open to the hit
    // test.
    std::vector<Node*> all;
    for (const auto& node : model.GetNodes())
        all.push_back(node.get());
    model.SetHitTestExcluded(all, true);
    m_controller.Select({});
    m_cellList.clear();
    // The open cell's content moved into layout space (copies; the matrix keeps its own).
    if (std::optional<CGraphMatrixComponent::CellList> content = matrix->GetOpenCellContent())
        for (auto& copy : *content)
            if (copy != nullptr)
                m_cellList.push_back(model.Append(std::move(copy)));
    // The pointer refers to the member list here, but to the caller's list after the other
    // overload. EndCellEdit and DeleteCellContents read through the pointer and so work with both.
    m_pActiveCell = &m_cellList;
    view.InvalidateAll();
    m_controller.UpdateEditorState();
}

// Undoes the steps of BeginCellEdit and stores the result in between. The matrix pointer is copied
// to a local first, because the member is reset before the end.
void CMatrixCellEdit::EndCellEdit()
{
    CGraphModel& model = m_controller.GetModel();
    CGraphViewport& viewport = m_controller.GetViewport();
    qx::diagram::view::View& view = m_controller.GetView();
    IEditorWindows* panel = m_controller.GetPanel();
    if (!m_bCellEdit || m_pEditedMatrix == nullptr)
        return;
    CGraphMatrixComponent* matrix = m_pEditedMatrix;
    // The selection is emptied before the cell's components are removed, so that it does not go on
    // naming components that have left the layout.
    m_controller.Select({});
    m_bCellEdit = false;
    // The cell's components leave the layout; groups go whole.
    std::vector<std::unique_ptr<Node>> taken;
    // Two lists for the same components: `taken` owns them and keeps them alive until this method
    // returns, `content` passes plain pointers to the command in the same order.
    std::vector<Node*> content;
    if (m_pActiveCell != nullptr) {
        for (Node* node : *m_pActiveCell) {
            // A listed component that has left the layout during the edit is passed over and so is
            // not stored.
            if (model.IndexOf(node) < 0)
                continue;
            if (std::unique_ptr<Node> removed = model.Remove(node)) {
                content.push_back(removed.get());
                taken.push_back(std::move(removed));
            }
        }
    }
    // Read while the temporary history still exists. An empty undo list means nothing was changed,
    // and then no command is run and the ordinary history gains no step.
    const bool changed = !model.GetHistory(1).GetUndoList().empty();
    model.EndTemporaryHistory();
    // Runs after the temporary history has ended, so the step lands in the ordinary one, and
    // before the matrix closes its cell. A cell emptied during the edit stores an empty list.
    if (changed)
        RunMatrixContentCommand(*matrix, kContentStoreCell, {content});
    matrix->EndCellEdit();
    // The cell's components are gone from the model by now, so this covers the components that
    // stayed and puts them back into the hit test.
    std::vector<Node*> all;
    for (const auto& node : model.GetNodes())
        all.push_back(node.get());
    model.SetHitTestExcluded(all, false);
    if (model.IndexOf(matrix) >= 0)
        m_controller.Select({matrix});
    m_bConfined = false;
    m_rcConfine = {0, 0, 0, 0};
    if (panel != nullptr) {
        panel->EnableMatrixTool(true);
        panel->EnableDirectMarking(true);
    }
    m_pEditedMatrix = nullptr;
    m_pActiveCell = nullptr;
    m_cellList.clear();
    // Snapping comes back only if opening the cell turned it off; a user who works without it
    // keeps it off.
    if (m_bSnapSuspended) {
        m_bSnapSuspended = false;
        viewport.SetSnapToGrid(true);
    }
    view.InvalidateAll();
}

// Remembers the hit first, because TogglePolygonClosed and BeginCellEdit act on m_pHitComponent
// and not on an argument. The kinds are then tried in turn and the first match ends the handling,
// even when its page is not the one showing.
void CMatrixCellEdit::OnSelectDoubleClick(QPoint point)
{
    qx::diagram::view::View& view = m_controller.GetView();
    Node* hit = ComponentAt(point);
    m_pHitComponent = hit;
    if (hit == nullptr) {
        // Outside every component while a cell is open: another cell moves the edit
        // there, a point outside the matrix ends it.
        if (!m_bCellEdit || m_pEditedMatrix == nullptr || !IsUnrotated(*m_pEditedMatrix))
            return;
        CGraphMatrixComponent* matrix = m_pEditedMatrix;
        // HitTest gives -1 outside the matrix. For example, with cell 2 open, a point in cell 2
        // changes nothing, a point in cell 5 closes 2 and opens 5, and -1 only closes 2.
        const int cell = matrix->HitTest(view.DPtoLP(point));
        if (cell != -1 && cell == matrix->GetOpenCell())
            return;
        if (cell != -1)
            m_controller.SetLastDown(point);
        // The miss has just set the hit component to null, so the matrix is put back as the
        // target. The old cell must be closed before the new one opens, since BeginCellEdit does
        // nothing while an edit is running.
        m_pHitComponent = matrix;
        EndCellEdit();
        if (cell != -1 && matrix->SetActiveCell(cell)) {
            m_pHitComponent = matrix;
            BeginCellEdit();
        }
        return;
    }
    IEditorWindows* panel = m_controller.GetPanel();
    const int page = panel != nullptr ? panel->GetActivePage() : -1;
    if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(hit)) {
        const CGraphBarcodeProperties* set = code->GetSymbology();
        // Code type 20 belongs to the id matrix page, any other type and a code without properties
        // to the barcode page. The content editor opens only while the matching page is active.
        const bool idMatrix = set != nullptr && set->GetCodeType() == 20;
        if (page == (idMatrix ? IEditorWindows::kPageIdMatrix : IEditorWindows::kPageBarcode))
            panel->EditContent(idMatrix);
        return;
    }
    if (dynamic_cast<CGraphTextFieldComponent*>(hit) != nullptr) {
        if (page == IEditorWindows::kPageText)
            panel->EditText(false);
        return;
    }
    if (dynamic_cast<CGraphPolygonComponent*>(hit) != nullptr) {
        TogglePolygonClosed();
        return;
    }
    if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(hit); matrix != nullptr && IsUnrotated(*matrix)) {
        // The cell under the pointer becomes the active one first, because BeginCellEdit opens
        // whichever cell is active. A point that hits no cell leaves the matrix closed.
        if (!matrix->SetActiveCellAt(view.DPtoLP(point)))
            return;
        m_controller.SetLastDown(point);
        BeginCellEdit();
    }
}

void CMatrixCellEdit::TogglePolygonClosed()
{
    auto* polygon = dynamic_cast<CGraphPolygonComponent*>(GetHitComponent());
    if (polygon == nullptr || m_controller.GetModel().IndexOf(polygon) < 0)
        return;
    polygon->SetClosed(!polygon->IsClosed());
    polygon->UpdateTemplate();
    // Both areas are redrawn, since the polygon that was hit need not be the selected component.
    m_controller.GetView().InvalidateLogical(m_controller.GetView().GetSelectionBounds());
    m_controller.GetView().InvalidateLogical(polygon->GetBounds());
}

void CMatrixCellEdit::ToggleMatrixPropDlg()
{
    IEditorWindows* panel = m_controller.GetPanel();
    if (m_pMatrixDlg == nullptr || panel == nullptr)
        return;
    if (panel->IsMatrixDialogVisible()) {
        panel->ShowMatrixDialog(false);
        return;
    }
    // The dialog is cleared first, so it shows no component when neither case below applies. An
    // open cell's matrix comes before the hit one and is passed with 0, a hit matrix with 1.
    panel->SetMatrixDialogComponent(nullptr, 0);
    panel->UpdateMatrixDialogUnits();
    if (m_bCellEdit && m_pEditedMatrix != nullptr)
        panel->SetMatrixDialogComponent(m_pEditedMatrix, 0);
    else if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(GetHitComponent()))
        panel->SetMatrixDialogComponent(matrix, 1);
    panel->RefreshMatrixDialog();
    panel->ShowMatrixDialog(true);
}

void CMatrixCellEdit::UpdateMatrixPropDlg()
{
    IEditorWindows* panel = m_controller.GetPanel();
    if (panel == nullptr || !panel->IsMatrixDialogVisible())
        return;
    panel->UpdateMatrixDialogUnits();
    const std::vector<Node*>& selection = m_controller.GetView().GetSelection();
    // A single selected matrix wins, even during a cell edit. Otherwise the edited matrix is
    // shown, and with no edit running the dialog is emptied.
    auto* matrix = selection.size() == 1 ? dynamic_cast<CGraphMatrixComponent*>(selection.front()) : nullptr;
    if (matrix != nullptr)
        panel->SetMatrixDialogComponent(matrix, 1);
    else if (!m_bCellEdit)
        panel->SetMatrixDialogComponent(nullptr, 0);
    else
        panel->SetMatrixDialogComponent(m_pEditedMatrix, 0);
}

void CMatrixCellEdit::DeleteMatrixContents()
{
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(GetHitComponent());
    if (matrix == nullptr || !matrix->AnyCellHasContent(false))
        return;
    if (UniMessageBoxId(kAskClearMatrix, qx::ui::MB_YESNO) == qx::ui::IDNO)
        return;
    RunMatrixContentCommand(*matrix, kContentClearAll, {});
}

void CMatrixCellEdit::CopyCellToAllCells()
{
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(GetHitComponent());
    if (matrix == nullptr)
        return;
    // Replacing is the choice when no question is needed. Otherwise Yes replaces, Cancel stops,
    // and the remaining answer, No, copies but keeps what the other cells hold.
    int mode = kContentCopyReplacing;
    if (matrix->AnyCellHasContent(true)) {
        switch (UniMessageBoxId(kAskClearOtherCells, qx::ui::MB_YESNOCANCEL)) {
        case qx::ui::IDCANCEL:
            return;
        case qx::ui::IDYES:
            mode = kContentCopyReplacing;
            break;
        default:
            mode = kContentCopyKeeping;
            break;
        }
    }
    RunMatrixContentCommand(*matrix, mode, {});
}

void CMatrixCellEdit::DeleteCellContents()
{
    // In an open cell the components are ordinary ones of the layout, so they are deleted through
    // the selection. The matrix learns of it only when EndCellEdit stores the cell.
    if (m_bCellEdit) {
        if (m_pEditedMatrix == nullptr || m_pActiveCell == nullptr || m_pActiveCell->empty())
            return;
        if (UniMessageBoxId(kAskClearCell, qx::ui::MB_YESNO) == qx::ui::IDNO)
            return;
        m_controller.OnSelectAll();
        m_controller.DeleteSelection();
        return;
    }
    // With no cell open the active cell of the hit matrix is cleared by a content command instead.
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(GetHitComponent());
    if (matrix == nullptr || !matrix->ActiveCellHasContent())
        return;
    if (UniMessageBoxId(kAskClearCell, qx::ui::MB_YESNO) == qx::ui::IDNO)
        return;
    RunMatrixContentCommand(*matrix, kContentClearCell, {});
}

void CMatrixCellEdit::SetCellFlag(bool fromComponentMenu, int value)
{
    // The component menu names the cell by its place in the marking order, the
    // background menu (inside a cell edit) by its own index.
    CGraphMatrixComponent* matrix =
        fromComponentMenu ? dynamic_cast<CGraphMatrixComponent*>(GetHitComponent()) : m_pEditedMatrix;
    CGraphMatrixProperties* settings = matrix != nullptr ? matrix->GetMatrixProperties() : nullptr;
    if (settings == nullptr)
        return;
    // The open cell counts only for the matrix being edited; a different matrix hit by the menu
    // uses its own active cell. A negative cell means none and leaves the flags alone.
    const int cell = m_bCellEdit && matrix == m_pEditedMatrix ? matrix->GetOpenCell() : matrix->GetActiveCell();
    if (cell < 0)
        return;
    settings->SetCellFlag(fromComponentMenu ? matrix->GetMarkingPosition(cell) : cell, value);
    m_controller.GetView().InvalidateLogical(matrix->GetBounds());
}

// Finds the matrix, the cell and the index just as SetCellFlag does. The two must change together,
// or a menu would show one cell's flag and set another's.
int CMatrixCellEdit::GetCellFlag(bool fromComponentMenu) const
{
    CGraphMatrixComponent* matrix =
        fromComponentMenu ? dynamic_cast<CGraphMatrixComponent*>(GetHitComponent()) : m_pEditedMatrix;
    const CGraphMatrixProperties* settings = matrix != nullptr ? matrix->GetMatrixProperties() : nullptr;
    if (settings == nullptr)
        return -1;
    const int cell = m_bCellEdit && matrix == m_pEditedMatrix ? matrix->GetOpenCell() : matrix->GetActiveCell();
    if (cell < 0)
        return -1;
    return settings->GetCellFlag(fromComponentMenu ? matrix->GetMarkingPosition(cell) : cell);
}

// Starts no temporary history, excludes nothing from the hit test and appends no components. The
// caller keeps ownership of the list, which must stay valid until EndCellEdit has read it. A null
// matrix or list leaves the edit and the confinement off.
void CMatrixCellEdit::BeginCellEdit(CGraphMatrixComponent* matrix, std::vector<Node*>* cell, const IntRect& confine)
{
    m_bCellEdit = matrix != nullptr && cell != nullptr;
    m_pEditedMatrix = matrix;
    m_pActiveCell = cell;
    m_rcConfine = confine;
    m_bConfined = m_bCellEdit;
    CGraphViewport& viewport = m_controller.GetViewport();
    // Unlike the other overload this suspends snapping whatever the cell's size.
    m_bSnapSuspended = m_bCellEdit && viewport.IsSnapOn();
    if (m_bSnapSuspended)
        viewport.SetSnapToGrid(false);
}

void CMatrixCellEdit::UpdateMatrixPropDlgUnits()
{
    IEditorWindows* panel = m_controller.GetPanel();
    if (m_pMatrixDlg != nullptr && panel != nullptr)
        panel->UpdateMatrixDialogUnits();
}

bool CMatrixCellEdit::Allows(const IntRect& r) const
{
    // The edges belong to the cell, so a rectangle that exactly fills it is allowed.
    return !m_bConfined || (r.left >= m_rcConfine.left && r.right <= m_rcConfine.right && r.top >= m_rcConfine.top &&
                            r.bottom <= m_rcConfine.bottom);
}

bool CMatrixCellEdit::IsOutsideConfinement(QPoint point) const
{
    if (!m_bConfined)
        return false;
    const qx::diagram::view::View& view = m_controller.GetView();
    IntPoint p = view.Snap(view.DPtoLP(point));
    // One logical unit of slack on each side: with left at 100 a snapped x of 99 still counts as
    // inside and 98 as outside. Widening to 64 bits keeps the -1 and +1 from overflowing at the
    // ends of the int range.
    return std::int64_t(p.x) < std::int64_t(m_rcConfine.left) - 1 ||
           std::int64_t(p.x) > std::int64_t(m_rcConfine.right) + 1 ||
           std::int64_t(p.y) < std::int64_t(m_rcConfine.top) - 1 ||
           std::int64_t(p.y) > std::int64_t(m_rcConfine.bottom) + 1;
}

// Tests against the stored rectangle without asking whether it is in force, so callers check
// HasConfinementRect first; after EndCellEdit it is all zeros.
bool CMatrixCellEdit::FitsScaledIntoConfinement(const IntRect& b, double fx, double fy, int anchor) const
{
    // Which side of each axis stays put, by anchor. Numbers 0 to 7 go round the rectangle from the
    // low corner, so 2 keeps high x and low y, and 3 keeps high x and the centre in y. Number 8,
    // also used for any value out of range, keeps the centre.
    static constexpr int kX[] = {0, 1, 2, 2, 2, 1, 0, 0, 1};
    static constexpr int kY[] = {0, 0, 0, 1, 2, 2, 2, 1, 1};
    if (anchor < 0 || anchor > 8)
        anchor = 8;
    double l = 0, r = 0, t = 0, bottom = 0;
    ScaledAxis(b.left, b.right, fx, kX[anchor], l, r);
    ScaledAxis(b.top, b.bottom, fy, kY[anchor], t, bottom);
    return l >= m_rcConfine.left && r <= m_rcConfine.right && t >= m_rcConfine.top && bottom <= m_rcConfine.bottom;
}

// Works in two steps, first moving and then shrinking. A component may therefore have been moved
// already when the result is false; with allowChange off it is only tested.
bool CMatrixCellEdit::FitIntoConfinement(Node* component, bool allowChange, bool keepProportion)
{
    if (!m_bConfined)
        return true;
    IntRect b = component->GetBounds();
    if (b.IsEmpty())
        return false;
    const IntRect& c = m_rcConfine;
    double dx = 0, dy = 0;
    // A component wholly beyond the high edge is moved until the high edges meet: in a cell from 0
    // to 100, one at 120 to 150 gets dx -50 and lands at 70 to 100. One that merely sticks out
    // there is not moved but scaled below.
    if (c.right < b.left)
        dx = double(c.right) - b.left - (double(b.right) - b.left);
    if (b.left < c.left)
        dx += double(c.left) - b.left;
    if (c.bottom < b.top)
        dy = double(c.bottom) - b.top - (double(b.bottom) - b.top);
    if (b.top < c.top)
        dy += double(c.top) - b.top;
    if (dx != 0 || dy != 0) {
        if (!allowChange)
            return false;
        component->MoveBy(dx, dy);
        component->RecomputeRegion(false);
        b = component->GetBounds();
    }
    double sx = 1, sy = 1;
    // The factor is measured from the low edge, which stays in place: 80 to 120 in a cell ending
    // at 100 gives 20 / 40 = 0.5.
    if (b.right > c.right && b.right > b.left)
        sx = (double(c.right) - b.left) / (double(b.right) - b.left);
    if (b.bottom > c.bottom && b.bottom > b.top)
        sy = (double(c.bottom) - b.top) / (double(b.bottom) - b.top);
    if (sx == 1 && sy == 1)
        return true;
    if (!allowChange)
        return false;
    // The smaller factor serves both axes: 0.5 and 0.8 become 0.5 twice, so neither side ends up
    // too long.
    if (keepProportion)
        sx = sy = std::min(sx, sy);
    m_controller.GetModel().ScaleComponent(component, sx, sy, 0, nullptr);
    // The bounds are read again, because the scaled component's real extent decides the result and
    // not the computed factors.
    b = component->GetBounds();
    return !b.IsEmpty() && b.right <= c.right && b.bottom <= c.bottom;
}

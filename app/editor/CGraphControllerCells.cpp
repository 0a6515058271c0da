// Matrix cell editing: opening one cell of an unrotated matrix, whose components are
// then edited as ordinary ones (every other component out of reach, every edit inside
// the cell, undo covering only the cell), and closing it again, which stores the new
// content as one undoable step. Also the double click, the floating matrix dialog,
// the content commands and the cell flags.
#include <algorithm>
#include <optional>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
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

constexpr unsigned kAskClearOtherCells = 16210;
constexpr unsigned kAskClearMatrix = 16211;
constexpr unsigned kAskClearCell = 16212;
// Hit tolerance of a double click, pixels.
constexpr int kHitPixels = 3;

// Only an unrotated matrix can have a cell opened, so both double-click paths ask this first: the
// one that opens a cell and the one that moves an open edit to another cell.
bool IsUnrotated(const CGraphMatrixComponent& matrix) { return matrix.GetScaledRotation(false, false) == 0; }

}  // namespace

Node* CGraphController::LiveHitComponent() const
{
    // Compared only: the component may have left the layout since it was hit.
    return m_pHitComponent != nullptr && m_model.IndexOf(m_pHitComponent) >= 0 ? m_pHitComponent : nullptr;
}

// The search runs in layout units, so the pixel tolerance has to be converted at the current zoom
// before it is used. Returns null when nothing lies within reach of the point.
Node* CGraphController::ComponentAt(QPoint point) const
{
    const IntPoint p = GetView().DPtoLP(point);
    // Subtracting the converted zero point cancels the view's origin and leaves a pure length. If
    // one pixel covers 100 layout units, the tolerance becomes 300.
    const int tolerance = std::abs(GetView().DPtoLP(QPoint(kHitPixels, 0)).x - GetView().DPtoLP(QPoint(0, 0)).x);
    std::vector<Node*> hits;
    m_model.FindComponentsAt(hits, p.x, p.y, tolerance);
    return hits.empty() ? nullptr : hits.back();  // the topmost
}

// Returns false without the commands layer, otherwise whether the command ran as an undoable step.
// The pointers in given are not owned here, so the caller has to keep those components alive
// during the call.
bool CGraphController::RunMatrixContentCommand(CGraphMatrixComponent& matrix, int mode,
                                               const std::vector<std::vector<Node*>>& given)
{
    if (m_pCommandFactory == nullptr)
        return false;
    return Execute(m_pCommandFactory->MakeMatrixContentCommand({&matrix}, mode, given)) != nullptr;
}

// Works on the hit component, so callers set m_pHitComponent and the matrix's active cell
// beforehand. A second call while a cell is open does nothing. EndCellEdit reverses each step
// taken here, so a new step needs its counterpart there.
void CGraphController::BeginCellEdit()
{
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(LiveHitComponent());
    if (m_bCellEdit || matrix == nullptr || m_model.IndexOf(matrix) < 0)
        return;
    const std::array<int, 4> cell = matrix->BeginCellEdit();  // left, bottom, right, top
    // The second value is the visual bottom yet fills the rectangle's top member, because layout y
    // grows upwards and top holds the smaller y. The size tests below depend on that order.
    const IntRect rect{cell[0], cell[1], cell[2], cell[3]};
    m_pEditedMatrix = matrix;
    m_bCellEdit = true;
    m_rcConfine = rect;
    // A cell without area sets no confinement, and the confinement checks then let every edit
    // through.
    m_bConfined = rect.right > rect.left && rect.bottom > rect.top;
    if (!m_bConfined)
        m_rcConfine = {0, 0, 0, 0};
    if (m_pPanel != nullptr) {
        m_pPanel->EnableMatrixTool(false);
        m_pPanel->EnableDirectMarking(false);
    }
    // From here edits are recorded separately, so undo cannot reach back past the opening of the
    // cell. EndCellEdit also reads this history to learn whether anything changed.
    m_model.BeginTemporaryHistory();
    // Snapping to a grid as coarse as the cell would leave no room to place anything.
    const std::int64_t width = std::int64_t(rect.right) - rect.left, height = std::int64_t(rect.bottom) - rect.top;
    // With a cell 3000 wide and a grid of 2000, 3000 <= 4000 suspends snapping, while a grid of
    // 1000 leaves it on. The 64-bit arithmetic keeps extreme coordinates from overflowing. The
    // flag is set only if snapping was on, so closing the cell does not switch on something the
    // user had off.
    m_bSnapSuspended = m_viewport.IsSnapOn() && (width <= 2 * std::int64_t(m_viewport.GetGridSpacingX()) ||
                                                 height <= 2 * std::int64_t(m_viewport.GetGridSpacingY()));
    if (m_bSnapSuspended)
        m_viewport.SetSnapToGrid(false);
    // The list is built before the cell's copies are appended below. Taken afterwards, it would
    // exclude them from hit testing as well and nothing in the cell could be picked.
    NodeList all;
    for (const auto& node : m_model.GetNodes())
        all.push_back(node.get());
    m_model.SetHitTestExcluded(all, true);
    Select({});
    m_cellList.clear();
    // The open cell's content moved into layout space (copies; the matrix keeps its own).
    if (std::optional<CGraphMatrixComponent::CellList> content = matrix->GetOpenCellContent())
        for (auto& copy : *content)
            if (copy != nullptr)
                m_cellList.push_back(m_model.Append(std::move(copy)));
    // Points at a member, so insert and group commands can be handed the list as their target. It
    // has to name exactly the layout components that belong to the cell, since EndCellEdit
    // collects only what is listed here.
    m_pActiveCell = &m_cellList;
    GetView().InvalidateAll();
    UpdateEditorState();
}

// The order matters: the components leave the layout, the temporary history ends, the content is
// stored, and only then does the matrix close its cell. Does nothing when no cell is open.
void CGraphController::EndCellEdit()
{
    if (!m_bCellEdit || m_pEditedMatrix == nullptr)
        return;
    // Kept in a local because m_pEditedMatrix is cleared further down while the matrix is still
    // needed.
    CGraphMatrixComponent* matrix = m_pEditedMatrix;
    Select({});
    m_bCellEdit = false;
    // The cell's components leave the layout; groups go whole.
    std::vector<std::unique_ptr<Node>> taken;
    std::vector<Node*> content;
    if (m_pActiveCell != nullptr) {
        for (Node* node : *m_pActiveCell) {
            // A listed component that is no longer in the layout is passed over, so its pointer is
            // never handed to the store command.
            if (m_model.IndexOf(node) < 0)
                continue;
            if (std::unique_ptr<Node> removed = m_model.Remove(node)) {
                // The content list holds plain pointers and taken holds the ownership. Both live
                // until the function returns, so the pointers stay valid while the store command
                // runs.
                content.push_back(removed.get());
                taken.push_back(std::move(removed));
            }
        }
    }
    // Has to be read before the temporary history ends. An edit that was undone again leaves the
    // undo list empty, so the cell counts as unchanged and no step is recorded for it.
    const bool changed = !m_model.GetHistory(1).GetUndoList().empty();
    m_model.EndTemporaryHistory();
    // Runs after the temporary history has ended, so the step lands in the ordinary one and a
    // single undo takes back the whole cell edit. A cell that was emptied is stored too, with an
    // empty content list.
    if (changed)
        RunMatrixContentCommand(*matrix, kContentStoreCell, {content});
    matrix->EndCellEdit();
    // The cell's copies are already gone, so this makes the remaining layout components reachable
    // again, the matrix among them.
    NodeList all;
    for (const auto& node : m_model.GetNodes())
        all.push_back(node.get());
    m_model.SetHitTestExcluded(all, false);
    if (m_model.IndexOf(matrix) >= 0)
        Select({matrix});
    m_bConfined = false;
    m_rcConfine = {0, 0, 0, 0};
    if (m_pPanel != nullptr) {
        m_pPanel->EnableMatrixTool(true);
        m_pPanel->EnableDirectMarking(true);
    }
    m_pEditedMatrix = nullptr;
    m_pActiveCell = nullptr;
    m_cellList.clear();
    // Restores snapping only if BeginCellEdit switched it off.
    if (m_bSnapSuspended) {
        m_bSnapSuspended = false;
        m_viewport.SetSnapToGrid(true);
    }
    GetView().InvalidateAll();
}

// The hit component is remembered first because the handlers called from here, TogglePolygonClosed
// and BeginCellEdit, take their target from it rather than from a parameter.
void CGraphController::OnSelectDoubleClick(QPoint point)
{
    Node* hit = ComponentAt(point);
    m_pHitComponent = hit;
    if (hit == nullptr) {
        // Outside every component while a cell is open: another cell moves the edit
        // there, a point outside the matrix ends it.
        if (!m_bCellEdit || m_pEditedMatrix == nullptr || !IsUnrotated(*m_pEditedMatrix))
            return;
        // EndCellEdit clears m_pEditedMatrix, so the matrix is held locally for the reopening that
        // follows.
        CGraphMatrixComponent* matrix = m_pEditedMatrix;
        const int cell = matrix->HitTest(GetView().DPtoLP(point));
        // A double click on an empty spot of the cell already open changes nothing. Without this
        // test the cell would be closed, stored and opened again.
        if (cell != -1 && cell == matrix->GetOpenCell())
            return;
        if (cell != -1)
            m_ptLastDown = point;
        m_pHitComponent = matrix;
        EndCellEdit();
        // For a point outside the matrix the cell is -1 and the edit just ends. Otherwise the old
        // cell is fully closed and stored before the new one opens, as BeginCellEdit refuses to
        // run while m_bCellEdit is set.
        if (cell != -1 && matrix->SetActiveCell(cell)) {
            m_pHitComponent = matrix;
            BeginCellEdit();
        }
        return;
    }
    // Without a panel the page is -1, and the page comparisons below are the only guard in front
    // of the m_pPanel calls. No page constant may therefore be -1.
    const int page = m_pPanel != nullptr ? m_pPanel->GetActivePage() : -1;
    if (auto* code = dynamic_cast<CGraphBarcodeComponent*>(hit)) {
        const CGraphBarcodeProperties* set = code->GetSymbology();
        const bool idMatrix = set != nullptr && set->GetCodeType() == 20;
        // The content editor opens only when the panel already shows the page for this kind of
        // code. On any other page the double click has no effect.
        if (page == (idMatrix ? IEditorWindows::kPageIdMatrix : IEditorWindows::kPageBarcode))
            m_pPanel->EditContent(idMatrix);
        return;
    }
    if (dynamic_cast<CGraphTextFieldComponent*>(hit) != nullptr) {
        if (page == IEditorWindows::kPageText)
            m_pPanel->EditText(false);
        return;
    }
    if (dynamic_cast<CGraphPolygonComponent*>(hit) != nullptr) {
        TogglePolygonClosed();
        return;
    }
    // Double clicking a rotated matrix does nothing. The active cell is chosen from the clicked
    // point first, because BeginCellEdit opens whichever cell the matrix has active.
    if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(hit); matrix != nullptr && IsUnrotated(*matrix)) {
        if (!matrix->SetActiveCellAt(GetView().DPtoLP(point)))
            return;
        m_ptLastDown = point;
        BeginCellEdit();
    }
}

// Changes the component directly rather than through Execute. The template is rebuilt before the
// repaint, so that the areas invalidated are those of the new outline.
void CGraphController::TogglePolygonClosed()
{
    auto* polygon = dynamic_cast<CGraphPolygonComponent*>(LiveHitComponent());
    if (polygon == nullptr || m_model.IndexOf(polygon) < 0)
        return;
    polygon->SetClosed(!polygon->IsClosed());
    polygon->UpdateTemplate();
    GetView().InvalidateLogical(GetView().GetSelectionBounds());
    GetView().InvalidateLogical(polygon->GetBounds());
}

// Hides the dialog if it is showing, otherwise fills it and shows it.
void CGraphController::ToggleMatrixPropDlg()
{
    if (m_pMatrixDlg == nullptr || m_pPanel == nullptr)
        return;
    if (m_pPanel->IsMatrixDialogVisible()) {
        m_pPanel->ShowMatrixDialog(false);
        return;
    }
    // Cleared first, so the dialog does not keep an earlier matrix when neither branch below finds
    // one. An open cell's matrix takes precedence over the hit component.
    m_pPanel->SetMatrixDialogComponent(nullptr, 0);
    m_pPanel->UpdateMatrixDialogUnits();
    if (m_bCellEdit && m_pEditedMatrix != nullptr)
        m_pPanel->SetMatrixDialogComponent(m_pEditedMatrix, 0);
    else if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(LiveHitComponent()))
        m_pPanel->SetMatrixDialogComponent(matrix, 1);
    m_pPanel->RefreshMatrixDialog();
    m_pPanel->ShowMatrixDialog(true);
}

// Follows the selection while the dialog is visible. A single selected matrix wins, then the
// matrix whose cell is open, and with neither the dialog is emptied.
void CGraphController::UpdateMatrixPropDlg()
{
    if (m_pPanel == nullptr || !m_pPanel->IsMatrixDialogVisible())
        return;
    m_pPanel->UpdateMatrixDialogUnits();
    const NodeList& selection = GetView().GetSelection();
    auto* matrix = selection.size() == 1 ? dynamic_cast<CGraphMatrixComponent*>(selection.front()) : nullptr;
    if (matrix != nullptr)
        m_pPanel->SetMatrixDialogComponent(matrix, 1);
    else if (!m_bCellEdit)
        m_pPanel->SetMatrixDialogComponent(nullptr, 0);
    else
        m_pPanel->SetMatrixDialogComponent(m_pEditedMatrix, 0);
}

void CGraphController::DeleteMatrixContents()
{
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(LiveHitComponent());
    if (matrix == nullptr || !matrix->AnyCellHasContent(false))
        return;
    if (UniMessageBoxId(kAskClearMatrix, qx::ui::MB_YESNO) == qx::ui::IDNO)
        return;
    RunMatrixContentCommand(*matrix, kContentClearAll, {});
}

// Asks only when the matrix reports content that the copy could meet. Yes replaces it, No copies
// but keeps what is there, and Cancel leaves the matrix as it is.
void CGraphController::CopyCellToAllCells()
{
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(LiveHitComponent());
    if (matrix == nullptr)
        return;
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

// With a cell open, its components are ordinary layout components and are deleted as such. That
// deletion goes into the temporary history, can be undone inside the cell, and reaches the matrix
// when the cell closes. Otherwise the active cell is cleared by a matrix command.
void CGraphController::DeleteCellContents()
{
    if (m_bCellEdit) {
        if (m_pEditedMatrix == nullptr || m_pActiveCell == nullptr || m_pActiveCell->empty())
            return;
        if (UniMessageBoxId(kAskClearCell, qx::ui::MB_YESNO) == qx::ui::IDNO)
            return;
        OnSelectAll();
        DeleteSelection();
        return;
    }
    auto* matrix = dynamic_cast<CGraphMatrixComponent*>(LiveHitComponent());
    if (matrix == nullptr || !matrix->ActiveCellHasContent())
        return;
    if (UniMessageBoxId(kAskClearCell, qx::ui::MB_YESNO) == qx::ui::IDNO)
        return;
    RunMatrixContentCommand(*matrix, kContentClearCell, {});
}

void CGraphController::SetCellFlag(bool fromComponentMenu, int value)
{
    // The component menu names the cell by its place in the marking order, the
    // background menu (inside a cell edit) by its own index.
    CGraphMatrixComponent* matrix =
        fromComponentMenu ? dynamic_cast<CGraphMatrixComponent*>(LiveHitComponent()) : m_pEditedMatrix;
    CGraphMatrixProperties* settings = matrix != nullptr ? matrix->GetMatrixProperties() : nullptr;
    if (settings == nullptr)
        return;
    // For the matrix being edited the open cell counts, otherwise the active one. A negative index
    // means there is no such cell, and nothing is changed.
    const int cell = m_bCellEdit && matrix == m_pEditedMatrix ? matrix->GetOpenCell() : matrix->GetActiveCell();
    if (cell < 0)
        return;
    settings->SetCellFlag(fromComponentMenu ? matrix->GetMarkingPosition(cell) : cell, value);
    GetView().InvalidateLogical(matrix->GetBounds());
}

// Has to pick the matrix and the cell exactly as SetCellFlag does, or a menu would show the flag
// of one cell and change another. Returns -1 when there is no matrix, no settings or no cell.
int CGraphController::GetCellFlag(bool fromComponentMenu) const
{
    CGraphMatrixComponent* matrix =
        fromComponentMenu ? dynamic_cast<CGraphMatrixComponent*>(LiveHitComponent()) : m_pEditedMatrix;
    const CGraphMatrixProperties* settings = matrix != nullptr ? matrix->GetMatrixProperties() : nullptr;
    if (settings == nullptr)
        return -1;
    const int cell = m_bCellEdit && matrix == m_pEditedMatrix ? matrix->GetOpenCell() : matrix->GetActiveCell();
    if (cell < 0)
        return -1;
    return settings->GetCellFlag(fromComponentMenu ? matrix->GetMarkingPosition(cell) : cell);
}

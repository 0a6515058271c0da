// Pointer, keyboard and selection: the confinement of every gesture to the edited
// cell, the zoom tool, nudging, the page's proportion rules for a resize, rubber band
// and select all, and what follows every selection change. The measure tool and the
// position values on the selection page are the measure tool's (MeasureTool.cpp).
#include <algorithm>
#include <cmath>

#include "app/components/CGraphBBSplineComponent.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editor/CreationTools.h"
#include "app/editor/DisplaySwitches.h"
#include "app/editor/EditCommands.h"
#include "app/editor/IEditorWindows.h"
#include "app/editor/MatrixCellEdit.h"
#include "app/editor/MeasureTool.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "platform/diagram/EditSwitches.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
namespace view = qx::diagram::view;

namespace {

// Whether a rubber band or select-all in a cell may take the component: its edit switch
// and the model's allow selection.
bool MaySelect(CGraphModel& model, const Node& node)
{
    return qx::diagram::GetEditSwitch(node.GetProperties(), qx::diagram::kEditSelect) &&
           qx::diagram::GetEditSwitch(model.GetProperties(), qx::diagram::kEditSelect);
}

}  // namespace

// Builds the rectangle between the press point and the snapped pointer position, in logical units,
// with its edges sorted so that the drag direction does not matter. A press at (50, 80) and a
// pointer at (20, 100) give left 20, top 80, right 50, bottom 100. The result is false when either
// side has no extent, though rect is filled in even then.
bool CGraphController::GetDragRect(QPoint point, IntRect& rect)
{
    IntPoint a = GetPressPoint();
    IntPoint b = GetView().Snap(GetView().DPtoLP(point));
    rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return rect.right > rect.left && rect.bottom > rect.top;
}

void CGraphController::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point)
{
    // A refused press returns before m_ptLastDown changes, so the click test on release and the
    // cell choice in OnSelectionChanged still use the last accepted press. The ready zoom tool is
    // exempt and may start outside the edited cell.
    if (State() != view::kStateZoomReady && m_pCells->IsOutsideConfinement(point))
        return;
    m_ptLastDown = point;
    m_ptMove = point;
    Interaction::OnLButtonDown(modifiers, point);
    // Tested after the base handler, so that it sees the state this press led to.
    if (State() == view::kStateResize)
        SetProportionalLock(m_pPanel != nullptr && !m_pPanel->CanChangeAspect());
}

void CGraphController::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point)
{
    // The zoom page reacts by being the active page, whatever the tool state is. Only a release on
    // exactly the pressed pixel counts as a click; anything else is reported to the page as a
    // drag.
    if (m_pPanel != nullptr && m_pPanel->GetActivePage() == IEditorWindows::kPageZoom) {
        if (point == m_ptLastDown)
            m_pPanel->ZoomInAt(point);
        else
            m_pPanel->SetDragged();
    }
    // Must be set before the base call, because handlers such as OnZoomRectangle and
    // ConfinedDrawStep work from m_ptMove and not from their arguments.
    m_ptMove = point;
    Interaction::OnLButtonUp(WithPageProportions(modifiers), point);
    m_viewport.EndFeedback();
}

void CGraphController::OnRButtonUp(Qt::KeyboardModifiers modifiers, QPoint point)
{
    // There is no return here: after zooming out, the click still goes on to the logo test and the
    // base handler.
    if (m_pPanel != nullptr && m_pPanel->GetActivePage() == IEditorWindows::kPageZoom)
        m_pPanel->ZoomOutAt(point);
    if (m_pTools->GetToolMode() == kToolLogo) {
        // A right click in the logo tool puts the logo at its stored position.
        m_pTools->SwitchMode(kToolLogoStored);
        // The pointer position is deliberately not passed on, and the mode has to be switched
        // first so that the placing runs in the stored-position mode.
        OnPlaceClick(QPoint(0, 0));
        return;
    }
    Interaction::OnRButtonUp(modifiers, point);
}

void CGraphController::OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint point)
{
    m_ptMove = point;
    m_pMeasure->ShowPosition(point);
    // The measurement follows the pointer while the button is held. After the release it stays
    // visible until the next move, which clears it.
    if (m_pTools->GetToolMode() == kToolMeasure) {
        if (IsCaptured())
            m_pMeasure->ShowMeasurement(point);
        else if (m_pMeasure->IsMeasurementShown())
            m_pMeasure->ClearMeasurement();
    }
    Interaction::OnMouseMove(WithPageProportions(modifiers), point);
}

// OnMouseMove and OnLButtonUp both pass their modifiers through here, so the released size obeys
// the same rule as the steps before it. Outside a resize the modifiers come back unchanged.
Qt::KeyboardModifiers CGraphController::WithPageProportions(Qt::KeyboardModifiers modifiers) const
{
    // The page's keep-proportions option resizes as if Shift were held.
    if (State() == view::kStateResize && m_pPanel != nullptr && m_pPanel->CanChangeAspect() &&
        m_pPanel->IsKeepProportions())
        modifiers |= Qt::ShiftModifier;
    return modifiers;
}

bool CGraphController::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Arrow keys are consumed even without a panel or a selection, so they never reach the base
    // handler.
    if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
        if (m_pPanel != nullptr)
            NudgeSelection(key);
        m_nLastKey = 0;
        return true;
    }
    // Only Ctrl is remembered; another key resets the value to 0.
    m_nLastKey = key == Qt::Key_Control ? kCtrlKey : 0;
    return Interaction::OnKeyDown(key, modifiers);
}

void CGraphController::NudgeSelection(int key)
{
    const NodeList selection = GetView().GetSelection();
    if (selection.empty())
        return;
    // 20 screen pixels at the present zoom.
    const std::int64_t step =
        std::llabs(std::int64_t(GetView().DPtoLP(QPoint(20, 20)).x) - GetView().DPtoLP(QPoint(0, 0)).x);
    // Logical y grows upwards, so Up is a positive dy. If 20 pixels span 50 logical units at the
    // present zoom, Left gives dx = -50 and Up gives dy = 50.
    double dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left: dx = -double(step); break;
    case Qt::Key_Right: dx = double(step); break;
    case Qt::Key_Up: dy = double(step); break;
    default: dy = -double(step); break;
    }
    // Without a command nothing has moved, so there is nothing to scroll after.
    if (m_pCommands->CreateMoveCommand(selection, dx, dy) == nullptr)
        return;
    // Scroll exactly by what the selection now leaves the visible area by.
    const IntRect box = GetView().GetSelectionBounds();
    const IntRect visible = GetView().GetVisibleRect();
    // Only the edge facing the direction of the move is checked. With visible.right at 1000 and
    // box.right at 1030, Right gives over = 30 and sx = 1. The differences are taken in 64 bits so
    // that far apart coordinates cannot overflow.
    std::int64_t over = 0;
    int sx = 0, sy = 0;
    if (key == Qt::Key_Left && box.left < visible.left)
        over = std::int64_t(visible.left) - box.left, sx = -1;
    else if (key == Qt::Key_Right && box.right > visible.right)
        over = std::int64_t(box.right) - visible.right, sx = 1;
    else if (key == Qt::Key_Up && box.bottom > visible.bottom)
        over = std::int64_t(box.bottom) - visible.bottom, sy = -1;
    else if (key == Qt::Key_Down && box.top < visible.top)
        over = std::int64_t(visible.top) - box.top, sy = 1;
    if (over > 0) {
        // The line step is borrowed for one scroll: set to the overshoot, a single line moves the
        // view by just that amount. The former step must be put back, or later line scrolling
        // would use the overshoot.
        const int saved = GetView().GetLineStep();
        GetView().SetLineStep(int(std::min<std::int64_t>(over, INT32_MAX)));
        GetView().ScrollLines(sx, sy);
        GetView().SetLineStep(saved);
    }
}

void CGraphController::StartZoomTool()
{
    // The zoom tool is an interaction state and not a tool mode, so the mode goes to kToolSelect
    // while the state is kStateZoomReady.
    SetTool(view::kStateZoomReady);
    m_pTools->SwitchMode(kToolSelect);
    UpdateEditorState();
}

void CGraphController::OnZoomDragEnd(IntPoint point)
{
    // A click zooms through the zoom page (OnLButtonUp); the tool stays ready.
    (void)point;
    StartZoomTool();
}

void CGraphController::OnZoomRightClick(IntPoint point)
{
    (void)point;
    // The zooming out itself happens in OnRButtonUp; only the editor state is refreshed here.
    UpdateEditorState();
}

void CGraphController::OnZoomRectangle(const IntRect& kitRect)
{
    (void)kitRect;
    IntRect rect;
    // The rectangle passed in is ignored and rebuilt from the press point and m_ptMove. Both sides
    // must exceed 4 logical units; a smaller drag does not zoom but still runs the clean-up below.
    if (GetDragRect(m_ptMove, rect) && rect.right - rect.left > 4 && rect.bottom - rect.top > 4) {
        m_viewport.ZoomToRect(rect);
        const double factor = m_pPanel != nullptr ? m_pPanel->GetUnitFactor() : 1.0;
        // The limits of 10 and 10000 apply to the percentage after the unit factor. With a factor
        // of 0.5, a view zoom of 15 shows as 7.5, so the view is set to 10 / 0.5 = 20. A factor of
        // 0 lands in the lower branch, where the test avoids the division and uses 10.
        const double shown = GetView().GetZoomPercent() * factor;
        if (shown < 10)
            m_viewport.SetZoomPercent(int(factor != 0 ? 10 / factor : 10));
        else if (shown > 10000)
            m_viewport.SetZoomPercent(int(factor != 0 ? 10000 / factor : 10000));
        GetView().InvalidateAll();
    }
    GetView().SetTracking({});
    LoadCursor(kCursorZoomTool);
    UpdateEditorState();
}

void CGraphController::ZoomToSelection()
{
    const IntRect box = GetView().GetSelectionBounds();
    // A box without width or height, such as that of a level line, gives no area to zoom to.
    if (GetView().GetSelection().empty() || box.IsEmpty() || box.right == box.left || box.bottom == box.top)
        return;
    m_viewport.ZoomToRect(box);
    GetView().InvalidateAll();
}

bool CGraphController::OnLineDrag(IntPoint from, IntPoint to)
{
    (void)from, (void)to;
    if (m_pTools->GetToolMode() == kToolMeasure)
        return false;  // the measurement line replaces the rubber line
    // The test takes the pointer's screen position, which is why m_ptMove is used and not the
    // logical end point.
    return !m_pCells->IsOutsideConfinement(m_ptMove);
}

void CGraphController::OnLineEnd(IntPoint from, IntPoint to)
{
    // No line component is made: the line tool serves the measurement only.
    (void)from, (void)to;
    GetView().SetTracking({});
}

bool CGraphController::OnAutoScroll(QPoint delta)
{
    // While measuring, the base auto-scroll is not reached.
    if (m_pTools->GetToolMode() == kToolMeasure)
        return false;
    return Interaction::OnAutoScroll(delta);
}

// Shared rule of the drawing callbacks below: a step outside the confinement is refused and leaves
// m_ptLastInside at the last accepted pointer position.
bool CGraphController::ConfinedDrawStep()
{
    if (m_pCells->IsOutsideConfinement(m_ptMove))
        return false;
    m_ptLastInside = m_ptMove;
    return true;
}

bool CGraphController::OnPolylineDrag(const std::vector<IntPoint>&) { return ConfinedDrawStep(); }
bool CGraphController::OnPolygonDrag(const std::vector<IntPoint>&) { return ConfinedDrawStep(); }
bool CGraphController::OnCurveDrag(const std::vector<IntPoint>&) { return ConfinedDrawStep(); }
bool CGraphController::OnRectangleDrag(const IntRect&) { return ConfinedDrawStep(); }
bool CGraphController::OnEllipseDrag(const IntRect&) { return ConfinedDrawStep(); }

bool CGraphController::OnVertexDrag(Node& node, int vertex, IntPoint point)
{
    (void)node, (void)vertex;
    // The vertex is tested as a rectangle of zero size at its new position; when no cell is being
    // edited, it may go anywhere.
    return !m_pCells->IsCellEditing() || m_pCells->Allows(IntRect{point.x, point.y, point.x, point.y});
}

bool CGraphController::OnVertexDrop(Node& node, int vertex, IntPoint point)
{
    // The drop repeats the drag's test, so a vertex released outside the cell is turned down
    // before the base handler runs.
    if (!OnVertexDrag(node, vertex, point))
        return false;
    bool done = Interaction::OnVertexDrop(node, vertex, point);
    UpdateEditorState();
    return done;
}

// Vertices can be edited for exactly one selected component: a CGraphBBSplineComponent in any
// case, a CGraphPolygonComponent only when it is closed.
bool CGraphController::CanEditVertices() const
{
    const NodeList& selection = GetView().GetSelection();
    if (selection.size() != 1)
        return false;
    if (dynamic_cast<const CGraphBBSplineComponent*>(selection.front()) != nullptr)
        return true;
    auto* polygon = dynamic_cast<const CGraphPolygonComponent*>(selection.front());
    return polygon != nullptr && polygon->IsClosed();
}

bool CGraphController::OnMoveDrag(IntPoint offset)
{
    (void)offset;
    UpdateEditorState();
    return true;
}

bool CGraphController::OnResizeDrag(double sx, double sy, int anchor)
{
    // A step that would leave the edited cell is not taken; the last one inside stays.
    if (m_pCells->HasConfinementRect() &&
        !m_pCells->FitsScaledIntoConfinement(GetView().GetSelectionBounds(), sx, sy, anchor))
        return false;
    return true;
}

bool CGraphController::OnResizeEnd(double sx, double sy, int anchor)
{
    bool done = CreateScaleCommand(sx, sy, anchor);
    UpdateEditorState();
    if (m_pDisplay->IsShowingNumbers())
        GetView().InvalidateAll();
    return done;
}

void CGraphController::OnRubberBandEnd(const IntRect& rect)
{
    NodeList selection = GetView().GetSelection();
    const int mode = GetSelectionMode();
    bool added = false;
    // The mode is handed on to RectQuery; with other values the band selects nothing.
    if (mode == 0 || mode == 1) {
        for (Node* node : m_model.RectQuery(rect, mode)) {
            if (GetView().IsSelected(node) || CGraphTemplateComponent::IsExcludedRecursive(node) ||
                !MaySelect(m_model, *node))
                continue;
            selection.push_back(node);
            added = true;
        }
    }
    // The band extends the present selection. Select is left out when nothing new was found.
    if (added)
        Select(selection);
}

void CGraphController::OnSelectAll()
{
    if (State() != view::kStateSelect)
        SetTool(view::kStateSelect);
    // Inside a cell the selection is extended by the cell's members, and each must also be found
    // in the model and pass MaySelect.
    if (m_pCells->IsCellEditing() && m_pCells->GetActiveCell() != nullptr) {
        NodeList selection = GetView().GetSelection();
        for (Node* node : *m_pCells->GetActiveCell())
            if (!GetView().IsSelected(node) && m_model.IndexOf(node) >= 0 && MaySelect(m_model, *node))
                selection.push_back(node);
        Select(selection);
        return;
    }
    // Outside a cell the top-level components replace the selection.
    NodeList all;
    for (const auto& node : m_model.GetNodes())
        all.push_back(node.get());
    Select(all);
}

void CGraphController::DeselectAll() { Select({}); }

// m_lastSelection holds plain pointers, and a component may have been deleted since. The IndexOf
// test therefore comes before the dynamic_cast, which must not be applied to a dead object.
void CGraphController::OnSelectionChanged(const NodeList& selection)
{
    if (m_pPanel != nullptr)
        m_pPanel->UpdateControls();  // the layer list follows the selection
    // A matrix that left the selection (and is still in the model) has no active cell.
    for (Node* node : m_lastSelection)
        if (std::find(selection.begin(), selection.end(), node) == selection.end() && m_model.IndexOf(node) >= 0)
            if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node))
                matrix->ResetActiveCell();
    // Replaced only now, since the loop above compares the previous list with the new one.
    m_lastSelection = selection;
    // A selected matrix takes the cell under the last press as its active cell.
    for (Node* node : selection)
        if (auto* matrix = dynamic_cast<CGraphMatrixComponent*>(node))
            matrix->SetActiveCellAt(GetView().DPtoLP(m_ptLastDown));
    m_bHasSelection = !selection.empty();
    if (m_pPanel != nullptr && m_pPanel->GetActivePage() == IEditorWindows::kPageZoom)
        m_pPanel->EnableZoomToSelection(m_bHasSelection);
    // Every selection change ends a suspension of drawing, before the redraw below is requested.
    m_model.SetDrawingSuspended(false);
    if (m_pDisplay->IsShowingNumbers())
        GetView().InvalidateAll();
    UpdateEditorState();
}

/*
 * A state machine that turns pointer, key and wheel input into selections, tracking shapes and
 * calls to virtual hooks. A press chooses the state, DragStep shows the shape for each move and
 * remembers the last accepted values, and FinishDrag hands these to a command or hook on release.
 * Until then the default gestures change the tracking shape, not the nodes. m_tool keeps the
 * chosen tool while m_state follows the running gesture, and EndGesture leads m_state back to its
 * resting state. m_bCapture marks a press in progress, m_bDragged that it has moved far enough to
 * be a drag.
 */
#include "diagramview/Interaction.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>

#include "platform/diagram/KitCommands.h"
#include "platform/diagram/EditSwitches.h"
#include "diagramview/VertexCmd.h"
#include "uikit/Cursors.h"

namespace qx::diagram::view {

namespace {
// Accepts any two opposite corners: (5, 9) and (2, 4) give left 2, top 4, right 5, bottom 9.
IntRect Normalised(IntPoint a, IntPoint b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool IsDrawingState(int state)
{
    // Relies on the order of the State values: the drawing states are the unbroken run 8 to 14,
    // and kStateRotateReady at 15 stays outside.
    return state >= kStateLine && state <= kStatePlace;
}

int ToolCursor(int state)
{
    if (state == kStateLine)
        return kCursorLine;
    if (state == kStateZoomReady)
        return kCursorZoom;
    return IsDrawingState(state) ? ui::kCursorCross : ui::kCursorArrow;
}
}  // namespace

Interaction::Interaction(View& view, const platform::ClassFactory& factory)
    : m_view(view), m_factory(factory), m_cursor(ui::kCursorArrow)
{
    // This change does not pass through Select, so the hook is called from here. The handler
    // captures this, hence the destructor clears it.
    m_view.SetSelectionPrunedHandler([this] { OnSelectionChanged(m_view.GetSelection()); });
}

Interaction::~Interaction() { m_view.SetSelectionPrunedHandler({}); }

void Interaction::SetTool(int state)
{
    // Must run before m_state is overwritten, as it chooses the resting state from the old one.
    // The points are cleared separately below, since EndGesture leaves them alone.
    EndGesture();
    m_tool = state;
    m_state = state;
    m_points.clear();
    LoadCursor(ToolCursor(state));
}

void Interaction::LoadCursor(int id)
{
    // Hovering asks for a cursor on each move; the handler is called just for a real change.
    if (id == m_cursor)
        return;
    m_cursor = id;
    if (m_onCursor)
        m_onCursor(id);
}

void Interaction::HoverCursor(QPoint point)
{
    // Over a handle of the selection the size cursor of its direction (y up: handle 0 is
    // the lower left corner on the screen), over a selected node the move cursor.
    static constexpr int kHandleCursors[] = {ui::kCursorSizeNESW, ui::kCursorSizeNS, ui::kCursorSizeNWSE,
                                             ui::kCursorSizeWE,   ui::kCursorSizeNESW, ui::kCursorSizeNS,
                                             ui::kCursorSizeNWSE, ui::kCursorSizeWE};
    int cursor = ui::kCursorArrow;
    // With vertex editing on, OnLButtonDown skips the resize handles, so no size cursor is offered
    // for them.
    const int handle = CanEditVertices() ? -1 : m_view.HandleAt(point);
    if (handle >= 0 && handle < 8) {
        cursor = kHandleCursors[handle];
    } else if (!m_view.GetSelection().empty()) {
        Node* hit = m_view.HitTest(ToLogical(point));
        if (hit != nullptr && m_view.IsSelected(hit))
            cursor = ui::kCursorSizeAll;
    }
    LoadCursor(cursor);
}

void Interaction::EndGesture()
{
    m_bCapture = false;
    m_bDragged = false;
    m_handle = -1;
    m_vertex = -1;
    m_view.SetTracking({});
    // Running gestures fall back to the state they were started from. Drawing and ready states
    // stay, so the tool can be used again.
    if (m_state == kStateMove || m_state == kStateResize || m_state == kStateRubberBand ||
        m_state == kStateVertexDrag)
        m_state = kStateSelect;
    else if (m_state == kStateRotate)
        m_state = kStateRotateReady;
    else if (m_state == kStateZoomDrag)
        m_state = kStateZoomReady;
}

void Interaction::Select(std::vector<Node*> nodes)
{
    // The same nodes in another order count as a change and are reported.
    if (nodes == m_view.GetSelection())
        return;
    m_view.SetSelection(nodes);
    OnSelectionChanged(m_view.GetSelection());
}

void Interaction::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point)
{
    // The press is kept in pixels for the drag threshold and in logical units for the gestures, so
    // scrolling during a drag does not shift its origin.
    m_pressDevice = point;
    m_lastDevice = point;
    m_lastModifiers = modifiers;
    m_pressLogical = ToLogical(point);
    m_bCapture = true;
    m_bDragged = false;
    // The zoom tool and the drawing tools take this path, with capture already set.
    if (m_state != kStateSelect && m_state != kStateRotateReady) {
        ToolDown(point);
        return;
    }
    if (m_state == kStateRotateReady) {
        // With nothing to rotate the capture is given up, so the moves and the release that follow
        // do nothing.
        if (m_view.GetSelection().empty())
            m_bCapture = false;
        else
            m_state = kStateRotate;
        m_lastTenths = 0;
        return;
    }
    // Vertex handles first, then the selection's handles, then the nodes.
    const auto& selection = m_view.GetSelection();
    if (CanEditVertices() && selection.size() == 1) {
        if (auto* node = dynamic_cast<PointNode*>(selection.front())) {
            auto points = node->GetReferencePoints();
            for (std::size_t i = 0; i < points.size(); ++i) {
                QPoint c = m_view.LPtoDP(points[i]);
                // Compared in pixels, so the target has the same size at any zoom. Where vertices
                // overlap, the one with the lowest index wins.
                if (std::abs(c.x() - point.x()) <= View::kHandleSize / 2 + 1 &&
                    std::abs(c.y() - point.y()) <= View::kHandleSize / 2 + 1) {
                    m_vertex = int(i);
                    m_state = kStateVertexDrag;
                    return;
                }
            }
        }
    }
    if (!CanEditVertices()) {
        m_handle = m_view.HandleAt(point);
        if (m_handle >= 0) {
            m_startBounds = m_view.GetSelectionBounds();
            m_state = kStateResize;
            // Factors of 1 mean no change: a release without a drag then makes no scale command.
            m_lastSx = m_lastSy = 1;
            return;
        }
    }
    Node* hit = m_view.HitTest(m_pressLogical);
    if (hit == nullptr) {
        m_state = kStateRubberBand;
        return;
    }
    // Shift or Ctrl toggles the node. A plain press on a node already selected leaves the
    // selection as it is, so that several nodes can be dragged together.
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) {
        std::vector<Node*> nodes = selection;
        if (m_view.IsSelected(hit))
            std::erase(nodes, hit);
        else
            nodes.push_back(hit);
        Select(nodes);
    } else if (!m_view.IsSelected(hit)) {
        Select({hit});
    }
    // Taken after the selection has changed. The state is still kStateSelect here; BeginDrag makes
    // it a move once the pointer has travelled far enough.
    m_startBounds = m_view.GetSelectionBounds();
    m_lastOffset = {};
}

void Interaction::OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint point)
{
    m_lastDevice = point;
    m_lastModifiers = modifiers;
    // After the first point of a shape the tool also follows moves with no button held. The line
    // tool is left to the captured path below.
    if (IsDrawingState(m_state) && m_state != kStateLine && !m_points.empty()) {
        ToolMove(modifiers, point);  // the rubber segment follows without a button
        return;
    }
    if (!m_bCapture) {
        if (m_state == kStateSelect)
            HoverCursor(point);
        return;
    }
    // A shift of (1, 0) is still a click, (1, 1) starts a drag. Once started, returning to the
    // press point does not make it a click again.
    if (!m_bDragged && (point - m_pressDevice).manhattanLength() < 2)
        return;
    if (!m_bDragged)
        BeginDrag(modifiers, point);
    // Moving the selection out of the window turns the move into a drag and drop.
    if (m_state == kStateMove && !QRect(QPoint(0, 0), m_view.GetClientSize()).contains(point)) {
        StartDragDrop(point);
        return;
    }
    DragStep(modifiers, point);
}

void Interaction::BeginDrag(Qt::KeyboardModifiers modifiers, QPoint point)
{
    m_bDragged = true;
    if (m_state == kStateSelect && !m_view.GetSelection().empty()) {
        // A refused move drops the capture, so DragStep returns at once and the release is
        // ignored.
        if (!OnMoveStart()) {
            m_bCapture = false;
            return;
        }
        m_state = kStateMove;
    } else if (m_state == kStateZoomReady) {
        m_state = kStateZoomDrag;
    }
}

void Interaction::DragStep(Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!m_bCapture)
        return;
    IntPoint here = ToLogical(point);
    switch (m_state) {
    case kStateMove: {
        // Measured from the press and not from the last step, so snapping and refused steps add up
        // no error.
        IntPoint offset{here.x - m_pressLogical.x, here.y - m_pressLogical.y};
        // The left/top corner is snapped and the offset derived from it: if left 13 moved by 4
        // reaches 17 and snaps to 20, the offset becomes 7. The nodes keep their places relative
        // to each other.
        if (m_view.IsSnapOn()) {
            IntPoint corner = m_view.SnapToGrid({m_startBounds.left + offset.x, m_startBounds.top + offset.y});
            offset = {corner.x - m_startBounds.left, corner.y - m_startBounds.top};
        }
        // A refused step leaves m_lastOffset and the outline at the last accepted values, and the
        // release commits those.
        if (m_view.OnMoveFeedback(offset) == 0 || !OnMoveDrag(offset))
            return;
        m_lastOffset = offset;
        m_view.SetTracking({Tracking::Kind::Outline,
                            {{m_startBounds.left + offset.x, m_startBounds.top + offset.y},
                             {m_startBounds.right + offset.x, m_startBounds.bottom + offset.y}}});
        return;
    }
    case kStateResize: {
        double sx = 1, sy = 1;
        ResizeFactors(modifiers, point, sx, sy);
        // The handle opposite stays fixed: handle 0 is anchored at 4, handle 6 at 2.
        int anchor = (m_handle + 4) % 8;
        if (m_view.OnResizeFeedback(sx, sy, anchor) == 0 || !OnResizeDrag(sx, sy, anchor))
            return;
        m_lastSx = sx;
        m_lastSy = sy;
        QPoint a = m_view.GetHandlePoint(anchor);
        IntPoint fixed = m_view.DPtoLP(a);
        // Scales a coordinate about the fixed one: v 200, f 100 and s 1.5 give 250, while v equal
        // to f does not move.
        auto scaled = [&](std::int32_t v, std::int32_t f, double s) { return std::int32_t(std::lround(f + (v - f) * s)); };
        m_view.SetTracking({Tracking::Kind::Rectangle,
                            {{scaled(m_startBounds.left, fixed.x, sx), scaled(m_startBounds.top, fixed.y, sy)},
                             {scaled(m_startBounds.right, fixed.x, sx), scaled(m_startBounds.bottom, fixed.y, sy)}}});
        return;
    }
    case kStateRotate: {
        m_lastTenths = RotateTenths(point);
        IntRect b = m_view.GetSelectionBounds();
        // The sum is made in 64 bits, as two large 32-bit coordinates could overflow.
        IntPoint c{std::int32_t((std::int64_t(b.left) + b.right) / 2), std::int32_t((std::int64_t(b.top) + b.bottom) / 2)};
        m_view.SetTracking({Tracking::Kind::Line, {c, here}});
        return;
    }
    case kStateVertexDrag: {
        auto* node = dynamic_cast<PointNode*>(m_view.GetSelection().front());
        IntPoint target = m_view.Snap(here);
        if (node == nullptr || !OnVertexDrag(*node, m_vertex, target))
            return;
        auto points = node->GetReferencePoints();
        std::vector<IntPoint> rubber;
        // Neighbours wrap around: of 4 points, vertex 0 lies between 3 and 1. Adding n before
        // subtracting 1 keeps the unsigned index from going below zero.
        std::size_t n = points.size(), i = std::size_t(m_vertex);
        if (n > 1)
            rubber.push_back(points[(i + n - 1) % n]);
        rubber.push_back(target);
        if (n > 1)
            rubber.push_back(points[(i + 1) % n]);
        m_view.SetTracking({Tracking::Kind::Polyline, rubber});
        return;
    }
    case kStateRubberBand:
    case kStateZoomDrag: {
        IntRect r = DragRect(modifiers, point);
        m_view.SetTracking({Tracking::Kind::Band, {{r.left, r.top}, {r.right, r.bottom}}});
        return;
    }
    default:
        if (IsDrawingState(m_state))
            ToolMove(modifiers, point);
        return;
    }
}

void Interaction::ResizeFactors(Qt::KeyboardModifiers modifiers, QPoint point, double& sx, double& sy) const
{
    // For each handle the index into xs and ys: 0 is left or top, 2 right or bottom. 1 marks the
    // middle of an edge, whose axis is not scaled, so the 0 placeholders are not read.
    static constexpr int kX[] = {0, 1, 2, 2, 2, 1, 0, 0};
    static constexpr int kY[] = {0, 0, 0, 1, 2, 2, 2, 1};
    const IntRect& b = m_startBounds;
    std::int32_t xs[] = {b.left, 0, b.right};
    std::int32_t ys[] = {b.top, 0, b.bottom};
    int h = m_handle, a = (m_handle + 4) % 8;
    IntPoint here = ToLogical(point);
    double dx = double(here.x) - m_pressLogical.x, dy = double(here.y) - m_pressLogical.y;
    sx = sy = 1;
    // New distance from the anchor divided by the old one. Handle 3 on bounds 100 to 200, pulled
    // by 50, gives (200 + 50 - 100) / 100 = 1.5; pulled by -150, past the anchor, it gives -0.5.
    // Bounds without width keep factor 1, which avoids a division by zero.
    if (kX[h] != 1 && b.right > b.left)
        sx = (xs[kX[h]] + dx - xs[kX[a]]) / (double(xs[kX[h]]) - xs[kX[a]]);
    if (kY[h] != 1 && b.bottom > b.top)
        sy = (ys[kY[h]] + dy - ys[kY[a]]) / (double(ys[kY[h]]) - ys[kY[a]]);
    // A node that must keep its aspect ratio (its edit switch) resizes the whole
    // selection in proportion.
    bool keepAspect = m_bProportional || (modifiers & Qt::ShiftModifier);
    // One such node in the selection is enough.
    for (const Node* node : m_view.GetSelection())
        keepAspect = keepAspect || !GetEditSwitch(node->GetProperties(), kEditStretch);
    if (keepAspect) {
        // One factor for both: the edge's own, or the one that changed more.
        double f = kX[h] == 1 ? sy : kY[h] == 1 ? sx : (std::fabs(sx - 1) >= std::fabs(sy - 1) ? sx : sy);
        // A corner with sx 1.2 and sy 0.5 takes 0.5 for both, because 0.5 is further from 1.
        sx = sy = f;
    }
}

int Interaction::RotateTenths(QPoint point) const
{
    IntRect b = m_view.GetSelectionBounds();
    double cx = (double(b.left) + b.right) / 2, cy = (double(b.top) + b.bottom) / 2;
    IntPoint here = ToLogical(point);
    double a0 = std::atan2(m_pressLogical.y - cy, m_pressLogical.x - cx);
    double a1 = std::atan2(here.y - cy, here.x - cx);
    double tenths = (a1 - a0) * 1800.0 / M_PI;
    // Brings the difference into one half turn either way. From 170 to -170 degrees the raw value
    // is -3400 tenths, which becomes 200, the short way round.
    while (tenths > 1800)
        tenths -= 3600;
    while (tenths <= -1800)
        tenths += 3600;
    return int(std::lround(tenths));
}

IntRect Interaction::DragRect(Qt::KeyboardModifiers modifiers, QPoint point) const
{
    IntPoint a = m_view.Snap(m_pressLogical);
    IntPoint b = m_view.Snap(ToLogical(point));
    // Shift makes a square of the longer side and keeps the direction of the drag: width 30 and
    // height -50 become 50 and -50.
    if (modifiers & Qt::ShiftModifier) {
        std::int64_t w = std::int64_t(b.x) - a.x, h = std::int64_t(b.y) - a.y;
        std::int64_t side = std::max(std::llabs(w), std::llabs(h));
        b = {std::int32_t(a.x + (w < 0 ? -side : side)), std::int32_t(a.y + (h < 0 ? -side : side))};
    }
    return Normalised(a, b);
}

void Interaction::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (!m_bCapture)
        return;
    // The release may lie beyond the last move, so the step is run once more with the final point.
    // A plain click skips it and keeps the neutral values set at the press.
    if (m_bDragged)
        DragStep(modifiers, point);
    FinishDrag(modifiers, point);
}

void Interaction::FinishDrag(Qt::KeyboardModifiers modifiers, QPoint point)
{
    // State, handle, vertex and drag flag are copied first because EndGesture resets them. It runs
    // before the commands, so these start with the tracking shape gone and the state at rest.
    const int state = m_state;
    const bool dragged = m_bDragged;
    if (IsDrawingState(state)) {
        ToolUp(modifiers, point);
        return;
    }
    IntPoint offset = m_lastOffset;
    double sx = m_lastSx, sy = m_lastSy;
    int handle = m_handle, vertex = m_vertex, tenths = m_lastTenths;
    EndGesture();
    switch (state) {
    case kStateMove:
        if (offset.x != 0 || offset.y != 0)
            CreateMoveCommand(offset.x, offset.y);
        break;
    case kStateResize:
        if (sx != 1 || sy != 1)
            OnResizeEnd(sx, sy, (handle + 4) % 8);
        break;
    case kStateRotate:
        if (tenths != 0) {
            IntRect b = m_view.GetSelectionBounds();
            CreateRotateCommand(tenths, {(double(b.left) + b.right) / 2, (double(b.top) + b.bottom) / 2});
        }
        break;
    case kStateVertexDrag:
        if (dragged && !m_view.GetSelection().empty())
            OnVertexDrop(*m_view.GetSelection().front(), vertex, m_view.Snap(ToLogical(point)));
        break;
    case kStateRubberBand:
        // A band that was never dragged is a click on empty ground and clears the selection,
        // unless Shift or Ctrl is held.
        if (dragged)
            OnRubberBandEnd(DragRect(modifiers, point));
        else if (!(modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
            ClearSelection();
        break;
    case kStateZoomDrag:
        OnZoomRectangle(DragRect(modifiers, point));
        break;
    // BeginDrag would have changed this state to kStateZoomDrag, so it was a click.
    case kStateZoomReady:
        OnZoomDragEnd(m_pressLogical);
        break;
    default:
        break;
    }
}

void Interaction::OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (m_state == kStatePolyline || m_state == kStatePolygon || m_state == kStateCurve) {
        IntPoint here = m_view.Snap(ToLogical(point));
        // The last click may already have stored this point; a second copy would make a segment of
        // zero length.
        if (m_points.empty() || !(m_points.back() == here))
            m_points.push_back(here);
        // Taken out of the member so that a hook which calls SetTool, and thereby clears m_points,
        // does not empty the list it was given.
        std::vector<IntPoint> points = std::move(m_points);
        m_points.clear();
        m_bCapture = false;
        m_view.SetTracking({});
        if (m_state == kStatePolyline)
            OnPolylineDoubleClick(points);
        else if (m_state == kStatePolygon)
            OnPolygonDoubleClick(points);
        else
            OnCurveDoubleClick(points);
        return;
    }
    if (m_state == kStateSelect) {
        // Drops the capture, so the release that follows the double click returns early in
        // OnLButtonUp.
        EndGesture();
        OnSelectDoubleClick(point);
    }
}

void Interaction::OnRButtonUp(Qt::KeyboardModifiers modifiers, QPoint point)
{
    if (m_state == kStateZoomReady)
        OnZoomRightClick(ToLogical(point));
    else if (m_state == kStateSelect)
        OnContextMenu(point);
}

bool Interaction::OnKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Reported as unused, which lets the canvas pass the key on.
        return false;
    case Qt::Key_Shift:
    case Qt::Key_Control: {
        // The first press re-runs the drag step with the new modifiers.
        Qt::KeyboardModifier added = key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
        if (m_bCapture && m_bDragged && !(m_lastModifiers & added)) {
            // The bit also stops key repeat from running the step again; the next mouse press or
            // move replaces the modifiers.
            m_lastModifiers |= added;
            DragStep(m_lastModifiers, m_lastDevice);
        }
        return true;
    }
    case Qt::Key_PageUp:
        m_view.ScrollPages(0, -1);
        return true;
    case Qt::Key_PageDown:
        m_view.ScrollPages(0, 1);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        m_view.ScrollLines(key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0,
                           key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0);
        return true;
    case Qt::Key_Escape:
        // EndGesture does not clear the points of an unfinished shape. The tool stays selected,
        // and with the capture gone the release commits nothing.
        m_points.clear();
        EndGesture();
        return true;
    default:
        return false;
    }
}

void Interaction::OnWheel(int steps, Qt::KeyboardModifiers modifiers)
{
    // The two ratios undo each other: 100 goes to 125 and back to 100. For scrolling the sign is
    // turned, as positive steps mean up.
    if (modifiers & Qt::ControlModifier)
        m_view.SetZoomPercent(steps > 0 ? m_view.GetZoomPercent() * 5 / 4 : m_view.GetZoomPercent() * 4 / 5);
    else if (modifiers & Qt::ShiftModifier)
        m_view.ScrollLines(-steps, 0);
    else
        m_view.ScrollLines(0, -steps);
}

bool Interaction::AutoScrollStep()
{
    if (!m_bCapture || !m_bDragged)
        return false;
    QSize client = m_view.GetClientSize();
    int ruler = m_view.GetRulerSize();
    int dx = 0, dy = 0;
    // The margin starts behind the ruler: with a ruler of 20 pixels, x below 36 scrolls left. At
    // the far side of a client 400 wide it begins at 384.
    if (m_lastDevice.x() < ruler + kAutoScrollMargin)
        dx = -1;
    else if (m_lastDevice.x() >= client.width() - kAutoScrollMargin)
        dx = 1;
    if (m_lastDevice.y() < ruler + kAutoScrollMargin)
        dy = -1;
    else if (m_lastDevice.y() >= client.height() - kAutoScrollMargin)
        dy = 1;
    if (dx == 0 && dy == 0)
        return false;
    if (!OnAutoScroll(QPoint(dx * kAutoScrollMargin, dy * kAutoScrollMargin)))
        return false;
    // After the scroll the same pixel lies over another logical point, so the shape is brought up
    // to date though the mouse has not moved.
    DragStep(m_lastModifiers, m_lastDevice);
    return true;
}

bool Interaction::OnAutoScroll(QPoint delta)
{
    m_view.ScrollPixels(delta.x(), delta.y());
    return true;
}

void Interaction::OnRubberBandEnd(const IntRect& rect)
{
    // A band adds to the selection.
    std::vector<Node*> nodes = m_view.GetSelection();
    // With any other mode the band adds nothing. Nodes already selected are skipped so that none
    // is listed twice.
    if (m_nSelectionMode == 0 || m_nSelectionMode == 1)
        for (Node* node : GetDocument().RectQuery(rect, m_nSelectionMode))
            if (!m_view.IsSelected(node))
                nodes.push_back(node);
    Select(nodes);
}

bool Interaction::OnResizeEnd(double sx, double sy, int anchor) { return CreateScaleCommand(sx, sy, anchor); }

bool Interaction::OnVertexDrop(Node& node, int vertex, IntPoint point)
{
    auto* pointNode = dynamic_cast<PointNode*>(&node);
    if (pointNode == nullptr)
        return false;
    return RunCommand(std::make_unique<VertexCmd>(GetDocument(), *pointNode, vertex, point));
}

void Interaction::OnZoomDragEnd(IntPoint point)
{
    // The point is in logical units and so still valid after the zoom; centring comes last, at the
    // new scale.
    m_view.SetZoomPercent(m_view.GetZoomPercent() * 2);
    m_view.CentreOn({double(point.x), double(point.y)});
}

void Interaction::OnZoomRightClick(IntPoint point)
{
    m_view.SetZoomPercent(m_view.GetZoomPercent() / 2);
    m_view.CentreOn({double(point.x), double(point.y)});
}

void Interaction::OnZoomRectangle(const IntRect& rect) { m_view.ZoomToRect(rect); }

}  // namespace qx::diagram::view

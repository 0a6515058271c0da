// The drawing tools and the zoom and placement clicks of the kit's controller.
#include "diagramview/Interaction.h"

namespace qx::diagram::view {

// Joins the points fixed so far with the moving one in a copy; m_points itself grows only in
// ToolDown.
std::vector<IntPoint> Interaction::PointsWith(IntPoint last) const
{
    std::vector<IntPoint> points = m_points;
    points.push_back(last);
    return points;
}

// Works from m_pressLogical, so the caller must have stored the press position first. The line,
// rectangle and ellipse tools need nothing more here: they use that position again in ToolMove and
// ToolUp.
void Interaction::ToolDown(QPoint point)
{
    IntPoint here = m_view.Snap(m_pressLogical);
    switch (m_state) {
    case kStatePlace:
        m_bCapture = false;
        OnPlaceClick(point);
        return;
    case kStatePolyline:
    case kStatePolygon:
    case kStateCurve:
        // A second press on the same point (the first half of a double click) adds nothing.
        if (m_points.empty() || !(m_points.back() == here))
            m_points.push_back(here);
        return;
    default:
        return;
    }
}

void Interaction::ToolMove(Qt::KeyboardModifiers modifiers, QPoint point)
{
    IntPoint here = m_view.Snap(ToLogical(point));
    using K = Tracking::Kind;
    switch (m_state) {
    case kStateLine: {
        IntPoint from = m_view.Snap(m_pressLogical);
        // The On...Drag methods may refuse a shape. The tracking then keeps the last accepted one
        // instead of following the pointer.
        if (OnLineDrag(from, here))
            m_view.SetTracking({K::Line, {from, here}});
        return;
    }
    case kStateRectangle:
    case kStateEllipse: {
        IntRect r = DragRect(modifiers, point);
        bool take = m_state == kStateRectangle ? OnRectangleDrag(r) : OnEllipseDrag(r);
        // A box needs just two opposite corners as tracking points.
        if (take)
            m_view.SetTracking({m_state == kStateRectangle ? K::Rectangle : K::Ellipse,
                                {{r.left, r.top}, {r.right, r.bottom}}});
        return;
    }
    case kStatePolyline:
    case kStatePolygon:
    case kStateCurve: {
        if (m_points.empty())
            return;
        // The shape shown runs through the fixed points and on to the pointer. The handler sees
        // the list first, and only then is it moved into the tracking.
        std::vector<IntPoint> points = PointsWith(here);
        bool take = m_state == kStatePolyline  ? OnPolylineDrag(points)
                    : m_state == kStatePolygon ? OnPolygonDrag(points)
                                               : OnCurveDrag(points);
        if (take)
            m_view.SetTracking({m_state == kStatePolyline  ? K::Polyline
                                : m_state == kStatePolygon ? K::Polygon
                                                           : K::Curve,
                                std::move(points)});
        return;
    }
    default:
        return;
    }
}

void Interaction::ToolUp(Qt::KeyboardModifiers modifiers, QPoint point)
{
    // Saved first, because the rectangle and ellipse case clears the member before it tests
    // whether there was a drag.
    const bool dragged = m_bDragged;
    switch (m_state) {
    case kStateLine: {
        IntPoint from = m_view.Snap(m_pressLogical), to = m_view.Snap(ToLogical(point));
        m_bCapture = false;
        m_view.SetTracking({});
        // A press and release without a drag draws no line, unlike the rectangle and ellipse,
        // which report it as a click.
        if (dragged)
            OnLineEnd(from, to);
        return;
    }
    case kStateRectangle:
    case kStateEllipse: {
        IntRect r = DragRect(modifiers, point);
        m_bCapture = false;
        m_bDragged = false;
        m_view.SetTracking({});
        if (!dragged) {
            // Without a drag there is no box to report, so the click handlers get the snapped
            // press point.
            const IntPoint at = m_view.Snap(m_pressLogical);
            if (m_state == kStateRectangle)
                OnRectangleClick(at);
            else
                OnEllipseClick(at);
            return;
        }
        if (m_state == kStateRectangle)
            OnRectangleDrawn(r);
        else
            OnEllipseDrawn(r);
        return;
    }
    default:
        // The point tools keep collecting until a double click.
        m_bDragged = false;
        return;
    }
}

}  // namespace qx::diagram::view

/*
 * Shows a graph model on the marking field of the current head: it paints the field, grid, cross,
 * components and marking order, and writes live positions and sizes into a property page during a
 * drag. Coordinates are layout units of 1/10000 mm with y pointing up, so a rectangle's bottom
 * member holds the larger y. Field data comes in through ReadField, and the field methods refresh
 * the shared rotation on the way. Painting switches the device between pixel and logical mapping
 * as it goes. SetFeedbackControls must choose the control ids before the Show methods write
 * values.
 */
#include "app/editor/CGraphViewport.h"

#include <QLineEdit>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CLayerList.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/TemplateDrawing.h"
#include "app/screen/CWindowsDC.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/MarkingField.h"
#include "core/model/CHead.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/EditSwitches.h"
#include "platform/diagram/KitCommands.h"
#include "uikit/DeviceContext.h"

using qx::diagram::IntPoint;
using qx::diagram::IntRect;
using qx::diagram::Node;
using qx::diagram::Xform;
using qx::diagram::view::RulerUnit;

namespace {

// One layout unit is 1/10000 mm, so an inch is 25.4 x 10000 = 254000 units.
constexpr double kUnitsPerMm = 10000.0;
constexpr double kUnitsPerInch = 254000.0;
// Pi to seven decimals. At 90 degrees the cosine is off by about 2e-8, which is 0.02 units at a
// coordinate of a million and disappears when Rotated rounds.
constexpr double kPi = 3.1415927;
// The overlay device's zoom per logical unit of one pixel: arrowheads of ~12 pixels.
constexpr double kArrowZoom = 1250.0;
// The editor's background beyond the marking field.
constexpr qx::ui::COLORREF kBackground = qx::ui::RGB(224, 224, 224);

// The ids stand in the order x, y, width, height, the order in which ShowFeedbackValues walks its
// values. A control is found by an object name equal to its id in decimal.
struct PageControls {
    const char* name;
    std::array<int, 4> ids;
};
constexpr PageControls kPages[] = {
    {"CGraphTextPP", {14164, 14166, 14167, 14171}},        {"CGraphRectPP", {14114, 14116, 14119, 14120}},
    {"CGraphEllipsePP", {14284, 14285, 14287, 14288}},     {"CGraphBarcodePP", {14386, 14387, 14326, 14391}},
    {"CGraphIDMatrixPP", {14439, 14440, 14328, 14393}},    {"CGraphLogoPP", {14464, 14471, 14335, 14396}},
    {"CGraphLinePP", {14314, 14316, 14317, 14318}},        {"CGraphTextOutlinePP", {14873, 14475, 14339, 14398}},
    {"CGraphMatrixPP", {15058, 15060, 15062, 15063}},
};

// The page's class: its own class name, else its object name (pages made without one).
std::string PageClass(const QWidget* page)
{
    // Qt reports the nearest class that declares Q_OBJECT, so a page type without the macro gives
    // its base class's name, misses the table and is known by its object name.
    std::string name = page->metaObject()->className();
    for (const PageControls& p : kPages)
        if (name == p.name)
            return name;
    return page->objectName().toStdString();
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so shapes mirrored about the origin stay
// mirrored. The value must fit in 32 bits.
std::int32_t RoundAway(double v) { return static_cast<std::int32_t>(std::lround(v)); }

// Turns a point about the origin, counterclockwise for positive degrees with y up: (1000, 0) at 90
// degrees becomes (0, 1000).
IntPoint Rotated(double x, double y, double degrees)
{
    const double a = degrees * kPi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    return {RoundAway(x * c - y * s), RoundAway(x * s + y * c)};
}

// The upper y of an ellipse with half axes e and f at x. For e = 100, f = 50, x = 60 it is
// sqrt(2500 - 900) = 40. Beyond the ellipse the result is 0 instead of the root of a negative
// number; e must not be 0.
double EllipseY(double e, double f, double x)
{
    const double v = f * f - x * x * f * f / (e * e);
    return v > 0 ? std::sqrt(v) : 0.0;
}

}  // namespace

CGraphViewport::CGraphViewport(CGraphModel& model)
    : View(model), m_model(model), m_pOverlay(std::make_unique<CTemplateDrawingCache>())
{
    SetBackgroundColour(kBackground);
}

CGraphViewport::~CGraphViewport() = default;

// ---- set-up, units, zoom ----

void CGraphViewport::InitialUpdate()
{
    ApplyUnitSettings();
    SetZoomLimits(kMinZoom, kMaxZoom);
    SetRulersVisible(true);
    SetRulerSize(20);
    OnInitialUpdate();
    InvalidateAll();
}

// The view keeps its own copies of these settings, m_fUnitScale among them, so this has to run
// again after the document's unit or grid settings change.
void CGraphViewport::ApplyUnitSettings()
{
    const CUnitSettings& units = m_model.GetUnitSettings();
    const bool inch = units.m_iUnit == 1;
    SetRulerUnit(inch ? RulerUnit::Inch : RulerUnit::Millimetre);
    m_fUnitScale = units.GetUnitFactor();
    SetGridVisible(units.m_bGrid != 0);
    // With a unit factor of 25.4, a spacing of 2.54 mm gives 2.54 / 25.4 x 254000 = 25400 units,
    // which is 2.54 mm again.
    const double perMeasure = inch ? kUnitsPerInch : kUnitsPerMm;
    SetRulerScale(perMeasure, 10);
    // Spacing in the rulers' unit: millimetres over the unit scale.
    SetGridSpacing(RoundAway(units.m_fGridSpacingX / m_fUnitScale * perMeasure),
                   RoundAway(units.m_fGridSpacingY / m_fUnitScale * perMeasure));
    // The grid centre is stored in millimetres whichever unit the rulers show, so the unit scale
    // plays no part here.
    SetGridOrigin({RoundAway(units.m_fGridCentreX * kUnitsPerMm), RoundAway(units.m_fGridCentreY * kUnitsPerMm)});
}

// The value counts in the rulers' current unit, so the ruler unit must be set first. The vertical
// spacing is kept.
void CGraphViewport::SetGridSpacingX(double value)
{
    const double perMeasure = GetRulerUnit() == RulerUnit::Inch ? kUnitsPerInch : kUnitsPerMm;
    SetGridSpacing(RoundAway(value * perMeasure), GetGridSpacingY());
}

// Besides filling rect, this zooms the view to the field, because GetFieldExtent does so. When
// there is no field the result is false and rect keeps its old value, but the view is still
// repainted.
bool CGraphViewport::UpdateMarkingField(qx::diagram::IntRect& rect)
{
    UpdateFieldSizeElliptic();
    const bool found = GetFieldExtent(rect);
    InvalidateAll();
    return found;
}

void CGraphViewport::SetGridSpacingMeasure(double x, double y)
{
    const double perMeasure = GetRulerUnit() == RulerUnit::Inch ? kUnitsPerInch : kUnitsPerMm;
    SetGridSpacing(RoundAway(x * perMeasure), RoundAway(y * perMeasure));
}

// Reverses SetGridSpacingMeasure: 25400 units read as 2.54 on millimetre rulers and as 0.1 on inch
// rulers. Spacing is held in whole units, so a value can come back slightly rounded.
double CGraphViewport::GetGridSpacingMeasure(bool x) const
{
    const double perMeasure = GetRulerUnit() == RulerUnit::Inch ? kUnitsPerInch : kUnitsPerMm;
    return (x ? GetGridSpacingX() : GetGridSpacingY()) / perMeasure;
}

// Moves the page origin onto grid lines counted from the grid centre, and one further step down on
// both axes. With centre 0, step 10000 and origin 25000 the remainder is 5000 and the new origin
// is 25000 - 10000 - 5000 = 10000.
void CGraphViewport::AlignPageToGrid()
{
    const int sx = GetGridSpacingX(), sy = GetGridSpacingY();
    // A zero step would make the remainders below divide by zero.
    if (sx <= 0 || sy <= 0)
        return;
    const IntPoint origin = m_model.GetPageOrigin();
    const CUnitSettings& units = m_model.GetUnitSettings();
    const auto cx = static_cast<long long>(std::lround(units.m_fGridCentreX * kUnitsPerMm));
    const auto cy = static_cast<long long>(std::lround(units.m_fGridCentreY * kUnitsPerMm));
    const long long ex = (origin.x - cx) % sx;
    const long long ey = (origin.y - cy) % sy;
    // Both offsets, not their sum: remainders of opposite sign would cancel.
    if (ex == 0 && ey == 0)
        return;
    m_model.SetPage({static_cast<std::int32_t>(origin.x - sx - ex), static_cast<std::int32_t>(origin.y - sy - ey)},
                    m_model.GetPageSize());
    m_model.Do(std::make_unique<qx::diagram::UpdateCmd>(m_model));
}

void CGraphViewport::ZoomToRect(const IntRect& rect)
{
    IntRect r = rect;
    // A line has no width or height: it is fitted as one unit wide.
    r.right = std::max(r.right, r.left + 1);
    r.bottom = std::max(r.bottom, r.top + 1);
    View::ZoomToRect(r);
}

// Fits the union of the nodes' bounds. The first node seeds the union, otherwise the zero
// rectangle would pull the origin into it. An empty list, or a union without width or height,
// leaves the zoom as it is. The list must not hold null.
void CGraphViewport::ZoomToComponents(const std::vector<Node*>& list)
{
    bool any = false;
    IntRect u{};
    for (const Node* node : list) {
        const IntRect b = node->GetBounds();
        if (!any)
            u = b;
        u = {std::min(u.left, b.left), std::min(u.top, b.top), std::max(u.right, b.right), std::max(u.bottom, b.bottom)};
        any = true;
    }
    if (any && u.right > u.left && u.bottom > u.top)
        ZoomToRect(u);
}

// End points are client pixels. If one lies outside the client area, the result is false and the
// device has not been touched; otherwise the old pen is put back before returning.
bool CGraphViewport::DrawMeasurementArrow(qx::ui::DeviceContext& dc, int x1, int y1, int x2, int y2)
{
    const QSize size = GetClientSize();
    for (int v : {x1, x2})
        if (v < 0 || v > size.width())
            return false;
    for (int v : {y1, y2})
        if (v < 0 || v > size.height())
            return false;
    ApplyPixelMapping(dc);
    const qx::ui::Pen old = dc.SelectPen({qx::ui::PS_SOLID, 2, kMeasurementColour});
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
    const double length = std::hypot(double(x2) - x1, double(y2) - y1);
    // A shaft of 10 pixels or less gets no head, since the head's strokes are themselves 10 pixels
    // long.
    if (length > 10) {
        double angle = std::atan2(double(y2) - y1, double(x2) - x1) * 180.0 / kPi;
        if (angle < 0)
            angle += 360;
        // The strokes run back from the tip, 20 degrees to either side of the shaft. A horizontal
        // arrow ending at (100, 50) gets strokes to (91, 47) and (91, 53).
        const double heads[] = {angle + 20, angle - 20};
        auto quarter = [](double a) {
            a = std::fmod(a + 360.0, 360.0);
            return a == 90.0 || a == 270.0;
        };
        // Both strokes are dropped when either would stand at exactly 90 or 270 degrees.
        if (!quarter(heads[0]) && !quarter(heads[1])) {
            for (double a : heads) {
                const double r = a * kPi / 180.0;
                dc.MoveTo(x2, y2);
                dc.LineTo(RoundAway(x2 - 10 * std::cos(r)), RoundAway(y2 - 10 * std::sin(r)));
            }
        }
    }
    dc.SelectPen(old);
    return true;
}

// Snaps a dragged handle so that the result does not fall inside the wanted point on the sides
// that the handle moves. Handles 0 to 7 run around the rectangle from the corner with the smaller
// x and y; an edge handle such as 1 constrains one axis.
void CGraphViewport::SnapResizePoint(IntPoint& out, int x, int y, int handle) const
{
    const bool left = handle == 0 || handle == 6 || handle == 7;
    const bool right = handle == 2 || handle == 3 || handle == 4;
    const bool low = handle == 0 || handle == 1 || handle == 2;   // the bounds' top: the smaller y
    const bool high = handle == 4 || handle == 5 || handle == 6;  // the larger y
    IntPoint query{x, y};
    IntPoint snapped = SnapToGrid(query);
    // Each round moves the query outward by the overshoot; a few grid steps suffice.
    for (int round = 0; round < 64; ++round) {
        bool moved = false;
        // For a left handle at x = 70 that snaps to 100, the query becomes 2 x 70 - 100 = 40. On a
        // grid of 100 that rounds to the nearest line this snaps to 0, which is no longer right of
        // 70.
        if ((left && snapped.x > x) || (right && snapped.x < x)) {
            query.x = 2 * query.x - snapped.x;
            moved = true;
        }
        if ((low && snapped.y > y) || (high && snapped.y < y)) {
            query.y = 2 * query.y - snapped.y;
            moved = true;
        }
        if (!moved)
            break;
        snapped = SnapToGrid(query);
    }
    out = snapped;
}

// A null or empty list means the whole model, not an empty picture.
void CGraphViewport::DrawComponentsTo(qx::ui::DeviceContext& dc, const std::vector<Node*>* list)
{
    std::vector<Node*> nodes;
    if (list != nullptr && !list->empty()) {
        nodes = *list;
    } else {
        for (const auto& node : m_model.GetNodes())
            nodes.push_back(node.get());
    }
    // Pictures carry no point markers.
    std::vector<std::pair<CGraphTemplateComponent*, int>> markers;
    // The marker states are gathered for the full list before the first one is cleared. If a group
    // and one of its members are both listed, the member is saved twice with its true state;
    // clearing during this loop would save 0 the second time and lose it.
    for (Node* node : nodes) {
        std::vector<CGraphTemplateComponent*> leaves;
        if (auto* t = dynamic_cast<CGraphTemplateComponent*>(node))
            leaves.push_back(t);
        else if (auto found = m_model.GetTemplateComponents(node))
            leaves = *found;
        for (CGraphTemplateComponent* leaf : leaves)
            markers.emplace_back(leaf, leaf->GetPointMarkers());
    }
    for (auto& [leaf, on] : markers)
        leaf->SetPointMarkers(0);
    for (Node* node : nodes)
        CGraphTemplateComponent::PaintWithChildren(*node, dc);
    for (auto& [leaf, on] : markers)
        leaf->SetPointMarkers(on);
}

// ---- marking field ----

CHead* CGraphViewport::GetCurrentHead() const { return m_model.GetDefaultHead(); }

// Gathers the field data that the methods below work from. A set m_fieldSource replaces the head
// altogether. A false result means there is no head, and callers then leave their own outputs and
// members alone.
bool CGraphViewport::ReadField(MarkingFieldInput& in) const
{
    if (m_fieldSource)
        return m_fieldSource(in);
    CHead* head = GetCurrentHead();
    if (head == nullptr)
        return false;
    // The head gives its field in layout units already (1/10000 mm).
    float e = 0, f = 0, x = 0, y = 0;
    head->GetMarkingField(e, f, x, y, head->GetTubeLength());
    in.e = e, in.f = f, in.x = x, in.y = y;
    // Cleared so that values from the tube length reading cannot carry over into the second set.
    e = f = x = y = 0;
    head->GetMarkingField(e, f, x, y, -1.0f);
    in.eDb = e, in.fDb = f, in.xDb = x, in.yDb = y;
    const MarkingRect& user = head->GetUserMarkingRect();
    in.x1 = user.x1, in.x2 = user.x2, in.y1 = user.y1, in.y2 = user.y2;
    in.bElliptic = head->IsEllipticMarkingField();
    in.rotation = head->GetRotation();
    return true;
}

namespace {
// The field turns against the head's rotation, hence the sign. A rotation beyond a full turn
// either way counts as none.
float FieldRotation(double headRotation)
{
    return headRotation < -360.0 || headRotation > 360.0 ? 0.0f : static_cast<float>(-headRotation);
}
// Cuts to whole millimetres toward zero: 1234567 units become 1230000.
int WholeMm(double units) { return static_cast<int>(std::trunc(units / kUnitsPerMm)) * 10000; }
}  // namespace

// Sets the shared width, height and rotation for both field shapes, in spite of its name: a field
// that is not elliptic takes its size from the user rectangle.
void CGraphViewport::UpdateFieldSizeElliptic()
{
    MarkingFieldInput in;
    if (!ReadField(in))
        return;
    m_fFieldRotation = FieldRotation(in.rotation);
    if (in.bElliptic) {
        // Full width is twice the smaller of the rectangle's half width and the ellipse's half
        // axis. With xDb = 1254321 and eDb = 1100000 these are 1250000 and 1100000, giving
        // 2200000.
        m_iFieldWidth = 2 * std::min(WholeMm(std::fabs(in.xDb)), WholeMm(std::fabs(in.eDb)));
        m_iFieldHeight = 2 * std::min(WholeMm(std::fabs(in.yDb)), WholeMm(std::fabs(in.fDb)));
    } else {
        m_iFieldWidth = WholeMm(double(in.x2) - in.x1);
        m_iFieldHeight = WholeMm(double(in.y2) - in.y1);
    }
}

// Hands out the user rectangle as it is, but the shared size is that of a rectangle centred on the
// origin and reaching its farther side. For x1 = -300000 and x2 = 500000 the width is 1000000, not
// 800000. Without field data the arguments keep their values.
void CGraphViewport::UpdateFieldSizeRect(int& x1, int& x2, int& y1, int& y2)
{
    MarkingFieldInput in;
    if (!ReadField(in))
        return;
    x1 = in.x1, x2 = in.x2, y1 = in.y1, y2 = in.y2;
    m_fFieldRotation = FieldRotation(in.rotation);
    m_iFieldWidth = 2 * std::max(std::abs(x1), std::abs(x2));
    m_iFieldHeight = 2 * std::max(std::abs(y1), std::abs(y2));
}

void CGraphViewport::GetFieldSize(int& width, int& height) const
{
    width = m_iFieldWidth;
    height = m_iFieldHeight;
}

// Corners run clockwise from the upper left with y up, and are not rotated: the caller applies
// m_fFieldRotation, which the size update called here has just refreshed.
bool CGraphViewport::GetFieldCorners(std::array<IntPoint, 4>& corners)
{
    MarkingFieldInput in;
    if (!ReadField(in))
        return false;
    if (in.bElliptic) {
        UpdateFieldSizeElliptic();
        const int w = m_iFieldWidth / 2, h = m_iFieldHeight / 2;
        corners = {IntPoint{-w, h}, IntPoint{w, h}, IntPoint{w, -h}, IntPoint{-w, -h}};
        return true;
    }
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    UpdateFieldSizeRect(x1, x2, y1, y2);
    corners = {IntPoint{x1, y2}, IntPoint{x2, y2}, IntPoint{x2, y1}, IntPoint{x1, y1}};
    return true;
}

// Outline of an ellipse with half axes e and f cut by a rectangle with half sides x and y, centred
// on the origin and rotated. The result is empty, four corners, or 48 points running
// counterclockwise.
std::vector<IntPoint> CGraphViewport::FieldOutline(double e, double f, double x, double y, double rotation)
{
    e = std::trunc(std::fabs(e)), f = std::trunc(std::fabs(f)), x = std::trunc(std::fabs(x)), y = std::trunc(std::fabs(y));
    std::vector<IntPoint> outline;
    // A head without lens data has no field (and the outline would divide by zero).
    if (e <= 0 || f <= 0)
        return outline;
    // The angle is taken to a tenth of a degree, so 12.34 turns the outline by 12.3.
    const double tenths = std::round(rotation * 10.0) / 10.0;
    // The rectangle's corner lies inside the ellipse, so the ellipse cuts nothing off and four
    // corners describe the field.
    if (x < e && y < EllipseY(e, f, x)) {
        for (auto [px, py] : {std::pair{x, y}, {-x, y}, {-x, -y}, {x, -y}})
            outline.push_back(Rotated(px, py, tenths));
        return outline;
    }
    // Twelve points per quadrant along the ellipse, from where it leaves the
    // rectangle's side to where it meets its top.
    const double xs = x < e ? x : e;
    const double ys = x < e ? EllipseY(e, f, x) : 0.0;
    // With e = f = 100 and x = y = 80 the arc runs from (80, 60) to (60, 80). If y reaches f there
    // is no flat top and the arc goes on to x = 0.
    const double xe = y < f ? e * std::sqrt(std::max(0.0, 1.0 - y * y / (f * f))) : 0.0;
    std::vector<std::pair<double, double>> quadrant;
    for (int k = 0; k < 12; ++k) {
        const double px = xs + (xe - xs) * k / 11.0;
        double py = k == 0 ? ys : EllipseY(e, f, px);
        // The last point takes y itself, so that rounding in the root cannot tilt the flat top.
        if (k == 11 && y < f)
            py = y;
        quadrant.emplace_back(px, py);
    }
    for (auto [px, py] : quadrant)
        outline.push_back(Rotated(px, py, tenths));
    // Mirroring a quadrant reverses its direction, so the second and fourth quadrants are walked
    // backwards to keep the outline in one continuous turn.
    for (auto it = quadrant.rbegin(); it != quadrant.rend(); ++it)
        outline.push_back(Rotated(-it->first, it->second, tenths));
    for (auto [px, py] : quadrant)
        outline.push_back(Rotated(-px, -py, tenths));
    for (auto it = quadrant.rbegin(); it != quadrant.rend(); ++it)
        outline.push_back(Rotated(it->first, -it->second, tenths));
    return outline;
}

// Unlike FieldOutline, this takes a clip rectangle that need not be centred on the origin. It
// walks the ellipse, pushes points beyond the clip onto its edges, then repairs the places where
// the outline meets the upper and lower edge.
std::vector<IntPoint> CGraphViewport::FieldArea(double e, double f, const IntRect& clip, double rotation)
{
    e = std::trunc(std::fabs(e)), f = std::trunc(std::fabs(f));
    std::vector<IntPoint> area;
    if (e <= 0 || f <= 0)
        return area;
    const double top = clip.bottom, bottom = clip.top;  // y up: the larger y is the top
    std::vector<std::pair<double, double>> points;
    std::vector<int> edge;  // +1 clamped to the top, -1 to the bottom, 0 on the ellipse
    // The walk starts at the top (0, f) and goes clockwise in steps of about 0.6 degrees. Indices
    // 0 to 298 are the right half and the rest the left; the crossing repair below relies on the
    // same split.
    for (int k = 0; k < 598; ++k) {
        const double a = k * kPi / 299.0;
        double x = e * std::sin(a), y = f * std::cos(a);
        const bool rightHalf = k <= 298;
        const double near = rightHalf ? clip.right : clip.left;
        const double far = rightHalf ? clip.left : clip.right;
        // A point beyond the side moves to where the ellipse meets that side, in its own upper or
        // lower half. With e = f = 100 and the side at 80, such points gather at (80, 60) and (80,
        // -60), and the line between them forms the straight side.
        if ((rightHalf && x > near) || (!rightHalf && x < near)) {
            x = near;
            y = std::copysign(EllipseY(e, f, x), y);
        }
        // This applies when the clip lies wholly on one side of the centre: the half of the
        // ellipse facing away folds onto the clip's nearer edge.
        if ((rightHalf && x < far) || (!rightHalf && x > far))
            x = far;
        int clamped = 0;
        if (y > top)
            y = top, clamped = 1;
        else if (y < bottom)
            y = bottom, clamped = -1;
        points.emplace_back(x, y);
        edge.push_back(clamped);
    }
    // Where the outline reaches the top or bottom edge, the point on the edge moves to
    // the ellipse's crossing of it, so that the outline runs along the edge between them.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (edge[i] == 0)
            continue;
        const std::size_t prev = (i + points.size() - 1) % points.size();
        const std::size_t next = (i + 1) % points.size();
        // Points inside a run along an edge already lie on the straight line, so just the ends of
        // the run need moving.
        if (edge[prev] == edge[i] && edge[next] == edge[i])
            continue;
        const double edgeY = edge[i] > 0 ? top : bottom;
        const double ratio = std::clamp(edgeY / f, -1.0, 1.0);
        // For e = f = 100 and an edge at 80 the crossing is 100 x sin(acos(0.8)) = 60. The next
        // line limits it to the clip's side, in case the ellipse crosses the edge outside the
        // rectangle.
        double cx = e * std::sin(std::acos(ratio));
        const bool rightHalf = i <= 298;
        cx = rightHalf ? std::min(cx, double(clip.right)) : std::max(-cx, double(clip.left));
        points[i].first = cx;
    }
    for (auto [x, y] : points)
        area.push_back(Rotated(x, y, rotation));
    return area;
}

// Gives the bounding box of the rotated outline and, as a side effect, zooms the view to it.
// Without field data or lens data it returns false, and neither rect nor the zoom changes.
bool CGraphViewport::GetFieldExtent(IntRect& rect)
{
    MarkingFieldInput in;
    if (!ReadField(in))
        return false;
    m_fFieldRotation = FieldRotation(in.rotation);
    const std::vector<IntPoint> outline = FieldOutline(in.e, in.f, in.x, in.y, m_fFieldRotation);
    if (outline.empty())
        return false;
    IntRect r{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
    for (const IntPoint& p : outline)
        r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
    rect = r;
    // Room above and below the field for the second toolbar and the property pages, which
    // stand over the layout's upper and lower edge.
    const std::int64_t room = (std::int64_t(r.bottom) - r.top) / 4;
    // A quarter of the field's height is added on both sides, so a field 1000000 units high is
    // shown in 1500000. The caller's rect does not include this room.
    ZoomToRect({r.left, int(r.top - room), r.right, int(r.bottom + room)});
    return true;
}

// Fills the field in the page colour. The device must already be in logical mapping, since the
// points are layout units.
void CGraphViewport::PaintFieldArea(qx::ui::DeviceContext& dc)
{
    MarkingFieldInput in;
    if (!ReadField(in))
        return;
    m_fFieldRotation = FieldRotation(in.rotation);
    const int sx = static_cast<int>(std::trunc(std::fabs(in.x))), sy = static_cast<int>(std::trunc(std::fabs(in.y)));
    IntRect clip{-sx, -sy, sx, sy};
    // The user rectangle replaces the centred one if it has width and height and the global
    // elliptic setting is off. Its sides may come in either order, so they are sorted first.
    if (in.x1 != in.x2 && in.y1 != in.y2 && !qx::IsEllipticMarkingField())
        clip = {std::min(in.x1, in.x2), std::min(in.y1, in.y2), std::max(in.x1, in.x2), std::max(in.y1, in.y2)};
    const std::vector<IntPoint> area = FieldArea(in.e, in.f, clip, m_fFieldRotation);
    if (area.empty())
        return;
    std::vector<qx::ui::Point> points;
    points.reserve(area.size() + 1);
    for (const IntPoint& p : area)
        points.push_back({p.x, p.y});
    points.push_back(points.front());
    const qx::ui::Pen oldPen = dc.SelectPen({qx::ui::PS_SOLID, 0, kFieldOutlineColour});
    const qx::ui::Brush oldBrush = dc.SelectBrush({qx::ui::BS_SOLID, m_model.GetPageColour()});
    dc.Polygon(points);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// ---- painting ----

void CGraphViewport::PaintBackground(qx::ui::DeviceContext& dc)
{
    // The grey surround is meant for the screen; a printout gets the field without it. The fill
    // covers the client area and therefore needs pixel mapping, while the field after it needs
    // logical mapping.
    if (!dc.IsPrinting()) {
        ApplyPixelMapping(dc);
        dc.FillSolidRect({0, 0, GetClientSize().width(), GetClientSize().height()}, GetBackgroundColour());
    }
    ApplyLogicalMapping(dc);
    PaintFieldArea(dc);
}

// The logical mapping is set again after the dots, because the cross is drawn in layout units
// whatever mapping the base grid leaves. A printout gets the cross but no dots.
void CGraphViewport::PaintGrid(qx::ui::DeviceContext& dc)
{
    PaintGridDots(dc);
    ApplyLogicalMapping(dc);
    PaintCentreCross(dc);
}

void CGraphViewport::PaintGridDots(qx::ui::DeviceContext& dc)
{
    if (dc.IsPrinting())
        return;
    View::PaintGrid(dc);
}

// Draws the axes through the origin across the field's width and height, turned with the field.
void CGraphViewport::PaintCentreCross(qx::ui::DeviceContext& dc)
{
    std::array<IntPoint, 4> corners;
    if (!GetFieldCorners(corners))
        return;
    int minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const IntPoint& p : corners) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const IntRect visible = GetVisibleRect();
    const qx::ui::Pen old = dc.SelectPen({qx::ui::PS_SOLID, 0, kCrossColour});
    // Rotation is applied here because the corners arrive unrotated. GetFieldCorners must have run
    // before this, as it refreshes m_fFieldRotation.
    auto line = [&](IntPoint a, IntPoint b) {
        const IntPoint ra = Rotated(a.x, a.y, m_fFieldRotation), rb = Rotated(b.x, b.y, m_fFieldRotation);
        dc.MoveTo(ra.x, ra.y);
        dc.LineTo(rb.x, rb.y);
    };
    // An axis is drawn when the origin lies strictly inside the field in that direction and the
    // unrotated axis falls in the visible range.
    if (visible.top <= 0 && visible.bottom >= 0 && minY < 0 && maxY > 0)
        line({minX, 0}, {maxX, 0});
    if (visible.left <= 0 && visible.right >= 0 && minX < 0 && maxX > 0)
        line({0, minY}, {0, maxY});
    dc.SelectPen(old);
}

void CGraphViewport::OnDocumentUpdate(const qx::diagram::UpdateNotice& notice)
{
    // A code that kept the rectangle it was painted with changed inside it (its content,
    // its symbology): its outline follows the symbol again before the area is repainted.
    if (notice.kind != qx::diagram::UpdateKind::Removed && notice.kind != qx::diagram::UpdateKind::Reset) {
        // A null entry is harmless here: dynamic_cast of null gives null and the entry is skipped.
        for (Node* node : notice.nodes) {
            auto* code = dynamic_cast<CGraphBarcodeComponent*>(node);
            if (code == nullptr)
                continue;
            // The painted rectangle is looked up for the outermost node, so a code inside a group
            // is judged by the group's bounds.
            const Node* top = node;
            while (top->GetParent() != nullptr)
                top = top->GetParent();
            QRect stored;
            if (GetPaintedRect(top, stored) && stored == LPtoDP(top->GetBounds()))
                code->UpdateDynamicPaths();
        }
    }
    // The base update comes after the codes have rebuilt their paths, so it works with the new
    // outlines.
    View::OnDocumentUpdate(notice);
    if (m_model.GetUnitSettings().m_iBoundMode != 0)
        return;
    for (Node* node : notice.nodes) {
        if (node == nullptr)
            continue;
        // For a group, the line width of its first leaf stands for the whole group.
        const CGraphTemplateComponent* first = dynamic_cast<CGraphTemplateComponent*>(node);
        if (first == nullptr) {
            if (auto leaves = m_model.GetTemplateComponents(node); leaves && !leaves->empty())
                first = leaves->front();
        }
        if (first == nullptr)
            continue;
        // Line width counts in 1/1000 mm: a width of 100 is 0.1 mm or 1000 units, and half of
        // that, 500, is added on each side.
        const int half = RoundAway(first->GetLineWidth() * kUnitsPerMm / 2000.0);
        const IntRect b = node->GetBounds();
        // Nothing drawn (empty bounds: sentinel corners).
        if (b.IsEmpty())
            continue;
        // Widened by the half line, saturated: bounds may reach the end of the int range.
        const auto widen = [](std::int32_t v, std::int64_t by) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(
                v + by, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        };
        InvalidateLogical({widen(b.left, -half), widen(b.top, -half), widen(b.right, half), widen(b.bottom, half)});
    }
}

// The order overlay goes last so that it lies on top of the components.
void CGraphViewport::PaintComponents(qx::ui::DeviceContext& dc)
{
    View::PaintComponents(dc);
    PaintOrderOverlay(dc);
}

// Draws nothing when there is no source, the source declines or its text is empty. Head size
// traced through: at 100 units per pixel the zoom is 1250 / 100 = 12.5, and 15000 / 12.5 = 1200
// units, or 12 pixels. The lower limit on units per pixel prevents a division by zero.
void CGraphViewport::PaintOrderOverlay(qx::ui::DeviceContext& dc)
{
    std::string text;
    if (!m_overlaySource || !m_overlaySource(text) || text.empty())
        return;
    ApplyLogicalMapping(dc);
    // The marking order as the screen device shows jumps: no point markers, no frame,
    // each run starting where the last ended.
    CWindowsDC device(dc, qx::ui::Rect{0, 0, 1000, 1000}, false, true, false);
    // The device sizes its arrowheads in template units divided by its zoom (5 x 3000 /
    // zoom long). Our 100 % is real size, where the zoom percent would give heads of
    // 0.015 mm; the zoom handed over keeps them about 12 pixels long at every zoom.
    device.zoom = static_cast<float>(kArrowZoom / std::max(UnitsPerPixelX(), 1e-6));
    device.SetDrawMode(1);
    m_pOverlay->Draw(&device, text, m_model.GetFontPool());
}

int CGraphViewport::GetOverlayBuildCount() const { return m_pOverlay->GetBuildCount(); }

// The tolerance is given in pixels and turned into layout units, rounded up, so the catch area
// keeps its size on screen at different zooms. The last hit is taken as the topmost.
Node* CGraphViewport::HitTest(IntPoint point) const
{
    const int tolerance = int(std::ceil(kHitTolerance * std::max(UnitsPerPixelX(), UnitsPerPixelY())));
    std::vector<Node*> hits;
    m_model.FindComponentsAt(hits, point.x, point.y, tolerance);
    return hits.empty() ? nullptr : hits.back();
}

// Differs from HitTest in that layer filtering applies, members of groups are passed over, and the
// component's own edit switch must allow the choice. If the top one is refused, the next one below
// is tried.
Node* CGraphViewport::PickForEditing(IntPoint point) const
{
    // Two pixels, but at least one unit, since a strong zoom would otherwise round the tolerance
    // to 0.
    const int tolerance = std::max(1, RoundAway(2 * UnitsPerPixelX()));
    std::vector<Node*> hits;
    m_model.FindComponentsAt(hits, point.x, point.y, tolerance);
    if (const CLayerList* layers = m_model.GetLayerList(); layers != nullptr)
        layers->RemoveFilteredComponents(&hits, 5);
    // The topmost one a double click edits, when its edit switch allows it.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it)
        if ((*it)->GetParent() == nullptr && qx::diagram::GetEditSwitch((*it)->GetProperties(), qx::diagram::kEditSelect))
            return *it;
    return nullptr;
}

// ---- live values ----

void CGraphViewport::SetFeedbackControls(QWidget* page)
{
    // A null page gives an empty name that matches no table entry, so the ids are cleared below.
    const std::string name = page != nullptr ? PageClass(page) : std::string();
    for (const PageControls& p : kPages) {
        if (name != p.name)
            continue;
        std::copy(p.ids.begin(), p.ids.end(), m_feedbackIds.begin());
        // Slot 4 holds the reference point, not a control id. It is taken from this page's
        // property; other pages leave it as it was.
        if (name == "CGraphMatrixPP") {
            const QVariant reference = page->property("referencePoint");
            if (reference.isValid())
                m_feedbackIds[4] = reference.toInt();
        }
        return;
    }
    // Id 0 makes ShowFeedbackValues skip the slot. The reference point in slot 4 is kept.
    std::fill(m_feedbackIds.begin(), m_feedbackIds.begin() + 4, 0);
}

std::string CGraphViewport::FormatValue(double value)
{
    return StripTrailingZeros(qx::FormatFixed(value, 5));
}

// Writes up to four values to the page's controls. A slot is skipped if its value is kUnchanged,
// its id is 0 or the page has no such control.
void CGraphViewport::ShowFeedbackValues(QWidget* page, double x, double y, double width, double height)
{
    if (page == nullptr)
        return;
    const double values[] = {x, y, width, height};
    bool written = false;
    for (int i = 0; i < 4; ++i) {
        if (values[i] == kUnchanged || m_feedbackIds[i] == 0)
            continue;
        auto* control = page->findChild<QWidget*>(QString::number(m_feedbackIds[i]));
        if (control == nullptr)
            continue;
        const QString text = QString::fromStdString(FormatValue(values[i]));
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(text);
        else
            control->setProperty("text", text);
        written = true;
    }
    // The callback runs once after the whole set, and not at all if no control was written.
    if (written && m_feedbackWritten)
        m_feedbackWritten();
}

// Shows where the reference point of the moved rectangle will be. The offset is in layout units;
// the result is converted to the user's unit. Width and height do not change in a move and are
// left alone.
void CGraphViewport::ShowMoveFeedback(QWidget* page, const IntRect& rect, double dx, double dy)
{
    // The page's top is the rectangle's larger y.
    const double l = rect.left, r = rect.right, t = rect.bottom, b = rect.top;
    const int p = m_feedbackIds[4];
    double x = 0, y = 0;
    if (p >= 0 && p <= 8) {
        // The nine points are numbered row by row from the upper left. Point 5 gives column 2 and
        // row 1: the right edge at half height.
        const int column = p % 3, row = p / 3;
        x = dx + (column == 0 ? l : column == 1 ? l + (r - l) / 2 : r);
        y = dy + (row == 0 ? t : row == 1 ? t + (b - t) / 2 : b);
    }
    ShowFeedbackValues(page, x / kUnitsPerMm / m_fUnitScale, y / kUnitsPerMm / m_fUnitScale, kUnchanged, kUnchanged);
}

// Shows position and size as they will be after scaling by sx and sy about the fixed anchor.
// Negative factors mirror the rectangle, so sizes are shown as absolute values.
void CGraphViewport::ShowResizeFeedback(QWidget* page, const IntRect& rect, double sx, double sy, int anchor)
{
    if (page == nullptr)
        return;
    const std::string name = PageClass(page);
    const int widthId = m_feedbackIds[2];
    // No control goes by the id -1, so a fixed width stays untouched on the page. The real id is
    // put back at the end, so a return added in between would lose it.
    if (name == "CGraphTextPP" && page->property("widthFixed").toBool())
        m_feedbackIds[2] = -1;
    const double u = m_fUnitScale;
    const double l = rect.left, r = rect.right, t = rect.bottom, b = rect.top;
    const double w0 = (r - l) / kUnitsPerMm / u, w1 = w0 * sx;
    // With y up, b - t is negative, so an unmirrored height is negative too and y moves to the
    // lower edge. For t = 30, b = 20 and sy = 2, h0 is -10, h1 is -20 and y becomes 10.
    const double h0 = (b - t) / kUnitsPerMm / u, h1 = h0 * sy;
    double x = l / kUnitsPerMm / u;
    double y = t / kUnitsPerMm / u;
    if (w1 < 0)
        x -= std::fabs(w1);
    if (h1 < 0)
        y -= std::fabs(h1);
    const double dW = w1 - w0, dH = h1 - h0;
    const bool square = name == "CGraphIDMatrixPP";
    const double sH = h1 >= 0 ? dH : std::fabs(h1) - h0;
    const double sW = w1 >= 0 ? dW : std::fabs(w1) - w0;
    const double none = kUnchanged;
    // Even anchors are corners and odd ones are edges. An edge anchor changes one dimension, so
    // kUnchanged spares the other controls, except on the square page, where both sizes follow
    // together. Subtracting dW or dH holds the opposite side still: in the example above, anchor 4
    // gives y = 10 + 10 = 20, the old lower edge.
    switch (anchor) {
    case 0: ShowFeedbackValues(page, x, y, std::fabs(w1), std::fabs(h1)); break;
    case 1: ShowFeedbackValues(page, square ? x - sH / 2 : none, y, square ? std::fabs(h1) : none, std::fabs(h1)); break;
    case 2: ShowFeedbackValues(page, x - dW, y, std::fabs(w1), std::fabs(h1)); break;
    case 3: ShowFeedbackValues(page, x - dW, square ? y - sW / 2 : none, std::fabs(w1), square ? std::fabs(w1) : none); break;
    case 4: ShowFeedbackValues(page, x - dW, y - dH, std::fabs(w1), std::fabs(h1)); break;
    case 5: ShowFeedbackValues(page, square ? x - sH / 2 : none, y - dH, square ? std::fabs(h1) : none, std::fabs(h1)); break;
    case 6: ShowFeedbackValues(page, x, y - dH, std::fabs(w1), std::fabs(h1)); break;
    case 7: ShowFeedbackValues(page, x, square ? y - sW / 2 : none, std::fabs(w1), square ? std::fabs(w1) : none); break;
    default: break;
    }
    m_feedbackIds[2] = widthId;
}

// Returns 0 to refuse the move and 1 to accept it. The selected nodes are checked before the page
// is touched, so a refused move leaves the last accepted values on display.
int CGraphViewport::OnMoveFeedback(IntPoint offset)
{
    if (m_moveCheck)
        for (const qx::diagram::Node* node : GetSelection())
            if (!m_moveCheck(node->GetBounds(), offset))
                return 0;
    if (QWidget* page = m_pageSource ? m_pageSource() : nullptr) {
        // Chosen afresh on each call, since the page from m_pageSource may have changed since the
        // last one.
        SetFeedbackControls(page);
        ShowMoveFeedback(page, GetSelectionBounds(), offset.x, offset.y);
    }
    return 1;
}

// Works like OnMoveFeedback: one selected node that fails the check refuses the resize for the
// whole selection, before the page is written. The values shown belong to the selection's common
// bounds, not to single nodes.
int CGraphViewport::OnResizeFeedback(double sx, double sy, int anchor)
{
    if (m_resizeCheck)
        for (const qx::diagram::Node* node : GetSelection())
            if (!m_resizeCheck(node->GetBounds(), sx, sy, anchor))
                return 0;
    if (QWidget* page = m_pageSource ? m_pageSource() : nullptr) {
        SetFeedbackControls(page);
        ShowResizeFeedback(page, GetSelectionBounds(), sx, sy, anchor);
    }
    return 1;
}

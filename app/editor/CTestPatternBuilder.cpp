// The layout editor's calibration patterns: grid, field outline and rulers from
// two-point polygons, elliptic arcs and texts.
#include "app/editor/CTestPatternBuilder.h"
#include "app/editor/ComponentKinds.h"

#include <QString>
#include <algorithm>
#include <cmath>

#include "app/components/CGraphEllipseComponent.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/persist/Database.h"
#include "core/persist/Guid.h"
#include "core/templatetext/CParseContext.h"

using qx::diagram::IntPoint;
using qx::diagram::Node;
using qx::diagram::PointF;

namespace {

constexpr double kPatternUnitsPerMm = 10000.0;
constexpr double kPatternPi = 3.14159265358979323846;
constexpr double kGridStep = 10000.0;   // 1 mm
constexpr double kTickStep = 50000.0;   // 5 mm
constexpr float kLabelHeight = 3.0f;
constexpr double kPageHalfWidth = CGraphModel::kPageWidth / 2.0;
constexpr double kPageHalfHeight = CGraphModel::kPageHeight / 2.0;

std::int32_t PatternUnits(double value) { return static_cast<std::int32_t>(std::lround(value)); }

}  // namespace

bool CTestPatternBuilder::SetField(const MarkingFieldInput& in)
{
    m_list.clear();
    m_fieldE = std::fabs(in.e);
    m_fieldF = std::fabs(in.f);
    m_e = m_fieldE - kMargin;
    m_f = m_fieldF - kMargin;
    // A field under a millimetre across leaves no ellipse to clip with.
    if (m_e <= 0 || m_f <= 0)
        return false;
    m_rectX = std::fabs(in.x) - kMargin;
    m_rectY = std::fabs(in.y) - kMargin;
    // The field is where ellipse and rectangle overlap: on each axis the nearer of
    // the two. (A rectangle of no size leaves the ellipse alone.)
    auto nearer = [](double ellipse, double rect) { return rect > 0 ? std::min(ellipse, rect) : ellipse; };
    const double xLimit = nearer(m_fieldE, std::fabs(in.x));
    const double yLimit = nearer(m_fieldF, std::fabs(in.y));
    m_left = -xLimit, m_right = xLimit, m_bottom = -yLimit, m_top = yLimit;
    // A head with a rectangular field of the user's own takes that rectangle.
    const bool userRect = !in.bElliptic && in.x2 > in.x1 && in.y2 > in.y1;
    if (userRect) {
        m_left = in.x1, m_right = in.x2, m_bottom = in.y1, m_top = in.y2;
        m_rectX = std::max(std::fabs(double(in.x1)), std::fabs(double(in.x2))) - kMargin;
        m_rectY = std::max(std::fabs(double(in.y1)), std::fabs(double(in.y2))) - kMargin;
    }
    m_left += kMargin, m_right -= kMargin, m_bottom += kMargin, m_top -= kMargin;
    // Nothing is drawn beyond the layout's page, however large a head claims its
    // field to be: that bounds the pattern's size and the time it takes.
    m_left = std::max(m_left, -kPageHalfWidth), m_right = std::min(m_right, kPageHalfWidth);
    m_bottom = std::max(m_bottom, -kPageHalfHeight), m_top = std::min(m_top, kPageHalfHeight);
    m_e = std::min(m_e, kPageHalfWidth * 2), m_f = std::min(m_f, kPageHalfHeight * 2);
    if (m_rectX > 0)
        m_rectX = std::min(m_rectX, kPageHalfWidth);
    if (m_rectY > 0)
        m_rectY = std::min(m_rectY, kPageHalfHeight);
    if (!(m_right > m_left) || !(m_top > m_bottom))
        return false;
    // The field turns against the head's rotation; beyond a full turn it does not.
    const double rotation = in.rotation < -360.0 || in.rotation > 360.0 ? 0.0 : -in.rotation;
    m_tenths = static_cast<int>(std::lround(rotation * 10.0));
    return true;
}

void CTestPatternBuilder::Finish(Node& node)
{
    if (m_tenths != 0)
        node.Rotate(m_tenths, PointF{0, 0});
    node.RecomputeRegion(false);
}

void CTestPatternBuilder::AddTestLine(double x1, double y1, double x2, double y2)
{
    auto line = std::make_unique<CGraphPolygonComponent>();
    line->SetPoints({IntPoint{PatternUnits(x1), PatternUnits(y1)}, IntPoint{PatternUnits(x2), PatternUnits(y2)}});
    line->SetClosed(false);
    line->SetUid(NewGuidId().c_str());
    Finish(*line);
    line->UpdateTemplate();
    qx::editor::SetKindName(*line, qx::editor::ComponentKindId::Polyline);
    m_list.push_back(std::move(line));
}

void CTestPatternBuilder::AddTestEllipse(double a, double b, int start, int end, bool closed)
{
    auto arc = std::make_unique<CGraphEllipseComponent>();
    arc->SetPoints({IntPoint{PatternUnits(-a), PatternUnits(-b)}, IntPoint{PatternUnits(-a), PatternUnits(b)}, IntPoint{PatternUnits(a), PatternUnits(b)},
                    IntPoint{PatternUnits(a), PatternUnits(-b)}});
    arc->SetArc(std::min(start, end), std::max(start, end), closed ? 0 : 1);
    arc->SetUid(NewGuidId().c_str());
    Finish(*arc);
    arc->UpdateTemplate();
    qx::editor::SetKindName(*arc, qx::editor::ComponentKindId::Ellipse);
    m_list.push_back(std::move(arc));
}

void CTestPatternBuilder::AddTestText(double x1, double y1, double x2, double y2, float height, bool leftAligned,
                                      const std::string& text)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    auto run = std::make_unique<CDynamicFieldRef>();
    run->SetField(CPrompt::MakeConstant(text.c_str()));
    run->m_fHeight = height;
    run->m_strFontName = CDatabaseClient::GetDefaultFontName();
    run->m_strAlignment = leftAligned ? "Left" : "Right";
    std::vector<std::unique_ptr<CDynamicFieldRef>> items;
    items.push_back(std::move(run));
    CParseContext context(&Database::GetDefault());
    context.m_fHeight = height;
    auto component = std::make_unique<CGraphTextFieldComponent>();
    component->SetUid(NewGuidId().c_str());
    component->InitFromContext(context, items);
    component->SetFieldWidth(float((x2 - x1) / kPatternUnitsPerMm), true);
    component->SetFixedWidth(1);
    if (x1 != 0 || y1 != 0) {
        qx::diagram::Xform at;
        at.dx = static_cast<float>(PatternUnits(x1));
        at.dy = static_cast<float>(PatternUnits(y1));
        component->SetTransform(at);
    }
    Finish(*component);
    component->UpdateTemplate();
    qx::editor::SetKindName(*component, qx::editor::ComponentKindId::Text);
    m_list.push_back(std::move(component));
}

double CTestPatternBuilder::RoundHalfTowardZero(double value)
{
    const double magnitude = std::fabs(value);
    const double low = std::floor(magnitude);
    const double rounded = magnitude - low > 0.5 ? low + 1 : low;
    return value < 0 ? -rounded : rounded;
}

int CTestPatternBuilder::IntersectEllipseRect(double ex, double ey, double rx, double ry, std::array<PointF, 2>& points)
{
    if (ex <= rx && ey <= ry)
        return -1;
    int count = 0;
    // The vertical edge x = rx crosses where the ellipse is that wide.
    if (rx < ex && ex > 0) {
        const double y = ey / ex * std::sqrt(ex * ex - rx * rx);
        if (y <= ry + 1)
            points[static_cast<std::size_t>(count++)] = {rx, y};
    }
    if (ry < ey && ey > 0) {
        const double x = ex / ey * std::sqrt(ey * ey - ry * ry);
        if (x <= rx + 1)
            points[static_cast<std::size_t>(count++)] = {x, ry};
    }
    return count;
}

bool CTestPatternBuilder::GridLineExtent(double p, bool vertical, double& low, double& high) const
{
    const double a = vertical ? m_e : m_f, b = vertical ? m_f : m_e;
    if (std::fabs(p) >= a)
        return false;
    // A line beyond the rectangle's side lies outside the field along all its run.
    const double side = vertical ? m_rectX : m_rectY;
    if (side > 0 && std::fabs(p) > side)
        return false;
    const double reach = b * std::sqrt(1.0 - (p / a) * (p / a));
    const double rect = vertical ? m_rectY : m_rectX;
    high = std::min(reach, vertical ? m_top : m_right);
    low = std::max(-reach, vertical ? m_bottom : m_left);
    if (rect > 0) {
        high = std::min(high, rect);
        low = std::max(low, -rect);
    }
    return high > low;
}

void CTestPatternBuilder::AddSquare(double x1, double y1, double x2, double y2)
{
    AddTestLine(x1, y1, x2, y1);
    AddTestLine(x2, y1, x2, y2);
    AddTestLine(x2, y2, x1, y2);
    AddTestLine(x1, y2, x1, y1);
}

void CTestPatternBuilder::BuildStandardGrid()
{
    double low = 0, high = 0;
    for (bool vertical : {true, false}) {
        const double from = vertical ? m_left : m_bottom, to = vertical ? m_right : m_top;
        // The axis, then every millimetre to both sides while inside the area.
        for (double p = 0; p <= std::max(std::fabs(from), std::fabs(to)); p += kGridStep) {
            for (int side : {1, -1}) {
                const double at = side * p;
                if ((side < 0 && p == 0) || at < from || at > to || !GridLineExtent(at, vertical, low, high))
                    continue;
                if (vertical)
                    AddTestLine(at, low, at, high);
                else
                    AddTestLine(low, at, high, at);
            }
        }
    }
    // Orientation marks: a 0.2 mm square 0.5 mm off the centre in every quadrant, and a
    // second one in the first quadrant.
    for (double sx : {1.0, -1.0})
        for (double sy : {1.0, -1.0})
            AddSquare(sx * 4000, sy * 4000, sx * 6000, sy * 6000);
    AddSquare(14000, 14000, 16000, 16000);
}

void CTestPatternBuilder::AddRulers(double m)
{
    const double left = m_left + m, right = m_right - m, bottom = m_bottom + m, top = m_top - m;
    AddTestLine(0, top, 0, bottom);
    AddTestLine(left, 0, right, 0);
    AddTestText(right - 40000, 10000, right - 10000, 40000, kLabelHeight, false, "X");
    AddTestText(10000, top - 40000, 40000, top - 10000, kLabelHeight, false, "Y");
    for (bool xAxis : {true, false}) {
        // The field's own limit, before the margin pulled the area in.
        const double limit = kMargin + (xAxis ? std::max(std::fabs(m_left), std::fabs(m_right))
                                              : std::max(std::fabs(m_bottom), std::fabs(m_top)));
        const int ticks = static_cast<int>((limit - 4 * m) / kTickStep);
        for (int i = 1; i <= ticks; ++i) {
            const bool major = i % 5 == 0;
            const double half = major ? 10000 : 5000;
            for (int side : {1, -1}) {
                const double at = side * i * kTickStep;
                if (xAxis ? (at < left || at > right) : (at < bottom || at > top))
                    continue;
                if (xAxis)
                    AddTestLine(at, -half, at, half);
                else
                    AddTestLine(-half, at, half, at);
                if (!major)
                    continue;
                const int mm = static_cast<int>(i * kTickStep / kPatternUnitsPerMm);
                const std::string label = (side > 0 ? "" : "-") + std::to_string(mm);
                if (xAxis)
                    AddTestText(at - 20000, -60000, at + 20000, -30000, kLabelHeight, true, label);
                else
                    AddTestText(30000, at - 15000, 70000, at + 15000, kLabelHeight, true, label);
            }
        }
    }
}

void CTestPatternBuilder::AddOutline(double m)
{
    const double ex = m_fieldE - m, ey = m_fieldF - m;
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        const double sx = quadrant == 1 || quadrant == 4 ? 1 : -1;
        const double sy = quadrant <= 2 ? 1 : -1;
        const double rx = sx > 0 ? m_right : -m_left, ry = sy > 0 ? m_top : -m_bottom;
        // Angles of the first quadrant mirrored into this one.
        auto mirror = [quadrant](int a) {
            switch (quadrant) {
            case 2: return 180 - a;
            case 3: return a + 180;
            case 4: return 360 - a;
            default: return a;
            }
        };
        // The arc's angles are the ellipse's own parameter (x = ex cos t, y = ey sin t), not
        // the angle seen from the centre; whole degrees rounded towards the arc's inside: an
        // arc that began before a crossing would run beyond the rectangle's side.
        auto angle = [ex, ey](const PointF& p, bool start) {
            const double degrees = std::atan2(p.y / ey, p.x / ex) * 180.0 / kPatternPi;
            const double rounded = RoundHalfTowardZero(degrees);
            if (std::fabs(rounded - degrees) < 1e-9)
                return static_cast<int>(rounded);
            return static_cast<int>(start ? std::ceil(degrees) : std::floor(degrees));
        };
        auto arc = [&](int a1, int a2) {
            const int s = mirror(a1), e = mirror(a2);
            AddTestEllipse(ex, ey, std::min(s, e), std::max(s, e), false);
        };
        std::array<PointF, 2> cross{};
        const int n = IntersectEllipseRect(ex, ey, rx, ry, cross);
        if (n == -1) {
            arc(0, 90);
        } else if (n == 0) {
            AddTestLine(sx * rx, 0, sx * rx, sy * ry);
            AddTestLine(0, sy * ry, sx * rx, sy * ry);
        } else if (n == 2) {
            AddTestLine(sx * rx, 0, sx * rx, sy * cross[0].y);
            AddTestLine(0, sy * ry, sx * cross[1].x, sy * ry);
            arc(angle(cross[0], true), angle(cross[1], false));
        } else if (cross[0].x == rx && rx < ex) {
            // Only the vertical edge is crossed: the arc runs on to the axis.
            AddTestLine(sx * rx, 0, sx * rx, sy * cross[0].y);
            arc(angle(cross[0], true), 90);
        } else {
            AddTestLine(0, sy * ry, sx * cross[0].x, sy * ry);
            arc(0, angle(cross[0], false));
        }
    }
}

void CTestPatternBuilder::BuildMarkingField(double margin, bool withRulers)
{
    const double m = margin * kPatternUnitsPerMm;
    if (withRulers)
        AddRulers(m);
    AddOutline(m);
}

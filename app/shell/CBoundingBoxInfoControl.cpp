#include "app/shell/CBoundingBoxInfoControl.h"

#include <cmath>

#include "core/devices/DeviceMath.h"
#include "core/persist/NumberText.h"

using qx::devices::TruncToInt32;
using qx::ui::Point;
using qx::ui::Rect;

namespace {

constexpr const char* kFontFace = "SYSTEM_FIXED_FONT";

// "%.2f %s" in the C locale's form.
std::string Dimension(float value, const std::string& unit)
{
    return qx::FormatFixed(value, 2) + " " + unit;
}

// "%.2f; %.2f %s".
std::string Corner(float x, float y, const std::string& unit)
{
    return qx::FormatFixed(x, 2) + "; " + qx::FormatFixed(y, 2) + " " + unit;
}

// A small filled arrow head at `tip`, pointing away from `from`: 3 pixels long, 4 wide.
void ArrowHead(qx::ui::DeviceContext& dc, Point tip, Point from)
{
    double dx = double(tip.x) - from.x, dy = double(tip.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0)
        return;
    dx /= length;
    dy /= length;
    auto corner = [&](double side) {
        return Point{TruncToInt32(std::lround(tip.x - 3.0 * dx - 2.0 * side * dy)),
                     TruncToInt32(std::lround(tip.y - 3.0 * dy + 2.0 * side * dx))};
    };
    dc.Polygon({tip, corner(1.0), corner(-1.0)});
}

void Line(qx::ui::DeviceContext& dc, Point from, Point to)
{
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
}

// A dimension line with arrow heads at both ends.
void DimensionLine(qx::ui::DeviceContext& dc, Point a, Point b)
{
    Line(dc, a, b);
    ArrowHead(dc, a, b);
    ArrowHead(dc, b, a);
}

qx::ui::Font LabelFont(int height, int escapement)
{
    qx::ui::Font font;
    font.face = kFontFace;
    font.height = height;
    font.weight = qx::ui::FW_NORMAL;
    font.escapement = escapement;
    return font;
}

}  // namespace

CBoundingBoxInfoControl::CBoundingBoxInfoControl(QWidget* parent) : QWidget(parent) {}

CBoundingBoxInfoControl::~CBoundingBoxInfoControl() = default;

void CBoundingBoxInfoControl::SetBox(float x1, float y1, float x2, float y2, std::string_view unit)
{
    m_fWidth = x2 - x1;
    m_fHeight = y2 - y1;
    m_fX1 = x1;
    m_fY1 = y1;
    m_fX2 = x2;
    m_fY2 = y2;
    m_strUnit = unit;
    update();
}

Rect CBoundingBoxInfoControl::BoxRect() const
{
    if (!(m_fWidth > 0.0f) || !(m_fHeight > 0.0f))
        return {};
    const Rect c{0, 0, width(), height()};
    const float availableHeight = float(c.Height() - kMargin), availableWidth = float(c.Width() - kMargin);
    float h = availableHeight;
    float w = h * m_fWidth / m_fHeight;
    if (w > availableWidth) {
        const float k = availableWidth / w;
        w *= k;
        h *= k;
    }
    Rect box{c.left, c.top, c.left + TruncToInt32(w), c.top + TruncToInt32(h)};
    const int dx = (c.right - box.right - kMargin) / 2;
    const int dy = (c.bottom - box.bottom - kMargin) / 2 + kMargin;
    return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

void CBoundingBoxInfoControl::paintEvent(QPaintEvent*)
{
    qx::ui::DeviceContext dc(*this);
    Paint(dc);
}

void CBoundingBoxInfoControl::Paint(qx::ui::DeviceContext& dc)
{
    const Rect box = BoxRect();
    if (box.IsEmpty())
        return;
    dc.FrameRect(box, {qx::ui::BS_SOLID, kFrameColour});

    const qx::ui::Brush oldBrush = dc.SelectBrush({qx::ui::BS_SOLID, dc.GetPen().color});
    const int oldMode = dc.SetBkMode(qx::ui::TRANSPARENT);
    const unsigned oldAlign = dc.SetTextAlign(qx::ui::TA_CENTER | qx::ui::TA_TOP);

    // The width above the box.
    // The text stands on the pixel row above the line: placed by its top, a font whose ascent
    // is taller than the old system font's would run its digits into the line.
    const qx::ui::Font oldFont = dc.SelectFont(LabelFont(15, 0));
    DimensionLine(dc, {box.left, box.top - 5}, {box.right, box.top - 5});
    dc.SetTextAlign(qx::ui::TA_CENTER | qx::ui::TA_BOTTOM);
    dc.TextOut((box.left + box.right) / 2, box.top - 6, Dimension(m_fWidth, m_strUnit));
    dc.SetTextAlign(qx::ui::TA_CENTER | qx::ui::TA_TOP);

    // The height beside it, the text turned to run upward along the line.
    DimensionLine(dc, {box.right + 5, box.top}, {box.right + 5, box.bottom});
    dc.SelectFont(LabelFont(13, 900));
    dc.TextOut(box.right + 6, (box.top + box.bottom) / 2, Dimension(m_fHeight, m_strUnit));

    dc.SelectFont(LabelFont(15, 0));
    DrawCornerLabels(dc, box);

    dc.SelectFont(oldFont);
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldMode);
    dc.SelectBrush(oldBrush);
}

void CBoundingBoxInfoControl::DrawCornerLabels(qx::ui::DeviceContext& dc, const Rect& box)
{
    // Each label: a leader of 15 pixels diagonal run from its corner, a line along the
    // text, an arrow head at the corner.
    const std::string lower = Corner(m_fX1, m_fY1, m_strUnit);
    const std::string upper = Corner(m_fX2, m_fY2, m_strUnit);
    const int lowerWidth = dc.GetTextExtent(lower).width();
    const int upperWidth = dc.GetTextExtent(upper).width();
    const bool below = box.Height() < kLabelsInsideHeight;

    const Point lowerCorner{box.left, box.bottom};
    const Point lowerEnd{box.left + kLeader, below ? box.bottom + kLeader : box.bottom - kLeader};
    Line(dc, lowerCorner, lowerEnd);
    Line(dc, lowerEnd, {lowerEnd.x + lowerWidth, lowerEnd.y});
    ArrowHead(dc, lowerCorner, lowerEnd);
    dc.SetTextAlign(qx::ui::TA_LEFT | qx::ui::TA_TOP);
    dc.TextOut(lowerEnd.x, below ? box.bottom : box.bottom - 2 * kLeader, lower);

    const Point upperCorner{box.right, box.top};
    const Point upperEnd{box.right - kLeader, below ? box.bottom + kLeader : box.top + kLeader};
    Line(dc, upperCorner, upperEnd);
    Line(dc, upperEnd, {upperEnd.x - upperWidth, upperEnd.y});
    ArrowHead(dc, upperCorner, upperEnd);
    dc.SetTextAlign(qx::ui::TA_RIGHT | qx::ui::TA_TOP);
    dc.TextOut(upperEnd.x, upperEnd.y + 1, upper);
}

/*
 * Paints marking paths into a device context with a scale and origin fixed at construction. Each
 * path call maps its point, widens the bounds of the current parameter group, draws, and keeps the
 * point as the start of the next segment. MoveTo sets the number of points left and LineTo counts
 * it down to recognise the path's end, so the announced count has to match the calls. Marker, jump
 * and outline drawing borrow other pens and then select m_pen and m_brush again, because LineTo
 * draws with whatever the context has selected.
 */
#include "app/screen/CQuorvantixJobCompDC.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/devices/DeviceMath.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

using qx::devices::TruncToInt32;
using namespace qx::ui;

namespace {

constexpr COLORREF kRed = 0x0000FF;

int32_t SaturatedAdd(int32_t a, int64_t b)
{
    // Adds in 64 bits and then clamps, so INT32_MAX plus 1 stays INT32_MAX instead of overflowing.
    return qx::devices::ClampToInt32(int64_t(a) + b);
}

}  // namespace

CQuorvantixJobCompDC::CQuorvantixJobCompDC(DeviceContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                           bool startMarkers, bool jumpLines, bool boxes)
    : m_dc(dc), m_iOriginX(x0), m_iOriginY(y0), m_bStartMarkers(startMarkers), m_bJumpLines(jumpLines),
      m_bBoxes(boxes)
{
    m_output = m_dc.IsPrinting() ? m_dc.GetClipBox() : m_dc.GetClientRect();
    // The difference is taken in 64 bits because two int32 corners can lie further apart than an
    // int32 holds.
    const float w = std::fabs(static_cast<float>(int64_t(x1) - x0));
    const float h = std::fabs(static_cast<float>(int64_t(y1) - y0));
    float s = 1.0f;
    if (w == 0.0f && h == 0.0f) {
        // A single point: scale 1, in the middle of the window.
        m_iOriginX = TruncToInt32(double(x0) - m_output.right / 2);
        // With a bottom of 102 the origin lies 50 below y0; the point then maps to 100 - 50 = 50,
        // as the bottom is lowered to 100 further down.
        m_iOriginY = TruncToInt32(double(y0) - (m_output.bottom - 2) / 2);
    } else {
        // A zero side divides by zero: its ratio is infinite and the other sets the scale.
        const float sx = w > 0.0f ? static_cast<float>(m_output.right - 6) / w : INFINITY;
        const float sy = h > 0.0f ? static_cast<float>(m_output.bottom - 6) / h : INFINITY;
        // The smaller ratio lets both sides fit: a 206 by 106 window and an extent of 400 by 50
        // give 0.5 and 2, so the scale is 0.5.
        s = std::min(sx, sy);
    }
    m_fScaleX = m_fScaleY = s;
    // Only after the scale and the centre, which both allow for their margins from the full
    // bottom.
    m_output.bottom -= 2;
    // Needs the final scale, since TakeColours derives the pen widths from it; ResetBox likewise
    // needs the final output area.
    LoadColours(*this);
    ResetBox();
}

CQuorvantixJobCompDC::CQuorvantixJobCompDC(DeviceContext& dc, const Rect& target, int32_t x0, int32_t y0,
                                           int32_t x1, int32_t y1, bool startMarkers, bool jumpLines, bool boxes)
    : m_dc(dc), m_iOriginX(x0), m_iOriginY(y0), m_bStartMarkers(startMarkers), m_bJumpLines(jumpLines),
      m_bBoxes(boxes)
{
    m_output = {target.left, target.top, target.right - 1, target.bottom - 1};
    const float spanX = static_cast<float>(m_output.right - m_output.left);
    const float spanY = static_cast<float>(m_output.bottom - m_output.top);
    const float w = std::fabs(static_cast<float>(int64_t(x1) - x0));
    const float h = std::fabs(static_cast<float>(int64_t(y1) - y0));
    if (w > 0.0f && h > 0.0f) {
        const float rx = spanX / w, ry = spanY / h;
        m_fScaleX = m_fScaleY = std::min(rx, ry);
        // The side with the larger ratio has room to spare, and its origin moves back by half of
        // it. Spans of 100 by 100 and an extent of 200 by 100 from 0 give ratios 0.5 and 1: the y
        // origin becomes -50, so y 0 and 100 land 25 and 75 above the bottom.
        if (rx < ry)
            m_iOriginY += TruncToInt32((1.0f - ry / rx) * static_cast<float>(int64_t(y1) - y0) * 0.5f);
        else
            m_iOriginX += TruncToInt32((1.0f - rx / ry) * static_cast<float>(int64_t(x1) - x0) * 0.5f);
    } else {
        // A zero side is centred in the target, a single point at scale 1 (the old
        // arithmetic gave an infinite ratio and then an undefined conversion of NaN).
        float s = 1.0f;
        if (w > 0.0f)
            s = spanX / w;
        else if (h > 0.0f)
            s = spanY / h;
        // A target one unit wide has a span of 0, an empty one a negative span; the scale is a
        // divisor below and must stay positive.
        if (!(s > 0.0f))
            s = 1.0f;
        m_fScaleX = m_fScaleY = s;
        // For x0 = 40, a span of 100 and scale 2 the origin is 15, and the point maps to (40 - 15)
        // * 2 = 50, half the span.
        if (w == 0.0f)
            m_iOriginX = TruncToInt32(double(x0) - spanX / 2.0 / s);
        if (h == 0.0f)
            m_iOriginY = TruncToInt32(double(y0) - spanY / 2.0 / s);
    }
    if (!m_dc.IsPrinting()) {
        // Logical units per pixel, so that a marker stays one pixel large.
        const Rect client = m_dc.GetClientRect();
        const int W = client.Width(), H = client.Height();
        const QPointF a = m_dc.DPtoLPF(client.left, client.top), b = m_dc.DPtoLPF(client.right, client.bottom);
        // The absolute value covers mappings whose axes run backwards. A client area of 400 by 300
        // pixels spanning 4000 by 1500 logical units gives 10 and 5, so the marker size is 5.
        const int LW = TruncToInt32(std::fabs(b.x() - a.x())), LH = TruncToInt32(std::fabs(b.y() - a.y()));
        m_iMarkerSize = std::max(1, std::min(LW / std::max(W, 1), LH / std::max(H, 1)));
    }
    LoadColours(*this);
    ResetBox();
}

CQuorvantixJobCompDC::~CQuorvantixJobCompDC()
{
    // Before the context's own pen and brush return, because DrawBox ends by selecting this
    // device's again.
    if (m_bBoxes)
        DrawBox();
    if (m_bSaved) {
        m_dc.SelectPen(m_savedPen);
        m_dc.SelectBrush(m_savedBrush);
    }
}

void CQuorvantixJobCompDC::TakeColours(const PreviewColours& colours)
{
    m_colours = colours;
    // Saved on the first call only; a later call would find this device's own pen and brush
    // selected and save those.
    if (!m_bSaved) {
        m_savedPen = m_dc.GetPen();
        m_savedBrush = m_dc.GetBrush();
        m_bSaved = true;
    }
    Select({PS_SOLID, 1, m_colours.index[1]}, {BS_SOLID, m_colours.index[1]});
    MakeFixedPens();
}

void CQuorvantixJobCompDC::MakeFixedPens()
{
    // The width follows the scale, truncated but at least 1: 3.7 gives 3, 0.25 gives 1.
    const int32_t width = std::max<int32_t>(1, TruncToInt32(m_fScaleX));
    m_startPen = {PS_SOLID, width, m_colours.start};
    m_vertexPen = {PS_SOLID, width, kVertexColour};
    m_endPen = {PS_SOLID, width, m_colours.end};
    m_jumpPen = {PS_SOLID, width, m_colours.jump};
    m_boxPen = {PS_SOLID, width, kBoxColour};
    m_jumpBrush = {BS_SOLID, m_colours.jump};
    // Unlike the others this width depends on the current parameter, so SetParameter and
    // SetParameterSet renew it.
    m_jumpArrowPen = {PS_SOLID, ArrowSize(), m_colours.jump};
}

COLORREF CQuorvantixJobCompDC::GetIndexColour(int index) const
{
    return index >= 1 && index <= 10 ? m_colours.index[static_cast<std::size_t>(index)] : 0;
}

void CQuorvantixJobCompDC::Select(const Pen& pen, const Brush& brush)
{
    m_pen = pen;
    m_brush = brush;
    SelectCurrent();
}

void CQuorvantixJobCompDC::SelectCurrent()
{
    m_dc.SelectPen(m_pen);
    m_dc.SelectBrush(m_brush);
}

Point CQuorvantixJobCompDC::Map(int32_t x, int32_t y) const
{
    // The offset from the origin is scaled first, then y is flipped against the bottom: at scale
    // 0.5, origin 0 and bottom 100, y 50 becomes 75.
    const float px = RoundDeviceCoord(static_cast<float>((double(x) - m_iOriginX) * m_fScaleX));
    const float py = RoundDeviceCoord(static_cast<float>((double(y) - m_iOriginY) * m_fScaleY));
    return {TruncToInt32(px), TruncToInt32(double(m_output.bottom) - double(py))};
}

void CQuorvantixJobCompDC::Extend(Point p)
{
    m_box.left = std::min(m_box.left, p.x);
    m_box.top = std::min(m_box.top, p.y);
    // Right and bottom lie one past the point, so a single point already makes a box that is not
    // empty.
    m_box.right = std::max(m_box.right, SaturatedAdd(p.x, 1));
    m_box.bottom = std::max(m_box.bottom, SaturatedAdd(p.y, 1));
}

void CQuorvantixJobCompDC::ResetBox()
{
    // Starting inverted lets the first point inside the output set all four sides, and leaves
    // right at or below left for a group without points, which DrawBox tests.
    m_box = {m_output.right, m_output.bottom, m_output.left, m_output.top};
}

void CQuorvantixJobCompDC::DrawBox()
{
    if (m_box.right <= m_box.left)
        return;  // the group drew nothing
    m_dc.SelectPen(m_boxPen);
    // Without a fill the outline does not cover the group it surrounds.
    m_dc.SelectBrush(StockBrush(NULL_BRUSH));
    m_dc.Rectangle(m_box.left, m_box.top, m_box.right, m_box.bottom);
    SelectCurrent();
}

void CQuorvantixJobCompDC::DrawMarker(Point p, const Pen& pen)
{
    // Only strictly inside the area shrunk by twice the marker size.
    const int64_t m2 = 2 * int64_t(m_iMarkerSize);
    // The square reaches twice the marker size each way. With size 1 and an output from 0 to 100,
    // points from 3 to 97 qualify.
    if (!(p.x > m_output.left + m2 && p.x < m_output.right - m2 && p.y > m_output.top + m2 &&
          p.y < m_output.bottom - m2))
        return;
    const int32_t m = 2 * m_iMarkerSize;
    m_dc.SelectPen(pen);
    m_dc.SelectBrush(StockBrush(NULL_BRUSH));
    m_dc.Rectangle(p.x - m, p.y - m, p.x + m, p.y + m);
    // Pen and brush both come back, so that dots and arrow heads stay filled.
    SelectCurrent();
}

int32_t CQuorvantixJobCompDC::ArrowSize() const
{
    float w = 1.0f;
    // An object counts by its position: the width comes from the set's entry there, not from the
    // object itself. Without a set or entry the width stays 1. The result is half the scaled line
    // width, so line width 2 at scale 0.5 gives 20 * 0.5 / 2 = 5.
    if (const PParameter* object = m_CurrentParameter.GetObject()) {
        const PParameter* entry = m_pParameterSet ? m_pParameterSet->GetParameter(int(object->GetIndex())) : nullptr;
        if (entry)
            w = 10.0f * static_cast<float>(entry->GetLineWidth());
    } else if (m_CurrentParameter.IsIndex() && m_pParameterSet) {
        if (const PParameter* entry = m_pParameterSet->GetParameter(m_CurrentParameter.GetIndex()))
            w = 10.0f * static_cast<float>(entry->GetLineWidth());
    }
    return std::max<int32_t>(1, TruncToInt32(RoundDeviceCoord(w * m_fScaleX / 2.0f)));
}

void CQuorvantixJobCompDC::DrawArrowHead(Point from, Point to)
{
    // A segment of length 0 has no direction: no arrow head (a division by zero before).
    if (from == to)
        return;
    double dx = double(to.x) - from.x, dy = double(to.y) - from.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    dx /= length;
    dy /= length;
    const double k = ArrowSize();
    // A base corner lies 5k behind the tip and 2k to one side. For k = 1 and a segment running
    // right to (100, 50), the corners are (95, 48) and (95, 52).
    auto corner = [&](double sx, double sy) {
        const float ox = RoundDeviceCoord(static_cast<float>(-5.0 * k * dx + 2.0 * k * sx));
        const float oy = RoundDeviceCoord(static_cast<float>(-5.0 * k * dy + 2.0 * k * sy));
        return Point{TruncToInt32(to.x + double(ox)), TruncToInt32(to.y + double(oy))};
    };
    // Outlined and filled with the selected pen and brush, so callers select these first.
    m_dc.Polygon({to, corner(dy, -dx), corner(-dy, dx)});
}

void CQuorvantixJobCompDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    const Point p = Map(x, y);
    // The first point after Begin becomes its own predecessor, which makes the jump line zero long
    // and leaves out its arrow head.
    if (m_bFirstPoint) {
        m_current = p;
        m_bFirstPoint = false;
    }
    Extend(p);
    // The starting point counts as one: a path of 3 points leaves 2 for LineTo.
    m_iPointsLeft = SaturatedAdd(pointCount, -1);
    if (m_bStartMarkers)
        DrawMarker(p, m_startPen);
    if (m_bJumpLines) {
        m_dc.SelectPen(m_jumpPen);
        m_dc.SelectBrush(m_jumpBrush);
        m_dc.MoveTo(m_current.x, m_current.y);
        m_dc.LineTo(p.x, p.y);
        m_dc.SelectPen(m_jumpArrowPen);
        DrawArrowHead(m_current, p);
        SelectCurrent();
    }
    // No LineTo follows a single point, so the dot is its only mark in the parameter's colour.
    if (pointCount == 1) {
        const int32_t r = m_iMarkerSize;
        m_dc.Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
    } else {
        // LineTo draws from the context's position, which without jump lines is still where
        // earlier drawing left it.
        m_dc.MoveTo(p.x, p.y);
    }
    m_current = p;
}

void CQuorvantixJobCompDC::LineTo(int32_t x, int32_t y)
{
    const Point p = Map(x, y);
    m_dc.LineTo(p.x, p.y);
    // A line leaves out its end pixel. The colour is read before DrawMarker selects another pen.
    m_dc.SetPixel(p.x, p.y, m_dc.GetPen().color);
    Extend(p);
    m_iPointsLeft = SaturatedAdd(m_iPointsLeft, -1);
    if (m_bStartMarkers) {
        // Zero or less, so a LineTo beyond the announced count is also treated as a last point.
        const bool last = m_iPointsLeft <= 0;
        DrawMarker(p, last ? m_endPen : m_vertexPen);
        if (last)
            DrawArrowHead(m_current, p);
    }
    // Set last, because the arrow head needs the segment's old start.
    m_current = p;
}

void CQuorvantixJobCompDC::JumpTo(int32_t x, int32_t y)
{
    // The scaled y is truncated before the flip: 10.7 counts as 10 and gives 90 for a bottom of
    // 100, where truncating afterwards would give 89.
    const Point p{TruncToInt32((double(x) - m_iOriginX) * m_fScaleX),
                  TruncToInt32(double(m_output.bottom) - TruncToInt32((double(y) - m_iOriginY) * m_fScaleY))};
    if (m_bFirstPoint) {
        m_current = p;
        m_bFirstPoint = false;
    }
    Extend(p);
    if (m_bJumpLines) {
        m_dc.SelectPen(m_jumpPen);
        m_dc.MoveTo(m_current.x, m_current.y);
        m_dc.LineTo(p.x, p.y);
        SelectCurrent();
    }
    // The jump line of the next MoveTo or JumpTo starts here.
    m_current = p;
}

void CQuorvantixJobCompDC::AddPoints(int32_t count)
{
    // Lengthens the running path; it must come before the LineTo that would otherwise count down
    // to 0 and draw the end marker.
    m_iPointsLeft = SaturatedAdd(m_iPointsLeft, count);
}

void CQuorvantixJobCompDC::SetParameterSet(const CParameterSet* set)
{
    PDC::SetParameterSet(set);
    // After the base call, since ArrowSize looks up the line width in the new set.
    m_jumpArrowPen.width = ArrowSize();
}

void CQuorvantixJobCompDC::SetParameter(ParamRef parameter)
{
    m_CurrentParameter = parameter;
    // The ended group is outlined before its bounds are reset; the pen and brush DrawBox selects
    // again are replaced below.
    if (m_bBoxes)
        DrawBox();
    ResetBox();
    PParameter* object = parameter.GetObject();
    // Index references 1..10 choose their colour; an object its position (0-based, kept
    // as the old device had it, so the first parameter of a set paints red).
    const int b = object != nullptr ? int(object->GetIndex()) : parameter.GetIndex();
    // Position 0, or an index reference below 1. An object's own line width is used here, without
    // a look-up in the set.
    if (b < 1) {
        const int32_t width =
            object != nullptr
                ? std::max<int32_t>(1, TruncToInt32(RoundDeviceCoord(m_fScaleX * float(object->GetLineWidth()) * 10.0f)))
                : 1;
        Select({PS_SOLID, width, kRed}, {BS_SOLID, kRed});
    } else {
        // From 1 on the line width comes from the set's entry, for an object too: line width 0.5
        // at scale 2 gives a pen 10 wide. A missing entry counts as width 1 before scaling.
        const PParameter* entry = m_pParameterSet != nullptr ? m_pParameterSet->GetParameter(b) : nullptr;
        const float w = entry != nullptr ? 10.0f * static_cast<float>(entry->GetLineWidth()) : 1.0f;
        const int32_t width = std::max<int32_t>(1, TruncToInt32(RoundDeviceCoord(m_fScaleX * w)));
        // Positions above 10 have no colour of their own: they paint in the default colour.
        const COLORREF colour = GetIndexColour(b);
        Select({PS_SOLID, width, colour}, {BS_SOLID, colour});
    }
    m_jumpArrowPen.width = ArrowSize();
}

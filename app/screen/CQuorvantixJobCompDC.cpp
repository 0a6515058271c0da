#include "app/screen/CQuorvantixJobCompDC.h"

#include <algorithm>
#include <cmath>

#include "app/screen/DeviceColours.h"
#include "core/devices/DeviceMath.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

using qx::devices::TruncToInt32;
using namespace qx::ui;

namespace {

constexpr COLORREF kRed = 0x0000FF;

}  // namespace

CQuorvantixJobCompDC::CQuorvantixJobCompDC(DeviceContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    : m_dc(dc), m_iOriginX(x0), m_iOriginY(y0)
{
    LoadColours(*this);
    m_output = m_dc.IsPrinting() ? m_dc.GetClipBox() : m_dc.GetClientRect();
    const float w = std::fabs(static_cast<float>(int64_t(x1) - x0));
    const float h = std::fabs(static_cast<float>(int64_t(y1) - y0));
    float s = 1.0f;
    if (w == 0.0f && h == 0.0f) {
        // A single point: scale 1, in the middle of the window.
        m_iOriginX = TruncToInt32(double(x0) - m_output.right / 2);
        m_iOriginY = TruncToInt32(double(y0) - (m_output.bottom - 2) / 2);
    } else {
        // A zero side divides by zero: its ratio is infinite and the other sets the scale.
        const float sx = w > 0.0f ? static_cast<float>(m_output.right - 6) / w : INFINITY;
        const float sy = h > 0.0f ? static_cast<float>(m_output.bottom - 6) / h : INFINITY;
        s = std::min(sx, sy);
    }
    m_fScaleX = m_fScaleY = s;
    m_output.bottom -= 2;
}

CQuorvantixJobCompDC::CQuorvantixJobCompDC(DeviceContext& dc, const Rect& target, int32_t x0, int32_t y0,
                                           int32_t x1, int32_t y1)
    : m_dc(dc), m_iOriginX(x0), m_iOriginY(y0)
{
    LoadColours(*this);
    m_output = {target.left, target.top, target.right - 1, target.bottom - 1};
    const float spanX = static_cast<float>(m_output.right - m_output.left);
    const float spanY = static_cast<float>(m_output.bottom - m_output.top);
    const float w = std::fabs(static_cast<float>(int64_t(x1) - x0));
    const float h = std::fabs(static_cast<float>(int64_t(y1) - y0));
    if (w > 0.0f && h > 0.0f) {
        const float rx = spanX / w, ry = spanY / h;
        m_fScaleX = m_fScaleY = std::min(rx, ry);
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
        if (!(s > 0.0f))
            s = 1.0f;
        m_fScaleX = m_fScaleY = s;
        if (w == 0.0f)
            m_iOriginX = TruncToInt32(double(x0) - spanX / 2.0 / s);
        if (h == 0.0f)
            m_iOriginY = TruncToInt32(double(y0) - spanY / 2.0 / s);
    }
    if (!m_dc.IsPrinting()) {
        // Logical units per pixel, so that a dot stays one pixel large.
        const Rect client = m_dc.GetClientRect();
        const int W = client.Width(), H = client.Height();
        const QPointF a = m_dc.DPtoLPF(client.left, client.top), b = m_dc.DPtoLPF(client.right, client.bottom);
        const int LW = TruncToInt32(std::fabs(b.x() - a.x())), LH = TruncToInt32(std::fabs(b.y() - a.y()));
        m_iDotRadius = std::max(1, std::min(LW / std::max(W, 1), LH / std::max(H, 1)));
    }
}

CQuorvantixJobCompDC::~CQuorvantixJobCompDC()
{
    if (m_bSaved) {
        m_dc.SelectPen(m_savedPen);
        m_dc.SelectBrush(m_savedBrush);
    }
}

void CQuorvantixJobCompDC::TakeColours(const std::array<COLORREF, 10>& colours)
{
    m_colours = colours;
    const Pen pen{PS_SOLID, std::max<int32_t>(1, TruncToInt32(m_fScaleX)), m_colours[0]};
    const Brush brush{BS_SOLID, m_colours[0]};
    if (!m_bSaved) {
        m_savedPen = m_dc.GetPen();
        m_savedBrush = m_dc.GetBrush();
        m_bSaved = true;
    }
    Select(pen, brush);
}

COLORREF CQuorvantixJobCompDC::GetIndexColour(int index) const
{
    return index >= 1 && index <= 10 ? m_colours[static_cast<std::size_t>(index - 1)] : 0;
}

void CQuorvantixJobCompDC::Select(const Pen& pen, const Brush& brush)
{
    m_pen = pen;
    m_brush = brush;
    m_dc.SelectPen(m_pen);
    m_dc.SelectBrush(m_brush);
}

Point CQuorvantixJobCompDC::Map(int32_t x, int32_t y) const
{
    const float px = RoundDeviceCoord(static_cast<float>((double(x) - m_iOriginX) * m_fScaleX));
    const float py = RoundDeviceCoord(static_cast<float>((double(y) - m_iOriginY) * m_fScaleY));
    return {TruncToInt32(px), TruncToInt32(double(m_output.bottom) - double(py))};
}

void CQuorvantixJobCompDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    const Point p = Map(x, y);
    if (pointCount == 1) {
        const int32_t r = m_iDotRadius;
        m_dc.Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
    } else {
        m_dc.MoveTo(p.x, p.y);
    }
}

void CQuorvantixJobCompDC::LineTo(int32_t x, int32_t y)
{
    const Point p = Map(x, y);
    m_dc.LineTo(p.x, p.y);
    m_dc.SetPixel(p.x, p.y, m_dc.GetPen().color);
}

void CQuorvantixJobCompDC::SetParameter(ParamRef parameter)
{
    m_CurrentParameter = parameter;
    PParameter* object = parameter.GetObject();
    // Index references 1..10 choose their colour; an object its position (0-based, kept
    // as the old device had it, so the first parameter of a set paints red).
    const int b = object != nullptr ? int(object->GetIndex()) : parameter.GetIndex();
    if (b < 1) {
        const int32_t width =
            object != nullptr
                ? std::max<int32_t>(1, TruncToInt32(RoundDeviceCoord(m_fScaleX * float(object->GetLineWidth()) * 10.0f)))
                : 1;
        Select({PS_SOLID, width, kRed}, {BS_SOLID, kRed});
        return;
    }
    const PParameter* entry = m_pParameterSet != nullptr ? m_pParameterSet->GetParameter(b) : nullptr;
    const float w = entry != nullptr ? 10.0f * static_cast<float>(entry->GetLineWidth()) : 1.0f;
    const int32_t width = std::max<int32_t>(1, TruncToInt32(RoundDeviceCoord(m_fScaleX * w)));
    // Positions above 10 have no colour of their own: they paint in the default colour.
    const COLORREF colour = GetIndexColour(b);
    Select({PS_SOLID, width, colour}, {BS_SOLID, colour});
}

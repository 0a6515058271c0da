/*
 * Turns polylines into SVG text: MoveTo and LineTo gather converted points in m_pending, the last
 * announced point triggers one element through the virtual BeginPolylineElement and
 * EndPolylineElement, and Write either keeps the text in m_body or sends it to the stream. Cover
 * and m_fWidestStroke follow what is drawn, because the header needs the final box; End therefore
 * writes it after the drawing but ahead of the kept body. To fit a drawing, run it with
 * m_bMeasureOnly set, call FitToRect, clear the flag and draw again.
 */
#include "core/devices/CSVGOutDC.h"

#include "core/devices/DeviceMath.h"
#include "core/devices/internal/SvgText.h"
#include "core/model/CParameterSet.h"
#include "core/model/PParameter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <ios>

using qx::devices::AppendAttributeText;
using qx::devices::AppendFixed4;
using qx::devices::AppendInt;

namespace {

constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 20010904//EN\"\n"
    "\"http://www.w3.org/TR/2001/REC-SVG-20010904/DTD/svg10.dtd\">\n";
constexpr std::string_view kNamespaces =
    " xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"";
// A laser spot draws round ends and corners.
constexpr std::string_view kStrokeStyle = " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
constexpr double kUnitsPerMillimetre = 10000.0;

}  // namespace

CSVGOutDC::CSVGOutDC(std::ostream& stream) : m_stream(stream) {}

CSVGOutDC::~CSVGOutDC() = default;

void CSVGOutDC::Write(std::string_view text)
{
    // Keeping does not look at the stream, so a failed stream only matters once End writes the
    // body.
    if (m_bKeeping) {
        m_body += text;
        return;
    }
    if (!m_stream.good())
        return;
    try {
        m_stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    } catch (const std::exception&) {
        // The stream keeps its failed state for the owner; the drawing goes on. (Any
        // exception type: the library may throw its failure in another ABI.)
    }
}

double CSVGOutDC::GetStrokeWidth() const
{
    // The line width is in µm and a file unit is 0.1 µm: 100 µm gives 1000 units, or about 200
    // under a fit scale of 0.2.
    const double width = double(m_iLineWidth) * 10.0;
    return m_bFitActive ? width * m_fFitScale : width;
}

void CSVGOutDC::Cover(int64_t x, int64_t y)
{
    // The first point sets both ends of the box; otherwise the initial zeros would pull the origin
    // into every viewBox.
    if (!m_bDrawn) {
        m_iDrawnMinX = m_iDrawnMaxX = x;
        m_iDrawnMinY = m_iDrawnMaxY = y;
        m_bDrawn = true;
        return;
    }
    m_iDrawnMinX = std::min(m_iDrawnMinX, x);
    m_iDrawnMaxX = std::max(m_iDrawnMaxX, x);
    m_iDrawnMinY = std::min(m_iDrawnMinY, y);
    m_iDrawnMaxY = std::max(m_iDrawnMaxY, y);
}

void CSVGOutDC::AppendPoint(std::string& out, int64_t x, int64_t y) const
{
    AppendInt(out, x);
    out += ' ';
    AppendInt(out, y);
    out += '\n';
}

std::string CSVGOutDC::IdAttributes() const
{
    std::string ids;
    if (!m_groupId.empty()) {
        ids += " gid=\"";
        AppendAttributeText(ids, m_groupId);
        ids += '"';
    }
    if (!m_variableId.empty()) {
        ids += " vid=\"";
        AppendAttributeText(ids, m_variableId);
        ids += '"';
    }
    return ids;
}

void CSVGOutDC::Measure(int32_t x, int32_t y)
{
    // The limits start at the opposite int32 extremes, so the first point sets them all. Begin
    // does not reset them.
    m_iXMax = std::max(m_iXMax, x);
    m_iYMax = std::max(m_iYMax, y);
    m_iXMin = std::min(m_iXMin, x);
    m_iYMin = std::min(m_iYMin, y);
}

std::pair<int64_t, int64_t> CSVGOutDC::FileCoordinate(int32_t x, int32_t y) const
{
    // Widening before the minus matters for the lowest int32 value, whose negation does not fit 32
    // bits.
    if (!m_bFitActive)
        return {x, -int64_t(y)};
    return {qx::devices::TruncToInt64(static_cast<float>(x) * m_fFitScale + m_fFitOffsetX),
            qx::devices::TruncToInt64(-static_cast<float>(y) * m_fFitScale + m_fFitOffsetY)};
}

void CSVGOutDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    // The count includes this starting point: 2 announces exactly one LineTo, and further ones are
    // ignored.
    m_iPointTotal = pointCount;
    m_iPointCount = 1;
    if (m_bMeasureOnly) {
        Measure(x, y);
        return;
    }
    // Points of a polyline that never completed are dropped here.
    m_pending.clear();
    m_pending.push_back(FileCoordinate(x, y));
}

void CSVGOutDC::LineTo(int32_t x, int32_t y)
{
    if (m_iPointCount >= m_iPointTotal)
        return;
    ++m_iPointCount;
    if (m_bMeasureOnly) {
        Measure(x, y);
        return;
    }
    m_pending.push_back(FileCoordinate(x, y));
    if (m_iPointCount < m_iPointTotal)
        return;

    // Only neighbouring repeats are removed, so a closed polyline keeps its last point although it
    // equals the first.
    m_pending.erase(std::unique(m_pending.begin(), m_pending.end()), m_pending.end());
    const auto [fx, fy] = m_pending.front();
    const double stroke = GetStrokeWidth();
    m_fWidestStroke = std::max(m_fWidestStroke, stroke);
    BeginPolylineElement(fx, fy);
    Cover(fx, fy);
    m_buffer.clear();
    // One point is left when all were equal. With a 100 µm line, unfitted, a dot at (0, 0) gets a
    // second point at (0, 1000).
    if (m_pending.size() == 1) {
        // A dot becomes a stroke one line width long.
        const int64_t dotY = fy + qx::devices::TruncToInt64(stroke);
        AppendPoint(m_buffer, fx, dotY);
        Cover(fx, dotY);
    } else {
        for (std::size_t i = 1; i < m_pending.size(); ++i) {
            AppendPoint(m_buffer, m_pending[i].first, m_pending[i].second);
            Cover(m_pending[i].first, m_pending[i].second);
        }
    }
    m_pending.clear();
    Write(m_buffer);
    EndPolylineElement();
}

void CSVGOutDC::JumpTo(int32_t x, int32_t y)
{
    if (m_bMeasureOnly)
        Measure(x, y);
}

void CSVGOutDC::JumpTo3D(int32_t x, int32_t y, int32_t z)
{
    if (m_bMeasureOnly)
        Measure(x, y);
}

void CSVGOutDC::SetParameter(ParamRef parameter)
{
    PDC::SetParameter(parameter);
    // An object brings its own width; an index takes the set's parameter there.
    if (const PParameter* object = parameter.GetObject()) {
        m_iLineWidth = object->GetLineWidth();
        return;
    }
    // An index of 0 or below, a missing set or an absent parameter leaves the previous width in
    // force.
    const int index = parameter.GetIndex();
    if (index > 0 && m_pParameterSet != nullptr) {
        if (const PParameter* selected = m_pParameterSet->GetParameter(index))
            m_iLineWidth = selected->GetLineWidth();
    }
}

void CSVGOutDC::Begin()
{
    m_body.clear();
    m_bDrawn = false;
    m_fWidestStroke = 0.0;
    m_bKeeping = true;
}

void CSVGOutDC::End()
{
    const bool kept = m_bKeeping;
    // Keeping must stop before the header is written, or Write would append header and body to
    // m_body instead of reaching the stream. Without a Begin only the trailer follows, as the
    // elements are already out.
    m_bKeeping = false;
    if (!m_stream.good())
        return;
    if (kept) {
        WriteHeader(true);
        Write(m_body);
        m_body.clear();
    }
    WriteTrailer();
}

void CSVGOutDC::AddPoints(int32_t count)
{
    // Has to be called before the last announced point arrives, since LineTo writes the element as
    // soon as the count reaches the total. MoveTo with 3 and then 2 more here gives a polyline of
    // five points.
    m_iPointTotal = qx::devices::ClampToInt32(int64_t(m_iPointTotal) + count);
}

void CSVGOutDC::SetObjectIds(std::string_view groupId, std::string_view variableId)
{
    m_groupId = groupId;
    m_variableId = variableId;
}

void CSVGOutDC::WriteHeader(bool declaration)
{
    if (!m_stream.good())
        return;
    // The box of what was drawn, strokes included; a fitted drawing keeps its whole
    // rectangle. Nothing drawn: one millimetre at the origin.
    int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Half the widest stroke is added on each side. A line from (0, 0) to (10000, 0) with a stroke
    // of 1000 gets a pad of 500, so the box starts at (-500, -500) and measures 11000 by 1000,
    // which is 1.1 mm by 0.1 mm.
    if (m_bDrawn) {
        // (A float fit scale leaves widths a hair above whole numbers.)
        const auto pad = static_cast<int64_t>(std::ceil(m_fWidestStroke / 2.0 - 1e-3));
        x0 = m_iDrawnMinX - pad;
        y0 = m_iDrawnMinY - pad;
        x1 = m_iDrawnMaxX + pad;
        y1 = m_iDrawnMaxY + pad;
    } else if (!m_bFitActive) {
        x1 = y1 = int64_t(kUnitsPerMillimetre);
    }
    if (m_bFitActive) {
        // The rectangle's corners may come in either order.
        const auto [rx0, rx1] = std::minmax(m_iFitX0, m_iFitX1);
        const auto [ry0, ry1] = std::minmax(m_iFitY0, m_iFitY1);
        if (!m_bDrawn) {
            x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
        }
        x0 = std::min<int64_t>(x0, rx0);
        y0 = std::min<int64_t>(y0, ry0);
        x1 = std::max<int64_t>(x1, rx1);
        y1 = std::max<int64_t>(y1, ry1);
    }
    // A straight line of zero width, or a flat rectangle, would otherwise give a viewBox without
    // area, which SVG does not render.
    const int64_t w = std::max<int64_t>(x1 - x0, 1);
    const int64_t h = std::max<int64_t>(y1 - y0, 1);
    std::string text;
    if (declaration)
        text += kDeclaration;
    text += "<svg width=\"";
    if (m_bFitActive) {
        // The caller's rectangle is its own unit (pixels of its picture).
        AppendInt(text, w);
        text += "\" height=\"";
        AppendInt(text, h);
    } else {
        AppendFixed4(text, double(w) / kUnitsPerMillimetre);
        text += "mm\" height=\"";
        AppendFixed4(text, double(h) / kUnitsPerMillimetre);
        text += "mm";
    }
    text += "\" viewBox=\"";
    AppendInt(text, x0);
    text += ' ';
    AppendInt(text, y0);
    text += ' ';
    AppendInt(text, w);
    text += ' ';
    AppendInt(text, h);
    text += "\"\n";
    text += kNamespaces;
    text += kStrokeStyle;
    text += ">\n";
    Write(text);
}

void CSVGOutDC::WriteTrailer()
{
    Write("</svg>");
}

void CSVGOutDC::BeginPolylineElement(int64_t x, int64_t y)
{
    // Leaves the points attribute open after the first point; LineTo adds the others and
    // EndPolylineElement closes it.
    std::string text = "<g";
    text += IdAttributes();
    text += " ow=\"";
    AppendInt(text, m_iObjectWidth);
    text += "\" oh=\"";
    AppendInt(text, m_iObjectHeight);
    text += "\"> \n <polyline stroke=\"black\" stroke-width=\"";
    AppendFixed4(text, GetStrokeWidth());
    text += "\" fill=\"none\"\npoints=\"";
    AppendPoint(text, x, y);
    Write(text);
}

void CSVGOutDC::EndPolylineElement()
{
    Write("\"/>\n</g>\n");
}

void CSVGOutDC::FitToRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (m_iXMax < m_iXMin || m_iYMax < m_iYMin)
        return;  // nothing measured
    const double w = std::fabs(double(m_iXMax) - m_iXMin);
    const double h = std::fabs(double(m_iYMax) - m_iYMin);
    // Mirror the measured y range into file orientation.
    const int32_t oldYMax = m_iYMax;
    // A measured y range of 0 to 500 becomes -500 to 0. The offsets below need it in this form,
    // because FileCoordinate negates y before adding them.
    m_iYMax = qx::devices::ClampToInt32(-int64_t(m_iYMin));
    m_iYMin = qx::devices::ClampToInt32(-int64_t(oldYMax));
    if (w == 0.0 || h == 0.0)
        return;
    const float targetW = static_cast<float>(std::fabs(double(x1) - x0));
    const float targetH = static_cast<float>(std::fabs(double(y1) - y0));
    const float rx = targetW / static_cast<float>(w);
    const float ry = targetH / static_cast<float>(h);
    // The smaller ratio makes both directions fit, and the spare room is halved. For x 0 to 1000
    // and y 0 to 500 in a rectangle from (0, 0) to (200, 200) the ratios are 0.2 and 0.4, so the
    // scale is 0.2 and oy is 50. The y offset is then 0 + 100 + 50 = 150, which puts y = 500 at 50
    // and y = 0 at 150, centred in the height.
    m_fFitScale = std::min(rx, ry);
    float ox = 0.0f;
    float oy = 0.0f;
    if (rx <= ry) {
        oy = std::fabs(targetH - m_fFitScale * static_cast<float>(h)) * 0.5f;
        if (y1 < y0)
            oy = -oy;
    } else {
        ox = std::fabs(targetW - m_fFitScale * static_cast<float>(w)) * 0.5f;
        if (x1 < x0)
            ox = -ox;
    }
    m_fFitOffsetX = static_cast<float>(x0) - m_fFitScale * static_cast<float>(m_iXMin) + ox;
    m_fFitOffsetY = static_cast<float>(y0) - m_fFitScale * static_cast<float>(m_iYMin) + oy;
    m_bFitActive = true;
    m_iFitX0 = x0, m_iFitY0 = y0, m_iFitX1 = x1, m_iFitY1 = y1;
}

void CSVGOutDC::WriteLineElement(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // With a fit active the arguments are taken as file coordinates already: neither scale nor
    // offset is applied here, only the stroke width is scaled. The butt ends written below
    // override the round ones set on the root.
    const int64_t fy1 = m_bFitActive ? y1 : -int64_t(y1);
    const int64_t fy2 = m_bFitActive ? y2 : -int64_t(y2);
    std::string text = "<line x1=\"";
    AppendInt(text, x1);
    text += "\" y1=\"";
    AppendInt(text, fy1);
    text += "\" x2=\"";
    AppendInt(text, x2);
    text += "\" y2=\"";
    AppendInt(text, fy2);
    text += "\" stroke=\"black\" stroke-width=\"";
    AppendFixed4(text, GetStrokeWidth());
    text += "\" \t\t\t\t\t\t\tstroke-linecap=\"butt\" />\n";
    m_fWidestStroke = std::max(m_fWidestStroke, GetStrokeWidth());
    Cover(x1, fy1);
    Cover(x2, fy2);
    Write(text);
}

#include "app/screen/CWindowsDC.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "app/screen/DeviceColours.h"
#include "app/screen/ScreenPreview.h"
#include "core/model/PParameter.h"
#include "core/model/CParameterSet.h"
#include "core/devices/DeviceMath.h"

using qx::devices::TruncToInt32;
using namespace qx::ui;

namespace {

// The attribute as a whole number; false when it is missing, empty or no number.
bool IntAttribute(const PParameter& parameter, std::string_view name, long long& value)
{
    std::string text;
    if (!parameter.GetAttribute(name, text) || text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

int32_t PenWidth(float scaleX, int32_t lineWidth)
{
    return std::max<int32_t>(1, TruncToInt32(RoundDeviceCoord(scaleX * static_cast<float>(lineWidth) * 10.0f)));
}

// The segments one screen device drew, by their ends in device pixels: a code's raster gives
// many lines into one pixel row. One table for the thread, reused by each device in turn
// (a paint makes a device for every component); a generation number empties it at once.
struct DrawnSegments {
    static constexpr std::size_t kSlots = 2048;
    struct Slot {
        std::uint32_t generation = 0;
        std::int32_t ax = 0, ay = 0, bx = 0, by = 0;
    };
    std::array<Slot, kSlots> slots{};
    std::uint32_t generation = 0;
    std::size_t used = 0;

    std::uint32_t Begin()
    {
        used = 0;
        if (++generation == 0) {  // wrapped: every slot empty again
            slots.fill(Slot{});
            generation = 1;
        }
        return generation;
    }
    // True when the segment was there; else it is entered (a full table starts again).
    bool Seen(std::uint32_t current, const Point& a, const Point& b)
    {
        if (current != generation)
            return false;  // another device's table now
        std::uint64_t h = std::uint32_t(a.x) * 0x9E3779B1u;
        h ^= std::uint32_t(a.y) * 0x85EBCA77u + (h << 6);
        h ^= std::uint32_t(b.x) * 0xC2B2AE3Du + (h >> 3);
        h ^= std::uint32_t(b.y) * 0x27D4EB2Fu + (h << 11);
        for (std::size_t i = 0, at = h % kSlots; i < kSlots; ++i, at = (at + 1) % kSlots) {
            Slot& slot = slots[at];
            if (slot.generation != generation) {
                if (used * 4 >= kSlots * 3) {
                    Begin();
                    return false;
                }
                slot = {generation, a.x, a.y, b.x, b.y};
                ++used;
                return false;
            }
            if (slot.ax == a.x && slot.ay == a.y && slot.bx == b.x && slot.by == b.y)
                return true;
        }
        return false;
    }
};

DrawnSegments& ThreadSegments()
{
    thread_local DrawnSegments segments;
    return segments;
}

}  // namespace

CWindowsDC::CWindowsDC(DeviceContext& dc, const Rect& output, bool showMarkers, bool showJumps, bool drawFrame)
    : m_dc(dc),
      m_output(output),
      m_bounds{output.right, output.bottom, output.left, output.top},
      m_bShowMarkers(showMarkers),
      m_bShowJumps(showJumps),
      m_bDrawFrame(drawFrame)
{
    m_markPen = {PS_SOLID, std::max<int32_t>(1, TruncToInt32(m_fScaleX)), kMarkColour};
    m_markBrush = {BS_SOLID, kMarkColour};
    m_savedPen = m_dc.SelectPen(m_markPen);
    m_savedBrush = m_dc.SelectBrush(m_markBrush);
    ForgetDrawn();
}

void CWindowsDC::ForgetDrawn()
{
    m_uDrawnGeneration = ThreadSegments().Begin();
    // Only where drawing the same pixels again changes nothing: an opaque solid pen, plain
    // painting, and nothing of another colour drawn between (markers and jumps are; the
    // frame and a point's circle forget what was drawn).
    const qx::ui::Pen& pen = m_dc.GetPen();
    const QPainter* painter = m_dc.Painter();
    m_bRepeatsSkippable = painter != nullptr && !m_bShowMarkers && !m_bShowJumps && pen.alpha == 255 &&
                          pen.style == PS_SOLID && painter->opacity() == 1.0 &&
                          painter->compositionMode() == QPainter::CompositionMode_SourceOver &&
                          !painter->testRenderHint(QPainter::Antialiasing);
    // A pen of one device pixel (the context's rule: the width mapped and rounded) draws a
    // level or upright segment with its end pixel as the same pixels in either direction.
    const double scale = std::fabs(m_dc.LPtoDPF(1.0, 0.0).x() - m_dc.LPtoDPF(0.0, 0.0).x());
    m_bThinPen = pen.width <= 0 || pen.width * scale < 1.5 - 1e-6;
    m_bFromKnown = false;
}

bool CWindowsDC::DrawnBefore(DevicePoint p)
{
    if (!m_bSkipRepeats || !m_bRepeatsSkippable)
        return false;
    const Point at = m_dc.GetCurrentPosition();
    if (!m_bFromKnown || at.x != m_fromLogical.x || at.y != m_fromLogical.y)
        m_fromDevice = m_dc.LPtoDP(at);
    Point a = m_fromDevice;
    m_fromLogical = Point{p.x, p.y};
    m_fromDevice = m_dc.LPtoDP(m_fromLogical);
    m_bFromKnown = true;
    Point b = m_fromDevice;
    if (m_bThinPen && (a.x == b.x || a.y == b.y) && (b.x < a.x || b.y < a.y))
        std::swap(a, b);
    return ThreadSegments().Seen(m_uDrawnGeneration, a, b);
}

bool CWindowsDC::DrawsAlikeAcross(int32_t from, int32_t to, bool upright) const
{
    // A piece's pixels follow from its ends' pixels alone: without the lens table's bends,
    // the frame of what was drawn, markers and jumps (m_bRepeatsSkippable says the last
    // two), and with a pen one pixel wide, which draws them the same either way round.
    if (!m_bSkipRepeats || !m_bRepeatsSkippable || !m_bThinPen || m_bDrawFrame || IsHiResDisplay())
        return false;
    if (from == to)
        return true;
    const DevicePoint a = upright ? Map(from, 0) : Map(0, from);
    const DevicePoint b = upright ? Map(to, 0) : Map(0, to);
    const Point pa = m_dc.LPtoDP(Point{a.x, a.y}), pb = m_dc.LPtoDP(Point{b.x, b.y});
    return upright ? pa.x == pb.x : pa.y == pb.y;
}

bool CWindowsDC::ShowsAsOnePixel(int32_t left, int32_t top, int32_t right, int32_t bottom) const
{
    // Every piece inside one pixel draws that pixel (its end point), under the same terms
    // as above; the mappings keep a point inside the box inside its corners' pixel.
    if (!m_bSkipRepeats || !m_bRepeatsSkippable || !m_bThinPen || m_bDrawFrame || IsHiResDisplay())
        return false;
    const DevicePoint a = Map(left, top), b = Map(right, bottom);
    const Point pa = m_dc.LPtoDP(Point{a.x, a.y}), pb = m_dc.LPtoDP(Point{b.x, b.y});
    return pa.x == pb.x && pa.y == pb.y;
}

CWindowsDC::~CWindowsDC()
{
    if (m_bDrawFrame)
        DrawFrame();
    m_dc.SelectPen(m_savedPen);
    m_dc.SelectBrush(m_savedBrush);
}

CWindowsDC::DevicePoint CWindowsDC::Map(int32_t x, int32_t y) const
{
    const int64_t px = int64_t(TruncToInt32((double(x) - m_iOriginX) * m_fScaleX)) + m_output.left;
    return {qx::devices::ClampToInt32(px), TruncToInt32((double(y) - m_iOriginY) * m_fScaleY)};
}

CWindowsDC::DevicePoint CWindowsDC::Compensated(DevicePoint p) const
{
    if (IsHiResDisplay())
        CompensatePoint(p.x, p.y);
    return p;
}

void CWindowsDC::Grow(DevicePoint p)
{
    m_bounds.left = std::min(m_bounds.left, p.x);
    m_bounds.top = std::min(m_bounds.top, p.y);
    m_bounds.right = std::max(m_bounds.right, p.x + 1);
    m_bounds.bottom = std::max(m_bounds.bottom, p.y + 1);
}

void CWindowsDC::SetLast(DevicePoint p)
{
    m_last = p;
    qx::screen::SharedLastPoint() = {p.x, p.y};
}

int32_t CWindowsDC::GetMarkerPenWidth() const
{
    const float t = static_cast<float>(m_iLineWidth) * 10.0f * m_fScaleX * 0.5f;
    return std::max<int32_t>(1, TruncToInt32(RoundDeviceCoord(t)));
}

int32_t CWindowsDC::GetMarkerHalfSize() const
{
    const float k = (m_iLineWidth > 400 && zoom > 700.0f) ? static_cast<float>(m_iLineWidth) / 2.0f : 50.0f;
    const float z = std::min(zoom, static_cast<float>(m_iZoomLimit));
    if (!(z > 0.0f))
        return 0;
    return TruncToInt32(100.0f / z * k);
}

void CWindowsDC::DrawMarker(DevicePoint p, COLORREF colour)
{
    ForgetDrawn();
    const int32_t h = GetMarkerHalfSize();
    const Pen oldPen = m_dc.SelectPen({PS_SOLID, GetMarkerPenWidth(), colour});
    const Brush oldBrush = m_dc.SelectBrush(StockBrush(NULL_BRUSH));
    m_dc.Rectangle(p.x - h, p.y - h, p.x + h, p.y + h);
    m_dc.SelectPen(oldPen);
    m_dc.SelectBrush(oldBrush);
}

void CWindowsDC::MoveTo(int32_t x, int32_t y, int32_t pointCount)
{
    const DevicePoint mapped = Map(x, y);
    const DevicePoint p = Compensated(mapped);
    if (m_bFirstPointPending && m_iDrawMode == 1) {
        SetLast(mapped);
        m_bFirstPointPending = false;
    }
    Grow(p);
    m_iRemainingPoints = pointCount - 1;
    if (m_bShowMarkers)
        DrawMarker(p, kMarkerColour);
    if (m_bShowJumps) {
        const int32_t w = GetMarkerPenWidth();
        const qx::screen::SharedPoint shared = qx::screen::SharedLastPoint();
        const DevicePoint from = Compensated({shared.x, shared.y});
        const Pen oldPen = m_dc.SelectPen({PS_SOLID, w, kJumpColour});
        const Brush oldBrush = m_dc.SelectBrush({BS_SOLID, kJumpColour});
        m_dc.MoveTo(from.x, from.y);
        m_dc.LineTo(p.x, p.y);
        // Arrowhead: a zero component of the direction counts as 1.
        double dx = double(p.x) - shared.x, dy = double(p.y) - shared.y;
        if (dx == 0)
            dx = 1;
        if (dy == 0)
            dy = 1;
        const double length = std::sqrt(dx * dx + dy * dy);
        dx /= length;
        dy /= length;
        const double r = zoom > static_cast<float>(m_iZoomLimit) ? 60.0 : 30.0;
        const double k = 100.0 / zoom * r;
        auto corner = [&](double sx, double sy) {
            const float ox = RoundDeviceCoord(static_cast<float>(-5 * k * dx + 2 * k * sx));
            const float oy = RoundDeviceCoord(static_cast<float>(-5 * k * dy + 2 * k * sy));
            return Point{TruncToInt32(p.x + double(ox)), TruncToInt32(p.y + double(oy))};
        };
        m_dc.Polygon({Point{p.x, p.y}, corner(dy, -dx), corner(-dy, dx)});
        m_dc.SelectPen(oldPen);
        m_dc.SelectBrush(oldBrush);
    } else if (pointCount == 1) {
        const int32_t radius = std::max<int32_t>(15, m_iLineWidth / 10);
        const Pen oldPen = m_dc.SelectPen({PS_SOLID, GetMarkerPenWidth(), 0});
        const Brush oldBrush = m_dc.SelectBrush(StockBrush(NULL_BRUSH));
        m_dc.Ellipse(p.x - radius, p.y - radius, p.x + radius, p.y + radius);
        m_dc.SelectPen(oldPen);
        m_dc.SelectBrush(oldBrush);
        ForgetDrawn();
    } else {
        m_dc.MoveTo(p.x, p.y);
    }
    SetLast(mapped);
}

void CWindowsDC::DrawSegment(DevicePoint mapped)
{
    if (!m_bShowJumps) {
        const DevicePoint p = Compensated(mapped);
        if (DrawnBefore(p)) {
            m_dc.MoveTo(p.x, p.y);  // the same pixels again: only the position moves on
            ++m_iSkipped;
        } else {
            m_dc.LineTo(p.x, p.y);
            m_dc.SetPixel(p.x, p.y, m_dc.GetPen().color);
            ++m_iDrawn;
        }
        Grow(p);
        if (m_bShowMarkers)
            DrawMarker(p, m_iRemainingPoints != 0 ? kJumpColour : kEndMarkerColour);
    }
    SetLast(mapped);
}

void CWindowsDC::LineTo(int32_t x, int32_t y)
{
    const DevicePoint p = Map(x, y);
    const double fx = double(p.x) - m_last.x, fy = double(p.y) - m_last.y;
    const int64_t f = qx::devices::TruncToInt64(std::sqrt(fx * fx + fy * fy));
    if (f < int64_t(m_iMinVector) * 10 - 1) {
        if (--m_iRemainingPoints != 0)
            return;  // too short, and not the last point announced
        DrawSegment(p);
        return;
    }
    if (f > int64_t(m_iMaxVector) * 10) {
        const DevicePoint from = m_last;
        qx::devices::SplitVector(from.x, from.y, p.x, p.y, int64_t(m_iMaxVector) * 10,
                                 [this](int32_t sx, int32_t sy) { DrawSegment({sx, sy}); });
    }
    --m_iRemainingPoints;
    DrawSegment(p);
}

void CWindowsDC::JumpTo(int32_t x, int32_t y)
{
    const DevicePoint mapped = Map(x, y);
    const DevicePoint p = Compensated(mapped);
    if (m_bFirstPointPending) {
        SetLast(mapped);
        m_bFirstPointPending = false;
    }
    Grow(p);
    if (m_bShowJumps) {
        const DevicePoint from = Compensated(m_last);
        const Pen oldPen = m_dc.SelectPen({PS_SOLID, GetMarkerPenWidth(), kJumpColour});
        m_dc.MoveTo(from.x, from.y);
        m_dc.LineTo(p.x, p.y);
        m_dc.SelectPen(oldPen);
    }
    SetLast(mapped);
}

void CWindowsDC::DrawFrame()
{
    if (m_bounds.right <= m_bounds.left)
        return;
    ForgetDrawn();
    const Pen oldPen = m_dc.SelectPen({PS_SOLID, std::max<int32_t>(1, TruncToInt32(m_fScaleX)), kFrameColour});
    const Brush oldBrush = m_dc.SelectBrush(StockBrush(NULL_BRUSH));
    m_dc.Rectangle(m_bounds.left, m_bounds.top, m_bounds.right, m_bounds.bottom);
    m_dc.SelectPen(oldPen);
    m_dc.SelectBrush(oldBrush);
}

void CWindowsDC::SelectMarkPen(const Pen& pen, const Brush& brush)
{
    m_markPen = pen;
    m_markBrush = brush;
    m_dc.SelectPen(m_markPen);
    m_dc.SelectBrush(m_markBrush);
    ForgetDrawn();
}

void CWindowsDC::SetParameter(ParamRef parameter)
{
    m_CurrentParameter = parameter;
    if (m_bDrawFrame)
        DrawFrame();
    m_bounds = {m_output.right, m_output.bottom, m_output.left, m_output.top};

    PParameter* object = parameter.GetObject();
    // Parameter positions are 0-based while indices are 1-based; the arithmetic stays
    // as the old device had it, so an object at position 0 counts as its own.
    const int a = object != nullptr ? int(object->GetIndex()) : parameter.GetIndex();
    COLORREF colour = m_bCustomColour ? m_customColour : kMarkColour;
    const PParameter* source = nullptr;
    if (a >= 1)
        source = m_pParameterSet != nullptr ? m_pParameterSet->GetParameter(a) : nullptr;
    else if (object != nullptr) {
        source = object;
        colour = kObjectColour;
    }
    if (source != nullptr) {
        m_iLineWidth = source->GetLineWidth();
        long long value = 0;
        if (IntAttribute(*source, "MinVector", value))
            m_iMinVector = (value < 0 || value > 5000) ? 0 : int32_t(value);
        if (IntAttribute(*source, "MaxVector", value))
            m_iMaxVector = (value < 10 || value > 999999) ? 999999 : int32_t(value);
    }
    const int alpha = m_bCustomColour && colour == m_customColour ? CustomAlpha() : 255;
    SelectMarkPen({PS_SOLID, PenWidth(m_fScaleX, m_iLineWidth), colour, alpha},
                  {BS_SOLID, colour, HS_HORIZONTAL, alpha});
}

int CWindowsDC::CustomAlpha() const
{
    return m_bLayerTransparency ? std::clamp(m_iCustomAlpha, 0, 255) : 255;
}

void CWindowsDC::SetLayerTransparency(bool on)
{
    m_bLayerTransparency = on;
    if (m_bCustomColour) {
        m_markPen.alpha = CustomAlpha();
        m_markBrush.alpha = CustomAlpha();
        SelectMarkPen(m_markPen, m_markBrush);
    }
}

void CWindowsDC::SetCustomColour(COLORREF colour, int alpha)
{
    m_customColour = colour;
    m_bCustomColour = true;
    m_iCustomAlpha = alpha;
    Brush brush = m_markBrush;
    brush.alpha = CustomAlpha();
    SelectMarkPen({PS_SOLID, 1, colour, CustomAlpha()}, brush);
}

double CWindowsDC::LogicalPixel() const
{
    const QPointF a = m_dc.DPtoLPF(0, 0), b = m_dc.DPtoLPF(1, 1);
    return std::min(std::fabs(b.x() - a.x()), std::fabs(b.y() - a.y()));
}

float CWindowsDC::GetMinResolution() const
{
    return static_cast<float>(0.8 * LogicalPixel());
}

float CWindowsDC::GetMinCurveResolution() const
{
    return static_cast<float>(2.0 * LogicalPixel());
}

#include "core/barcode/CBarcodeStrokes.h"

#include "core/devices/PDC.h"
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"

#include <cstring>
#include <limits>

namespace {

// Toward zero, saturated to the int32 range; NaN gives 0.
int32_t DeviceCoordinate(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

}  // namespace

CBarcodeStrokes::CBarcodeStrokes(const CBarcodeStrokes& source)
    : PPolygroup(),
      m_Data(source.m_Data),
      m_iRunStart(source.m_iRunStart),
      m_iCount(source.m_iCount),
      m_Last(source.m_Last)
{
    CopyBoxFrom(source);
}

CBarcodeStrokes::Header CBarcodeStrokes::ReadHeader(std::size_t at) const
{
    Header h;
    std::memcpy(&h.first, &m_Data[at], sizeof h.first);
    std::memcpy(&h.count, &m_Data[at + sizeof h.first], sizeof h.count);
    return h;
}

void CBarcodeStrokes::WriteCount(std::size_t at, uint16_t count)
{
    std::memcpy(&m_Data[at + sizeof(Stroke)], &count, sizeof count);
}

void CBarcodeStrokes::AddStroke(int x1, int y1, int x2, int y2)
{
    const Stroke s{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                   static_cast<int16_t>(y2)};
    if (m_iCount > 0) {
        // Continues the run: vertical like the last, back along it, at most 255 units on.
        const int step = s.x1 - m_Last.x1;
        const uint16_t count = ReadHeader(m_iRunStart).count;
        if (s.x1 == s.x2 && m_Last.x1 == m_Last.x2 && s.y1 == m_Last.y2 && s.y2 == m_Last.y1 && step >= 0 &&
            step <= 255 && count < std::numeric_limits<uint16_t>::max()) {
            m_Data.push_back(static_cast<uint8_t>(step));
            WriteCount(m_iRunStart, static_cast<uint16_t>(count + 1));
            m_Last = s;
            ++m_iCount;
            return;
        }
    }
    const std::size_t at = m_Data.size();
    m_Data.resize(at + kHeaderBytes);
    std::memcpy(&m_Data[at], &s, sizeof s);
    m_iRunStart = at;
    WriteCount(at, 1);
    m_Last = s;
    ++m_iCount;
}

void CBarcodeStrokes::Clear()
{
    m_Data.clear();
    m_iRunStart = 0;
    m_iCount = 0;
    m_Last = {};
}

void CBarcodeStrokes::Reserve(int count)
{
    // A segment is mostly one run: a header and a byte per further stroke.
    if (count > 0)
        m_Data.reserve(kHeaderBytes + static_cast<std::size_t>(count));
}

std::vector<CBarcodeStrokes::Stroke> CBarcodeStrokes::GetStrokes() const
{
    std::vector<Stroke> strokes;
    strokes.reserve(static_cast<std::size_t>(m_iCount));
    ForEachStroke([&strokes](const Stroke& s) { strokes.push_back(s); });
    return strokes;
}

void CBarcodeStrokes::Draw(PDC* device, const CTransMatrix* transform, float, ParamRef, ParamRef)
{
    if (device == nullptr)
        return;
    const CTransMatrix identity;
    const CTransMatrix& t = transform != nullptr ? *transform : identity;
    ForEachStroke([device, &t](const Stroke& s) {
        CPointF a{static_cast<float>(s.x1), static_cast<float>(s.y1)};
        CPointF b{static_cast<float>(s.x2), static_cast<float>(s.y2)};
        t.Transform(a);
        t.Transform(b);
        device->MoveTo(DeviceCoordinate(a.x), DeviceCoordinate(a.y), 2);
        device->LineTo(DeviceCoordinate(b.x), DeviceCoordinate(b.y));
    });
}

std::unique_ptr<PPolygroup> CBarcodeStrokes::CopyByKind() const
{
    return std::make_unique<CBarcodeStrokes>(*this);
}

std::unique_ptr<PPolygroup> CBarcodeStrokes::NewOfKind() const
{
    return std::make_unique<CBarcodeStrokes>();
}

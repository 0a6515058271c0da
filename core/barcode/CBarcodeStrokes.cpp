#include "core/barcode/CBarcodeStrokes.h"

#include "core/devices/PDC.h"
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"

#include <algorithm>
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
      m_iRunCount(source.m_iRunCount),
      m_iCount(source.m_iCount),
      m_Last(source.m_Last)
{
    CopyBoxFrom(source);
}

CBarcodeStrokes::Header CBarcodeStrokes::ReadHeader(std::size_t at) const
{
    Header h;
    std::memcpy(&h.first, m_Data.at(at), sizeof h.first);
    std::memcpy(&h.count, m_Data.at(at + sizeof h.first), sizeof h.count);
    return h;
}

CBarcodeStrokes::Bytes::Bytes(const Bytes& other) : m_size(other.m_size), m_capacity(other.m_size)
{
    if (m_size > 0) {
        m_block = std::make_unique_for_overwrite<uint8_t[]>(m_size);
        std::memcpy(m_block.get(), other.m_block.get(), m_size);
    }
}

void CBarcodeStrokes::Bytes::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    auto block = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (m_size > 0)
        std::memcpy(block.get(), m_block.get(), m_size);
    m_block = std::move(block);
    m_capacity = capacity;
}

void CBarcodeStrokes::Clear()
{
    m_Data.clear();
    m_iRunStart = 0;
    m_iRunCount = 0;
    m_iCount = 0;
    m_Last = {};
}

void CBarcodeStrokes::Reserve(int count)
{
    // A segment is mostly one run: a header and a byte per further stroke.
    if (count > 0)
        m_Data.reserve(kHeaderBytes + static_cast<std::size_t>(count - 1));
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

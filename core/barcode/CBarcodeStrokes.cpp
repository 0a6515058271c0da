#include "core/barcode/CBarcodeStrokes.h"

#include "core/devices/PDC.h"
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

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
      m_iCount(source.m_iCount),
      m_iRunStart(source.m_iRunStart),
      m_iRunCount(source.m_iRunCount),
      m_Last(source.m_Last)
{
    CopyBoxFrom(source);
    if (source.m_Data.size() > 0)
        std::memcpy(m_Data.Extend(source.m_Data.size()), source.m_Data.at(0), source.m_Data.size());
}

CBarcodeStrokes::CBarcodeStrokes(Room room, const CBarcodeStrokes* source)
    : PPolygroup(), m_Data(reinterpret_cast<uint8_t*>(this + 1), room.bytes)
{
    if (source == nullptr)
        return;
    CopyBoxFrom(*source);
    m_iCount = source->m_iCount;
    m_iRunStart = source->m_iRunStart;
    m_iRunCount = source->m_iRunCount;
    m_Last = source->m_Last;
    if (source->m_Data.size() > 0)
        std::memcpy(m_Data.Extend(source->m_Data.size()), source->m_Data.at(0), source->m_Data.size());
}

std::unique_ptr<CBarcodeStrokes> CBarcodeStrokes::Place(Room room, const CBarcodeStrokes* source)
{
    // Freed as any item is (the class's operator delete), the room with it.
    void* memory = ::operator new(sizeof(CBarcodeStrokes) + room.bytes);
    try {
        return std::unique_ptr<CBarcodeStrokes>(::new (memory) CBarcodeStrokes(room, source));
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
}

std::unique_ptr<CBarcodeStrokes> CBarcodeStrokes::Make(std::size_t bytes)
{
    return Place(Room{bytes <= kMaxRoom ? bytes : 0}, nullptr);
}

CBarcodeStrokes::Header CBarcodeStrokes::ReadHeader(std::size_t at) const
{
    Header h;
    std::memcpy(&h.first, m_Data.at(at), sizeof h.first);
    std::memcpy(&h.count, m_Data.at(at + sizeof h.first), sizeof h.count);
    return h;
}

void CBarcodeStrokes::Bytes::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // The capacity is kept in 31 bits.
    if (capacity > 0x7fffffffu)
        throw std::bad_alloc();
    auto* block = new uint8_t[capacity];
    if (m_size > 0)
        std::memcpy(block, m_block, m_size);
    if (m_owned)
        delete[] m_block;
    m_block = block;
    m_capacity = static_cast<uint32_t>(capacity);
    m_owned = 1;
}

void CBarcodeStrokes::Clear()
{
    m_Data.clear();
    m_iRunStart = 0;
    m_iRunCount = 0;
    m_iCount = 0;
    m_Last = {};
}

void CBarcodeStrokes::ReserveBytes(std::size_t bytes)
{
    m_Data.reserve(bytes);
}

bool CBarcodeStrokes::AddPacked(const int16_t* xs, int n, int yFrom, int yTo)
{
    if (n < kMinPacked || n > kMaxRun)
        return false;
    int low = 255, high = 0;
    for (int k = 1; k < n; ++k) {
        const int step = xs[k] - xs[k - 1];
        if (step < 0 || step > 255)
            return false;
        low = std::min(low, step);
        high = std::max(high, step);
    }
    if (high - low > 1)
        return false;
    const std::size_t start = m_Data.size();
    uint8_t* out = m_Data.Extend(BytesOfVerticals(n));
    const Stroke first = Alternating(0, xs[0], yFrom, yTo);
    std::memcpy(out, &first, sizeof first);
    const uint16_t packed = 0, count = static_cast<uint16_t>(n);
    std::memcpy(out + sizeof first, &packed, sizeof packed);
    std::memcpy(out + kHeaderBytes, &count, sizeof count);
    out[kHeaderBytes + sizeof count] = static_cast<uint8_t>(low);
    uint8_t* bits = out + kPackedHeaderBytes;
    for (int j = 0; j < n - 1; j += 8) {
        uint8_t byte = 0;
        for (int b = 0; b < 8 && j + b < n - 1; ++b)
            byte |= static_cast<uint8_t>((xs[j + b + 1] - xs[j + b] - low) << b);
        bits[j >> 3] = byte;
    }
    m_iRunStart = start;
    // A packed run is never continued: the next stroke starts another.
    m_iRunCount = kMaxRun;
    m_iCount += n;
    m_Last = Alternating(n - 1, xs[n - 1], yFrom, yTo);
    return true;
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
    if (m_Data.size() > kMaxRoom)
        return std::make_unique<CBarcodeStrokes>(*this);
    return Place(Room{m_Data.size()}, this);
}

std::unique_ptr<PPolygroup> CBarcodeStrokes::NewOfKind() const
{
    return Make(0);
}

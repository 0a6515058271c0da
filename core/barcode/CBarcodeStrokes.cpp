/*
 * Stores the strokes of a barcode segment as compact runs of bytes, and copies, grows, decodes and
 * draws them. Appending takes a pointer into the block from Extend and fills it in; decoding walks
 * the runs from offset 0, because only a run's header tells where the next one begins. Drawing and
 * listing go through ForEachStroke, so they need not know whether a run is plain or packed. The
 * stroke count lies beside the bytes and has to change together with them. A Tail describes one
 * state of the block: bytes put in by SetStored need a new one from GetTail.
 */
#include "core/barcode/CBarcodeStrokes.h"

#include "core/devices/DeviceMath.h"
#include "core/devices/PDC.h"
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

CBarcodeStrokes::CBarcodeStrokes(const CBarcodeStrokes& source)
    : PPolygroup(), m_iCount(source.m_iCount)
{
    // The base starts out fresh, so the box has to be taken over explicitly. The bytes go to a
    // block of this item's own, as it has no room.
    CopyBoxFrom(source);
    if (source.m_Data.size() > 0)
        std::memcpy(m_Data.Extend(source.m_Data.size()), source.m_Data.at(0), source.m_Data.size());
}

CBarcodeStrokes::CBarcodeStrokes(Room room, const CBarcodeStrokes* source)
    : PPolygroup(), m_Data(reinterpret_cast<uint8_t*>(this + 1), room.bytes)
{
    // The room begins directly behind the object, at this + 1. A source larger than the room still
    // copies, since Extend then moves to a separate block.
    if (source == nullptr)
        return;
    CopyBoxFrom(*source);
    m_iCount = source->m_iCount;
    if (source->m_Data.size() > 0)
        std::memcpy(m_Data.Extend(source->m_Data.size()), source->m_Data.at(0), source->m_Data.size());
}

std::unique_ptr<CBarcodeStrokes> CBarcodeStrokes::Place(Room room, const CBarcodeStrokes* source)
{
    // Freed as any item is (the class's operator delete), the room with it.
    void* memory = ::operator new(sizeof(CBarcodeStrokes) + room.bytes);
    // Placement new does not free the memory when the constructor throws, as it can when the
    // strokes outgrow the room. The global form is spelled out because the class's own operator
    // new hides it.
    try {
        return std::unique_ptr<CBarcodeStrokes>(::new (memory) CBarcodeStrokes(room, source));
    } catch (...) {
        ::operator delete(memory);
        throw;
    }
}

std::unique_ptr<CBarcodeStrokes> CBarcodeStrokes::Make(std::size_t bytes)
{
    // A request above kMaxRoom gets no room at all, so the first append allocates a block.
    return Place(Room{bytes <= kMaxRoom ? bytes : 0}, nullptr);
}

CBarcodeStrokes::Header CBarcodeStrokes::ReadHeader(std::size_t at) const
{
    Header h;
    // Headers follow runs of any length and may lie at odd offsets, so the fields are copied out
    // instead of read through a cast pointer.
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
    // Allocated before any member changes: if this throws, the bytes stay as they were. Pointers
    // taken from Extend earlier are invalid afterwards.
    auto* block = new uint8_t[capacity];
    if (m_size > 0)
        std::memcpy(block, m_block, m_size);
    // A room belongs to the item's allocation and is left alone here.
    if (m_owned)
        delete[] m_block;
    m_block = block;
    m_capacity = static_cast<uint32_t>(capacity);
    m_owned = 1;
}

void CBarcodeStrokes::Clear()
{
    // The capacity stays. With the count at 0, AddStroke starts a new run whatever an old tail
    // says.
    m_Data.clear();
    m_iCount = 0;
}

CBarcodeStrokes::Tail CBarcodeStrokes::GetTail() const
{
    Tail tail;
    for (std::size_t at = 0; at < m_Data.size();) {
        const Header h = ReadHeader(at);
        tail.runStart = static_cast<uint32_t>(at);
        at += kHeaderBytes;
        // A stored count of 0 marks a packed run. With 33 strokes, its 32 steps take 4 bytes, so
        // it spans 13 + 4 = 17 bytes.
        if (h.count == 0) {
            uint16_t count;
            std::memcpy(&count, m_Data.at(at), sizeof count);
            // A packed run is never continued.
            tail.runCount = kMaxRun;
            at += kPackedHeaderBytes - kHeaderBytes + static_cast<std::size_t>(count - 1 + 7) / 8;
        } else {
            tail.runCount = h.count;
            at += static_cast<std::size_t>(h.count - 1);
        }
    }
    // The last x is the sum of all steps in its run, so it has to be decoded.
    ForEachStroke([&tail](const Stroke& s) { tail.last = s; });
    return tail;
}

void CBarcodeStrokes::ReserveBytes(std::size_t bytes)
{
    m_Data.reserve(bytes);
}

void CBarcodeStrokes::AddPacked(Tail& tail, int16_t first, int16_t last, uint8_t* steps, int n, uint8_t low, int yFrom,
                                int yTo)
{
    const std::size_t start = m_Data.size();
    uint8_t* out = m_Data.Extend(BytesOfVerticals(n));
    const Stroke firstStroke = Alternating(0, first, yFrom, yTo);
    std::memcpy(out, &firstStroke, sizeof firstStroke);
    const uint16_t packed = 0, count = static_cast<uint16_t>(n);
    std::memcpy(out + sizeof firstStroke, &packed, sizeof packed);
    std::memcpy(out + kHeaderBytes, &count, sizeof count);
    out[kHeaderBytes + sizeof count] = low;
    uint8_t* bits = out + kPackedHeaderBytes;
    const int stepCount = n - 1;
    // Steps of `low` behind the last give 0 bits.
    const uint64_t lows = 0x0101010101010101ull * low;
    // This overwrites 8 bytes behind the last step. With 34 steps the fifth word holds 2 real
    // steps and 6 of these.
    std::memcpy(steps + stepCount, &lows, sizeof lows);
    for (int j = 0; j < stepCount; j += 8) {
        if constexpr (std::endian::native == std::endian::little) {
            // Eight steps less `low` are eight bytes of 0 or 1; the product gathers byte i
            // into bit 56 + i.
            uint64_t word;
            std::memcpy(&word, steps + j, sizeof word);
            // No byte is smaller than `low`, so the subtraction borrows nothing from a
            // neighbouring byte. Steps 3, 4, 3 with `low` 3 become 0, 1, 0.
            word -= lows;
            bits[j >> 3] = static_cast<uint8_t>((word * 0x0102040810204080ull) >> 56);
        } else {
            uint8_t byte = 0;
            for (int b = 0; b < 8 && j + b < stepCount; ++b)
                byte |= static_cast<uint8_t>((steps[j + b] - low) << b);
            bits[j >> 3] = byte;
        }
    }
    tail.runStart = static_cast<uint32_t>(start);
    // A packed run is never continued: the next stroke starts another.
    tail.runCount = kMaxRun;
    m_iCount += n;
    tail.last = Alternating(n - 1, last, yFrom, yTo);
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
        device->MoveTo(qx::devices::TruncToInt32(a.x), qx::devices::TruncToInt32(a.y), 2);
        device->LineTo(qx::devices::TruncToInt32(b.x), qx::devices::TruncToInt32(b.y));
    });
}

std::unique_ptr<PPolygroup> CBarcodeStrokes::CopyByKind() const
{
    // Up to kMaxRoom the copy is a single allocation of exact size; a stroke added to it later
    // moves the bytes to a separate block.
    if (m_Data.size() > kMaxRoom)
        return std::make_unique<CBarcodeStrokes>(*this);
    return Place(Room{m_Data.size()}, this);
}

std::unique_ptr<PPolygroup> CBarcodeStrokes::NewOfKind() const
{
    return Make(0);
}

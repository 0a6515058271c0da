#pragma once
#include "core/graphics/polygroups/PPolygroup.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

// The item of one barcode segment: its strokes, each a two-point open contour
// of 16-bit points, kept together in one block. A barcode regenerates often
// (every new value of a field), so its strokes are not worth an allocation
// each; the block is cleared and refilled in place. Drawn exactly as a
// polygroup with the same contours would be.
//
// A bar is filled with many vertical strokes, each running back along the one
// before it, a few units apart. Such strokes are kept as a run: the first
// stroke and the run's length (10 bytes), then one byte per stroke for its
// distance from the one before; a stroke that does not continue the run starts
// a new one. A bar's strokes lie at one pitch, rounded: their steps take two
// neighbouring values, so a bar handed over at once is kept packed, its first
// stroke and count (13 bytes) and then one bit per stroke (the larger step or
// not). Readers see the strokes one by one, exactly as they were added.
class CBarcodeStrokes final : public PPolygroup {
public:
    struct Stroke {
        int16_t x1, y1, x2, y2;
        bool operator==(const Stroke&) const = default;
    };

    CBarcodeStrokes() = default;
    // Strokes and box of another segment.
    explicit CBarcodeStrokes(const CBarcodeStrokes& source);
    // An item with room for `bytes` of strokes in its own allocation: a segment's item
    // and its strokes are one block, not two.
    static std::unique_ptr<CBarcodeStrokes> Make(std::size_t bytes);

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* item) noexcept { ::operator delete(item); }

    // Each stroke: MoveTo its first point with a count of 2, LineTo the second.
    // A null transform is the identity; device points saturate to int32.
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    bool IsEmpty() const override { return m_iCount == 0; }
    // Open contours, as a polygroup's.
    qx::ItemKind GetKind() const override { return qx::ItemKind::Polygroup; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // Where appending stands: the last run and the last stroke. Only the segment
    // being filled needs it, so its filler keeps it, not each of the many items.
    struct Tail {
        uint32_t runStart = 0;  // header of the last run
        int runCount = 0;       // its count as stored there
        Stroke last{};          // the last stroke added
    };
    class Appender;
    // The tail that continues the strokes held (an empty item needs none).
    Tail GetTail() const;

    // A stroke from (x1, y1) to (x2, y2), each value cut to 16 bits.
    void AddStroke(Tail& tail, int x1, int y1, int x2, int y2)
    {
        const Stroke s{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                       static_cast<int16_t>(y2)};
        // Continues the run: vertical like the last, back along it, at most 255 units on.
        const Stroke& last = tail.last;
        const int step = s.x1 - last.x1;
        if (m_iCount > 0 && s.x1 == s.x2 && last.x1 == last.x2 && s.y1 == last.y2 && s.y2 == last.y1 &&
            step >= 0 && step <= 255 && tail.runCount < kMaxRun) {
            *m_Data.Extend(1) = static_cast<uint8_t>(step);
            WriteCount(tail.runStart, static_cast<uint16_t>(++tail.runCount));
            tail.last = s;
            ++m_iCount;
            return;
        }
        StartRun(tail, s);
    }
    // n vertical strokes at the x values nextX() gives one after another, the first from
    // yFrom to yTo, each next one back along the one before: the same strokes as n calls
    // of AddStroke, packed where their steps allow. Returns nextX as the last call left it.
    template <class NextX>
    NextX AddVerticals(Tail& tail, int n, int yFrom, int yTo, NextX nextX);
    // Drops the strokes and keeps the block for the next generation.
    void Clear();
    // Room for `count` strokes handed over at once (never shrinks).
    void Reserve(int count) { ReserveBytes(BytesOfVerticals(count)); }
    // Room for `bytes` of strokes in all (never shrinks).
    void ReserveBytes(std::size_t bytes);
    // What `count` strokes handed over at once take when their steps pack.
    static std::size_t BytesOfVerticals(int count)
    {
        if (count <= 0)
            return 0;
        if (count < kMinPacked)
            return kHeaderBytes + static_cast<std::size_t>(count - 1);
        return kPackedHeaderBytes + static_cast<std::size_t>(count - 1 + 7) / 8;
    }

    int GetStrokeCount() const { return m_iCount; }
    // The strokes in the order they were added.
    std::vector<Stroke> GetStrokes() const;
    // Calls `visit(const Stroke&)` for each stroke in the order they were added.
    template <class Visit>
    void ForEachStroke(Visit&& visit) const;
    // Bytes the strokes take (tests and benchmarks).
    std::size_t GetStoredBytes() const { return m_Data.size(); }
    // The strokes as stored (GetStoredBytes of them), and strokes set from such bytes
    // and their count: a segment that comes out as one before is a copy of it.
    const uint8_t* GetStoredData() const { return m_Data.at(0); }
    void SetStored(const uint8_t* data, std::size_t size, int count)
    {
        m_Data.clear();
        if (size > 0)
            std::memcpy(m_Data.Extend(size), data, size);
        m_iCount = count;
    }
    // Whether the strokes lie in the item's own room, with no block of their own (tests).
    bool IsInRoom() const { return !m_Data.owned(); }

private:
    // A growable block of bytes that, unlike a vector, lets a caller write what it
    // appends through a plain pointer.
    // The bytes are first those of a room the owner gives (behind the item, in the
    // same allocation), then, when more are needed, a block of their own.
    class Bytes {
    public:
        Bytes() = default;
        Bytes(uint8_t* room, std::size_t capacity) : m_block(room), m_capacity(static_cast<uint32_t>(capacity)) {}
        Bytes(const Bytes&) = delete;
        Bytes& operator=(const Bytes&) = delete;
        ~Bytes()
        {
            if (m_owned)
                delete[] m_block;
        }
        std::size_t size() const { return m_size; }
        uint8_t operator[](std::size_t i) const { return m_block[i]; }
        uint8_t* at(std::size_t i) { return m_block + i; }
        const uint8_t* at(std::size_t i) const { return m_block + i; }
        void clear() { m_size = 0; }
        bool owned() const { return m_owned != 0; }
        void reserve(std::size_t capacity);
        // `count` more bytes at the end, to be written. A block too small for a few bytes
        // doubles; for more (a bar at once) it grows to just what is asked.
        uint8_t* Extend(std::size_t count)
        {
            const std::size_t capacity = m_capacity;
            if (capacity - m_size < count)
                reserve(count >= kExactGrowth ? m_size + count : std::max(2 * capacity, m_size + count));
            uint8_t* end = m_block + m_size;
            m_size += static_cast<uint32_t>(count);
            return end;
        }
        // Gives back bytes at the end.
        void Truncate(std::size_t size) { m_size = static_cast<uint32_t>(size); }

    private:
        static constexpr std::size_t kExactGrowth = 8;
        uint8_t* m_block = nullptr;
        uint32_t m_size = 0;
        uint32_t m_capacity : 31 = 0;
        uint32_t m_owned : 1 = 0;  // the block is the bytes' own, not the owner's room
    };
    // The room behind an item, in the same allocation.
    struct Room {
        std::size_t bytes;
    };
    // An empty item over its room, or a copy of `source` there: only in an allocation
    // that Place made.
    CBarcodeStrokes(Room room, const CBarcodeStrokes* source);
    // An item with `room` behind it (a copy of `source` when given).
    static std::unique_ptr<CBarcodeStrokes> Place(Room room, const CBarcodeStrokes* source);

    // A run's first stroke and its number of strokes, as stored. A packed run has 0 there,
    // then its count, its smaller step and a bit per further stroke, the first in bit 0.
    static constexpr std::size_t kHeaderBytes = 10;
    static constexpr std::size_t kPackedHeaderBytes = kHeaderBytes + 3;
    // Fewer strokes stay a plain run: they take a few bytes more, but a narrow bar is
    // stored faster so.
    static constexpr int kMinPacked = 32;
    // Strokes handed over at once are looked at in parts of this many.
    static constexpr int kPackPart = 1024;
    // The largest room behind an item; more goes into a block of its own.
    static constexpr std::size_t kMaxRoom = 0x10000;
    struct Header {
        Stroke first;
        uint16_t count;
    };
    static constexpr int kMaxRun = 65535;
    Header ReadHeader(std::size_t at) const;
    void WriteCount(std::size_t at, uint16_t count)
    {
        std::memcpy(m_Data.at(at + sizeof(Stroke)), &count, sizeof count);
    }
    void StartRun(Tail& tail, const Stroke& s)
    {
        tail.runStart = static_cast<uint32_t>(m_Data.size());
        uint8_t* header = m_Data.Extend(kHeaderBytes);
        std::memcpy(header, &s, sizeof s);
        const uint16_t one = 1;
        std::memcpy(header + sizeof s, &one, sizeof one);
        tail.runCount = 1;
        tail.last = s;
        ++m_iCount;
    }
    // n strokes from x = first to x = last as one packed run, their n - 1 steps `low` or
    // one more (`steps`, with room for 8 more behind them).
    void AddPacked(Tail& tail, int16_t first, int16_t last, uint8_t* steps, int n, uint8_t low, int yFrom, int yTo);
    // AddVerticals as plain runs, continuing the last one where it can. It takes nextX by
    // value: a copy of its own stays in registers, where the caller's object would be
    // reloaded after every byte stored, as a byte store may alias it.
    template <class NextX>
    NextX AddRuns(Tail& tail, int n, int yFrom, int yTo, NextX nextX);
    // The k-th of strokes that go back and forth between yFrom and yTo, at x.
    static Stroke Alternating(int k, int16_t x, int yFrom, int yTo)
    {
        const auto from = static_cast<int16_t>(yFrom), to = static_cast<int16_t>(yTo);
        return k % 2 == 0 ? Stroke{x, from, x, to} : Stroke{x, to, x, from};
    }

    // Ordered to fill the item's header without holes.
    int m_iCount = 0;
    // Runs one after another: header, then count - 1 distances.
    Bytes m_Data;
};

// Fills an item, keeping its tail: the same strokes as AddStroke and AddVerticals
// with a tail of their own.
class CBarcodeStrokes::Appender {
public:
    // Continues the strokes `item` holds.
    explicit Appender(CBarcodeStrokes& item) : m_item(&item), m_tail(item.GetTail()) {}
    void AddStroke(int x1, int y1, int x2, int y2) { m_item->AddStroke(m_tail, x1, y1, x2, y2); }
    template <class NextX>
    NextX AddVerticals(int n, int yFrom, int yTo, NextX nextX)
    {
        return m_item->AddVerticals(m_tail, n, yFrom, yTo, nextX);
    }

private:
    CBarcodeStrokes* m_item;
    Tail m_tail;
};

template <class NextX>
NextX CBarcodeStrokes::AddVerticals(Tail& tail, int n, int yFrom, int yTo, NextX nextX)
{
    // Too few to pack: plain runs straight away.
    if (n < kMinPacked)
        return AddRuns(tail, n, yFrom, yTo, nextX);
    int16_t xs[kPackPart];
    // The steps, with room to pad them to whole words.
    uint8_t steps[kPackPart + 8];
    while (n > 0) {
        const int part = std::min(n, kPackPart);
        int last = xs[0] = static_cast<int16_t>(nextX());
        unsigned low = 255, high = 0, outside = 0;
        for (int k = 1; k < part; ++k) {
            const int x = xs[k] = static_cast<int16_t>(nextX());
            const auto step = static_cast<unsigned>(x - last);
            last = x;
            // A step back or beyond a byte sets bits above the lowest eight.
            outside |= step >> 8;
            steps[k - 1] = static_cast<uint8_t>(step);
            low = std::min(low, step);
            high = std::max(high, step);
        }
        if (part >= kMinPacked && outside == 0 && high - low <= 1) {
            AddPacked(tail, xs[0], xs[part - 1], steps, part, static_cast<uint8_t>(low), yFrom, yTo);
        } else {
            const int16_t* next = xs;
            AddRuns(tail, part, yFrom, yTo, [&next] { return static_cast<int>(*next++); });
        }
        // The next part starts where this one turned back.
        if (part % 2 != 0)
            std::swap(yFrom, yTo);
        n -= part;
    }
    return nextX;
}

template <class NextX>
NextX CBarcodeStrokes::AddRuns(Tail& tail, int n, int yFrom, int yTo, NextX nextX)
{
    if (n <= 0)
        return nextX;
    const int first = nextX();
    AddStroke(tail, first, yFrom, first, yTo);
    // The rest are vertical and each runs back along the one before: they continue the
    // run while their steps fit. The loop keeps its state in locals and writes the steps
    // through a pointer, so that the byte stores need no reloading of the members.
    for (int k = 1; k < n;) {
        const std::size_t base = m_Data.size();
        uint8_t* const begin = m_Data.Extend(static_cast<std::size_t>(n - k));
        // The last x widened once, not again for every step.
        int last = tail.last.x1;
        int run = tail.runCount;
        // The strokes the run may still take, so that the loop tests only the steps.
        uint8_t* const end = begin + std::min(n - k, kMaxRun - run);
        uint8_t* out = begin;
        bool broken = false;
        int16_t x = 0;
        while (out != end) {
            x = static_cast<int16_t>(nextX());
            const int step = x - last;
            if (static_cast<unsigned>(step) > 255u) {
                broken = true;
                break;
            }
            *out++ = static_cast<uint8_t>(step);
            last = x;
        }
        const int taken = static_cast<int>(out - begin);
        if (!broken && k + taken < n) {
            // The run is full: the next stroke starts another.
            x = static_cast<int16_t>(nextX());
            broken = true;
        }
        run += taken;
        m_Data.Truncate(base + static_cast<std::size_t>(taken));
        tail.runCount = run;
        m_iCount += taken;
        k += taken;
        if (taken > 0)
            tail.last = Alternating(k - 1, static_cast<int16_t>(last), yFrom, yTo);
        WriteCount(tail.runStart, static_cast<uint16_t>(run));
        if (broken) {
            StartRun(tail, Alternating(k, x, yFrom, yTo));
            ++k;
        }
    }
    return nextX;
}

template <class Visit>
void CBarcodeStrokes::ForEachStroke(Visit&& visit) const
{
    std::size_t at = 0;
    while (at < m_Data.size()) {
        const Header h = ReadHeader(at);
        at += kHeaderBytes;
        Stroke s = h.first;
        visit(static_cast<const Stroke&>(s));
        if (h.count == 0) {
            uint16_t count;
            std::memcpy(&count, m_Data.at(at), sizeof count);
            const int step = m_Data[at + sizeof count];
            const uint8_t* bits = m_Data.at(at + sizeof count + 1);
            for (int i = 1; i < count; ++i) {
                const int j = i - 1;
                const auto x = static_cast<int16_t>(s.x1 + step + ((bits[j >> 3] >> (j & 7)) & 1));
                s = {x, s.y2, x, s.y1};
                visit(static_cast<const Stroke&>(s));
            }
            at += kPackedHeaderBytes - kHeaderBytes + static_cast<std::size_t>(count - 1 + 7) / 8;
            continue;
        }
        for (int i = 1; i < h.count; ++i) {
            const auto x = static_cast<int16_t>(s.x1 + m_Data[at++]);
            s = {x, s.y2, x, s.y1};
            visit(static_cast<const Stroke&>(s));
        }
    }
}

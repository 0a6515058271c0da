#pragma once
#include "core/graphics/polygroups/PPolygroup.h"

#include <cstdint>
#include <memory>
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
// a new one. Readers see the strokes one by one, exactly as they were added.
class CBarcodeStrokes : public PPolygroup {
public:
    struct Stroke {
        int16_t x1, y1, x2, y2;
        bool operator==(const Stroke&) const = default;
    };

    CBarcodeStrokes() = default;
    // Strokes and box of another segment.
    explicit CBarcodeStrokes(const CBarcodeStrokes& source);

    // Each stroke: MoveTo its first point with a count of 2, LineTo the second.
    // A null transform is the identity; device points saturate to int32.
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    bool IsEmpty() const override { return m_iCount == 0; }
    // Open contours, as a polygroup's.
    qx::ItemKind GetKind() const override { return qx::ItemKind::Polygroup; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // A stroke from (x1, y1) to (x2, y2), each value cut to 16 bits.
    void AddStroke(int x1, int y1, int x2, int y2);
    // Drops the strokes and keeps the block for the next generation.
    void Clear();
    // Room for `count` strokes of runs in one allocation.
    void Reserve(int count);

    int GetStrokeCount() const { return m_iCount; }
    // The strokes in the order they were added.
    std::vector<Stroke> GetStrokes() const;
    // Calls `visit(const Stroke&)` for each stroke in the order they were added.
    template <class Visit>
    void ForEachStroke(Visit&& visit) const;
    // Bytes the strokes take (tests and benchmarks).
    std::size_t GetStoredBytes() const { return m_Data.size(); }

private:
    // A run's first stroke and its number of strokes, as stored.
    static constexpr std::size_t kHeaderBytes = 10;
    struct Header {
        Stroke first;
        uint16_t count;
    };
    Header ReadHeader(std::size_t at) const;
    void WriteCount(std::size_t at, uint16_t count);

    // Runs one after another: header, then count - 1 distances.
    std::vector<uint8_t> m_Data;
    std::size_t m_iRunStart = 0;  // header of the last run
    int m_iCount = 0;
    Stroke m_Last{};  // the last stroke added
};

template <class Visit>
void CBarcodeStrokes::ForEachStroke(Visit&& visit) const
{
    std::size_t at = 0;
    while (at < m_Data.size()) {
        const Header h = ReadHeader(at);
        at += kHeaderBytes;
        Stroke s = h.first;
        visit(static_cast<const Stroke&>(s));
        for (int i = 1; i < h.count; ++i) {
            const auto x = static_cast<int16_t>(s.x1 + m_Data[at++]);
            s = {x, s.y2, x, s.y1};
            visit(static_cast<const Stroke&>(s));
        }
    }
}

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
    bool IsEmpty() const override { return m_Strokes.empty(); }
    // Open contours, as a polygroup's.
    qx::ItemKind GetKind() const override { return qx::ItemKind::Polygroup; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // A stroke from (x1, y1) to (x2, y2), each value cut to 16 bits.
    void AddStroke(int x1, int y1, int x2, int y2)
    {
        m_Strokes.push_back({static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                             static_cast<int16_t>(y2)});
    }
    // Drops the strokes and keeps the block for the next generation.
    void Clear() { m_Strokes.clear(); }
    // Room for `count` strokes in one allocation.
    void Reserve(int count)
    {
        if (count > 0)
            m_Strokes.reserve(static_cast<std::size_t>(count));
    }

    int GetStrokeCount() const { return static_cast<int>(m_Strokes.size()); }
    const std::vector<Stroke>& GetStrokes() const { return m_Strokes; }

private:
    std::vector<Stroke> m_Strokes;
};

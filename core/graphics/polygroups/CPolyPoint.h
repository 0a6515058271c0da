#pragma once
#include "core/graphics/polygroups/PPolygroup.h"

#include <cstdint>
#include <memory>
#include <vector>

// A single marking point: a round dot whose diameter follows the drawing
// transform, drawn as concentric rings spaced by the laser's line width. Also
// marks the pixels of scaled bitmaps (round dots and meander squares).
//
// Line width W = 10 x the parameter's line width, at least 100; ring spacing
// S = the parameter's line-overlap factor x W, at least 100 (device units).
class CPolyPoint : public PPolygroup {
public:
    // Rings beyond this many are left out (a dot a line width apart per ring
    // this wide is far larger than any marking field); bounds the point count.
    static constexpr int kMaxRings = 4096;
    // Strokes of one meander pixel at most.
    static constexpr int kMaxSquareLines = 65536;

    CPolyPoint() = default;
    ~CPolyPoint() override = default;
    // Copies the box only.
    void Assign(const CPolyPoint& source) { CopyBoxFrom(source); }

    // The ring dot of diameter |T(1,0) - T(0,0)| around T(0,0). Without a
    // current parameter on the device: a short mark T(0.5,0.5) -> T(-0.5,-0.5).
    void Draw(PDC* device, const CTransMatrix* transform, float lineWidth, ParamRef parameter,
              ParamRef secondParameter) override;
    bool IsEmpty() const override { return false; }
    qx::ItemKind GetKind() const override { return qx::ItemKind::PolyPoint; }
    std::unique_ptr<PPolygroup> CopyByKind() const override;
    std::unique_ptr<PPolygroup> NewOfKind() const override;

    // The points Draw would send, as x, y pairs (the list is emptied first).
    void CalcRingPoints(PDC* device, const CTransMatrix* transform, std::vector<int32_t>& points) const;

    // One square bitmap pixel at (x, y) of size `size` (device units) as a
    // meander of lines along y (verticalLines) or x. The toggles are the
    // caller's (set = forwards) so that consecutive pixels continue the
    // meander; the toggle of the line axis flips after every line. The end of
    // the last line is kept pending and joined by the next pixel or by
    // FlushPending. startWithJump: the pixel starts a new polyline.
    void DrawSquareDot(PDC* device, const CTransMatrix* transform, bool verticalLines, bool& xForward,
                       bool& yForward, bool startWithJump, float scale, float x, float y, float size);
    // Marks the line to a pending end, if any, and forgets it.
    void FlushPending(PDC* device);
    bool HasPending() const { return m_bPending; }

private:
    // The ring dot as x, y pairs: the first starts the polyline, which has
    // exactly as many points as the list.
    void RingPoints(PDC* device, const CTransMatrix* transform, std::vector<int32_t>& points) const;
    // The short mark through T(x, y) used without a parameter.
    static void ShortMark(PDC* device, const CTransMatrix* transform, float x, float y);

    int32_t m_iPendingX = 0;
    int32_t m_iPendingY = 0;
    bool m_bPending = false;
};

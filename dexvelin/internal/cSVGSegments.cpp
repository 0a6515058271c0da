/*
 * Gathers numbered line segments and writes them as one polyline where they join up, or as single
 * lines where they do not. Each push notes in fPolyChained whether the segment starts where the
 * one before it ended; AddTolvarPolyline tries to reorder the segments only when that note is
 * false, then writes and empties the buffer. End points are compared exactly, so even a rounding
 * difference breaks a chain. AddExternalLines works directly from its arrays and leaves the buffer
 * alone.
 */
#include <cstdint>
#include <vector>

#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/cSVG.h"

namespace {

constexpr int32_t kSegmentBlock = 500;  // the buffer grows by this many segments

struct Segment {
    float x1, y1, x2, y2;
};

Segment SegmentAt(const cSVG::FloatMatrix& verts, int32_t k) {
    return {verts(1, k), verts(2, k), verts(3, k), verts(4, k)};
}

void TurnRound(cSVG::FloatMatrix& verts, int32_t k) {
    ModGen::SwapValues(verts(1, k), verts(3, k));
    ModGen::SwapValues(verts(2, k), verts(4, k));
}

// Orders and turns the n buffered segments into one chain that starts with segment 1 and
// closes on its start; true and the buffer rewritten in chain order on success. Segments
// turned round during a failed attempt keep their new orientation.
bool ChainSegments(cSVG::FloatMatrix& verts, int32_t n) {
    std::vector<Segment> chain;
    chain.reserve(static_cast<std::size_t>(n));
    std::vector<bool> used(static_cast<std::size_t>(n) + 1, false);
    int32_t placed = 0;
    int32_t current = 1;
    while (placed < n) {
        int32_t taken = 0;
        // The lowest-numbered fitting segment is taken and never reconsidered. With 1 =
        // (0,0)-(4,0), 2 = (0,0)-(0,3) and 3 = (0,3)-(4,0), segment 3 is turned and follows 1,
        // then 2 is turned and follows 3, which closes the outline.
        for (int32_t j = 1; j <= n && taken == 0; ++j) {
            if (j == current || used[j]) continue;
            const Segment c = SegmentAt(verts, current);
            if (verts(3, j) == c.x2 && verts(4, j) == c.y2) TurnRound(verts, j);
            if (verts(1, j) == c.x2 && verts(2, j) == c.y2) taken = j;
        }
        if (taken != 0) {
            // A segment counts as placed once its successor is known, so the final one never gets
            // here and is handled below.
            ++placed;
            chain.push_back(SegmentAt(verts, current));
            used[current] = true;
            current = taken;
            continue;
        }
        if (placed == n - 1) {  // the last segment left must close the outline
            Segment c = SegmentAt(verts, current);
            // The chain is not empty here because the caller passes at least two segments; with n
            // = 1 there would be no first element.
            const Segment& first = chain.front();
            if (c.x1 == first.x1 && c.y1 == first.y1) {
                ModGen::SwapValues(c.x1, c.x2);
                ModGen::SwapValues(c.y1, c.y2);
            }
            // An open path fails here, so its segments become a polyline only if they were pushed
            // in order.
            if (c.x2 == first.x1 && c.y2 == first.y1) {
                ++placed;
                chain.push_back(c);
                used[current] = true;
            }
        }
        break;
    }
    if (placed != n) return false;
    for (int32_t k = 1; k <= n; ++k) {
        const Segment& s = chain[static_cast<std::size_t>(k - 1)];
        verts(1, k) = s.x1;
        verts(2, k) = s.y1;
        verts(3, k) = s.x2;
        verts(4, k) = s.y2;
    }
    return true;
}

}  // namespace

void cSVG::PushPolyLineVertices(int16_t iPolyCnt, float x1, float y1, float x2, float y2) {
    if (iPolyCnt == 1) {
        PolyVerts.ReDim(0, 4, 0, kSegmentBlock);
        fPolyChained = true;
        PolySegCount = 0;
    }
    // A series starts with segment 1; other numbers without a series are dropped.
    if (iPolyCnt < 1 || !PolyVerts.HasStorage()) return;
    int32_t capacity = PolyVerts.UBound(2);
    if (iPolyCnt > capacity) {
        const int32_t old = capacity;
        while (capacity < iPolyCnt) capacity += kSegmentBlock;
        FloatMatrix grown;
        grown.ReDim(0, 4, 0, capacity);
        for (int32_t k = 1; k <= old; ++k)
            for (int32_t i = 1; i <= 4; ++i) grown(i, k) = PolyVerts(i, k);
        PolyVerts = std::move(grown);
    }
    // Once false, the flag stays so for the rest of the series, since a later fitting segment
    // cannot mend an earlier gap.
    if (iPolyCnt > 1 && fPolyChained &&
        (x1 != PolyVerts(3, iPolyCnt - 1) || y1 != PolyVerts(4, iPolyCnt - 1)))
        fPolyChained = false;
    PolyVerts(1, iPolyCnt) = x1;
    PolyVerts(2, iPolyCnt) = y1;
    PolyVerts(3, iPolyCnt) = x2;
    PolyVerts(4, iPolyCnt) = y2;
    // The count is the last number pushed, not the highest, so numbers must rise without gaps.
    PolySegCount = iPolyCnt;
}

bool cSVG::AddTolvarPolyline(int32_t RGBStroke, int16_t iStrokeWidth) {
    if (PolySegCount == 0) return false;
    // The destructor empties the buffer on every way out, including an exception or a closed file,
    // so a failed call cannot be repeated without pushing again.
    struct EmptyAtEnd {
        cSVG& svg;
        ~EmptyAtEnd() {
            svg.PolyVerts.Erase();
            svg.PolySegCount = 0;
            svg.fPolyChained = false;
        }
    } emptyAtEnd{*this};

    const int32_t n = PolySegCount;
    if (!fPolyChained && n >= 2 && ChainSegments(PolyVerts, n)) fPolyChained = true;
    if (fPolyChained) {
        FloatArray x, y;
        x.ReDim(0, n + 1);
        y.ReDim(0, n + 1);
        for (int32_t k = 1; k <= n; ++k) {
            x[k] = PolyVerts(1, k);
            y[k] = PolyVerts(2, k);
        }
        // The start points give n points and the end of the last segment adds one more, which for
        // a closed outline repeats the first.
        x[n + 1] = PolyVerts(3, n);
        y[n + 1] = PolyVerts(4, n);
        return AddPolyLine(x, y, RGBStroke, iStrokeWidth, "", "");
    }
    bool result = false;
    for (int32_t k = 1; k <= n; ++k)
        result = AddLine(PolyVerts(1, k), PolyVerts(2, k), PolyVerts(3, k), PolyVerts(4, k),
                         RGBStroke, iStrokeWidth, "", "");
    return result;
}

bool cSVG::AddExternalLines(const FloatArray& ux1, const FloatArray& uy1, const FloatArray& ux2,
                            const FloatArray& uy2, int32_t RGBStroke, int16_t iStrokeWidth) {
    // The first array sets the number of lines; the other three must be at least as long.
    const int32_t n = ModGen::ArrayUBound(ux1);
    for (int32_t i = 1; i <= n; ++i)
        AddLine(ux1[i], uy1[i], ux2[i], uy2[i], RGBStroke, iStrokeWidth, "", "");
    return n > 0;
}

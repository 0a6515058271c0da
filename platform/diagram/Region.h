#pragma once
#include <cstdint>
#include <vector>

// Areas of diagram nodes: polygons of integer points, tested for hits.

namespace qx::diagram {

struct IntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const IntPoint&) const = default;
};

struct IntRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // left <= right, top <= bottom
    bool operator==(const IntRect&) const = default;
    bool IsEmpty() const { return right < left || bottom < top; }
    bool Contains(const IntRect& other) const;
    bool Intersects(const IntRect& other) const;
};

struct Region {
    std::vector<std::vector<IntPoint>> polygons;

    bool IsEmpty() const;
    // The smallest rectangle holding every point; empty (right < left) for an empty region.
    IntRect GetBounds() const;
};

// True when the point lies inside one of the polygons (even-odd) or within tolerance of
// one of its edges; the polygons are tried in order and the first hit wins. An empty
// region is never hit.
bool RegionHitTest(const Region& region, IntPoint point, int tolerance);
// The index of the first polygon hit, or -1.
int RegionHitIndex(const Region& region, IntPoint point, int tolerance);

}  // namespace qx::diagram

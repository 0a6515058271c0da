#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qx {

// The dot shapes of a DOT raster: one list of integer device points (x, y pairs)
// per pixel, kept in one block so that a large bitmap costs a few bytes per
// pixel beside its points instead of a heap list each.
class ShapeCells {
public:
    explicit ShapeCells(std::size_t count) : m_start(count, -1), m_count(count, 0) {}

    std::size_t Count() const { return m_start.size(); }
    // Takes pointCount x, y pairs as the list of cell index (out of range: ignored).
    void Set(std::size_t index, std::span<const std::int32_t> xy);
    // The cell's x, y pairs; empty when it has none.
    std::span<const std::int32_t> Get(std::size_t index) const;
    // Room for this many values in all lists together.
    void Reserve(std::size_t values) { m_points.reserve(values); }
    // Bytes held by the lists.
    std::size_t MemoryBytes() const;

private:
    std::vector<std::int64_t> m_start;  // first value in m_points, -1 for none
    std::vector<std::int32_t> m_count;  // values (2 per point)
    std::vector<std::int32_t> m_points;
};

}  // namespace qx

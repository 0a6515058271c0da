/*
 * Stores many small value lists back to back in one vector, with a start and a count per cell that
 * Set writes and Get reads.
 */
#include "core/graphics/logos/internal/ShapeCells.h"

#include <algorithm>

namespace qx {

void ShapeCells::Set(std::size_t index, std::span<const std::int32_t> xy)
{
    if (index >= m_start.size())
        return;
    // A list of the same length is overwritten in place; otherwise it goes to the end.
    if (m_start[index] >= 0 && static_cast<std::size_t>(m_count[index]) == xy.size()) {
        std::copy(xy.begin(), xy.end(), m_points.begin() + m_start[index]);
        return;
    }
    // The cell's former values stay in the block unreferenced, so no other cell's start shifts.
    m_start[index] = static_cast<std::int64_t>(m_points.size());
    m_count[index] = static_cast<std::int32_t>(xy.size());
    m_points.insert(m_points.end(), xy.begin(), xy.end());
}

std::span<const std::int32_t> ShapeCells::Get(std::size_t index) const
{
    if (index >= m_start.size() || m_start[index] < 0)
        return {};
    // The span points into m_points: a later Set that appends may reallocate and invalidate it.
    return {m_points.data() + m_start[index], static_cast<std::size_t>(m_count[index])};
}

std::size_t ShapeCells::MemoryBytes() const
{
    return m_start.capacity() * sizeof(std::int64_t) + m_count.capacity() * sizeof(std::int32_t) +
           m_points.capacity() * sizeof(std::int32_t);
}

}  // namespace qx

#include "core/graphics/shapes/internal/BoxOverlaps.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

namespace qx {
namespace {

bool HasNaN(const EdgeBox& b)
{
    return std::isnan(b.minX) || std::isnan(b.minY) || std::isnan(b.maxX) || std::isnan(b.maxY);
}

// How crowded one axis is: the boxes' summed extent over the whole span, about the
// number of others each box overlaps along it. Decides the axis of the sweep.
template <class Low, class High>
double Crowding(const std::vector<EdgeBox>& boxes, const std::vector<int>& ids, Low low, High high)
{
    if (ids.empty())
        return 0;
    double lo = low(boxes[static_cast<std::size_t>(ids[0])]), hi = lo, sum = 0;
    for (int i : ids) {
        const EdgeBox& b = boxes[static_cast<std::size_t>(i)];
        lo = std::min<double>(lo, low(b));
        hi = std::max<double>(hi, high(b));
        sum += static_cast<double>(high(b)) - low(b);
    }
    return hi > lo ? sum / (hi - lo) : static_cast<double>(ids.size());
}

// A box as the sweep sees it: its interval on the sweep axis, then on the other.
struct Span {
    float low, high, otherLow, otherHigh;
    int id;
};

// Orders floats (no NaN) as unsigned integers do.
std::uint32_t SortKey(float v)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

}  // namespace

BoxOverlaps::BoxOverlaps(const std::vector<EdgeBox>& boxes)
    : m_initial(static_cast<int>(boxes.size())),
      m_moreHead(boxes.size(), -1),
      m_home(boxes),
      m_seen(boxes.size(), 0)
{
    std::vector<int> ids;
    ids.reserve(boxes.size());
    for (int i = 0; i < m_initial; ++i)
        if (!HasNaN(boxes[static_cast<std::size_t>(i)]))
            ids.push_back(i);

    // Sweep along the axis on which fewer boxes overlap: a vertical outline's boxes
    // mostly overlap in x, a horizontal one's in y.
    const bool alongX = Crowding(boxes, ids, [](const EdgeBox& b) { return b.minX; },
                                        [](const EdgeBox& b) { return b.maxX; }) <=
                        Crowding(boxes, ids, [](const EdgeBox& b) { return b.minY; },
                                        [](const EdgeBox& b) { return b.maxY; });
    // Sorted on whole words, then laid out in that order for the sweep.
    std::vector<std::uint64_t> keys;
    keys.reserve(ids.size());
    for (int i : ids) {
        const EdgeBox& b = boxes[static_cast<std::size_t>(i)];
        keys.push_back(static_cast<std::uint64_t>(SortKey(alongX ? b.minX : b.minY)) << 32 | static_cast<std::uint32_t>(i));
    }
    std::sort(keys.begin(), keys.end());
    std::vector<Span> spans;
    spans.reserve(keys.size());
    for (std::uint64_t key : keys) {
        const int i = static_cast<int>(key & 0xFFFFFFFFu);
        const EdgeBox& b = boxes[static_cast<std::size_t>(i)];
        spans.push_back(alongX ? Span{b.minX, b.maxX, b.minY, b.maxY, i} : Span{b.minY, b.maxY, b.minX, b.maxX, i});
    }

    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(2 * spans.size());
    const std::size_t n = spans.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Span a = spans[i];
        for (std::size_t j = i + 1; j < n && spans[j].low <= a.high; ++j) {
            if (spans[j].otherLow <= a.otherHigh && a.otherLow <= spans[j].otherHigh)
                pairs.emplace_back(a.id, spans[j].id);
        }
    }

    m_first.assign(boxes.size() + 1, 0);
    for (const auto& [a, b] : pairs) {
        ++m_first[static_cast<std::size_t>(a) + 1];
        ++m_first[static_cast<std::size_t>(b) + 1];
    }
    std::partial_sum(m_first.begin(), m_first.end(), m_first.begin());
    m_items.resize(2 * pairs.size());
    std::vector<int> fill(m_first.begin(), m_first.end() - 1);
    for (const auto& [a, b] : pairs) {
        m_items[static_cast<std::size_t>(fill[static_cast<std::size_t>(a)]++)] = b;
        m_items[static_cast<std::size_t>(fill[static_cast<std::size_t>(b)]++)] = a;
    }
}

int BoxOverlaps::Add(const EdgeBox& box)
{
    m_home.push_back(box);
    m_moreHead.push_back(-1);
    m_seen.push_back(0);
    return static_cast<int>(m_home.size()) - 1;
}

}  // namespace qx

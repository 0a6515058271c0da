#include "core/graphics/shapes/internal/BoxOverlaps.h"

#include <array>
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

// About how many pairs of boxes overlap along one axis: each box's interval against a
// histogram of the lower ends. Decides the axis of the sweep, nothing else.
template <class Low, class High>
double OverlapEstimate(const std::vector<EdgeBox>& boxes, const std::vector<int>& ids, Low low, High high)
{
    if (ids.empty())
        return 0;
    float lo = low(boxes[static_cast<std::size_t>(ids[0])]), hi = lo;
    for (int i : ids) {
        lo = std::min(lo, low(boxes[static_cast<std::size_t>(i)]));
        hi = std::max(hi, high(boxes[static_cast<std::size_t>(i)]));
    }
    constexpr int kBins = 256;
    const double width = (static_cast<double>(hi) - lo) / kBins;
    if (!(width > 0) || !std::isfinite(width))
        return static_cast<double>(ids.size()) * static_cast<double>(ids.size());
    const auto bin = [&](float v) {
        return static_cast<int>(std::clamp((static_cast<double>(v) - lo) / width, 0.0, kBins - 1.0));
    };
    std::array<int, kBins + 1> below{};
    for (int i : ids)
        ++below[static_cast<std::size_t>(bin(low(boxes[static_cast<std::size_t>(i)]))) + 1];
    std::partial_sum(below.begin(), below.end(), below.begin());
    double pairs = 0;
    for (int i : ids) {
        const EdgeBox& b = boxes[static_cast<std::size_t>(i)];
        pairs += below[static_cast<std::size_t>(bin(high(b))) + 1] - below[static_cast<std::size_t>(bin(low(b)))];
    }
    return pairs;
}

struct Span {
    float low, high;
    int id;
};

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
    const bool alongX = OverlapEstimate(boxes, ids, [](const EdgeBox& b) { return b.minX; },
                                        [](const EdgeBox& b) { return b.maxX; }) <=
                        OverlapEstimate(boxes, ids, [](const EdgeBox& b) { return b.minY; },
                                        [](const EdgeBox& b) { return b.maxY; });
    std::vector<Span> spans;
    spans.reserve(ids.size());
    for (int i : ids) {
        const EdgeBox& b = boxes[static_cast<std::size_t>(i)];
        spans.push_back(alongX ? Span{b.minX, b.maxX, i} : Span{b.minY, b.maxY, i});
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.low < b.low || (a.low == b.low && a.id < b.id); });

    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(2 * spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const EdgeBox& a = boxes[static_cast<std::size_t>(spans[i].id)];
        for (std::size_t j = i + 1; j < spans.size() && spans[j].low <= spans[i].high; ++j) {
            const EdgeBox& b = boxes[static_cast<std::size_t>(spans[j].id)];
            if (alongX ? (b.minY <= a.maxY && a.minY <= b.maxY) : (b.minX <= a.maxX && a.minX <= b.maxX))
                pairs.emplace_back(spans[i].id, spans[j].id);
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

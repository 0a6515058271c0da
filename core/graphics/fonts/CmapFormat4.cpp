#include "core/graphics/fonts/CmapFormat4.h"

#include <algorithm>

namespace {

constexpr std::size_t kCmapHeaderWords = 7;

// Array k (0 ends, 1 starts, 2 deltas, 3 range offsets) of the subtable.
std::span<const std::uint16_t> SegmentArray(std::span<const std::uint16_t> subtable, std::size_t k)
{
    const int count = GetCmapSegmentCount(subtable);
    if (count <= 0)
        return {};
    const auto n = static_cast<std::size_t>(count);
    // A header whose four arrays (and the pad word) do not all fit is refused as a
    // whole: no array of it is used.
    if (kCmapHeaderWords + 4 * n + 1 > subtable.size())
        return {};
    const std::size_t at = kCmapHeaderWords + k * n + (k > 0 ? 1 : 0);  // the pad word follows the ends
    return subtable.subspan(at, n);
}

}  // namespace

bool SwapCmapSubtable(std::span<const std::uint8_t> bytes, std::vector<std::uint16_t>& words)
{
    words.clear();
    if (bytes.size() < 2 * kCmapHeaderWords)
        return false;
    const std::size_t length = (std::size_t{bytes[2]} << 8) | bytes[3];
    const std::size_t count = std::min(length, bytes.size()) / 2;
    if (count < kCmapHeaderWords)
        return false;
    words.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        words[i] = static_cast<std::uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    return true;
}

int GetCmapSegmentCount(std::span<const std::uint16_t> subtable)
{
    return subtable.size() < kCmapHeaderWords ? 0 : subtable[3] / 2;
}

std::span<const std::uint16_t> GetCmapSegmentEnds(std::span<const std::uint16_t> subtable)
{
    return SegmentArray(subtable, 0);
}

std::span<const std::uint16_t> GetCmapSegmentStarts(std::span<const std::uint16_t> subtable)
{
    return SegmentArray(subtable, 1);
}

std::span<const std::uint16_t> GetCmapDeltas(std::span<const std::uint16_t> subtable)
{
    return SegmentArray(subtable, 2);
}

std::span<const std::uint16_t> GetCmapRangeOffsets(std::span<const std::uint16_t> subtable)
{
    return SegmentArray(subtable, 3);
}

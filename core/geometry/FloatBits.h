#pragma once
#include <bit>
#include <cstdint>

namespace qx {

// Equal in every bit: tells 0 from -0 and keeps a NaN equal to itself, where a
// stored value must come back exactly as it was set.
inline bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace qx

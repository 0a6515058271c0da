/*
 * Turns a DXF colour index into a colour number. Indices 0-9 and 250-254 come from tables, 10-249
 * are computed from a ring and a hue, and the rest give 0.
 */
#include <array>
#include <cstdint>

#include "dexvelin/internal/DxfConversion.h"

namespace qx::dexvelin {
namespace {

struct Rgb {
    int32_t r, g, b;
};

constexpr std::array<Rgb, 10> kFirstColours{{
    {255, 255, 255}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255},
    {0, 0, 255}, {255, 0, 255}, {0, 0, 0}, {128, 128, 128}, {192, 192, 192},
}};

// Lowest and highest level of each ring of 24 hues (indices 10-249).
constexpr std::array<std::array<int32_t, 2>, 10> kRingLevels{{
    {0, 76}, {0, 127}, {0, 153}, {0, 204}, {0, 255},
    {127, 255}, {102, 204}, {76, 153}, {63, 127}, {38, 76},
}};

constexpr std::array<int32_t, 5> kGreys{51, 91, 132, 173, 214};  // 250-254

// Red is the lowest byte: {255, 0, 0} gives 255, {0, 0, 255} gives 16711680.
constexpr int32_t Number(Rgb c) { return c.r + 256 * c.g + 65536 * c.b; }

}  // namespace

int32_t DxfConversion::GetDxfColor(int16_t index) {
    if (index >= 0 && index <= 9) return Number(kFirstColours[static_cast<std::size_t>(index)]);
    if (index >= 250 && index <= 254) {
        const int32_t v = kGreys[static_cast<std::size_t>(index - 250)];
        return Number({v, v, v});
    }
    if (index < 10 || index > 249) return 0;  // 255, "by layer" and anything else: black

    // Index 93: 83 / 24 gives ring 3 (levels 0 to 204) and hue 11, thus sector 2, step 3. Lj is
    // 204 * 3 / 4 = 153 and the colour {0, 204, 153}.
    const int32_t ring = (index - 10) / 24;
    const int32_t hue = (index - 10) % 24;
    const int32_t sector = hue / 4;
    const int32_t j = hue % 4;
    const int32_t lo = kRingLevels[static_cast<std::size_t>(ring)][0];
    const int32_t hi = kRingLevels[static_cast<std::size_t>(ring)][1];
    auto level = [&](int32_t t) { return lo + (hi - lo) * t / 4; };
    // In each sector one channel stays high, one low, and the third rises with Lj or falls with
    // Lback.
    const int32_t L0 = level(0), L4 = level(4), Lj = level(j), Lback = level(4 - j);
    switch (sector) {
    case 0: return Number({L4, Lj, L0});
    case 1: return Number({Lback, L4, L0});
    case 2: return Number({L0, L4, Lj});
    case 3: return Number({L0, Lback, L4});
    case 4: return Number({Lj, L0, L4});
    default: return Number({L4, L0, Lback});
    }
}

}  // namespace qx::dexvelin

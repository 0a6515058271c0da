#pragma once
#include <cstdint>
#include <string_view>

namespace qx::rss {

// A bit string of fixed capacity, filled most significant bit first. Writes
// past the capacity set `overflow` instead of touching memory.
struct BitBuffer {
    static constexpr int kCapacity = 1184;
    uint8_t bits[kCapacity] = {};
    int size = 0;
    bool overflow = false;

    void Put(unsigned value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            if (size >= kCapacity) {
                overflow = true;
                return;
            }
            bits[size++] = static_cast<uint8_t>((value >> i) & 1);
        }
    }
    unsigned Get(int from, int count) const
    {
        unsigned v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 1) | (from + i < size ? bits[from + i] : 0u);
        return v;
    }
};

enum class GpMode { Numeric, Alphanumeric, Iso646 };

// General-purpose encodation of `text` ("#" = FNC1, "^" = symbol separator
// when `allowSeparator`). A last single digit in numeric mode takes 4 bits
// when 4 to 6 bits are then left in the 12-bit character (`lastDigitChunk`
// gives the character size, 0 = always 7 bits). `start` is the mode the
// encodation begins in. Returns the final mode.
GpMode EncodeGeneralPurpose(std::string_view text, BitBuffer& out, bool allowSeparator, int lastDigitChunk,
                            GpMode start = GpMode::Numeric);

// Fills to `total` bits with the pad pattern 00100 (a numeric latch first
// when the encodation ended in numeric mode).
void Pad(BitBuffer& out, int total, GpMode mode);

}  // namespace qx::rss

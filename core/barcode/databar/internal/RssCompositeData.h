#pragma once
#include "core/barcode/databar/internal/RssBits.h"

#include <string_view>

namespace qx::rss {

// Composite text as a bit string before its size is chosen: the encodation
// method field, the compressed fields of methods 10 and 11 and the
// general-purpose data.
struct CompositeData {
    BitBuffer bits;
    int method = 0;                 // 0, 10 or 11
    GpMode mode = GpMode::Numeric;  // mode at the end of the data
    int lastDigit = -1;             // a final lone digit, not yet in `bits`
    bool alphaPad = false;          // AI 90 data in alpha mode ended the text
};

// Longest composite text looked at; no size holds more.
inline constexpr std::size_t kCompositeMaxText = 400;

// False for an illegal character, a text beyond kCompositeMaxText or bits
// beyond the buffer.
bool EncodeCompositeData(std::string_view text, CompositeData& out);

// Writes the pending last digit for a symbol of `capacity` bits: 4 bits when
// 4 to 6 bits remain, else 7 bits (which may call for a larger size).
void PutLastDigit(CompositeData& data, int capacity);

// Fills the bits to `capacity` (already chosen to hold them).
void PadComposite(CompositeData& data, int capacity);

}  // namespace qx::rss

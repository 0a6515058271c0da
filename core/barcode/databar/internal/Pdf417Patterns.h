#pragma once
#include <cstdint>

namespace qx::pdf417 {

// Element widths packed one per nibble, first (dark) element in the highest
// used nibble: a codeword has 8 elements (0xBSBSBSBS, 17 modules), a row
// address pattern 6 (0xBSBSBS, 10 modules).
extern const uint32_t kCodewordPatterns[3][929];  // [cluster 0, 3, 6][value]
extern const uint32_t kSideRowAddress[52];        // left and right, address 1..52
extern const uint32_t kCentreRowAddress[52];      // centre, address 1..52

}  // namespace qx::pdf417

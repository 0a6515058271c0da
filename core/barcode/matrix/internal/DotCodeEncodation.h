#pragma once
#include <cstdint>
#include <vector>

namespace qx::dotcode {

// Pseudo-values of the value sequence, after the escapes are resolved.
constexpr int kFnc1 = 256;
constexpr int kEci = 257;
constexpr int kFnc3 = 258;
constexpr int kEndOfData = 259;

// Resolves the "#" escapes (none with rawFnc1). False for a "#" at the end or
// before anything but "#", "0", "1", "2", "3".
bool BuildValueSequence(const unsigned char* data, int32_t length, bool rawFnc1,
                        std::vector<int>& values);

struct Encodation {
    std::vector<uint8_t> message;  // codewords 0..112
    bool endedInBinary = false;
    bool valid = true;  // false when an ECI number has no codeword form
};

// Turns the value sequence into message codewords: code sets A, B, C and
// binary, shifts and latches chosen by look-ahead, the "[)>" envelope.
Encodation EncodeMessage(const std::vector<int>& values, bool rawFnc1);

}  // namespace qx::dotcode

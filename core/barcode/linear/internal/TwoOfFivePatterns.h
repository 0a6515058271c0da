#pragma once

namespace qx {
// The five elements of each digit of the 2 of 5 codes, 'W' wide and 'N'
// narrow (two of the five are wide).
inline constexpr const char* kTwoOfFivePatterns[10] = {
    "NNWWN", "WNNNW", "NWNNW", "WWNNN", "NNWNW", "WNWNN", "NWWNN", "NNNWW", "WNNWN", "NWNWN",
};

inline bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}
}  // namespace qx

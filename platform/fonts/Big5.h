#pragma once
// BIG5, the character set of Traditional Chinese TrueType fonts whose Microsoft character map
// has encoding 4: such a map is keyed by BIG5 codes, the program asks by Unicode. The tables
// come from glibc's iconv ("BIG5"), built once on first use.
#include <cstdint>

namespace qx {

// The BIG5 code of a Unicode character: one byte for ASCII, else lead byte * 256 + trail
// byte; 0 when BIG5 has no such character.
std::uint16_t UnicodeToBig5(char32_t code);
// The Unicode character of a BIG5 code; 0 when the code is none.
char32_t Big5ToUnicode(std::uint16_t code);

}  // namespace qx

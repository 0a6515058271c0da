#pragma once

namespace qx {

// A letter of the template text's names and keywords: ASCII only, whatever the locale.
constexpr bool IsNameLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace qx

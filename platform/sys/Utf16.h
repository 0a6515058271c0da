#pragma once
#include <string>
#include <string_view>

// UTF-8 and UTF-16 conversions for the platform layer (the product's own ones are in
// core/persist, which the platform may not include). Broken sequences become U+FFFD;
// nothing fails.

namespace qx::platform {

void AppendUtf8(std::string& out, char32_t codePoint);
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// The byte length of the first n characters of UTF-8 text (all of it when shorter).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters);
bool IsValidUtf8(std::string_view text);

}  // namespace qx::platform

#pragma once
#include <string>
#include <string_view>

// The few UTF conversions this folder needs itself (the product's own ones live in a
// higher layer). Broken sequences become U+FFFD; nothing fails.

namespace qx::platform::internal {

void AppendUtf8(std::string& out, char32_t codePoint);
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// The byte length of the first n characters of UTF-8 text (all of it when shorter).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters);
bool IsValidUtf8(std::string_view text);

}  // namespace qx::platform::internal

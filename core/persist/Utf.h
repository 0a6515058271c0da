#pragma once
#include <optional>
#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 (char16_t). Invalid input is refused, never patched: overlong
// forms, encoded surrogates, code points above U+10FFFF, cut-off sequences and lone
// surrogates all fail.

namespace qx {
// Core conversions: false on invalid input (out then holds nothing useful).
// Empty input converts to empty output.
bool DecodeUtf8(std::string_view utf8, std::u16string& out);
bool EncodeUtf8(std::u16string_view utf16, std::string& out);
}  // namespace qx

// None for null, empty or invalid UTF-8.
std::optional<std::u16string> Utf8ToWide(const char* utf8);
std::optional<std::u16string> Utf8ToWide(std::string_view utf8);

// None for null or empty text and for lone surrogates.
std::optional<std::string> WideToUtf8(const char16_t* utf16);
std::optional<std::string> WideToUtf8(std::u16string_view utf16);

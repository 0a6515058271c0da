#pragma once
#include <string>
#include <string_view>

namespace qx {

// Keys in the database stream, reference texts and change lists: '%', ':', TAB,
// CR, LF and NUL become '%' + two upper-case hex digits so that no name can break
// the ':'- or TAB-separated layout. Every other byte stays as it is.
void AppendEncodedKey(std::string& out, std::string_view key);
std::string EncodeKey(std::string_view key);

// Inverse of EncodeKey; false for a '%' not followed by two hex digits.
bool DecodeKey(std::string_view encoded, std::string& out);

// Longest encoded key a reader accepts.
constexpr std::size_t kMaxEncodedKey = 4096;
// Longest class name a reader accepts.
constexpr std::size_t kMaxClassName = 63;

}  // namespace qx

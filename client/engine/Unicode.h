#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The conversions between the client's text (UTF-8 std::string) and the bytes of the
// remote-control protocol. Malformed input never fails: each malformed sequence becomes
// U+FFFD, as the platform conversion the protocol was designed on does. No byte order mark
// is read or written, no terminating zero added or counted.
namespace qx::client::Unicode {

// The first `count` bytes as text (malformed sequences replaced); false, with `text`
// unchanged, when count is 0, negative or larger than the bytes given.
bool Utf8ToString(std::string_view bytes, int32_t count, std::string& text);

// The UTF-8 bytes of the text (malformed sequences replaced); empty for an empty text.
std::vector<uint8_t> StringToUtf8(std::string_view text);

// Number of UTF-8 bytes of the text once made well-formed; 0 for an empty text.
int32_t Utf8ByteLength(std::string_view value);

// Length in characters as the protocol's callers count them: UTF-16 code units, so a
// character outside the basic plane counts 2.
int32_t Utf16Length(std::string_view text);

// The text with every malformed sequence replaced by U+FFFD.
std::string Sanitize(std::string_view text);

}  // namespace qx::client::Unicode

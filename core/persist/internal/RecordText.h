#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CIStream;
class COStream;

namespace qx {

// Largest length-prefixed text a record reader accepts.
constexpr std::size_t kMaxRecordText = std::size_t{256} << 20;

// "<byte length>:<bytes>:"
void WriteLengthText(COStream& os, std::string_view text);
// Reads "<byte length>:<bytes>:"; the length must start right away and be at most
// maxLen. Memory grows only with the bytes that arrive. False (fail set, out
// unchanged) when malformed.
bool ReadLengthText(CIStream& is, std::string& out, std::size_t maxLen = kMaxRecordText);

// A non-negative decimal integer starting right away (no white space), then ':'.
bool ReadPlainUInt(CIStream& is, std::uint64_t& value);

}  // namespace qx

#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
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

// The same into a zero-terminated block: a text of a window's size or less, read
// from a device, stays where the stream read it (CIStream::TakeShared) unless it
// is short (a short text would hold a whole window); any other is copied.
struct LengthText {
    std::shared_ptr<char[]> bytes;  // size bytes and a zero
    std::size_t size = 0;
};
bool ReadLengthText(CIStream& is, LengthText& out, std::size_t maxLen = kMaxRecordText);
// Texts from this length on are kept in the stream's window.
constexpr std::size_t kMinSharedText = 1024;

// A non-negative decimal integer starting right away (no white space), then ':'.
bool ReadPlainUInt(CIStream& is, std::uint64_t& value);

}  // namespace qx

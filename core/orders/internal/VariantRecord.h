#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CIStream;
class COStream;

// Field readers of the order variants' records (direct, vector-channel, job
// list and job sequence). Each sets the stream's fail state and leaves its
// output unchanged when the field is malformed.
namespace qx::order {

// Largest name a record may carry (a length field of at most 7 digits).
constexpr std::size_t kMaxNameLength = 9999999;

// "<byte length>:<bytes>:".
void WriteName(COStream& os, std::string_view text);
// Reads "<length>:<bytes>:" with a length field of at most maxDigits digits.
// The bytes are taken as they are, so a name may hold ':'.
bool ReadName(CIStream& is, std::string& out, std::size_t maxDigits = 7);
// Reads up to the next ':' (taken); at most maxLen bytes before it.
bool ReadField(CIStream& is, std::string& out, std::size_t maxLen);
// A decimal integer field ("-12:") of at most maxLen characters.
bool ReadIntField(CIStream& is, std::int32_t& value, std::size_t maxLen = 39);

}  // namespace qx::order

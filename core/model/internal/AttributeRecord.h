#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class COStream;
class CIStream;

// The body of the model records: a version tag, then named values, each with
// its byte length so that values may hold ':' or any byte:
//   "V1:" <count> ':' { <name> ':' <length> ':' <value bytes> ':' }
// The object's "V1.1:" trailer follows (written by PPersistent::Store).
namespace qx::model {

using AttributeList = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kRecordVersion = "V1";
inline constexpr std::size_t kMaxAttributeName = 64;

void WriteAttributeBlock(COStream& os, const AttributeList& list);

// Reads one block into out. A tag other than "V1" (a newer record), a
// malformed block, more than maxCount entries or a value longer than
// maxValueLength sets fail on the stream and returns false; out is then
// unspecified.
bool ReadAttributeBlock(CIStream& is, AttributeList& out, std::size_t maxCount, std::size_t maxValueLength);

// Reads a decimal count up to ':' (at most maxValue); false and fail otherwise.
bool ReadCount(CIStream& is, std::size_t maxValue, std::size_t& out);

}  // namespace qx::model

/*
 * Builds the text of an archive exception from the fixed message of its cause, the byte position
 * and an optional detail. Compose runs before the base class exists, which works because it and
 * Describe need no ArchiveError object.
 */
#include "platform/sys/ArchiveError.h"

#include <charconv>

namespace qx::platform {

namespace {

std::string Compose(ArchiveError::Cause cause, std::size_t position, const std::string& detail)
{
    // A 64-bit position has at most 20 digits, so to_chars cannot run out of room.
    char buffer[24];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, position);
    std::string text = std::string(ArchiveError::Describe(cause)) + " at byte " + std::string(buffer, end);
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

}  // namespace

ArchiveError::ArchiveError(Cause cause, std::size_t position, const std::string& detail)
    : std::runtime_error(Compose(cause, position, detail)), m_cause(cause), m_position(position)
{
}

const char* ArchiveError::Describe(Cause cause)
{
    switch (cause) {
    case Cause::ReadOnly: return "archive error 2: storing into an archive that loads";
    case Cause::EndOfFile: return "archive error 3: unexpected end of data";
    case Cause::WriteOnly: return "archive error 4: loading from an archive that stores";
    case Cause::BadIndex: return "archive error 5: reference to an object not read";
    case Cause::BadClass: return "archive error 6: class not registered or not expected";
    case Cause::BadSchema: return "archive error 7: schema not readable";
    case Cause::Generic: break;
    }
    // Reached by Generic and by a value outside the enumeration, so the result is never null.
    return "archive error 1: archive not usable";
}

}  // namespace qx::platform

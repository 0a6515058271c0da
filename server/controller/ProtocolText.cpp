/*
 * Turns text received from the controller into numbers, fields and whole messages, giving none or
 * an error status for what does not fit. FrameExtractor::Feed gathers the bytes of each read in
 * m_pending and calls FirstFrame until no complete frame is left. The number and field readers
 * keep no state. Views handed out point into the caller's text, which must outlive them.
 */
#include "server/controller/ProtocolText.h"

#include "core/persist/AsciiChars.h"

#include <charconv>
#include <limits>
#include <utility>

namespace qx::protocol {

std::optional<int> ScanInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && qx::IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !qx::IsDigit(text[i]))
        return std::nullopt;
    long long value = 0;
    for (; i < text.size() && qx::IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // One past the int maximum is let through so that -2147483648 can be read; without a minus
        // the same digits fail the range test below. Stopping here also keeps a long run of digits
        // from overflowing value.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

std::optional<long> WholeInt(std::string_view text)
{
    long value = 0;
    if (text.empty())
        return std::nullopt;
    const char* first = text.data();
    // from_chars takes a minus but no plus, so a plus is stepped over first. Parsing must then
    // reach the end of the text: 12 passes, 12a does not.
    if (*first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || first == end)
        return std::nullopt;
    return value;
}

std::string IntText(long value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

std::optional<std::string_view> NextField(std::string_view& rest)
{
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view field = rest.substr(0, colon);
    rest.remove_prefix(colon + 1);
    return field;
}

std::string_view NextFieldOrRest(std::string_view& rest)
{
    if (const auto field = NextField(rest))
        return *field;
    // A further call on an empty rest gives an empty view again, so the end shows in rest, not in
    // the field.
    return std::exchange(rest, std::string_view());
}

std::optional<int> CountField(std::string_view field)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size() || value < 0)
        return std::nullopt;
    return value;
}

bool BlockHeader::Fits(std::size_t cap) const
{
    // The signs are tested before the casts, and the product of two ints cannot overflow 64 bits.
    return size >= 1 && count >= 0 &&
           static_cast<unsigned long long>(size) * static_cast<unsigned long long>(count) <= cap;
}

std::optional<BlockHeader> ReadBlockHeader(std::string_view header)
{
    // A header shorter than 6 characters makes substr throw. For Block:512:3:1400 rest is
    // 512:3:1400, and each ScanInt stops at the next colon: size 512, count 3, total 1400.
    const std::string_view rest = header.substr(6);
    const auto size = ScanInt(rest);
    const std::size_t c1 = rest.find(':');
    const auto count = c1 == std::string_view::npos ? std::nullopt : ScanInt(rest.substr(c1 + 1));
    if (!size || !count)
        return std::nullopt;
    const std::size_t c2 = rest.find(':', c1 + 1);
    const long long total = c2 == std::string_view::npos ? -1 : ScanInt(rest.substr(c2 + 1)).value_or(-1);
    return BlockHeader{*size, *count, total};
}

FrameStatus FirstFrame(std::string_view buffer, std::size_t cap, std::string_view& message, std::size_t& used)
{
    const std::size_t colon = buffer.substr(0, 21).find(':');
    if (colon == std::string_view::npos)
        return buffer.size() > 20 ? FrameStatus::Malformed : FrameStatus::Incomplete;
    std::size_t i = 0;
    while (i < colon && qx::IsSpace(buffer[i]))
        ++i;
    if (i < colon && buffer[i] == '+')
        ++i;
    if (i >= colon || !qx::IsDigit(buffer[i]))
        return FrameStatus::Malformed;
    std::uint64_t n = 0;
    for (; i < colon && qx::IsDigit(buffer[i]); ++i) {
        n = n * 10 + static_cast<std::uint64_t>(buffer[i] - '0');
        // Tested after each digit, so a long number is refused before n can overflow, and an
        // oversized frame before its body arrives.
        if (n > cap + 1)
            return FrameStatus::TooLong;
    }
    if (n <= 1)
        return FrameStatus::Malformed;
    // The number is one more than the body's length: 6:hello gives n 6, length 5 and used 7.
    const std::size_t length = static_cast<std::size_t>(n - 1);
    if (buffer.size() - colon - 1 < length)
        return FrameStatus::Incomplete;
    message = buffer.substr(colon + 1, length);
    used = colon + 1 + length;
    return FrameStatus::Complete;
}

FrameExtractor::Result FrameExtractor::Feed(std::string_view bytes)
{
    Result result;
    m_pending.append(bytes);
    std::size_t at = 0;
    while (at < m_pending.size()) {
        std::string_view message;
        std::size_t used = 0;
        const FrameStatus status = FirstFrame(std::string_view(m_pending).substr(at), m_cap, message, used);
        if (status == FrameStatus::Complete) {
            // Copied out, because the view points into m_pending, which is erased below.
            result.messages.emplace_back(message);
            at += used;
            continue;
        }
        if (status == FrameStatus::TooLong) {
            result.fatal = true;
            m_pending.clear();
            return result;
        }
        if (status == FrameStatus::Malformed) {
            result.dropped = true;
            at = m_pending.size();
        }
        break;
    }
    // Erased once for the whole read; what stays is the start of a frame still waiting for bytes.
    m_pending.erase(0, at);
    return result;
}

}  // namespace qx::protocol

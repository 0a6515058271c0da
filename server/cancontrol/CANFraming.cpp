/*
 * Reads and builds the gateway's length-prefixed frames and picks numbers and PDO reports out of
 * their payloads. ReadFrame pulls bytes from a ByteSource under one deadline; TakeNumber then
 * peels the decimal fields off the front of the payload, and ParsePdo chains three such steps.
 */
#include "server/cancontrol/CANFraming.h"

#include "core/persist/AsciiChars.h"

#include <chrono>
#include <charconv>

namespace qx::can {

namespace {

int RemainingMs(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Never negative: once the deadline has passed the result is 0, which WaitReadable takes as
    // "now", so bytes already there can still be read.
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

FrameResult ReadFrame(ByteSource& source, int timeoutMs, std::string& payload)
{
    payload.clear();
    if (!source.WaitReadable(timeoutMs))
        return FrameResult::TimedOut;
    // The clock starts only when the first byte is there. Length field and payload share this one
    // deadline, so a slow sender cannot extend it by sending byte after byte.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameCompletionMs);
    std::string digits;
    for (int count = 0;; ++count) {
        if (count >= kMaxLengthBytes)
            return FrameResult::Malformed;
        if (count > 0 && !source.WaitReadable(RemainingMs(deadline)))
            return FrameResult::Malformed;
        char c = 0;
        // Read singly, because the field's width is unknown and a larger read could swallow
        // payload bytes.
        const long got = source.Receive(&c, 1);
        if (got == 0)
            return FrameResult::Closed;
        if (got < 0)
            return FrameResult::Malformed;
        if (c == ':')
            break;
        if (!qx::IsDigit(c))
            return FrameResult::Malformed;
        digits += c;
    }
    std::size_t length = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), length);
    // Zero must be refused before the subtraction below, where it would wrap to a huge size.
    // Length 1 is valid and gives an empty payload.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || length == 0 ||
        length > kMaxFrameLength)
        return FrameResult::Malformed;
    const std::size_t want = length - 1;
    char chunk[4096];
    while (payload.size() < want) {
        if (!source.WaitReadable(RemainingMs(deadline)))
            return FrameResult::Malformed;
        // Capped at what this frame still lacks, so the next frame's bytes stay in the source.
        const std::size_t n = std::min(sizeof chunk, want - payload.size());
        const long got = source.Receive(chunk, n);
        if (got == 0)
            return FrameResult::Closed;
        if (got < 0)
            return FrameResult::Malformed;
        payload.append(chunk, static_cast<std::size_t>(got));
    }
    return FrameResult::Ok;
}

std::string MakeFrame(std::string_view payload)
{
    char digits[24];
    // The 1 added is for the ':'. The payload "6:valid" has 7 bytes and becomes "8:6:valid".
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, payload.size() + 1);
    std::string frame(digits, end);
    frame += ':';
    frame += payload;
    return frame;
}

std::optional<int64_t> TakeNumber(std::string_view& text)
{
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test comes before *end is read. On failure text is left untouched; on success
    // "12:ab" yields 12 and leaves "ab".
    if (ec != std::errc() || end == text.data() + text.size() || *end != ':' || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return value;
}

std::optional<PdoFrame> ParsePdo(std::string_view payload)
{
    const auto type = TakeNumber(payload);
    if (!type || *type != 102)
        return std::nullopt;
    const auto id = TakeNumber(payload);
    const auto length = TakeNumber(payload);
    // The sign of length is tested before the cast, which would turn a negative value into a huge
    // one. "102:5:2:ab" gives id 5 and the data "ab"; bytes beyond length are ignored.
    if (!id || !length || *id < 0 || *id > 0xFFFF || *length < 0 || static_cast<uint64_t>(*length) > payload.size())
        return std::nullopt;
    // The data is a view into the caller's payload and is valid only as long as that is.
    return PdoFrame{static_cast<uint16_t>(*id), payload.substr(0, static_cast<std::size_t>(*length))};
}

}  // namespace qx::can

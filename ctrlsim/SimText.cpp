/*
 * Cuts length-prefixed frames from received bytes, takes them apart into fields and numbers, and
 * writes numbers and frames back as text. A caller passes its input buffer to CutFrame or
 * CutCanFrame, keeps collecting while the result is Incomplete, and drops the used bytes once a
 * frame is whole. FieldReader then walks through a message from front to back, with NextNumber
 * going through ReadSigned. Messages and fields are views into the caller's text, so that text
 * must outlive them and stay unchanged while they are in use. Unreadable numbers and fields come
 * back as empty optionals.
 */
#include "ctrlsim/SimText.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace qx::sim {

namespace {

// A plain range check, independent of the locale and well defined for negative char values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// With MessagePlusOne, "6:hello" gives n = 6, a message of 5 bytes and used = 7; "6:hel" stays
// Incomplete. A frame that is not whole yet is no error.
FrameCut CutFrame(std::string_view buffer, std::size_t cap, LengthRule rule)
{
    FrameCut cut;
    constexpr std::size_t kMaxDigits = 20;
    // Looks at 21 characters at most, 20 digits and the colon, so a colon further on counts as
    // absent.
    const std::size_t colon = buffer.substr(0, kMaxDigits + 1).find(':');
    if (colon == std::string_view::npos) {
        // A wrong character fails at once instead of waiting for a colon. Exactly 20 digits are
        // still Incomplete; the next character without a colon makes it an error.
        for (char c : buffer.substr(0, kMaxDigits))
            if (!IsDigit(c)) {
                cut.kind = FrameCut::Kind::Error;
                cut.error = "frame length is not a number";
                return cut;
            }
        if (buffer.size() > kMaxDigits) {
            cut.kind = FrameCut::Kind::Error;
            cut.error = "frame length has more than 20 digits";
        }
        return cut;
    }
    // Also refuses an empty length and 20 digits that overflow 64 bits.
    const auto n = ReadUnsigned(buffer.substr(0, colon));
    if (!n) {
        cut.kind = FrameCut::Kind::Error;
        cut.error = "frame length is not a number";
        return cut;
    }
    // Must come before the subtraction below, where 0 - 1 would wrap to a huge length.
    if (*n <= 1) {
        cut.kind = FrameCut::Kind::Error;
        cut.error = "frame length " + NumberText(static_cast<std::int64_t>(*n)) + " is too small";
        return cut;
    }
    const std::uint64_t length = rule == LengthRule::MessagePlusOne ? *n - 1 : *n;
    // Checked before waiting for the message, so an oversized announcement fails without its bytes
    // being collected.
    if (length > cap) {
        cut.kind = FrameCut::Kind::Error;
        cut.error = "frame length " + std::string(buffer.substr(0, colon)) + " is over the limit";
        return cut;
    }
    if (buffer.size() - colon - 1 < length)
        return cut;
    cut.kind = FrameCut::Kind::Frame;
    cut.message = buffer.substr(colon + 1, static_cast<std::size_t>(length));
    cut.used = colon + 1 + static_cast<std::size_t>(length);
    return cut;
}

// Only an Incomplete result of CutFrame gets the second look. In "17:4:1:8192:0:4" the payload has
// 12 bytes and the size is 4; 12 + 4 + 1 = 17, so the read is whole although CutFrame waits for 16
// bytes.
FrameCut CutCanFrame(std::string_view buffer, std::size_t cap)
{
    FrameCut cut = CutFrame(buffer, cap, LengthRule::MessagePlusOne);
    if (cut.kind != FrameCut::Kind::Incomplete)
        return cut;
    const std::size_t colon = buffer.find(':');
    if (colon == std::string_view::npos)
        return cut;
    const auto n = ReadUnsigned(buffer.substr(0, colon));
    const std::string_view payload = buffer.substr(colon + 1);
    if (!n || payload.substr(0, 2) != "4:")
        return cut;
    FieldReader f(payload.substr(2));
    if (!f.NextNumber() || !f.NextNumber() || !f.NextNumber())
        return cut;
    // The size has no closing colon, so it is read from the rest.
    const auto size = ReadUnsigned(f.Rest());
    // The sum also shows whether all digits of the size have arrived: a first "1" of "10" does not
    // add up to N. Testing cap first keeps the sum from wrapping.
    if (!size || *size > cap || payload.size() + *size + 1 != *n)
        return cut;
    cut.kind = FrameCut::Kind::Frame;
    cut.message = payload;
    cut.used = buffer.size();
    return cut;
}

std::string MakeFrame(std::string_view message)
{
    std::string out = NumberText(static_cast<std::int64_t>(message.size()) + 1);
    out += ':';
    out += message;
    return out;
}

// The whole text must be used up, so "12a" fails, as does a value past 64 bits.
std::optional<std::uint64_t> ReadUnsigned(std::string_view text)
{
    if (text.empty() || !IsDigit(text.front()))
        return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> ReadSigned(std::string_view text)
{
    std::int64_t value = 0;
    if (text.empty() || (!IsDigit(text.front()) && text.front() != '-'))
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// 24 characters hold the longest int64, 20 with its sign, so ec needs no check. to_chars writes no
// terminating zero, hence the range constructor.
std::string NumberText(std::int64_t value)
{
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// A value too long for the buffer, such as 1e70, comes out as "0".
std::string FixedText(double value, int decimals)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, end);
}

std::optional<double> ReadDouble(std::string_view text)
{
    double value = 0;
    if (text.empty())
        return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// An empty field is a valid result, distinct from none. Without a colon nothing is taken: "a:b"
// gives "a", then none, and Rest() still holds "b".
std::optional<std::string_view> FieldReader::Next()
{
    const std::size_t colon = m_rest.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string_view field = m_rest.substr(0, colon);
    m_rest.remove_prefix(colon + 1);
    return field;
}

// Takes the field by count, so it may contain ':' itself. The size test comes first to keep the
// index in range.
std::optional<std::string_view> FieldReader::Bytes(std::size_t n)
{
    if (m_rest.size() < n + 1 || m_rest[n] != ':')
        return std::nullopt;
    const std::string_view field = m_rest.substr(0, n);
    m_rest.remove_prefix(n + 1);
    return field;
}

// The field is taken even when it is not a number.
std::optional<std::int64_t> FieldReader::NextNumber()
{
    const auto field = Next();
    if (!field)
        return std::nullopt;
    return ReadSigned(*field);
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The backslash is escaped too, so a literal "\x" in the data cannot be mistaken for an escape.
// max counts input bytes, not output characters.
std::string Printable(std::string_view bytes, std::size_t max)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (bytes.size() > max)
        out += "...(" + NumberText(static_cast<std::int64_t>(bytes.size())) + " bytes)";
    return out;
}

}  // namespace qx::sim

/*
 * Converts a job position to one line of text and back, and supplies the number parsers this
 * needs. ParseJobPosition moves a single offset through the text: Literal matches the fixed parts,
 * while ScanInt and ScanFloat find where a number ends and pass that slice to ParseInt or
 * ParseFloat. The scanners stop at the first character that cannot belong to the number; the
 * parsers take their whole input or refuse it.
 */
#include "core/orders/internal/OrderText.h"

#include "core/persist/AsciiChars.h"
#include "core/persist/NumberText.h"

#include <charconv>
#include <cmath>

namespace qx::order {

namespace {

// Takes an integer at pos the way "%d" does.
bool ScanInt(std::string_view text, std::size_t& pos, std::int32_t& value)
{
    while (pos < text.size() && qx::IsSpace(text[pos]))
        ++pos;
    std::size_t start = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    while (pos < text.size() && qx::IsDigit(text[pos]))
        ++pos;
    // Without digits the slice is empty or a lone sign, which ParseInt refuses. pos may have moved
    // by then, but the caller stops at the first failure.
    return ParseInt(text.substr(start, pos - start), value);
}

// Takes a decimal number at pos the way "%f" does (no hexadecimal form).
bool ScanFloat(std::string_view text, std::size_t& pos, float& value)
{
    while (pos < text.size() && qx::IsSpace(text[pos]))
        ++pos;
    std::size_t start = pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        ++pos;
    // Digits on both sides of the point count together, so "5." and ".5" pass but "." does not.
    std::size_t digits = 0;
    while (pos < text.size() && qx::IsDigit(text[pos]))
        ++pos, ++digits;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        while (pos < text.size() && qx::IsDigit(text[pos]))
            ++pos, ++digits;
    }
    if (digits == 0)
        return false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        // Looks ahead without moving pos, so an 'e' with no digits after it stays unread: "2e,sx="
        // gives 2 and leaves "e,sx=".
        std::size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-'))
            ++exponent;
        if (exponent < text.size() && qx::IsDigit(text[exponent])) {
            pos = exponent;
            while (pos < text.size() && qx::IsDigit(text[pos]))
                ++pos;
        }
    }
    return ParseFloat(text.substr(start, pos - start), value);
}

bool Literal(std::string_view text, std::size_t& pos, std::string_view literal)
{
    // pos never exceeds the text's size, so substr cannot throw; near the end it gives a shorter
    // piece that fails to match.
    if (text.substr(pos, literal.size()) != literal)
        return false;
    pos += literal.size();
    return true;
}

}  // namespace

std::string FormatJobPosition(const JobPosition& position)
{
    std::string out = "x=" + std::to_string(position.x) + ",y=" + std::to_string(position.y) + ",r=";
    out += qx::FormatFixed(position.rotation, 6);
    out += ",sx=";
    out += qx::FormatFixed(position.scaleX, 6);
    out += ",sy=";
    out += qx::FormatFixed(position.scaleY, 6);
    return out;
}

bool ParseJobPosition(std::string_view text, JobPosition& position)
{
    // Filled in place of the caller's position, which therefore stays unchanged when a later field
    // fails.
    JobPosition read;
    std::size_t pos = 0;
    bool ok = Literal(text, pos, "x=") && ScanInt(text, pos, read.x) && Literal(text, pos, ",y=") &&
              ScanInt(text, pos, read.y) && Literal(text, pos, ",r=") && ScanFloat(text, pos, read.rotation) &&
              Literal(text, pos, ",sx=") && ScanFloat(text, pos, read.scaleX) && Literal(text, pos, ",sy=") &&
              ScanFloat(text, pos, read.scaleY);
    if (!ok)
        return false;
    position = read;
    return true;
}

bool ParseInt(std::string_view text, std::int32_t& value)
{
    // std::from_chars takes a '-' but no '+', so one plus is dropped first: "+12" gives 12, while
    // "++12" fails the next test.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    std::int32_t parsed = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // Refuses "12a", where parsing stops early, and "2147483648", which is out of range.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

bool ParseFloat(std::string_view text, float& value)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    float parsed = 0.0f;
    auto result = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
    // The isfinite test is needed because std::from_chars accepts "inf" and "nan" as numbers.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

}  // namespace qx::order

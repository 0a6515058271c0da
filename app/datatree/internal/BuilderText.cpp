/*
 * Converts between plain values and the text of XML elements. The two number readers share a step
 * that strips blanks and a sign, then let from_chars read the longest number and ignore what
 * follows it.
 */
#include "app/datatree/internal/BuilderText.h"

#include "core/persist/AsciiChars.h"

#include <charconv>
#include <memory>

namespace qx::builders {

namespace {

// from_chars accepts neither leading blanks nor a plus, so both are removed here and a minus is
// reported through negative.
std::string_view SkipBlanksAndPlus(std::string_view text, bool& negative)
{
    std::size_t at = 0;
    while (at < text.size() && qx::IsSpace(text[at]))
        ++at;
    negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    return text.substr(at);
}

}  // namespace

std::string DateTimeText(const struct tm& time)
{
    // Every field of this form is numeric, so strftime's locale does not show.
    char buffer[64];
    // strftime returns 0 when the text does not fit the buffer, which makes the result an empty
    // string.
    const std::size_t length = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &time);
    return std::string(buffer, length);
}

int ReadInt(std::string_view text)
{
    bool negative = false;
    std::string_view rest = SkipBlanksAndPlus(text, negative);
    long long value = 0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // On overflow from_chars leaves value unchanged, so the sign read earlier picks the limit.
    if (result.ec == std::errc::result_out_of_range)
        return negative ? INT32_MIN : INT32_MAX;
    if (result.ec != std::errc())
        return 0;
    if (negative)
        value = -value;
    // A number that fits long long but not int is clamped: "3000000000" gives 2147483647.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int>(value);
}

double ReadDouble(std::string_view text)
{
    bool negative = false;
    std::string_view rest = SkipBlanksAndPlus(text, negative);
    double value = 0.0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value,
                                  std::chars_format::general);
    if (result.ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

std::string ContentOf(xmlNodePtr node)
{
    qx::XmlText text(CXmlLibWrapper::GetContent(node));
    return text ? std::string(text.get()) : std::string();
}

}  // namespace qx::builders

/*
 * Holds the text rules behind the marking head settings: clamping and showing numbers, writing and
 * reading "key=value" attributes, and building or splitting controller messages. The functions
 * keep no state and work on their arguments alone. Two number readers differ on purpose of use:
 * the private one accepts a number followed by other text and serves the attribute readers and the
 * clamp, while ParseEditNumber demands that the whole text be a number.
 */
#include "app/config/pages/HeadRules.h"

#include "core/persist/NumberText.h"

#include <charconv>
#include <cmath>

namespace qx::config {

namespace {

bool ParseDouble(std::string_view text, double& value)
{
    // from_chars skips no blanks and takes no '+', so both are removed first.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end is not compared, so "12.5mm" reads as 12.5.
    return error == std::errc();
}

// The value after "<key>=" up to the next ',' in a "k=v,k=v" text.
bool KeyValue(std::string_view text, std::string_view key, double& value)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view part = text.substr(start, end - start);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        // The '=' must follow the key directly, so "x" does not match "x1=5". The first matching
        // key decides, even if its number fails to parse, and the pairs may stand in any order.
        if (part.size() > key.size() && part.substr(0, key.size()) == key && part[key.size()] == '=')
            return ParseDouble(part.substr(key.size() + 1), value);
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::string> ClampedEditText(std::string_view text, double minimum, double maximum, double neutral)
{
    // With a maximum of 100, the number 150 becomes "100.0". A value equal to a bound stands, and
    // text in range is left as typed rather than rewritten to one decimal.
    if (!IsSignedNumber(text))
        return qx::FormatFixed(neutral, 1);
    double value = 0;
    if (!ParseDouble(text, value))
        return qx::FormatFixed(neutral, 1);
    if (value < minimum)
        return qx::FormatFixed(minimum, 1);
    if (value > maximum)
        return qx::FormatFixed(maximum, 1);
    return std::nullopt;
}

std::string ShownNumber(double value, int decimals)
{
    std::string text = qx::FormatFixed(value, decimals);
    // The sign goes only if nothing but zeros and the point follow it: -0.004 with two decimals
    // gives "0.00", while -0.5 with one decimal keeps its sign.
    if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

std::string WorkingDistanceText(double distance)
{
    // 160.004 shows as "160", 160.02 as "160.02000".
    if (std::fabs(distance - std::round(distance)) < 0.01)
        return ShownNumber(std::round(distance), 0);
    return ShownNumber(distance, 5);
}

std::string FormatXY(double x, double y)
{
    return "x=" + qx::FormatFixed(x, 6) + ",y=" + qx::FormatFixed(y, 6);
}

bool ParseXY(std::string_view text, double& x, double& y)
{
    // Parsing into locals leaves the caller's x and y untouched when either number is missing.
    double a = 0, b = 0;
    if (!KeyValue(text, "x", a) || !KeyValue(text, "y", b))
        return false;
    x = a;
    y = b;
    return true;
}

std::string FormatRect(const FieldRect& r)
{
    return "x1=" + qx::FormatFixed(r.x1, 6) + ",x2=" + qx::FormatFixed(r.x2, 6) + ",y1=" + qx::FormatFixed(r.y1, 6) +
           ",y2=" + qx::FormatFixed(r.y2, 6);
}

bool ParseRect(std::string_view text, FieldRect& rect)
{
    FieldRect r;
    if (!KeyValue(text, "x1", r.x1) || !KeyValue(text, "x2", r.x2) || !KeyValue(text, "y1", r.y1) ||
        !KeyValue(text, "y2", r.y2))
        return false;
    rect = r;
    return true;
}

bool ParseEditNumber(std::string_view view, double& value)
{
    while (!view.empty() && view.front() == ' ')
        view.remove_prefix(1);
    while (!view.empty() && view.back() == ' ')
        view.remove_suffix(1);
    if (!view.empty() && view.front() == '+')
        view.remove_prefix(1);
    if (view.empty())
        return false;
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // Text left after the number fails the call, as in "1,5", but value has then already been set
    // to 1, so callers must go by the result.
    return error == std::errc() && end == view.data() + view.size();
}

std::string ComponentBaseName(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    // The dot is searched after the folders are cut off, so a dot in a folder name does no harm.
    // "comps/lens.v2.obj" gives "lens.v2", and a name without a dot stays whole.
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos)
        path = path.substr(0, dot);
    return std::string(path);
}

bool IsHeadTypeAllowed(std::string_view allowedHeads, const std::optional<std::string>& productNumber)
{
    if (allowedHeads.empty() || !productNumber)
        return true;
    // This is a plain substring search, so an empty product number is found too and accepted.
    return allowedHeads.find(*productNumber) != std::string_view::npos;
}

std::vector<std::string> ParseDirAnswer(std::string_view answer)
{
    std::vector<std::string> names;
    if (answer.empty() || answer.front() == '0')
        return names;
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start <= answer.size()) {
        std::size_t end = answer.find(':', start);
        if (end == std::string_view::npos)
            end = answer.size();
        fields.push_back(answer.substr(start, end - start));
        start = end + 1;
    }
    long long count = 0;
    std::from_chars(fields[0].data(), fields[0].data() + fields[0].size(), count);
    // Empty fields are skipped without using up the count: "2:a.obj:b.obj:" gives two names and
    // "5:a.obj:b.obj" also two. A first field that is no number leaves the count at 0 and gives
    // none.
    for (std::size_t i = 1; i < fields.size() && static_cast<long long>(names.size()) < count; ++i)
        if (!fields[i].empty())
            names.emplace_back(fields[i]);
    return names;
}

std::string ReadLensFileCommand(std::string_view name)
{
    return "ReadFile:./comps/" + std::string(name) + ":1:";
}

}  // namespace qx::config

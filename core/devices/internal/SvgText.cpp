/*
 * Builds SVG text by appending to a string the caller owns, so pieces can be chained without
 * temporary documents. Attribute text runs through NextChar one character at a time, and each
 * result is written as an entity, a plain ASCII character or a numeric reference.
 */
#include "core/devices/internal/SvgText.h"

#include "core/persist/NumberText.h"

#include <charconv>

namespace qx::devices {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Writes the code in decimal: é (U+00E9) becomes &#233;.
void AppendReference(std::string& out, char32_t code)
{
    out += "&#";
    AppendInt(out, static_cast<int64_t>(code));
    out += ';';
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Decodes one character at text[i], advancing i; broken sequences give the
// replacement character and consume one byte.
char32_t NextChar(std::string_view text, std::size_t& i)
{
    // Read as unsigned, because plain char may be negative and would break the range tests. For
    // the bytes C3 A9 the lead gives 3, and (3 << 6) | 0x29 gives 0xE9.
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // Tested before the loop reads ahead. A text ending in E2 82 yields two replacement
    // characters, one for each byte.
    if (i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, such as C0 AF for a slash, as well as surrogates and codes above the
    // Unicode range.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += length;
    return code;
}

}  // namespace

void AppendInt(std::string& out, int64_t value)
{
    // The longest int64_t takes 20 characters with its sign. to_chars writes no terminator, so the
    // length comes from result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFixed4(std::string& out, double value)
{
    out += qx::FormatFixed(value, 4);
}

void AppendAttributeText(std::string& out, std::string_view utf8)
{
    std::size_t i = 0;
    while (i < utf8.size()) {
        // NextChar advances i by at least one byte, so the loop ends on broken input too.
        const char32_t c = NextChar(utf8, i);
        switch (c) {
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '&': out += "&amp;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        default: break;
        }
        // DEL and the control characters miss this range. A line feed becomes &#10;, which an XML
        // reader keeps where a raw one in an attribute would turn into a space; 0x01 becomes
        // &#65533;.
        if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else
            AppendReference(out, IsXmlChar(c) ? c : kReplacement);
    }
}

}  // namespace qx::devices

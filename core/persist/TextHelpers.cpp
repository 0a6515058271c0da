/*
 * Stateless text helpers: UTF conversions that turn failure into an empty string, checks and
 * escaping for file names, and list and label formatting. The file-name and list functions look at
 * single bytes, which suits UTF-8 because ASCII characters do not occur inside its multi-byte
 * sequences.
 */
#include "core/persist/TextHelpers.h"

#include <charconv>

#include "core/persist/AsciiChars.h"
#include "core/persist/Utf.h"

std::u16string Utf8ToCStringW(std::string_view utf8)
{
    return Utf8ToWide(utf8).value_or(std::u16string());
}

std::string CStringWToUtf8(std::u16string_view utf16)
{
    return WideToUtf8(utf16).value_or(std::string());
}

bool IsAsciiText(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool EncodeFileName(std::string& text)
{
    // One pass gives the same text as replacing "%" first and then each other
    // character in turn: no replacement is looked at again.
    std::string out;
    out.reserve(text.size());
    bool changed = false;
    for (char c : text) {
        const char* code = nullptr;
        switch (c) {
        case '%': code = "%25"; break;
        case '|': code = "%7C"; break;
        case '<': code = "%3C"; break;
        case '>': code = "%3E"; break;
        case '\\': code = "%5C"; break;
        case '/': code = "%2F"; break;
        case '"': code = "%22"; break;
        case '?': code = "%3F"; break;
        case ':': code = "%3A"; break;
        default: break;
        }
        // Output goes to a separate string, so an inserted "%" is not escaped again: "50%/a"
        // becomes "50%25%2Fa".
        if (code) {
            out += code;
            changed = true;
        } else {
            out += c;
        }
    }
    if (changed)
        text = std::move(out);
    return changed;
}

bool HasInvalidFileNameChar(std::string_view text)
{
    return text.find_first_of("|\"<>/\\:?*") != std::string_view::npos;
}

std::vector<std::string> SplitTextToList(std::string_view text)
{
    std::vector<std::string> parts;
    size_t colon;
    // Each round cuts the text behind the colon found, so "::" gives two empty parts and a text
    // without a colon gives none.
    while ((colon = text.find(':')) != std::string_view::npos) {
        parts.emplace_back(text.substr(0, colon));
        text.remove_prefix(colon + 1);
    }
    return parts;
}

void StripParenthesisSuffix(std::string& text)
{
    size_t open = text.rfind('(');
    if (open == std::string::npos)
        return;
    std::string_view head = qx::TrimSpace(std::string_view(text).substr(0, open));
    // head may still point into text, so it is copied to a new string before text is overwritten.
    text = std::string(head);
}

void AppendCountColumn(std::u16string& text, int count)
{
    // A 32-bit int takes at most 11 characters with its sign, so to_chars has room and ec needs no
    // check.
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, count);
    text += u"\t(";
    for (const char* p = digits; p != end; ++p)
        text += static_cast<char16_t>(*p);
    text += u") ";
}

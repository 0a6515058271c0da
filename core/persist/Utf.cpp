/*
 * Converts strictly between UTF-8 and UTF-16: a malformed sequence ends the conversion with
 * failure instead of yielding a replacement character. DecodeUtf8 and EncodeUtf8 do the work one
 * code point at a time, and the Utf8ToWide and WideToUtf8 overloads wrap them, turning null, empty
 * or invalid input into nullopt.
 */
#include "core/persist/Utf.h"

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Expects a code point of at most 0x10FFFF. For 0x1F600 the rest after subtracting is 0xF600: its
// upper bits 0x3D give 0xD83D, its lower ten bits 0x200 give 0xDE00.
void AppendUtf16(char32_t cp, std::u16string& out)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

// On false, out holds what was decoded before the error, so its content counts only after true.
bool qx::DecodeUtf8(std::string_view utf8, std::u16string& out)
{
    out.clear();
    // A UTF-8 byte yields at most one UTF-16 unit, so this is enough for the whole result.
    out.reserve(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        int length;
        char32_t cp;
        char32_t min;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, cp = lead & 0x1F, min = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, cp = lead & 0x0F, min = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, cp = lead & 0x07, min = 0x10000;
        } else {
            return false;  // stray continuation byte, C0/C1 overlong lead or F5..FF
        }
        // Checked before the continuation bytes are read, so a sequence cut off at the end is not
        // read past.
        if (n - i < static_cast<std::size_t>(length))
            return false;
        for (int k = 1; k < length; ++k) {
            if (!IsContinuation(p[i + k]))
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // The lead byte alone does not rule these out: E0 80 80 gives 0, below the three-byte
        // minimum, ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives 0x110000.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        AppendUtf16(cp, out);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

bool qx::EncodeUtf8(std::u16string_view utf16, std::string& out)
{
    out.clear();
    // Only a lower bound: one unit can take three bytes, and the string grows as needed.
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF)
                return false;  // high surrogate without its low half
            // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;  // low surrogate on its own
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

std::optional<std::u16string> Utf8ToWide(const char* utf8)
{
    // Building a string_view from a null pointer is undefined behaviour, so null is answered
    // first.
    if (!utf8)
        return std::nullopt;
    return Utf8ToWide(std::string_view(utf8));
}

std::optional<std::u16string> Utf8ToWide(std::string_view utf8)
{
    std::u16string out;
    if (utf8.empty() || !qx::DecodeUtf8(utf8, out))
        return std::nullopt;
    return out;
}

std::optional<std::string> WideToUtf8(const char16_t* utf16)
{
    if (!utf16)
        return std::nullopt;
    return WideToUtf8(std::u16string_view(utf16));
}

std::optional<std::string> WideToUtf8(std::u16string_view utf16)
{
    std::string out;
    if (utf16.empty() || !qx::EncodeUtf8(utf16, out))
        return std::nullopt;
    return out;
}

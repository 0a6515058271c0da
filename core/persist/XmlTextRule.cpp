/*
 * Decides once for the whole text whether it is UTF-8, then copies bytewise; one bad sequence
 * turns all its high bytes into Latin-1.
 */
#include "core/persist/XmlTextRule.h"

#include "core/persist/Utf.h"
#include "core/persist/XmlChars.h"

namespace qx {

bool IsXmlUtf8(std::string_view text)
{
    std::u16string wide;
    return DecodeUtf8(text, wide) && wide.find_first_of(u"\uFFFE\uFFFF") == std::u16string::npos;
}

std::string ToXmlText(std::string_view text)
{
    const bool utf8 = IsXmlUtf8(text);
    std::string out;
    // Only a guess: a Latin-1 byte doubles and a control triples, so the string may still grow.
    out.reserve(text.size() + text.size() / 4);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsNonXmlByte(c)) {
            out += "\xEF\xBF\xBD";
        } else if (!utf8 && c >= 0x80) {
            // 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += ch;
        }
    }
    return out;
}

std::string ToXmlText(const char* text) { return text ? ToXmlText(std::string_view(text)) : std::string(); }

}  // namespace qx

#pragma once
// What XML 1.0 can carry in a text or attribute value. Every text that goes into
// a document (element reader, data-tree builders) is checked by this one rule.
#include <cstddef>
#include <string_view>

namespace qx {

// The C0 controls other than tab, line feed and carriage return (NUL among them):
// no XML document can hold them, not even as character references.
constexpr bool IsNonXmlByte(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// The offset of the first byte of the text that XML cannot hold, or npos. The
// text's bytes above 0x7F are not judged here (UTF-8 or Latin-1 alike).
constexpr std::size_t FindNonXmlByte(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (IsNonXmlByte(static_cast<unsigned char>(text[i])))
            return i;
    return std::string_view::npos;
}

constexpr bool IsXmlText(std::string_view text) { return FindNonXmlByte(text) == std::string_view::npos; }

}  // namespace qx

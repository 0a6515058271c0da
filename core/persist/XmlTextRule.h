#pragma once
#include <string>
#include <string_view>

// The one rule by which outside text (template texts, database names, prompt texts,
// controller values) goes into an XML document: strict UTF-8 as an XML parser reads
// it back is kept; any other text is taken as Latin-1, so no byte is lost; the
// controls XML cannot hold (qx::IsNonXmlByte) become U+FFFD. The result is always
// text a document can carry.
namespace qx {

// Valid UTF-8 (no overlong forms, surrogates or code points above U+10FFFF)
// without U+FFFE or U+FFFF.
bool IsXmlUtf8(std::string_view text);

std::string ToXmlText(std::string_view text);
// Empty for null.
std::string ToXmlText(const char* text);

}  // namespace qx

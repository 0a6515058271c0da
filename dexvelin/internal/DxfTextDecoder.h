#pragma once
#include <string>
#include <string_view>

namespace qx::dexvelin {

// Turns the bytes of DXF text values into Unicode: drawings from "AC1021" on are UTF-8, older
// ones are in the code page their header names ("$DWGCODEPAGE", e.g. "ANSI_1252"; Windows
// 1252 when it names none or one this system lacks). Bytes that do not decode become U+FFFD.
class DxfTextDecoder {
public:
    DxfTextDecoder(const std::string& acadVersion, const std::string& codePage);
    ~DxfTextDecoder();
    DxfTextDecoder(const DxfTextDecoder&) = delete;
    DxfTextDecoder& operator=(const DxfTextDecoder&) = delete;

    std::string ToUtf8(std::string_view bytes);
    std::u16string Utf8ToUtf16(std::string_view utf8);

    // The iconv name of a DXF code page name; empty when it is not one.
    static std::string CharsetOfCodePage(const std::string& codePage);

private:
    void* m_toUtf8 = nullptr;   // iconv handle; null for UTF-8 drawings
    void* m_toUtf16 = nullptr;
};

// Number of characters (code points) of a UTF-16 text.
std::size_t CharacterCount(const std::u16string& text);

}  // namespace qx::dexvelin

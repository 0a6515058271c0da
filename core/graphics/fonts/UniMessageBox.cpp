/*
 * Passes text on as UTF-8, re-encoding it byte by byte first when it does not decode.
 */
#include "core/graphics/fonts/UniMessageBox.h"

#include "core/persist/MessageSink.h"
#include "core/persist/Utf.h"

#include <string>

int UniMessageBoxA(const char* text, unsigned type)
{
    const std::string_view bytes = text ? std::string_view(text) : std::string_view();
    if (Utf8ToWide(bytes))
        return qx::ShowMessage(bytes, type);
    std::string utf8;
    for (const unsigned char c : bytes) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // 0xE9 becomes 0xC3 0xA9; two bytes are enough for 0x80 to 0xFF.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return qx::ShowMessage(utf8, type);
}

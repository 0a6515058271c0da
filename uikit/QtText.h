#pragma once
#include <QString>
#include <string>
#include <string_view>

// Text crosses between the program's UTF-8 and Qt's UTF-16 here and nowhere else.

namespace qx::ui {

// UTF-8 to QString; text that is not valid UTF-8 gives an empty string, never a
// half-converted one.
QString ToQString(std::string_view utf8);

// QString to UTF-8.
std::string ToUtf8(const QString& text);

// UTF-16 without conversion.
QString ToQString(std::u16string_view utf16);
std::u16string ToU16(const QString& text);

}  // namespace qx::ui

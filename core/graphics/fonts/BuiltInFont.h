#pragma once
// The built-in stroke font every new database gets.
#include <memory>

class CCFont;
class CPerDatabase;

namespace qx {

// The name of the built-in stroke font.
inline constexpr const char* kBuiltInFontName = "STAND-1L";

// A new built-in stroke font on database (not inserted): a glyph of straight segments
// for every printable ASCII code.
std::unique_ptr<CCFont> MakeBuiltInFont(CPerDatabase& database);

}  // namespace qx

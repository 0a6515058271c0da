#pragma once
// The stroke font "STAND-1L" a new database starts with: Hershey's simplex roman (Debian's
// hershey-fonts-data, read into the program when it is built), every printable ASCII
// character, the Latin-1 letters and signs, and the dashes, quotes and letters of Western
// European text beyond Latin-1 (composed from Hershey's glyphs and accents of our own).
// A text's height is the height of its capitals.
#include <memory>
#include <string>
#include <vector>

class CCFont;
class CPerDatabase;

namespace qx {

// Cell height and baseline (top of the cell to the baseline). A text's height stands for
// 0.6 of the cell, as for every stroke font read from a file: the capitals' 840 units.
inline constexpr int kBuiltinFontCellHeight = 1400;
inline constexpr int kBuiltinFontBaseline = 1040;

// A loaded font on database (not inserted), built exactly as it reads back from its own
// file. Null only when the built-in data does not read (error says why).
std::unique_ptr<CCFont> MakeBuiltinStrokeFont(CPerDatabase* database, std::string* error = nullptr);

// The codes it has glyphs for, ascending.
std::vector<int> BuiltinStrokeFontCodes();

}  // namespace qx

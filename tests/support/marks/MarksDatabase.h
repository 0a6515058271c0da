#pragma once
// The objects every template the generator writes and every corpus text build against:
// the program's own stroke font "STAND-1L" (glyphs of their own widths, so that a glyph
// moved or swapped shows), the vector logos "lg" (2000 x 1000, the fuzz corpora's) and
// "LOGO1" (3000 x 1200), and a parameter set "P1" with eight levels. Free of gtest.
class CPerDatabase;

namespace qx::test {

// The parameter set's levels: PARAMETER(1) to PARAMETER(kMarksParameterLevels) select one.
inline constexpr int kMarksParameterLevels = 8;

// Puts them into the database: a font "STAND-1L" there is replaced, the logos are added
// where missing, "P1" gets its levels (made when missing). False when the database
// refused one of them.
bool AddMarksObjects(CPerDatabase& database);

// A database of its own holding them, made once per process and kept.
CPerDatabase& MarksDatabase();

}  // namespace qx::test

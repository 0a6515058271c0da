#pragma once
// The built-in content of a new database file.
#include "core/graphics/fonts/BuiltinStrokeFont.h"

#include <string>

class CPerDatabase;

namespace qx {

// The name of the built-in stroke font.
inline constexpr const char* kDefaultFontName = kBuiltInFontName;

// Adds the built-in content to database: the stroke font "STAND-1L" under "Font" and
// the parameter set "Paper" (parameters of class "CNdYAGParameter", one index level with
// the delivered values of core/model/DeliveredParameterSet.h)
// under "PSet"; the font is stamped with the current time and the database's next
// change count. False (error tells why) when the database refuses an entry.
bool FillDefaultDatabase(CPerDatabase& database, std::string* error = nullptr);

}  // namespace qx

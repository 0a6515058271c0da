#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "client/api/QuorvantixTypes.h"

namespace qx::client {

// Readers of the list replies (object names, dependencies, variable lists). Each checks the
// whole reply before anything is returned: a count that is not a 16-bit decimal gives
// protNonNumericErrorCode, a list with fewer parts than the count protMissingCharacters; the
// output is then left empty. Nothing is read past the list, and no allocation follows a count
// that the list does not back.
int32_t ParseListCount(const std::string& text, int16_t& count);
// Names joined by ":"; entry j of `names` (1-based, element 0 unused) is name j.
int32_t ParseNameList(const std::string& countText, const std::string& list, std::vector<std::string>& names,
                      int16_t& count);
// Variables: type keyword, name, then length and value (prompt), value (serial) or value and
// unit keyword (others). A leading ":" is dropped. A prompt's value takes further parts, joined
// by ":", until its length in characters reaches the given length. 1-based like the names.
int32_t ParseVarList(const std::string& countText, const std::string& list, std::vector<varType>& vars,
                     int16_t& count);

}  // namespace qx::client

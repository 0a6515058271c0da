#pragma once
#include <string_view>

namespace qx {

// Layer script files live in <custom scripts folder>/<uid>/<Kind>Script.<ext>, with
// the uid taken from the template text and the extension from the database. Both
// are checked before any path is made from them.

// 1 to 37 characters of A-Z, a-z, 0-9, '_' and '-'.
bool IsSafeScriptUid(std::string_view uid);
// Letters, digits and '_' only (may be empty): no separator, no "..".
bool IsSafeScriptExtension(std::string_view extension);

}  // namespace qx

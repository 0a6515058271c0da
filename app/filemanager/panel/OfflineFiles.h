#pragma once
#include <string>
#include <string_view>

namespace qx::filemanager {

// The own file of a font ("<name>.fn.gz") or logo ("<name>.lgo.gz") of a database file in
// its folder. Empty for any other category, an empty folder, and for a name that is empty,
// "." or "..", or holds a path separator ('/' or '\'): such a name never leads out of the
// folder, so nothing outside it is ever read, replaced or deleted.
std::string OfflineFilePath(std::string_view folder, std::string_view category, std::string_view name);

}  // namespace qx::filemanager

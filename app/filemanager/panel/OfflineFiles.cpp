/*
 * Turns a category and an entry name into a file path: "/data", "Logo" and "a" give
 * "/data/a.lgo.gz".
 */
#include "app/filemanager/panel/OfflineFiles.h"

namespace qx::filemanager {

std::string OfflineFilePath(std::string_view folder, std::string_view category, std::string_view name)
{
    const char* extension = category == "Logo" ? ".lgo.gz" : category == "Font" ? ".fn.gz" : nullptr;
    // A NUL is refused too: C file calls would end the path there and lose the extension.
    if (!extension || folder.empty() || name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return {};
    std::string path(folder);
    if (path.back() != '/')
        path += '/';
    return path.append(name).append(extension);
}

}  // namespace qx::filemanager

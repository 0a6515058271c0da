/*
 * Looks up component files by the "NAME" stored inside them rather than by file name. The given
 * text is first turned into a component name, then the folder's files are compared with it in
 * sorted order.
 */
#include "core/model/ComponentFiles.h"

#include "core/model/CKeyValueFile.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace qx::model {

namespace fs = std::filesystem;

namespace {

// A name of a file directly inside a folder: no folder part, no way up.
bool IsPlainFileName(const std::string& name)
{
    // Both separators are refused on every platform.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name != "." && name != "..";
}

}  // namespace

std::string WantedComponentName(const std::string& folder, const std::string& n, ComponentPaths paths)
{
    std::error_code ec;
    std::string path;
    if (paths == ComponentPaths::Any && !n.empty() && fs::is_regular_file(n, ec))
        path = n;
    else if (IsPlainFileName(n) && !folder.empty() && fs::is_regular_file(fs::path(folder) / n, ec))
        path = (fs::path(folder) / n).string();
    if (path.empty())
        return n;
    CKeyValueFile named;
    if (!named.Read(path.c_str()))
        return n;
    // A readable file without a "NAME" gives an empty text, not n.
    return named.GetValue("NAME").value_or("");
}

bool FindComponentFile(const std::string& folder, std::string_view extension, const std::string& n,
                       const std::function<bool(const CKeyValueFile&)>& take, ComponentPaths paths)
{
    const std::string wanted = WantedComponentName(folder, n, paths);
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error code, a missing folder gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == extension && entry.is_regular_file(ec))
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting makes the choice among files of equal "NAME"
    // repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        CKeyValueFile file;
        // The callback sees matching files only, and its false moves the search on to the next
        // one.
        if (file.Read(path.c_str()) && file.GetValue("NAME").value_or("") == wanted && take(file))
            return true;
    }
    return false;
}

}  // namespace qx::model

/*
 * Sorts the path text of a job into drive paths, which are rebuilt under the data root, and
 * others, which are only normalized.
 */
#include "jobrix/JobPaths.h"

#include <filesystem>

#include "core/persist/PathHelpers.h"

namespace qx::jobrix {

std::string MapJobPath(std::string_view written, bool* underDataRoot) {
    std::string path = qx::NormalizePath(written);
    // "c:\a\b" is "c:/a/b" by now; "c:a" has no slash after the colon and does not count.
    const bool drive = path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                       path[1] == ':' && path[2] == '/';
    // Tests the raw text, since "/a" must not pass for "\a".
    const bool driveRoot = !drive && written.size() >= 2 && written[0] == '\\' && written[1] != '\\';
    if (underDataRoot) *underDataRoot = drive || driveRoot;
    if (!drive && !driveRoot) return path;
    // The drive's folders stay inside the stand-in folder: ".." cannot climb out of it.
    std::filesystem::path rest = std::filesystem::path(path.substr(drive ? 3 : 1)).lexically_normal();
    std::filesystem::path inside;
    for (const auto& part : rest)
        if (part != ".." && part != "/" && !part.empty()) inside /= part;
    return qx::GetDataRoot() + "/jobrix/" + inside.string();
}

}  // namespace qx::jobrix

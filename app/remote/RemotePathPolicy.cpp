/*
 * Turns a path sent by a peer into a resolved path and hands it back only when it lies under one
 * of the configured roots. The constructor resolves the roots once; the queries then normalise and
 * resolve each incoming path and compare it with that list. Writable goes through Folder, because
 * a file yet to be created has no real path of its own. Each refusal is an empty optional that
 * carries no reason.
 */
#include "app/remote/RemotePathPolicy.h"

#include <climits>
#include <cstdlib>

#include <sys/stat.h>

#include "app/remote/CommandV1.h"
#include "app/remote/RemoteSettings.h"
#include "core/persist/PathHelpers.h"

namespace qx::remote {

namespace {

std::optional<std::string> RealPath(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    // With a null buffer realpath allocates the result itself, so it must be copied and then
    // released with free.
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// The folder and last component of a normalised path; none for a path ending in '/',
// "." or "..".
std::optional<std::pair<std::string, std::string>> SplitLast(const std::string& path)
{
    // "x" splits into "." and "x", "/x" into "/" and "x", "/a/b" into "/a" and "b".
    const std::size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    return std::make_pair(std::move(folder), std::move(name));
}

}  // namespace

RemotePathPolicy::RemotePathPolicy(const std::vector<std::string>& roots)
{
    for (const std::string& root : roots) {
        // A root that does not resolve is dropped; with no root left, IsUnderRoot refuses all
        // paths.
        if (auto resolved = RealPath(NormalizePath(root)))
            m_Roots.push_back(*resolved);
    }
}

RemotePathPolicy::RemotePathPolicy(const RemoteSettings& settings) : RemotePathPolicy(settings.pathRoots) {}

bool RemotePathPolicy::IsUnderRoot(const std::string& resolved) const
{
    for (const std::string& root : m_Roots) {
        // The root "/" already ends in a slash, so the boundary test below would look for a second
        // one and refuse "/etc".
        if (root == "/")
            return true;
        // The prefix must end where a component ends: for the root "/home/a", "/home/a/x" has '/'
        // at index 7 and passes, while "/home/ab" has 'b' there and fails.
        if (resolved.compare(0, root.size(), root) == 0 &&
            (resolved.size() == root.size() || resolved[root.size()] == '/'))
            return true;
    }
    return false;
}

std::optional<std::string> RemotePathPolicy::Folder(std::string_view path) const
{
    auto resolved = RealPath(NormalizePath(path));
    struct stat info {};
    if (!resolved || ::stat(resolved->c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !IsUnderRoot(*resolved))
        return std::nullopt;
    return resolved;
}

std::optional<std::string> RemotePathPolicy::Readable(std::string_view path) const
{
    auto resolved = RealPath(NormalizePath(path));
    if (!resolved || !IsUnderRoot(*resolved) || !CommandV1::FileExists(resolved->c_str()))
        return std::nullopt;
    return resolved;
}

std::optional<std::string> RemotePathPolicy::Writable(std::string_view path) const
{
    const auto parts = SplitLast(NormalizePath(path));
    if (!parts)
        return std::nullopt;
    const auto folder = Folder(parts->first);
    if (!folder)
        return std::nullopt;
    // The last component is appended unresolved, so that lstat examines a link itself and not its
    // target.
    std::string full = *folder == "/" ? "/" + parts->second : *folder + "/" + parts->second;
    struct stat info {};
    // Only a regular file may be replaced: a link, a folder, a named pipe (whose opening
    // would block the server) or a device is refused.
    if (::lstat(full.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return std::nullopt;
    return full;
}

}  // namespace qx::remote

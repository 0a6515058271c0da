/*
 * Builds the paths of the folders the program writes to, creates and empties those folders, and
 * keeps one integer in a small file. The data root is worked out anew on each call, from a
 * process-wide override or else the XDG setting, so a change of root reaches later calls but not
 * paths already handed out. The temp folder hangs off that root and the threshold file off the
 * temp folder, so even reading the threshold may create folders. Failures come back as false or 0.
 */
#include "core/persist/PathHelpers.h"

#include <cerrno>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "core/persist/AsciiChars.h"
#include "core/persist/TextHelpers.h"
#include "platform/process/Process.h"
#include "platform/sys/XdgFolders.h"

namespace {

// Function-local, like the string below, so it is constructed on first use, even when a static
// initialiser elsewhere calls in.
std::mutex& RootMutex()
{
    static std::mutex m;
    return m;
}

// Hold RootMutex around every use; empty means no override.
std::string& RootOverride()
{
    static std::string root;
    return root;
}

bool IsDirectory(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p of a whole folder path.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty() || IsDirectory(folder))
        return true;
    size_t pos = 0;
    while (true) {
        // The search starts one past the last separator, which also skips a leading '/': "/a/b"
        // makes "/a", then "/a/b".
        pos = folder.find('/', pos + 1);
        std::string part = folder.substr(0, pos);
        if (!part.empty() && mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (pos == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the result is checked
    // once more.
    return IsDirectory(folder);
}

// Empties the folder open at fd (which this call closes). Entries beginning with
// '.' stay; links are unlinked, never followed; folders are opened relative to
// their parent without following links, so a folder swapped for a link midway is
// not entered either.
void EmptyFolderAt(int fd)
{
    // On success the stream owns fd, and closedir ends both; only the failure path closes fd
    // itself.
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (dirent* e = readdir(dir)) {
        // This also skips "." and "..", without which the recursion would never end or would climb
        // out of the folder.
        if (e->d_name[0] == '.')
            continue;
        struct stat st {};
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            int sub = openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0)
                EmptyFolderAt(sub);
            unlinkat(fd, e->d_name, AT_REMOVEDIR);  // fails, harmlessly, when '.' entries stay
        } else {
            unlinkat(fd, e->d_name, 0);
        }
    }
    closedir(dir);
}

}  // namespace

namespace qx {

std::string GetDataRoot()
{
    {
        // The lock covers the copy into the return value and is released before the environment is
        // consulted.
        std::lock_guard<std::mutex> lock(RootMutex());
        if (!RootOverride().empty())
            return RootOverride();
    }
    return platform::XdgFolder("XDG_DATA_HOME", ".local/share") + "/quorvantix";
}

void SetDataRoot(std::string folder)
{
    folder = NormalizePath(folder);
    // Runs after the separators are unified, so "/data\" ends as "/data"; a lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::lock_guard<std::mutex> lock(RootMutex());
    RootOverride() = std::move(folder);
}

std::string NormalizePath(std::string_view path)
{
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

bool ReadThreshold(int& value)
{
    std::string path;
    if (!GetThresholdIniPath(path))
        return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[64];
    ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    // A full buffer may mean a longer file, so at most 63 bytes are accepted.
    if (n <= 0 || n == static_cast<ssize_t>(sizeof buf))
        return false;
    std::string_view text = TrimSpace(std::string_view(buf, static_cast<size_t>(n)));
    int parsed = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The number must fill the trimmed text: "12 34", an empty text and a value too large for int
    // all fail, and value stays untouched.
    if (ec != std::errc() || end != text.data() + text.size())
        return false;
    value = parsed;
    return true;
}

}  // namespace qx

std::string GetModuleDirectory() { return qx::platform::GetExecutableDirectory(); }

int GetProgramDirectory(std::string& out)
{
    out = GetModuleDirectory();
    return out.empty() ? 0 : 1;
}

int GetTempDirectory(std::string& out)
{
    std::string folder = qx::GetDataRoot() + "/temp";
    if (!MakeFolders(folder))
        return 0;
    out = std::move(folder);
    return 1;
}

std::string GetCustomScriptsDirectory() { return qx::GetDataRoot() + "/customscripts"; }

bool CreateFolderOfFile(std::string_view path)
{
    std::string p = qx::NormalizePath(path);
    size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return true;
    if (slash == 0)
        return true;  // the root folder
    return MakeFolders(p.substr(0, slash));
}

bool EnsureDirectoryExists(std::string_view path)
{
    std::string p = qx::NormalizePath(path);
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p.empty())
        return false;
    struct stat st {};
    if (stat(p.c_str(), &st) == 0)
        return true;
    // Another process may create the folder between stat and mkdir; EEXIST then counts as success
    // if a folder is there.
    return mkdir(p.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(p));
}

int DeleteDirectoryContents(std::string_view folder)
{
    std::string p = qx::NormalizePath(folder);
    if (p.empty())
        return 0;
    int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    // Takes over fd, so there is no close here. Entries that could not be deleted do not change
    // the result.
    EmptyFolderAt(fd);
    return 1;
}

bool FileExistsW(std::u16string_view path)
{
    std::string p = qx::NormalizePath(CStringWToUtf8(path));
    struct stat st {};
    return !p.empty() && stat(p.c_str(), &st) == 0;
}

int GetThresholdIniPath(std::string& out)
{
    std::string temp;
    if (!GetTempDirectory(temp))
        return 0;
    out = temp + "/threshold.ini";
    return 1;
}

bool WriteThreshold(int value)
{
    std::string path;
    if (!GetThresholdIniPath(path))
        return false;
    char digits[16];
    // The longest int, "-2147483648", has 11 characters, so 16 always suffice and ec needs no
    // check.
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    const size_t len = static_cast<size_t>(end - digits);
    // Written beside and renamed over, so a reader never sees half a number.
    std::string tmp = path + ".XXXXXX";
    // Fills in the X's in place, so from here tmp holds the real name that rename and unlink need.
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write(fd, digits, len) == static_cast<ssize_t>(len);
    // close comes first in the expression so that it runs even after a failed write; its own error
    // also counts.
    ok = (close(fd) == 0) && ok;
    if (ok)
        ok = rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(tmp.c_str());
    return ok;
}

// SetDataRoot has no effect on this folder.
std::string qx::GetConfigRoot()
{
    return qx::platform::XdgFolder("XDG_CONFIG_HOME", ".config") + "/quorvantix";
}

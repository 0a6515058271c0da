#include "platform/sys/IniProfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/process/Process.h"
#include "platform/sys/XdgFolders.h"
#include "platform/sys/internal/IniText.h"

namespace qx::platform {

namespace {

// The temporary files this process is writing now, for the way out (RemoveUnfinishedWrites).
std::mutex g_writesMutex;
std::vector<std::string> g_writes;

// "<file name>.XXXXXX" as mkostemp makes it.
bool IsTemporaryOf(std::string_view entry, std::string_view fileName)
{
    if (entry.size() != fileName.size() + 7 || entry.substr(0, fileName.size()) != fileName ||
        entry[fileName.size()] != '.')
        return false;
    const std::string_view tail = entry.substr(fileName.size() + 1);
    return std::all_of(tail.begin(), tail.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

bool SameFile(int fd, const std::string& path)
{
    struct stat byFd {}, byName {};
    return ::fstat(fd, &byFd) == 0 && ::lstat(path.c_str(), &byName) == 0 && byFd.st_dev == byName.st_dev &&
           byFd.st_ino == byName.st_ino;
}

}  // namespace

IniProfile::IniProfile(std::string path) : m_path(std::move(path))
{
    RemoveStaleTemporaries(m_path);
}

void IniProfile::RemoveStaleTemporaries(const std::string& path)
{
    const std::filesystem::path target(path);
    const std::string fileName = target.filename().string();
    const std::string folder = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir))
        if (IsTemporaryOf(entry->d_name, fileName))
            candidates.push_back(folder + "/" + entry->d_name);
    ::closedir(dir);
    for (const std::string& candidate : candidates) {
        // A writer holds its temporary file locked until it is renamed: one that can be
        // locked belongs to a write that was cut short (the process killed).
        const int fd = ::open(candidate.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && SameFile(fd, candidate))
            ::unlink(candidate.c_str());
        ::close(fd);
    }
}

void IniProfile::RemoveUnfinishedWrites()
{
    std::lock_guard lock(g_writesMutex);
    for (const std::string& temp : g_writes)
        ::unlink(temp.c_str());
    g_writes.clear();
}

std::string IniProfile::PathFor(std::string_view key, std::string_view program)
{
    return XdgFolder("XDG_CONFIG_HOME", ".config") + "/quorvantix/" + std::string(key) + "/" +
           std::string(program) + ".ini";
}

std::string IniProfile::PathForThisProgram(std::string_view key)
{
    std::string exe = GetExecutablePath();
    size_t slash = exe.rfind('/');
    std::string program = slash == std::string::npos ? exe : exe.substr(slash + 1);
    if (program.empty())
        program = "quorvantix";
    return PathFor(key, program);
}

IniProfile::Stamp IniProfile::StampOf(const struct stat& st)
{
    IniProfile::Stamp stamp;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<long long>(st.st_size);
    stamp.seconds = static_cast<long long>(st.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<long long>(st.st_mtim.tv_nsec);
    stamp.changeSeconds = static_cast<long long>(st.st_ctim.tv_sec);
    stamp.changeNanoseconds = static_cast<long long>(st.st_ctim.tv_nsec);
    return stamp;
}

bool IniProfile::LoadFile(std::string& text) const
{
    text.clear();
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool IniProfile::WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool IniProfile::SaveFile(const std::string& text)
{
    std::error_code ec;
    std::filesystem::path target(m_path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    std::string temp;
    int fd = -1;
    // Locked as soon as it exists, so that the sweep of another start leaves it alone; one
    // swept between its making and its lock is made again.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        temp = m_path + ".XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX) != 0 || !SameFile(fd, temp)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return false;
    {
        std::lock_guard lock(g_writesMutex);
        g_writes.push_back(temp);
    }
    struct stat old {};
    if (::stat(m_path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    // Renamed while still open and locked: the lock keeps a sweep off until the name is gone.
    const bool ok = WriteAll(fd, text) && ::fsync(fd) == 0 && ::rename(temp.c_str(), m_path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    {
        std::lock_guard lock(g_writesMutex);
        const auto it = std::find(g_writes.begin(), g_writes.end(), temp);
        if (it != g_writes.end())
            g_writes.erase(it);
    }
    ::close(fd);
    return ok;
}

struct IniProfile::Cached {
    Stamp stamp;
    internal::IniText ini;
};

int IniProfile::GetLoadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_iLoads;
}

std::optional<std::string> IniProfile::Read(std::string_view section, std::string_view entry) const
{
    std::lock_guard lock(m_mutex);
    struct stat st {};
    if (::stat(m_path.c_str(), &st) != 0) {
        m_cache.reset();
        return std::nullopt;  // a missing file holds no entries; an unreadable one gives the defaults
    }
    const Stamp stamp = StampOf(st);
    if (!m_cache || !(m_cache->stamp == stamp)) {
        m_cache.reset();
        std::string text;
        ++m_iLoads;
        if (!LoadFile(text))
            return std::nullopt;
        // A file replaced between the look and the read is read again next time:
        // its stamp no longer matches.
        m_cache = std::make_shared<const Cached>(Cached{stamp, internal::IniText(text)});
    }
    return m_cache->ini.Get(section, entry);
}

bool IniProfile::Write(std::string_view section, std::string_view entry, std::optional<std::string_view> value)
{
    std::lock_guard lock(m_mutex);
    std::string text;
    if (!LoadFile(text))
        return false;  // never replace a file we could not read
    internal::IniText ini(text);
    if (!ini.Put(section, entry, value))
        return false;
    std::string updated = ini.ToString();
    if (updated == text)
        return true;  // nothing to change: the file is left alone
    return SaveFile(updated);
}

}  // namespace qx::platform

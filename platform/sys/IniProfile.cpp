#include "platform/sys/IniProfile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process/Process.h"
#include "platform/sys/XdgFolders.h"
#include "platform/sys/internal/IniText.h"

namespace qx::platform {

IniProfile::IniProfile(std::string path) : m_path(std::move(path)) {}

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
    std::string temp = m_path + ".XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat old {};
    if (::stat(m_path.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), m_path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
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

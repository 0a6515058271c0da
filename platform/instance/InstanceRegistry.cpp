/*
 * Keeps a per-user folder of entry files through which running instances of a program find each
 * other. RegisterSelf writes the entry of its process under a hidden name, locks it and renames it
 * into view; the InstanceHandle it returns holds the lock and removes the file at the end.
 * FindInstances reads the folder back and keeps an entry only if its text parses, its file is
 * locked and its pid and start time fit a live process of this user. Both go through
 * InstanceFolder, which refuses a folder that others could reach.
 */
#include "platform/instance/InstanceRegistry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::platform {

namespace {

// Upper bound of the one read that fetches an entry; its four short lines stay far below it.
constexpr size_t kMaxEntry = 4096;

bool Fail(std::string* error, const std::string& why)
{
    if (error)
        *error = why;
    return false;
}

// Folder `path` exists (made 0700 when missing), is no link, is ours and closed to others.
bool CheckFolder(const std::string& path, std::string* error)
{
    // EEXIST says only that something has this name; the checks below decide whether it may be
    // used.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(error, "cannot create " + path + ": " + std::strerror(errno));
    struct stat st {};
    // lstat looks at the name itself, so a link to a proper folder is still seen as a link and
    // refused.
    if (lstat(path.c_str(), &st) != 0)
        return Fail(error, "cannot read " + path + ": " + std::strerror(errno));
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode))
        return Fail(error, path + " is not a folder");
    if (st.st_uid != getuid())
        return Fail(error, path + " belongs to another user");
    // The mask keeps the group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and is
    // refused.
    if ((st.st_mode & 077) != 0)
        return Fail(error, path + " is open to other users");
    return true;
}

// Reads "/proc/<pid>/stat" field 22 (start time) and checks the owner of /proc/<pid>.
bool ProcessMatches(pid_t pid, unsigned long long startTime)
{
    struct stat st {};
    const std::string proc = "/proc/" + std::to_string(pid);
    if (stat(proc.c_str(), &st) != 0 || st.st_uid != getuid())
        return false;
    // ProcessStartTime gives 0 when it fails, so without the first test an entry with start time 0
    // would match a process whose time cannot be read.
    return startTime != 0 && ProcessStartTime(pid) == startTime;
}

// Writes what ParseInstanceEntry accepts. The last newline is needed, as the parser refuses a line
// without one.
std::string EntryText(pid_t pid, unsigned long long startTime)
{
    return std::string(kInstanceMarker) + "\n" + std::to_string(pid) + "\n" + kInstanceTitle + "\n" +
           std::to_string(startTime) + "\n";
}

// The number must fill the whole text: "12x", " 12", an empty text and a value too large for T all
// give false.
template <typename T>
bool Number(std::string_view text, T& value)
{
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

}  // namespace

// Splits the text into views, so nothing is copied. On false, entry may already hold the pid, when
// only the start time was bad.
bool ParseInstanceEntry(const std::string& text, InstanceEntry& entry)
{
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        if (nl == std::string_view::npos)
            return false;
        lines.push_back(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
    }
    long long pid = 0;
    // The pid is read as long long and checked against the 32-bit limit before the cast, so a
    // larger number is refused and not wrapped into some other pid. The comma expression stores it
    // and lets the chain go on.
    return lines.size() == 4 && lines[0] == kInstanceMarker && lines[2] == kInstanceTitle && Number(lines[1], pid) &&
           pid > 1 && pid <= 0x7FFFFFFF && (entry.pid = static_cast<pid_t>(pid), true) &&
           Number(lines[3], entry.startTime);
}

namespace {

// True while some open file description holds a lock on the file.
bool LockHeld(int fd)
{
    // The zeroed fields matter: length 0 covers the whole file, and the open-file-description
    // calls demand l_pid 0.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // Asks whether a write lock could be placed; the kernel sets F_UNLCK when nothing stands
    // against it. The caller's fd comes from an open of its own, so a process also sees the lock
    // of its own entry.
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

}  // namespace

unsigned long long ProcessStartTime(pid_t pid)
{
    if (pid <= 0)
        return 0;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[1024];
    ssize_t n = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (n <= 0)
        return 0;
    std::string_view text(buffer, static_cast<size_t>(n));
    // The program name in field 2 may itself hold spaces and brackets, so the last ')' marks its
    // end.
    size_t close = text.rfind(')');
    if (close == std::string_view::npos)
        return 0;
    // After ") " come field 3 (state) on; the start time is field 22.
    std::string_view rest = text.substr(close + 1);
    // Field 2 has been passed; the first word found raises the count to 3, the state.
    int field = 2;
    size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && rest[pos] == ' ')
            ++pos;
        size_t end = rest.find(' ', pos);
        if (end == std::string_view::npos)
            end = rest.size();
        if (++field == 22) {
            unsigned long long v = 0;
            return Number(rest.substr(pos, end - pos), v) ? v : 0;
        }
        pos = end;
    }
    return 0;
}

std::string InstanceFolder(std::string* error)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    // A relative value would make the folder depend on the current directory, so it falls back to
    // /tmp as an unset one does.
    if (runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/quorvantix";
    else
        folder = "/tmp/quorvantix-" + std::to_string(getuid());
    return CheckFolder(folder, error) ? folder : std::string();
}

InstanceHandle::~InstanceHandle()
{
    unlink(m_sFile.c_str());
    close(m_fd);
}

std::unique_ptr<InstanceHandle> RegisterSelf(std::string* error)
{
    const std::string folder = InstanceFolder(error);
    if (folder.empty())
        return nullptr;
    const pid_t pid = getpid();
    const std::string file = folder + "/" + std::to_string(pid) + ".instance";
    // Written and locked under a hidden name first, so that no reader meets it unlocked.
    const std::string temp = folder + "/." + std::to_string(pid) + ".new";
    // A leftover from an earlier process with the same pid would make O_EXCL fail.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        Fail(error, "cannot create " + file + ": " + std::strerror(errno));
        return nullptr;
    }
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const std::string text = EntryText(pid, ProcessStartTime(pid));
    // The lock belongs to the open file and not to its name, so it survives the rename, which also
    // replaces an old entry of the same pid in one step.
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0 ||
        write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        rename(temp.c_str(), file.c_str()) != 0) {
        // The message comes first, since unlink and close may change errno.
        Fail(error, "cannot write " + file + ": " + std::strerror(errno));
        unlink(temp.c_str());
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<InstanceHandle>(new InstanceHandle(fd, file));
}

std::vector<InstanceEntry> FindInstances(bool* ok, std::string* error)
{
    std::vector<InstanceEntry> found;
    const std::string folder = InstanceFolder(error);
    if (ok)
        *ok = !folder.empty();
    if (folder.empty())
        return found;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        if (ok)
            *ok = false;
        Fail(error, "cannot read " + folder + ": " + std::strerror(errno));
        return found;
    }
    while (dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        if (name.empty() || name[0] == '.')  // also entries still being written
            continue;
        const std::string file = folder + "/" + name;
        // O_NONBLOCK keeps a named pipe in the folder from blocking the open; O_NOFOLLOW makes a
        // link fail, and it is passed over.
        int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        std::string text;
        // Only a regular file of this user is read, and only such a file may be removed below.
        bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
        if (regular) {
            char buffer[kMaxEntry];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                text.assign(buffer, static_cast<size_t>(n));
        }
        InstanceEntry entry;
        entry.file = file;
        // Parsing comes first because it fills in the pid and start time that ProcessMatches
        // needs.
        const bool valid = regular && ParseInstanceEntry(text, entry) && LockHeld(fd) &&
                           ProcessMatches(entry.pid, entry.startTime);
        close(fd);
        if (valid)
            found.push_back(entry);
        else if (regular)
            unlink(file.c_str());  // stale or malformed
    }
    closedir(dir);
    // Two processes can start within the same clock tick; the pid then settles the order.
    std::sort(found.begin(), found.end(), [](const InstanceEntry& a, const InstanceEntry& b) {
        return a.startTime != b.startTime ? a.startTime < b.startTime : a.pid < b.pid;
    });
    return found;
}

}  // namespace qx::platform

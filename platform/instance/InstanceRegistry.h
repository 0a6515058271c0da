#pragma once
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// The per-user registry of running main-program instances. Each instance keeps one file in
// a private folder, holding the marker "QXMG", its pid, the title "Quorvantix" and its
// process start time, and holds an open-file-description write lock on it while it lives.
// An entry counts only when all of these still match the live process, so a pid reused by
// another program is never taken for an instance.

namespace qx::platform {

inline constexpr const char* kInstanceMarker = "QXMG";
inline constexpr const char* kInstanceTitle = "Quorvantix";

struct InstanceEntry {
    pid_t pid = 0;
    unsigned long long startTime = 0;  // clock ticks after boot, from /proc/<pid>/stat
    std::string file;
};

// While it lives, the process counts as an instance; a normal end removes the entry.
class InstanceHandle {
public:
    ~InstanceHandle();
    InstanceHandle(const InstanceHandle&) = delete;
    InstanceHandle& operator=(const InstanceHandle&) = delete;
    const std::string& File() const { return m_sFile; }

private:
    friend std::unique_ptr<InstanceHandle> RegisterSelf(std::string* error);
    InstanceHandle(int fd, std::string file) : m_fd(fd), m_sFile(std::move(file)) {}
    int m_fd;
    std::string m_sFile;
};

// The registry folder: $XDG_RUNTIME_DIR/quorvantix, else quorvantix-<uid> in /tmp; created
// with mode 0700. Empty (and *error set) when it is not a real folder of ours closed to others.
std::string InstanceFolder(std::string* error = nullptr);

// Enters this process; null (and *error set) when the registry cannot be used.
std::unique_ptr<InstanceHandle> RegisterSelf(std::string* error = nullptr);

// The live instances, oldest first; entries that no longer match are removed. *ok is false
// when the folder was refused.
std::vector<InstanceEntry> FindInstances(bool* ok = nullptr, std::string* error = nullptr);

// Reads the text of an entry file: exactly the four lines, a pid above 1; false otherwise.
bool ParseInstanceEntry(const std::string& text, InstanceEntry& entry);

// The start time of a process from /proc/<pid>/stat; 0 when it cannot be read.
unsigned long long ProcessStartTime(pid_t pid);

}  // namespace qx::platform

#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/sys/ProfileStore.h"

// Settings in an INI file of our own format (see docs/platform-sys.md). Every call
// looks at the file afresh, so several instances and processes see each other's
// writes; its text is read again only when the file changed (another inode, size or
// time), since callers read entry by entry, often many in a row. Every write replaces
// the file through a temporary file beside it ("<file>.XXXXXX", locked while written)
// and a rename, so a failed or interrupted write leaves the previous file whole. A
// temporary file of a write that was cut short is removed on the way out (the stop watch
// calls RemoveUnfinishedWrites) or, after a kill, by the next instance made for the file.

struct stat;

namespace qx::platform {

class IniProfile : public ProfileStore {
public:
    // The key the program sets at start-up.
    static constexpr const char* kDefaultKey = "Quorvantix 10.9";

    explicit IniProfile(std::string path);

    // $XDG_CONFIG_HOME/quorvantix/<key>/<program>.ini; ~/.config in place of
    // $XDG_CONFIG_HOME when that is unset or not an absolute path.
    static std::string PathFor(std::string_view key, std::string_view program);
    // The same for the running program's file name.
    static std::string PathForThisProgram(std::string_view key = kDefaultKey);

    const std::string& GetPath() const { return m_path; }

    // Removes the temporary files of the file's writes that were cut short: those beside it
    // that no writer holds locked. Every instance does so when it is made.
    static void RemoveStaleTemporaries(const std::string& path);
    // Removes the temporary files of writes this process has in progress (for an end that
    // does not wait for them: the stop watch's); such a write then fails and leaves the old
    // file.
    static void RemoveUnfinishedWrites();
    // How often the file's text was read for a look-up (tests, benchmarks).
    int GetLoadCount() const;

protected:
    std::optional<std::string> Read(std::string_view section, std::string_view entry) const override;
    bool Write(std::string_view section, std::string_view entry, std::optional<std::string_view> value) override;

    // Writes all bytes to the temporary file; tests make it fail part-way.
    virtual bool WriteAll(int fd, std::string_view bytes);

private:
    bool LoadFile(std::string& text) const;  // false when the file exists but cannot be read
    bool SaveFile(const std::string& text);

    // What tells one state of the file from another.
    struct Stamp {
        unsigned long long device = 0, inode = 0;
        long long size = 0, seconds = 0, nanoseconds = 0, changeSeconds = 0, changeNanoseconds = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Cached;
    static Stamp StampOf(const struct stat& st);

    std::string m_path;
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const Cached> m_cache;  // the last text read and its stamp
    mutable int m_iLoads = 0;
};

}  // namespace qx::platform

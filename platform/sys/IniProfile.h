#pragma once
#include <mutex>
#include <string>
#include <string_view>

#include "platform/sys/ProfileStore.h"

// Settings in an INI file of our own format (see docs/platform-sys.md). Every call
// reads the file afresh, so several instances and processes see each other's writes;
// every write replaces the file through a temporary file beside it and a rename, so
// a failed or interrupted write leaves the previous file whole.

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

protected:
    std::optional<std::string> Read(std::string_view section, std::string_view entry) const override;
    bool Write(std::string_view section, std::string_view entry, std::optional<std::string_view> value) override;

    // Writes all bytes to the temporary file; tests make it fail part-way.
    virtual bool WriteAll(int fd, std::string_view bytes);

private:
    bool LoadFile(std::string& text) const;  // false when the file exists but cannot be read
    bool SaveFile(const std::string& text);

    std::string m_path;
    mutable std::mutex m_mutex;
};

}  // namespace qx::platform

#pragma once
// A file or folder of this process's own under the temporary folder, made with an unguessable
// name and removed when the process ends: the replays end by returning from main, so a static
// one goes with the process instead of staying behind in /tmp after every run.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qx::fuzz {

class ScratchPath {
public:
    enum class Kind { File, Folder };

    // prefix names the owner ("qx-fuzz-svg"), suffix the file's extension (".svg").
    ScratchPath(Kind kind, const std::string& prefix, const std::string& suffix = {})
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX" + suffix)).string();
        if (kind == Kind::Folder) {
            if (!::mkdtemp(pattern.data()))
                std::abort();
        } else {
            const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
            if (fd < 0)
                std::abort();
            ::close(fd);
        }
        m_path = pattern;
    }
    ~ScratchPath()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchPath(const ScratchPath&) = delete;
    ScratchPath& operator=(const ScratchPath&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace qx::fuzz

#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::remote {

struct RemoteSettings;

// Keeps the paths peers send inside the configured folders. A path ('\' taken as '/')
// is resolved (its folder through realpath, so ".." and symbolic links count where they
// lead) and must lie under one of the roots, themselves resolved. A refused path is
// answered like a missing file, so a peer learns nothing about the rest of the disk.
class RemotePathPolicy {
public:
    explicit RemotePathPolicy(const std::vector<std::string>& roots);
    explicit RemotePathPolicy(const RemoteSettings& settings);

    // The resolved path of a regular file under a root that opens for reading (checked
    // without blocking: a named pipe or a device is refused); none otherwise.
    std::optional<std::string> Readable(std::string_view path) const;
    // The resolved path of a file to be written: its folder exists under a root and the
    // last component does not exist or is a regular file; none otherwise.
    std::optional<std::string> Writable(std::string_view path) const;
    // The resolved folder, when it exists under a root.
    std::optional<std::string> Folder(std::string_view path) const;

private:
    bool IsUnderRoot(const std::string& resolved) const;

    std::vector<std::string> m_Roots;
};

}  // namespace qx::remote

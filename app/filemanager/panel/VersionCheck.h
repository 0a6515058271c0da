#pragma once
#include <optional>
#include <string>

// The versions of the tree control and the automation server's database control that
// this program works with, and the conflict a mismatch reports.
namespace qx::filemanager {

inline constexpr int kTreeVersion = 4;
inline constexpr int kServerVersion = 20;
inline constexpr int kVersionConflictText = 11822;

struct VersionConflict {
    std::string newer;
    std::string older;
    bool operator==(const VersionConflict&) const = default;
};

// The tree is looked at first; the server only when the tree matches.
std::optional<VersionConflict> FindVersionConflict(int treeVersion, int serverVersion);
// Message 11822 naming the newer and the older side.
std::string VersionConflictText(const VersionConflict& conflict);

}  // namespace qx::filemanager

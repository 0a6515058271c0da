#pragma once
#include <filesystem>
#include <vector>

namespace qx {

// Where CQxConfig::Instance looks for "qxconfig.xml", in order:
// $QX_CONFIG_FILE alone when it is set (tests, special installs); otherwise
// $XDG_CONFIG_HOME (or ~/.config) + "/quorvantix/qxconfig.xml", each folder of
// $XDG_CONFIG_DIRS (or /etc/xdg) + "/quorvantix/qxconfig.xml", and last the
// program's own folder + "/qxconfig.xml".
std::vector<std::filesystem::path> QxConfigCandidates();

}  // namespace qx

#pragma once
#include <string>
#include <string_view>

// The user's base folders as the XDG rules name them, looked up in one place so the
// programs agree on where their data, settings and logs go.

namespace qx::platform {

// $HOME when set and not empty, else the home of the user's password entry, else "/tmp".
std::string HomeFolder();

// The folder the environment variable `variable` names when it is an absolute path (the
// XDG rules ignore a relative one), else HomeFolder() + "/" + belowHome.
// XdgFolder("XDG_CONFIG_HOME", ".config") gives $XDG_CONFIG_HOME or ~/.config.
std::string XdgFolder(const char* variable, std::string_view belowHome);

}  // namespace qx::platform

#pragma once
#include <filesystem>

namespace qx::client {

// The per-user folder of the client's protocol logs and dump files:
// $XDG_STATE_HOME/quorvantix/qxc_log, else ~/.local/state/quorvantix/qxc_log. Not created here.
std::filesystem::path DefaultLogFolder();

}  // namespace qx::client

#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace qx::platform {
class ProfileStore;
}

// Limits and permissions of the controller protocol, from the profile (section "Controller").
struct ProtocolSettings {
    // Longest frame a peer may announce ("MaxFrameKiB", 16384); a longer one closes the link.
    std::size_t maxFrame = std::size_t{16} << 20;
    // Most bulk bytes a "Block:" header may announce ("MaxBulkMiB", 1024).
    std::size_t maxBulk = std::size_t{1} << 30;
    // The controller's "Shutdown" runs this argument list ("ShutdownCommand", fields split at
    // tabs) only when "AllowShutdown" is 1; off by default: the message is logged.
    bool allowShutdown = false;
    std::vector<std::string> shutdownCommand;

    // How long a command waits for the command lock before the link counts as stuck and is
    // closed (tests shorten it; not in the profile).
    int commandLockWaitMs = 10000;

    static ProtocolSettings FromProfile(const qx::platform::ProfileStore& profile);
};

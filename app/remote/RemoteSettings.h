#pragma once
#include <cstdint>
#include <string>

namespace qx::platform {
class ProfileStore;
}

namespace qx::remote {

// Settings of the remote-control server, kept in the profile store under
// kSettingsSection. The listener binds the configured address only.
struct RemoteSettings {
    std::string bindAddress = "127.0.0.1";
    int basePort = 10888;
    // A message announcing a larger total is refused before anything is allocated.
    std::int64_t maxMessageSize = 64ll * 1024 * 1024;
    // Every wait for a peer's data or for room to send, in seconds.
    int waitSeconds = 86400;
    // A client that takes no byte of its XML notifications for this long, or whose queue
    // of notifications stays full this long, is dropped: broadcasts never wait on it longer.
    int notifyWaitSeconds = 5;
    // Bytes of notifications queued for one client; a broadcast waits for room beyond it.
    std::int64_t notifyQueueSize = 16ll * 1024 * 1024;
    // How long a remote direct marking waits for the run before it to end.
    int directMarkingWaitSeconds = 60;

    // The stored values; the defaults above for entries that are missing or out of
    // range (ports 1..65535, sizes and waits above 0).
    static RemoteSettings Load(const qx::platform::ProfileStore& store);
};

inline constexpr char kSettingsSection[] = "RemoteControl";

}  // namespace qx::remote

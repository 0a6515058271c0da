#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/persist/CQxConfig.h"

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
    // The folders under which paths sent by peers must lie (entry "PathRoots", separated
    // by ';'); default the user's home folder.
    std::vector<std::string> pathRoots = DefaultPathRoots();
    // The external converter's options a peer may send (entry "ConverterOptions"; the
    // form ConverterOptions reads).
    std::string converterOptions = kDefaultConverterOptions;
    // The largest template text a peer may import from a file: the configuration's
    // "MaxTemplateTextSize", which the program copies in when it starts the server (no
    // entry of its own in the profile store).
    std::int64_t maxTemplateTextSize = CQxConfig::kDefaultMaxTemplateTextSize;

    static constexpr char kDefaultConverterOptions[] =
        "-f=PLOT-AI,PLAIN-AI,PIXELTRACE,PLOT-SVG;-THRESHOLD=#;-SIZE=#;-DPI=#;-scale=#";
    // $HOME, or the account's home folder.
    static std::vector<std::string> DefaultPathRoots();

    // The stored values; the defaults above for entries that are missing or out of
    // range (ports 1..65535, sizes and waits above 0).
    static RemoteSettings Load(const qx::platform::ProfileStore& store);
};

inline constexpr char kSettingsSection[] = "RemoteControl";

}  // namespace qx::remote

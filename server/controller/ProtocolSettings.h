#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace qx::platform {
class ProfileStore;
}

// Serial port names ("COM3", or a name of one's own) to device paths.
using SerialPortMap = std::map<std::string, std::string>;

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

    // Serial ports ("SerialPorts": "COM3=/dev/ttyUSB0;Link=/dev/ttyACM0"); a "COMn" not
    // listed opens /dev/ttyS{n-1}, a name without a number only what is listed here.
    SerialPortMap serialPorts;

    // How long a command waits for the command lock before the link counts as stuck and is
    // closed (tests shorten it; not in the profile).
    int commandLockWaitMs = 10000;
    // The connect's pauses for the controller to settle (tests against the simulator shorten
    // them; not in the profile): after the event link is up, before the handshake, and after
    // the link is open, before the first command.
    int eventSettleMs = 100;
    int openSettleMs = 200;
    // How long the open waits for the controller's answer to the handshake's tag before it
    // asks for the version (a controller too old to answer it; tests with a silent simulator
    // shorten it; not in the profile).
    int tagAnswerWaitMs = 3000;
    // How long the open waits after the connect for the controller's refusal (a text it
    // writes at once, or its close) before it goes on (tests whose simulator refuses lengthen
    // it: a loaded machine may write the refusal later; not in the profile).
    int refusalWaitMs = 100;

    static ProtocolSettings FromProfile(const qx::platform::ProfileStore& profile);
};

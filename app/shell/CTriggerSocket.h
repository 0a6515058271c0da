#pragma once
#include <string>
#include <string_view>

// The production panel's service signal to the controller: a TCP connection to its port
// 2012, closed again after 40 ms, no data either way. The production panel owns its one
// (it learns the controller's address on connecting); user-interface thread. A connection attempt is bounded by the setting "Connection" /
// "TriggerTimeout" (milliseconds, default 2000, at most 10000), so the window never hangs
// on a controller that does not answer; a failure is not reported.
class CTriggerSocket {
public:
    static constexpr int kPort = 2012;
    static constexpr int kHoldMilliseconds = 40;
    static constexpr int kDefaultConnectMilliseconds = 2000;
    static constexpr int kMaxConnectMilliseconds = 10000;

    CTriggerSocket() = default;
    CTriggerSocket(const CTriggerSocket&) = delete;
    CTriggerSocket& operator=(const CTriggerSocket&) = delete;

    // The controller's IPv4 address in dotted form (no name is looked up).
    void SetHost(std::string_view address) { m_strHost = address; }
    const std::string& GetHost() const { return m_strHost; }

    // Connects to the host's port, waits 40 ms and closes. False, at once, without a host
    // or an address that does not parse, and when the connection fails or takes longer
    // than the setting allows.
    bool Trigger();

    // The connection limit the setting gives now.
    static int ConnectMilliseconds();

    int m_nPort = kPort;
    std::string m_strHost;
};

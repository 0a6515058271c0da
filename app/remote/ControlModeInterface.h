#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "app/remote/RemoteSettings.h"
#include "platform/net/CBlockedSocket.h"

class CQuorvantixCommands;
class CXmlQxConnectionList;
namespace qx::platform {
class SyncEvent;
}

// The remote-control endpoint, on the configured address (127.0.0.1 unless a setting says
// otherwise). One client is served at a time; the listening socket stays open between
// sessions, so a client that connects meanwhile waits in its queue and is served next, in
// the order of arrival.
class ControlModeInterface {
public:
    // Serve's result when the port is taken (the old platform's WSAEADDRINUSE).
    static constexpr int kPortInUse = 10048;
    // Connections that may wait for their turn.
    static constexpr int kQueueLength = 64;

    // The executor runs the clients' commands; each session joins the clients' list (not
    // owned) while it lasts.
    ControlModeInterface(const qx::remote::RemoteSettings& settings, CQuorvantixCommands& executor,
                         CXmlQxConnectionList& clients);
    ControlModeInterface(const ControlModeInterface&) = delete;
    ControlModeInterface& operator=(const ControlModeInterface&) = delete;
    virtual ~ControlModeInterface() = default;

    // Listens on the port (the listener of an earlier call when it is on that port),
    // serves exactly one client (handshake and command loop) and closes its socket; the
    // listener stays for the next call. 0 after a client was served or refused, also when
    // no socket could be made or after Stop; kPortInUse; or the errno of a failed bind,
    // listen or accept, which close the listener.
    int Serve(int port);
    // Ends a waiting accept or a running session from another thread; every later
    // Serve returns at once.
    void Stop();
    bool IsStopped() const { return m_bStop.load(); }

    CBlockedSocket m_Listener;

private:
    qx::remote::RemoteSettings m_Settings;
    CQuorvantixCommands& m_Executor;
    CXmlQxConnectionList& m_Clients;
    int m_iListenPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_ClientMutex;
    CBlockedSocket* m_pClient = nullptr;
};

// The event the main window sets once it is ready for remote commands.
qx::platform::SyncEvent& RemoteServerStartEvent();
void SignalRemoteServerStart();

// What the server thread needs; everything injectable for tests.
struct RemoteServerOptions {
    qx::remote::RemoteSettings settings;
    // Runs the clients' commands; required.
    CQuorvantixCommands* executor = nullptr;
    // The clients' list the sessions join, which the data trees send their changes to;
    // required.
    CXmlQxConnectionList* clients = nullptr;
    // Shows a text to the user; qx::ShowMessage when empty.
    std::function<void(std::string_view text)> showMessage;
    // The start event; RemoteServerStartEvent() when null.
    qx::platform::SyncEvent* startEvent = nullptr;
};

// Number of ports tried (base port + 0 .. 49) before the server gives up.
inline constexpr int kRemotePortCount = 50;
// Text 7424: the port for the remote interface cannot be opened.
inline constexpr int kPortUnavailableText = 7424;

// Waits for the start event, then serves clients for ever on the base port, moving
// to the next port only when one is in use; after 50 such ports text 7424 is shown
// once and the procedure returns. Returns at once when `control` is stopped.
void RemoteServerThreadProc(ControlModeInterface& control, const RemoteServerOptions& options);

// The server thread: started by Start, ended (and joined) by Stop or destruction.
class RemoteControlServerThread {
public:
    RemoteControlServerThread() = default;
    RemoteControlServerThread(const RemoteControlServerThread&) = delete;
    RemoteControlServerThread& operator=(const RemoteControlServerThread&) = delete;
    ~RemoteControlServerThread() { Stop(); }

    // Throws std::invalid_argument without an executor in the options.
    void Start(const RemoteServerOptions& options);
    // Stops the server and joins its thread; on the user-interface thread it serves the
    // server thread's hand-overs while it joins.
    void Stop();
    bool IsRunning() const { return m_Thread.joinable(); }

private:
    CQuorvantixCommands* m_pExecutor = nullptr;
    std::unique_ptr<ControlModeInterface> m_pControl;
    std::thread m_Thread;
};

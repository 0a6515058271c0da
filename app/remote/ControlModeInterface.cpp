/*
 * Runs the listening side of the remote interface on a thread of its own.
 * RemoteControlServerThread owns the control object and the thread; the thread procedure waits for
 * the start event, then calls Serve once per client and reads its result to keep the port, move on
 * or pause. Serve and Stop run on different threads and share the atomic stop flag and, under the
 * client mutex, the pointer to the current socket. A stop has to end the accept, the session and
 * the executor's waits before the join can finish.
 */
#include "app/remote/ControlModeInterface.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "core/persist/MessageSink.h"
#include "platform/sys/SyncEvent.h"
#include "platform/sys/TextCatalog.h"

ControlModeInterface::ControlModeInterface(const qx::remote::RemoteSettings& settings, CQuorvantixCommands& executor,
                                           CXmlQxConnectionList& clients)
    : m_Settings(settings), m_Executor(executor), m_Clients(clients)
{
}

int ControlModeInterface::Serve(int port)
{
    if (m_bStop.load())
        return 0;
    if (!m_Listener.IsOpen() || m_iListenPort != port) {
        if (!m_Listener.Create(SOCK_STREAM))
            return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::inet_pton(AF_INET, m_Settings.bindAddress.c_str(), &address.sin_addr) != 1) {
            m_Listener.Close();
            return EINVAL;
        }
        if (!m_Listener.Bind(address) || !m_Listener.Listen(kQueueLength)) {
            // The error is read before Close, so that the code returned is that of the failed bind
            // or listen.
            const int error = m_Listener.GetLastError();
            m_Listener.Close();
            return error == EADDRINUSE ? kPortInUse : error;
        }
        m_iListenPort = port;
    }
    CBlockedSocket client;
    sockaddr_in peer{};
    if (!m_Listener.Accept(client, peer, &m_bStop)) {
        const int error = m_Listener.GetLastError();
        m_Listener.Close();
        return error == ECANCELED ? 0 : error;
    }
    {
        std::lock_guard<std::mutex> lock(m_ClientMutex);
        m_pClient = &client;
        // Stop sets the flag before it takes this mutex. If it ran before the pointer was set it
        // found none, and this test shuts the socket down instead; if it runs later it finds the
        // pointer.
        if (m_bStop.load())
            client.Shutdown();
    }
    {
        auto connection = std::make_shared<InterfaceProtocolV1>(m_Settings, &m_Executor, &m_Clients);
        connection->Attach(&client);
        if (connection->Handshake())
            connection->RunSession();
        // A notification stuck on this peer fails once the socket is shut down; the
        // connection then lets go of the socket before it is closed.
        client.Shutdown();
        connection->Detach();
    }
    {
        // The pointer is cleared before the socket is closed and leaves scope, so Stop cannot
        // reach a dead object.
        std::lock_guard<std::mutex> lock(m_ClientMutex);
        m_pClient = nullptr;
    }
    client.Close();
    if (m_bStop.load())
        m_Listener.Close();
    return 0;
}

void ControlModeInterface::Stop()
{
    m_bStop.store(true);
    std::lock_guard<std::mutex> lock(m_ClientMutex);
    if (m_pClient)
        m_pClient->Shutdown();
}

qx::platform::SyncEvent& RemoteServerStartEvent()
{
    static qx::platform::SyncEvent event(qx::platform::SyncEvent::Mode::ManualReset);
    return event;
}

void SignalRemoteServerStart() { RemoteServerStartEvent().Set(); }

void RemoteServerThreadProc(ControlModeInterface& control, const RemoteServerOptions& options)
{
    qx::platform::SyncEvent& start = options.startEvent ? *options.startEvent : RemoteServerStartEvent();
    // Waiting in slices of 100 ms lets a stop end the thread although the start event was never
    // set.
    while (!start.Wait(std::chrono::milliseconds(100))) {
        if (control.IsStopped())
            return;
    }
    int offset = 0;
    while (!control.IsStopped()) {
        const int result = control.Serve(options.settings.basePort + offset);
        if (control.IsStopped())
            return;
        if (result == ControlModeInterface::kPortInUse) {
            // With base port 5000 the ports 5000 to 5049 are tried. The offset is not reset, so
            // later clients are served on the port that was found.
            if (++offset == kRemotePortCount) {
                const std::string text = qx::platform::TextCatalog::Instance().GetText(kPortUnavailableText);
                if (options.showMessage)
                    options.showMessage(text);
                else
                    qx::ShowMessage(text, qx::kMsgOk | qx::kMsgIconError);
                return;
            }
        } else if (result != 0) {
            // A platform that keeps refusing the socket is not asked in a busy loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
}

void RemoteControlServerThread::Start(const RemoteServerOptions& options)
{
    if (options.executor == nullptr)
        throw std::invalid_argument("the remote server needs an executor");
    if (options.clients == nullptr)
        throw std::invalid_argument("the remote server needs the clients' list");
    // Assigning to a joinable std::thread would terminate the program, so an earlier server is
    // joined first.
    Stop();
    m_pExecutor = options.executor;
    m_pExecutor->ResumeWaits();
    m_pControl = std::make_unique<ControlModeInterface>(options.settings, *options.executor, *options.clients);
    // The options are copied into the thread; the control pointer stays valid because Stop resets
    // its owner only after the join.
    m_Thread = std::thread([control = m_pControl.get(), options] { RemoteServerThreadProc(*control, options); });
}

void RemoteControlServerThread::Stop()
{
    if (m_pControl)
        m_pControl->Stop();
    if (m_Thread.joinable()) {
        // A command may wait for the laser, the gate or a hand-over to the calling thread:
        // the waits end, and the join serves hand-overs when this is the UI thread.
        CQuorvantixCommands* executor = m_pExecutor;
        executor->CancelWaits();
        qx::platform::SyncEvent joined(qx::platform::SyncEvent::Mode::ManualReset, false);
        // A helper does the blocking join while this thread serves hand-overs; joining here
        // directly could deadlock with a command that waits for this thread.
        std::thread joiner([this, &joined] {
            m_Thread.join();
            joined.Set();
        });
        while (!executor->WaitServing(joined, std::chrono::seconds(1))) {
        }
        joiner.join();
    }
    m_pControl.reset();
}

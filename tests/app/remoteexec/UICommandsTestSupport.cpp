/*
 * Runs the remote server in process and lets the test thread play the user-interface thread. SetUp
 * wires the fakes into the executor, Start launches the server and connects a client, and Ask
 * sends a request from a helper thread while Serve handles hand-overs here. Blocking this thread
 * instead would leave the server's hand-overs unserved.
 */
#include "tests/app/remoteexec/UICommandsTestSupport.h"

#include <QCoreApplication>

namespace qx::test {

void UICommandsServer::SetUp()
{
    RegisterWindowLaserCommands();
    basePort = FreePort();
    window = std::make_unique<QWidget>();
    window->setGeometry(100, 120, 640, 480);
    window->show();
    executor.mainWindow = window.get();
    executor.database = &db;
    executor.config = &config;
    executor.m_pMainDlg = mainDlg.id;
    executor.m_pOperationPanel = operatorPanel.id;
    executor.m_pConfigPanel = configPanel.id;
    operatorPanel.answers[1289] = -1;
}

void UICommandsServer::TearDown()
{
    // The client goes first and the server stops before the check, so no later call can change the
    // count.
    client.reset();
    server.Stop();
    // Database, database client, controller link and windows were used on this thread only.
    EXPECT_EQ(executor.check.offUiThread, 0);
}

void UICommandsServer::Start(const std::function<void(qx::remote::RemoteSettings&)>& adjust, bool openClient)
{
    RemoteServerOptions options;
    options.settings.basePort = basePort;
    options.settings.waitSeconds = 20;
    if (adjust)
        adjust(options.settings);
    options.executor = &executor;
    options.clients = &clients;
    options.startEvent = &start;
    options.showMessage = [](std::string_view) {};
    server.Start(options);
    start.Set();
    if (!openClient)
        return;
    client = std::make_unique<RawClient>();
    ASSERT_TRUE(client->Connect(basePort));
    ASSERT_EQ(Ask(":Version:3:"), "0000000005:ACK:");
}

bool UICommandsServer::Serve(qx::platform::SyncEvent& done, std::chrono::milliseconds limit)
{
    // As the event loop does: hand-overs and posted messages.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (qx::ui::MessageHub::Instance().WaitServing(done, std::chrono::milliseconds(5)))
            return true;
        QCoreApplication::processEvents();
    }
    // The event may have been set during the last processEvents, after the loop's last wait.
    return done.IsSet();
}

std::string UICommandsServer::Ask(const std::string& body, std::chrono::milliseconds limit)
{
    return Ask(*client, body, limit);
}

std::string UICommandsServer::Ask(RawClient& to, const std::string& body, std::chrono::milliseconds limit)
{
    std::string reply;
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    std::thread asker([&] {
        if (to.Request(body))
            reply = to.ReadTelegram(limit);
        done.Set();
    });
    // One second longer than the reader's own limit, so a read that times out can still set done.
    Serve(done, limit + std::chrono::seconds(1));
    // The thread writes to reply and done on this stack, so it must end before they go.
    asker.join();
    return reply;
}

}  // namespace qx::test

// The window, service-mode, preview and XML commands through the server.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include "app/remote/InterfaceProtocolV1.h"
#include "platform/net/CBlockedSocket.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;

namespace {


// Serves until the condition holds or 5 s pass.
bool ServeUntil(const std::function<bool()>& condition)
{
    // The steady clock is used, so a change of the system time neither shortens nor stretches the
    // wait.
    const auto end = std::chrono::steady_clock::now() + 5s;
    // The condition is asked before the clock, so one that already holds returns without any
    // events being processed.
    while (!condition() && std::chrono::steady_clock::now() < end)
        qx::test::ProcessEvents(10);
    // Asked once more after the loop, so a change made by the last round of events still counts
    // when the deadline has passed.
    return condition();
}

}  // namespace

TEST_F(UICommandsServer, WindowCommandsChangeTheShowStateOnly)
{
    Start();
    const QRect before = window->geometry();
    // The request is taken with no parameter and with an empty one. The second round meets a
    // window that is already minimised and disabled, so a repeat is acknowledged too.
    for (const char* request : {":MinimizeWnd:", ":MinimizeWnd::"}) {
        EXPECT_EQ(Ask(request), kAck) << request;
        EXPECT_TRUE(window->isMinimized()) << request;
        EXPECT_FALSE(window->isEnabled()) << request;
    }
    // A parameter with text in it is refused, and the window stays minimised, which leaves the
    // next request something to restore.
    EXPECT_EQ(Ask(":MinimizeWnd:1:"), kError2);
    EXPECT_EQ(Ask(":RestoreWnd:"), kAck);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->geometry(), before);
    // The window system reports the restore after the fact; a maximise that overtakes that
    // report would keep the maximised size as the normal one.
    qx::test::ProcessEvents(50);
    EXPECT_EQ(Ask(":MaximizeWnd:"), kAck);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(window->isEnabled());
    // While the window is maximised its geometry is the large one, so the size it will return to
    // has to be read from normalGeometry().
    EXPECT_EQ(window->normalGeometry(), before);
    EXPECT_TRUE(mainDlg.Log().empty());
}

TEST_F(UICommandsServer, TheEndOfTheSessionGivesTheWindowBack)
{
    Start();
    EXPECT_EQ(Ask(":MinimizeWnd:"), kAck);
    // Must hold before going on: with a window that was still enabled, the wait below would
    // succeed at once and prove nothing.
    ASSERT_FALSE(window->isEnabled());
    client->Close();
    // The server learns of the closed connection while events are processed, so the state is
    // waited for and not checked straight after Close().
    EXPECT_TRUE(ServeUntil([this] { return window->isEnabled(); }));
}

TEST_F(UICommandsServer, ServiceModeRefusesTheWindowCommands)
{
    config.SetUIServiceMode(true);
    Start();
    // Each request is well formed, so the reply comes from the mode and not from the check of the
    // parameters.
    for (const char* request : {":MinimizeWnd:", ":MaximizeWnd:", ":RestoreWnd:", ":ShowTemplateDlg:",
                                ":ShowMarkingDlg:", ":ShowPreview:1:"}) {
        EXPECT_EQ(Ask(request), kServiceMode) << request;
    }
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(mainDlg.Log().empty());
}

TEST_F(UICommandsServer, UIServiceModeSwitch)
{
    TempDir dir;
    WriteAll(dir.file("qxconf.xml"), "<QXConf><UIServiceMode>1</UIServiceMode></QXConf>");
    CQxConfig configured(dir.file("qxconf.xml"));
    ASSERT_TRUE(configured.IsUIServiceModeConfigured());
    // The executor holds a plain pointer to this local object; the fixture's own configuration is
    // put back below, before the local one goes out of scope.
    executor.config = &configured;
    Start();
    // Set by the configuration file: it stays on.
    EXPECT_EQ(Ask(":UIServiceMode:0:"), kServiceMode);
    EXPECT_TRUE(configured.IsUIServiceMode());

    executor.config = &config;
    EXPECT_EQ(Ask(":UIServiceMode:1:"), kAck);
    EXPECT_TRUE(config.IsUIServiceMode());
    EXPECT_TRUE(window->isMinimized());
    // Unlike :MinimizeWnd:, which disables the window as well, the switch to service mode
    // minimises it and leaves it enabled.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(Ask(":UIServiceMode:0:"), kAck);
    EXPECT_FALSE(config.IsUIServiceMode());
    for (const char* request : {":UIServiceMode:x:", ":UIServiceMode:", ":UIServiceMode:2:"})
        EXPECT_EQ(Ask(request), kError2) << request;
    // Still off from the accepted ":UIServiceMode:0:" above: the refused requests changed nothing.
    EXPECT_FALSE(config.IsUIServiceMode());
    // Called directly, any text but "0" switches it on.
    EXPECT_EQ(executor.UIServiceMode("x"), 0);
    EXPECT_TRUE(config.IsUIServiceMode());
}

TEST_F(UICommandsServer, PreviewAndPanelMessages)
{
    // One request with its reply and the messages the main dialog must log, written as
    // number(parameter). Their order counts: ":SetPreviewSource:1:" has to give 1305(1) first and
    // 1301(0) second.
    struct Case {
        const char* request;
        std::string reply;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {":ShowPreview:1:", kAck, {"1300(1)"}},
        {":ShowPreview:0:", kAck, {"1300(0)"}},
        {":ShowPreview:2:", kError2, {}},
        {":ShowPreview:yes:", kError2, {}},
        {":ShowPreview:", kError2, {}},
        {":SetPreviewSource:1:", kAck, {"1305(1)", "1301(0)"}},
        {":SetPreviewSource:0:", kAck, {"1305(0)", "1301(0)"}},
        {":SetPreviewSource:5:", kError2, {}},
        {":ShowTemplateDlg:", kAck, {"1298(0)"}},
        {":ShowMarkingDlg:", kAck, {"1299(0)"}},
        {":ShowMarkingDlg:x:", kError2, {}},
    };
    Start();
    for (const Case& c : cases) {
        // Emptied for each row, so an empty list in a refused row shows that this request sent
        // nothing.
        mainDlg.Clear();
        EXPECT_EQ(Ask(c.request), c.reply) << c.request;
        EXPECT_EQ(mainDlg.Log(), c.sent) << c.request;
    }
    // The preview source always succeeds, even when the window fails or is gone.
    mainDlg.answers[1305] = 1;
    EXPECT_EQ(Ask(":SetPreviewSource:1:"), kAck);
    // A window that is gone has done nothing: no success.
    mainDlg.Unregister();
    EXPECT_EQ(Ask(":SetPreviewSource:1:"), kAck);
    // The ten digits give the length of what follows them: ":Error:1:" has 9 characters.
    EXPECT_EQ(Ask(":ShowTemplateDlg:"), "0000000009:Error:1:");
}

namespace {

// A second connection in the client list over a socket pair; its peer reads or not.
struct ListedConnection {
    // Joins the list as the server's sessions do.
    explicit ListedConnection(CXmlQxConnectionList& list, const qx::remote::RemoteSettings& settings = {})
    {
        // If no pair can be made, the constructor returns with peer at -1 and no connection, which
        // is why the tests assert peer >= 0 before they go on.
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
            return;
        socket = CBlockedSocket(fds[0]);
        peer = fds[1];
        connection = std::make_shared<InterfaceProtocolV1>(settings, nullptr, &list);
        connection->Attach(&socket);
    }
    ~ListedConnection()
    {
        // The order matters: the socket is shut down first, the connection detached next, and the
        // descriptor closed last, so its number cannot be reused while the connection is still
        // attached.
        socket.Shutdown();
        if (connection)
            connection->Detach();
        socket.Close();
        ::close(peer);
    }
    CBlockedSocket socket;
    int peer = -1;
    std::shared_ptr<InterfaceProtocolV1> connection;
};

// Collects what arrives until the first 20 ms of silence after some data. With no data at all it
// waits out the whole limit, so a check that nothing was sent costs that full time.
std::string ReadPeer(int fd, std::chrono::milliseconds limit)
{
    std::string all;
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) {
            if (!all.empty())
                break;
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Zero means the other end has closed and a negative value an error; what was read up to
        // then is returned.
        if (n <= 0)
            break;
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

}  // namespace

TEST_F(UICommandsServer, XmlIsAnsweredThenPassedOn)
{
    Start();
    ListedConnection other(clients);
    ASSERT_GE(other.peer, 0);
    // The location holds a colon, the character that also separates a request's fields, so the
    // test shows that the document is not cut there.
    const std::string body = R"(:XML:<Commands><Command Action="modify" Location="/Root/a:b"/></Commands>:)";
    char prefix[16];
    // Ten digits with leading zeros; the length includes the colons and the :XML: keyword, not the
    // prefix itself.
    std::snprintf(prefix, sizeof prefix, "%.10d", static_cast<int>(body.size()));
    EXPECT_EQ(Ask(body), prefix + body);
    EXPECT_EQ(ReadPeer(other.peer, 2s), prefix + body);
    EXPECT_EQ(mainDlg.Log(), (std::vector<std::string>{"1328(0)", "1283(0)"}));

    mainDlg.Clear();
    EXPECT_EQ(Ask(":XML::"), kError2);
    EXPECT_EQ(Ask(":XML:"), kError2);
    EXPECT_TRUE(mainDlg.Log().empty());
    // A refused request is not passed on to the other connections either.
    EXPECT_EQ(ReadPeer(other.peer, 200ms), "");
}

TEST_F(UICommandsServer, ABroadcastFromTheUiThreadDropsAClientThatDoesNotRead)
{
    // The default wait; a small queue fills soon. The server's own client connects after
    // the broadcasts, so only the idle one is listed while they run.
    qx::remote::RemoteSettings settings;
    settings.notifyQueueSize = 256 * 1024;
    // The limit of 6 s below rests on this default, so a changed default fails here first.
    ASSERT_EQ(settings.notifyWaitSeconds, 5);
    Start({}, false);
    ListedConnection idle(clients, settings);
    ASSERT_GE(idle.peer, 0);
    const int small = 4096;
    ::setsockopt(idle.peer, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Four of these 64 KiB documents equal the 256 KiB queue; the 64 rounds below are just an
    // upper bound of 4 MiB.
    const std::string document(64 * 1024, 'x');
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 64 && !idle.connection->IsDropped(); ++i)
        clients.Send(document.c_str());
    // One wait of 5 s and a second to spare: the broadcasts together may cost a single wait, not
    // one for each document.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
    EXPECT_TRUE(idle.connection->IsDropped());
    // This thread still serves the server.
    client = std::make_unique<RawClient>();
    ASSERT_TRUE(client->Connect(basePort));
    EXPECT_EQ(Ask(":Version:3:"), kAck);
    EXPECT_EQ(Ask(":ShowTemplateDlg:"), kAck);
}

// The hand-over to the user-interface thread: who runs what, what ends a wait, what a
// fault answers, and the executor's life cycle.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/CXmlDomTreeHolder.h"
#include "app/remote/CommandV1.h"
#include "app/remote/InterfaceProtocolV1.h"
#include "app/remote/IDatabaseCommands.h"
#include "app/remote/IImportCommands.h"
#include "app/remote/IJobDataCommands.h"
#include "app/remote/ILayoutCommands.h"
#include "app/remote/IParameterSetCommands.h"
#include "app/remoteexec/CDatabaseOperations.h"
#include "app/remoteexec/CImportOperations.h"
#include "app/remoteexec/CJobDataOperations.h"
#include "app/remoteexec/CLayoutOperations.h"
#include "app/remoteexec/CQuorvantixSetCommands.h"
#include "app/remoteexec/CXmlCommandRemoteProcessor.h"
#include "app/remoteexec/IProcessorDatabase.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fonts/CFontPool.h"
#include "tests/app/remoteexec/UICommandsTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qx::ui::MessageHub;

namespace {

// A request sent from a client thread; the reply is read there.
class PendingRequest {
public:
    PendingRequest(RawClient& client, std::string body, std::chrono::milliseconds delay = 0ms)
    {
        m_thread = std::thread([this, &client, body = std::move(body), delay] {
            std::this_thread::sleep_for(delay);
            if (client.Request(body))
                reply = client.ReadTelegram(8s);
            at = Clock::now();
            done.Set();
        });
    }
    ~PendingRequest() { Join(); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string reply;
    Clock::time_point at;
    qx::platform::SyncEvent done{qx::platform::SyncEvent::Mode::ManualReset, false};

private:
    std::thread m_thread;
};

}  // namespace

TEST_F(UICommandsServer, RoundTripsWhileTheUiThreadSwapsTheDatabase)
{
    Start();
    CPerDatabase other;
    operatorPanel.answers[1289] = 7;
    std::atomic<int> answered{0};
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    std::thread asker([&] {
        for (int i = 0; i < 1000; ++i)
            if (client->Request(":GetLaserStatus:") &&
                client->ReadTelegram(5s) == "0000000015:LaserStatus:7:")
                ++answered;
        done.Set();
    });
    const auto end = Clock::now() + 60s;
    bool swap = false;
    while (!done.IsSet() && Clock::now() < end) {
        executor.database = swap ? &other : &db;
        swap = !swap;
        MessageHub::Instance().WaitServing(done, 1ms);
    }
    asker.join();
    EXPECT_EQ(answered, 1000);
}

TEST_F(UICommandsServer, AUiThreadWaitingForTheReplyStillServesTheHandOver)
{
    Start();
    mainDlg.Clear();
    PendingRequest request(*client, ":ShowTemplateDlg:");
    // No event loop: only the wait serves.
    EXPECT_TRUE(MessageHub::Instance().WaitServing(request.done, 5s));
    EXPECT_EQ(request.reply, kAck);
    EXPECT_EQ(mainDlg.Log(), std::vector<std::string>{"1298(0)"});
}

TEST_F(UICommandsServer, AStartWaitingOnTheUiThreadServesTheServer)
{
    Start();
    operatorPanel.answers[1289] = 5;
    // The laser never reports: the start waits its 2 s on this thread, and the client's
    // request is answered meanwhile.
    PendingRequest request(*client, ":GetLaserStatus:", 200ms);
    const auto start = Clock::now();
    EXPECT_EQ(executor.StartLaser(), 0);
    const auto end = Clock::now();
    request.Join();
    EXPECT_EQ(request.reply, "0000000015:LaserStatus:5:");
    EXPECT_LT(request.at, end - 500ms);
    EXPECT_GE(end - start, 1900ms);
    qx::test::ProcessEvents(20);
    EXPECT_EQ(operatorPanel.Log(), (std::vector<std::string>{"1290(0)", "1289(0)"}));
}

TEST_F(UICommandsServer, StoppingTheServerOnTheUiThreadServesAWaitingHandOver)
{
    Start();
    PendingRequest request(*client, ":ShowMarkingDlg:");
    std::this_thread::sleep_for(300ms);  // the hand-over waits for this thread
    const auto start = Clock::now();
    server.Stop();
    EXPECT_LT(Clock::now() - start, 5s);
    request.Join();
    EXPECT_EQ(mainDlg.Log(), std::vector<std::string>{"1299(0)"});
}

TEST_F(UICommandsServer, StoppingTheServerEndsTheGateAndLaserWaits)
{
    struct Case {
        const char* request;
        std::function<void(UICommandsServer&)> arrange;
    };
    const Case cases[] = {
        {":DirectMarking:", [](UICommandsServer& t) { t.executor.gate.Reset(); }},  // 60 s gate wait
        {":StartLaser:", [](UICommandsServer&) {}},                                  // 2 s laser wait
    };
    for (const Case& c : cases) {
        c.arrange(*this);
        Start();
        PendingRequest request(*client, c.request);
        // Let the request reach its wait, serving its hand-over.
        qx::platform::SyncEvent never(qx::platform::SyncEvent::Mode::ManualReset, false);
        Serve(never, 300ms);
        const auto start = Clock::now();
        server.Stop();
        EXPECT_LT(Clock::now() - start, 1s) << c.request;
        request.Join();
        EXPECT_TRUE(request.reply.empty()) << c.request;  // the session ended first
        client.reset();
    }
    EXPECT_TRUE(mainDlg.Log().empty());
}

TEST_F(UICommandsServer, FaultsAnswerOneAndTheSessionGoesOn)
{
    Start();
    // A handler that throws.
    ASSERT_TRUE(CommandV1::RegisterHandler("ImportTrace", [](CommandV1&, InterfaceProtocolV1&) -> bool {
        throw std::bad_alloc();
    }));
    EXPECT_EQ(Ask(":ImportTrace:x:"), kError1);
    EXPECT_EQ(Ask(":ShowMarkingDlg:"), kAck);
    CommandV1::RegisterHandler("ImportTrace", nullptr);

    // An operation that throws on the user-interface thread.
    mainDlg.onMessage = [](unsigned msg) {
        if (msg == 1298)
            throw std::runtime_error("window failed");
    };
    EXPECT_EQ(Ask(":ShowTemplateDlg:"), kError1);
    EXPECT_EQ(Ask(":GetLaserStatus:"), "0000000016:LaserStatus:-1:");

    // Framing faults still answer as before with the handlers registered.
    EXPECT_EQ(Ask(":StartLaser"), "0000000010:Error:11:");
    EXPECT_EQ(Ask(":ShowMarkingDlg:"), kAck);
}

TEST_F(UICommandsServer, AnOversizedMessageClosesButTheNextClientIsServed)
{
    Start([](qx::remote::RemoteSettings& settings) { settings.maxMessageSize = 1000; });
    ASSERT_TRUE(client->Write("0000002000:StartLaser:"));
    // The session's end gives the main window back through this thread.
    bool closed = false;
    qx::platform::SyncEvent done(qx::platform::SyncEvent::Mode::ManualReset, false);
    std::thread watcher([&] {
        closed = client->ClosedWithin(5s);
        done.Set();
    });
    Serve(done, 6s);
    watcher.join();
    EXPECT_TRUE(closed);
    client = std::make_unique<RawClient>();
    const auto end = Clock::now() + 5s;
    std::string reply;
    while (reply.empty() && Clock::now() < end) {
        if (client->Connect(basePort))
            reply = Ask(":Version:3:", 2s);
    }
    EXPECT_EQ(reply, kAck);
    EXPECT_EQ(Ask(":ShowMarkingDlg:"), kAck);
}

TEST_F(UICommandsServer, AHandOverReleasedUnrunAnswersOne)
{
    Start();
    PendingRequest request(*client, ":ShowTemplateDlg:");
    std::this_thread::sleep_for(300ms);  // the hand-over waits for this thread
    MessageHub::Instance().Detach();
    request.Join();
    MessageHub::Instance().Attach();
    EXPECT_EQ(request.reply, kError1);
    EXPECT_TRUE(mainDlg.Log().empty());
    EXPECT_EQ(Ask(":ShowTemplateDlg:"), kAck);
}

TEST_F(UICommandsServer, ARefusedRequestKeepsTheRecord)
{
    Start();
    std::string document = "<Commands/>";
    ASSERT_EQ(executor.ExecuteXml(document), 0);
    executor.m_strName = "J1";
    executor.m_nPosX = 12;
    executor.database = nullptr;
    EXPECT_EQ(Ask(":GetLaserStatus:"), kError3);
    EXPECT_EQ(Ask(":StartLaser:"), kError3);
    EXPECT_EQ(executor.m_strXml, "<Commands/>");
    EXPECT_EQ(executor.m_strName, "J1");
    EXPECT_EQ(executor.m_nPosX, 12);
}

TEST(UICommands, TheActualJobIsTheControllersByExactName)
{
    struct Case {
        bool online;
        const char* actual;
        const char* job;
        bool expected;
    };
    const Case cases[] = {
        {true, "Job1", "Job1", true},
        {true, "Job1", "job1", false},
        {false, "Job1", "Job1", false},
        {true, "", "", true},
    };
    for (const Case& c : cases) {
        FakeUICommands executor;
        executor.online = c.online;
        executor.actualJob = c.actual;
        EXPECT_EQ(executor.IsActualJob(c.job), c.expected) << c.actual << " " << c.job;
    }
}

TEST(UICommands, TheEditorPreviewFollowsOnlyAnEditorSource)
{
    struct Case {
        std::uint8_t follows;
        bool preview;
        int source;
        bool expected;
    };
    const Case cases[] = {
        {1, true, 1, true},
        {0, true, 1, false},  // SaveMode switched following off
        {1, false, 1, false},
        {1, true, 0, false},  // the preview shows the laser
    };
    for (const Case& c : cases) {
        FakeUICommands executor;
        executor.m_bPreviewFollows = c.follows;
        executor.laserPreview = c.preview;
        executor.previewSource = c.source;
        EXPECT_EQ(executor.IsEditorPreview(), c.expected) << int(c.follows) << c.preview << c.source;
    }
}

// The executor works on the services it was handed: the database, the actual job and the
// configuration of its own set, while an executor on another set, made after it, stays
// untouched and keeps its own.
TEST(UICommands, TheExecutorWorksOnTheServicesItWasHanded)
{
    qx::shell::AppServiceSet services;
    CPerDatabase db;
    services.Database().SetDatabase(&db);
    services.Database().SetOnline(true);
    services.Database().SetActualJobName("Job7");
    CQuorvantixUICommands executor(services.Get());
    qx::shell::AppServiceSet others;
    CPerDatabase otherDb;
    others.Database().SetDatabase(&otherDb);
    others.Database().SetActualJobName("Other");
    CQuorvantixUICommands other(others.Get());
    EXPECT_EQ(executor.GetDatabase(), &db);
    EXPECT_TRUE(executor.IsDatabaseOnline());
    EXPECT_EQ(executor.GetActualJobName(), "Job7");
    EXPECT_EQ(executor.GetConfig(), &services.Config());
    executor.SetActualJobName("Job8");
    EXPECT_EQ(services.Database().GetActualJobName(), "Job8");
    EXPECT_EQ(other.GetDatabase(), &otherDb);
    EXPECT_FALSE(other.IsDatabaseOnline());
    EXPECT_EQ(other.GetActualJobName(), "Other");
    EXPECT_EQ(others.Database().GetActualJobName(), "Other");
    others.Database().SetDatabase(nullptr);
    services.Database().SetDatabase(nullptr);
}

// The XML command documents run on the data trees the executor was handed; one made
// without them names them when asked, rather than run a document on no tree.
TEST(UICommands, TheDataTreesAreTheOnesHandedInOrNamedAsMissing)
{
    qx::shell::AppServiceSet services;
    CQuorvantixUICommands without(services.Get());
    try {
        without.DataTrees();
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("data trees"), std::string::npos) << e.what();
    }
    CXmlDomTreeHolder trees(nullptr);
    CQuorvantixUICommands with(services.Get(), {}, &trees);
    EXPECT_EQ(&with.DataTrees(), &trees);
}

// Each topic the server reaches is the collaborator the executor owns, never the unfilled
// default that answers every command with Error 1.
TEST(UICommands, EveryTopicIsTheExecutorsCollaborator)
{
    FakeUICommands executor;
    EXPECT_TRUE(executor.AreTopicsFilled());
    CQuorvantixCommands& commands = executor;
    EXPECT_EQ(&commands.Database(), &executor.DatabaseOperations());
    EXPECT_EQ(&commands.Imports(), &executor.ImportOperations());
    EXPECT_EQ(&commands.ParameterSets(), &executor.SetCommands());
    EXPECT_EQ(&commands.Layout(), &executor.LayoutOperations());
    EXPECT_EQ(&commands.JobData(), &executor.JobDataOperations());
    EXPECT_FALSE(CQuorvantixCommands().AreTopicsFilled());
}

namespace {

class CountedExecutor : public CQuorvantixCommands {
public:
    explicit CountedExecutor(int& deleted) : m_deleted(deleted) {}
    ~CountedExecutor() override { ++m_deleted; }

private:
    int& m_deleted;
};

}  // namespace

TEST(UICommands, ReleaseInstanceDeletesTheExecutorAndItsFontPool)
{
    int deleted = 0;
    auto executor = std::make_unique<CountedExecutor>(deleted);
    executor->m_pFontPool = new CSysFontPool;
    CQuorvantixCommands* installed = executor.get();
    CQuorvantixCommands::SetInstance(std::move(executor));
    EXPECT_EQ(CQuorvantixCommands::GetInstance(), installed);
    CQuorvantixCommands::ReleaseInstance();
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(CQuorvantixCommands::GetInstance()->IsDefault());
    // The default answers qxcUndefinedError, never a success for work nobody did.
    int state = 0;
    EXPECT_EQ(CQuorvantixCommands::GetInstance()->GetLaserStatus(state), 1);
    EXPECT_EQ(CQuorvantixCommands::GetInstance()->StartLaser(), 1);
}

TEST_F(UICommandsServer, TheXmlProcessorsLaserStartOnTheUiThreadServesTheServer)
{
    Start();
    CQuorvantixCommands::SetInstance(&executor);
    // The laser is the executor's; the database operations are not reached.
    qx::ClientProcessorDatabase database(executor.Services().database);
    CXmlDomTreeCtrl tree(nullptr);
    CXmlCommandRemoteProcessor processor(database, executor, tree);
    operatorPanel.answers[1289] = 4;
    // The start waits for the laser's first state on this thread; a client's request is
    // answered meanwhile.
    PendingRequest request(*client, ":GetLaserStatus:", 200ms);
    const auto start = Clock::now();
    EXPECT_EQ(processor.SetLaserStatus("LaserStatusMarking", nullptr), 0);
    const auto end = Clock::now();
    request.Join();
    CQuorvantixCommands::SetInstance(nullptr);
    EXPECT_LT(end - start, 3s);
    EXPECT_EQ(request.reply, "0000000015:LaserStatus:4:");
    EXPECT_LT(request.at, end);
    // Refused starts keep their codes through the real executor.
    CQuorvantixCommands::SetInstance(&executor);
    executor.startAllowed = false;
    EXPECT_EQ(processor.SetLaserStatus("LaserStatusMarking", nullptr), 40003);
    executor.database = nullptr;
    EXPECT_EQ(processor.SetLaserStatus("LaserStatusMarking", nullptr), 40002);
    CQuorvantixCommands::SetInstance(nullptr);
}

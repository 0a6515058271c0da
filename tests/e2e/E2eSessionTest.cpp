// Sessions with the main program as programs that drive it meet them: a command that outlasts
// its client's time-out, a second client (or Jobrix) while one is served, and a main program
// that goes away while a client waits for it.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "tests/e2e/E2eJobrix.h"
#include "tests/e2e/E2eStack.h"
#include "tests/e2e/E2eSuite.h"
#include "tests/support/SanitizerScale.h"

namespace qx::test {
namespace {

using client::CQuorvantix;
using Clock = std::chrono::steady_clock;

// The client library's codes these scenarios meet.
constexpr int32_t kOK = 1;
constexpr int32_t kTimeout = -15011;            // protTimeout
constexpr int32_t kTemplateNotFound = -20007;   // qxcTemplateNotFound
constexpr int32_t kSessionEnded = -10053;       // sckConnectAborted: the library ended the session
constexpr int32_t kConnectionLost = -10054;     // sckConnectionReset: the server closed it
constexpr int32_t kNotConnected = -10006;       // sckBadState

// Two layers, "Top" with a text field and "Bottom" with a rectangle.
const std::string kSessionTwoLayers =
    "Layer(\"Top\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-top\")\n"
    "BEG_TEXTCOMP(uid=\"t1\",HL,VB,-1) \"Session\" END_TEXTCOMP\n"
    "Layer(\"Bottom\",ON,ON,OFF,OFF,2,2,1,\"\",\"\",0,1,0,255,2,\"u-bottom\")\n"
    "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";

// A command that takes the main program seconds on any machine: it reads the controller's clock,
// and the controller answers late.
int32_t SlowCommand(CQuorvantix& q)
{
    int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    return q.GetLaserDateTime(year, month, day, hour, minute, second);
}

// The controller's replies come this much later while it lives.
class SlowController {
public:
    SlowController(sim::CtrlSim& sim, std::chrono::milliseconds delay) : m_sim(sim) { m_sim.SetReplyDelay(delay); }
    ~SlowController() { m_sim.SetReplyDelay(0ms); }
    SlowController(const SlowController&) = delete;
    SlowController& operator=(const SlowController&) = delete;

private:
    sim::CtrlSim& m_sim;
};

// What the main program says when its stop watch ends it: in work that cannot stop, or in an
// exit sequence that did not end within the budget.
constexpr const char* kStoppedInTheMiddle = "Quorvantix: stopped in the middle of";

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// About a megabyte: rectangles, each followed by a text of 100 characters at its own place.
std::string BigText()
{
    std::string text = "Layer(\"Big\",ON,ON,ON,OFF,1,1,1,\"\",\"\",0,1,0,255,1,\"u-big\")\n";
    const std::string content(100, 'X');
    for (int i = 0; i < 6000; ++i) {
        const std::string n = std::to_string(i);
        const std::string x = std::to_string(i % 100) + ".000", y = std::to_string(i / 100 % 100) + ".000";
        text += "Rect(uid=\"r" + n + "\"," + x + "," + y + ":1.000:1.000:0,0)\n";
        text += "BEG_TEXTCOMP(uid=\"t" + n + "\",HL,VB,-1) \"" + content + "\" END_TEXTCOMP\n";
    }
    return text;
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class E2eSession : public E2eSuite {
protected:
    // The text of a template in the controller's database ("<none>" without one).
    static std::string ControllerText(const std::string& name)
    {
        std::string text = "<none>";
        Stack().Sim().WithController([&](sim::SimController& controller) {
            auto* stored = dynamic_cast<CTemplate*>(controller.Database().GetEntry("Template", name.c_str()));
            if (stored != nullptr)
                text = stored->GetTemplateString() != nullptr ? stored->GetTemplateString() : "";
        });
        return text;
    }
    // A client on the controller's database.
    static void OpenOnline(CQuorvantix& q, int commandTimeout = 30)
    {
        q.put_m_iCommandTimeout(commandTimeout);
        ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), kOK);
        ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), kOK);
    }
    // P1, C1 and T1 of two layers, made once.
    static void NeedTemplate()
    {
        CQuorvantix q;
        OpenOnline(q);
        std::string text;
        if (q.GetTemplateText("T1", text) != kOK) {
            ASSERT_EQ(q.CreateParameterSet("P1"), kOK);
            ASSERT_EQ(q.CreateConfiguration("C1"), kOK);
            ASSERT_EQ(q.CreateTemplate("T1", "P1", "C1", true), kOK);
        }
        ASSERT_EQ(q.SetTemplateText("T1", kSessionTwoLayers), kOK);
        q.Disconnect();
    }
};

// A command outlasts its client's time-out of 1 s; its reply answers no later command. The next
// command gets its own reply when the late one comes within the next command's own wait, or
// the library ends the session and says so; it is never taken for a success.
TEST_F(E2eSession, AReplyAfterItsTimeOutAnswersNoOtherCommand)
{
    struct Row {
        const char* name;
        int nextTimeout;   // the time-out of the command after the one that timed out
        int32_t expected;  // SetActualTemplate("Nope")
    };
    // The late reply comes 6 s after the request; the next command waits for it up to its own
    // time-out, which ends 2 to 4 s after the request at 1 s.
    const Row rows[] = {
        {"the late reply comes while the next command waits", 30, kTemplateNotFound},
        {"the late reply does not come in the next command's wait", 1, kSessionEnded},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CQuorvantix q;
        std::vector<std::string> notices;
        q.setNoticeSink([&notices](const std::string& text) { notices.push_back(text); });
        int lost = 0;
        q.OnConnectionLost = [&lost] { ++lost; };
        ASSERT_NO_FATAL_FAILURE(OpenOnline(q));
        std::string nope = "Nope";
        {
            SlowController slow(Stack().Sim(), 6s);
            q.put_m_iCommandTimeout(1);
            const auto sent = Clock::now();
            ASSERT_EQ(SlowCommand(q), kTimeout);
            q.put_m_iCommandTimeout(row.nextTimeout);
            EXPECT_EQ(q.SetActualTemplate(nope), row.expected);
            std::fprintf(stderr, "[ figures  ] %s: SetActualTemplate answered %.1f s after the slow command\n",
                         row.name, SecondsSince(sent));
        }
        if (row.expected == kSessionEnded) {
            EXPECT_EQ(lost, 1);
            ASSERT_EQ(notices.size(), 1u);
            EXPECT_NE(notices[0].find("the connection is closed"), std::string::npos) << notices[0];
            EXPECT_EQ(q.GetLaserStatus(), kNotConnected);
            // A new session is served once the main program has done the slow command.
            q.put_m_iCommandTimeout(60);
            ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), kOK);
            ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), kOK);
        } else {
            EXPECT_EQ(lost, 0);
            EXPECT_TRUE(notices.empty());
        }
        // Every later command has its own answer.
        q.put_m_iCommandTimeout(30);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(q.GetLaserStatus(), kOK) << "round " << i;
        EXPECT_EQ(q.SetActualTemplate(nope), kTemplateNotFound);
        EXPECT_EQ(SlowCommand(q), kOK);
        q.Disconnect();
    }
}

// A client that connects while another is served waits for its turn and is served at once
// when the first one leaves.
TEST_F(E2eSession, ASecondClientIsServedWhenTheFirstLeaves)
{
    CQuorvantix first;
    ASSERT_NO_FATAL_FAILURE(OpenOnline(first));
    std::atomic<bool> connected{false};
    std::atomic<int32_t> result{0};
    std::atomic<int32_t> status{0};
    std::atomic<int64_t> servedAt{0};
    std::thread second([&] {
        CQuorvantix q;  // the library's objects belong to the thread that makes them
        q.put_m_iCommandTimeout(30);
        result = q.Connect("TCP", "127.0.0.1", Stack().PortText());
        servedAt = Clock::now().time_since_epoch().count();
        connected = true;
        if (result == kOK && q.ConnectOnlineDB("LoopBack") == kOK)
            status = q.GetLaserStatus();
        q.Disconnect();
    });
    std::this_thread::sleep_for(1500ms);
    EXPECT_FALSE(connected.load()) << "the second client was answered while the first was served";
    EXPECT_EQ(first.GetLaserStatus(), kOK);
    const auto left = Clock::now();
    first.Disconnect();
    second.join();
    const double waited =
        std::chrono::duration<double>(Clock::time_point(Clock::duration(servedAt.load())) - left).count();
    std::fprintf(stderr, "[ figures  ] the second client was served %.3f s after the first left\n", waited);
    EXPECT_EQ(result.load(), kOK);
    EXPECT_LT(waited, 1.0);
    EXPECT_EQ(status.load(), kOK);
}

// Jobrix started while a client holds the session says that it waits, and runs its job once the
// session is free.
TEST_F(E2eSession, JobrixWaitsForTheSessionAndRunsItsJob)
{
    ASSERT_NO_FATAL_FAILURE(NeedTemplate());
    JobFile job;
    job.runs = 1;
    job.commandTimeout = 60;
    job.logFileName = Stack().Work() + "/waiting_LOG.XML";
    job.lines = {{"Mark", "T1", "Top", "P1", "(Object Settings)", "C1", "1", "(Layer Settings)"}};
    const std::string jobPath = Stack().Work() + "/waiting.xml";
    WriteAll(jobPath, JobFileText(job));

    CQuorvantix holder;
    ASSERT_NO_FATAL_FAILURE(OpenOnline(holder));
    StartedJobrix jobrix = StartJobrix(Stack(), {"-LoadXML", jobPath, "-Run", "-Close"});
    ASSERT_TRUE(jobrix.process) << jobrix.error;
    const auto until = Clock::now() + 20s;
    while (jobrix.Stderr().find("Jobrix: waiting for Quorvantix") == std::string::npos && Clock::now() < until &&
           jobrix.process->IsRunning())
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(jobrix.Stderr().find("Jobrix: waiting for Quorvantix"), std::string::npos) << jobrix.Stderr();
    EXPECT_EQ(holder.GetLaserStatus(), kOK);
    holder.Disconnect();

    const JobrixRun run = FinishJobrix(jobrix, 60s);
    ASSERT_TRUE(run.ended) << "Jobrix still ran after 60 s:\n" << run.stderrText;
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_NE(run.stderrText.find("Jobrix: Quorvantix answered"), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("unattended:"), std::string::npos) << run.stderrText;
    const std::string log = ReadAll(job.logFileName);
    EXPECT_NE(log.find("Row Nb. 1"), std::string::npos) << log;
    EXPECT_EQ(log.find("<Error"), std::string::npos) << log;
}

// The main program goes away while a client waits for a reply: the wait ends at once with a
// code and one lost-connection event, not at the time-out. (The next scenario's set-up starts
// the main program again.)
TEST_F(E2eSession, AWaitEndsWhenTheMainProgramGoesAway)
{
    CQuorvantix q;
    int lost = 0;
    q.OnConnectionLost = [&lost] { ++lost; };
    ASSERT_NO_FATAL_FAILURE(OpenOnline(q, 120));
    const pid_t main = Stack().MainPid();
    ASSERT_GT(main, 0);
    SlowController slow(Stack().Sim(), 10s);
    std::thread killer([main] {
        std::this_thread::sleep_for(700ms);
        ::kill(main, SIGKILL);
    });
    const auto start = Clock::now();
    EXPECT_EQ(SlowCommand(q), kConnectionLost);
    const double waited = SecondsSince(start);
    killer.join();
    std::fprintf(stderr, "[ figures  ] the wait ended %.3f s after the request (killed at 0.7 s)\n", waited);
    EXPECT_LT(waited, 3.0);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(q.GetLaserStatus(), kNotConnected);
    EXPECT_EQ(lost, 1);
    Stack().StopMain();
}

// A stop signal while a client stores a template of a megabyte (the editor reading it, the
// databases taking it): the main program ends within 2 s, and the template is the old one or
// the whole new one, on the controller and for the main program started again; never a part.
TEST_F(E2eSession, AStopSignalWhileALargeTemplateIsStoredLeavesTheOldOrTheWholeNew)
{
    ASSERT_NO_FATAL_FAILURE(NeedTemplate());
    const std::string big = BigText();
    std::string oldText, wholeText;
    double storeSeconds = 0;
    {
        CQuorvantix q;
        ASSERT_NO_FATAL_FAILURE(OpenOnline(q, 600));
        std::string text;
        if (q.GetTemplateText("BIG", text) != kOK) {
            ASSERT_EQ(q.CreateTemplate("BIG", "P1", "C1", true), kOK);
        }
        ASSERT_EQ(q.SetTemplateText("BIG", kSessionTwoLayers), kOK);
        ASSERT_EQ(q.GetTemplateText("BIG", oldText), kOK);
        // One whole store: how long it takes on this machine, and the text as it is stored.
        const auto start = Clock::now();
        ASSERT_EQ(q.SetTemplateText("BIG", big), kOK);
        storeSeconds = SecondsSince(start);
        ASSERT_EQ(q.GetTemplateText("BIG", wholeText), kOK);
        ASSERT_EQ(q.SetTemplateText("BIG", kSessionTwoLayers), kOK);
        q.Disconnect();
    }
    ASSERT_EQ(ControllerText("BIG"), oldText);
    std::fprintf(stderr, "[ figures  ] the whole store took %.1f s\n", storeSeconds);

    // Early (the editor reading the text), in the middle and late (the databases taking it).
    for (const double share : {0.05, 0.3, 0.7}) {
        SCOPED_TRACE("stopped at " + std::to_string(share) + " of the store");
        std::string error;
        ASSERT_TRUE(Stack().StartMain(error)) << error;
        std::atomic<bool> sent{false};
        std::thread storing([&] {
            CQuorvantix q;
            q.put_m_iCommandTimeout(600);
            if (q.Connect("TCP", "127.0.0.1", Stack().PortText()) != kOK || q.ConnectOnlineDB("LoopBack") != kOK)
                return;
            sent = true;
            q.SetTemplateText("BIG", big);  // ends with the connection, whatever it answers
        });
        const auto until = Clock::now() + 60s;
        while (!sent && Clock::now() < until)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(sent.load()) << "the client did not reach the main program";
        std::this_thread::sleep_for(std::chrono::duration<double>(share * storeSeconds));
        const std::size_t saidBefore = Count(ReadAll(Stack().StderrPath()), kStoppedInTheMiddle);
        const auto stopped = Clock::now();
        EXPECT_TRUE(Stack().StopMain()) << "not ended within 5 s of SIGTERM";
        const double ended = SecondsSince(stopped);
        storing.join();
        const bool cut = Count(ReadAll(Stack().StderrPath()), kStoppedInTheMiddle) > saidBefore;

        const std::string onController = ControllerText("BIG");
        const bool whole = onController == wholeText;
        std::fprintf(stderr, "[ figures  ] SIGTERM %.1f s into the store: ended after %.2f s%s, the %s template\n",
                     share * storeSeconds, ended, cut ? " (cut short by the stop watch)" : "",
                     whole ? "whole new" : onController == oldText ? "old" : "PARTIAL");
        // Under AddressSanitizer the leak checker scans the whole heap as the program exits,
        // with every thread held, the stop watch's too: seconds after a large store.
        EXPECT_LT(ended, 2.0 * kSanitizerScale);
        EXPECT_TRUE(whole || onController == oldText) << onController.size() << " bytes on the controller";

        // What the main program holds when it starts again.
        ASSERT_TRUE(Stack().StartMain(error)) << error;
        CQuorvantix q;
        const auto reconnect = Clock::now();
        ASSERT_NO_FATAL_FAILURE(OpenOnline(q, 600));
        // The file manager's tree builds each job's template for its time and vector columns.
        std::fprintf(stderr, "[ figures  ] started again, the controller's database was open after %.1f s\n",
                     SecondsSince(reconnect));
        std::string text;
        ASSERT_EQ(q.GetTemplateText("BIG", text), kOK);
        EXPECT_TRUE(text == wholeText || text == oldText) << text.size() << " bytes read back";
        ASSERT_EQ(q.SetTemplateText("BIG", kSessionTwoLayers), kOK);
        q.Disconnect();
    }
}

}  // namespace
}  // namespace qx::test

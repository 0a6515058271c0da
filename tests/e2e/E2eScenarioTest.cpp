// The deliverables together on one stack: the main program driven through the client library
// as an automation host drives it, beside the controller simulator. The scenarios run one
// after another in this order on one stack; each disconnects before the next client connects
// (the remote server serves one client at a time).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "client/api/CQuorvantix.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CPerDatabase.h"
#include "ctrlsim/SimController.h"
#include "tests/e2e/E2eStack.h"
#include "tests/e2e/E2eSuite.h"
#include "tests/e2e/E2eTexts.h"

namespace qx::test {
namespace {

using client::CQuorvantix;
using sim::SimRecord;

// A template of two layers, "Top" with the text field and "Bottom" with a rectangle.
const std::string& kTemplateText = kScenarioTemplateText;

class E2eScenario : public E2eSuite {
protected:
    // Ends a client's session; the server keeps its listener, so the next client is served in turn.
    static void Release(CQuorvantix& q)
    {
        q.Disconnect();
    }
    // A client connected to the main program, its command time-out 10 s.
    void Open(CQuorvantix& q)
    {
        q.put_m_iCommandTimeout(10);
        ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    }
    // The same, with the main program on the controller's database.
    void OpenOnline(CQuorvantix& q)
    {
        Open(q);
        ASSERT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    }
    // Records of a channel and direction holding the text (WaitFor's predicate gets the
    // records under the recorder's lock: no other recorder call in it).
    static std::size_t Count(const sim::SimRecorder::Records& records, const std::string& channel, SimRecord::Dir dir,
                             const std::string& text)
    {
        std::size_t n = 0;
        for (const SimRecord& r : records)
            n += r.channel == channel && r.dir == dir && r.bytes.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    static std::size_t Count(const std::string& channel, SimRecord::Dir dir, const std::string& text)
    {
        return Count(Stack().Sim().Recorder().Snapshot(), channel, dir, text);
    }
    // Everything the client's log folder holds, file after file in name order.
    static std::string ClientLogText()
    {
        std::vector<std::filesystem::path> files;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(Stack().ClientLogFolder(), ignored))
            if (entry.is_regular_file())
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        std::string text;
        for (const auto& file : files)
            text += ReadAll(file.string());
        return text;
    }
    static std::size_t Handshakes() { return Count("evt", SimRecord::Dir::In, "11:Tag_KEM:33:"); }
    // The controller's database holds "P1", "C1" and "T1" of the template text; a scenario run
    // alone makes them.
    void NeedTemplate(CQuorvantix& q)
    {
        std::string text;
        if (q.GetTemplateText("T1", text) == 1)
            return;
        ASSERT_EQ(q.CreateParameterSet("P1"), 1);
        ASSERT_EQ(q.CreateConfiguration("C1"), 1);
        ASSERT_EQ(q.CreateTemplate("T1", "P1", "C1", true), 1);
        ASSERT_EQ(q.SetTemplateText("T1", kTemplateText), 1);
    }
};

TEST_F(E2eScenario, ConnectsReachesTheControllerAndAnswersUnknownCommands)
{
    CQuorvantix q;
    q.put_m_iCommandTimeout(10);
    ASSERT_EQ(q.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    std::string version;
    EXPECT_EQ(q.GetVersion(0, version), 1);
    EXPECT_EQ(version, "2.12.7");

    EXPECT_EQ(q.ConnectOnlineDB("Nowhere"), -20021);
    const std::size_t before = Handshakes();
    EXPECT_EQ(q.ConnectOnlineDB("LoopBack"), 1);
    EXPECT_TRUE(Stack().Sim().Recorder().WaitFor(
        [&](const auto& records) { return Count(records, "evt", SimRecord::Dir::In, "11:Tag_KEM:33:") > before; }, 10s))
        << "the main program did not connect to the controller";
    EXPECT_EQ(q.get_m_iOnOfflineDB(), 0);
    EXPECT_EQ(q.get_m_strDBName(), "standard.ydb");
    std::string database;
    EXPECT_EQ(q.GetActualDatabase(database), 1);
    EXPECT_EQ(database, "Standard.ydb");
    EXPECT_EQ(q.ShowMarkingDlg(), 1);

    // A command the server does not have: the error, and the session goes on.
    std::string reply;
    q.ProtocolHub(":MarkTwice:", reply);
    EXPECT_NE(reply.find(":Error:11:"), std::string::npos) << reply;
    EXPECT_EQ(q.GetVersion(0, version), 1);

    // One client at a time: a second one that waits longer than its time-out while the first
    // is served gives up with a plain notice, and the first one's session goes on; once the
    // first has gone, the second is served.
    CQuorvantix second;
    std::vector<std::string> notices;
    second.setNoticeSink([&notices](const std::string& text) { notices.push_back(text); });
    second.put_m_iCommandTimeout(2);
    second.put_m_iConnectTimeout(2);
    EXPECT_EQ(second.Connect("TCP", "127.0.0.1", Stack().PortText()), -15011);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Quorvantix did not answer within 2 s: it serves another client, or a command that takes "
                          "longer. The connection is closed.");
    EXPECT_EQ(q.GetLaserStatus(), 1);
    Release(q);
    second.put_m_iCommandTimeout(10);
    EXPECT_EQ(second.Connect("TCP", "127.0.0.1", Stack().PortText()), 1);
    EXPECT_EQ(second.GetVersion(0, version), 1);
    Release(second);
}

// An XML telegram goes to the main program and its answer comes back to the sender as an XML
// event: the document with each command's result (a command without its element is refused).
// A delivered controller holds no job: a START through the production panel reaches it, is
// refused, the refusal comes up in the window with the controller's own message, and nothing
// is marked or counted.
TEST_F(E2eScenario, AStartWithoutAJobIsRefusedWithTheControllersMessage)
{
    std::string job = "?";
    Stack().Sim().WithController([&](sim::SimController& c) { job = c.ActualJob(); });
    if (!job.empty())
        GTEST_SKIP() << "the controller holds a job already";
    const std::size_t mark = Stack().StderrMark();
    expectedUnattended = {"no job selected"};
    CQuorvantix q;
    OpenOnline(q);
    q.put_m_iCommandTimeout(3);
    q.StartLaser();
    q.put_m_iCommandTimeout(10);
    // The window says so: the message box, answered in the unattended run, names the refusal.
    const auto until = std::chrono::steady_clock::now() + 10s;
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < until) {
        lines = Stack().UnexpectedUnattended(mark);
        if (std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("no job selected") != std::string::npos;
            }))
            break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("no job selected") != std::string::npos; }))
        << "the refusal was not shown";
    Stack().Sim().WithController([](sim::SimController& c) {
        EXPECT_EQ(c.PrintCounter(), 0) << "nothing counted";
        ASSERT_EQ(c.Log().size(), 1u);
        EXPECT_NE(c.Log().front().text.find("no job selected"), std::string::npos);
    });
    EXPECT_EQ(Count("evt", SimRecord::Dir::Out, "Mark:1:"), 0u) << "nothing marked";
    Release(q);
}

TEST_F(E2eScenario, XmlTelegramsComeBackAsOneEvent)
{
    CQuorvantix q;
    OpenOnline(q);
    int arrivals = 0;
    std::string data;
    q.OnXMLArrival = [&] {
        ++arrivals;
        data = q.m_XmlData;
    };
    q.put_m_iCommandTimeout(2);
    const std::string document = "<Commands><Command Action=\"modify\" Location=\"/Root/a:b\"/></Commands>";
    std::string reply;
    // The echo is an XML telegram, not a reply: the call itself runs into its time-out.
    EXPECT_EQ(q.ProtocolHub(":XML:" + document + ":", reply), -15011);
    EXPECT_EQ(arrivals, 1);
    EXPECT_EQ(data, ":XML:<Commands><Command Action=\"modify\" Location=\"/Root/a:b\" Result=\"41003\"/></Commands>:");
    q.put_m_iCommandTimeout(10);
    EXPECT_EQ(q.GetLaserStatus(), 1) << "the session goes on (the simulator is \"Laser ready\")";
    arrivals = 0;
    reply.clear();
    q.ProtocolHub(":XML::", reply);
    EXPECT_EQ(reply, "10::Error:2:");
    EXPECT_EQ(arrivals, 0);
    Release(q);
}

TEST_F(E2eScenario, TemplatesAreStoredAsTheMainProgramRewritesThem)
{
    CQuorvantix q;
    OpenOnline(q);
    EXPECT_EQ(q.CreateParameterSet("P1"), 1);
    EXPECT_EQ(q.GetParameterIndex("P1") >= 1, true) << "P1 has no index level";
    EXPECT_EQ(q.CreateConfiguration("C1"), 1);
    EXPECT_EQ(q.CreateTemplate("T1", "P1", "C1", true), 1);
    ASSERT_EQ(q.SetTemplateText("T1", kTemplateText), 1);
    std::string stored;
    ASSERT_EQ(q.GetTemplateText("T1", stored), 1);
    EXPECT_NE(stored.find("a:b Gr\u00f6\u00dfe"), std::string::npos) << stored;
    // The stored text is the parsed and rewritten one: it comes back unchanged.
    ASSERT_EQ(q.SetTemplateText("T1", stored), 1);
    std::string again;
    ASSERT_EQ(q.GetTemplateText("T1", again), 1);
    EXPECT_EQ(again, stored);
    // A text that does not parse is refused and changes nothing.
    EXPECT_EQ(q.SetTemplateText("T1", "Rect(1,2"), -20022);
    ASSERT_EQ(q.GetTemplateText("T1", again), 1);
    EXPECT_EQ(again, stored);
    Release(q);
}

TEST_F(E2eScenario, LayerRepeatsReachTheTemplate)
{
    std::string tpl = "T1", top = "Top", bottom = "Bottom", nope = "Nope";
    {
        CQuorvantix q;
        OpenOnline(q);
        NeedTemplate(q);
        ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
        ASSERT_EQ(q.ReadLayers(0, tpl), 1);
        EXPECT_EQ(q.get_m_LayerNumber(0, tpl), 2);
        const int topBefore = q.GetLayerRepeat(0, tpl, top);
        EXPECT_EQ(q.SetLayerRepeat(0, tpl, bottom, 4), 1);
        EXPECT_EQ(q.SetLayerApply(0, tpl), 1);
        // A layer the template lacks: refused by the client, which sends nothing (its log,
        // which notes every telegram sent, stays as it was).
        q.put_m_bDoLog(true);
        const std::string logged = ClientLogText();
        EXPECT_EQ(q.SetLayerRepeat(0, tpl, nope, 4), -20025);
        EXPECT_EQ(ClientLogText(), logged);
        q.GetLaserStatus();
        EXPECT_NE(ClientLogText(), logged) << "the log notes what is sent";
        q.put_m_bDoLog(false);
        Release(q);
        CQuorvantix fresh;
        Open(fresh);
        ASSERT_EQ(fresh.ReadDatabaseObjects(0), 1);
        ASSERT_EQ(fresh.ReadLayers(0, tpl), 1);
        EXPECT_EQ(fresh.GetLayerRepeat(0, tpl, bottom), 4);
        EXPECT_EQ(fresh.GetLayerRepeat(0, tpl, top), topBefore);
        Release(fresh);
    }
}

struct LaserStateCase {
    const char* state;
    int status;
};

TEST_F(E2eScenario, LaserStatusFollowsTheControllerAndMarkingStarts)
{
    CQuorvantix q;
    OpenOnline(q);
    NeedTemplate(q);
    Stack().Sim().SetState("Laser ready");
    EXPECT_EQ(q.GetLaserStatus(), 1);
    ASSERT_EQ(q.SetActualTemplate("T1"), 1);
    // "Start:" goes to the controller as a message or as a command.
    const auto starts = [](const sim::SimRecorder::Records& records) {
        return Count(records, "evt", SimRecord::Dir::In, "Start:") + Count(records, "cmd", SimRecord::Dir::In, "Start:");
    };
    const std::size_t before = starts(Stack().Sim().Recorder().Snapshot());
    q.put_m_iCommandTimeout(3);
    EXPECT_EQ(q.StartLaser(), 1);
    q.put_m_iCommandTimeout(10);
    EXPECT_TRUE(Stack().Sim().Recorder().WaitFor(
        [&](const sim::SimRecorder::Records& records) { return starts(records) > before; }, 3s))
        << "the controller saw no start";
    EXPECT_EQ(q.GetLaserStatus(), -13005) << "while the controller marks";
    EXPECT_TRUE(q.WaitForLaserReady());
    const LaserStateCase cases[] = {
        {"Stand-by", -13006}, {"Interlock open", -13008}, {"Key-switch open", -13000}, {"Laser ready", 1}};
    for (const LaserStateCase& c : cases) {
        Stack().Sim().SetState(c.state);
        // The state reaches the main program as the controller's message.
        const auto until = std::chrono::steady_clock::now() + 5s;
        int status = q.GetLaserStatus();
        while (status != c.status && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(50ms);
            status = q.GetLaserStatus();
        }
        EXPECT_EQ(status, c.status) << c.state;
    }
    Release(q);
}

// A client reads a delivered controller whole: "Paper" with its one level, and beside it a
// set without levels (as older databases made new hold one), which reads as a set with no
// levels and stops nobody; AddIndexLevel gives it its first.
TEST_F(E2eScenario, EveryParameterSetIsReadAlsoOneWithoutLevels)
{
    // Put in while the main program is away: it reads the controller's database as it starts.
    ASSERT_TRUE(Stack().StopMain());
    Stack().Sim().WithController([](sim::SimController& c) {
        ASSERT_TRUE(c.Database().InsertEntry(new CParameterSet(&c.Database()), "PSet", "Bare", true));
        c.DatabaseChanged();
    });
    std::string error;
    ASSERT_TRUE(Stack().StartMain(error)) << error;
    CQuorvantix q;
    OpenOnline(q);
    ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
    std::vector<std::string> sets;
    for (int16_t i = 1; i <= q.get_m_ObjectNumber(0, client::qxcParameterSet); ++i)
        sets.push_back(q.get_m_ObjectName(0, client::qxcParameterSet, i));
    EXPECT_NE(std::find(sets.begin(), sets.end(), "Paper"), sets.end());
    EXPECT_NE(std::find(sets.begin(), sets.end(), "Bare"), sets.end());
    EXPECT_EQ(q.GetParameterIndex("Paper"), 1);
    EXPECT_EQ(q.GetParameterIndex("Bare"), 0);
    Release(q);

    // A new client's Connect reads every set of the selected database.
    CQuorvantix next;
    Open(next);
    EXPECT_EQ(next.ReadDatabaseObjects(0), 1);
    EXPECT_EQ(next.CreateParameterIndex("Bare", 0), 1);
    EXPECT_EQ(next.GetParameterIndex("Bare"), 1);
    EXPECT_EQ(next.CreateParameterIndex("Bare", 2), -20031) << "no level 2 to copy";
    EXPECT_EQ(next.GetParameterIndex("Bare"), 1);
    Release(next);
}

// A database the program makes from the connected laser, opened again at the next start
// beside the controller: every client connects, to the selected database.
TEST_F(E2eScenario, ADatabaseMadeNewServesEveryClientAfterARestart)
{
    const std::string file = Stack().Work() + "/werk1.gz";
    CQuorvantix q;
    OpenOnline(q);
    ASSERT_EQ(q.CreateDatabase(file, false, "", "", ""), 1);
    Release(q);
    ASSERT_TRUE(std::filesystem::exists(file));
    ASSERT_TRUE(Stack().StopMain());
    // The next start opens it as the last database file (as the file manager keeps it when
    // the user made it) and the controller beside it.
    std::string profile = ReadAll(Stack().ProfilePath());
    const std::string left = "ConnectionLeft=";
    const std::size_t at = profile.find(left);
    ASSERT_NE(at, std::string::npos) << profile;
    profile.replace(at, profile.find('\n', at) - at, left + file);
    WriteAll(Stack().ProfilePath(), profile + "[LastRecentFiles]\nFileLeft1=" + file + "\n");
    std::string error;
    ASSERT_TRUE(Stack().StartMain(error)) << error;

    CQuorvantix next;
    Open(next);  // reads the selected database whole
    std::string database;
    EXPECT_EQ(next.GetActualDatabase(database), 1);
    EXPECT_EQ(database, "Standard.ydb") << "the controller's pane is the active one";
    EXPECT_EQ(next.ReadDatabaseObjects(0), 1);
    EXPECT_EQ(next.GetParameterIndex("Paper"), 1);
    Release(next);
}

}  // namespace
}  // namespace qx::test

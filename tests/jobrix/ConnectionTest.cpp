// The connection to the main program, the laser status poll and the resynchronisation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "tests/jobrix/JobrixFixture.h"

namespace qx::jobrix::test {
namespace {

using qx::test::ReadAll;
using qx::test::WriteAll;

using ConnectionTest = JobrixTest;

// The order of the calls is the point: the three timeouts are set before Connect, so they already
// hold while it runs, and the database and its description are asked for only afterwards.
TEST_F(ConnectionTest, ConnectSetsUpInOrderAndCreatesTheFirstJob) {
    ASSERT_TRUE(j.ConnectAutomation());
    // Only the first seven calls are compared; what follows the fetch of the description is left
    // open.
    const std::vector<std::string> start(fake->calls.begin(), fake->calls.begin() + 7);
    EXPECT_EQ(start, (std::vector<std::string>{"put_m_iConnectTimeout(300)", "put_m_iLaserConnectTimeout(300)",
                                               "put_m_iCommandTimeout(300)", "Connect(TCP,127.0.0.1,10888)",
                                               "get_m_iOnOfflineDB()", "get_m_strDBName()", "XML__GetRoot()"}));
    EXPECT_EQ(host.editorWindowSetUp, 1);
    // The editor window must be set up before the host sees any other event.
    EXPECT_EQ(host.events.front(), "editor");
    EXPECT_EQ(j.State().Caption(), "Jobrix V1.2.12");
    EXPECT_EQ(j.Settings().Runs, 2);
    EXPECT_EQ(j.Settings().Name, "TBR_Job_251213");
    // Selector 1 goes with A.ydb here, and the online menu item stays unchecked because only
    // selector 0 checks it.
    EXPECT_EQ(j.State().dbSelector, 1);
    EXPECT_EQ(j.State().dbName, "A.ydb");
    EXPECT_FALSE(j.State().menus.IsChecked("OnlineItem"));
    EXPECT_EQ(j.Lists().TemplateList.Entries(), (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_EQ(j.Lists().ParameterList.Entries(), (std::vector<std::string>{"P1", "P2"}));
    EXPECT_EQ(j.Lists().ConfigurationList.ListCount(), 4);
    // A fresh connection leaves no row running and no flag set that would hold back a job or a
    // poll.
    EXPECT_EQ(j.State().runningRow, -1);
    EXPECT_FALSE(j.State().jobActive || j.State().jobRunning || j.State().pollBusy || j.State().busy);
    EXPECT_FALSE(host.ended);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ConnectionTest, ReleaseDisconnects) {
    Connect();
    std::vector<std::string> seen;  // the fake goes with the release
    fake->onCall = [&seen](const std::string& call) { seen.push_back(call); };
    j.ReleaseAutomation();
    EXPECT_EQ(seen, std::vector<std::string>{"Disconnect()"});
    EXPECT_EQ(j.Automation(), nullptr);
    j.ReleaseAutomation();  // once is enough
    // With the automation object gone, the poll must answer with the unknown status and not call
    // through the null pointer.
    EXPECT_EQ(j.LaserStatusText(), kLaserUnknown);
}

TEST_F(ConnectionTest, OnlineItemFollowsTheSelector) {
    // Set before the connect, which reads the selector. The template list then comes from the
    // other database: OnlineT in place of T1 to T3.
    fake->selector = 0;
    ASSERT_TRUE(j.ConnectAutomation());
    EXPECT_TRUE(j.State().menus.IsChecked("OnlineItem"));
    EXPECT_EQ(j.Lists().TemplateList.Entries(), (std::vector<std::string>{"OnlineT"}));
}

TEST_F(ConnectionTest, PortFromTheEnvironment) {
    struct Row {
        const char* value;
        const char* port;
    };
    // Only a whole decimal number from 1 to 65535 is taken; anything else falls back to 10888. The
    // rows sit at the edges: 0 and 65536 are just outside the range, "12a" must not pass as 12,
    // and the twenty digits do not fit a 64-bit integer, so an overflow must end in the default
    // too.
    const Row rows[] = {{"20001", "20001"}, {"", "10888"}, {"0", "10888"}, {"65536", "10888"}, {"12a", "10888"},
                        {"99999999999999999999", "10888"}};
    for (const Row& row : rows) {
        qx::test::ScopedEnv env("QX_REMOTE_PORT", row.value);
        EXPECT_EQ(Jobrix::RemotePort(), row.port) << row.value;
    }
}

// The main program serves one client at a time: a connect that waits for its turn says so in
// panel 4 and on the console while it waits, and no more once it is through.
TEST_F(ConnectionTest, AConnectThatWaitsSaysSo) {
    struct Row {
        int waitMs;
        int32_t result;
        const char* panelWhileWaiting;
        std::vector<std::string> notes;
    };
    // A wait of 500 ms stays silent and one of 1500 ms is announced, so the limit lies between
    // them. The long row takes 3000 steps and still expects the waiting note and the show event
    // once each, followed by one note for the outcome.
    const Row rows[] = {
        {500, 1, "", {}},
        {1500, 1, "Waiting for Quorvantix",
         {"note:Jobrix: waiting for Quorvantix", "show", "note:Jobrix: Quorvantix answered"}},
        {300000, -15011, "Waiting for Quorvantix",
         {"note:Jobrix: waiting for Quorvantix", "show", "note:Jobrix: Quorvantix did not answer"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.waitMs);
        // A harness for each row, so that events and the state of an earlier connect do not count
        // in the next one.
        JobrixHarness t;
        t.fake->results["Connect"] = {row.result};
        // If the hook never met a Connect call, this text would remain and fail even the row that
        // expects an empty panel.
        std::string panel = "(not looked at)";
        // The hook runs inside the fake's Connect, so the steps below stand for time that passes
        // while the program is still waiting for the answer.
        t.fake->onCall = [&](const std::string& call) {
            if (call.rfind("Connect(", 0) != 0) return;
            // The waits of the automation object run its event pump in small steps.
            for (int waited = 0; waited < row.waitMs; waited += 100) {
                // The clock moves before the call, so that each step sees 100 ms more than the
                // last.
                t.host.ticks += 100;
                t.j.AutomationWaits();
            }
            // Read while Connect has not yet returned, because a successful connect clears the
            // panel.
            panel = t.j.State().panels.Text(4);
        };
        t.j.ConnectAutomation();
        EXPECT_EQ(panel, row.panelWhileWaiting);
        std::vector<std::string> notes;
        for (const std::string& event : t.host.events)
            if (event.rfind("note:", 0) == 0 || event == "show") notes.push_back(event);
        EXPECT_EQ(notes, row.notes);
        if (row.result == 1) {
            EXPECT_EQ(t.j.State().panels.Text(4), "");
        }
        t.j.AutomationWaits();  // outside a connect it says nothing
        // Counts over all events again: the extra call above must not have added a note or a show.
        EXPECT_EQ(std::count_if(t.host.events.begin(), t.host.events.end(),
                                [](const std::string& e) { return e.rfind("note:", 0) == 0 || e == "show"; }),
                  static_cast<long>(row.notes.size()));
    }
}

TEST_F(ConnectionTest, NoConnectionEndsTheProgram) {
    // The failure is told in one message and then ends the program, in that order, as the end must
    // be the last event.
    fake->results["Connect"] = {-20003};
    EXPECT_FALSE(j.ConnectAutomation());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Can't establish connection to Quorvantix Return code = -20003");
    EXPECT_EQ(host.messages[0].title, "Jobrix");
    EXPECT_TRUE(host.ended);
    EXPECT_EQ(host.events.back(), "end:1");
    // Nothing may be read over a connection that was not made.
    EXPECT_EQ(fake->Calls("get_").size(), 0u);
}

TEST_F(ConnectionTest, NoDescriptionLeavesAnEmptyEditor) {
    // There are two ways to have no description: the call fails with 0, or it succeeds with text
    // whose elements are never closed. Both must end in the same state.
    for (const bool unparsable : {false, true}) {
        SCOPED_TRACE(unparsable);
        JobrixHarness t;
        if (unparsable)
            t.fake->descriptionText = "<Root><Databases>";
        else
            t.fake->results["XML__GetRoot"] = {0};
        // Set beforehand so that the check below proves the flag is cleared; its usual false would
        // prove nothing.
        t.j.State().busy = true;
        EXPECT_FALSE(t.j.ConnectAutomation());
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].text,
                  "Can't retrieve DB structure. Do not save database in Quorvantix. Reload database or close "
                  "Quorvantix now.");
        EXPECT_EQ(t.host.messages[0].title, "Jobrix");
        // Unlike a failed Connect, this leaves the program running, with empty lists and default
        // settings.
        EXPECT_FALSE(t.host.ended);
        EXPECT_FALSE(t.j.State().busy);
        for (DropList* list : t.j.Lists().Lists()) EXPECT_EQ(list->ListCount(), 0) << list->Name();
        EXPECT_EQ(t.j.Settings(), JobSettings{});  // no job
        EXPECT_EQ(t.j.Grid().TextMatrix(0, kColAction), "");
    }
}

TEST_F(ConnectionTest, LaserStatusTexts) {
    Connect();
    struct Row {
        int32_t code;
        const char* text;
    };
    const Row rows[] = {{1, "Laser Status: Ready"},
                        {-13000, "Laser Status: Key Switch Open"},
                        {-13006, "Laser Status: Stand-by"},
                        {-13008, "Laser Status: Interlock open"},
                        {-13013, "Laser Status: Service Mode Start-up"},
                        {-13014, "Laser Status: Unknown"},
                        {2, "Laser Status: ???"},
                        {-1, "Laser Status: ???"},
                        {-12999, "Laser Status: ???"},
                        {-13015, "Laser Status: ???"}};
    for (const Row& row : rows) {
        fake->laserStatus = row.code;
        EXPECT_EQ(j.LaserStatusText(), row.code);
        EXPECT_EQ(j.State().panels.Text(4), row.text);
    }
    // A connect fetches the description as well, so this count relies on the calls of Connect()
    // being left out.
    EXPECT_EQ(fake->Calls("XML__GetRoot").size(), 0u);  // nothing changed: no resync
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ConnectionTest, PollMarksItselfBusyWhileItCalls) {
    Connect();
    std::vector<bool> busy;
    // Notes the flag at three calls of the poll. It must be set during the first two and cleared
    // again before the selector is read; Resync waits on this flag. Three entries also mean that
    // none of these calls is made twice.
    fake->onCall = [&](const std::string& call) {
        if (call == "GetLaserStatus()" || call == "GetActualDatabase()" || call == "get_m_iOnOfflineDB()")
            busy.push_back(j.State().pollBusy);
    };
    j.LaserStatusText();
    EXPECT_EQ(busy, (std::vector<bool>{true, true, false}));
    EXPECT_GT(host.pumps, 0);
}

TEST_F(ConnectionTest, DatabaseChangeStopsAnActiveJobAndResynchronises) {
    struct Row {
        const char* name;
        std::pair<int16_t, std::string> actual;
        bool jobActive;
        bool resync;
    };
    // A change of either the name or the selector counts as a change of database. An active job
    // decides only whether there is a stop and a message; the resynchronisation happens without
    // one too.
    const Row rows[] = {
        {"other name, job active", {1, "B.ydb"}, true, true},
        {"other selector, job active", {0, "standard.ydb"}, true, true},
        {"other name, no job", {1, "B.ydb"}, false, true},
        {"no change", {1, "A.ydb"}, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        JobrixHarness t;
        t.Connect();
        // Set after Connect(), since connecting leaves the flag false.
        t.j.State().jobActive = row.jobActive;
        t.fake->actual = row.actual;
        t.j.LaserStatusText();
        std::vector<std::string> expected;
        // The job must be stopped before the message appears. Without an active job both are
        // absent and the list stays empty.
        if (row.resync && row.jobActive)
            expected = {"stop",
                        "message:Jobrix:Database change detected. Job is being terminated .... resync in progress"};
        std::vector<std::string> seen;
        for (const std::string& event : t.host.events)
            if (event == "stop" || event.rfind("message:", 0) == 0) seen.push_back(event);
        EXPECT_EQ(seen, expected);
        // Each resynchronisation fetches the description once, so the number of fetches tells
        // whether one took place.
        EXPECT_EQ(t.fake->Calls("XML__GetRoot").size(), row.resync ? 1u : 0u);
        EXPECT_EQ(t.j.State().dbName, row.actual.second);
        EXPECT_EQ(t.j.State().dbSelector, row.actual.first);
        EXPECT_EQ(t.j.State().menus.IsChecked("OnlineItem"), row.actual.first == 0);
    }
}

TEST_F(ConnectionTest, ResyncWaitsForThePollAndRestoresThePanel) {
    Connect();
    // Differs from the 30 used during the resynchronisation, so the restored value can be told
    // apart.
    j.Settings().CommandTimeout = 45;
    j.State().panels.SetText(4, "Laser Status: Ready");
    // Acts as if a poll were under way, which Resync must let finish before it makes its own
    // calls.
    j.State().pollBusy = true;
    j.State().SetLaserStatusTimer(true);
    int waits = 0;
    host.onPump = [&] {
        // The flag falls at the third pump. The first pump comes before the wait and the other two
        // each follow a sleep, which gives the two sleeps counted below.
        if (j.State().pollBusy && ++waits == 3) j.State().pollBusy = false;  // the poll ends meanwhile
    };
    std::string panelDuring;
    // The panel is caught in the middle, as its old text is back by the time Resync returns.
    fake->onCall = [&](const std::string& call) {
        if (call == "XML__GetRoot()") panelDuring = j.State().panels.Text(4);
    };
    // Added to the database in use after connecting, so a list of four templates proves that the
    // description was read anew.
    fake->databases[1].templates.push_back({"T4", "p1", "c1", {}});
    ASSERT_TRUE(j.Resync());
    // One pump before the wait, then 10 ms and a pump until the poll is done.
    EXPECT_EQ(std::count(host.events.begin(), host.events.end(), "sleep:10"), 2);
    EXPECT_EQ(fake->calls.front(), "put_m_iConnectTimeout(30)");  // only after the wait
    const std::vector<std::string> timeouts = fake->Calls("put_");
    // All three timeouts go to 30 for the resynchronisation and then to CommandTimeout from the
    // settings, here 45.
    EXPECT_EQ(timeouts, (std::vector<std::string>{"put_m_iConnectTimeout(30)", "put_m_iLaserConnectTimeout(30)",
                                                  "put_m_iCommandTimeout(30)", "put_m_iConnectTimeout(45)",
                                                  "put_m_iLaserConnectTimeout(45)", "put_m_iCommandTimeout(45)"}));
    EXPECT_EQ(panelDuring, "Resync Quorvantix");
    EXPECT_EQ(j.State().panels.Text(4), "Laser Status: Ready");
    EXPECT_EQ(j.Lists().TemplateList.ListCount(), 4);
    // The timer was switched on above, so Resync itself must have left it off.
    EXPECT_FALSE(j.State().LaserStatusTimerEnabled());
    EXPECT_EQ(host.events.front(), "cursor:wait");
    EXPECT_EQ(host.events.back(), "cursor:normal");
    for (std::string_view menu : kMainMenus) EXPECT_TRUE(j.State().menus.IsEnabled(menu)) << menu;
}

TEST_F(ConnectionTest, FailedResyncKeepsListsAndColoursButTakesTheNewDatabase) {
    Connect();
    // No template has this name, so CheckJob has an error to colour, and the colour must outlast
    // the failed resynchronisation.
    SetLine(1, {"Mark", "gone"});
    j.CheckJob();
    const auto colour = Grid().CellBackColor(1, kColTemplate);
    fake->results["XML__GetRoot"] = {-20003};
    // The selector changes together with the failure: the new database must be taken over although
    // its description could not be fetched.
    fake->selector = 0;
    std::vector<bool> menusDuring;
    fake->onCall = [&](const std::string& call) {
        if (call == "XML__GetRoot()") menusDuring.push_back(j.State().menus.IsEnabled("FileItem"));
    };
    EXPECT_FALSE(j.Resync());
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "Error: Resync returned -20003");
    EXPECT_EQ(host.messages[0].title, "Jobrix");
    EXPECT_EQ(j.Lists().TemplateList.Entries(), (std::vector<std::string>{"T1", "T2", "T3"}));
    EXPECT_EQ(Grid().CellBackColor(1, kColTemplate), colour);
    EXPECT_EQ(j.State().dbSelector, 0);
    EXPECT_EQ(j.State().dbName, "standard.ydb");
    // A single entry means the description was asked for once, without a second try, and that the
    // menus were disabled at that moment.
    EXPECT_EQ(menusDuring, std::vector<bool>{false});
    // The menus must come back after a failure too, or the user could do nothing more.
    for (std::string_view menu : kMainMenus) EXPECT_TRUE(j.State().menus.IsEnabled(menu)) << menu;
    // The old description stays for the defaults.
    SetLine(2, {"Mark"});
    j.ApplyCellDefaults(kColTemplate, 2);
}

TEST_F(ConnectionTest, ResyncChecksTheJobAgainst) {
    Connect();
    // T4 is not among the templates yet, which is what makes the job faulty at first.
    SetLine(1, {"Mark", "T4", "Default Layer", "P1", "(Object Settings)", "C1", "(Layer Settings)", "(Layer Settings)"});
    j.CheckJob();
    EXPECT_TRUE(j.State().jobHasErrors);
    fake->databases[1].templates.push_back({"T4", "p1", "c1", {}});
    // No CheckJob call follows: Resync has to check the job again by itself and take back both the
    // error flag and the colour.
    ASSERT_TRUE(j.Resync());
    EXPECT_FALSE(j.State().jobHasErrors);
    EXPECT_EQ(Grid().CellBackColor(1, kColTemplate), kWhite);
}

// The version entries, in a current folder of their own.
class VersionEntryTest : public ::testing::Test {
protected:
    // The old folder is stored by the initialiser before the body changes it. The current folder
    // belongs to the whole process, so later tests depend on its being put back.
    VersionEntryTest() : m_old(std::filesystem::current_path()) { std::filesystem::current_path(dir.path()); }
    // The body runs before the members are destroyed, so the process has left the temporary folder
    // by the time dir goes.
    ~VersionEntryTest() override { std::filesystem::current_path(m_old); }
    qx::test::TempDir dir;

private:
    std::filesystem::path m_old;
};

TEST_F(VersionEntryTest, AppendsTwoLinesAfterTheOldContent) {
    // The folder must exist beforehand, because AppendVersionEntry does not create it.
    std::filesystem::create_directory(dir.path() / "temp");
    WriteAll(dir.file("temp/versions.xml"), "<Eposculp>1.10.3</Eposculp>\n");
    AppendVersionEntry("QuorvantixCOM", "2.12.7", "./temp/versions.xml");
    AppendVersionEntry("Jobrix", kJobrixVersion, "./temp/versions.xml");
    // The old line keeps its plain line feed while the added ones end in carriage return and line
    // feed, so the comparison also shows that the old bytes are not rewritten.
    EXPECT_EQ(ReadAll(dir.file("temp/versions.xml")),
              "<Eposculp>1.10.3</Eposculp>\n<QuorvantixCOM>2.12.7</QuorvantixCOM>\r\n<Jobrix>1.2.12</Jobrix>\r\n");
}

TEST_F(VersionEntryTest, NoFolderNoFile) {
    // A missing folder is passed over quietly: the call returns, and neither folder nor file
    // appears.
    AppendVersionEntry("Jobrix", kJobrixVersion, "./temp/versions.xml");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "temp"));
}

}  // namespace
}  // namespace qx::jobrix::test

/*
 * Checks how the connection turns the controller's texts into lists, messages, variables and
 * objects. The first two tests hand good and malformed texts straight to the static readers. The
 * others run against the simulator: they script a reply or inject a notification, then compare the
 * result and the commands recorded on "cmd". Fetched objects stay in the connection's local
 * database, so what one step fetched decides what a later one still has to request.
 */
#include "core/orders/CVarList.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"
#include "core/templatetext/CTemplate.h"
#include "server/lists/CPropertyMapList.h"
#include "tests/core/templatetext/TestLogo.h"
#include "tests/server/connection/ConnectionFixture.h"

#include <thread>

namespace qx::test {
namespace {

// Flattens a list for comparison: each value is followed by a space and each map by a bar, so
// "name=a |name=b |" is two maps of one value, and an empty list gives an empty string.
std::string Maps(CPropertyMapList& list)
{
    std::string out;
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        for (const auto& [key, value] : list.GetCurrent()->GetValues())
            out += key + "=" + value + " ";
        out += "|";
    }
    return out;
}

TEST(ConnectionReadersTest, EntriesAndNeededReplies)
{
    struct Case {
        // True reads the reply as nested records of class, category, name and number of children:
        // T announces 2 and is followed by L1 and L2 with 0 each. The category "Order" comes out
        // as "Job".
        bool needed;
        const char* reply;
        bool ok;
        // Compared after a failed read too, since entries read before the failure stay in the
        // list: "3:a:b:" announces three, delivers a and b, and returns false.
        const char* maps;
    } cases[] = {
        {false, "0 E10103", true, ""},
        {false, "2:a:b:", true, "name=a |name=b |"},
        {false, "3:a:b:", false, "name=a |name=b |"},
        {false, "2:a::", false, "name=a |"},
        {false, "4000000000:a:", false, "name=a |"},
        {false, "x:", false, ""},
        {true, "CTemplate:Template:T:2:CLogo:Logo:L1:0:CLogo:Logo:L2:0:", true,
         "category=Template name=T |category=Logo name=L1 |category=Logo name=L2 |"},
        {true, "COrder:Order:J:0:", true, "category=Job name=J |"},
        {true, ":::0:", false, ""},
        {true, "COrder:Order:J:0", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        CPropertyMapList list;
        const bool ok = c.needed ? CActiveConnection::ReadNeeded(c.reply, list)
                                 : CActiveConnection::ReadEntries(c.reply, list);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(Maps(list), c.maps);
    }
}

TEST(ConnectionReadersTest, MessageTextsKeepWithinTheText)
{
    // Each part is preceded by its length, which is why the time may contain colons: 8 covers
    // "12:34:56" and 11 covers "Hello world". A length beyond the text, be it 99 or the largest
    // 64-bit number, makes the whole text the message, under the current time. A length of 0 is
    // valid and gives an empty message.
    struct Case {
        const char* text;
        const char* message;  // after the time
        const char* time;     // empty: the current time
    } cases[] = {
        {"M:E123456789:8:12:34:56:11:Hello world", "Hello world", "12:34:56"},
        {"M:E1:99:12", "M:E1:99:12", ""},
        {"M:E1:2:ab:99:x", "M:E1:2:ab:99:x", ""},
        {"M:E1:18446744073709551615:x", "M:E1:18446744073709551615:x", ""},
        {"plain text", "plain text", ""},
        {"M:E1:2:ab:0:", "", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string out = CActiveConnection::FormatMessage(c.text);
        // The two spaces tell the separator from the colons inside "12:34:56"; its three
        // characters are skipped below.
        const std::size_t sep = out.find(":  ");
        ASSERT_NE(sep, std::string::npos);
        EXPECT_EQ(out.substr(sep + 3), c.message);
        if (*c.time) {
            EXPECT_EQ(out.substr(0, sep), c.time);
        } else {
            // The current time cannot be known in advance, so its length is checked instead: the
            // output less the message and the separator must leave 8 characters.
            EXPECT_EQ(out.size() - std::string(c.message).size() - 3, 8u) << out;  // hh:mm:ss
        }
    }
}

TEST_F(ConnectionFixture, ListsFromTheController)
{
    Start();
    CPropertyMapList list;
    EXPECT_FALSE(connection->GetEntries("Job", list, false));  // neither connected nor a file
    EXPECT_TRUE(Sent("cmd").empty());
    ASSERT_TRUE(ConnectSim());
    // Drops the commands of the connect, so that Sent shows just the request made by GetEntries.
    sim->Recorder().Clear();
    ASSERT_TRUE(connection->GetEntries("Job", list, false));
    // The caller's category "Job" is called "Order" in the request.
    EXPECT_EQ(Sent("cmd"), std::vector<std::string>{"9:G:Order:"});
    EXPECT_NE(Maps(list).find("name=J1 |"), std::string::npos) << Maps(list);
    sim->Script("G:Logo:", {"0 E10103"});
    EXPECT_TRUE(connection->GetEntries("Logo", list, false));
    // The list still held the jobs of the previous call, so a count of 0 also shows that
    // GetEntries replaces old content.
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_TRUE(connection->GetNeeded("Job", "J1", list));
    EXPECT_NE(Maps(list).find("category=Job name=J1 |"), std::string::npos) << Maps(list);
}

TEST_F(ConnectionFixture, NotificationsFromTheController)
{
    Start();
    ASSERT_TRUE(ConnectSim());
    RecordingControl control;
    control.SetConnection(connection.get());
    sim->Inject("M:E123456789:8:12:34:56:11:Hello world");
    // Set before the injection, and to something other than 5, so that the 5 seen later can only
    // come from the notification.
    connection->SetChangesId(3);
    sim->Inject("DbIntModified:5");
    // Notifications arrive asynchronously. The loop waits until both have taken effect, at most
    // 100 times 20 ms, or 2 seconds plus overhead.
    for (int i = 0; i < 100 && (control.Events().empty() || connection->GetChangesId() != 5); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(control.Events().empty());
    EXPECT_EQ(control.Events().front(), "Message 12:34:56:  Hello world");
    EXPECT_EQ(connection->GetChangesId(), 5);
}

TEST_F(ConnectionFixture, VariableReportSetsTheActualJobsVariable)
{
    Start();
    // Done before connecting, so that the database transferred by the connect already has the
    // template with the variable v.
    sim->WithController([](sim::SimController& c) {
        const std::string text = "Prompt(5,\"abc\",\"v\")";
        ASSERT_TRUE(c.Database().InsertEntry(new CTemplate(&c.Database(), text.c_str(), static_cast<int>(text.size())),
                                             "Template", "T1"));
        c.DatabaseChanged();
    });
    ASSERT_TRUE(ConnectSim());
    std::string job;
    ASSERT_TRUE(connection->GetActualJob(job));
    ASSERT_EQ(job, "J1");
    CVarList* vars = connection->GetDatabase()->GetVarList();
    ASSERT_NE(vars, nullptr);
    RecordingControl control;
    control.SetConnection(connection.get());
    // The rows build on each other: 42 from the first must survive the second, whose text starts
    // with "--". The third uses CR LF line ends and also names an unknown variable, which must not
    // keep v from becoming 7.
    const struct {
        const char* text;
        const char* value;  // of v afterwards
    } cases[] = {
        {"C:x\nP:v:42\n", "42"},
        {"--P:v:77\n", "42"},  // passed on, sets nothing
        {"C:y\r\nP:v:7\r\nP:nosuch:1\r\n", "7"},
    };
    std::size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sim->Inject(std::string("VLStr:") + c.text);
        // Waits for one event more than the rows before produced, at most 150 times 20 ms, or
        // about 3 seconds.
        for (int i = 0; i < 150 && control.Events().size() == seen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto events = control.Events();
        ASSERT_EQ(events.size(), seen + 1);
        EXPECT_EQ(events.back(), std::string("Vars ") + c.text);
        seen = events.size();
        // Guards vars against a report changing it during the read, and is released at the end of
        // the pass, before the next report is injected.
        const auto lock = connection->LockVarList();
        const std::optional<std::string> raw = vars->GetVariableRaw("J1", "v");
        ASSERT_TRUE(raw.has_value());
        // The raw value carries a prefix up to its first colon; what follows is the value with a
        // closing colon, such as "42:".
        EXPECT_EQ(raw->substr(raw->find(':') + 1), std::string(c.value) + ":");
    }
}

TEST_F(ConnectionFixture, GetObjectFetchesTheNeededObjectsLastFirst)
{
    Start();
    ASSERT_TRUE(ConnectSim());
    // Added after the connect, so the controller has these objects while the host's database,
    // filled by the connect, does not.
    sim->WithController([](sim::SimController& c) {
        for (const char* name : {"L1", "L2", "L3"})
            AddVectorLogo(c.Database(), name, 2000, 1000);
        for (const char* name : {"T", "U"}) {
            const std::string text = "ABS(1,2)";
            ASSERT_TRUE(c.Database().InsertEntry(
                new CTemplate(&c.Database(), text.c_str(), static_cast<int>(text.size())), "Template", name));
        }
        c.DatabaseChanged();
    });
    CPerDatabase& local = *connection->GetDatabase();
    ASSERT_EQ(local.GetEntry("Template", "T"), nullptr);
    const struct {
        const char* name;
        const char* needed;  // the controller's reply
        // The reverse of the order in needed: the logos are fetched before the template that needs
        // them, which comes last.
        std::vector<std::string> exports;
    } cases[] = {
        {"T", "CTemplate:Template:T:2:CLogo:Logo:L1:0:CLogo:Logo:L2:0:",
         {"TExport:Logo:L2:", "TExport:Logo:L1:", "TExport:Template:T:"}},
        // L1 is here now: only what is missing comes.
        {"U", "CTemplate:Template:U:2:CLogo:Logo:L1:0:CLogo:Logo:L3:0:", {"TExport:Logo:L3:", "TExport:Template:U:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The template text "ABS(1,2)" names no logo, so the dependencies come from this scripted
        // reply.
        sim->Script(std::string("GetNeeded:Template:") + c.name + ":", {c.needed});
        sim->Recorder().Clear();
        PPersistent* object = connection->GetObject("Template", c.name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object, local.GetEntry("Template", c.name));
        EXPECT_NE(dynamic_cast<CTemplate*>(object), nullptr);
        std::vector<std::string> exports;
        // Keeps just the exports, cut free of their prefix; the GetNeeded request and
        // acknowledgements fall away.
        for (const std::string& text : Sent("cmd"))
            if (const auto at = text.find("TExport:"); at != std::string::npos)
                exports.push_back(text.substr(at));
        EXPECT_EQ(exports, c.exports);
    }
    for (const char* name : {"L1", "L2", "L3"})
        EXPECT_NE(dynamic_cast<CLogo*>(local.GetEntry("Logo", name)), nullptr) << name;
    // Present locally: no request. The simulator may record the acknowledgement ("1") of the
    // last block of the fetch above only after that fetch returned, so it does not count.
    sim->Recorder().Clear();
    EXPECT_EQ(connection->GetObject("Template", "T"), local.GetEntry("Template", "T"));
    std::vector<std::string> requests = Sent("cmd");
    requests.erase(std::remove(requests.begin(), requests.end(), std::string("1")), requests.end());
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(requests.empty()) << requests.front();
}

TEST_F(ConnectionFixture, StoredObjectComesBackEqual)
{
    Start();
    ASSERT_TRUE(ConnectSim());
    PPersistent* original = connection->GetDatabase()->GetEntry("Template", "T1");
    ASSERT_NE(original, nullptr);
    sim->Recorder().Clear();
    ASSERT_TRUE(connection->StoreObject(original, "Template", "T9"));
    const auto sent = Sent("cmd");
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "9:TImport:1:");
    // Storing leaves the local database as it was, so the GetObject below has to fetch T9 from the
    // controller.
    EXPECT_EQ(connection->GetDatabase()->GetEntry("Template", "T9"), nullptr);
    PPersistent* back = connection->GetObject("Template", "T9");
    ASSERT_NE(back, nullptr);
    COStream a, b;
    original->Store(a);
    back->Store(b);
    // Equal up to the time stamp, which the controller renews on storing.
    const std::string stored = a.GetString(), loaded = b.GetString();
    // Cuts both texts at their last ":V1.1:", which drops the time stamp behind it.
    EXPECT_EQ(stored.substr(0, stored.rfind(":V1.1:")), loaded.substr(0, loaded.rfind(":V1.1:")));
    // An unknown class name in the export must yield null and leave no entry behind.
    sim->Script("TExport:Template:U:", {"CNoSuchClass:xyz"});
    EXPECT_EQ(connection->LoadObject("Template", "U"), nullptr);
    EXPECT_EQ(connection->GetDatabase()->GetEntry("Template", "U"), nullptr);
}

}  // namespace
}  // namespace qx::test

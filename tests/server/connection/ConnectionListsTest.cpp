#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"
#include "server/lists/CPropertyMapList.h"
#include "tests/server/connection/ConnectionFixture.h"

#include <thread>

namespace qx::test {
namespace {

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
        bool needed;
        const char* reply;
        bool ok;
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
        const std::size_t sep = out.find(":  ");
        ASSERT_NE(sep, std::string::npos);
        EXPECT_EQ(out.substr(sep + 3), c.message);
        if (*c.time) {
            EXPECT_EQ(out.substr(0, sep), c.time);
        } else {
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
    sim->Recorder().Clear();
    ASSERT_TRUE(connection->GetEntries("Job", list, false));
    EXPECT_EQ(Sent("cmd"), std::vector<std::string>{"9:G:Order:"});
    EXPECT_NE(Maps(list).find("name=J1 |"), std::string::npos) << Maps(list);
    sim->Script("G:Logo:", {"0 E10103"});
    EXPECT_TRUE(connection->GetEntries("Logo", list, false));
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
    connection->SetChangesId(3);
    sim->Inject("DbIntModified:5");
    for (int i = 0; i < 100 && (control.Events().empty() || connection->GetChangesId() != 5); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(control.Events().empty());
    EXPECT_EQ(control.Events().front(), "Message 12:34:56:  Hello world");
    EXPECT_EQ(connection->GetChangesId(), 5);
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
    EXPECT_EQ(connection->GetDatabase()->GetEntry("Template", "T9"), nullptr);
    PPersistent* back = connection->GetObject("Template", "T9");
    ASSERT_NE(back, nullptr);
    COStream a, b;
    original->Store(a);
    back->Store(b);
    // Equal up to the time stamp, which the controller renews on storing.
    const std::string stored = a.GetString(), loaded = b.GetString();
    EXPECT_EQ(stored.substr(0, stored.rfind(":V1.1:")), loaded.substr(0, loaded.rfind(":V1.1:")));
    sim->Script("TExport:Template:U:", {"CNoSuchClass:xyz"});
    EXPECT_EQ(connection->LoadObject("Template", "U"), nullptr);
    EXPECT_EQ(connection->GetDatabase()->GetEntry("Template", "U"), nullptr);
}

}  // namespace
}  // namespace qx::test

// The local copy kept up with the controller's database: the change list and the
// database's modification time.
#include "tests/server/databasecontrol/DatabaseControlFixture.h"

#include "core/persist/CDbMap.h"
#include "core/persist/COStream.h"
#include "core/templatetext/CTemplate.h"
#include "platform/automation/OleDate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qx::test {
namespace {

using I = IActiveDatabaseControl;

// The calls go through the dispatch driver with the control's member IDs, the way an automation
// client makes them. List and date are passed by reference, so a test can see what a failed call
// left in them.
class DatabaseSyncTest : public DatabaseControlFixture {
protected:
    bool Changes(qx::DispatchPtr& list) { return driver.CallBool(I::GetChanges, {Variant::Ref(&list)}); }
    bool GetTime(qx::DATE& date) { return driver.CallBool(I::GetModificationTime, {Variant::DateRef(&date)}); }
    bool SetTime(qx::DATE date) { return driver.CallBool(I::SetModificationTime, {Variant::FromDate(date)}); }
    std::string TemplateText(const char* name)
    {
        // A template that is not there gives an empty text, so comparing with an expected text
        // fails instead of reading through null.
        std::string text;
        if (const PPersistent* t = Db().GetEntry("Template", name))
            t->GetAttribute("TemplateString", text);
        return text;
    }
};

void PutTemplate(CPerDatabase& db, const char* name, const std::string& text)
{
    ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", name,
                               true));
}

// The maps of one category, "name:modified" each.
std::vector<std::string> Listed(CPropertyMapList& list, const std::string& category)
{
    std::vector<std::string> out;
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        // Declared inside the loop, so a value that one map lacks cannot be taken over from the
        // map before.
        std::string c, n, m;
        list.GetValue("Category", c);
        list.GetValue("DbName", n);
        list.GetValue("Modified", m);
        if (c == category)
            out.push_back(n + ":" + m);
    }
    return out;
}

qx::DATE Date(int year, int month, int day, int hour, int minute, int second)
{
    qx::SYSTEMTIME t;
    t.wYear = static_cast<std::uint16_t>(year);
    // SYSTEMTIME counts months from 1 and years in full, while std::tm counts from 0 and from
    // 1900. June 2024 is 6 and 2024 here, but 5 and 124 in the commands and stamps below.
    t.wMonth = static_cast<std::uint16_t>(month);
    t.wDay = static_cast<std::uint16_t>(day);
    t.wHour = static_cast<std::uint16_t>(hour);
    t.wMinute = static_cast<std::uint16_t>(minute);
    t.wSecond = static_cast<std::uint16_t>(second);
    qx::DATE date = 0;
    EXPECT_TRUE(qx::SystemTimeToVariantTime(t, &date));
    return date;
}

TEST_F(DatabaseSyncTest, ChangesOfTheControllerReachTheLocalCopy)
{
    Start();
    // TB and TC exist before the connection is made, so the local copy starts with them; TA is
    // added later and can arrive only through the change list.
    sim->WithController([](sim::SimController& c) {
        PutTemplate(c.Database(), "TB", "Prompt(3,\"old\")");
        PutTemplate(c.Database(), "TC", "Prompt(3,\"ccc\")");
    });
    ASSERT_TRUE(ConnectSim());
    ASSERT_TRUE(Bind(connection.get()));
    ASSERT_NE(Db().GetEntry("Template", "TC"), nullptr);
    const long before = connection->GetChangesId();
    std::int64_t after = 0;
    sim->WithController([&](sim::SimController& c) {
        PutTemplate(c.Database(), "TA", "Prompt(3,\"new\")");
        auto* changed = dynamic_cast<CTemplate*>(c.Database().GetEntry("Template", "TB"));
        ASSERT_NE(changed, nullptr);
        // 16 is the length of Prompt(4,"newB") without the terminating zero.
        changed->SetTemplateString("Prompt(4,\"newB\")", 16);
        ASSERT_EQ(c.Database().EraseEntry("Template", "TC", true), 1);
        // Read after the three changes and within the same access to the controller, so it is the
        // ID the local copy must end up with.
        after = c.ChangeId();
    });
    sim->Recorder().Clear();

    qx::DispatchPtr list(new CActiveList);
    ASSERT_TRUE(Changes(list));
    // Unchanged templates are listed with 0, new and changed ones with 1. The erased TC is simply
    // absent, and its absence is what makes the local copy drop it.
    EXPECT_EQ(Listed(ListOf(list), "Template"), (std::vector<std::string>{"T1:0", "T2:0", "TA:1", "TB:1"}));
    const auto sent = Commands();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), Framed("GetChanges:" + std::to_string(before) + ":"));
    const auto at = [&](const std::string& text) {
        // A command that was not sent gives the size of the list, so the comparisons with that
        // size below check that it was found.
        return std::find(sent.begin(), sent.end(), Framed(text)) - sent.begin();
    };
    EXPECT_LT(at("TExport:Template:TA:"), static_cast<long>(sent.size()));
    EXPECT_LT(at("TExport:Template:TB:"), static_cast<long>(sent.size()));
    EXPECT_TRUE(WaitForText("evt", sim::SimRecord::Dir::In, "5:Init:"));
    EXPECT_EQ(TemplateText("TA"), "Prompt(3,\"new\")");
    EXPECT_EQ(TemplateText("TB"), "Prompt(4,\"newB\")");
    EXPECT_EQ(Db().GetEntry("Template", "TC"), nullptr);
    EXPECT_NE(Db().GetEntry("Template", "T1"), nullptr);
    EXPECT_EQ(connection->GetChangesId(), after);
}

TEST_F(DatabaseSyncTest, ChangeIdMovesOnlyWithAnAppliedList)
{
    Start();
    sim->WithController([](sim::SimController& c) { PutTemplate(c.Database(), "T8", "Prompt(3,\"abc\")"); });
    ASSERT_TRUE(ConnectSim());
    ASSERT_TRUE(Bind(connection.get()));
    // A known starting value, so a refused list can be told from one that was applied.
    connection->SetChangesId(5);
    // The number before the first colon is the ID to take over. Without a colon, or with something
    // else in front of it, the reply is refused. An entry marked 1 has to be fetched, and NOPE
    // does not exist on the controller, so that list fails before its erasures.
    struct Row {
        const char* reply;
        bool ok;
        long id;           // change ID afterwards
        bool t8;           // T8 still in the local copy
    } rows[] = {
        {"0", false, 5, true},
        {"abc", false, 5, true},
        {"x:Category\tTemplate\tDbName\tT1\tModified\t0\t\n", false, 5, true},
        // The fetch fails: nothing erased, the ID stays.
        {"77:Category\tTemplate\tDbName\tNOPE\tModified\t1\t\nCategory\tTemplate\tDbName\tT1\tModified\t0\t\n", false, 5,
         true},
        // Every map unchanged: what the list does not name goes.
        {"99:Category\tTemplate\tDbName\tT1\tModified\t0\t\nCategory\tOther\tDbName\tx\tModified\t0\t\n", true, 99,
         false},
        // A group without its category fails the apply after the groups before it.
        {"78:Category\tTemplate\tDbName\tT1\tModified\t0\t\nDbName\tT8\tModified\t0\t\n", false, 99, false},
    };
    // The rows build on each other. ID 5 and T8 last through four refusals, the fifth row sets 99
    // and erases T8, and the last one expects both results still in place. A row moved or added in
    // between changes what the later ones must expect.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        sim->Recorder().Clear();
        sim->Script("GetChanges:", {row.reply});
        qx::DispatchPtr list(new CActiveList);
        EXPECT_EQ(Changes(list), row.ok);
        EXPECT_EQ(connection->GetChangesId(), row.id);
        EXPECT_EQ(Db().GetEntry("Template", "T8") != nullptr, row.t8);
        EXPECT_NE(Db().GetEntry("Template", "T1"), nullptr);
        // The event is awaited after refused lists too. The recorder was cleared at the start of
        // the row, so it cannot be that of an earlier one.
        EXPECT_TRUE(WaitForText("evt", sim::SimRecord::Dir::In, "5:Init:"));
    }
}

TEST_F(DatabaseSyncTest, ChangesOfADatabaseFileAreItsOwnList)
{
    OpenFile([](CPerDatabase& db) { PutTemplate(db, "T", "Prompt(3,\"abc\")"); });
    // Starting from 0 asks for the full list, the same one that WriteChanges produces below from
    // its own id of 0.
    connection->SetChangesId(0);
    std::int64_t id = 0;
    COStream os;
    // Writes the list and moves id on to the current change ID, which the control must afterwards
    // have stored in the connection.
    Db().WriteChanges(id, os);
    CPropertyMapList expected;
    ASSERT_TRUE(expected.Read(os.GetString()));
    ASSERT_GT(expected.GetCount(), 0);

    qx::DispatchPtr list(new CActiveList);
    ASSERT_TRUE(Changes(list));
    EXPECT_EQ(Maps(ListOf(list)), Maps(expected));
    EXPECT_EQ(connection->GetChangesId(), id);
    // This second call starts from the ID stored by the first. An empty list is a success, not a
    // failure.
    ASSERT_TRUE(Changes(list));
    EXPECT_EQ(ListOf(list).GetCount(), 0);  // nothing since

    BindOffline();
    EXPECT_FALSE(Changes(list));
}

TEST_F(DatabaseSyncTest, SetModificationTimeEverywhere)
{
    const qx::DATE date = Date(2024, 6, 12, 10, 5, 7);
    // Looks for 12 June 2024, 10:05:07 in std::tm terms: year 124 and month 5. The templates are
    // compared in all six fields, the database's own stamp by year and second.
    auto stampedEverywhere = [&] {
        for (const char* name : {"T1", "T2"}) {
            const std::tm& t = Db().GetEntry("Template", name)->GetTimeStamp();
            if (t.tm_year != 124 || t.tm_mon != 5 || t.tm_mday != 12 || t.tm_hour != 10 || t.tm_min != 5 ||
                t.tm_sec != 7)
                return false;
        }
        std::tm root{};
        return Db().GetTimeStamp(root) && root.tm_year == 124 && root.tm_sec == 7;
    };
    StartBound();
    // Only the echo of the command followed by 1 is a success; a bare 1 is not enough.
    const std::pair<const char*, bool> replies[] = {{"SetModificationTime:1", true}, {"1", false},
                                                    {"SetModificationTime:0", false}};
    for (const auto& [reply, ok] : replies) {
        SCOPED_TRACE(reply);
        std::tm zero{};
        // Clears the stamps of the previous row, which would otherwise satisfy the check even if
        // this call stamped nothing.
        Db().SetTimeStampAll(zero);
        sim->Recorder().Clear();
        sim->Script("SetModificationTime:", {reply});
        EXPECT_EQ(SetTime(date), ok);
        EXPECT_EQ(Commands(), std::vector<std::string>{Framed("SetModificationTime:124:5:12:10:5:7:")});
        // The local copy is stamped even when the controller's answer makes the call fail.
        EXPECT_TRUE(stampedEverywhere());
    }
    // A date no calendar holds changes nothing.
    sim->Recorder().Clear();
    // The date is converted before anything else happens, so one that cannot be converted sends no
    // command and leaves the earlier stamps.
    EXPECT_FALSE(SetTime(1e12));
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(stampedEverywhere());

    BindOffline([](CPerDatabase& db) {
        PutTemplate(db, "T1", "Prompt(3,\"abc\")");
        PutTemplate(db, "T2", "Prompt(3,\"abc\")");
    });
    // Without a connection the call reports failure, yet the database it is bound to is stamped.
    EXPECT_FALSE(SetTime(date));
    EXPECT_TRUE(stampedEverywhere());
}

TEST_F(DatabaseSyncTest, GetModificationTimeFromTheController)
{
    StartBound();
    struct Row {
        const char* reply;
        bool ok;
    } rows[] = {
        {"GetModificationTime:124:5:12:10:5:7:", true},
        {"0", false},
        {"GetMod", false},
        {"GetModificationTime:124:5:12:10:5:", false},
        {"GetModificationTime:124:13:12:10:5:7:", false},  // no such month
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        sim->Script("GetModificationTime:", {row.reply});
        // A value that no reply produces, so a failed call is seen to leave the caller's date
        // untouched.
        qx::DATE date = -7.0;
        EXPECT_EQ(GetTime(date), row.ok);
        if (row.ok) {
            // An OLE date counts days from 30 December 1899. 12 June 2024 is day 45455, and
            // 10:05:07 is 36307 of 86400 seconds, or 0.4202199. The tolerance of 1e-7 days is
            // below a hundredth of a second, so an error of one second is noticed.
            EXPECT_NEAR(date, 45455.4202199, 1e-7);
        } else {
            EXPECT_EQ(date, -7.0);
        }
    }
    // The simulator's own answer: the known jobs' stamp.
    qx::DATE date = 0;
    ASSERT_TRUE(GetTime(date));
    EXPECT_NEAR(date, 45455.4202199, 1e-7);
}

TEST_F(DatabaseSyncTest, GetModificationTimeOfAFile)
{
    OpenFile([](CPerDatabase& db) {
        std::tm t{};
        t.tm_year = 124;
        t.tm_mon = 5;
        t.tm_mday = 12;
        t.tm_hour = 10;
        t.tm_min = 5;
        t.tm_sec = 7;
        // Stamps the entries before the file is opened, so the time read back comes from the file
        // and not from the moment of opening.
        db.SetTimeStampAll(t);
    });
    qx::DATE date = 0;
    ASSERT_TRUE(GetTime(date));
    EXPECT_NEAR(date, 45455.4202199, 1e-7);
    BindOffline();
    date = -7.0;
    EXPECT_FALSE(GetTime(date));
    EXPECT_EQ(date, -7.0);
}

// The reader skips the echo by its length without comparing it, so a row of X passes as well. Each
// of the six numbers needs its closing colon, and text after the last one is ignored. A number too
// large for an int is refused, while a negative one is taken. Ranges are not checked here: a month
// of 13 fails later, in the conversion to a date.
TEST(DatabaseModificationTimeReader, SixNumbersAfterTheEcho)
{
    struct Case {
        const char* reply;
        bool ok;
        int year, mon, day, hour, min, sec;
    } cases[] = {
        {"GetModificationTime:124:5:12:10:5:7:", true, 124, 5, 12, 10, 5, 7},
        {"GetModificationTime:124:5:12:10:5:7:rest", true, 124, 5, 12, 10, 5, 7},
        {"XXXXXXXXXXXXXXXXXXX:-1:0:1:0:0:0:", true, -1, 0, 1, 0, 0, 0},
        {"GetModificationTime:", false, 0, 0, 0, 0, 0, 0},
        {"GetModificationTim", false, 0, 0, 0, 0, 0, 0},
        {"GetModificationTime:124:5:12:10:5:7", false, 0, 0, 0, 0, 0, 0},
        {"GetModificationTime:124:5:x:10:5:7:", false, 0, 0, 0, 0, 0, 0},
        {"GetModificationTime:99999999999:5:12:10:5:7:", false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        std::tm t{};
        // Differs from the years 124 and -1 of the successful cases, so the reader has to have
        // written the field.
        t.tm_year = 1;
        ASSERT_EQ(CDatabaseControl::ReadModificationTime(c.reply, t), c.ok);
        if (c.ok) {
            EXPECT_EQ((std::vector<int>{t.tm_year, t.tm_mon, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec}),
                      (std::vector<int>{c.year, c.mon, c.day, c.hour, c.min, c.sec}));
        }
    }
}

}  // namespace
}  // namespace qx::test

/*
 * Drives CActiveVariableControl through its dispatch interface and checks three things: the
 * commands that reach the laser simulator, the texts left as last error, and the events fired to a
 * sink. Most tests script a reply in the simulator, make one call and compare the recorded
 * commands with exact strings. StartBound has to run before such a test, because it connects the
 * simulator, binds the control to that connection and empties the recorder. The database test
 * swaps the simulator for a job file written on the spot, while the precondition test works with
 * no connection or an idle one.
 */
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/variablecontrol/CVariableControl.h"

#include <gtest/gtest.h>

#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/orders/COrder.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "tests/support/TestFonts.h"

#include <filesystem>
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/RefPtr.h"
#include "server/dbobject/CActiveList.h"
#include "tests/server/lasercontrol/ControlFixture.h"

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;
using Entry = std::vector<std::pair<const char*, const char*>>;

// Each test gets a new control, seen from two sides: driver makes the calls as an automation
// client would, and sink collects the events those calls fire.
class VariableControlTest : public ConnectionFixture {
protected:
    void SetUp() override
    {
        ConnectionFixture::SetUp();
        control = qx::DispatchPtr(new CActiveVariableControl);
        driver.AttachDispatch(control);
        sink = qx::MakeRef<EventSink>();
        // The sink is attached before any call is made, so errors from the first call on are
        // counted by Errors().
        dynamic_cast<CActiveVariableControl&>(*control).GetEvents().Advise(sink);
    }
    void StartBound()
    {
        Start();
        ASSERT_TRUE(ConnectSim());
        Bind(connection.get());
        // Connecting sends commands of its own; clearing the recorder here keeps them out of the
        // exact comparisons made with Commands().
        sim->Recorder().Clear();
    }
    // Binding is separate from connecting: the call also succeeds with a connection that was never
    // connected. SetConnection takes a dispatch object, so the connection is wrapped in one first.
    bool Bind(CActiveConnection* to)
    {
        return driver.CallBool(IActiveVariableControl::SetConnection,
                               {Variant(qx::DispatchPtr(new StandInConnectionControl(to)))});
    }
    bool SetValue(const std::string& job, const std::string& name, const std::string& value)
    {
        // The strings go by reference as UTF-16, so they are named locals that outlive the call.
        std::u16string j = Utf8ToCStringW(job), n = Utf8ToCStringW(name), v = Utf8ToCStringW(value);
        return driver.CallBool(IActiveVariableControl::SetValueW, {Variant::Ref(&j), Variant::Ref(&n), Variant::Ref(&v)});
    }
    bool GetValue(const std::string& job, const std::string& name, std::string& value)
    {
        std::u16string j = Utf8ToCStringW(job), n = Utf8ToCStringW(name), v;
        const bool ok =
            driver.CallBool(IActiveVariableControl::GetValueW, {Variant::Ref(&j), Variant::Ref(&n), Variant::Ref(&v)});
        // The text is converted whether or not the call succeeded, so a caller has to look at the
        // result before trusting the value.
        value = CStringWToUtf8(v);
        return ok;
    }
    // The last error through the property, which empties it.
    std::string LastError()
    {
        std::u16string value;
        // This property call returns false even when it delivers a text, hence EXPECT_FALSE.
        // Reading is destructive: a second LastError() in a row gives an empty string.
        EXPECT_FALSE(driver.CallBool(IActiveVariableControl::GetPropertyW, {Variant(u"lasterror"), Variant::Ref(&value)}));
        return CStringWToUtf8(value);
    }
    // A new ActiveList holding the maps.
    qx::DispatchPtr List(const std::vector<Entry>& maps)
    {
        auto list = qx::DispatchPtr(new CActiveList);
        auto& inner = dynamic_cast<CActiveList&>(*list).GetList();
        for (const Entry& map : maps) {
            // SetValue writes to the map that AddMap has just made, so AddMap must come first for
            // each entry. An empty vector gives a list without maps.
            inner.AddMap();
            for (const auto& [key, value] : map)
                inner.SetValue(key, value);
        }
        return list;
    }
    // Error events are those starting with "2 "; the two characters are cut off, leaving the bare
    // text. Change reports start with "1 " and are picked out the same way in the tests that need
    // them.
    std::vector<std::string> Errors()
    {
        std::vector<std::string> errors;
        for (const std::string& event : sink->Events())
            if (event.starts_with("2 "))
                errors.push_back(event.substr(2));
        return errors;
    }
    std::vector<std::string> Commands()
    {
        std::vector<std::string> sent = Sent("cmd");
        // This one message query is not caused by the calls under test, so every copy is dropped.
        // The leading 13 is the length of "MsgList:0:29:", the part after the first colon.
        std::erase(sent, "13:MsgList:0:29:");
        return sent;
    }

    qx::DispatchPtr control;
    qx::DispatchDriver driver;
    qx::RefPtr<EventSink> sink;
};

// A DateOffset first reads the stored value, because its hours must survive the write: stored
// hours 6 plus "14 days" become "   0   0   6  14   0   0". TimeOffset and Prompt are written
// without that read.
TEST_F(VariableControlTest, SetValueSendsTheStoredForm)
{
    StartBound();
    struct Row {
        const char* name;
        const char* value;
        const char* storedBefore;  // scripted reply to the read of the stored value, or null
        std::vector<std::string> sent;
        const char* error;  // null: none
    };
    // The stored form of an offset is six columns of four characters, 24 in all: seconds, minutes,
    // hours, days, months, years. A prompt's length counts UTF-8 bytes, so the single letter C3 A4
    // has length 2, and blanks after its colon belong to the value. The failing DateOffset rows
    // still list the read, since it happens before the text is judged; the failing TimeOffset rows
    // send nothing.
    const Row rows[] = {
        {"v", "DateOffset:14 days", "1:24:   0   0   6   0   0   0D:",
         {Framed("VNameGetVT:v:J1:"), Framed("VNamePut:v:24:   0   0   6  14   0   0:J1:")}, nullptr},
        {"t", " TimeOffset:15 min ", nullptr, {Framed("VNamePut:t:24:   0  15   0   0   0   0:J1:")}, nullptr},
        {"p", "Prompt:  hi", nullptr, {Framed("VNamePut:p:4:  hi:J1:")}, nullptr},
        {"p", "Prompt:\xC3\xA4", nullptr, {Framed("VNamePut:p:2:\xC3\xA4:J1:")}, nullptr},
        {"t", "TimeOffset:-999 sec", nullptr, {Framed("VNamePut:t:24:-999   0   0   0   0   0:J1:")}, nullptr},
        {"t", "TimeOffset:10001 sec", nullptr, {}, "value out of range"},
        {"v", "DateOffset:-1000 days", nullptr, {Framed("VNameGetVT:v:J1:")}, "value out of range"},
        {"v", "DateOffset:2 weeks", nullptr, {Framed("VNameGetVT:v:J1:")}, "<days|months|years> expected"},
        {"t", "TimeOffset:5 days", nullptr, {}, "<sec|min|hours> expected"},
        {"t", "Foo:1", nullptr, {}, "Invalid format of value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        sim->Recorder().Clear();
        const std::size_t before = Errors().size();
        if (row.storedBefore)
            sim->Script("VNameGetVT:", {row.storedBefore});
        // Writes to "v" are left to the simulator's own handling, so that its value can be read
        // back after the loop. Other names get a scripted "1", the accepting reply.
        if (row.name != std::string("v"))
            sim->Script("VNamePut:", {"1"});
        const bool ok = SetValue("J1", row.name, row.value);
        EXPECT_EQ(Commands(), row.sent);
        if (row.error) {
            EXPECT_FALSE(ok);
            // One failure fires exactly one error event and also fills the last error, which the
            // first read below empties.
            EXPECT_EQ(Errors().size(), before + 1);
            EXPECT_EQ(LastError(), row.error);
            EXPECT_EQ(LastError(), "");
        } else {
            EXPECT_EQ(Errors().size(), before);
        }
    }
    std::string value;
    // The later "v" rows failed before any write, so the 14 days of the first row are still
    // stored. Reading shows them as weeks because 14 is a multiple of 7.
    ASSERT_TRUE(GetValue("J1", "v", value));
    EXPECT_EQ(value, "DateOffset: 2 weeks");
}

// The calls are ordered by how far they get: no connection bound, then one bound but not
// connected. The texts are compared exactly, and they differ in capitals between the methods ("No
// connection" against "No Connection").
TEST_F(VariableControlTest, PreconditionsGiveTheirTexts)
{
    std::u16string job = u"J", name = u"v", value = u"Prompt:x";
    EXPECT_FALSE(driver.CallBool(IActiveVariableControl::SetValueW, {Variant::Ref(&job), Variant::Ref(&name), Variant::Ref(&value)}));
    EXPECT_EQ(LastError(), "No connection");
    qx::DispatchPtr list = List({});
    EXPECT_FALSE(driver.CallBool(IActiveVariableControl::SetValueListW, {Variant::Ref(&job), Variant(list)}));
    EXPECT_EQ(LastError(), "No Connection");

    // Bound but never connected, so calls pass the check for a connection object and stop at a
    // later one.
    CActiveConnection idle(&owner);
    ASSERT_TRUE(Bind(&idle));
    std::string shown;
    // The empty name is reported although the connection is idle too, so the parameter check comes
    // before the connection check.
    EXPECT_FALSE(GetValue("J", "", shown));
    EXPECT_EQ(LastError(), "Invalid Parameter");
    EXPECT_FALSE(SetValue("J", "v", "Prompt:x"));
    EXPECT_EQ(LastError(), "Not connected to a laser or a database");
    std::u16string global = u"g";
    EXPECT_FALSE(driver.CallBool(IActiveVariableControl::SetGlobalValueW, {Variant::Ref(&global), Variant(u"Prompt:x")}));
    EXPECT_EQ(LastError(), "Not connected to a Laser");
    // A list argument that is no list: false, nothing else.
    EXPECT_FALSE(driver.CallBool(IActiveVariableControl::SetValueListW,
                                 {Variant::Ref(&job), Variant(qx::DispatchPtr(new PlainObject))}));
    EXPECT_EQ(LastError(), "");
    // The complete list of error events proves that the call with the plain object fired none.
    EXPECT_EQ(Errors(), (std::vector<std::string>{"No connection", "No Connection", "Invalid Parameter",
                                                 "Not connected to a laser or a database", "Not connected to a Laser"}));
}

// A job list travels as one command for all its maps, whereas global values go out one command per
// map. That decides what a bad map does: it stops a whole job list, but only its own entry among
// globals.
TEST_F(VariableControlTest, ListsAndGlobalsSendOneCommandPerRule)
{
    StartBound();
    std::u16string job = u"J1";
    // A good list: one command.
    sim->Script("VListPut:", {"1"});
    // Each map becomes one line starting with the first letter of its type as written. "Prompt"
    // gives "P:p:2:hi" with a length, while the lower-case "prompt" gives "p:q:x" without one. No
    // stored value is read for the date, so its hours are 0.
    qx::DispatchPtr list = List({{{"Type", "Prompt"}, {"Name", "p"}, {"Value", "hi"}},
                                 {{"Type", "DateOffset"}, {"Name", "d"}, {"Value", "14 days"}},
                                 {{"Type", "prompt"}, {"Name", "q"}, {"Value", "x"}}});
    EXPECT_TRUE(driver.CallBool(IActiveVariableControl::SetValueListW, {Variant::Ref(&job), Variant(list)}));
    EXPECT_EQ(Commands(), std::vector<std::string>{Framed("VListPut:J1:P:p:2:hi\nD:d:   0   0   0  14   0   0\np:q:x\n")});

    sim->Recorder().Clear();
    sim->Script("VListPut:", {"1"});
    // An empty list is not an error; the command is still sent, with nothing after the job name.
    EXPECT_TRUE(driver.CallBool(IActiveVariableControl::SetValueListW, {Variant::Ref(&job), Variant(List({}))}));
    EXPECT_EQ(Commands(), std::vector<std::string>{Framed("VListPut:J1:")});

    sim->Recorder().Clear();
    // The first map lacks its type, so nothing is sent, not even the valid second map.
    list = List({{{"Name", "p"}, {"Value", "hi"}}, {{"Type", "Prompt"}, {"Name", "p"}, {"Value", "hi"}}});
    EXPECT_FALSE(driver.CallBool(IActiveVariableControl::SetValueListW, {Variant::Ref(&job), Variant(list)}));
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{"No type"});

    // Globals: one blank after ':' or none.
    std::u16string name = u"g";
    // One blank after the colon is skipped for an offset, so both spellings of 15 days give the
    // same command. For a prompt both blanks count, which makes the length of "  x" 3.
    const std::pair<const char16_t*, std::string> globals[] = {
        {u"DateOffset: 15 days", "VGlobalPut:g:24:   0   0   0  15   0   0:"},
        {u"DateOffset:15 days", "VGlobalPut:g:24:   0   0   0  15   0   0:"},
        {u"Prompt:  x", "VGlobalPut:g:3:  x:"},
    };
    for (const auto& [value, sent] : globals) {
        SCOPED_TRACE(sent);
        sim->Recorder().Clear();
        sim->Script("VGlobalPut:", {"1"});
        EXPECT_TRUE(driver.CallBool(IActiveVariableControl::SetGlobalValueW, {Variant::Ref(&name), Variant(value)}));
        EXPECT_EQ(Commands(), std::vector<std::string>{Framed(sent)});
    }

    // A bad map among good ones: the good ones go, the result is false.
    sim->Recorder().Clear();
    // Two of the three maps below are valid, so two writes need a reply.
    sim->Script("VGlobalPut:", {"1"}, 2);
    list = List({{{"Type", "Prompt"}, {"Name", "a"}, {"Value", "1"}},
                 {{"Type", "Nothing"}, {"Name", "b"}, {"Value", "2"}},
                 {{"Type", "TimeOffset"}, {"Name", "c"}, {"Value", "3 min"}}});
    EXPECT_FALSE(driver.CallBool(IActiveVariableControl::SetGlobalValueList, {Variant(list)}));
    EXPECT_EQ(Commands(), (std::vector<std::string>{Framed("VGlobalPut:a:1:1:"),
                                                   Framed("VGlobalPut:c:24:   0   3   0   0   0   0:")}));
    EXPECT_EQ(LastError(), "unknown variable type");

    sim->Recorder().Clear();
    sim->Script("VNameDefault:", {"1"});
    std::u16string variable = u"v";
    EXPECT_TRUE(driver.CallBool(IActiveVariableControl::SetToDefaultValueW, {Variant::Ref(&job), Variant::Ref(&variable)}));
    // The call takes the job first and the variable second; the command carries them the other way
    // round.
    EXPECT_EQ(Commands(), std::vector<std::string>{Framed("VNameDefault:v:J1:")});
}

TEST_F(VariableControlTest, ListRepliesAndChangeReports)
{
    StartBound();
    auto list = List({});
    auto& maps = dynamic_cast<CActiveList&>(*list).GetList();
    std::u16string job = u"J1";
    auto getList = [&] {
        qx::DispatchPtr argument = list;
        return driver.CallBool(IActiveVariableControl::GetListW, {Variant::Ref(&job), Variant::Ref(&argument)});
    };
    // After the count 2, each entry is a name length and name, a value length and value, and a
    // type letter. "1:v24:...D:" is therefore the name "v" with a value of 24 characters and type
    // D. A date entry is followed by nine user date numbers, a prompt by none.
    sim->Script("VNameListT:", {"VNameListT:2:1:v24:   0   0   6  14   0   0D:1:2:3:4:5:6:7:8:9:1:p2:hiP:"});
    ASSERT_TRUE(getList());
    ASSERT_EQ(maps.GetCount(), 2);
    maps.StepFirst();
    EXPECT_EQ(maps.GetCurrent()->GetValues(),
              (std::map<std::string, std::string, std::less<>>{{"Name", "v"}, {"Type", "DateOffset"},
                                                               {"UserDate", "1:2:3:4:5:6:7:8:9"},
                                                               {"Value", "   0   0   6  14   0   0"}}));
    maps.Next();
    EXPECT_EQ(maps.GetCurrent()->GetValues(),
              (std::map<std::string, std::string, std::less<>>{{"Name", "p"}, {"Type", "Prompt"}, {"Value", "hi"}}));

    // This error code counts as an empty result: the call succeeds and the list is emptied. The
    // other code, E1, makes the call fail and becomes the last error.
    sim->Script("VNameListT:", {"0 E10108"});
    EXPECT_TRUE(getList());
    EXPECT_EQ(maps.GetCount(), 0);
    sim->Script("VNameListT:", {"0 E1"});
    EXPECT_FALSE(getList());
    EXPECT_EQ(LastError(), "E1");
    // The second entry announces 9 characters but only "hi" is left. The call fails, yet both maps
    // stay in the list, so a false result does not mean an empty list.
    sim->Script("VNameListT:", {"VNameListT:2:1:p2:hiP:1:q9:hi"});
    EXPECT_FALSE(getList());
    EXPECT_EQ(maps.GetCount(), 2);
    EXPECT_EQ(LastError(), "Invalid format of value");

    // The simulator's own list of J1 reads.
    ASSERT_TRUE(getList());
    EXPECT_GE(maps.GetCount(), 1);

    sim->Inject("VLStr:D:a:1\n|T:b:2\n");
    // The report arrives without a request, so the test waits until the sink holds one event more
    // than the errors so far.
    ASSERT_TRUE(sink->WaitForCount(Errors().size() + 1));
    std::vector<std::string> changes;
    for (const std::string& event : sink->Events())
        if (event.starts_with("1 "))
            changes.push_back(event.substr(2));
    // Both lines arrive in a single event, with the type letters spelled out.
    EXPECT_EQ(changes, std::vector<std::string>{"Date:a:1\n|Time:b:2\n|"});
}

// The controller writes a value that is shorter than its slot as it is ("7:0043:S:"): it
// reads as that value, not as a reply of the wrong form.
TEST_F(VariableControlTest, AValueShorterThanItsSlotIsRead)
{
    StartBound();
    // The slot is announced as 7 characters but the value has 4; the reader has to find the end at
    // ":S:" instead of counting to 7.
    sim->Script("VNameGetVT:", {"1:7:0043:S:"});
    std::string value;
    ASSERT_TRUE(GetValue("J1", "s", value)) << LastError();
    EXPECT_EQ(value, "Serial:0043");
}

// With a database file there is no controller to ask, so a value that was set must come back from
// the connection itself, in the same shown form as from a laser.
TEST_F(VariableControlTest, DatabaseFileValuesLiveInTheVariableList)
{
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/qx-varfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    {
        // The inner scope ends the database that wrote the file before the connection opens it.
        CPerDatabase db;
        ASSERT_NE(AddTickFont(db), nullptr);
        auto* set = new CParameterSet(&db);
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", "P1"));
        auto* conf = new CProductConf(&db);
        ASSERT_TRUE(conf->SetAttribute("Mode", "0"));
        ASSERT_TRUE(db.InsertEntry(conf, "Product", "C1"));
        // The quoted "v" in the date element names the variable that the test sets for job J1. The
        // order reaches this template through the entry name T1, so the names given below must
        // match the inserted ones.
        const std::string text = "Date(dd.mm.yyyy,\"v\")";
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, text.c_str(), static_cast<int>(text.size())), "Template", "T1"));
        auto* order = new COrder(&db);
        order->SetTemplateName("T1");
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(db.InsertEntry(order, "Order", "J1"));
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, folder + "/jobs.ydb", true, &error)) << error;
    }
    connection = std::make_unique<CActiveConnection>(&owner);
    bool filling = false, matrix = false;
    ASSERT_TRUE(connection->Connect("Database", folder + "/jobs.ydb", filling, matrix));
    ASSERT_TRUE(Bind(connection.get()));

    EXPECT_TRUE(SetValue("J1", "v", "DateOffset:14 days"));
    std::string value;
    ASSERT_TRUE(GetValue("J1", "v", value));
    EXPECT_EQ(value, "DateOffset: 2 weeks");
    std::vector<std::string> changes;
    for (const std::string& event : sink->Events())
        if (event.starts_with("1 "))
            changes.push_back(event.substr(2));
    // One successful SetValue fires one change event; the read after it adds none.
    EXPECT_EQ(changes.size(), 1u);
    std::u16string global = u"g";
    // Global values need a laser, so a connected database is refused with the same text as an idle
    // connection.
    EXPECT_FALSE(driver.CallBool(IActiveVariableControl::SetGlobalValueW, {Variant::Ref(&global), Variant(u"Prompt:x")}));
    EXPECT_EQ(LastError(), "Not connected to a Laser");
    // The connection is released before the folder holding its file is deleted.
    connection.reset();
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qx::test

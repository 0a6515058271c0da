#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/lasercontrol/CLaserControl.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/RefPtr.h"
#include "server/dbobject/CActiveList.h"
#include "tests/server/lasercontrol/ControlFixture.h"

namespace qx::test {
namespace {

using Dir = sim::SimRecord::Dir;

class LaserControlTest : public ConnectionFixture {
protected:
    // A laser control bound to a connected simulator.
    void StartBound()
    {
        Start();
        ASSERT_TRUE(ConnectSim());
        laser = qx::DispatchPtr(new CActiveLaserControl);
        connectionControl = qx::DispatchPtr(new StandInConnectionControl(connection.get()));
        driver.AttachDispatch(laser);
        ASSERT_TRUE(driver.CallBool(IActiveLaserControl::SetConnection, {Variant(connectionControl)}));
        // Cleared last, so that the traffic of connecting does not show up in what a test finds
        // sent.
        sim->Recorder().Clear();
    }
    bool GetProperty(const std::string& name, std::string& value)
    {
        // The text goes in by reference and is copied back even when the call fails. A caller's
        // "kept" therefore survives if the control left the text untouched, which the refusal
        // checks rely on.
        std::u16string text = Utf8ToCStringW(value);
        const bool ok = driver.CallBool(IActiveLaserControl::GetPropertyW,
                                        {Variant(Utf8ToCStringW(name)), Variant::Ref(&text)});
        value = CStringWToUtf8(text);
        return ok;
    }
    bool SetProperty(const std::string& name, const std::string& value)
    {
        std::u16string text = Utf8ToCStringW(value);
        return driver.CallBool(IActiveLaserControl::SetPropertyW, {Variant(Utf8ToCStringW(name)), Variant::Ref(&text)});
    }
    std::string Property(const std::string& name)
    {
        // A getter that reports success without writing shows up as this text in the comparison.
        std::string value = "<unset>";
        EXPECT_TRUE(GetProperty(name, value)) << name;
        return value;
    }

    qx::DispatchPtr laser;
    // Kept beside the driver so that a test can bind the same connection again later.
    qx::DispatchPtr connectionControl;
    qx::DispatchDriver driver;
};

TEST_F(LaserControlTest, MessageLogReadsTheScriptedReplies)
{
    StartBound();
    struct Row {
        const char* reply;
        bool result;
        int count;
        const char* firstMsg;
    };
    // After the count, each entry is a text and a code, both led by their length: 5 for "Hello",
    // 11 for "x1234560000". Msg joins the text and the rewritten code with a space. When two
    // entries are announced and one comes, the call fails but the entry already read stays in the
    // list.
    const Row rows[] = {
        {"MsgList:0:1:5:Hello:11:x1234560000:", true, 1, "Hello E23456"},
        {"MsgList:0:1:2:Hi:6:cW1234:", true, 1, "Hi W1234"},
        {"MsgList:0:1:2:Hi:1:c:", true, 1, "Hi "},
        {"MsgList:0:0:", true, 0, ""},
        {"MsgList:0:0:x", false, 0, ""},
        {"MsgList:0:2:5:Hello:11:x1234560000:", false, 1, "Hello E23456"},
    };
    auto list = qx::DispatchPtr(new CActiveList);
    auto& maps = dynamic_cast<CActiveList&>(*list).GetList();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply);
        sim->Recorder().Clear();
        sim->Script("MsgList:", {row.reply});
        maps.AddMap();  // the list is emptied first
        // The call gets a reference to this copy, so list itself keeps pointing to the object that
        // maps refers to.
        qx::DispatchPtr argument = list;
        EXPECT_EQ(driver.CallBool(IActiveLaserControl::GetMessageLog, {Variant::Ref(&argument)}), row.result);
        // The request is the same for each row and goes out once, framed as "14:MsgList:0:29:".
        EXPECT_EQ(Sent("cmd"), std::vector<std::string>{Framed("MsgList:0:29:")});
        ASSERT_EQ(maps.GetCount(), row.count);
        std::string msg;
        if (row.count > 0) {
            maps.StepFirst();
            maps.GetValue("Msg", msg);
        }
        EXPECT_EQ(msg, row.firstMsg);
    }
    // Another object than a list: nothing asked.
    sim->Recorder().Clear();
    // The type of the argument is checked before anything is sent, so a wrong object costs no
    // round trip.
    qx::DispatchPtr other(new PlainObject);
    EXPECT_FALSE(driver.CallBool(IActiveLaserControl::GetMessageLog, {Variant::Ref(&other)}));
    EXPECT_TRUE(Sent("cmd").empty());

    // A leading 1 means done, with or without the colon; a leading 0 with an error code makes the
    // call fail.
    const std::pair<const char*, bool> erase[] = {{"1:", true}, {"1", true}, {"0 E1", false}};
    for (const auto& [reply, result] : erase) {
        SCOPED_TRACE(reply);
        sim->Script("MsgErase:", {reply});
        EXPECT_EQ(driver.CallBool(IActiveLaserControl::ClearMessageLog), result);
    }
}

TEST_F(LaserControlTest, StartPauseResumeSendAndStopConnectsToPort2211)
{
    StartBound();
    for (auto [member, text] : {std::pair{IActiveLaserControl::Start, "Start:"}, std::pair{IActiveLaserControl::Pause, "Pause:"},
                                std::pair{IActiveLaserControl::Resume, "Resume:"}}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(driver.CallBool(member));
        // Commands without a reply go on the event channel.
        EXPECT_TRUE(WaitForText("evt", Dir::In, EventFrame(text)));
    }
    // Stop shows as a new connection to port 2211 that carries no text, so the note of the
    // connection is what to wait for.
    EXPECT_TRUE(driver.CallBool(IActiveLaserControl::Stop));
    EXPECT_TRUE(WaitForText("2211", Dir::Note, "connected from"));
    EXPECT_TRUE(sim->Recorder().Texts("2211", Dir::In).empty());

    connection->Disconnect();
    // The simulator notes the close of the port 2211 connection on its own thread, at any time
    // after the stop: wait for it, so that the check below sees only what came after.
    EXPECT_TRUE(WaitForText("2211", Dir::Note, "closed"));
    sim->Recorder().Clear();
    // Without a connection each member fails at once. Stop is among them although it uses a port
    // of its own, hence the check for new 2211 notes at the end.
    for (auto member : {IActiveLaserControl::Start, IActiveLaserControl::Pause, IActiveLaserControl::Resume,
                        IActiveLaserControl::Stop, IActiveLaserControl::ClearMessageLog}) {
        SCOPED_TRACE(member);
        EXPECT_FALSE(driver.CallBool(member));
    }
    std::string value = "kept";
    EXPECT_FALSE(GetProperty("State", value));
    EXPECT_FALSE(SetProperty("PrintCounter", "5"));
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(Sent("cmd").empty());
    EXPECT_TRUE(sim->Recorder().Texts("2211", Dir::Note).empty());
}

TEST_F(LaserControlTest, PropertiesReadTheConnectionsValues)
{
    StartBound();
    // The pilot laser state is read from the connection's database, while the other values come
    // from the injected events.
    auto* pilot = new CTextString(connection->GetDatabase());
    pilot->SetText("ON");
    ASSERT_TRUE(connection->GetDatabase()->InsertEntry(pilot, "EEPROM", "PILOTLASER"));
    sim->Inject("Init:JOB1:Stand-by:12:0:5:T1:P1:C1:3:");
    // The acknowledgement shows that the host has handled Init. Waiting for it keeps the state in
    // Init, "Stand-by", from being taken for the result of the State event that follows.
    ASSERT_TRUE(WaitForText("evt", Dir::In, "MB_Ack:0:"));
    sim->Inject("State:Marking:x:1234:");
    // No acknowledgement is awaited for State, so the property is polled for up to 100 * 20 ms = 2
    // s. If it never changes, the check of State below fails.
    for (int i = 0; i < 100 && Property("State") != "Marking"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Property("ActualJob"), "JOB1");
    EXPECT_EQ(Property("ActualTemplate"), "T1");
    EXPECT_EQ(Property("ActualParameter"), "P1");
    EXPECT_EQ(Property("ActualProductConf"), "C1");
    EXPECT_EQ(Property("LaserMask"), "3");
    EXPECT_EQ(Property("State"), "Marking");
    // The 1234 of the State event comes back in exponent form with six decimals.
    EXPECT_EQ(Property("MarkingTime"), "1.234000e+03");
    EXPECT_EQ(Property("PilotLaser"), "ON");
    std::string value = "kept";
    EXPECT_FALSE(GetProperty("Foo", value));
    // Property names are matched by case: "State" is known, "state" is not.
    EXPECT_FALSE(GetProperty("state", value));
    EXPECT_EQ(value, "kept");
}

TEST_F(LaserControlTest, SettingSendsOneCommandAndKeepsTheCacheRight)
{
    StartBound();
    struct Row {
        const char* name;
        const char* value;
        const char* reply;  // scripted, null: the simulator's own
        const char* sent;   // null: nothing
        bool result;
        const char* then = nullptr;  // a second command: the record of a job the controller took
    };
    // Values are checked before sending: a counter of -1 or an empty one sends nothing, whereas an
    // offset may be negative. Choosing a job sends a second command, Init:, to fetch the record of
    // the job now active.
    const Row rows[] = {
        {"PrintCounter", "5", nullptr, "SetPrintCounter:5:", true},
        {"PrintCounter", "-1", nullptr, nullptr, false},
        {"PrintCounter", "", nullptr, nullptr, false},
        {"PrintCounter", "6", "0 E1", "SetPrintCounter:6:", false},
        {"PrintOffset", "-1", "1", "SetPrintOffset:-1:", true},
        {"LaserMask", "7", nullptr, "SetLaserMask:7:", true},
        {"ActualJob", "J2", nullptr, "SyncOrderSelect:J2:", true, "Init:"},
        {"PilotLaser", "maybe", nullptr, nullptr, false},
        {"Foo", "1", nullptr, nullptr, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.value);
        sim->Recorder().Clear();
        // The command about to be sent serves as the key, so the scripted reply meets just this
        // row's request.
        if (row.reply)
            sim->Script(row.sent, {row.reply});
        EXPECT_EQ(SetProperty(row.name, row.value), row.result);
        std::vector<std::string> expected;
        if (row.sent)
            expected.push_back(Framed(row.sent));
        if (row.then)
            expected.push_back(Framed(row.then));
        // Comparing the whole list also catches a command sent twice or one too many.
        EXPECT_EQ(Sent("cmd"), expected);
    }
    // The refused 6 must not reach the cache; the 5 from the first row is still the last value the
    // controller accepted.
    EXPECT_EQ(Property("PrintCounter"), "5");
    EXPECT_EQ(Property("LaserMask"), "7");

    // The switch is taken in any of these spellings and stored in capitals. The check reads the
    // simulator's own database, since a cached value in the host would not prove that the command
    // arrived.
    for (auto [value, stored] : {std::pair{"on", "ON"}, std::pair{"Off", "OFF"}}) {
        SCOPED_TRACE(value);
        EXPECT_TRUE(SetProperty("PilotLaser", value));
        // Stays empty when the controller has no such entry, which then fails the comparison.
        std::string held;
        sim->WithController([&](sim::SimController& c) {
            if (auto* text = dynamic_cast<CTextString*>(c.Database().GetEntry("Config", "PilotLaser")))
                held = std::string(text->GetView());
        });
        EXPECT_EQ(held, stored);
    }
}

TEST_F(LaserControlTest, AJobTheControllerTookIsTheActualOneWhenTheSettingReturns)
{
    StartBound();
    sim->WithController([](sim::SimController& c) {
        auto* order = new COrder(&c.Database());
        order->SetTemplateName("T7");
        order->SetParameterName("P7");
        EXPECT_TRUE(c.Database().InsertEntry(order, "Order", "J7"));
    });
    // Makes sure the later reads of J7 can only come from the setting.
    ASSERT_NE(Property("ActualJob"), "J7");
    // The controller's own record of the change comes on the event channel, here long after
    // the reply to the selection: what a caller reads next must not be the old job.
    sim->SetEventDelay(std::chrono::milliseconds(1500));
    auto sink = qx::MakeRef<EventSink>();
    // The sink is attached before the setting, so a notification sent too early would be recorded
    // as well.
    dynamic_cast<CActiveLaserControl&>(*laser).GetEvents().Advise(sink);
    EXPECT_TRUE(SetProperty("ActualJob", "J7"));
    // The event is still 1.5 s away. These values come from the Init: request that the setting
    // makes on the command channel before it returns.
    EXPECT_EQ(Property("ActualJob"), "J7");
    EXPECT_EQ(Property("ActualTemplate"), "T7");
    EXPECT_EQ(Property("ActualParameter"), "P7");
    // The change is still told once, by that record.
    ASSERT_TRUE(sink->WaitForCount(1));
    // The Init: reply updates the values without telling the sinks; otherwise "2 J7" would appear
    // twice.
    EXPECT_EQ(sink->Events(), std::vector<std::string>{"2 J7"});

    // A job the controller refuses asks for no record.
    sim->SetEventDelay(std::chrono::milliseconds(0));
    sim->Recorder().Clear();
    // The setting still returns true here. The refusal shows in the absent Init: and in the
    // unchanged job.
    EXPECT_TRUE(SetProperty("ActualJob", "Nope"));
    EXPECT_EQ(Sent("cmd"), std::vector<std::string>{Framed("SyncOrderSelect:Nope:")});
    EXPECT_EQ(Property("ActualJob"), "J7");
}

TEST_F(LaserControlTest, EventsReachEverySinkOfEveryBoundControl)
{
    StartBound();
    auto second = qx::DispatchPtr(new CActiveLaserControl);
    auto& secondControl = dynamic_cast<CActiveLaserControl&>(*second);
    // Binds directly to the same connection, without a connection control in between.
    ASSERT_TRUE(secondControl.GetControl().SetConnection(connection.get()));
    auto sinkA = qx::MakeRef<EventSink>();
    auto sinkB = qx::MakeRef<EventSink>();
    dynamic_cast<CActiveLaserControl&>(*laser).GetEvents().Advise(sinkA);
    secondControl.GetEvents().Advise(sinkB);

    sim->Inject("Init:JOB1:Busy:12:0:5:T1:P1:C1:9:");
    // Init alone yields three events: state, laser mask and job, in that order.
    ASSERT_TRUE(sinkA->WaitForCount(3));
    sim->Inject("State:Marking:x:1:");
    sim->Inject("State:Marking:x:1:");
    sim->Inject("M:E123456789:8:12:34:56:11:Hello world");
    sim->Inject("Counter:Print:7:Lot:2:");
    // The first number is the event id. A repeated State is told again although nothing changed.
    // In the message, 8 and 11 are the lengths of "12:34:56" and "Hello world", which is how the
    // colons in the time survive. The print counter 7 and the lot counter 2 arrive as the second
    // and fourth of five numbers.
    const std::vector<std::string> expected{"1 Busy",    "4 LaserMask 9", "2 JOB1", "1 Marking", "1 Marking",
                                            "3 12:34:56:  Hello world", "5 0 7 0 2 0"};
    ASSERT_TRUE(sinkA->WaitForCount(expected.size()));
    ASSERT_TRUE(sinkB->WaitForCount(expected.size()));
    EXPECT_EQ(sinkA->Events(), expected);
    EXPECT_EQ(sinkB->Events(), expected);
}

TEST_F(LaserControlTest, BindingFollowsTheConnectionControl)
{
    StartBound();
    auto* control = dynamic_cast<CActiveLaserControl&>(*laser).GetControl().GetConnection();
    EXPECT_EQ(control, connection.get());
    qx::DispatchPtr none;
    // A null object and one that is no connection control are both refused, and the binding made
    // before stays.
    EXPECT_FALSE(driver.CallBool(IActiveLaserControl::SetConnection, {Variant(none)}));
    EXPECT_FALSE(driver.CallBool(IActiveLaserControl::SetConnection, {Variant(qx::DispatchPtr(new PlainObject))}));
    EXPECT_EQ(dynamic_cast<CActiveLaserControl&>(*laser).GetControl().GetConnection(), connection.get());

    // Rebinding moves the registration.
    RecordingOwner otherOwner;
    CActiveConnection other(&otherOwner);
    auto sink = qx::MakeRef<EventSink>();
    dynamic_cast<CActiveLaserControl&>(*laser).GetEvents().Advise(sink);
    ASSERT_TRUE(driver.CallBool(IActiveLaserControl::SetConnection,
                                {Variant(qx::DispatchPtr(new StandInConnectionControl(&other)))}));
    // Both connections report a state, but the sink must hear just the one its control is bound to
    // now.
    connection->NotifyState("Old");
    other.NotifyState("New");
    EXPECT_EQ(sink->Events(), std::vector<std::string>{"1 New"});

    // A connection that goes leaves its controls unbound.
    auto second = qx::DispatchPtr(new CActiveLaserControl);
    dynamic_cast<CActiveLaserControl&>(*second).GetControl().SetConnection(connection.get());
    ASSERT_TRUE(driver.CallBool(IActiveLaserControl::SetConnection, {Variant(connectionControl)}));
    connection.reset();
    for (auto* object : {laser.Get(), second.Get()}) {
        qx::DispatchDriver bound;
        bound.AttachDispatch(qx::DispatchPtr(object));
        // The control must drop its pointer when the connection is destroyed; otherwise Start and
        // Stop below would reach a dead object instead of returning false.
        EXPECT_EQ(dynamic_cast<CActiveLaserControl&>(*object).GetControl().GetConnection(), nullptr);
        EXPECT_FALSE(bound.CallBool(IActiveLaserControl::Start));
        EXPECT_FALSE(bound.CallBool(IActiveLaserControl::Stop));
    }
}

}  // namespace
}  // namespace qx::test

// The mark control against the simulator: the order of calls, polygons, the position
// messages and the property tables.
#include "core/orders/COrder.h"
#include "core/templatetext/CParseContext.h"
#include "core/templatetext/CTemplate.h"
#include "tests/server/markcontrol/MarkControlFixture.h"

#include "core/devices/CInfoDC.h"

#include <clocale>
#include <thread>

namespace qx::test {
namespace {

// Works the mark control through its automation interface and compares return values, properties
// and recorded commands. The tests rely on one sequence: select a configuration and a parameter
// set, choose the outputs, begin, draw, end. Successful jobs are numbered from 1, a refused
// command gives -1, and calls that draw nothing give 0. Most drawing goes to the view, so the
// results can be read back as counts, extents and zoom. Several tests switch to a German locale
// and back, because numbers must keep their decimal point there.
class MarkControlTest : public MarkControlFixture {};

TEST_F(MarkControlTest, CallsFollowTheSequenceRules)
{
    StartBound();
    ASSERT_TRUE(SetProperty("Config", "C"));
    ASSERT_TRUE(SetProperty("Parameterset", "P1"));
    EXPECT_TRUE(SetOutput(false, false));
    EXPECT_FALSE(driver.CallBool(IActiveMarkControl::Begin)) << "no output";
    // Drawing before Begin gives 0, not the -1 of a bad command.
    EXPECT_EQ(Draw("Template", "Line(0,0:10,0)"), 0) << "not begun";

    ASSERT_TRUE(SetOutput(true, false));
    EXPECT_TRUE(window.shown);
    ASSERT_TRUE(driver.CallBool(IActiveMarkControl::Begin));
    // Outputs are fixed while the control is begun; the change is accepted again after End,
    // further down.
    EXPECT_FALSE(SetOutput(false, false));
    EXPECT_TRUE(control->IsViewOutput()) << "a refused SetOutput keeps the flags";
    EXPECT_FALSE(driver.CallBool(IActiveMarkControl::Begin));

    EXPECT_EQ(Draw("reset", "TEMPLATE"), 0);
    EXPECT_EQ(Property("PointCount"), "0") << "a reset draws nothing";
    // In turn: an index below the range, one above it, an unknown set, a missing index, an index
    // that is no number, and entry 4 of a set that has three.
    for (const char* param : {"P1,0", "P1,1025", "X,1", "P1", "P1,x", "P1,4"}) {
        SCOPED_TRACE(param);
        EXPECT_EQ(Draw("Param", param), -1);
    }
    EXPECT_EQ(Draw("param", "P1,2"), 0);
    // Kept as a copy, so that the check after the failed job can show that the context still has
    // this very parameter.
    const ParamRef selected = control->GetParseContext()->m_Parameter;
    EXPECT_FALSE(selected.IsIndex()) << "the entry is copied into the running context";

    EXPECT_EQ(Draw("Foo", ""), -1);
    EXPECT_EQ(Property("LastError"), "Foo is not a valid draw command.");
    EXPECT_EQ(Draw("template", "Line(0,0:10,0)"), -1) << "the command's case counts";

    // The closing parenthesis is missing. The error names the place in the text, and the failed
    // job uses up no number: the next good one is still 1.
    EXPECT_EQ(Draw("Template", "Line(0,0:10"), -1);
    const std::string error = Property("LastError");
    EXPECT_EQ(error.rfind("Template text: ", 0), 0u) << error;
    EXPECT_NE(error.find("(line 1, column "), std::string::npos) << error;
    EXPECT_EQ(control->GetParseContext()->m_Parameter, selected) << "a failed job leaves the context";

    EXPECT_EQ(Draw("Template", "Line(0,0:10,0)"), 1);
    EXPECT_EQ(Draw("Template", "Line(0,0:0,10)"), 2);
    // Two lines of two points each; the failed jobs have added nothing.
    EXPECT_EQ(Property("PointCount"), "4");
    EXPECT_EQ(DrawDbEntry("Template", "DirectTemplate", false), 0);

    driver.CallBool(IActiveMarkControl::End);
    EXPECT_FALSE(control->IsBegun());
    EXPECT_TRUE(SetOutput(false, false));
    EXPECT_FALSE(window.shown);
}

TEST_F(MarkControlTest, APolygonIsDrawnWithItsLastPoint)
{
    StartBound();
    ASSERT_TRUE(BeginWith(true, false));
    ASSERT_EQ(Draw("Template", "Line(0,0:1,0)"), 1);
    // The 3 includes the starting point given here, so two AddPoint calls complete the polygon.
    // The number returned is the one the polygon will have when it is drawn.
    const long n = driver.CallLong(IActiveMarkControl::NewPolygon, {Variant(int32_t{3}), Variant(0.0), Variant(0.0)});
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(driver.CallBool(IActiveMarkControl::AddPoint, {Variant(1.0), Variant(1.0)}));
    // The counter holds the next number to be given: 2 after the first job, still 2 while points
    // are missing, and 3 once the last point has had the polygon drawn.
    EXPECT_EQ(control->GetSequenceCounter(), n) << "nothing drawn before the last point";
    EXPECT_TRUE(driver.CallBool(IActiveMarkControl::AddPoint, {Variant(2.0), Variant(0.0)}));
    EXPECT_EQ(control->GetPolygonText(), "Line(0,0:1,1:2,0)");
    EXPECT_EQ(control->GetSequenceCounter(), n + 1);
    // The announced points are used up, so a further one is refused and does not start a new
    // polygon.
    EXPECT_FALSE(driver.CallBool(IActiveMarkControl::AddPoint, {Variant(3.0), Variant(0.0)}));
    EXPECT_EQ(driver.CallLong(IActiveMarkControl::NewPolygon, {Variant(int32_t{0}), Variant(0.0), Variant(0.0)}), -1);

    // Numbers keep the C locale's point whatever the process's locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // This locale writes a decimal comma, which would clash with the comma between x and y in the
    // polygon text. Where it is not installed, setlocale changes nothing and the test can end here
    // without restoring anything.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "no German locale";
    driver.CallLong(IActiveMarkControl::NewPolygon, {Variant(int32_t{2}), Variant(0.5), Variant(1.5)});
    // Just the beginning is compared, since the second of the two points has yet to come.
    EXPECT_EQ(control->GetPolygonText().rfind("Line(0.5,1.5", 0), 0u) << control->GetPolygonText();
    EXPECT_TRUE(driver.CallBool(IActiveMarkControl::AddPoint, {Variant(2.25), Variant(0.0)}));
    EXPECT_EQ(control->GetPolygonText(), "Line(0.5,1.5:2.25,0)");
    EXPECT_EQ(Property("MarkLength").find(','), std::string::npos);
    // The locale belongs to the whole process, so leaving it changed would affect the tests that
    // run afterwards.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(MarkControlTest, PositionMessagesReachTheController)
{
    StartBound();
    // Copied into a string because the next setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Fractions go out with four decimals and a point, even in the German locale. SetJobPosition
    // turns its last two numbers, 2.0 and 2.0, into 1.0000 each, while SetPosition sends 0.5 and
    // 2.0 as given. An empty job name leaves its field out altogether.
    const struct {
        std::function<void()> call;
        std::string sent;
    } rows[] = {
        {[&] {
             driver.InvokeHelper(IActiveMarkControl::SetJobPosition,
                                 {Variant(int32_t{10}), Variant(int32_t{20}), Variant(0.0), Variant(2.0), Variant(2.0),
                                  Variant(u"J")});
         },
         "SetPosition:10:20:0.0000:1.0000:1.0000:J:"},
        {[&] {
             driver.InvokeHelper(IActiveMarkControl::SetJobPosition,
                                 {Variant(int32_t{10}), Variant(int32_t{20}), Variant(0.0), Variant(2.0), Variant(2.0),
                                  Variant(u"")});
         },
         "SetPosition:10:20:0.0000:1.0000:1.0000:"},
        {[&] {
             driver.InvokeHelper(IActiveMarkControl::SetPosition, {Variant(int32_t{1}), Variant(int32_t{2}),
                                                                   Variant(90.0), Variant(0.5), Variant(2.0)});
         },
         "SetPosition:1:2:90.0000:0.5000:2.0000:"},
        {[&] { driver.InvokeHelper(IActiveMarkControl::SetMarkableMatrixCells, {Variant(u"T"), Variant(u"0101")}); },
         "SetMarkableCells:T:0101:"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sent);
        sim->Recorder().Clear();
        row.call();
        // Sent without waiting for a reply: on the event socket.
        EXPECT_TRUE(WaitForText("evt", Dir::In, row.sent));
        // After the wait the whole event traffic is compared, so a message sent twice or an extra
        // one fails as well.
        EXPECT_EQ(Sent("evt"), std::vector<std::string>{EventFrame(row.sent)});
        EXPECT_TRUE(Sent("cmd").empty());
    }
    std::setlocale(LC_ALL, saved.c_str());

    std::string reply;
    sim->Recorder().Clear();
    // The reply is scripted, so the value handed out can be compared word for word: it comes back
    // unparsed, prefix included. Unlike the messages above, this command needs an answer and goes
    // over the command socket.
    sim->Script("GetPosition:", {"Position:1:2:90.0000:"});
    std::u16string value;
    EXPECT_TRUE(driver.CallBool(IActiveMarkControl::GetPosition, {Variant::Ref(&value)}));
    EXPECT_EQ(value, u"Position:1:2:90.0000:");
    EXPECT_EQ(Sent("cmd"), std::vector<std::string>{Framed("GetPosition:")});

    // Unbound: nothing goes out.
    auto* unbound = new CActiveMarkControl;
    qx::DispatchPtr other(unbound);
    qx::DispatchDriver otherDriver;
    otherDriver.AttachDispatch(other);
    sim->Recorder().Clear();
    otherDriver.InvokeHelper(IActiveMarkControl::SetPosition,
                             {Variant(int32_t{1}), Variant(int32_t{2}), Variant(0.0), Variant(1.0), Variant(1.0)});
    EXPECT_FALSE(otherDriver.CallBool(IActiveMarkControl::GetPosition, {Variant::Ref(&value)}));
    // Gives a message sent by mistake the time to arrive before the recording is checked for being
    // empty.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Sent("cmd").empty());
    EXPECT_TRUE(Sent("evt").empty());
}

TEST_F(MarkControlTest, PropertiesSelectAndReport)
{
    StartBound();
    // Only the controller holds "C1": it is fetched.
    EXPECT_TRUE(SetProperty("Config", "C1"));
    EXPECT_EQ(Property("Config"), "C1");
    // Selecting has placed the fetched configuration in the connection's own database.
    EXPECT_NE(connection->GetDatabase()->GetEntry("Product", "C1"), nullptr);
    std::string value;
    // A name found nowhere does not leave the earlier selection "C1" in place.
    EXPECT_FALSE(SetProperty("Config", "Nowhere"));
    EXPECT_FALSE(GetProperty("Config", value)) << "the selection is cleared";
    EXPECT_FALSE(SetProperty("Foo", "1"));
    EXPECT_FALSE(GetProperty("Foo", value));

    // Values above 10000 are cut to it and "Max" means the same in either case shown. A refused
    // value, "-5" or "x", leaves the one before it, so the order of the rows matters.
    const struct {
        const char* set;
        bool accepted;
        const char* read;
    } zooms[] = {
        {"Max", true, "10000.000000"}, {"20000", true, "10000.000000"}, {"5000", true, "5000.000000"},
        {"-5", false, "5000.000000"},  {"12.5", true, "12.500000"},     {"x", false, "12.500000"},
        {"MAX", true, "10000.000000"},
    };
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    for (const auto& row : zooms) {
        SCOPED_TRACE(row.set);
        EXPECT_EQ(SetProperty("MaxZoom", row.set), row.accepted);
        EXPECT_EQ(Property("MaxZoom"), row.read);
    }
    std::setlocale(LC_ALL, saved.c_str());

    // Fit-first: the first job of 100 × 50 mm fits the 500 × 500 window at zoom 5.
    ASSERT_TRUE(SetProperty("MaxZoom", "FitFirst"));
    ASSERT_TRUE(BeginWith(true, false));
    // The longer side decides: 500 / 100 = 5, while 500 / 50 = 10 would push it out of the window.
    // The property gives this in percent, 500, and ZoomFactor 100 means that the view stands at
    // that limit.
    ASSERT_EQ(Draw("Template", "Line(0,0:100,0:100,50)"), 1);
    EXPECT_EQ(Property("MaxZoom"), "500.000000");
    EXPECT_EQ(Property("ZoomFactor"), "100");
    driver.CallBool(IActiveMarkControl::End);

    // The extent comes out with the view's axes: left and right are y, top and bottom x.
    ASSERT_TRUE(driver.CallBool(IActiveMarkControl::Begin));
    // The y values 8 and 3 give right 8 and left 3; the x values 12 and 2 give top and bottom. The
    // counts below are those of this line alone, so Begin has started them afresh.
    ASSERT_EQ(Draw("Template", "Line(2,8:12,3)"), 1);
    EXPECT_EQ(Property("RectLeft"), "3");
    EXPECT_EQ(Property("RectRight"), "8");
    EXPECT_EQ(Property("RectTop"), "12");
    EXPECT_EQ(Property("RectBottom"), "2");
    EXPECT_EQ(Property("VectorCount"), "1");
    EXPECT_EQ(Property("PointCount"), "2");
    driver.CallBool(IActiveMarkControl::End);

    // Binding again drops the selections; the names stay.
    ASSERT_TRUE(driver.CallBool(IActiveMarkControl::SetConnection, {Variant(connectionControl)}));
    // Emptied first, so that the "C" found below must have been written by the failing call.
    value.clear();
    EXPECT_FALSE(GetProperty("Config", value));
    EXPECT_EQ(value, "C");
    EXPECT_FALSE(GetProperty("Parameterset", value));
    EXPECT_EQ(value, "P1");
    EXPECT_FALSE(driver.CallBool(IActiveMarkControl::Begin)) << "no configuration selected";
}

TEST_F(MarkControlTest, TheViewShowsATemplateAsTheRunningContextBuiltIt)
{
    StartBound();
    ASSERT_NE(connection->GetFontPool(true), nullptr) << "templates are drawn with the connection's font pool";
    ASSERT_TRUE(BeginWith(true, false));
    ASSERT_EQ(Draw("Param", "P1,3"), 0);
    ASSERT_EQ(Draw("Template", "Line(0,0:10,0)"), 1);
    // The recording is played into a measuring device, which shows the parameters the view really
    // received and not just those the context holds.
    CInfoDC replay(true);
    replay.Begin();
    ASSERT_TRUE(control->GetView().GetRecording().Replay(&replay));
    // Slot 0 counts what was drawn with a parameter passed as an object, slot 1 what was drawn
    // with entry 1. Param copies the entry into the context, so the line has to show up in slot 0.
    const auto usage = replay.GetParameterUsage();
    EXPECT_GT(usage[0], 0) << "the line carries the selected entry (an object reference)";
    EXPECT_EQ(usage[1], 0) << "not the first entry of a fresh context";
}

TEST_F(MarkControlTest, SelectionsAndJobPositionByProperty)
{
    StartBound();
    CPerDatabase* db = connection->GetDatabase();
    const std::string text = "Line(0,0:10,0)";
    ASSERT_TRUE(db->InsertEntry(new CTemplate(db, text.c_str(), static_cast<int>(text.size())), "Template", "TD"));
    auto* order = new COrder(db);
    order->SetTemplateName("TD");
    order->SetParameterName("P1");
    order->SetConfigName("C");
    ASSERT_TRUE(db->InsertEntry(order, "Order", "JD"));
    // The order has to be prepared before its parameter set can be taken over through "TmpPSet"
    // below.
    ASSERT_EQ(order->Assign(false, false, 0, true), POrder::kPrepared);

    // A set that came from an order has no name of its own.
    ASSERT_TRUE(SetProperty("Parameterset", "P1"));
    EXPECT_TRUE(SetProperty("TmpPSet", "JD"));
    EXPECT_EQ(control->GetParameterSet(), db->GetEntry("PSet", "P1"));
    // Filled beforehand, so that the empty result is known to come from the control.
    std::string value = "x";
    EXPECT_TRUE(GetProperty("Parameterset", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(SetProperty("TmpPSet", "Nowhere"));
    EXPECT_EQ(control->GetParameterSet(), db->GetEntry("PSet", "P1")) << "an unknown order changes nothing";
    // Unlike an unknown order, an unknown set name clears the selection.
    EXPECT_FALSE(SetProperty("Parameterset", "Nowhere"));
    EXPECT_EQ(control->GetParameterSet(), nullptr);

    // Just the exact text "false" hides the scroll bars; "False" shows them, as "true" does.
    for (const auto& [shown, hidden] : {std::pair{"false", true}, {"False", false}, {"true", false}}) {
        SCOPED_TRACE(shown);
        EXPECT_TRUE(SetProperty("ShowScrollbars", shown));
        EXPECT_EQ(control->GetView().GetHideScrollBars(), hidden);
    }

    // The job position goes to the order last drawn.
    std::string position;
    // The order itself is used to produce the text of a position. It is then put back to zero, so
    // that the position read at the end can only have come through the control's property.
    order->SetJobPosition(10000, 20000, 90.0f, 1.0f, 1.0f);
    ASSERT_TRUE(order->GetAttribute("JobPosition", position));
    order->SetJobPosition(0, 0, 0.0f, 1.0f, 1.0f);
    EXPECT_FALSE(SetProperty("JobPosition", position)) << "nothing drawn yet";
    ASSERT_TRUE(BeginWith(true, false));
    // Drawing the order is what gives the property its target; the same text was refused before.
    ASSERT_EQ(DrawDbEntry("Job", "JD", false), 1);
    EXPECT_TRUE(SetProperty("JobPosition", position));
    std::string now;
    ASSERT_TRUE(order->GetAttribute("JobPosition", now));
    EXPECT_EQ(now, position);
    driver.CallBool(IActiveMarkControl::End);
}

}  // namespace
}  // namespace qx::test

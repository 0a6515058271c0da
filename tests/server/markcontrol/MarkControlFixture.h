/*
 * Sets up a mark control the way a host program would use it, through its automation interface,
 * and gives the tests short calls for it. StartBound must come first: it starts the simulator,
 * connects, fills the local database, creates the control with its window and clock, and binds it.
 * BeginWith then selects, sets the outputs and begins, after which the draw helpers can be used.
 * The helpers convert between UTF-8 and the interface's wide strings, and the control's effects
 * are read from its properties, the window and the simulator's recording.
 */
#pragma once
// A mark control bound to a connection to a fresh simulator, shown in a window of
// 500 × 500 pixels whose client size the scroll bars do not change.
#include "core/model/CHead.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchDriver.h"
#include "server/markchannel/CDirectMarkChannel.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/markcontrol/CMarkControl.h"
#include "server/markview/IMarkViewWindow.h"
#include "tests/server/lasercontrol/ControlFixture.h"

#include <chrono>
#include <string>
#include <vector>

namespace qx::test {

// A window that draws nothing. Its fixed size makes the zoom values calculable: a job 100 wide on
// 500 pixels gives a zoom of 5. Show and ViewGone are kept in flags for the tests to read.
class FixedWindow : public IMarkViewWindow {
public:
    int GetClientWidth() const override { return 500; }
    int GetClientHeight() const override { return 500; }
    void SetScrollBar(MarkViewBar, bool, int, int, int) override {}
    void ScrollContents(int, int) override {}
    void Repaint() override {}
    void Show(bool visible) override { shown = visible; }
    void ViewGone() override { viewGone = true; }
    bool shown = false;
    bool viewGone = false;
};

// Sleeps that only move the clock's own time on.
class StepClock {
public:
    DirectMarkClock Get()
    {
        // Both functions hold a pointer to this clock, so it must outlive whatever they are given
        // to.
        return {[this] { return now; }, [this](std::chrono::milliseconds d) { now += d, slept += d; }};
    }
    std::chrono::steady_clock::time_point now{};
    std::chrono::milliseconds slept{0};
};

class MarkControlFixture : public ConnectionFixture {
protected:
    using Dir = sim::SimRecord::Dir;

    // Released from the outside in: first the driver's and the fixture's hold on the mark control,
    // then the connection control it was bound to, and last, in the base class, the connection and
    // the simulator beneath them.
    void TearDown() override
    {
        driver.ReleaseDispatch();
        mark.Reset();
        connectionControl.Reset();
        ConnectionFixture::TearDown();
    }
    // Simulator in the state, connection, parameter set "P1" of three entries, identity head
    // "H", configuration "C" on it, all local; a bound mark control in its window.
    void StartBound(const std::string& state = "Stand-by", int dataPort = 2230)
    {
        // The data port can be chosen so that a test can have the simulator listen somewhere other
        // than on port 2230.
        Start([&](sim::SimSettings& s) {
            s.state = state;
            s.dataPort = dataPort;
        });
        ASSERT_TRUE(ConnectSim());
        CPerDatabase* db = connection->GetDatabase();
        ASSERT_NE(db, nullptr);
        auto* set = new CParameterSet(db);
        for (int i = 1; i <= 3; ++i)
            ASSERT_TRUE(set->SetParameter(set->NewParameter(), i));
        ASSERT_TRUE(db->InsertEntry(set, "PSet", "P1"));
        ASSERT_TRUE(db->InsertEntry(new CHead(db), "Heads", "H"));
        auto* conf = new CProductConf(db);
        ASSERT_TRUE(conf->SetHeadName("H"));
        ASSERT_TRUE(db->InsertEntry(conf, "Product", "C"));
        auto* active = new CActiveMarkControl;
        // From here on the reference in mark keeps the object alive; active and control are plain
        // pointers into it.
        mark = qx::DispatchPtr(active);
        active->SetWindow(&window);
        control = &active->GetControl();
        // Handed over before any Begin, so that the waits of a direct channel move the clock on
        // and cost no real time.
        control->SetChannelClock(clock.Get());
        connectionControl = qx::DispatchPtr(new StandInConnectionControl(connection.get()));
        driver.AttachDispatch(mark);
        ASSERT_TRUE(driver.CallBool(IActiveMarkControl::SetConnection, {Variant(connectionControl)}));
        // Drops the traffic of connecting and binding, so a test finds just what it caused itself.
        sim->Recorder().Clear();
    }
    // Configuration "C" and set "P1" selected, the given outputs, begun.
    bool BeginWith(bool view, bool direct)
    {
        // The order matters: the control refuses to begin without a configuration or an output,
        // and refuses new outputs once begun. The chain stops at the first step that fails.
        return SetProperty("Config", "C") && SetProperty("Parameterset", "P1") && SetOutput(view, direct) &&
               driver.CallBool(IActiveMarkControl::Begin);
    }
    bool SetOutput(bool view, bool direct)
    {
        return driver.CallBool(IActiveMarkControl::SetOutput, {Variant::FromBool(view), Variant::FromBool(direct)});
    }
    long Draw(const std::string& command, const std::string& param)
    {
        // -99 stands for a call that did not go through at all, which keeps it apart from the -1
        // with which the control refuses a command.
        return driver.CallLong(IActiveMarkControl::Draw, {Variant(Utf8ToCStringW(command)), Variant(Utf8ToCStringW(param))}, -99);
    }
    long DrawDbEntry(const std::string& category, const std::string& name, bool update)
    {
        // The name is passed by reference, so the string has to be a local variable that lives
        // until the call returns.
        std::u16string text = Utf8ToCStringW(name);
        return driver.CallLong(IActiveMarkControl::DrawDbEntryW,
                               {Variant(Utf8ToCStringW(category)), Variant::Ref(&text), Variant::FromBool(update)}, -99);
    }
    long DrawDbObject(qx::DispatchPtr object)
    {
        return driver.CallLong(IActiveMarkControl::DrawDbObject, {Variant(object)}, -99);
    }
    bool SetProperty(const std::string& name, const std::string& value)
    {
        std::u16string text = Utf8ToCStringW(value);
        return driver.CallBool(IActiveMarkControl::SetPropertyW, {Variant(Utf8ToCStringW(name)), Variant::Ref(&text)});
    }
    bool GetProperty(const std::string& name, std::string& value)
    {
        std::u16string text = Utf8ToCStringW(value);
        const bool ok =
            driver.CallBool(IActiveMarkControl::GetPropertyW, {Variant(Utf8ToCStringW(name)), Variant::Ref(&text)});
        // Copied back even when the call fails, because the control may report a name together
        // with a refusal, as it does after binding again.
        value = CStringWToUtf8(text);
        return ok;
    }
    std::string Property(const std::string& name)
    {
        // If the control writes nothing, this text appears in the failed comparison instead of an
        // empty value that could pass for a real one.
        std::string value = "<unset>";
        EXPECT_TRUE(GetProperty(name, value)) << name;
        return value;
    }
    // How many commands the host sent that contain the text.
    int SentCount(const std::string& text)
    {
        int n = 0;
        // Finds the text anywhere in the framed command, so it must be chosen long enough not to
        // match other commands.
        for (const auto& t : Sent("cmd"))
            n += t.find(text) != std::string::npos;
        return n;
    }
    int IndexOf(const std::string& channel, Dir dir, const std::string& text)
    {
        const auto records = sim->Recorder().Snapshot();
        for (std::size_t i = 0; i < records.size(); ++i)
            if (records[i].channel == channel && records[i].dir == dir &&
                records[i].bytes.find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }

    FixedWindow window;
    StepClock clock;
    qx::DispatchPtr mark;
    qx::DispatchPtr connectionControl;
    qx::DispatchDriver driver;
    // Not owned: it points into the object held by mark, is null before StartBound and must not be
    // used after TearDown.
    CMarkControl* control = nullptr;
};

}  // namespace qx::test

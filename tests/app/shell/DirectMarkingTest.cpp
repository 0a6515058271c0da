// Direct marking of the selected database's job: preparation, single and repeated runs,
// laser states and stopping, against scripted controls and a main window that records
// what reaches it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "app/shell/CDirectMarking.h"
#include "app/shell/CDirectMarkingController.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "uikit/MessageHub.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ScriptedObjects.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace qx::shell;
using namespace std::chrono_literals;
using qx::DispatchPtr;
using qx::Variant;
using qx::ui::MessageHub;

namespace {

// 0x8001 is 32769 in decimal, the form in which the log and the tests show it.
constexpr unsigned kWorkerReturned = 0x8001;

// Notes selected messages before it passes them on to the real window, so a "main" line stands
// ahead of what the window does in answer: "main 1303" comes before "mark End". Other messages are
// left out, or the exact sequences compared in the tests would depend on ordinary window traffic.
class RecordingMainWindow : public CQuorvantixUIDlg {
public:
    RecordingMainWindow(SharedLog& log, const qx::shell::AppServices& services, PanelMakers panels)
        : CQuorvantixUIDlg(services, std::move(panels)), m_log(log)
    {
    }

protected:
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override
    {
        if (msg == 1301 || msg == 1303 || msg == 1304 || msg == kWorkerReturned)
            m_log.Add("main " + std::to_string(msg));
        return CQuorvantixUIDlg::OnMessage(msg, wParam, lParam);
    }

private:
    SharedLog& m_log;
};

// The selected database: job J1 with set P1 and configuration C1.
class FakeSide : public IDirectMarkingSide {
public:
    explicit FakeSide(SharedLog& log) : m_log(log) {}
    std::string GetActualJobName() override { return job; }
    std::string GetActualJobConfig() override { return config; }
    std::string GetActualJobParameterSet() override { return parameterSet; }
    std::string GetSingleJobTemplateName() override { return singleJob; }
    DispatchPtr GetDatabaseControl() override { return database; }
    bool GetProductConfigProperty(std::string_view name, std::string& value) override
    {
        m_log.Add("side read " + std::string(name));
        auto it = product.find(std::string(name));
        if (it == product.end())
            return false;
        value = it->second;
        return true;
    }
    std::string job = "J1", config = "C1", parameterSet = "P1", singleJob;
    // With BMode "1" a run repeats; tests that want one marking set "2". LockDelay counts
    // thousandths of a millisecond: 200000 / 1000 = 200 ms.
    std::map<std::string, std::string> product{{"BMode", "1"}, {"LockDelay", "200000"}};
    DispatchPtr database;

private:
    SharedLog& m_log;
};

// Records every sleep and wait; sleeps for a moment only, waits at most 20 ms.
class RecordingClock : public IMarkingClock {
public:
    explicit RecordingClock(SharedLog& log) : m_log(log) {}
    void Sleep(std::chrono::milliseconds duration) override
    {
        // The requested length is what the tests compare; the real pause is cut to about 1 ms, so
        // a "sleep 5200" costs next to nothing.
        m_log.Add("sleep " + std::to_string(duration.count()));
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(duration, 1ms));
    }
    bool Wait(qx::platform::SyncEvent& event, std::chrono::milliseconds timeout) override
    {
        m_log.Add("wait " + std::to_string(timeout.count()));
        // Still a wait on the real event, so setting it ends the wait at once. When the wait runs
        // out after 20 ms, the caller is told so as if the full time had passed; a "wait 200"
        // therefore takes about a tenth of its length.
        return event.Wait(std::min<std::chrono::milliseconds>(timeout, 20ms));
    }

private:
    SharedLog& m_log;
};

std::optional<Variant> True()
{
    return Variant::FromBool(true);
}

// The scripted controls, the selected side, a recording main window and the services.
class DirectMarkingWorld {
public:
    // The factories come first, so that the controls created from here on are the scripted ones.
    // The side, the clock and the service are in place before the window is built and before a
    // test can call Start.
    DirectMarkingWorld()
    {
        SetZentrivoFactory("ActiveMarkControl", [this] { return MakeMarkControl(); });
        SetZentrivoFactory("ActiveLaserControl", [this] { return MakeLaser(); });
        SetZentrivoFactory("ActiveDatabaseControl", [this] { return MakeControllerDatabase(); });
        SetZentrivoFactory("ActiveDbObject", [this] {
            auto object = qx::MakeRef<FakeDbObject>();
            // MakeMarkControl raises the flag, and the first database object created after it
            // takes it down and is kept as the job object. The exchange makes test and clear a
            // single step, so that two objects can't both be taken for the job. This relies on the
            // job object being the first one created after the mark control.
            if (nextObjectIsJob.exchange(false))
                jobObject = object;
            return DispatchPtr(object);
        });
        SetZentrivoFactory("ActiveConnectionControl", [this] {
            auto control = qx::MakeRef<ScriptedObject>();
            // The handler keeps a plain pointer, because a counted reference to the control inside
            // its own handler would keep it alive for good.
            ScriptedObject* self = control.Get();
            control->On(7, [this](std::span<Variant>) { return std::optional<Variant>(Variant::FromBool(connected)); });
            control->On(12, [self](std::span<Variant>) { return std::optional<Variant>(Variant(DispatchPtr(self))); });
            return DispatchPtr(control);
        });
        sideDatabase = MakeSideDatabase();
        side.database = DispatchPtr(sideDatabase);
        service.Controller().SetSelectedSide(&side);
        service.Controller().SetClock(&clock);
        shell.shellServices.directMarking = &service;
        main = std::make_unique<RecordingMainWindow>(log, shell.services, shell.makers);
        main->show();
        ProcessEvents();
    }
    ~DirectMarkingWorld()
    {
        // Order matters: a drawing that is still blocked has to be let go before the worker is
        // joined, the worker has to end before the window it sends to, and the real classes are
        // registered last, so that no factory holding a pointer to this world remains.
        release.Set();
        ReleaseWorker();
        main.reset();
        RegisterMarkControl();
        RegisterLaserControl();
        RegisterDatabaseControl();
        RegisterDbObjectControls();
        RegisterConnectionControl();
    }

    CDirectMarking& Direct() { return service.Worker(); }
    CDirectMarkingController& Controller() { return service.Controller(); }
    // What the service's end does first: the worker stopped and its thread joined.
    void ReleaseWorker()
    {
        // Stop can return while the thread still runs, for instance inside a blocked drawing; only
        // the join waits for its end.
        Direct().Stop();
        Direct().JoinWorker();
    }
    bool WorkerEnded() { return Direct().GetExitCode() != -1; }

    // Serves the window's messages until the condition holds.
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout * kSanitizerScale;
        while (std::chrono::steady_clock::now() < end) {
            ProcessEvents();
            // Without this, a worker that sends to the window would wait on this thread while this
            // thread waits on the worker's progress.
            MessageHub::Instance().ServeSends();
            if (pred())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return pred();
    }
    void PumpFor(std::chrono::milliseconds duration)
    {
        // The condition never holds, so the whole time is served, stretched by the sanitizer
        // factor like the other waits.
        PumpUntil([] { return false; }, duration);
    }
    // Lines of the log that are not the clock's.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> out;
        // rfind with position 0 tests for a line's beginning. The clock's lines vary in number
        // with the timing, so exact sequences are compared without them.
        for (const std::string& line : log.Lines())
            if (line.rfind("sleep", 0) != 0 && line.rfind("wait", 0) != 0)
                out.push_back(line);
        return out;
    }
    // The index of the n-th (0-based) occurrence of the line; -1 when missing.
    int IndexOf(const std::string& line, int n = 0) const
    {
        const auto lines = log.Lines();
        // n is lowered only on a matching line: with n = 1 the first match finds 1 and lowers it
        // to 0, the second finds 0 and its index is returned.
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == line && n-- == 0)
                return static_cast<int>(i);
        return -1;
    }

    // First of the members and so destroyed last, because the side, the clock and the window hold
    // references to it.
    SharedLog log;
    ShellWorld shell{1};
    FakeSide side{log};
    RecordingClock clock{log};
    CDirectMarkingService service{MessageHub::Instance()};
    std::unique_ptr<RecordingMainWindow> main;
    qx::RefPtr<ScriptedObject> sideDatabase;
    qx::RefPtr<FakeDbObject> jobObject;
    std::atomic<bool> nextObjectIsJob{false};
    bool connected = true;
    // The mark control: DrawDbObject answers these in turn, then 1; Begin throws at call n.
    std::vector<long> draws;
    std::atomic<int> drawCalls{0};
    // Calls are counted from 0, so -1 matches none and no Begin throws.
    std::atomic<int> beginThrowsAt{-1};
    std::atomic<int> beginCalls{0};
    std::atomic<bool> beginFails{false};
    std::atomic<bool> blockDraw{false};
    // Both events stay set once set, so drawings that come after the release pass without a wait
    // of their own.
    qx::platform::SyncEvent drawEntered{qx::platform::SyncEvent::Mode::ManualReset, false};
    qx::platform::SyncEvent release{qx::platform::SyncEvent::Mode::ManualReset, false};
    // In the lock delay's unit: 5e4 is 50 ms, well within the 200 ms.
    std::string markingTime = "5.000000e+04";

private:
    DispatchPtr MakeMarkControl()
    {
        nextObjectIsJob = true;
        auto mark = qx::MakeRef<ScriptedObject>();
        // Shared by the handlers of one control, so each new mark control starts without a
        // connection and its Begin fails until SetConnection was called.
        auto bound = std::make_shared<std::atomic<bool>>(false);
        mark->On(1, [this, bound](std::span<Variant>) {
            *bound = true;
            log.Add("mark SetConnection");
            return True();
        });
        mark->On(2, [this](std::span<Variant> args) {
            log.Add(std::string("mark SetOutput ") + (args[0].GetBool() ? "1 " : "0 ") + (args[1].GetBool() ? "1" : "0"));
            return True();
        });
        mark->On(3, [this, bound](std::span<Variant>) -> std::optional<Variant> {
            // The call number is taken before the increment: beginThrowsAt = 1 lets the first
            // Begin pass and makes the second throw. A throwing Begin leaves no "mark Begin" in
            // the log, a failing one does.
            if (beginCalls++ == beginThrowsAt)
                return std::nullopt;
            log.Add("mark Begin");
            return Variant::FromBool(bound->load() && !beginFails);
        });
        mark->On(4, [this](std::span<Variant>) {
            log.Add("mark End");
            return True();
        });
        mark->On(7, [this](std::span<Variant> args) -> std::optional<Variant> {
            // The number is taken before any blocking, so a test sees drawCalls rise as soon as a
            // drawing begins, not when it is done.
            const int n = drawCalls++;
            auto* object = dynamic_cast<FakeDbObject*>(args[0].GetDispatch().Get());
            log.Add("mark Draw " + (object ? object->Get("content") : std::string("?")));
            if (blockDraw) {
                // Tells the test that the worker is inside the drawing, then holds it there. The
                // limit of 10 s keeps a run that is never released from hanging.
                drawEntered.Set();
                release.Wait(10s);
            }
            // After the scripted answers each call returns its number counted from 1. With draws =
            // {1, -1} the calls return 1, -1, 3; with an empty list 1, 2, 3.
            return Variant(static_cast<int32_t>(n < static_cast<int>(draws.size()) ? draws[n] : n + 1));
        });
        mark->On(11, [this](std::span<Variant> args) {
            log.Add("mark " + ScriptedObject::Text(args[0]) + "=" + ScriptedObject::Text(args[1]));
            return True();
        });
        return DispatchPtr(mark);
    }
    DispatchPtr MakeLaser()
    {
        auto laser = qx::MakeRef<ScriptedObject>();
        laser->On(3, [this](std::span<Variant>) {
            log.Add("laser Stop");
            return True();
        });
        laser->On(8, [this](std::span<Variant> args) {
            log.Add("laser read " + ScriptedObject::Text(args[0]));
            ScriptedObject::SetText(args[1], markingTime);
            return True();
        });
        return DispatchPtr(laser);
    }
    DispatchPtr MakeControllerDatabase()
    {
        auto database = qx::MakeRef<ScriptedObject>();
        database->On(8, [this](std::span<Variant> args) {
            auto* object = dynamic_cast<FakeDbObject*>(args[0].GetDispatch().Get());
            // The three flags of the insert end the line as digits: true, false, true becomes "
            // 101".
            log.Add("controller insert " + ScriptedObject::Text(args[1]) + "/" + ScriptedObject::Text(args[2]) + " = " +
                    (object ? object->Get("content") : std::string("?")) + (args[3].GetBool() ? " 1" : " 0") +
                    (args[4].GetBool() ? "1" : "0") + (args[5].GetBool() ? "1" : "0"));
            return True();
        });
        return DispatchPtr(database);
    }
    qx::RefPtr<ScriptedObject> MakeSideDatabase()
    {
        auto database = qx::MakeRef<ScriptedObject>();
        database->On(9, [](std::span<Variant> args) {
            const std::string entry = ScriptedObject::Text(args[0]) + "/" + ScriptedObject::Text(args[1]);
            static const std::set<std::string> known{"PSet/P1", "Product/C1", "Job/J1"};
            // The entry argument is passed by reference and has to hold an object already; the
            // handler fills that object and doesn't replace it. An entry outside the known set or
            // an empty reference answers false.
            auto* target = args[3].RefTarget<DispatchPtr>();
            auto* object = target ? dynamic_cast<FakeDbObject*>(target->Get()) : nullptr;
            if (!known.count(entry) || !object)
                return std::optional<Variant>(Variant::FromBool(false));
            // The content names its origin and travels with the object, so a later insert of
            // "PSet/DirectPSet = PSet/P1" shows what was copied.
            object->Set("content", entry);
            return True();
        });
        return database;
    }
};

TEST(DirectMarking, PreparationCopiesTheSetAndConfigurationUnderTheFixedNames)
{
    DirectMarkingWorld world;
    world.side.product["BMode"] = "2";
    ASSERT_EQ(world.Direct().Start(), 0);
    ASSERT_TRUE(world.PumpUntil([&] { return world.WorkerEnded(); }));
    const auto calls = world.Calls();
    for (const char* expected : {"controller insert PSet/DirectPSet = PSet/P1 101",
                                 "controller insert Product/DirectConfig = Product/C1 101", "mark Parameterset=DirectPSet",
                                 "mark Config=DirectConfig", "mark SetOutput 0 1", "mark Draw Job/J1"})
        EXPECT_EQ(std::count(calls.begin(), calls.end(), expected), 1) << expected;
    ASSERT_TRUE(world.jobObject);
    EXPECT_EQ(world.jobObject->Get("HasChanged"), "false");
    EXPECT_EQ(world.jobObject->Get("StopMarking"), "false");
    EXPECT_EQ(world.jobObject->Get("DbPointer"), "true");
}

TEST(DirectMarking, AFailedPreparationStartsNothingOrFailsTheFirstMarking)
{
    {
        DirectMarkingWorld world;
        world.connected = false;
        EXPECT_EQ(world.Direct().Start(), qx::shell::CDirectMarking::kNoConnection) << "no controller connection";
        EXPECT_FALSE(world.Direct().HasWorkerThread());
        EXPECT_FALSE(world.Direct().IsRunning());
    }
    {
        DirectMarkingWorld world;
        world.side.job.clear();
        ASSERT_EQ(world.Direct().Start(), 0) << "no actual job: the worker still starts";
        // Begin fails here although beginFails is off, because no SetConnection reached the mark
        // control.
        ASSERT_TRUE(world.PumpUntil([&] { return world.log.Has("mark Begin"); }));
        world.PumpFor(50ms);
        EXPECT_FALSE(world.WorkerEnded()) << "repeat mode waits for the stop after a failed Begin";
        EXPECT_EQ(world.Direct().Stop(), 0);
        ASSERT_TRUE(world.PumpUntil([&] { return world.WorkerEnded(); }));
        EXPECT_EQ(world.drawCalls, 0) << "nothing is marked";
        EXPECT_TRUE(world.log.Has("laser Stop"));
    }
}

TEST(DirectMarking, SingleModeMarksOnceAndTheMainWindowEndsTheBatch)
{
    DirectMarkingWorld world;
    world.side.product["BMode"] = "2";
    ASSERT_EQ(world.Direct().Start(), 0);
    ASSERT_TRUE(world.PumpUntil([&] { return world.log.Has("main 32769") && world.log.Has("mark End"); }));
    // Extra time in which a surplus call would appear; the comparison below runs to the end of the
    // log.
    world.PumpFor(30ms);
    const auto calls = world.Calls();
    auto from = std::find(calls.begin(), calls.end(), "mark Begin");
    ASSERT_NE(from, calls.end());
    EXPECT_EQ(std::vector<std::string>(from, calls.end()),
              (std::vector<std::string>{"mark Begin", "mark Draw Job/J1", "main 1303", "mark End", "main 32769"}));
    EXPECT_FALSE(world.Controller().IsMarking());
    EXPECT_FALSE(world.log.Has("laser Stop"));
    EXPECT_FALSE(world.log.Has("side read LockDelay"));
    EXPECT_EQ(world.Direct().GetExitCode(), CDirectMarking::kExitNormal);
}

TEST(DirectMarking, RepeatModeIsPacedByTheLockDelayAndEndsOnEachCondition)
{
    // A case steers its run in three places: before sets the scripted answers while nothing runs,
    // during acts once the first drawing has begun, and check reads the log afterwards.
    struct Case {
        const char* name;
        std::function<void(DirectMarkingWorld&)> before;  // before Start
        std::function<void(DirectMarkingWorld&)> during;  // after the first marking
        std::function<void(DirectMarkingWorld&)> check;
    };
    auto trigger = [](DirectMarkingWorld& w) { w.Controller().OnLaserState("Wait for trigger", 7); };
    auto marks = [](DirectMarkingWorld& w, int n) { return w.PumpUntil([&] { return w.drawCalls >= n; }, 2s); };
    const Case cases[] = {
        {"marking time below the lock delay", {},
         [&](DirectMarkingWorld& w) {
             trigger(w);
             ASSERT_TRUE(marks(w, 2));
             trigger(w);
             ASSERT_TRUE(marks(w, 3));
         },
         [](DirectMarkingWorld& w) {
             // 200 ms lock delay less 50 ms marking time leaves 150 ms, slept right before the
             // next Begin. Number 0 is the first marking, so the loop begins with the second.
             for (int n : {1, 2}) {
                 const int begin = w.IndexOf("mark Begin", n);
                 ASSERT_GT(begin, 0);
                 EXPECT_EQ(w.log.Lines()[begin - 1], "sleep 150") << "marking " << n;
             }
             EXPECT_EQ(w.log.Count("laser read MarkingTime"), 1u) << "read once per run";
         }},
        {"marking time above the lock delay", [](DirectMarkingWorld& w) { w.markingTime = "3.000000e+05"; },
         [&](DirectMarkingWorld& w) {
             trigger(w);
             ASSERT_TRUE(marks(w, 2));
         },
         [](DirectMarkingWorld& w) {
             const int begin = w.IndexOf("mark Begin", 1);
             ASSERT_GT(begin, 1);
             // 300 ms of marking already exceed the 200 ms delay, so no difference is left to wait
             // and 1 ms is slept instead.
             EXPECT_EQ(w.log.Lines()[begin - 1], "sleep 1");
             EXPECT_EQ(w.log.Lines()[begin - 2], "laser read MarkingTime");
         },
        },
        {"no trigger within the lock delay", {},
         [](DirectMarkingWorld& w) { ASSERT_TRUE(w.PumpUntil([&] { return w.log.Count("wait 200") >= 5; })); },
         [](DirectMarkingWorld& w) {
             EXPECT_EQ(w.drawCalls, 1);
             EXPECT_FALSE(w.WorkerEnded()) << "the loop goes on";
         }},
        {"the job asks to stop", {},
         [](DirectMarkingWorld& w) {
             // Set on the object the worker holds, since the job asks for the stop through its own
             // property.
             w.jobObject->Set("StopMarking", "true");
             ASSERT_TRUE(w.PumpUntil([&] { return w.WorkerEnded(); }));
         },
         [](DirectMarkingWorld& w) {
             EXPECT_GE(w.IndexOf("sleep 5200"), 0);
             EXPECT_TRUE(w.log.Has("laser Stop"));
             // Count - 1 picks the last "mark End", which has to follow the long sleep.
             EXPECT_GT(w.IndexOf("mark End", static_cast<int>(w.log.Count("mark End")) - 1), w.IndexOf("sleep 5200"));
             EXPECT_TRUE(w.Controller().GetFinishedEvent().IsSet());
             EXPECT_EQ(w.drawCalls, 1);
         }},
        {"the selected side's actual job changed", {},
         [&](DirectMarkingWorld& w) {
             // The side now names another job than the one the run was prepared for, so the
             // trigger leads to a stopped laser and no drawing.
             w.side.job = "J2";
             trigger(w);
             ASSERT_TRUE(w.PumpUntil([&] { return w.log.Has("laser Stop"); }));
         },
         [](DirectMarkingWorld& w) { EXPECT_EQ(w.drawCalls, 1) << "no marking of another job"; }},
        {"the first drawing fails", [](DirectMarkingWorld& w) { w.draws = {-1}; },
         [](DirectMarkingWorld& w) { ASSERT_TRUE(w.PumpUntil([&] { return w.log.Has("main 32769"); })); },
         [](DirectMarkingWorld& w) {
             EXPECT_TRUE(w.log.Has("laser Stop"));
             EXPECT_LT(w.IndexOf("laser Stop"), w.IndexOf("main 32769"));
             EXPECT_TRUE(w.WorkerEnded());
             EXPECT_FALSE(w.Controller().IsMarking()) << "the run has ended";
         }},
        {"a later drawing fails", [](DirectMarkingWorld& w) { w.draws = {1, -1}; },
         [&](DirectMarkingWorld& w) {
             trigger(w);
             ASSERT_TRUE(w.PumpUntil([&] { return w.log.Has("laser Stop"); }));
             trigger(w);
             // The draws list is used up, so this third drawing succeeds and shows that the
             // failure didn't end the run.
             ASSERT_TRUE(marks(w, 3));
         },
         [](DirectMarkingWorld& w) {
             EXPECT_FALSE(w.WorkerEnded()) << "the loop waits on";
             EXPECT_LT(w.IndexOf("laser Stop"), w.IndexOf("mark Begin", 2));
         }},
        {"an exception in the worker", [](DirectMarkingWorld& w) { w.beginThrowsAt = 1; },
         [&](DirectMarkingWorld& w) {
             trigger(w);
             ASSERT_TRUE(w.PumpUntil([&] { return w.log.Has("main 1304"); }));
         },
         [](DirectMarkingWorld& w) {
             ASSERT_TRUE(w.PumpUntil([&] { return w.WorkerEnded(); }));
             EXPECT_EQ(w.Direct().GetExitCode(), CDirectMarking::kExitException);
             EXPECT_FALSE(w.log.Has("main 32769"));
             EXPECT_FALSE(w.Controller().IsMarking()) << "the run has ended";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirectMarkingWorld world;
        if (c.before)
            c.before(world);
        ASSERT_EQ(world.Direct().Start(), 0);
        ASSERT_TRUE(world.PumpUntil([&] { return world.drawCalls >= 1; }));
        ASSERT_TRUE(world.Controller().IsRepeat());
        EXPECT_EQ(world.Controller().GetLockDelayMs(), 200);
        c.during(world);
        c.check(world);
    }
}

// The main window ends each marking's batch when it serves the posted 1303. While it only
// serves sends (waiting in WaitServing), the next trigger must not begin a batch that the
// late end would close under the next drawing.
TEST(DirectMarking, TheNextMarkingBeginsOnlyAfterTheMainWindowEndedTheLast)
{
    DirectMarkingWorld world;
    ASSERT_EQ(world.Direct().Start(), 0);
    // Sends served, posted messages not: the first marking's 1303 waits.
    const auto servingSendsUntil = [&](std::function<bool()> done, std::chrono::milliseconds timeout) {
        // WaitServing calls this with a slice of time to spend; in between, the hub serves sends
        // but no posted messages.
        return MessageHub::Instance().WaitServing(
            [&](std::chrono::milliseconds slice) {
                std::this_thread::sleep_for(slice);
                return done();
            },
            timeout * kSanitizerScale);
    };
    ASSERT_TRUE(servingSendsUntil([&] { return world.drawCalls >= 1; }, 5s));
    world.Controller().OnLaserState("Wait for trigger", 7);
    // Runs its full time on purpose, to give a worker that doesn't wait for the batch's end the
    // chance to begin.
    servingSendsUntil([] { return false; }, 300ms);
    ASSERT_FALSE(world.log.Has("mark End"));
    EXPECT_EQ(world.IndexOf("mark Begin", 1), -1) << "began while the last batch was open";

    // No second trigger is given: once the posted 1303 is served and the batch closed, the one
    // reported earlier starts the next marking, so it isn't lost.
    ASSERT_TRUE(world.PumpUntil([&] { return world.drawCalls >= 2; }));
    ASSERT_GE(world.IndexOf("mark End"), 0);
    EXPECT_LT(world.IndexOf("mark End"), world.IndexOf("mark Begin", 1));
}

TEST(DirectMarking, LaserStatesEndARunFromMarkingOrWaiting)
{
    // Previous states 5 and 7 are those from which these reports end a run; the same "Laser ready"
    // after 3 leaves it alone, and so does "Marking" after 5.
    struct Case {
        const char* state;
        int previous;
        bool stops;
    } cases[] = {
        {"Laser ready", 7, true},      {"Error1", 5, true},    {"Interlock open", 7, true},
        {"Shutterlock open", 5, true}, {"Fatal-error", 7, true},  {"Fatal-Error", 7, true},
        {"Laser ready", 3, false},     {"Marking", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " after " + std::to_string(c.previous));
        DirectMarkingWorld world;
        ASSERT_EQ(world.Direct().Start(), 0);
        ASSERT_TRUE(world.PumpUntil([&] { return world.drawCalls >= 1; }));
        world.Controller().OnLaserState(c.state, c.previous);
        // Checked without serving messages in between: the laser is stopped inside OnLaserState
        // itself. The thread may end later, which is why that is awaited below.
        EXPECT_EQ(world.log.Has("laser Stop"), c.stops);
        EXPECT_EQ(world.Direct().IsRunning(), !c.stops);
        if (c.stops) {
            EXPECT_TRUE(world.PumpUntil([&] { return world.WorkerEnded(); }));
        }
    }
}

TEST(DirectMarking, StopWithoutARunReturnsAtOnce)
{
    DirectMarkingWorld world;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(world.Direct().Stop(), 0);
    // None of the stop's waits for a run (500 ms each).
    EXPECT_LT(std::chrono::steady_clock::now() - start, 450ms * kSanitizerScale);
    EXPECT_FALSE(world.log.Has("laser Stop"));
}

TEST(DirectMarking, StopDoesNotWaitForABlockedDrawingAndALaterStartWorks)
{
    DirectMarkingWorld world;
    world.blockDraw = true;
    ASSERT_EQ(world.Direct().Start(), 0);
    // Waits without serving the window, which works because the worker needs no answer from it
    // before the first drawing.
    ASSERT_TRUE(world.drawEntered.Wait(5s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(world.Direct().Stop(), 0);
    // The stop's own waits run out (2 × 500 ms) instead of waiting for the drawing, which
    // stays blocked: a bound far above them.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s * kSanitizerScale);
    EXPECT_TRUE(world.log.Has("laser Stop"));
    EXPECT_TRUE(world.Direct().HasWorkerThread()) << "kept until its thread ends";
    EXPECT_FALSE(world.WorkerEnded());

    // The blocked call returns; the next start joins the old worker and runs anew.
    world.blockDraw = false;
    world.release.Set();
    world.side.product["BMode"] = "2";
    ASSERT_EQ(world.Direct().Start(), 0);
    ASSERT_TRUE(world.PumpUntil([&] { return world.WorkerEnded(); }));
    // One drawing from the blocked run and one from the single run; the old worker drew nothing
    // more after it was let go.
    EXPECT_EQ(world.drawCalls, 2);
}

TEST(DirectMarking, AWorkerSendingToTheMainWindowWhileStopWaitsIsServed)
{
    DirectMarkingWorld world;
    world.beginFails = true;
    ASSERT_EQ(world.Direct().Start(), 0);
    ASSERT_TRUE(world.PumpUntil([&] { return world.log.Has("mark Begin"); }));
    world.jobObject->Set("HasChanged", "TRUE");
    // The loop ends on the stop; its end step after the failed Begin sends 1301.
    const auto start = std::chrono::steady_clock::now();
    // The worker's send waits for this thread while Stop waits here for the worker. Stop has to
    // serve sends as it waits, or the two would hold each other until its waits run out.
    EXPECT_EQ(world.Direct().Stop(), 0);
    // The loop ended on the stop: neither of the stop's waits (500 ms each) ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 950ms * kSanitizerScale);
    EXPECT_TRUE(world.log.Has("main 1301"));
    EXPECT_TRUE(world.WorkerEnded());
    EXPECT_FALSE(world.Direct().HasWorkerThread());
}

TEST(DirectMarking, ManyStartsAndStopsLeaveNoWorkerBehind)
{
    DirectMarkingWorld world;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(world.Direct().Start(), 0);
        // In every other round a trigger arrives right after the start, so that the stops meet the
        // worker in different places.
        if (i % 2)
            world.Controller().OnLaserState("Wait for trigger", 7);
        world.Direct().Stop();
    }
    EXPECT_TRUE(world.PumpUntil([&] { return world.WorkerEnded(); }));
}

TEST(DirectMarking, ReleasingWithAWorkerStillBlockedWaitsForItsThread)
{
    auto world = std::make_unique<DirectMarkingWorld>();
    world->blockDraw = true;
    ASSERT_EQ(world->Direct().Start(), 0);
    ASSERT_TRUE(world->drawEntered.Wait(5s));
    // ReleaseWorker can hold this thread until the drawing returns, so the release has to come
    // from another one.
    std::thread releaser([&] {
        std::this_thread::sleep_for(300ms);
        world->release.Set();
    });
    world->ReleaseWorker();
    releaser.join();
    // The destructor releases the worker a second time, so Stop and JoinWorker have to accept one
    // that is already joined.
    world.reset();
    SUCCEED();
}

}  // namespace

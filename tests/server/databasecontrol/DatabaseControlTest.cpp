// The control's interface: every member by its identifier, the busy rule of the
// non-blocking calls, the events, and the control's end while a worker runs.
#include "tests/server/databasecontrol/DatabaseControlFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qx::test {
namespace {

using I = IActiveDatabaseControl;

// Holds the workers at their start until released.
class Gate {
public:
    // Runs on the worker's thread as its hook: reports the arrival, then sleeps until Open. The
    // gate does not close again, so once it is open later workers pass straight through.
    void Hold()
    {
        std::unique_lock lock(m_mutex);
        m_arrived = true;
        m_changed.notify_all();
        // The condition covers an Open that came before the worker got here, as well as wake-ups
        // without cause.
        m_changed.wait(lock, [&] { return m_open; });
    }
    bool WaitArrived()
    {
        std::unique_lock lock(m_mutex);
        // Limited to three seconds, so a worker that never starts fails the test instead of
        // hanging it.
        return m_changed.wait_for(lock, std::chrono::seconds(3), [&] { return m_arrived; });
    }
    void Open()
    {
        // The flag changes under the lock. Otherwise Open could slip in between a worker's check
        // and its sleep, and the wake-up would be lost.
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_arrived = false;
    bool m_open = false;
};

class DatabaseControlTest : public DatabaseControlFixture {};

// One call of each member with arguments of its declared kinds.
struct MemberCall {
    qx::DispId id;
    const char* name;
    std::function<Variant(qx::DispatchDriver&)> call;
    int unbound;  // result on a control without a connection; -1: not called there
    int busy;     // result while a non-blocking call runs (bound to a database file)
};

// Builds one row per member, each with a callable that can run against any driver. The same table
// serves the unbound and the busy control, so the rows hold the arguments but no target.
std::vector<MemberCall> EveryMember(const qx::DispatchPtr& connectionControl)
{
    // Argument storage that outlives each call.
    struct Store {
        // Passed by reference and shared by the rows: a and b serve as names, c as the text of the
        // property and time calls.
        std::u16string a = u"T1", b = u"x", c;
        std::string text = "x";
        qx::DispatchPtr list = qx::DispatchPtr(new CActiveList);
        qx::DispatchPtr object = qx::DispatchPtr(new CActiveDbObject);
        qx::DATE date = 0;
        qx::VARIANT_BOOL f1 = 1, f2 = 1;
    };
    // The rows capture this pointer by value and so keep the storage alive after the function
    // returns. References to plain locals would dangle by then.
    auto s = std::make_shared<Store>();
    auto invoke = [](qx::DispatchDriver& d, qx::DispId id, std::vector<Variant> args) {
        Variant result;
        // A refused argument count leaves here as a DispatchException; otherwise the result comes
        // back as a Variant, whatever its kind.
        d.InvokeHelper(id, std::move(args), &result);
        return result;
    };
    // Takes a function that makes the arguments, not the arguments themselves: each call moves its
    // list away, and a row is called more than once.
    auto call = [=](qx::DispId id, std::function<std::vector<Variant>()> args) {
        return [=](qx::DispatchDriver& d) { return invoke(d, id, args()); };
    };
    const Variant t = Variant::FromBool(true);
    // Five rows differ from the plain 0 and 0. GetVersion gives 20 in both states and IsBusy tells
    // them apart. SetChanged and ResetTemplateVariablesW succeed without a connection but not
    // while busy. SetConnection is accepted even while busy, here with a control for the
    // connection already bound, and is left out of the unbound round because it would bind that
    // control.
    return {
        {I::SetConnection, "SetConnection", call(I::SetConnection, [=] { return std::vector<Variant>{Variant(connectionControl)}; }), -1, 1},
        {I::EraseEntryW, "EraseEntryW", call(I::EraseEntryW, [=] { return std::vector<Variant>{Variant(u"Template"), Variant::Ref(&s->b)}; }), 0, 0},
        {I::SaveDatabase, "SaveDatabase", call(I::SaveDatabase, [=] { return std::vector<Variant>{t}; }), 0, 0},
        {I::ImportW, "ImportW", call(I::ImportW, [=] { return std::vector<Variant>{Variant::Ref(&s->b), t}; }), 0, 0},
        {I::ExportW, "ExportW", call(I::ExportW, [=] { return std::vector<Variant>{Variant::Ref(&s->b), t}; }), 0, 0},
        {I::GetObjectsDependOnW, "GetObjectsDependOnW", call(I::GetObjectsDependOnW, [=] { return std::vector<Variant>{Variant(u"Template"), Variant::Ref(&s->a), Variant::Ref(&s->list)}; }), 0, 0},
        {I::GetNeededObjectsW, "GetNeededObjectsW", call(I::GetNeededObjectsW, [=] { return std::vector<Variant>{Variant(u"Template"), Variant::Ref(&s->a), Variant::Ref(&s->list)}; }), 0, 0},
        {I::InsertDbObjectW, "InsertDbObjectW", call(I::InsertDbObjectW, [=] { return std::vector<Variant>{Variant(s->object), Variant(u"Template"), Variant::Ref(&s->b), t, t, t}; }), 0, 0},
        {I::GetEntryW, "GetEntryW", call(I::GetEntryW, [=] { return std::vector<Variant>{Variant(u"Template"), Variant::Ref(&s->a), t, Variant::Ref(&s->object)}; }), 0, 0},
        {I::GetEntries, "GetEntries", call(I::GetEntries, [=] { return std::vector<Variant>{Variant(u"Template"), Variant::Ref(&s->list)}; }), 0, 0},
        {I::HasChanged, "HasChanged", call(I::HasChanged, [] { return std::vector<Variant>{}; }), 0, 0},
        {I::SetChanged, "SetChanged", call(I::SetChanged, [=] { return std::vector<Variant>{Variant::FromBool(false)}; }), 1, 0},
        {I::IsBusy, "IsBusy", call(I::IsBusy, [] { return std::vector<Variant>{}; }), 0, 1},
        {I::GetPropertyW, "GetPropertyW", call(I::GetPropertyW, [=] { return std::vector<Variant>{Variant(u"DatabaseVersion"), Variant::Ref(&s->c)}; }), 0, 0},
        {I::SetPropertyW, "SetPropertyW", call(I::SetPropertyW, [=] { return std::vector<Variant>{Variant(u"DatabaseVersion"), Variant::Ref(&s->c)}; }), 0, 0},
        {I::GetChanges, "GetChanges", call(I::GetChanges, [=] { return std::vector<Variant>{Variant::Ref(&s->list)}; }), 0, 0},
        {I::GetModificationTime, "GetModificationTime", call(I::GetModificationTime, [=] { return std::vector<Variant>{Variant::DateRef(&s->date)}; }), 0, 0},
        {I::SetModificationTime, "SetModificationTime", call(I::SetModificationTime, [=] { return std::vector<Variant>{Variant::FromDate(45455.0)}; }), 0, 0},
        {I::RenameW, "RenameW", call(I::RenameW, [=] { return std::vector<Variant>{Variant(u"Template"), Variant::Ref(&s->a), Variant::Ref(&s->b)}; }), 0, 0},
        {I::GetItemModificationTimeW, "GetItemModificationTimeW", call(I::GetItemModificationTimeW, [=] { return std::vector<Variant>{Variant(u"Template"), Variant::Ref(&s->a), Variant::Ref(&s->c)}; }), 0, 0},
        {I::GetVersion, "GetVersion", call(I::GetVersion, [] { return std::vector<Variant>{}; }), 20, 20},
        {I::ResetTemplateVariablesW, "ResetTemplateVariablesW", call(I::ResetTemplateVariablesW, [=] { return std::vector<Variant>{Variant::Ref(&s->b)}; }), 1, 0},
        {I::ImportExW, "ImportExW", call(I::ImportExW, [=] { return std::vector<Variant>{Variant::Ref(&s->b), t, Variant::BoolRef(&s->f1), Variant::BoolRef(&s->f2)}; }), 0, 0},
        {I::GetEntriesEx, "GetEntriesEx", call(I::GetEntriesEx, [=] { return std::vector<Variant>{Variant(u"Template"), Variant(int32_t{1}), Variant::Ref(&s->list)}; }), 0, 0},
        {I::IsTemplateBuiltAsW, "IsTemplateBuiltAsW", call(I::IsTemplateBuiltAsW, [=] { return std::vector<Variant>{Variant::Ref(&s->a), Variant(qx::ByteBuffer{s->text.data(), s->text.size()})}; }), 0, 0},
    };
}

int Outcome(const Variant& result)
{
    // Puts both kinds of result on one scale: a Long keeps its value, such as the version 20, and
    // anything else is read as a truth value of 1 or 0.
    return result.GetKind() == VarKind::Long ? result.GetLong() : (result.GetBool() ? 1 : 0);
}

TEST_F(DatabaseControlTest, EveryMemberAnswersAtItsIdentifier)
{
    OpenFile();
    const qx::DispatchPtr stand(new StandInConnectionControl(connection.get()));
    const auto members = EveryMember(stand);
    // Guards the table itself, so a row lost in an edit does not quietly shrink the test.
    ASSERT_EQ(members.size(), 25u);
    Gate gate;
    // Set before the export below, whose worker is to run it. The hook refers to the local gate,
    // so that worker has to be finished before this function returns.
    Control().SetWorkerHook([&] { gate.Hold(); });

    // Unbound, then busy with a worker of the same control held at its start.
    qx::DispatchDriver unbound;
    // A second control that is never given a connection, apart from the one held by the fixture.
    unbound.AttachDispatch(qx::DispatchPtr(new CActiveDatabaseControl));
    // An object that is not a connection control is turned down, so this control is still unbound
    // for the rounds below.
    EXPECT_FALSE(unbound.CallBool(I::SetConnection, {Variant(qx::DispatchPtr(new PlainObject))}));
    for (const MemberCall& member : members) {
        SCOPED_TRACE(member.name);
        if (member.unbound >= 0) {
            EXPECT_EQ(Outcome(member.call(unbound)), member.unbound);
        }
        // A wrong argument count never reaches the member.
        Variant ignored;
        try {
            // Seven is one more than the longest list in the table, the six of InsertDbObjectW, so
            // the count is wrong for each member.
            unbound.InvokeHelper(member.id, {Variant(int32_t{1}), Variant(int32_t{2}), Variant(int32_t{3}),
                                             Variant(int32_t{4}), Variant(int32_t{5}), Variant(int32_t{6}),
                                             Variant(int32_t{7})},
                                 &ignored);
            // Reached only when the call did not throw.
            ADD_FAILURE() << "seven arguments taken";
        } catch (const qx::DispatchException& e) {
            EXPECT_EQ(e.GetResult(), qx::DISP_E_BADPARAMCOUNT);
        }
    }
    ASSERT_TRUE(Export(folder + "/out", false));
    // From here the worker stands still at its start, so the control stays busy for the whole loop
    // and the results do not depend on timing.
    ASSERT_TRUE(gate.WaitArrived());
    for (const MemberCall& member : members) {
        SCOPED_TRACE(member.name);
        EXPECT_EQ(Outcome(member.call(driver)), member.busy);
    }
    gate.Open();
    // Waits for the closing step and the completion. Without this the gate could be destroyed
    // while the worker still uses it.
    ASSERT_TRUE(sink->WaitForCount(2));
}

TEST_F(DatabaseControlTest, NonBlockingCallHoldsTheControlUntilComplete)
{
    // The version text is stored in the file so that GetPropertyW has something to deliver once
    // the control is free.
    OpenFile([](CPerDatabase& db) { db.SetVersionText("7.1"); });
    Gate gate;
    Control().SetWorkerHook([&] { gate.Hold(); });
    ASSERT_TRUE(Export(folder + "/first", false));
    ASSERT_TRUE(gate.WaitArrived());

    EXPECT_TRUE(driver.CallBool(I::IsBusy));
    EXPECT_EQ(driver.CallLong(I::GetVersion), 20);
    EXPECT_FALSE(Erase("Font", "STAND-1L"));
    // The refused Erase had no effect on the database, beyond just answering false.
    EXPECT_NE(Db().GetEntry("Font", "STAND-1L"), nullptr);
    qx::DispatchPtr list(new CActiveList);
    EXPECT_FALSE(driver.CallBool(I::GetEntries, {Variant(u"Font"), Variant::Ref(&list)}));
    // Starts no worker of its own, which the exact event list further down confirms.
    EXPECT_FALSE(Export(folder + "/second", false));
    // GetPropertyW leaves its value alone while busy.
    std::string value = "kept";
    EXPECT_FALSE(Property("DatabaseVersion", value));
    EXPECT_EQ(value, "kept");
    // Neither the refused calls nor the worker waiting at its start have fired anything.
    EXPECT_TRUE(sink->Events().empty());

    gate.Open();
    ASSERT_TRUE(sink->WaitForCount(2));
    // The first number is the event: 2 is a step, here 1 of 1, and 1 is the completion, which
    // comes last.
    EXPECT_EQ(sink->Events(), (std::vector<std::string>{"2 1 1", "1"}));
    // The control has to be free by the time the completion reaches the sink, so a handler can
    // tell that the call is over.
    EXPECT_FALSE(driver.CallBool(I::IsBusy));
    EXPECT_TRUE(Property("DatabaseVersion", value));
    EXPECT_EQ(value, "7.1");

    // The next call is free to start, once.
    Control().SetWorkerHook({});
    ASSERT_TRUE(Export(folder + "/third", false));
    // The count includes the two events of the first export; the third one adds its own two.
    ASSERT_TRUE(sink->WaitForCount(4));
    EXPECT_EQ(sink->Events().size(), 4u);
}

TEST_F(DatabaseControlTest, ProgressOfTheConnectionOnlyDuringAWorker)
{
    StartBound();
    Control().OnProgressStep(3, 9);  // no call runs: not passed on
    Gate gate;
    // Runs on the worker's thread. The step is reported after the gate opens and before the work
    // itself, so it falls inside the running call and is passed on.
    Control().SetWorkerHook([&] {
        gate.Hold();
        Control().OnProgressStep(4, 9);
    });
    // Left empty on purpose: the name and the object checked below can only have come from the
    // call.
    auto object = NewObject();
    ASSERT_TRUE(GetEntry("Template", "T1", object, false));
    gate.Open();
    ASSERT_TRUE(sink->WaitForCount(2));
    // Online: no closing step of its own.
    EXPECT_EQ(sink->Events(), (std::vector<std::string>{"2 4 9", "1"}));
    // The call has completed, so this step is dropped just like the one before it began, and the
    // count stays at two.
    Control().OnProgressStep(5, 9);
    EXPECT_EQ(sink->Events().size(), 2u);
    // Read only after the completion has arrived, because until then the worker may still be
    // filling the object.
    EXPECT_EQ(object->GetHolder()->GetName(), "T1");
    EXPECT_NE(object->GetHolder()->GetObject(), nullptr);
}

// Online, only an insert that stays local closes with a step of its own.
TEST_F(DatabaseControlTest, LocalOnlyInsertClosesWithAStep)
{
    StartBound();
    auto object = NewObject("CTemplate");
    // The three flags are overwrite, local only and non-blocking, in that order.
    ASSERT_TRUE(Insert(qx::DispatchPtr(object.Get()), "Template", "L", true, true, false));
    ASSERT_TRUE(sink->WaitForCount(2));
    // The single step 1 of 1 comes from the control itself, as nothing is transferred that could
    // report progress.
    EXPECT_EQ(sink->Events(), (std::vector<std::string>{"2 1 1", "1"}));
    EXPECT_NE(Db().GetEntry("Template", "L"), nullptr);
    // The entry is in the host's database, while the controller was sent nothing but polls, which
    // Commands leaves out.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(DatabaseControlTest, ControllerReportOfAnOutsideChangeFires)
{
    StartBound();
    // An unasked message from the simulator, with no call running. It reaches the sink as event 3,
    // which has no arguments.
    sim->Inject("DbModified");
    ASSERT_TRUE(sink->WaitForCount(1));
    EXPECT_EQ(sink->Events(), std::vector<std::string>{"3"});
}

// Ends the control while its worker still runs, with the sinks called on a host thread
// of their own (the executor): run under the sanitizers.
TEST_F(DatabaseControlTest, ControlEndsRightAfterANonBlockingCall)
{
    OpenFile();
    std::vector<std::function<void()>> queued;
    std::mutex queueLock;
    // Stores the sink calls instead of running them, so they can be played back when the control
    // is gone. It is set on the control that round 0 ends. The lock is needed because a worker may
    // push while the test body runs on.
    Active().GetEvents().SetExecutor([&](std::function<void()> f) {
        std::lock_guard lock(queueLock);
        queued.push_back(std::move(f));
    });
    for (int round = 0; round < 3; ++round) {
        auto object = NewObject("CTemplate");
        ASSERT_TRUE(Insert(qx::DispatchPtr(object.Get()), "Template", "N" + std::to_string(round), true, false, false));
        // The last round leaves its control in place, to be ended below the loop without a
        // successor.
        if (round == 2)
            break;
        // The control goes only when both references are dropped. This happens straight after the
        // insert was started, most likely with its worker still running.
        control = nullptr;
        driver.ReleaseDispatch();
        control = qx::DispatchPtr(new CActiveDatabaseControl);
        driver.AttachDispatch(control);
        // The new control takes over the same connection, which must still be usable after the
        // previous one ended in the middle of a call.
        ASSERT_TRUE(Bind(connection.get()));
    }
    control = nullptr;
    driver.ReleaseDispatch();
    // Whatever was queued runs after the control went.
    std::lock_guard lock(queueLock);
    // The lock is held throughout, so the list cannot grow while it is being walked. The stored
    // calls must cope with a control that no longer exists.
    for (auto& f : queued)
        f();
    // The insert of round 0 was carried out even though its control was ended right after the
    // call.
    EXPECT_NE(Db().GetEntry("Template", "N0"), nullptr);
}

}  // namespace
}  // namespace qx::test

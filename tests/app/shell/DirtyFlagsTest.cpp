// Change-flag words and their registry; the laser status cache over recording controls.
#include <gtest/gtest.h>

#include "app/shell/AppServices.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ControlHost.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "core/persist/TextHelpers.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ShellFakes.h"

using namespace qx::test;

// Pins the word's bit rules: Test answers true when at least one bit of the mask is set, Clear
// removes the mask's bits and Set adds them.
TEST(DirtyFlags, Words)
{
    CDirtyFlags word;
    // A new word doesn't start empty: 0x01 and 0x02 are already raised, while 0x04 is not.
    EXPECT_TRUE(word.Test(0x01));
    EXPECT_TRUE(word.Test(0x02));
    EXPECT_FALSE(word.Test(0x04));
    struct Case {
        std::int32_t value;
        const char* op;
        std::int32_t mask;
        std::int32_t after;
        bool test;
    };
    // 0x10 tested against 0x1b is true although the other mask bits are clear. Clearing 0x13 from
    // 0x1b leaves 0x08, and setting 0x21 on 0x08 gives 0x29.
    const Case cases[] = {
        {0x10, "test", 0x1b, 0x10, true}, {0x04, "test", 0x1b, 0x04, false}, {0x1b, "clear", 0x13, 0x08, false},
        {0x08, "set", 0x21, 0x29, false},
    };
    for (const Case& c : cases) {
        CDirtyFlags w;
        // -1 has all 32 bits set, so this empties the word. Without it the starting bits 0x01 and
        // 0x02 would stay in and spoil the exact values compared below.
        w.Clear(-1);
        w.Set(c.value);
        if (std::string(c.op) == "test")
            EXPECT_EQ(w.Test(c.mask), c.test) << c.value;
        else if (std::string(c.op) == "clear")
            w.Clear(c.mask);
        else
            w.Set(c.mask);
        // Runs for the "test" rows too, which shows that Test leaves the value as it was.
        EXPECT_EQ(w.GetValue(), c.after) << c.op << " " << c.value;
    }
}

TEST(DirtyFlags, Registry)
{
    CDirtyFlagRegistry own;
    CDirtyFlagRegistry* registry = &own;
    registry->MarkAll(0x40);  // an empty registry: nothing happens
    CDirtyFlags a, b;
    a.Clear(-1);
    b.Clear(-1);
    registry->Register(&a);
    registry->Register(&b);
    registry->MarkAll(0x20);
    EXPECT_EQ(a.GetValue(), 0x20);
    EXPECT_EQ(b.GetValue(), 0x20);
    registry->Unregister(&a);
    // Removing a word that is no longer listed has to be harmless and must leave b registered.
    registry->Unregister(&a);
    registry->MarkAll(0x80);
    EXPECT_EQ(a.GetValue(), 0x20);
    // MarkAll adds to what a word already holds: 0x20 from the first round plus 0x80 gives 0xa0,
    // while a keeps its 0x20 because it left in between.
    EXPECT_EQ(b.GetValue(), 0xa0);
    registry->Unregister(&b);
}

// The registry keeps one entry per Register call instead of merging duplicates, and each
// Unregister takes away one entry. A word registered twice therefore needs two removals before
// marks stop reaching it.
TEST(DirtyFlags, AWordRegisteredTwiceIsReachedUntilBothGo)
{
    CDirtyFlagRegistry registry;
    CDirtyFlags a, b;
    registry.Register(&a);
    registry.Register(&b);
    registry.Register(&a);
    registry.Unregister(&a);
    // Three entries were made and one of a's two was removed, so a and b are left with one each.
    EXPECT_EQ(registry.GetCount(), 2u);
    a.Clear(-1);
    b.Clear(-1);
    registry.MarkAll(0x04);
    EXPECT_EQ(a.GetValue(), 0x04);
    EXPECT_EQ(b.GetValue(), 0x04);
    registry.Unregister(&a);
    registry.MarkAll(0x08);
    EXPECT_EQ(a.GetValue(), 0x04);
    EXPECT_EQ(b.GetValue(), 0x0c);
    EXPECT_EQ(registry.GetCount(), 1u);
}

namespace {

// A database control and a job object answering the parameter-set read.
class FakeDatabaseControl : public qx::Dispatch {
public:
    // Records each call as "member <id>" followed by its string arguments, such as "member N Job
    // J1"; arguments of other kinds are left out. Failure is reported through the Boolean result,
    // while the HRESULT stays S_OK.
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant* result) override
    {
        std::string call = "member " + std::to_string(id);
        for (const auto& arg : args)
            if (arg.GetKind() == qx::VarKind::BStr)
                call += " " + CStringWToUtf8(arg.GetBStr());
        calls.push_back(call);
        if (result)
            *result = qx::Variant::FromBool(!fail);
        return qx::S_OK;
    }
    std::vector<std::string> calls;
    bool fail = false;
};

}  // namespace

TEST(LaserStatus, ActualJobNeedsAConnection)
{
    // Has to exist before Create, so that the connection made there is a fake reachable through
    // made[0].
    ScopedFakeConnections fakes;
    qx::shell::CActiveConnectionControl connection;
    ASSERT_TRUE(connection.Create(7152));
    CDirtyFlagRegistry registry;
    CLaserStatus own(registry);
    CLaserStatus* status = &own;
    // The job is stored even without a connection. GetActualJob refuses to hand it out until the
    // connection control reports being connected, and a refusal leaves the caller's string alone,
    // hence "old" below.
    status->SetActualJob("J1");
    std::string job = "old";
    EXPECT_FALSE(status->GetActualJob(job));
    status->SetConnectionControl(&connection);
    EXPECT_FALSE(status->GetActualJob(job));
    EXPECT_EQ(job, "old");
    // Nothing is attached again after this change, so the status must ask for the connection state
    // at the call and not remember it from SetConnectionControl.
    fakes.made[0]->connected = true;
    EXPECT_TRUE(status->GetActualJob(job));
    EXPECT_EQ(job, "J1");
    // Before the first state text arrives the status takes the cautious side: the laser counts as
    // not operable and marking counts as active.
    EXPECT_FALSE(status->IsLaserOperable());
    EXPECT_TRUE(status->IsMarkingActive());
}

// Follows bit 0x20 of the status's own flag word, which decides between the cached name and a
// database read. A failed read must leave the bit raised, or the outdated name would be served as
// current from then on.
TEST(LaserStatus, ParameterSetIsReadOncePerRaise)
{
    ScopedFakeConnections fakes;
    qx::shell::CActiveConnectionControl connection;
    ASSERT_TRUE(connection.Create(7152));
    fakes.made[0]->connected = true;
    auto database = qx::MakeRef<FakeDatabaseControl>();
    qx::dbclient::DatabaseControlDriver driver;
    driver.AttachDispatch(database);
    CDirtyFlagRegistry registry;
    CLaserStatus own(registry);
    CLaserStatus* status = &own;
    status->SetConnectionControl(&connection);
    status->SetActualJob("J1");
    std::string set = "unset";
    // The connection is up and a job is set, so the absent database control is the one thing that
    // makes this fail.
    EXPECT_FALSE(status->GetActualParameterSet(set));  // no database control
    status->SetDatabaseControl(&driver);
    // Bit 0x20 clear: the cached (empty) name, no call.
    EXPECT_TRUE(status->GetActualParameterSet(set));
    EXPECT_EQ(set, "");
    EXPECT_TRUE(database->calls.empty());
    // Raised and failing: false, the bit stays.
    registry.MarkAll(0x20);
    database->fail = true;
    EXPECT_FALSE(status->GetActualParameterSet(set));
    EXPECT_TRUE(status->GetFlags().Test(0x20));
    ASSERT_EQ(database->calls.size(), 1u);
    // Searches for the arguments alone, so the member number at the front of the recorded call is
    // not fixed here.
    EXPECT_NE(database->calls[0].find("Job J1"), std::string::npos);
}

TEST(LaserStatus, FlagsFromStateTexts)
{
    struct Case {
        const char* state;
        bool marking, operable;
    };
    // The texts are compared exactly, including case: "Marking" counts as marking, "marking" does
    // not. A text outside the known ones, such as "Error2", gives not marking but operable.
    const Case cases[] = {
        {"Marking", true, true},          {"Prepare for marking", true, true}, {"Wait for trigger", true, true},
        {"Laser ready", false, true},     {"Key-switch open", false, false},   {"Error1", false, false},
        {"Fatal-error", false, false},    {"Fatal-Error", false, false},       {"Protected service mode", false, false},
        {"marking", false, true},         {"Error2", false, true},
    };
    CDirtyFlagRegistry registry;
    CLaserStatus own(registry);
    // One status object runs through all rows, so each text must replace both answers of the row
    // before: "Laser ready" has to end the marking left by "Wait for trigger".
    CLaserStatus* status = &own;
    for (const Case& c : cases) {
        status->TakeLaserState(c.state);
        EXPECT_EQ(status->IsMarkingActive(), c.marking) << c.state;
        EXPECT_EQ(status->IsLaserOperable(), c.operable) << c.state;
    }
}

namespace {

// A job object whose "Parameter" is P1.
class FakeJobObject : public qx::Dispatch {
public:
    // Member 5 with the name "Parameter" writes P1 through its second argument, which must be a
    // reference to a string. The size check comes first because args[0] is read right after it.
    // Other members answer false, still with S_OK.
    qx::HRESULT Invoke(qx::DispId id, uint16_t, std::span<qx::Variant> args, qx::Variant* result) override
    {
        if (id == 5 && args.size() == 2 && CStringWToUtf8(args[0].GetBStr()) == "Parameter")
            if (auto* value = args[1].RefTarget<std::u16string>())
                *value = u"P1";
        if (result)
            *result = qx::Variant::FromBool(id == 5);
        return qx::S_OK;
    }
};

}  // namespace

TEST(LaserStatus, ParameterSetReadThenCached)
{
    ScopedFakeConnections fakes;
    // Objects created under this name are now the fake, so the parameter-set read gets its P1 from
    // there; the database control only confirms the load.
    ASSERT_TRUE(SetZentrivoFactory("ActiveDbObject", [] { return qx::DispatchPtr(qx::MakeRef<FakeJobObject>()); }));
    qx::shell::CActiveConnectionControl connection;
    ASSERT_TRUE(connection.Create(7152));
    fakes.made[0]->connected = true;
    auto database = qx::MakeRef<FakeDatabaseControl>();
    qx::dbclient::DatabaseControlDriver driver;
    driver.AttachDispatch(database);
    CDirtyFlagRegistry registry;
    CLaserStatus own(registry);
    CLaserStatus* status = &own;
    status->SetConnectionControl(&connection);
    status->SetDatabaseControl(&driver);
    status->SetActualJob("J1");
    registry.MarkAll(0x20);
    std::string set;
    EXPECT_TRUE(status->GetActualParameterSet(set));
    EXPECT_EQ(set, "P1");
    // A successful read lowers the bit, which is what sends the next call to the cache.
    EXPECT_FALSE(status->GetFlags().Test(0x20));
    ASSERT_EQ(database->calls.size(), 1u);
    EXPECT_NE(database->calls[0].find("Job J1"), std::string::npos);
    // Emptied so that the second "P1" must have been written by the call below and is not left
    // over from the first.
    set.clear();
    EXPECT_TRUE(status->GetActualParameterSet(set));  // cached: no second read
    EXPECT_EQ(set, "P1");
    EXPECT_EQ(database->calls.size(), 1u);
    // The factory set at the start is kept outside this test, so the regular object controls are
    // registered again for whatever runs next.
    RegisterDbObjectControls();
}

// Each set of services is its own: a change marked in one set's registry, a database
// bound in one set's client, reach nothing of another set, and the laser status is listed
// in its own set's registry only (leaving it when the set goes).
TEST(AppServices, SetsAreIndependent)
{
    qx::shell::AppServiceSet first;
    // Held by pointer so that it can be destroyed in the middle of the test while the first set
    // lives on.
    auto second = std::make_unique<qx::shell::AppServiceSet>();
    EXPECT_EQ(first.DirtyFlags().GetCount(), 1u);  // the laser status
    EXPECT_EQ(second->DirtyFlags().GetCount(), 1u);
    // Get() must refer to the same objects as the single accessors; a copy would have another
    // address, and changes made through one route would be lost to the other.
    EXPECT_EQ(&first.Get().database, &first.Database());
    EXPECT_EQ(&first.Get().laserStatus, &first.LaserStatus());
    EXPECT_NE(&first.Get().database, &second->Get().database);

    // Both words are emptied first, so a raised 0x20 can come from the MarkAll below and from
    // nothing else.
    first.LaserStatus().GetFlags().Clear(-1);
    second->LaserStatus().GetFlags().Clear(-1);
    first.Get().dirtyFlags.MarkAll(0x20);
    EXPECT_TRUE(first.LaserStatus().GetFlags().Test(0x20));
    EXPECT_FALSE(second->LaserStatus().GetFlags().Test(0x20));

    first.Get().database.SetDatabaseName("first.ydb");
    first.Get().database.SetOnline(true);
    EXPECT_EQ(second->Get().database.GetDatabaseName(), "");
    EXPECT_FALSE(second->Get().database.IsOnline());

    // A word of a panel that outlives a set stays in the surviving set only.
    CDirtyFlags word;
    word.Clear(-1);
    first.DirtyFlags().Register(&word);
    second.reset();
    first.DirtyFlags().MarkAll(0x04);
    EXPECT_TRUE(word.Test(0x04));
    // The registry was given the word's address, so the entry is removed before the word goes out
    // of scope. The count then returns to 1, the laser status.
    first.DirtyFlags().Unregister(&word);
    EXPECT_EQ(first.DirtyFlags().GetCount(), 1u);
}

/*
 * Checks how the client holds and uses what the user interface binds to it: the local database,
 * the server controls, the file manager, the messages panel and the hooks. Most tests bind a
 * double through the fixture's client, call one operation and compare what the double recorded.
 * Several then unbind it and check that the same operation either does nothing or reports the
 * missing part by name. The elliptic marking flag is global state, so its test needs no client and
 * sets the flag back at the end.
 */
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include "app/ui/UiHooks.h"
#include "app/ui/dbclient/MarkingField.h"
#include "platform/sys/Faults.h"
#include "platform/automation/DispatchDriver.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;

class BindingsTest : public ClientFixture {};

TEST_F(BindingsTest, OneClientUntilItIsDestroyed)
{
    CDatabaseClient* first = CDatabaseClient::GetInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CDatabaseClient::GetInstance(), first);
    first->SetActualJobName("J1");
    first->SetOnline(true);
    first->SetDatabaseName("Ofen 1");
    EXPECT_EQ(first->GetActualJobName(), "J1");
    EXPECT_TRUE(first->IsOnline());
    EXPECT_EQ(first->GetDatabaseName(), "Ofen 1");

    CDatabaseClient::DestroyInstance();
    // The test compares the state and not the two pointers, since the allocator may hand out the
    // same address again.
    CDatabaseClient* second = CDatabaseClient::GetInstance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetActualJobName(), "") << "a new client";
    EXPECT_FALSE(second->IsOnline());
    EXPECT_EQ(second->GetDatabaseName(), "");
    EXPECT_EQ(second->GetDatabase(), nullptr);
    EXPECT_EQ(second->GetDatabaseControl(), nullptr);
    EXPECT_EQ(second->GetFileManager(), nullptr);
    CDatabaseClient::DestroyInstance();
    // The second call finds no instance and must be harmless. Ending without an instance also
    // keeps J1 and the online flag away from later tests.
    CDatabaseClient::DestroyInstance();
}

TEST_F(BindingsTest, TheLocalDatabaseGoesToTheEditorAndMarksTheChangeFlags)
{
    CPerDatabase db;
    Client().SetDatabase(&db);
    EXPECT_EQ(Client().GetDatabase(), &db);
    EXPECT_EQ(hooks->model.databases, (std::vector<CPerDatabase*>{&db}));
    // Binding marks bit 1 once per call, with a null database too, whereas the editor is told only
    // about a real one. After both calls there are therefore two marks but one database.
    EXPECT_EQ(hooks->dirtyBits, (std::vector<std::uint32_t>{1}));
    Client().SetDatabase(nullptr);
    EXPECT_EQ(Client().GetDatabase(), nullptr);
    EXPECT_EQ(hooks->model.databases.size(), 1u) << "no database for the editor";
    EXPECT_EQ(hooks->dirtyBits, (std::vector<std::uint32_t>{1, 1}));

    // The client was built before this change, so the test relies on it reading the fixture's hook
    // struct at the time of the call and skipping empty hooks.
    hooks->uiHooks = UiHooks{};
    Client().SetDatabase(&db) ;
    EXPECT_EQ(Client().GetDatabase(), &db) << "without editor and change flags";
}

TEST_F(BindingsTest, ControlsAreKeptUntilReplaced)
{
    OpenFile();
    BindFileSide();
    EXPECT_EQ(Client().GetDatabaseControl().Get(), fileControl.Get());
    EXPECT_EQ(Client().GetConnectionControl().Get(), fileConnection.Get());
    // The count is taken while the client holds its reference. Replacing the control must release
    // exactly that one, and the fixture's own reference keeps the object alive for the check.
    const uint32_t held = fileControl->GetRefCount();
    Client().SetDatabaseControl(nullptr);
    EXPECT_EQ(fileControl->GetRefCount(), held - 1);
    EXPECT_EQ(Client().GetDatabaseControl(), nullptr);
    Client().SetConnectionControl(nullptr);
    EXPECT_EQ(Client().GetConnectionControl(), nullptr);
}

TEST_F(BindingsTest, WithoutDatabaseObjectsTheClientIsMadeAndItsOperationsFail)
{
    OpenOnline();
    OpenFile();
    {
        // The inner scope covers binding alone. Its end registers the real factory again, so a
        // second ScopedFactory is needed below for the operations.
        ScopedFactory missing("ActiveDbObject", nullptr);
        BindFileSide();
    }
    FakeFileManager fileManager;
    fileManager.controllerControl = DispatchPtr(onlineControl.Get());
    Client().SetFileManager(&fileManager);
    ScopedFactory missing("ActiveDbObject", nullptr);
    EXPECT_FALSE(Client().CreateTextEntry("Defaults", "Font", "F1"));
    EXPECT_EQ(Client().GetTextEntry("Defaults", "Font"), "");
    // The client has to give up before it reaches the control, because it has no object to pass.
    // Lists come from another coclass, so the names of the three known jobs can still be read.
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    EXPECT_EQ(Client().RefreshEntryNames("Job"), 3) << "lists are still made";
}

TEST_F(BindingsTest, AControlThatRefusesTheCallRaisesTheDispatchException)
{
    OpenFile();
    BindFileSide();
    ASSERT_EQ(Client().RefreshEntryNames("Font"), 2);
    // A broken member makes RecordingControl::Invoke return a failed HRESULT, which the driver
    // raises as an exception. A refused one returns S_OK with false and would not throw.
    fileControl->Break(IActiveDatabaseControl::GetEntries);
    EXPECT_THROW(Client().RefreshEntryNames("Font"), DispatchException);
    // The failed refresh must leave the two names of the earlier successful one in the cache.
    EXPECT_EQ(Client().GetCachedNames("Font").size(), 2u);

    // A control of another kind where the database control belongs.
    Client().SetDatabaseControl(fileConnection->Inner());
    // The bound object is the real connection control and not its recorder, which would log a
    // mismatched call as a violation and fail the test in TearDown. The try block is used because
    // the exception's member id is checked as well.
    try {
        Client().RefreshEntryNames("Job");
        ADD_FAILURE() << "no exception";
    } catch (const DispatchException& e) {
        EXPECT_EQ(e.GetDispId(), IActiveDatabaseControl::GetEntries);
    }
}

TEST_F(BindingsTest, ChangesReachTheFileManager)
{
    FakeFileManager fileManager;
    Client().NotifyTemplateChanged("T");  // no file manager: nothing
    Client().SetFileManager(&fileManager);
    EXPECT_EQ(Client().GetFileManager(), &fileManager);
    Client().NotifyTemplateChanged("T");
    Client().NotifyParameterSetChanged("P");
    Client().NotifyProductChanged("C");
    // The call made before binding is absent: only the three calls made while the manager was
    // bound are listed, in their order.
    EXPECT_EQ(fileManager.calls, (Names{"UpdateTemplateItem(T)", "UpdateParameterSetItem(P)", "UpdateProductItem(C)"}));
    Client().SetFileManager(nullptr);
    Client().NotifyProductChanged("C");
    EXPECT_EQ(fileManager.calls.size(), 3u);
    // Storing an object succeeds without a file manager to tell.
    EXPECT_TRUE(Client().OnObjectStored("P", nullptr));
}

// The open messages panel writes the list; without one nothing is written and the client
// names the missing panel instead of passing in silence.
TEST_F(BindingsTest, TheMessageListIsSavedByThePanelOrTheMissingPanelIsNamed)
{
    FakeMessagesPanel panel;
    std::vector<std::string> faults;
    // The watcher writes to a local vector, so the previous one is put back before the test ends.
    const auto previous = qx::platform::SetFaultWatcher([&](const std::string& line) { faults.push_back(line); });
    Client().SaveMessageList("none.txt");
    Client().SetMessagesDialog(&panel);
    Client().SaveMessageList("m.txt");
    Client().SetMessagesDialog(nullptr);
    Client().SaveMessageList("gone.txt");
    qx::platform::SetFaultWatcher(previous);
    EXPECT_EQ(panel.files, (Names{"m.txt"}));
    const std::string named = "unfilled seam qx::IMessagesPanel (CDatabaseClient::SetMessagesDialog)";
    // The calls for none.txt and gone.txt each report the seam once, and m.txt reports nothing
    // because the panel took it.
    EXPECT_EQ(faults, (Names{named, named}));
}

// A side's replaced copy redraws the preview through the hook; without one the client
// names the hook instead of passing in silence.
TEST_F(BindingsTest, APreviewRedrawGoesThroughTheHookOrNamesIt)
{
    struct Case {
        bool filled;
        int side;
        std::vector<int> redrawn;
        std::vector<std::string> faults;
    } cases[] = {
        {true, 0, {0}, {}},
        {true, 1, {1}, {}},
        {false, 1, {}, {"unfilled seam qx::UiHooks::redrawPreview"}},
    };
    for (const Case& c : cases) {
        std::vector<int> redrawn;
        std::vector<std::string> faults;
        // The hook is emptied in each round, since the lambda of the round before refers to a
        // vector that no longer exists.
        hooks->uiHooks.redrawPreview = nullptr;
        if (c.filled)
            hooks->uiHooks.redrawPreview = [&](int side) { redrawn.push_back(side); };
        const auto previous = qx::platform::SetFaultWatcher([&](const std::string& line) { faults.push_back(line); });
        Client().RedrawPreview(c.side);
        qx::platform::SetFaultWatcher(previous);
        EXPECT_EQ(redrawn, c.redrawn) << c.filled << " " << c.side;
        EXPECT_EQ(faults, c.faults) << c.filled << " " << c.side;
    }
}

// The first check needs the flag to be untouched by earlier tests, which is why the last step sets
// it to false again. Reading it twice shows that a read does not reset it.
TEST(EllipticMarkingField, FalseUntilSetThenAsSet)
{
    EXPECT_FALSE(IsEllipticMarkingField());
    SetEllipticMarkingField(true);
    EXPECT_TRUE(IsEllipticMarkingField());
    EXPECT_TRUE(IsEllipticMarkingField());
    SetEllipticMarkingField(false);
    EXPECT_FALSE(IsEllipticMarkingField());
}

}  // namespace
}  // namespace qx::test

/*
 * Checks the life of the process-wide library behind the registry: the first object created starts
 * it, a failed socket check blocks it, and EndLibrary clears its shared objects once no created
 * object is left. That state outlives a single test, so the fixture ends the library before and
 * after each one. Start counts are compared with a value taken beforehand, not with fixed numbers.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/devices/CLensCompensation.h"
#include "core/orders/COrderSettings.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/Database.h"
#include "core/persist/MessageSink.h"
#include "platform/automation/DispatchDriver.h"
#include "server/zentrivo/CZentrivoApp.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/server/zentrivo/TestControl.h"

namespace {

using qx::DispatchPtr;

// Gives null when the default database has no such entry, which the tests use as the sign that the
// library is not loaded.
const CSysMessage* Catalogue()
{
    return dynamic_cast<const CSysMessage*>(Database::GetDefault().GetEntry("Message", "Error"));
}

class CZentrivoAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qx::test::InstallTestFactories();
        // Ending must succeed here, or an object left over from earlier would keep the library
        // started and make the first creation meaningless.
        ASSERT_TRUE(CZentrivoApp::Instance().EndLibrary());
    }
    void TearDown() override
    {
        CZentrivoApp::SetSocketCheck({});
        // The sink may refer to locals of the test body, which are gone by now, so it is removed
        // before the library is ended.
        qx::SetMessageSink({});
        CZentrivoApp::Instance().EndLibrary();
    }

    static DispatchPtr Create() { return ZentrivoRegistry().CreateObject("Zentrivo.ActiveList.1"); }
};

TEST_F(CZentrivoAppTest, TwoFirstCreationsAtOnceStartTheLibraryOnce)
{
    const int before = CZentrivoApp::Instance().GetStartCount();
    std::atomic<bool> go{false};
    std::vector<const Database*> seen(2);
    std::vector<bool> created(2);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            // Both threads wait for the flag, so that their first creations fall as close together
            // as possible.
            while (!go)
                std::this_thread::yield();
            created[i] = static_cast<bool>(Create());
            seen[i] = &Database::GetDefault();
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    // Both creations succeed but the start count rises by one, and both threads see the same
    // default database.
    EXPECT_TRUE(created[0] && created[1]);
    EXPECT_EQ(CZentrivoApp::Instance().GetStartCount(), before + 1);
    EXPECT_EQ(seen[0], seen[1]);

    const CSysMessage* catalogue = Catalogue();
    ASSERT_NE(catalogue, nullptr);
    // Formatting a real message shows that the start filled the catalogue and did not merely
    // create the entry.
    auto text = catalogue->Format("EN", "COrder", 37377, "Job1");
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Job1"), std::string::npos) << *text;
}

TEST_F(CZentrivoAppTest, AFailedSocketCheckIsToldOnceAndRefusesEveryCreation)
{
    std::mutex mutex;
    std::vector<std::string> messages;
    qx::SetMessageSink([&](std::string_view text, unsigned) {
        std::lock_guard lock(mutex);
        messages.emplace_back(text);
        return qx::kMsgIdOk;
    });
    CZentrivoApp::SetSocketCheck([] { return false; });
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Create());
    // Creation through the driver is refused too, yet four attempts in all leave a single message.
    qx::DispatchDriver driver("Zentrivo.ActiveList.1");
    EXPECT_FALSE(driver.IsValid());
    EXPECT_EQ(messages, std::vector<std::string>{"Fehler beim Initialisieren der Windows-Sockets."});
    EXPECT_FALSE(CZentrivoApp::Instance().IsStarted());

    // Ended and loaded again with sockets working, the library serves.
    CZentrivoApp::SetSocketCheck({});
    ASSERT_TRUE(CZentrivoApp::Instance().EndLibrary());
    EXPECT_TRUE(Create());
}

TEST_F(CZentrivoAppTest, EndingTheLibraryClearsTheProcessWideObjectsOnlyAfterTheLastObject)
{
    DispatchPtr object = Create();
    ASSERT_TRUE(object);
    ASSERT_NE(Catalogue(), nullptr);
    // A table filled with 1000 makes the compensation report itself as not valid, so IsValid()
    // later tells whether the table was reset.
    CLensCompensation::Table entries(CLensCompensation::kEntryCount, 1000);
    ASSERT_TRUE(CLensCompensation::Instance().LoadTable(entries));
    COrderSettings::Instance().m_fScaleX = 3.0f;

    testing::internal::CaptureStderr();
    // The live object makes ending fail as a whole: it is reported on stderr, and catalogue, table
    // and settings all stay as they were.
    EXPECT_FALSE(CZentrivoApp::Instance().EndLibrary());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("not ended"), std::string::npos) << said;
    EXPECT_NE(Catalogue(), nullptr) << "nothing cleared while an object lives";
    EXPECT_FALSE(CLensCompensation::Instance().IsValid());
    EXPECT_TRUE(COrderSettings::HasInstance());
    EXPECT_TRUE(CZentrivoApp::Instance().IsStarted());

    // Releasing the last object does not end the library by itself; EndLibrary has to be called
    // again.
    object.Reset();
    ASSERT_TRUE(CZentrivoApp::Instance().EndLibrary());
    EXPECT_EQ(Catalogue(), nullptr);
    // The table goes back to identity values and is valid again, while the settings instance is
    // removed altogether.
    EXPECT_EQ(CLensCompensation::Instance().GetTable()->front(), CLensCompensation::kIdentityValue);
    EXPECT_TRUE(CLensCompensation::Instance().IsValid());
    EXPECT_FALSE(COrderSettings::HasInstance());
    EXPECT_FALSE(CZentrivoApp::Instance().IsStarted());

    // The next creation starts the library again.
    const int before = CZentrivoApp::Instance().GetStartCount();
    object = Create();
    ASSERT_TRUE(object);
    EXPECT_EQ(CZentrivoApp::Instance().GetStartCount(), before + 1);
    EXPECT_NE(Catalogue(), nullptr);
}

}  // namespace

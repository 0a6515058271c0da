/*
 * Checks the name lists the client keeps per category and the calls it makes to get them.
 * RefreshEntryNames fetches a list through the database control, keeps it and returns its length;
 * GetEntryName fetches again for each name. The recording control in front of the file's database
 * lets the tests count these transfers and make them fail.
 */
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using Names = std::vector<std::string>;
constexpr DispId kGetEntries = IActiveDatabaseControl::GetEntries;

class EntryNamesTest : public ClientFixture {
protected:
    // The known database is opened and then bound, so each test starts with three jobs, two fonts,
    // two parameter sets and one configuration.
    void SetUp() override
    {
        ClientFixture::SetUp();
        OpenFile();
        BindFileSide();
    }
};

TEST_F(EntryNamesTest, JobNamesAreReadOneListTransferPerName)
{
    CDatabaseClient& client = Client();
    EXPECT_EQ(client.RefreshEntryNames("job"), 3);
    EXPECT_EQ(client.GetCachedNames("Job"), (Names{"J1", "J2", "J3"}));
    EXPECT_EQ(fileControl->Calls("GetEntries"), (Names{"GetEntries(Job, <object>)"}))
        << "the databases name their categories case-sensitively: asked as \"Job\"";

    fileControl->Clear();
    const Names expected{"J1", "J2", "J3"};
    // The count rises by one per name, 1, 2, 3: the kept list does not spare the transfer. Index 3
    // is past the end, which shows only after a fourth one.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(client.GetEntryName("Job", i), expected[static_cast<std::size_t>(i)]);
        EXPECT_EQ(fileControl->Count(kGetEntries), i + 1);
    }
    EXPECT_EQ(client.GetEntryName("Job", 3), "");
    EXPECT_EQ(fileControl->Count(kGetEntries), 4);
    EXPECT_EQ(client.GetEntryName("Job", -1), "");
    EXPECT_EQ(fileControl->Count(kGetEntries), 4) << "a negative index asks nothing";

    // The client accepts the category in any case, although it has to ask the database for "Job".
    EXPECT_EQ(client.RefreshEntryNames("JOB"), 3);
    EXPECT_EQ(client.GetEntryName("jOb", 2), "J3");
}

TEST_F(EntryNamesTest, TheFiveCategoriesEachHaveTheirList)
{
    CDatabaseClient& client = Client();
    EXPECT_EQ(client.RefreshEntryNames("Font"), 2);
    EXPECT_EQ(client.RefreshEntryNames("PSet"), 2);
    EXPECT_EQ(client.RefreshEntryNames("product"), 1);
    EXPECT_EQ(client.RefreshEntryNames("Logo"), 0) << "a category the database lacks";
    EXPECT_EQ(client.GetCachedNames("Font"), (Names{"F1", "STAND-1L"}));
    EXPECT_EQ(client.GetCachedNames("PSet"), (Names{"P1", "P2"}));
    EXPECT_EQ(client.GetCachedNames("Product"), (Names{"C1"}));
    EXPECT_EQ(client.GetEntryName("PSet", 1), "P2");
    EXPECT_EQ(client.GetEntryName("font", 0), "F1");
}

TEST_F(EntryNamesTest, OtherCategoriesAndFailuresChangeNothing)
{
    CDatabaseClient& client = Client();
    ASSERT_EQ(client.RefreshEntryNames("Job"), 3);
    ASSERT_EQ(client.RefreshEntryNames("Font"), 2);
    fileControl->Clear();

    // "Parameter" means the configurations to SetDefault, but here it is not an accepted category.
    EXPECT_EQ(client.GetEntryName("Parameter", 0), "");
    EXPECT_EQ(client.RefreshEntryNames("Template"), 0);
    EXPECT_EQ(fileControl->Count(kGetEntries), 0) << "no call for another category";
    EXPECT_EQ(client.GetCachedNames("Job").size(), 3u);
    EXPECT_EQ(client.GetCachedNames("Font").size(), 2u);
    EXPECT_TRUE(client.GetCachedNames("Template").empty());

    // The control now answers false. The result 0 is the same as for an empty category, so it does
    // not tell a failure from an empty list.
    fileControl->Refuse(kGetEntries);
    EXPECT_EQ(client.RefreshEntryNames("Font"), 0);
    EXPECT_EQ(client.GetEntryName("Font", 0), "");
    EXPECT_EQ(client.GetCachedNames("Font"), (Names{"F1", "STAND-1L"})) << "the old names stay";
}

TEST_F(EntryNamesTest, SettingTheDatabaseControlEmptiesOnlyTheJobNames)
{
    CDatabaseClient& client = Client();
    ASSERT_EQ(client.RefreshEntryNames("Job"), 3);
    ASSERT_EQ(client.RefreshEntryNames("Font"), 2);
    // Handing over the very same control is enough to drop the job names; the client does not
    // compare it with the old one.
    client.SetDatabaseControl(DispatchPtr(fileControl.Get()));
    EXPECT_TRUE(client.GetCachedNames("Job").empty());
    EXPECT_EQ(client.GetCachedNames("Font").size(), 2u);

    // Without a control the kept fonts can still be read, but a fresh lookup of a single name
    // gives an empty text.
    client.SetDatabaseControl(nullptr);
    EXPECT_EQ(client.RefreshEntryNames("Font"), 0) << "no database control";
    EXPECT_EQ(client.GetEntryName("Font", 0), "");
    EXPECT_EQ(client.GetCachedNames("Font").size(), 2u);
}

}  // namespace
}  // namespace qx::test

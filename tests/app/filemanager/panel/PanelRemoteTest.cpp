/*
 * Checks how the panel answers requests from the remote command executor: listing names, choosing
 * a database, and deleting objects and jobs. Each request puts its arguments into the shared
 * command object, sends a message to the panel and gets a result code back; listed names return in
 * the command object's value. Deletions are followed in the database behind the left pane, in its
 * local copy and in the font files beside it, which have to stay in step.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <filesystem>
#include <fstream>

#include "app/filemanager/panel/OfflineFiles.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CDBFile.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CQuorvantixFileDialog;
using qx::ui::ModalHost;

// The known database with a placeholder job, an order map "M1" naming J1 and a job "J" of
// its own template "T".
void FillRemoteDatabase(CPerDatabase& db)
{
    FillKnownDatabase(db);
    for (const char* job : {"DirectTemplate", "J"}) {
        // Job "J" gets a template of a different name, so deleting it can only remove "T" by
        // following the job's reference. "DirectTemplate" shares its name with its template.
        const char* templateName = std::string_view(job) == "J" ? "T" : job;
        // 13 is the length of the text, passed on without the terminating null.
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, "LINE(0,0:1,0)", 13), "Template", templateName));
        auto* order = new COrder(&db);
        order->SetTemplateName(templateName);
        order->SetParameterName("P1");
        order->SetConfigName("C1");
        ASSERT_TRUE(db.InsertEntry(order, "Order", job));
    }
    // The map is stored under "Order" like the jobs, so a list of job names can't go by category
    // alone and has to leave it out.
    auto* map = new COrderMap(&db);
    ASSERT_TRUE(map->SetJobName(0, "J1"));
    ASSERT_TRUE(db.InsertEntry(map, "Order", "M1"));
}

class FilePanelRemoteTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        ModalHost::Reset();
    }
    // The request as the executor leaves it, then the message.
    std::intptr_t Request(unsigned msg, const std::string& name, const std::string& category = {},
                          const std::string& side = {})
    {
        CQuorvantixCommands* executor = &services->Commands();
        executor->m_strName = name;
        executor->m_strCategory = category;
        executor->m_strSide = side;
        // Emptied so that a value read after the request can't be left over from an earlier one.
        executor->m_strValue.clear();
        return panel->OnShellMessage(msg, 0, 0);
    }
    // Asks the left pane's control and not the local copy, so that a test can check the two
    // separately.
    bool ServerHolds(std::string_view category, const std::string& name)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(true).GetEntryW(category, name, object);
    }
    std::vector<std::string> Shown()
    {
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            texts.push_back(request.text);
        return texts;
    }
};

TEST_F(FilePanelRemoteTest, ObjectNamesLeaveOutPlaceholdersAndJobLists)
{
    MakePanel();
    OpenLeftFile(FillRemoteDatabase);
    EXPECT_EQ(Request(Dlg::WM_GET_OBJECT_NAMES, "Job", {}, "offline"), 0);
    // The answer is the count followed by each name after a colon. Six entries lie under "Order",
    // but DirectTemplate and the map M1 are left out, which gives 4. With no names the answer is
    // just "0".
    EXPECT_EQ(services->Commands().m_strValue, "4:J3:J2:J1:J");
    EXPECT_EQ(Request(Dlg::WM_GET_OBJECT_NAMES, "PSet", {}, "actual"), 0);
    EXPECT_EQ(services->Commands().m_strValue, "2:P2:P1");
    EXPECT_EQ(Request(Dlg::WM_GET_OBJECT_NAMES, "Logo", {}, "offline"), 0);
    EXPECT_EQ(services->Commands().m_strValue, "0");

    // The client's view of the same names.
    std::string names;
    // Called directly, the count is the return value and the names keep their leading colon.
    EXPECT_EQ(panel->GetEntryNames("offline", "Job", names), 4);
    EXPECT_EQ(names, ":J3:J2:J1:J");

    // Without its list control the pane can't list anything, and the request returns 1.
    panel->GetListControl(true).ReleaseDispatch();
    EXPECT_EQ(Request(Dlg::WM_GET_OBJECT_NAMES, "Job", {}, "offline"), 1);
}

TEST_F(FilePanelRemoteTest, SelectingADatabaseByItsSide)
{
    MakePanel();
    // A side without a database is refused and the selection stays.
    const bool before = panel->IsFilePaneActive();
    // Code 3 stands for a known side that has no database yet, unlike code 1 for a side name that
    // isn't accepted.
    EXPECT_EQ(Request(Dlg::WM_SELECT_DATABASE, {}, {}, "online"), 3);
    EXPECT_EQ(Request(Dlg::WM_SELECT_DATABASE, {}, {}, "offline"), 3);
    EXPECT_EQ(panel->IsFilePaneActive(), before);
    OpenLeftFile();
    ConnectRight();
    struct Row {
        const char* side;
        std::intptr_t result;
        bool leftActive;
    };
    // The order matters: "online" first moves the selection to the right, so that "offline" has
    // something to change. The last two rows are refused and must leave the left pane active.
    // "Online" shows that case counts, and "actual" is no side here although the name request
    // takes it.
    const Row rows[] = {{"online", 0, false}, {"offline", 0, true}, {"actual", 1, true}, {"Online", 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.side);
        EXPECT_EQ(Request(Dlg::WM_SELECT_DATABASE, {}, {}, row.side), row.result);
        EXPECT_EQ(panel->IsFilePaneActive(), row.leftActive);
    }
}

TEST_F(FilePanelRemoteTest, ObjectsWithDependantsAreKeptAndUnusedOnesGoWithTheirFiles)
{
    MakePanel();
    // The database written with its fonts apart, as the program keeps database files.
    filePath = dir.file("db/remote.gz");
    fs::create_directories(dir.file("db"));
    {
        CPerDatabase db;
        FillRemoteDatabase(db);
        ASSERT_TRUE(CDBFile::WriteDatabase(db, filePath, false));
    }
    // The local copy gets the same content as the file, so that each deletion can be checked on
    // both sides.
    FillRemoteDatabase(local);
    panel->SetLocalDatabase(true, &local);
    panel->Saving().OpenFileDatabase(filePath);
    std::string folder;
    ASSERT_TRUE(connection1.GetPropertyW("OfflineDBPath", folder));
    ASSERT_TRUE(fs::exists(fs::path(folder) / "F1.fn.gz"));
    // A decoy: it has a font's file name but belongs to no font. Deleting the parameter set P2
    // must leave it alone, so the category has to decide whether a file is removed.
    std::ofstream((fs::path(folder) / "P2.fn.gz").string()) << "not the set's";

    struct Row {
        const char* category;
        const char* name;
        std::intptr_t result;
    };
    // The jobs added by the fill use P1 and C1, so both are refused, each with its own code, and
    // stay on the server and in the copy.
    const Row kept[] = {{"PSet", "P1", 27}, {"Product", "C1", 41}};
    for (const Row& row : kept) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Request(Dlg::WM_DELETE_DB_OBJECT, row.name, row.category), row.result);
        EXPECT_TRUE(ServerHolds(row.category, row.name));
        EXPECT_NE(local.GetEntry(row.category, row.name), nullptr);
    }

    EXPECT_EQ(Request(Dlg::WM_DELETE_DB_OBJECT, "F1", "Font"), 0);
    EXPECT_FALSE(ServerHolds("Font", "F1"));
    EXPECT_EQ(local.GetEntry("Font", "F1"), nullptr);
    EXPECT_FALSE(fs::exists(fs::path(folder) / "F1.fn.gz"));

    EXPECT_EQ(Request(Dlg::WM_DELETE_DB_OBJECT, "P2", "PSet"), 0);
    EXPECT_TRUE(fs::exists(fs::path(folder) / "P2.fn.gz"));

    // A name that would lead out of the folder deletes nothing.
    std::ofstream(dir.file("outside.fn.gz")) << "x";
    // Joined to the folder, this name would point at the file just written one level up, so the
    // file's survival shows that the name was refused.
    EXPECT_FALSE(panel->Remote().DeleteOfflineFile("Font", "../outside"));
    EXPECT_TRUE(fs::exists(dir.file("outside.fn.gz")));
    // None of these requests may open a dialog, not even the refused ones: the caller learns the
    // outcome from the code alone.
    EXPECT_TRUE(ModalHost::Log().empty());
}

TEST_F(FilePanelRemoteTest, OfflineFilePathsStayInTheirFolder)
{
    struct Row {
        const char* category;
        const char* name;
        const char* path;
    };
    // An empty path means that there is no file to touch. Parameter sets have none, and names that
    // are empty, "." or "..", or that contain either kind of slash are refused. "..x" is accepted
    // because it is an ordinary file name that merely starts with dots.
    const Row rows[] = {
        {"Font", "F1", "/db/F1.fn.gz"},   {"Logo", "L 1", "/db/L 1.lgo.gz"}, {"PSet", "P1", ""},
        {"Font", "", ""},                 {"Font", ".", ""},                {"Font", "..", ""},
        {"Logo", "a/b", ""},              {"Logo", "a\\b", ""},             {"Font", "..x", "/db/..x.fn.gz"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(qx::filemanager::OfflineFilePath("/db", row.category, row.name), row.path) << row.name;
    // A folder that already ends in a slash doesn't get a second one, and an empty folder gives an
    // empty path instead of one starting at the root.
    EXPECT_EQ(qx::filemanager::OfflineFilePath("/db/", "Font", "F"), "/db/F.fn.gz");
    EXPECT_EQ(qx::filemanager::OfflineFilePath("", "Font", "F"), "");
}

TEST_F(FilePanelRemoteTest, DeletingAJobTakesItsTemplateUnlessItIsInTheMarkingList)
{
    MakePanel();
    OpenLeftFile([](CPerDatabase& db) {
        FillRemoteDatabase(db);
        // The marking list is the map stored under "Config" as "OrderMap". J2 sits in slot 3 with
        // the earlier slots unset, so the search has to go past the first one.
        auto* list = new COrderMap(&db);
        ASSERT_TRUE(list->SetJobName(3, "J2"));
        ASSERT_TRUE(db.InsertEntry(list, "Config", "OrderMap"));
    });

    // In the marking list: the English text, nothing erased.
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(Request(Dlg::WM_DELETE_TEMPLATE, "J2"), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"The template \"J2\"cannot be deleted, as it is in actual \nmarking "
                                                "list.First, please, remove it from list."});
    EXPECT_TRUE(ServerHolds("Job", "J2"));

    // J with its template T: both go on the server and in the copy.
    EXPECT_EQ(Request(Dlg::WM_DELETE_TEMPLATE, "J"), 0);
    // The server is asked for the job under "Job", the local copy under "Order". The template of
    // J1 is checked too, so that only the deleted job's own template goes.
    EXPECT_FALSE(ServerHolds("Job", "J"));
    EXPECT_FALSE(ServerHolds("Template", "T"));
    EXPECT_EQ(local.GetEntry("Order", "J"), nullptr);
    EXPECT_EQ(local.GetEntry("Template", "T"), nullptr);
    EXPECT_NE(local.GetEntry("Template", "J1"), nullptr);

    // Without a local database: 16068, refused, the panel stays.
    panel->SetLocalDatabase(true, nullptr);
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_EQ(Request(Dlg::WM_DELETE_TEMPLATE, "J1"), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Keine Datenbank ausgewählt."});
    EXPECT_TRUE(ServerHolds("Job", "J1"));
    EXPECT_TRUE(panel->isVisible());
}

}  // namespace
}  // namespace qx::test

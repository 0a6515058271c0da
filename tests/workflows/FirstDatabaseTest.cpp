// From the first start to a working database: the chooser cancelled, a new database file made
// in the file manager's left list from the connected laser or from the start folder's component
// files, a template made on it, the program started again with it, and another program
// connecting to it through the client library.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QRadioButton>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/editcmds/layout/CGraphLayoutNewTemplateDlg.h"
#include "app/editcmds/layout/CGraphSecondToolbar.h"
#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "client/api/CQuorvantix.h"
#include "core/model/CParameterSet.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"
#include "ctrlsim/SimDelivery.h"
#include "platform/sys/TextCatalog.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

namespace fs = std::filesystem;
using NewDb = CFileNewDBDlg;
using Files = CQuorvantixFileDialog;

std::string Text(const CPerDatabase& database, const char* category, const char* name)
{
    const auto* text = dynamic_cast<const CTextString*>(database.GetEntry(category, name));
    return text ? std::string(text->GetView()) : std::string("<none>");
}

int Levels(const CPerDatabase& database, const char* set)
{
    const auto* paper = dynamic_cast<const CParameterSet*>(database.GetEntry("PSet", set));
    return paper ? paper->GetCount() : -1;
}

std::string Selected(Rig& rig, int list)
{
    auto* combo = rig.Files() ? rig.Files()->findChild<QComboBox*>(QString::number(list)) : nullptr;
    return combo ? combo->currentText().toStdString() : std::string("<no list>");
}

// "< Neue Datenbankdatei >" in the left list: the file name asked, then the components.
std::string MakeDatabase(Rig& rig, const std::string& name, std::function<void(QWidget&)> components)
{
    const std::string chosen = rig.Home().Work() + "/" + name;
    // The program starts on the operator's tab with the controller's database online.
    rig.Tab(1);
    rig.AnswerFile(chosen);
    rig.AnswerDialog(std::move(components), 1);
    rig.Choose(Control::Id(Files::IDC_LEFT_LIST), qx::platform::TextCatalog::Instance().GetText(16033), "new-database");
    const std::string file = chosen + "/" + name + ".gz";
    rig.WaitUntil([&] { return fs::exists(file); }, "the new database file " + file);
    return file;
}

// The layout editor ("Vorlage") on the new database: New makes a template, with no
// complaint about a missing marking head.
void MakeTemplate(Rig& rig)
{
    rig.Tab(3);
    rig.Answer(1);
    rig.Click(Control::Id(CGraphSecondToolbar::IDC_NEW), "new-template");
    ASSERT_FALSE(rig.Modals().empty());
    EXPECT_EQ(rig.Modals().back().text, typeid(CGraphLayoutNewTemplateDlg).name());
    CDatabaseClient* client = CDatabaseClient::GetInstance();
    ASSERT_TRUE(client && client->GetDatabase());
    EXPECT_EQ(client->GetActualJobName(), "Vorlage neu_1");
    EXPECT_NE(client->GetDatabase()->GetEntry("Order", "Vorlage neu_1"), nullptr) << "the template is the file's";
}

// Runs the client's calls on a thread of their own while the program's events run here.
void AsClient(Rig& rig, const std::function<void(qx::client::CQuorvantix&)>& calls)
{
    std::atomic<bool> done = false;
    std::thread client([&] {
        qx::client::CQuorvantix q;
        q.put_m_iCommandTimeout(10);
        calls(q);
        q.Disconnect();
        done = true;
    });
    rig.WaitUntil([&] { return done.load(); }, "the client's calls", 60s);
    client.join();
}

TEST(FirstDatabase, FromTheConnectedLaserThenATemplateARestartAndAClient)
{
    Rig rig("first-database-from-laser");
    ASSERT_TRUE(rig.Start());
    EXPECT_EQ(Selected(rig, Files::IDC_RIGHT_LIST), "LoopBack");
    const std::string file = MakeDatabase(rig, "werk1", [&](QWidget& dialog) {
        // "vom verbundenen Laser übernehmen" is the choice while the controller is connected.
        auto* fromLaser = dialog.findChild<QRadioButton*>(QString::number(NewDb::IDC_FROM_CONTROLLER));
        ASSERT_NE(fromLaser, nullptr);
        EXPECT_TRUE(fromLaser->isChecked());
        EXPECT_TRUE(fromLaser->isEnabled());
    });
    {
        const std::unique_ptr<CPerDatabase> made = Rig::ReadDatabaseFile(file);
        ASSERT_TRUE(made);
        EXPECT_EQ(Text(*made, "Laser", "NAME"), "Simulator");
        EXPECT_EQ(Text(*made, "Config", "HeadName"), qx::sim::kSimHeadName);
        EXPECT_EQ(Text(*made, "Config", "LensName"), qx::sim::kSimLensName);
        EXPECT_NE(made->GetEntry("Scanner", qx::sim::kSimHeadName), nullptr);
        EXPECT_NE(made->GetEntry("Lenses", qx::sim::kSimLensName), nullptr);
        EXPECT_NE(made->GetEntry("Heads", "Ostvalen"), nullptr);
        EXPECT_NE(made->GetEntry("Font", "STAND-1L"), nullptr);
        EXPECT_NE(made->GetEntry("Product", "Ostvalen"), nullptr);
        EXPECT_EQ(Levels(*made, "Paper"), 1);
    }
    MakeTemplate(rig);

    // Started again: the same database without a chooser, the controller beside it.
    // While it is away a set without index levels joins the file, as older files hold them.
    rig.Restart(true, [&] {
        const std::unique_ptr<CPerDatabase> database = Rig::ReadDatabaseFile(file);
        ASSERT_TRUE(database);
        ASSERT_TRUE(database->InsertEntry(new CParameterSet(database.get()), "PSet", "Bare"));
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(*database, file, false, &error)) << error;
    });
    ASSERT_NE(rig.Files(), nullptr);
    EXPECT_EQ(rig.Files()->GetFilePath(), file);
    EXPECT_EQ(Selected(rig, Files::IDC_RIGHT_LIST), "LoopBack");
    EXPECT_EQ(rig.Profile("LastSelection", "ConnectionRight"), "LoopBack");

    // Another program works on it: the set without levels reads as one with none, and
    // AddIndexLevel gives it its first.
    AsClient(rig, [&](qx::client::CQuorvantix& q) {
        ASSERT_EQ(q.Connect("TCP", "127.0.0.1", std::to_string(rig.RemotePort())), 1);
        ASSERT_EQ(q.ConnectOfflineDB(file), 1);
        ASSERT_EQ(q.ReadDatabaseObjects(0), 1);
        EXPECT_EQ(q.GetParameterIndex("Paper"), 1);
        EXPECT_EQ(q.GetParameterIndex("Bare"), 0);
        EXPECT_EQ(q.CreateParameterIndex("Bare", 0), 1);
        EXPECT_EQ(q.GetParameterIndex("Bare"), 1);
    });
}

TEST(FirstDatabase, FromTheStartFoldersComponentFiles)
{
    Rig rig("first-database-from-comps");
    // What start.sh writes into the start folder, and a second laser only the PC has.
    std::string error;
    ASSERT_TRUE(qx::sim::WriteComponentFiles(rig.Home().Work() + "/comps", error)) << error;
    std::ofstream(rig.Home().Work() + "/comps/werkstatt.las") << "NAME:Werkstatt 30\nTYPE:Fiber\n"
                                                                  "ALLOWED_MARKING_HEADS:SC10\n";
    ASSERT_TRUE(rig.Start());
    const std::string file = MakeDatabase(rig, "werk2", [&](QWidget& dialog) {
        rig.Click(Control::Id(NewDb::IDC_FROM_PC).In(&dialog), "from-comps");
        rig.Choose(Control::Id(NewDb::IDC_LASER).In(&dialog), "Werkstatt 30", "laser");
        rig.Choose(Control::Id(NewDb::IDC_HEAD).In(&dialog), qx::sim::kSimHeadName, "head");
        rig.Choose(Control::Id(NewDb::IDC_LENS).In(&dialog), qx::sim::kSimLensName, "lens");
    });
    const std::unique_ptr<CPerDatabase> made = Rig::ReadDatabaseFile(file);
    ASSERT_TRUE(made);
    EXPECT_EQ(Text(*made, "Laser", "NAME"), "Werkstatt 30") << "the laser of the start folder's comps";
    EXPECT_NE(made->GetEntry("Scanner", qx::sim::kSimHeadName), nullptr);
    EXPECT_NE(made->GetEntry("Lenses", qx::sim::kSimLensName), nullptr);
    EXPECT_NE(made->GetEntry("Font", "STAND-1L"), nullptr);
    EXPECT_NE(made->GetEntry("Product", "Ostvalen"), nullptr);
    EXPECT_EQ(Levels(*made, "Paper"), 1);
    MakeTemplate(rig);
}

}  // namespace
}  // namespace qx::workflow

// The file manager's two panes as the user drives them: a file that cannot be opened leaves
// no database file open, and the controller pane lists what other clients changed.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/ControlText.h"
#include "core/orders/COrder.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CTemplate.h"
#include "ctrlsim/SimController.h"
#include "platform/sys/TextCatalog.h"
#include "tests/workflows/Fixtures.h"
#include "tests/workflows/RemoteClient.h"
#include "tests/workflows/Rig.h"
#include "uikit/MessageBoxes.h"

namespace qx::workflow {
namespace {

using Files = CQuorvantixFileDialog;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Catalogue(int id)
{
    return qx::platform::TextCatalog::Instance().GetText(id);
}

std::string HeaderText(Rig& rig, bool left)
{
    CBanner* header = rig.Files() ? rig.Files()->Header(left) : nullptr;
    return header ? CStringWToUtf8(header->GetTextW()) : std::string("<no header>");
}

TEST(FilePanes, AFileThatCannotBeOpenedLeavesNoDatabaseFileOpen)
{
    Rig::Options options;
    options.pcDatabase = true;
    options.fillController = FillMarkingLine;
    Rig rig("file-not-opened-closes-the-open-one", options);
    ASSERT_TRUE(rig.Start());
    const std::string file = rig.PcDatabaseFile();
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(rig.Files()->HasFileDatabase());
    const std::string before = Bytes(file);
    const std::string emptyHeader = qx::appui::FormatText(11366, 0, "");
    ASSERT_NE(HeaderText(rig, true), emptyHeader) << "the open file is counted and dated";
    rig.Tab(1);

    // "< Durchsuchen ... >": a file of the same extension that holds no database.
    const std::string notes = rig.Home().Work() + "/notiz.gz";
    std::ofstream(notes) << "keine Datenbank";
    rig.AnswerFile(notes);
    rig.Answer(qx::ui::IDOK);
    rig.Choose(Control::Id(Files::IDC_LEFT_LIST), Catalogue(16032), "browse-no-database");
    ASSERT_FALSE(rig.Modals().empty());
    EXPECT_EQ(rig.Modals().back().text, "Datenbank konnte nicht gelesen werden.");
    EXPECT_EQ(rig.Files()->GetFilePath(), "");
    EXPECT_FALSE(rig.Files()->HasFileDatabase()) << "a file database counts as open";
    EXPECT_EQ(HeaderText(rig, true), emptyHeader) << "the empty pane's header";

    // The controller goes as well: no database is open, the tabs that need one are closed.
    rig.Choose(Control::Id(Files::IDC_RIGHT_LIST), Catalogue(11328), "disconnect");
    EXPECT_EQ(rig.Query(Control::Id(qx::shell::ID_TAB_OPERATOR).In(&rig.Main())), nullptr)
        << "the operator tab is open without a database";
    rig.Tab(4);
    for (const int tab : {CConfigurationBaseDialog::IDC_TAB_PRODUCT, CConfigurationBaseDialog::IDC_TAB_HEAD,
                          CConfigurationBaseDialog::IDC_TAB_SYSTEM}) {
        SCOPED_TRACE(tab);
        EXPECT_EQ(rig.Query(Control::Id(tab)), nullptr) << "a configuration tab is open without a database";
    }
    rig.Tab(1);
    EXPECT_EQ(Bytes(file), before) << "the file open before was written";
}

// The job entries of the controller pane's tree: the caption "Vorlagen (n)" and the names
// under it.
struct JobGroup {
    std::string caption;
    std::vector<std::string> names;
};

JobGroup JobsShown(Rig& rig)
{
    JobGroup group;
    QWidget* pane = rig.Files() ? rig.Files()->GetDlgItem(Files::IDC_RIGHT_TREE) : nullptr;
    auto* tree = pane ? pane->findChild<QTreeWidget*>() : nullptr;
    if (!tree)
        return {"<no tree>", {}};
    const std::string templates = Catalogue(11350);  // "Vorlagen"
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree->topLevelItem(i);
        if (row->text(0).toStdString().rfind(templates, 0) != 0)
            continue;
        group.caption = row->text(0).toStdString();
        for (int j = 0; j < row->childCount(); ++j)
            group.names.push_back(row->child(j)->text(0).toStdString());
    }
    return group;
}

// Another client of the controller stores its entries, as a second PC does: the controller
// tells every other client that its database changed.
void StoreAsOtherClient(Rig& rig, const std::vector<std::pair<std::string, std::string>>& entries)
{
    rig.WithController([&](qx::sim::SimController& sim) {
        COStream os;
        for (const auto& [category, name] : entries) {
            PPersistent* entry = sim.Database().GetEntry(category.c_str(), name.c_str());
            ASSERT_NE(entry, nullptr) << category << ":" << name;
            os.WriteString(entry->GetClassName());
            os.WriteChar(':');
            entry->Store(os);
            os.WriteString(category);
            os.WriteChar(':');
            os.WriteString(name);
            os.WriteChar(':');
        }
        std::string error;
        EXPECT_TRUE(sim.Import(os.GetString(), 99, error)) << error;
    });
}

// Eight jobs beside "Muster", each with its own template, and the controller's placeholder
// "DirectTemplate", which no list of jobs shows.
void FillNineJobs(CPerDatabase& database)
{
    FillMarkingLine(database);
    const std::string text = "Rect(uid=\"r1\",0.000,0.000:10.000:5.000:0,0)\n";
    for (int n = 0; n <= 8; ++n) {
        const std::string name = n == 0 ? std::string("DirectTemplate") : "Auftrag " + std::to_string(n);
        EXPECT_TRUE(database.InsertEntry(new CTemplate(&database, text.c_str(), int(text.size())), "Template", name.c_str()));
        auto* order = new COrder(&database);
        order->SetTemplateName(name.c_str());
        order->SetParameterName("Paper");
        order->SetConfigName("Ostvalen");
        EXPECT_TRUE(database.InsertEntry(order, "Order", name.c_str()));
    }
}

// The controller pane after other clients changed the controller's jobs: another PC storing
// a job again, a program creating one through the protocol. Its caption counts the jobs it
// lists (the controller's "DirectTemplate" is none), each listed once.
TEST(FilePanes, TheControllerPaneListsTheJobsOtherClientsChanged)
{
    Rig::Options options;
    options.fillController = FillNineJobs;
    Rig rig("controller-pane-after-other-clients", options);
    ASSERT_TRUE(rig.Start());
    ASSERT_FALSE(rig.Files()->IsFilePaneActive());
    std::vector<std::string> jobs = JobsShown(rig).names;
    ASSERT_EQ(jobs.size(), 9u);

    const struct Case {
        const char* what;
        std::function<void()> change;
        const char* added;
    } cases[] = {
        {"another PC stores a job again",
         [&] {
             StoreAsOtherClient(rig, {{"Template", "Auftrag 5"}, {"Order", "Auftrag 5"}});
             rig.Settle(200ms);
             rig.Grab("other-pc-stores-job");
         },
         nullptr},
        {"a program creates a job",
         [&] {
             const std::vector<std::string> replies = AsRawClient(rig, "create-job", {":CreateTemplate:Neu:Paper:Ostvalen:0:"});
             EXPECT_EQ(replies[0], ":ACK:");
         },
         "Neu"},
        // Mode 1 takes a job of that name if there is one: a new name is a new job all the
        // same, and was left out of the tree until a later refresh.
        {"a program creates a new job in the mode that may overwrite",
         [&] {
             const std::vector<std::string> replies =
                 AsRawClient(rig, "create-new-job-overwriting", {":CreateTemplate:Neuer:Paper:Ostvalen:1:"});
             EXPECT_EQ(replies[0], ":ACK:");
         },
         "Neuer"},
        {"a program creates a job again over itself",
         [&] {
             const std::vector<std::string> replies =
                 AsRawClient(rig, "create-job-again", {":CreateTemplate:Neu:Paper:Ostvalen:1:"});
             EXPECT_EQ(replies[0], ":ACK:");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        if (c.added)
            jobs.push_back(c.added);
        const JobGroup shown = JobsShown(rig);
        EXPECT_EQ(shown.names, jobs);
        EXPECT_EQ(shown.caption, Catalogue(11350) + "\t(" + std::to_string(shown.names.size()) + ") ")
            << "the caption counts other than the jobs listed";
    }
}

}  // namespace
}  // namespace qx::workflow

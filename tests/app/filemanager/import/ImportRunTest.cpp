// The import run: the button's menu and dialog, the file type it remembers, presets from
// the trees, and dropped files.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <fstream>

#include "app/configbase/correction/CCorrectionMatrixSet.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "core/devices/CLensCompensation.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/Faults.h"
#include "uikit/MessageBoxes.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "tests/app/filemanager/import/ImporterFixture.h"
#include "tests/support/TestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using Dlg = CQuorvantixFileDialog;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

class ImportRunTest : public ImporterTest {
protected:
    // An import whose open dialog notes each request and answers the next of answers.
    CFileImporter Importer()
    {
        return CFileImporter(*panel, [this](const CFileImporter::OpenRequest& request, std::vector<std::string>& paths,
                                            int& chosen) {
            requests.push_back(request);
            if (answers.empty())
                return false;
            paths = answers.front().first;
            chosen = answers.front().second;
            answers.erase(answers.begin());
            return true;
        });
    }
    std::vector<CFileImporter::OpenRequest> requests;
    std::vector<std::pair<std::vector<std::string>, int>> answers;
};

TEST_F(ImportRunTest, APresetLogoImportIsALogoAndTheNextDialogOpensAtTemplatesNotAtLogos)
{
    MakeLeft();
    const std::string logo = File("p.svg", Drawing(0, 0, 5, 5));
    answers.push_back({{logo}, 1});  // whatever was chosen: the preset's type counts
    ModalHost::Expect(Prompt("p"));
    ModalHost::Expect(qx::ui::IDNO);
    Importer().OnImport("Logo");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Logo " + std::string("(*.lgo,*.mcl,*.ai,*.dxf,*.svg,*.bmp,*.jpg,*.jpeg,*.gif,*.plt,*.ps,*.eps,*.pdf,*.dwg,*.hpg)|*.lgo;*.mcl;*.ai;*.dxf;*.svg;*.bmp;*.jpg;*.jpeg;*.gif;*.plt;*.ps;*.eps;*.pdf;*.dwg;*.hpg|"));
    EXPECT_EQ(requests[0].initialIndex, 3);
    EXPECT_EQ(profile.GetProfileInt("File", "Filetype", 0), 3);
    EXPECT_TRUE(ServerHolds(true, "Logo", "p"));

    // The button: its menu, then the dialog with every type, on the template filter: the
    // logo's kind is not kept for a drawing that may be meant as a template.
    ModalHost::Reset();
    ModalHost::Expect(Dlg::kCmdImportFile);
    panel->GetDlgItem(Dlg::IDC_IMPORT)->setEnabled(true);
    Importer().OnImport();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].initialIndex, 1);
    const std::string& all = requests[1].filter;
    EXPECT_EQ(all.rfind("Vorlage (*.tpl,*.svg,*.dxf,*.dwg)|*.tpl;*.svg;*.dxf;*.dwg|Parametersatz (*.par)|", 0), 0u) << all;
    EXPECT_NE(all.find("|Produkterfassung (*.prd)|*.prd|ganze Datenbank (*.ydb,*.gz)|*.ydb;*.gz| (*.*) |*.*||"),
              std::string::npos)
        << all;
    // Dismissing the menu imports nothing.
    ModalHost::Reset();
    ModalHost::Expect(0);
    Importer().OnImport();
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(ImportRunTest, PresetsFilterByCategory)
{
    MakeLeft();
    const struct {
        const char* category;
        const char* label;
        int index;
    } rows[] = {
        {"Job", "Vorlage ", 1}, {"PSet", "Parametersatz ", 0}, {"Font", "Zeichensatz ", 4},
        {"Product", "Produkterfassung ", 0}, {"Heads", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.category);
        requests.clear();
        Importer().OnImport(row.category);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].filter.rfind(row.label, 0), 0u) << requests[0].filter;
        EXPECT_EQ(requests[0].initialIndex, row.index);
        if (!*row.label) {
            EXPECT_EQ(requests[0].filter, "");
        }
    }
}

TEST_F(ImportRunTest, MaintenanceModeReadsCorrectionFiles)
{
    maintenance = true;
    MakeLeft();
    const std::string file = File("Matrix1.xml", "<Morph/>");

    // A panel handed no correction set names it and opens no dialog.
    std::vector<std::string> faults;
    auto previous = qx::platform::SetFaultWatcher([&](const std::string& line) { faults.push_back(line); });
    Importer().OnImport("Logo");
    qx::platform::SetFaultWatcher(previous);
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("CEntryTransfer::SetCorrectionMatrices"), std::string::npos) << faults[0];

    CLensCompensation lens;
    CCorrectionMatrixSet corrections(lens);
    panel->Transfer().SetCorrectionMatrices(&corrections);
    answers.push_back({{file}, 1});
    Importer().OnImport("Logo");
    panel->Transfer().SetCorrectionMatrices(nullptr);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].filter, "Stützstellen/Matrix Dateien (*.xml)|*.xml|");
    EXPECT_EQ(requests[0].initialIndex, 0);
    EXPECT_EQ(corrections.GetFirstMatrixPath(), file) << "the file goes into the panel's set";
    EXPECT_FALSE(ServerHolds(true, "Logo", "Matrix1")) << "not imported into the database";
}

TEST_F(ImportRunTest, DroppedFilesGoToTheTreeTheyLandOn)
{
    MakeLeft();
    host->autosave = true;
    QWidget* leftTree = panel->GetTree(true).GetWindow();
    QWidget* rightTree = panel->GetTree(false).GetWindow();
    ASSERT_TRUE(leftTree && rightTree);
    const QPoint onLeft = leftTree->mapTo(panel.get(), leftTree->rect().center());
    const QPoint onRight = rightTree->mapTo(panel.get(), rightTree->rect().center());

    // A database file on the left tree opens in the left pane.
    const std::string other = dir.file("in/dropped.ydb");
    fs::create_directories(dir.file("in"));
    {
        CPerDatabase db;
        FillKnownDatabase(db);
        db.EraseEntry("Order", "J3");
        db.EraseEntry("Template", "J3");
        std::string error;
        ASSERT_TRUE(CDBFile::WriteDatabase(db, other, true, &error)) << error;
    }
    CFileImporter(*panel).OnDropFiles(onLeft, {other});
    EXPECT_EQ(panel->GetFilePath(), other);
    EXPECT_FALSE(ServerHolds(true, "Job", "J3"));

    // On the right tree while no controller is connected: nothing.
    const std::string logo = File("dropped.svg", Drawing(0, 0, 5, 5));
    ModalHost::Reset();
    CFileImporter(*panel).OnDropFiles(onRight, {logo});
    EXPECT_TRUE(ModalHost::Log().empty());

    // A drawing on the left tree: imported, and the file is not saved after it.
    const auto written = fs::last_write_time(other);
    const std::string before = ReadAll(other);
    profile.WriteProfileInt("File", "Filetype", 3);
    ModalHost::Expect(Prompt("dropped"));
    CFileImporter(*panel).OnDropFiles(onLeft, {logo});
    EXPECT_TRUE(ServerHolds(true, "Logo", "dropped"));
    EXPECT_EQ(ReadAll(other), before);
    EXPECT_EQ(fs::last_write_time(other), written);

    // Through the panel's own drop: the local files of the drag reach the import at the
    // point they landed on; the remote address is left out.
    ModalHost::Reset();
    ModalHost::Expect(Prompt("viaPanel"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(logo)), QUrl(QStringLiteral("https://example.org/x.svg"))});
    QDropEvent drop(QPointF(onLeft), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the panel: the application delivers drops only while a drag runs.
    static_cast<QObject*>(panel.get())->event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(Modals(), std::vector<std::string>{"dialog"}) << "one name prompt: one file";
    EXPECT_TRUE(ServerHolds(true, "Logo", "viaPanel"));
    // Dropped on the right tree while no controller is connected: taken, nothing imported.
    ModalHost::Reset();
    QDropEvent offline(QPointF(onRight), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(panel.get())->event(&offline);
    EXPECT_TRUE(ModalHost::Log().empty());
}

// The panel's import button and its trees' commands run the import with the program's
// open dialog, the font preview dialog.
TEST_F(ImportRunTest, ThePanelsButtonAndTreeCommandsOpenTheImportsDialogs)
{
    MakeLeft();
    auto tree = PutRecordingTree(panel->GetTree(true));
    const struct {
        const char* what;
        std::function<void()> run;
        std::vector<int> answers;
        std::vector<std::string> modals;
        const char* shown;  // in the last modal's text
    } rows[] = {
        {"button, file import", [&] { panel->DispatchCommand(Dlg::IDC_IMPORT); }, {Dlg::kCmdImportFile, qx::ui::IDCANCEL},
         {"menu", "chooser"}, "ganze Datenbank (*.ydb,*.gz)"},
        {"button, TrueType", [&] { panel->DispatchCommand(Dlg::IDC_IMPORT); },
         {Dlg::kCmdImportTrueType, qx::ui::IDCANCEL}, {"menu", "dialog"}, "CTTFImportSheet"},
        {"font group, file import",
         [&] {
             tree->parent = "";
             tree->selected = "Zeichensätze (3)";
             panel->TreeCommands().ShowTreeContextMenu();
         },
         {Dlg::kCmdImport, Dlg::kCmdImportFile, qx::ui::IDCANCEL}, {"menu", "menu", "chooser"}, "Zeichensatz "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ModalHost::Reset();
        panel->GetDlgItem(Dlg::IDC_IMPORT)->setEnabled(true);
        for (const int answer : row.answers)
            ModalHost::Expect(answer);
        row.run();
        EXPECT_EQ(Modals(), row.modals);
        if (!ModalHost::Log().empty()) {
            EXPECT_NE(ModalHost::Log().back().text.find(row.shown), std::string::npos) << ModalHost::Log().back().text;
        }
    }
}

}  // namespace
}  // namespace qx::test

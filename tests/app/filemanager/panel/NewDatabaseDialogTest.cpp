/*
 * Works the dialog that fills a new, empty database with laser, head, lens, parameter set and
 * product, taken from component files or from a connected simulated controller. A dialog test
 * makes the panel, connects an empty file on the left and queues a ModalHost answer whose callback
 * handles the shown dialog. It then runs DoModal and reads the entries back through the left
 * database control. The last test skips the dialog window and asks for the error codes directly.
 * Component files and the defaults file must be written before the dialog is used.
 */
#include "tests/app/filemanager/panel/PanelFixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <fstream>

#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/DeliveredParameterSet.h"
#include "ctrlsim/SimDelivery.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
std::vector<std::string> Texts(const QComboBox& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.count(); ++i)
        texts.push_back(list.itemText(i).toStdString());
    return texts;
}

class NewDatabaseDialogTest : public FilePanelTest {
protected:
    void SetUp() override
    {
        FilePanelTest::SetUp();
        // The message log is static and would otherwise still hold the boxes of the test before.
        ModalHost::Reset();
        start = dir.file("start");
        fs::create_directories(start + "/comps");
        // Both folders are static settings of the dialog class and outlive the test, so TearDown
        // has to take them back.
        CFileNewDBDlg::SetStartDirectory(start);
        // The program folder is only named here. A test that wants a defaults file in it must
        // create the folder first.
        CFileNewDBDlg::SetProgramDirectory(dir.file("program"));
    }
    void TearDown() override
    {
        CFileNewDBDlg::SetStartDirectory({});
        CFileNewDBDlg::SetProgramDirectory({});
        FilePanelTest::TearDown();
    }
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // dialog looks at it.
    void Comp(const std::string& file, const std::string& text) { std::ofstream(start + "/comps/" + file) << text; }
    // The left connection on a new, empty database file.
    void NewFile()
    {
        // The folder is created, but no file is written: the connection starts on a database
        // without content. A failed ASSERT here ends only this helper, not the calling test.
        fs::create_directories(dir.file("new"));
        ASSERT_TRUE(connection1.ConnectW("NewDatabase", dir.file("new/new.gz")));
    }
    std::string Property(std::string_view category, const std::string& name, std::string_view property)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        std::string value = "<none>";
        if (panel->GetDatabaseControl(true).GetEntryW(category, name, object))
            object.GetPropertyW(property, value);
        return value;
    }
    bool Holds(std::string_view category, const std::string& name)
    {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        return panel->GetDatabaseControl(true).GetEntryW(category, name, object);
    }
    std::string start;
};

// Two filters follow each other: the laser's ALLOWED_MARKING_HEADS is compared with the heads'
// PRODUCT_NUMBER, then the chosen head's ALLOWED_OBJECTIVES with that of the lenses. The test
// walks through both and then checks what the dialog stored.
TEST_F(NewDatabaseDialogTest, ComponentFilesChooseLaserHeadAndLens)
{
    // The component map leaves a header line out.
    Comp("l1.las", "LASER\nNAME:L1\nALLOWED_MARKING_HEADS:A123;B7\n");
    // The second file holds the name that comes first in the expected list, so the lasers must be
    // sorted by name and not by file.
    Comp("l2.las", "NAME:L0\n");
    Comp("l3.las", "NAME:L1\n");  // the same name again: listed once
    // The number 12 is contained in "A123" but is not a part of its own. Heads and lenses are
    // judged differently on this, which is why a head and a lens both carry it.
    Comp("h12.hd", "NAME:Head12\nPRODUCT_NUMBER:12\nALLOWED_OBJECTIVES:A123;B7\nFOCAL_LENGTH:160\nMOUNTING_DISTANCE:200\n");
    // Its number is not in the laser's list, so this head may appear only for the laser that has
    // no list.
    Comp("h99.hd", "NAME:Head99\nPRODUCT_NUMBER:99\nFOCAL_LENGTH:160\nMOUNTING_DISTANCE:200\n");
    Comp("o12.obj", "NAME:Lens12\nPRODUCT_NUMBER:12\nFOCAL_LENGTH:100\nMOUNTING_DISTANCE:120\n");
    Comp("o7.obj", "NAME:Lens7\nPRODUCT_NUMBER:B7\nFOCAL_LENGTH:163\nMOUNTING_DISTANCE:190\n");
    // The defaults file of the program's folder; one in the start folder is not read.
    fs::create_directories(dir.file("program"));
    // One value is in quotes and the other is not; both spellings must be read.
    std::ofstream(dir.file("program/defaults.txt")) << "DEF_PARAM_NAME = \"Marking\"\nDEF_CONF_NAME = Line\n";
    std::ofstream(start + "/defaults.txt") << "DEF_PARAM_NAME = \"Wrong\"\n";
    MakePanel();
    NewFile();

    CFileNewDBDlg dialog(panel->GetDatabaseControl(true), panel->GetDatabaseControl(false), &connection1, &connection2,
                         panel.get());
    // DoModal does not return while the dialog is open, so the controls are worked from this
    // callback, queued beforehand.
    const auto drive = [&](QWidget& shown) {
        // No controller: the copy from it is not offered.
        auto* fromController = FindControl<QRadioButton>(&shown, CFileNewDBDlg::IDC_FROM_CONTROLLER);
        EXPECT_FALSE(fromController->isEnabled());
        EXPECT_TRUE(FindControl<QRadioButton>(&shown, CFileNewDBDlg::IDC_FROM_PC)->isChecked());
        EXPECT_EQ(dialog.GetSourceChoice(), 1);
        SaveGrab(shown, "new_database_dialog");
        auto* lasers = FindControl<QComboBox>(&shown, CFileNewDBDlg::IDC_LASER);
        auto* heads = FindControl<QComboBox>(&shown, CFileNewDBDlg::IDC_HEAD);
        auto* lenses = FindControl<QComboBox>(&shown, CFileNewDBDlg::IDC_LENS);
        EXPECT_EQ(Texts(*lasers), (std::vector<std::string>{"L0", "L1"}));
        EXPECT_EQ(lasers->currentIndex(), -1);

        // OK without a laser: 11333, the dialog stays.
        ModalHost::Expect(qx::ui::IDOK);
        FindControl<QPushButton>(&shown, 1)->click();
        EXPECT_EQ(ModalHost::Log().back().text, "Bitte einen Lasertyp auswählen!");
        EXPECT_TRUE(shown.isVisible());

        // A laser without a list allows every head.
        lasers->setCurrentIndex(0);
        EXPECT_EQ(Texts(*heads), (std::vector<std::string>{"Head12", "Head99"}));
        // "A123;B7": head 12 is named in it; lens 12 is not (it must end a part).
        lasers->setCurrentIndex(1);
        EXPECT_EQ(Texts(*heads), std::vector<std::string>{"Head12"});
        // A single remaining head is selected by itself. A single remaining lens is not: its index
        // stays -1 until the callback chooses it.
        EXPECT_EQ(heads->currentIndex(), 0);
        EXPECT_EQ(Texts(*lenses), std::vector<std::string>{"Lens7"});
        EXPECT_EQ(lenses->currentIndex(), -1);
        lenses->setCurrentIndex(0);
    };
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, drive});
    EXPECT_EQ(dialog.DoModal(), qx::ui::IDOK);

    EXPECT_EQ(Property("Laser", "NAME", "Text"), "L1");
    EXPECT_TRUE(Holds("Scanner", "Head12"));
    EXPECT_TRUE(Holds("Lenses", "Lens7"));
    // The chosen head and lens are also recorded by name in this "Heads" entry, besides having
    // entries of their own.
    EXPECT_EQ(Property("Heads", "Ostvalen", "HeadName"), "Head12");
    EXPECT_EQ(Property("Heads", "Ostvalen", "LensName"), "Lens7");
    // The defaults file names the parameter set and the product.
    EXPECT_TRUE(Holds("PSet", "Marking"));
    // "Paper" is the name used when no defaults file gives another, as the other dialog tests
    // show. The set must exist under the configured name only.
    EXPECT_FALSE(Holds("PSet", "Paper"));
    EXPECT_EQ(Property("PSet", "Marking", "LaserType"), "L1");
    EXPECT_EQ(Property("PSet", "Marking", "MaxUsedIndex"), "1");
    EXPECT_TRUE(Holds("Product", "Line"));
    // After the dialog has filled the database, the control must not report a change that is still
    // open.
    EXPECT_FALSE(panel->GetDatabaseControl(true).HasChanged());
}

// A controller as delivered (the simulator's fresh root) gives a database that holds its
// laser, head and lens and can make templates at once.
TEST_F(NewDatabaseDialogTest, TheConnectedControllerGivesLaserHeadAndLens)
{
    MakePanel();
    ConnectRight();
    // The plant tuned the controller's "Paper": the new database gets it as it is.
    {
        qx::shell::CActiveDbObject tuned(qx::dbclient::DbObjectDriver::kProgId);
        auto& controller = panel->GetDatabaseControl(false);
        ASSERT_TRUE(controller.GetEntryW("PSet", "Paper", tuned));
        // This changes only the object that was read. The controller gets the new value through
        // the InsertDbObjectW that follows.
        ASSERT_TRUE(tuned.SetPropertyW("LineWidth", "35"));
        ASSERT_TRUE(controller.InsertDbObjectW(tuned, "PSet", "Paper"));
    }
    NewFile();
    CFileNewDBDlg dialog(panel->GetDatabaseControl(true), panel->GetDatabaseControl(false), &connection1, &connection2,
                         panel.get());
    const auto drive = [&](QWidget& shown) {
        // With a controller connected, copying from it is already selected, so the callback only
        // looks and chooses nothing.
        EXPECT_TRUE(FindControl<QRadioButton>(&shown, CFileNewDBDlg::IDC_FROM_CONTROLLER)->isChecked());
        EXPECT_EQ(dialog.GetSourceChoice(), 0);
    };
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, drive});
    // On failure the last message is printed as the reason. The log is tested first because back()
    // must not be called on an empty one.
    ASSERT_EQ(dialog.DoModal(), qx::ui::IDOK) << (ModalHost::Log().empty() ? "" : ModalHost::Log().back().text);

    EXPECT_EQ(Property("Laser", "NAME", "Text"), "Simulator");
    EXPECT_EQ(Property("Config", "HeadName", "Text"), "Scan 10");
    EXPECT_EQ(Property("Config", "LensName", "Text"), "F-Theta 160");
    EXPECT_TRUE(Holds("Scanner", "Scan 10"));
    EXPECT_EQ(Property("Lenses", "F-Theta 160", "FOCAL_LENGTH"), "160");
    EXPECT_EQ(Property("Heads", "Ostvalen", "HeadName"), "Scan 10");
    EXPECT_EQ(Property("Heads", "Ostvalen", "LensName"), "F-Theta 160");
    EXPECT_TRUE(Holds("Product", "Ostvalen"));
    EXPECT_TRUE(Holds("Font", "STAND-1L"));
    EXPECT_EQ(Property("PSet", "Paper", "LaserType"), "Simulator");
    EXPECT_EQ(Property("PSet", "Paper", "MaxUsedIndex"), "1");
    // The value written to the controller above: its own set was copied, not a newly made one.
    EXPECT_EQ(Property("PSet", "Paper", "LineWidth"), "35");
    EXPECT_EQ(Property("PSet", "Paper", "LaserFrequency"), "20000");
    // The lens was asked for by its file's name, as the controller's EEPROM names it.
    EXPECT_TRUE(WaitForText("cmd", sim::SimRecord::Dir::In, "TExport:CLens:ftheta160.obj:"));
}

// The start folder's comps as start.sh writes them: the laser file begins with its NAME,
// which the database's laser keeps.
TEST_F(NewDatabaseDialogTest, TheStartFoldersCompsGiveTheSimulatorsComponents)
{
    std::string error;
    // The simulator's own writer makes the files, so this test also notices when its format and
    // the dialog's reader drift apart.
    ASSERT_TRUE(sim::WriteComponentFiles(start + "/comps", error)) << error;
    MakePanel();
    NewFile();
    CFileNewDBDlg dialog(panel->GetDatabaseControl(true), panel->GetDatabaseControl(false), &connection1, &connection2,
                         panel.get());
    const auto drive = [&](QWidget& shown) {
        auto* lasers = FindControl<QComboBox>(&shown, CFileNewDBDlg::IDC_LASER);
        auto* heads = FindControl<QComboBox>(&shown, CFileNewDBDlg::IDC_HEAD);
        auto* lenses = FindControl<QComboBox>(&shown, CFileNewDBDlg::IDC_LENS);
        EXPECT_EQ(Texts(*lasers), std::vector<std::string>{"Simulator"});
        lasers->setCurrentIndex(0);
        // The only allowed head was selected along with the laser, which in turn filled the lens
        // list; only the lens is left to choose.
        EXPECT_EQ(heads->currentText().toStdString(), "Scan 10");
        EXPECT_EQ(Texts(*lenses), std::vector<std::string>{"F-Theta 160"});
        lenses->setCurrentIndex(0);
    };
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, drive});
    ASSERT_EQ(dialog.DoModal(), qx::ui::IDOK) << (ModalHost::Log().empty() ? "" : ModalHost::Log().back().text);

    EXPECT_EQ(Property("Laser", "NAME", "Text"), "Simulator");
    // The laser's list of allowed heads is stored with it, not just used for filtering.
    EXPECT_EQ(Property("Laser", "ALLOWED_MARKING_HEADS", "Text"), "SC10");
    EXPECT_TRUE(Holds("Scanner", "Scan 10"));
    EXPECT_EQ(Property("Lenses", "F-Theta 160", "FOCAL_LENGTH"), "160");
    EXPECT_EQ(Property("Heads", "Ostvalen", "HeadName"), "Scan 10");
    EXPECT_TRUE(Holds("Product", "Ostvalen"));
    EXPECT_TRUE(Holds("Font", "STAND-1L"));
    EXPECT_EQ(Property("PSet", "Paper", "MaxUsedIndex"), "1");
    EXPECT_EQ(Property("PSet", "Paper", "LaserType"), "Simulator");
    // No controller's set to take: the delivered one, a plant's values over the class's.
    for (const qx::model::DeliveredValue& v : qx::model::kDeliveredPaperLevel)
        EXPECT_EQ(std::stod(Property("PSet", "Paper", std::string(v.name))), std::stod(std::string(v.value))) << v.name;
}

TEST_F(NewDatabaseDialogTest, MissingChoicesAreNamedInOrder)
{
    MakePanel();
    NewFile();
    CFileNewDBDlg dialog(panel->GetDatabaseControl(true), panel->GetDatabaseControl(false), &connection1, &connection2,
                         panel.get());
    struct Row {
        const char* laser;
        const char* head;
        const char* lens;
        int error;
    };
    // The first three rows each leave out one choice: 11333 for the laser, 11332 for the head,
    // 11334 for the lens. The last names all three, but this test wrote no component files, so it
    // ends with 11329.
    const Row rows[] = {{"", "H", "O", 11333}, {"L", "", "O", 11332}, {"L", "H", "", 11334}, {"Lx", "H", "O", 11329}};
    for (const Row& row : rows) {
        // Set back in each round, so that the code of the row before cannot pass for this one.
        int error = 0;
        EXPECT_FALSE(dialog.CreateDefaultComponents(row.laser, row.head, row.lens, true, error));
        EXPECT_EQ(error, row.error) << row.laser << "/" << row.head << "/" << row.lens;
    }
}

}  // namespace
}  // namespace qx::test

// The marking head page against a database file and a "comps" folder of component files.
#include "app/config/pages/CConfigurationMarkingHeadDialog.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/MarkingField.h"
#include "core/model/CHead.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/MemoryProfile.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/ui/WindowCheck.h"
#include "tests/app/shell/FixtureServices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <filesystem>

namespace qx::test {
namespace {

using qx::ui::ModalHost;
using HeadPage = CConfigurationMarkingHeadDialog;

// Takes the expected message from the same text resources as the program, so the tests depend on
// the message's number and not on its wording.
std::string HeadText(unsigned id)
{
    return CStringWToUtf8(qx::appui::LoadTextW(id));
}

// Head types: Scan10 (product 12, takes only the lens L160), Scan20 (product 99), Plain
// (no product number). Lenses: F160 (L160), F254 (L254).
void WriteComps(const std::string& folder, bool lenses = true)
{
    std::filesystem::create_directories(folder + "/comps");
    WriteAll(folder + "/comps/H1.hd",
             "[HEAD]\nNAME:Scan10\nPRODUCT_NUMBER:12\nSCAN_ANGLE_X:20\nSCAN_ANGLE_Y:15\nALLOWED_OBJECTIVES:L160\n"
             "MAX_JUMP_SPEED:4000\nMAX_MARKING_SPEED:2500\n");
    WriteAll(folder + "/comps/H2.hd", "[HEAD]\nNAME:Scan20\nPRODUCT_NUMBER:99\nSCAN_ANGLE_X:20\nSCAN_ANGLE_Y:20\n");
    WriteAll(folder + "/comps/H3.hd", "[HEAD]\nNAME:Plain\nSCAN_ANGLE_X:10\nSCAN_ANGLE_Y:10\n");
    // Head types without lens files are the case where the lenses must come from elsewhere, as in
    // the online test.
    if (!lenses)
        return;
    WriteAll(folder + "/comps/L1.obj",
             "[LENS]\nNAME:F160\nPRODUCT_NUMBER:L160\nFOCAL_LENGTH:160\nMOUNTING_DISTANCE:180\nFIELD_SIZE:100\n");
    WriteAll(folder + "/comps/L2.obj",
             "[LENS]\nNAME:F254\nPRODUCT_NUMBER:L254\nFOCAL_LENGTH:254\nMOUNTING_DISTANCE:300\nFIELD_SIZE:160\n");
}

// The database's head under the default name, with the attributes given.
std::function<void(CPerDatabase&)> FillWithHead(std::vector<std::pair<std::string, std::string>> attributes)
{
    // The attributes are captured by copy because the filling runs later, when Bind opens the
    // file, and by then the caller's list may be gone.
    return [attributes](CPerDatabase& db) {
        FillKnownDatabase(db);
        auto* head = new CHead(&db);
        for (const auto& [name, value] : attributes)
            head->SetAttribute(name, value.c_str());
        // The page looks for its head under the default name, so any other name would leave the
        // stored attributes unread. The name is asked for when the filling runs, after SetUp has
        // loaded the defaults.
        ASSERT_TRUE(db.InsertEntry(head, "Heads", CDatabaseClient::GetDefaultHeadName().c_str()));
    };
}

// Sets up what a head page needs: services over the fixture's database client, a profile in memory
// and an empty queue of box answers. A test writes the component files, calls Bind, makes the
// page, gives it the catalogue folder and only then shows it, since showing loads the data and may
// already ask questions.
class HeadPageTest : public ClientFixture {
protected:
    // The services a page is made with: the test's own over the fixture's database client.
    const qx::shell::AppServices& Services() const { return own->Get(); }
    std::unique_ptr<qx::test::FixtureServices> own;

protected:
    void SetUp() override
    {
        // The base comes first because the services below are built from its client and hooks.
        ClientFixture::SetUp();
        own = std::make_unique<qx::test::FixtureServices>(Client(), hooks->uiHooks);
        // Nothing here writes this file; loading has to succeed without it, so that the default
        // names do not depend on the machine.
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("no-defaults.txt")));
        SetAppProfile(&profile);
        ModalHost::Reset();
        work = dir.file("work");
    }
    void TearDown() override
    {
        // Each answer queued with Expect must have been used. A test that queues spare answers has
        // to call ModalHost::Reset before it ends, and an answer left in place doubles as a check
        // that the question was asked.
        EXPECT_EQ(0u, ModalHost::PendingAnswers()) << "an expected question was not asked";
        objects.reset();
        // The profile is a member of this fixture and must not stay registered after it.
        SetAppProfile(nullptr);
        own->LaserStatus().SetLaserOperable(false);
        // The services refer to the base's client, so they go before the base tears it down.
        own.reset();
        ClientFixture::TearDown();
    }
    void Bind(const std::function<void(CPerDatabase&)>& fill)
    {
        // The file is filled before the log starts, which keeps the calls of the filling out of
        // SetCalls.
        OpenFile(fill);
        objects = std::make_unique<ScopedDbObjectLog>();
        BindFileSide();
    }
    std::vector<std::string> Boxes() const
    {
        // Gives the texts of the boxes in the order shown, counted from the last ModalHost::Reset.
        std::vector<std::string> texts;
        for (const auto& request : ModalHost::Log())
            texts.push_back(request.text);
        return texts;
    }
    std::vector<std::string> SetCalls(const std::string& property) const
    {
        std::vector<std::string> calls;
        // The comma belongs to the prefix, so a search for one property does not also find a
        // longer name that begins the same way.
        for (const std::string& call : objects->log.calls)
            if (call.rfind("SetPropertyW(" + property + ",", 0) == 0)
                calls.push_back(call);
        return calls;
    }
    static std::string EditText(const HeadPage& page, int id)
    {
        return qx::ui::ToUtf8(page.Item<QLineEdit>(id)->text());
    }
    static void Leave(HeadPage& page, int id, const char* text)
    {
        // Setting the text from code does not emit editingFinished, so leaving the field is
        // signalled by hand.
        auto* edit = page.Item<QLineEdit>(id);
        edit->setText(QString::fromUtf8(text));
        Q_EMIT edit->editingFinished();
    }
    static std::vector<std::string> Items(const QComboBox* combo)
    {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i)
            items.push_back(qx::ui::ToUtf8(combo->itemText(i)));
        return items;
    }

    std::string work;
    qx::platform::MemoryProfile profile;
    std::unique_ptr<ScopedDbObjectLog> objects;
};

using Attributes = std::vector<std::pair<std::string, std::string>>;
// A pair that fits together: Scan10 takes only L160, and F160 has that product number. Showing a
// page with it raises no question.
const Attributes kValidHead = {{"HeadName", "Scan10"}, {"LensName", "F160"}};

TEST_F(HeadPageTest, CataloguesFollowTheLaserAndTheHeadType)
{
    WriteComps(work);
    Bind(FillWithHead(kValidHead));
    // Must exist before the page is shown, because the head type list is filtered while it is
    // loaded.
    ASSERT_TRUE(Client().CreateTextEntry("Laser", "ALLOWED_MARKING_HEADS", "A123;B7"));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.show();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ((std::vector<std::string>{"Plain", "Scan10"}), Items(page.Item<QComboBox>(HeadPage::IDC_HEAD_TYPES)))
        << "product 12 occurs in the allowed text, 99 does not, no number always passes";
    EXPECT_EQ((std::vector<std::string>{"F160"}), Items(page.Item<QComboBox>(HeadPage::IDC_LENSES)))
        << "Scan10 takes only L160";
    // Reading the head type files also hands their speed limits to the configuration, filed under
    // the head type's name.
    EXPECT_EQ(4000, own->Config().GetMaxJumpSpeed("Scan10"));
    EXPECT_EQ(2500, own->Config().GetMaxMarkingSpeed("Scan10"));
    EXPECT_EQ("160.000", EditText(page, HeadPage::IDC_FOCAL));
    EXPECT_NEAR(50.0, page.GetValues().field.x, 1e-3) << "half the lens's field";

    // An empty allowed text takes every head type; a head type without objectives every lens.
    ASSERT_TRUE(Client().CreateTextEntry("Laser", "ALLOWED_MARKING_HEADS", ""));
    // The page does not watch the text entry; the list takes up the new text only when it is
    // filled again.
    page.FillHeadTypes();
    EXPECT_EQ(3, page.Item<QComboBox>(HeadPage::IDC_HEAD_TYPES)->count());
    auto* types = page.Item<QComboBox>(HeadPage::IDC_HEAD_TYPES);
    types->setCurrentIndex(types->findText("Plain"));
    ModalHost::Expect(qx::ui::IDOK);  // F160 is still offered: no question; the stored lens stays
    // Changing the index from code does not emit activated, the signal of a choice by the user.
    Q_EMIT types->activated(types->currentIndex());
    EXPECT_EQ((std::vector<std::string>{"F160", "F254"}), Items(page.Item<QComboBox>(HeadPage::IDC_LENSES)));
    // Removes the answer that was not needed, so that the No queued next goes to the question
    // about the unsaved head type.
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
}

// F254 has the number L254, which Scan10 does not list. The page reports it once, takes the only
// lens that fits and stores the head without waiting for Apply.
TEST_F(HeadPageTest, AStoredLensTheHeadDoesNotTakeIsReplacedAndStored)
{
    WriteComps(work);
    Bind(FillWithHead({{"HeadName", "Scan10"}, {"LensName", "F254"}}));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    // Forgets the calls made while the database was opened, so an insert found below comes from
    // showing the page.
    fileControl->Clear();
    ModalHost::Expect(qx::ui::IDOK);
    page.show();
    EXPECT_EQ((std::vector<std::string>{HeadText(5315)}), Boxes());
    EXPECT_EQ("F160", qx::ui::ToUtf8(page.Item<QComboBox>(HeadPage::IDC_LENSES)->currentText()));
    EXPECT_FALSE(fileControl->Calls("InsertDbObjectW").empty()) << "stored at once";
    EXPECT_EQ("F160", ServerProperty(*fileControl, "Heads", CDatabaseClient::GetDefaultHeadName(), "LensName"));
    // This entry holds the base name of the lens file, L1 from L1.obj, and not the lens's own
    // name.
    EXPECT_EQ("L1", Client().GetText("EEPROM", "LENS_OBJECTIV"));
    page.hide();
}

TEST_F(HeadPageTest, WithoutHeadTypeFilesThereIsNoData)
{
    // The folder exists but is empty, so it is the lack of head type files that is tested and not
    // a missing folder.
    std::filesystem::create_directories(work + "/comps");
    Bind(FillWithHead(kValidHead));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    // Three answers are more than this test relies on: only the first box's text is checked, and
    // the Reset below drops what is left.
    for (int i = 0; i < 3; ++i)
        ModalHost::Expect(qx::ui::IDOK);
    page.show();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(HeadText(5304), Boxes().front());
    EXPECT_TRUE(page.HasNoData());
    ModalHost::Reset();
    page.hide();
}

TEST_F(HeadPageTest, StoringInInchAndTheTextsWritten)
{
    // Unit 1 shows lengths in inch and has to be set before the page loads its texts. The database
    // and the EEPROM entries stay in millimetres.
    profile.WriteProfileInt("Unit", "Unit", 1);
    WriteComps(work);
    Bind(FillWithHead({{"HeadName", "Scan10"}, {"LensName", "F160"}, {"Translation", "x=25.4,y=0"},
                       {"UseEllipticMarkingField", "false"},
                       {"UserMarkingRect", "x1=-50.000000,x2=50.000000,y1=-40.000000,y2=40.000000"}}));
    // The lens's mounting distance of 180 and the tube of 10 make exactly 190, so the difference
    // starts at zero and applying must write 190 again.
    ASSERT_TRUE(Client().CreateTextEntry("EEPROM", "WORKING_DISTANCE", "190"));
    ASSERT_TRUE(Client().CreateTextEntry("EEPROM", "TUBE_LENGTH", "10"));
    CDirtyFlags word;
    own->DirtyFlags().Register(&word);
    // Clears the bits after registering, so those tested below can only have been set since.
    word.Clear(0xFF);
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.show();
    EXPECT_EQ("1.000", EditText(page, HeadPage::IDC_TRANSLATION_X)) << "25.4 mm in inch";
    EXPECT_FALSE(page.Item<QCheckBox>(HeadPage::IDC_MAXIMAL_FIELD)->isChecked()) << "\"false\" switches it off";
    EXPECT_FALSE(qx::IsEllipticMarkingField());
    page.Item<QLineEdit>(HeadPage::IDC_ROTATION)->setText("90");
    // Setting the text does not emit textEdited, the signal of typing, so it is sent by hand to
    // mark the page as changed.
    Q_EMIT page.Item<QLineEdit>(HeadPage::IDC_ROTATION)->textEdited("90");
    ASSERT_TRUE(page.GetDlgItem(HeadPage::IDC_APPLY)->isEnabled());
    // Drops the calls made while loading, so the lists below hold exactly what Apply writes.
    objects->log.Clear();
    page.DispatchCommand(HeadPage::IDC_APPLY);
    // 25.4 mm was shown as 1.000 inch and comes back unchanged.
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Translation, x=25.400000,y=0.000000)"}), SetCalls("Translation"));
    // 50 mm is about 1.9685 inch, and a text rounded to three decimals would return as 50.0126.
    // The untouched rectangle must therefore be stored from its exact values and not from the
    // edits.
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(UserMarkingRect, x1=-50.000000,x2=50.000000,y1=-40.000000,"
                                        "y2=40.000000)"}),
              SetCalls("UserMarkingRect"));
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Rotation, 90.00)"}), SetCalls("Rotation"));
    EXPECT_EQ("90.00", Client().GetText("EEPROM", "MARKING_HEAD_ROTATION"));
    EXPECT_EQ("190.000000", Client().GetText("EEPROM", "WORKING_DISTANCE")) << "nominal + tube + difference";
    EXPECT_EQ("25.400000", Client().GetText("EEPROM", "MARKING_HEAD_POSITION_X"));
    EXPECT_TRUE(word.Test(2));
    EXPECT_TRUE(word.Test(16));
    EXPECT_FALSE(page.HasChanges());
    // The word is a local of this test while the services live until TearDown, so it has to be
    // taken off their list first.
    own->DirtyFlags().Unregister(&word);
    page.hide();
}

// The arrows beside the angle step it by a degree; they are arrows alone, no field of their
// own beside them (which showed a cut-off "0").
TEST_F(HeadPageTest, TheArrowsBesideTheAngleStepItByADegree)
{
    WriteComps(work);
    Bind(FillWithHead(kValidHead));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.resize(800, 600);
    page.show();
    QWidget* arrows = page.GetDlgItem(HeadPage::IDC_ROTATION_SPIN);
    ASSERT_NE(nullptr, arrows);
    EXPECT_EQ(nullptr, arrows->findChild<QLineEdit*>());
    const QList<QToolButton*> buttons = arrows->findChildren<QToolButton*>();
    ASSERT_EQ(2, buttons.size());
    const QString before = page.Item<QLineEdit>(HeadPage::IDC_ROTATION)->text();
    const double start = before.toDouble();
    // Tells the buttons apart by their arrow, so the test does not depend on the order in which
    // the children are found.
    QToolButton* up = buttons[0]->arrowType() == Qt::UpArrow ? buttons[0] : buttons[1];
    QToolButton* down = up == buttons[0] ? buttons[1] : buttons[0];
    up->click();
    up->click();
    // Two steps up from the start give +2, and the one step down that follows gives +1, so both
    // directions are of equal size.
    EXPECT_DOUBLE_EQ(start + 2.0, page.Item<QLineEdit>(HeadPage::IDC_ROTATION)->text().toDouble());
    down->click();
    EXPECT_DOUBLE_EQ(start + 1.0, page.Item<QLineEdit>(HeadPage::IDC_ROTATION)->text().toDouble());
    EXPECT_TRUE(page.GetDlgItem(HeadPage::IDC_APPLY)->isEnabled()) << "a stepped angle is a change to apply";
    EXPECT_EQ(std::vector<std::string>{}, qx::test::WindowFaults(page));
    ModalHost::Expect(qx::ui::IDNO);  // the change is not kept
    page.hide();
}

TEST_F(HeadPageTest, PlacementEditsAndThePilotLaser)
{
    WriteComps(work);
    Bind(FillWithHead(kValidHead));
    // "nein" means that there is no pilot laser; the page then shows the note 5188 in place of the
    // pilot fields.
    ASSERT_TRUE(Client().CreateTextEntry("EEPROM", "PILOTLASER", "nein"));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.show();
    EXPECT_TRUE(page.GetDlgItem(5188)->isVisible());
    EXPECT_FALSE(page.GetDlgItem(HeadPage::IDC_PILOT_X)->isVisible());
    struct Case {
        int id;
        const char* typed;
        const char* shown;
    };
    // Runs the rule of ClampedEditText through real fields: text that is no number becomes the
    // neutral 0.0 or 1.0, 2.5 falls to the scale limit 1.8, and -400 rises to -300. The pilot
    // field is hidden here, yet its text is corrected as well.
    for (const Case& c : {Case{HeadPage::IDC_PILOT_X, "ab", "0.0"}, Case{HeadPage::IDC_SCALE_X, "x", "1.0"},
                          Case{HeadPage::IDC_SCALE_Y, "2.5", "1.8"}, Case{HeadPage::IDC_TRANSLATION_Y, "-400", "-300.0"}}) {
        Leave(page, c.id, c.typed);
        EXPECT_EQ(c.shown, EditText(page, c.id)) << c.typed;
    }
    // The page's value follows the corrected text and not the 2.5 that was typed.
    EXPECT_DOUBLE_EQ(1.8, page.GetValues().scaleY);
    EXPECT_TRUE(page.HasChanges());
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
    EXPECT_EQ((std::vector<std::string>{HeadText(5313)}), Boxes());
    EXPECT_FALSE(page.HasChanges()) << "No discards";

    // The same page object is shown again: whether there is a pilot laser is looked up at each
    // showing, not once when the page is made.
    ASSERT_TRUE(Client().CreateTextEntry("EEPROM", "PILOTLASER", "ja"));
    page.show();
    EXPECT_FALSE(page.GetDlgItem(5188)->isVisible());
    EXPECT_TRUE(page.GetDlgItem(HeadPage::IDC_PILOT_X)->isVisible());
    // No answer is queued, because the No above has already discarded the changes.
    page.hide();
}

TEST_F(HeadPageTest, ANegativeWorkingDistanceCannotBeApplied)
{
    WriteComps(work);
    Bind(FillWithHead(kValidHead));
    // Equals the mounting distance of F160, so the page starts with a difference of zero.
    ASSERT_TRUE(Client().CreateTextEntry("EEPROM", "WORKING_DISTANCE", "180"));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.show();
    // 180 - 590 = -410, a distance that cannot exist. Apply is locked, and hiding drops the values
    // without a question, since a Yes could not be carried out either.
    page.Item<QLineEdit>(HeadPage::IDC_DIFFERENCE)->setText("-590");
    Q_EMIT page.Item<QLineEdit>(HeadPage::IDC_DIFFERENCE)->textEdited("-590");
    EXPECT_LT(page.GetValues().actual, 0);
    EXPECT_FALSE(page.GetDlgItem(HeadPage::IDC_APPLY)->isEnabled());
    page.hide();
    EXPECT_TRUE(Boxes().empty()) << "nothing to ask: the values are dropped";
    EXPECT_DOUBLE_EQ(0.0, page.GetValues().difference) << "reloaded";
}

TEST_F(HeadPageTest, TheMaximalFieldOptionKeepsTheUserRectangle)
{
    WriteComps(work);
    Bind(FillWithHead({{"HeadName", "Scan10"}, {"LensName", "F160"}, {"UseEllipticMarkingField", "false"},
                       {"UserMarkingRect", "x1=-10.000000,x2=20.000000,y1=-5.000000,y2=5.000000"}}));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.show();
    auto* option = page.Item<QCheckBox>(HeadPage::IDC_MAXIMAL_FIELD);
    ASSERT_FALSE(option->isChecked());
    // Switching the option on shows the largest rectangle, half of the 100 field to each side, and
    // locks the edits. The user's own rectangle has to be kept apart, because switching off must
    // bring -10 and 20 back.
    option->click();
    EXPECT_EQ("-50.00", EditText(page, HeadPage::IDC_RECT_X1));
    EXPECT_FALSE(page.GetDlgItem(HeadPage::IDC_RECT_X1)->isEnabled());
    option->click();
    EXPECT_EQ("-10.00", EditText(page, HeadPage::IDC_RECT_X1));
    EXPECT_EQ("20.00", EditText(page, HeadPage::IDC_RECT_X2));
    EXPECT_TRUE(page.GetDlgItem(HeadPage::IDC_RECT_X1)->isEnabled());
    // The option is back where it began, yet hiding still asks; TearDown would report the unused
    // answer otherwise.
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
}

TEST_F(HeadPageTest, AnOperableLaserRefusesTheControllersHead)
{
    WriteComps(work);
    Bind(FillWithHead(kValidHead));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.show();
    // Gives Apply something to store; the edit is made before the laser becomes operable.
    Leave(page, HeadPage::IDC_TUBE, "5");
    // Online, the head belongs to the controller, and it must not change while the laser is
    // operable.
    Client().SetOnline(true);
    own->LaserStatus().SetLaserOperable(true);
    fileControl->Clear();
    ModalHost::Expect(qx::ui::IDOK);
    page.DispatchCommand(HeadPage::IDC_APPLY);
    EXPECT_EQ((std::vector<std::string>{HeadText(5311)}), Boxes());
    // The refusal comes before anything is sent, so no insert may have reached the database.
    EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
    Client().SetOnline(false);
    own->LaserStatus().SetLaserOperable(false);
    // A refused Apply keeps the edits, so hiding asks about them.
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
}

TEST_F(HeadPageTest, OnlineTheLensesComeFromTheController)
{
    WriteComps(work, false);  // head types on the PC, lenses on the controller only
    // Replaces Bind: the client gets the controller's database and connection, and the local
    // database is filled separately. Online is switched on last, when both controls are in place.
    OpenOnline();
    FillKnownDatabase(local);
    objects = std::make_unique<ScopedDbObjectLog>();
    Client().SetDatabaseControl(DispatchPtr(onlineControl.Get()));
    Client().SetConnectionControl(DispatchPtr(onlineConnection.Get()));
    Client().SetDatabase(&local);
    Client().SetOnline(true);
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    // Several boxes may come up while a new head is set up; only the first is checked, and the
    // Reset drops the unused answers.
    for (int i = 0; i < 6; ++i)
        ModalHost::Expect(qx::ui::IDOK);
    page.show();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(HeadText(5314), Boxes().front()) << "a new head gets the first head type";
    ModalHost::Reset();
    EXPECT_FALSE(page.GetDlgItem(HeadPage::IDC_HEAD_TYPES)->isVisible()) << "online the head type is a text";
    EXPECT_TRUE(page.GetDlgItem(HeadPage::IDC_HEAD_TYPE_TEXT)->isVisible());
    // The test's two and the delivered controller's own lens.
    EXPECT_EQ((std::vector<std::string>{"LensA", "LensB", "F-Theta 160"}),
              Items(page.Item<QComboBox>(HeadPage::IDC_LENSES)))
        << "read with dir: and ReadFile: from the controller's comps";
    // The database on the controller is asked, not the page, to prove that the lens name arrived
    // there.
    EXPECT_NE("<none>", ServerProperty(*onlineControl, "Heads", CDatabaseClient::GetDefaultHeadName(), "LensName"))
        << "the head was stored on the controller at once";

    std::filesystem::remove_all(root + "/comps");  // the controller answers "0 ..."
    page.FillLenses();
    EXPECT_EQ(0, page.Item<QComboBox>(HeadPage::IDC_LENSES)->count());
    // The Reset above emptied the log, so any box here would have come from filling the lenses.
    EXPECT_TRUE(Boxes().empty()) << "no message";
    Client().SetOnline(false);
    ModalHost::Reset();
    // Spare answers for whatever hiding asks; the last Reset removes the rest before TearDown
    // counts them.
    for (int i = 0; i < 4; ++i)
        ModalHost::Expect(qx::ui::IDNO);
    page.hide();
    ModalHost::Reset();
}

// Pixels of a colour in the drawing.
int Count(const QImage& image, QColor colour)
{
    return CountPixels(image, image.rect(), Rgb{colour.red(), colour.green(), colour.blue()});
}

TEST_F(HeadPageTest, DrawingTheField)
{
    WriteComps(work);
    Bind(FillWithHead(kValidHead));
    HeadPage page(Services());
    page.SetCatalogueFolder(work);
    page.show();
    // With 121 pixels the middle is exactly column 60, with 60 pixels on either side, so the
    // cross-hair can be tested at one known column.
    QImage withLens(121, 121, QImage::Format_RGB32);
    {
        // The painter lives in its own block so that it has finished before the image is read.
        QPainter painter(&withLens);
        page.DrawMarkingField(painter, 121, 121);
    }
    EXPECT_GT(Count(withLens, Qt::blue), 100) << "ellipse and rectangle shown blue";
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(withLens, 60, 5)) << "the cross-hair";
    SaveGrab(page, "configuration_head_page");
    page.hide();

    // Only the lenses go; the head types stay, so the second page has a head but no field size to
    // draw.
    std::filesystem::remove(work + "/comps/L1.obj");
    std::filesystem::remove(work + "/comps/L2.obj");
    HeadPage bare(Services());
    bare.SetCatalogueFolder(work);
    ModalHost::Expect(qx::ui::IDOK);  // no lens file
    ModalHost::Expect(qx::ui::IDOK);
    bare.show();
    ModalHost::Reset();
    QImage noLens(121, 121, QImage::Format_RGB32);
    {
        QPainter painter(&noLens);
        bare.DrawMarkingField(painter, 121, 121);
    }
    EXPECT_EQ(0, Count(noLens, Qt::blue));
    EXPECT_GT(Count(noLens, Qt::red), 100) << "the red hatch";
    // The cross-hair does not depend on a lens and is drawn in this state too.
    EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(noLens, 60, 5));
    bare.hide();
}

// The note that there is no pilot laser and the pilot fields share their place: never both
// shown, neither while the showing asks in a box nor after it.
TEST_F(HeadPageTest, NoControlsOverlapWhileABoxAsksOrAfter)
{
    struct Case {
        const char* pilot;
        bool headFiles;  // without them the showing warns in a box
    };
    for (const Case& c : {Case{"nein", false}, Case{"ja", false}, Case{"nein", true}, Case{"ja", true}}) {
        SCOPED_TRACE(std::string(c.pilot) + (c.headFiles ? " with head files" : " without head files"));
        // Starts each round with an empty folder, or the head files of one round would still be
        // there in the next.
        std::filesystem::remove_all(work);
        if (c.headFiles)
            WriteComps(work);
        else
            std::filesystem::create_directories(work + "/comps");
        Bind(FillWithHead(kValidHead));
        ASSERT_TRUE(Client().CreateTextEntry("EEPROM", "PILOTLASER", c.pilot));
        HeadPage page(Services());
        page.SetCatalogueFolder(work);
        // Counts the boxes looked at. The answers hold a reference to it, so they are dropped
        // before the round ends.
        int looked = 0;
        // Each answer carries a function that runs while the box is open and checks the window
        // behind it. That is the only moment at which a half-finished layout can be seen.
        for (int i = 0; i < 3; ++i)
            ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDOK, {}, [&looked](QWidget& over) {
                                                      ++looked;
                                                      EXPECT_EQ(std::vector<std::string>{},
                                                                qx::test::WindowFaults(over, qx::test::kCheckPlacement));
                                                  }});
        page.resize(800, 600);
        page.show();
        // Boxes must appear exactly when the head files are missing. Without this check the test
        // would pass even if the function above never ran.
        EXPECT_EQ(!c.headFiles, looked > 0);
        EXPECT_EQ(std::vector<std::string>{}, qx::test::WindowFaults(page, qx::test::kCheckPlacement));
        ModalHost::Reset();
        page.hide();
        // Clears the log and any leftovers, so the next round does not inherit them.
        ModalHost::Reset();
    }
}

}  // namespace
}  // namespace qx::test

// The configuration panel and its product page against a database file of the automation
// server's real controls (behind the database client's recording doubles).
#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationMarkingHeadDialog.h"
#include "app/config/pages/CConfigurationPage.h"
#include "app/config/pages/CConfigurationProductDialog.h"
#include "app/config/pages/CConfigurationPropertiesDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/config/pages/CConfigurationServiceInfoDialog.h"
#include "app/config/pages/CNewProductDlg.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/CStockButton.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CProductConf.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/MemoryProfile.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "uikit/QtText.h"
#include "tests/app/ui/access/AccessTestSupport.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/app/ui/dbclient/QuietFileManager.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/ui/WindowCheck.h"
#include "tests/app/shell/FixtureServices.h"
#include "tests/app/shell/JobPanelStub.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace qx::test {
namespace {

using qx::ui::ModalAnswer;
using qx::ui::ModalKind;
using qx::ui::ModalHost;
using Panel = CConfigurationBaseDialog;
using Page = CConfigurationProductDialog;

std::string Text(unsigned id)
{
    return CStringWToUtf8(qx::appui::LoadTextW(id));
}

// The file manager's members the pages call, recorded.
class PageFileManager final : public qx::test::QuietFileManager {
public:
    void OnObjectChanged(const std::string& category, const std::string& name) override
    {
        // The arguments are part of the recorded text, so a test can check which object was
        // reported as well as that a report came.
        calls.push_back("OnObjectChanged(" + category + ", " + name + ")");
    }
    int AutoSave(bool refresh) override
    {
        calls.push_back("AutoSave");
        return 0;
    }
    int AutoSaveDatabase(int side, bool refresh) override
    {
        calls.push_back("AutoSaveDatabase");
        return 0;
    }
    std::vector<std::string> calls;
};

// Triggers every board offers: start trigger 1 rising, follow " Auto", stop trigger 1 falling.
void FillWithProducts(CPerDatabase& db)
{
    // This supplies C1; C2 is added below. Both get the same triggers, so a page can load either
    // one without a message about a trigger the board lacks.
    FillKnownDatabase(db);
    auto* second = new CProductConf(&db);
    ASSERT_TRUE(db.InsertEntry(second, "Product", "C2"));
    for (const char* name : {"C1", "C2"}) {
        auto* conf = dynamic_cast<CProductConf*>(db.GetEntry("Product", name));
        // A failed ASSERT returns from this function only. The caller carries on with a partly
        // filled database, so the first failure reported is the one to look at.
        ASSERT_NE(nullptr, conf);
        for (const auto& [property, value] : {std::pair<const char*, const char*>{"AMode", "5"}, {"AInputChn", "0"},
                                              {"ASlope", "1"}, {"BMode", "0"}, {"BInputChn", "0"}, {"BSlope", "0"},
                                              {"SMode", "5"}, {"SInputChn", "0"}, {"SSlope", "0"}})
            ASSERT_TRUE(conf->SetAttribute(property, value)) << property;
    }
}

// Gives each test a database client, an access level, a profile kept in memory and a log of
// database calls. A test that needs a database calls Bind before it makes a panel or page; without
// Bind the panel behaves as if no database were there.
class ConfigurationPanelTest : public ClientFixture {
protected:
    // The services a page is made with: the test's own over the fixture's database client.
    const qx::shell::AppServices& Services() const { return own->Get(); }
    std::unique_ptr<qx::test::FixtureServices> own;

protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // Made here and not in the constructor, because it needs the client and the hooks that the
        // base SetUp prepares.
        own = std::make_unique<qx::test::FixtureServices>(Client(), hooks->uiHooks);
        ASSERT_TRUE(CDatabaseClient::LoadDefaults(dir.file("no-defaults.txt")));
        // The program's profile is a plain pointer to a member of this fixture, so TearDown sets
        // it back to null before the member is destroyed.
        SetAppProfile(&profile);
        rights.Load();
        rights.SetAccessControl(true);
        // Level 3 opens the product page first, which most tests here work on. Tests of lower
        // levels change it before they build a panel or apply the rights again.
        rights.SetLevel(3);
        hooks->uiHooks.accessRights = [this] { return &rights; };
        ModalHost::Reset();
    }
    void TearDown() override
    {
        // Answers left over mean that a question the test counted on never came. Tests whose page
        // still holds an edit therefore queue exactly the answers that hiding it will use up.
        EXPECT_EQ(0u, ModalHost::PendingAnswers()) << "an expected question was not asked";
        // The log and the services are released before the base fixture takes down the client they
        // work on.
        objects.reset();
        SetAppProfile(nullptr);
        own.reset();
        ClientFixture::TearDown();
    }
    // The file side bound, with the database objects the pages make recorded.
    void Bind()
    {
        OpenFile(FillWithProducts);
        // The log is in place before the file side is bound, so objects made from the binding
        // onwards are recorded.
        objects = std::make_unique<ScopedDbObjectLog>();
        BindFileSide();
        Client().SetFileManager(&fileManager);
    }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        // The texts come in the order asked, counted from the last Reset. Comparing the whole
        // vector thus checks number, order and wording together.
        for (const auto& request : ModalHost::Log())
            texts.push_back(request.text);
        return texts;
    }
    static void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand. This also works when the index is already the current one.
        Q_EMIT combo->activated(index);
    }
    static void Type(QLineEdit* edit, const char* text)
    {
        // Moving the focus here takes it from the field typed in before, as it would for a user.
        // setText sends textChanged but not textEdited.
        edit->setFocus();
        edit->setText(QString::fromUtf8(text));
    }
    // Matches from the start of the recorded call up to the comma after the property name. "Mode"
    // therefore finds "SetPropertyW(Mode, 4)" but not "SetPropertyW(AMode, 0)", and "Stop" would
    // not find "StopDelay".
    std::vector<std::string> SetCalls(const std::string& property) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : objects->log.calls)
            if (call.rfind("SetPropertyW(" + property + ",", 0) == 0)
                calls.push_back(call);
        return calls;
    }

    TempConfigFolder config;
    // The access hook hands out a pointer to this member, so a level set here takes effect the
    // next time a panel asks.
    TestAccessRights rights;
    qx::platform::MemoryProfile profile;
    PageFileManager fileManager;
    // Null until Bind has run, and SetCalls reads it without a check, so only tests that bind may
    // call SetCalls.
    std::unique_ptr<ScopedDbObjectLog> objects;
};

TEST_F(ConfigurationPanelTest, TheFirstPageFollowsTheAccessLevel)
{
    Bind();
    struct Case {
        int level;
        int tab;
    };
    for (const Case c : {Case{3, Panel::IDC_TAB_PRODUCT}, Case{1, Panel::IDC_TAB_HEAD}, Case{0, Panel::IDC_TAB_INFO}}) {
        // The level is set before the panel is built, because the tab is checked straight after
        // construction with no click in between.
        rights.SetLevel(c.level);
        Panel panel(Services());
        ASSERT_NE(nullptr, panel.GetActiveTab());
        EXPECT_EQ(QString::number(c.tab), panel.GetActiveTab()->objectName()) << "level " << c.level;
        // Both sides are booleans, so this also fails if the product page is current while another
        // tab is marked active.
        EXPECT_EQ(panel.GetCurrentPage() == &panel.GetProductPage(), c.tab == Panel::IDC_TAB_PRODUCT);
    }
}

// A job panel that counts the access-right refreshes it is asked for.
class CountingJobPanel final : public qx::test::JobPanelStub {
public:
    CountingJobPanel(QWidget* parent, int& applied) : m_window(parent), m_applied(applied) {}
    QWidget* GetWindow() override { return &m_window; }
    void ApplyAccessRights() override { ++m_applied; }

private:
    // A member with a Qt parent: its destructor takes it off the parent's list of children. The
    // panel must therefore go before the parent, which would otherwise try to delete the member
    // itself.
    QWidget m_window;
    // The count lives in the test, because the panel belongs to the operator page and the test has
    // no pointer to it.
    int& m_applied;
};

// The program page's change of access level reaches the job panel of the operator page
// the main window handed over; a panel handed none asks no operator page.
TEST_F(ConfigurationPanelTest, AChangeOfAccessLevelReachesTheOperatorPagesJobPanel)
{
    // Declared before the operator page, so it outlives the job panel that refers to it.
    int applied = 0;
    COperationBaseDialog operatorPage(Services(), nullptr, [&](QWidget* parent, const qx::shell::AppServices&) {
        return std::make_unique<CountingJobPanel>(parent, applied);
    });
    // This panel was given no operator page, so the refresh must do without one and leave the
    // count at 0.
    Panel alone(Services());
    alone.GetProgramPage().RefreshAccessRights();
    EXPECT_EQ(applied, 0);
    Panel panel(Services());
    // Counts how often the panel asks for the operator page, which has to be once for the one
    // refresh.
    int asked = 0;
    panel.SetOperatorPage([&] {
        ++asked;
        return &operatorPage;
    });
    panel.GetProgramPage().RefreshAccessRights();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(asked, 1);
}

TEST_F(ConfigurationPanelTest, OfflineDisablesTheDatabaseTabsWhateverTheRights)
{
    Bind();
    Panel panel(Services());
    const auto enabled = [&](int id) { return panel.GetDlgItem(id)->isEnabled(); };
    // Offline comes first, so the second pass also shows that going online enables the tabs again.
    for (const bool offline : {true, false}) {
        panel.SetOffline(offline);
        EXPECT_TRUE(panel.ApplyAccessRights()) << "the program tab's state";
        for (const int id : {Panel::IDC_TAB_PRODUCT, Panel::IDC_TAB_HEAD, Panel::IDC_TAB_SYSTEM})
            EXPECT_EQ(!offline, enabled(id)) << id << (offline ? " offline" : " online");
        EXPECT_TRUE(enabled(Panel::IDC_TAB_PROGRAM));
        EXPECT_TRUE(enabled(Panel::IDC_TAB_INFO));
    }
    // Online again but at level 1: the product tab stays disabled while the head tab is enabled,
    // so a tab needs both the connection and the right.
    rights.SetLevel(1);
    panel.SetOffline(false);
    panel.ApplyAccessRights();
    EXPECT_FALSE(enabled(Panel::IDC_TAB_PRODUCT)) << "the level still counts";
    EXPECT_TRUE(enabled(Panel::IDC_TAB_HEAD));
}

TEST_F(ConfigurationPanelTest, TabClicksNeedADatabaseControl)
{
    Panel panel(Services());  // no database bound
    // The page is remembered, not named, because the point is only that the three clicks leave it
    // unchanged. The access level is 3, so the rights do not stand in the way.
    CConfigurationPage* first = panel.GetCurrentPage();
    for (const int id : {Panel::IDC_TAB_PRODUCT, Panel::IDC_TAB_HEAD, Panel::IDC_TAB_INFO})
        panel.DispatchCommand(id);
    EXPECT_EQ(first, panel.GetCurrentPage());
    panel.DispatchCommand(Panel::IDC_TAB_SYSTEM);
    EXPECT_EQ(&panel.GetSystemPage(), panel.GetCurrentPage()) << "the system page needs none";
    panel.DispatchCommand(Panel::IDC_TAB_PROGRAM);
    EXPECT_EQ(&panel.GetProgramPage(), panel.GetCurrentPage());
}

TEST_F(ConfigurationPanelTest, RefreshAndReselectionLeaveEditsAlone)
{
    Bind();
    Panel panel(Services());
    Page& page = panel.GetProductPage();
    // Hidden: 1312 shows nothing.
    panel.OnShellMessage(1312, 0, 0);
    // A message to a hidden panel must neither show the page nor connect it to the database.
    EXPECT_FALSE(page.isVisible());
    EXPECT_FALSE(page.IsConnected());

    // Resizing to the same size marks the size as set by the caller, so show() does not adjust it
    // to the contents.
    panel.resize(panel.size());
    panel.show();
    ASSERT_TRUE(page.isVisible());
    ASSERT_TRUE(page.IsConnected());
    ASSERT_EQ("C1", page.GetEditedName());
    Type(page.Item<QLineEdit>(Page::IDC_START), "12");
    ASSERT_TRUE(page.HasChanges());
    panel.DispatchCommand(Panel::IDC_TAB_PRODUCT);
    EXPECT_TRUE(page.HasChanges()) << "clicking the current tab does nothing";
    EXPECT_EQ("12", qx::ui::ToUtf8(page.Item<QLineEdit>(Page::IDC_START)->text()));
    EXPECT_TRUE(Boxes().empty());

    // Shown: 1312 shows the page again, which offers the unsaved edit first.
    ModalHost::Expect(qx::ui::IDNO);
    panel.OnShellMessage(1312, 0, 0);
    EXPECT_EQ((std::vector<std::string>{Text(6300)}), Boxes());
    EXPECT_FALSE(page.HasChanges());
    EXPECT_NE("12", qx::ui::ToUtf8(page.Item<QLineEdit>(Page::IDC_START)->text())) << "discarded";
    panel.hide();
}

TEST_F(ConfigurationPanelTest, ClosingAsksAboutUnsavedProductEdits)
{
    Bind();
    Panel panel(Services());
    panel.show();
    Page& page = panel.GetProductPage();
    Type(page.Item<QLineEdit>(Page::IDC_START), "12");
    ASSERT_TRUE(page.HasChanges());
    // Answering No lets the panel close without storing the edit. Closing has its own question,
    // 6323, where showing the page again asks 6300.
    ModalHost::Expect(qx::ui::IDNO);
    EXPECT_TRUE(panel.QueryClose());
    EXPECT_EQ((std::vector<std::string>{Text(6323)}), Boxes());
    EXPECT_TRUE(SetCalls("StartDelay").empty()) << "nothing stored after No";

    // The system page refuses while the controller's key switch is closed, before the
    // product page is asked again.
    CConfigurationPropertiesDialog& system = panel.GetSystemPage();
    // The signal is sent by hand and the text in the field stays as it was; the page takes the
    // signal itself as a change.
    Q_EMIT system.Item<QLineEdit>(CConfigurationPropertiesDialog::IDC_NAME)->textEdited(QStringLiteral("X"));
    ASSERT_TRUE(system.HasChanges());
    // Together with the operable laser set next, being online is what makes the system page refuse
    // to store.
    Client().SetOnline(true);
    own->LaserStatus().SetLaserOperable(true);
    // Clears the log too, so the comparison below sees only the boxes of the second attempt.
    ModalHost::Reset();
    // Yes asks for the change to be stored, and OK then closes the message that refuses it.
    ModalHost::Expect(qx::ui::IDYES);
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_FALSE(panel.QueryClose());
    // Question 6323 is missing here, which shows that the refusal ended the closing before the
    // product page had its turn.
    EXPECT_EQ((std::vector<std::string>{Text(13321), Text(6325)}), Boxes());
    EXPECT_FALSE(system.HasChanges()) << "the page stays open with its change dropped";
    own->LaserStatus().SetLaserOperable(false);
    Client().SetOnline(false);
    // The earlier No let the panel close but did not drop the product edit, so hiding the panel
    // asks about it once more.
    ModalHost::Expect(qx::ui::IDNO);
    panel.hide();
}

TEST_F(ConfigurationPanelTest, Grab)
{
    Bind();
    Panel panel(Services());
    panel.resize(Panel::DluX(500), Panel::DluY(314));  // the main window's panel area
    panel.show();
    QImage image = SaveGrab(panel, "configuration_panel");
    // The geometry is relative to a tab's parent, so it fits the panel's picture because the tabs
    // sit directly on the panel.
    const auto centre = [&](int id) { return panel.GetDlgItem(id)->geometry().center(); };
    const QPoint active = centre(Panel::IDC_TAB_PRODUCT);
    const QPoint other = centre(Panel::IDC_TAB_SYSTEM);
    EXPECT_EQ((Rgb{160, 210, 160}), PixelAt(image, active.x(), active.y() - 3));
    EXPECT_EQ((Rgb{227, 227, 227}), PixelAt(image, other.x(), other.y() - 3));
    EXPECT_EQ("", ClippedTexts(panel));
    SaveGrab(panel.GetProductPage(), "configuration_product_page");
    panel.hide();
}

// --- the product page ------------------------------------------------------------------------------

TEST_F(ConfigurationPanelTest, StoringAConstantSpeedInInch)
{
    // The unit is written before the page is built, so the page starts out in inches.
    profile.WriteProfileInt("Unit", "Unit", 1);
    Bind();
    CDirtyFlags word;
    own->DirtyFlags().Register(&word);
    // The bits are cleared after registering, so the bit tested at the end can only come from the
    // store.
    word.Clear(0xFF);
    Page page(Services());
    page.show();
    ASSERT_TRUE(page.SelectProduct("C1"));
    // The list index is not the stored mode: index 0 is stored as mode 0, index 1 as mode 4 and
    // index 2 as mode 1.
    Choose(page.Item<QComboBox>(Page::IDC_MOVEMENT), 1);
    Type(page.Item<QLineEdit>(Page::IDC_SPEED), "100");
    // Drops the calls made while loading, so the checks below see only what applying wrote.
    objects->log.Clear();
    page.DispatchCommand(Page::IDC_APPLY);
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Mode, 4)"}), SetCalls("Mode"));
    // The typed inches are stored in micrometres: 100 times 25400 gives 2540000.
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Speed, 2540000.000000)"}), SetCalls("Speed"));
    for (const char* delay : {"StartDelay", "LockDelay", "StopDelay"})
        EXPECT_EQ((std::vector<std::string>{"SetPropertyW(" + std::string(delay) + ", 0.000000)"}), SetCalls(delay));
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Slip, 1.000000)"}), SetCalls("Slip"));
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(VMax, 10.000000)"}), SetCalls("VMax"));
    // The properties go into one object that is inserted once, not stored one at a time.
    EXPECT_EQ(1u, fileControl->Calls("InsertDbObjectW").size());
    EXPECT_EQ("4", ServerProperty(*fileControl, "Product", "C1", "Mode"));
    std::string mode;
    ASSERT_TRUE(dynamic_cast<CProductConf*>(local.GetEntry("Product", "C1"))->GetAttribute("Mode", mode));
    EXPECT_EQ("4", mode) << "the local copy too";
    // Calling front() on an empty vector is undefined, so this check has to stop the test first.
    ASSERT_FALSE(fileManager.calls.empty());
    EXPECT_EQ("OnObjectChanged(Product, C1)", fileManager.calls.front());
    EXPECT_TRUE(word.Test(0x40));
    EXPECT_FALSE(page.HasChanges());
    EXPECT_FALSE(page.GetDlgItem(Page::IDC_APPLY)->isEnabled());
    // The word is a local variable, so it has to leave the register before it goes out of scope.
    own->DirtyFlags().Unregister(&word);
    page.hide();
}

TEST_F(ConfigurationPanelTest, StoringWithoutMovementAndTheEncoderDirection)
{
    Bind();
    Page page(Services());
    page.show();
    ASSERT_TRUE(page.SelectProduct("C2"));
    Choose(page.Item<QComboBox>(Page::IDC_MOVEMENT), 2);
    // The direction belongs to the encoder movement, so that movement is chosen before the button
    // is clicked.
    page.Item<QRadioButton>(Page::IDC_ROTATION_2)->click();
    objects->log.Clear();
    page.DispatchCommand(Page::IDC_APPLY);
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Rotation, 2)"}), SetCalls("Rotation"));
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Mode, 1)"}), SetCalls("Mode"));

    // Carries on with the same page, so this also covers turning off a movement that has just been
    // stored.
    Choose(page.Item<QComboBox>(Page::IDC_MOVEMENT), 0);
    objects->log.Clear();
    page.DispatchCommand(Page::IDC_APPLY);
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(Mode, 0)"}), SetCalls("Mode"));
    // Without movement the three distances are written as zero, just as the three delays are for a
    // constant speed without any entered.
    for (const char* dist : {"StartDist", "LockDist", "StopDist"})
        EXPECT_EQ((std::vector<std::string>{"SetPropertyW(" + std::string(dist) + ", 0.000000)"}), SetCalls(dist));
    page.hide();
}

TEST_F(ConfigurationPanelTest, AnOutOfRangeSpeedIsRefusedAndThePageReloaded)
{
    Bind();
    Page page(Services());
    page.show();
    ASSERT_TRUE(page.SelectProduct("C1"));
    Choose(page.Item<QComboBox>(Page::IDC_MOVEMENT), 1);
    // One above the upper limit of 20000, the smallest whole number that must be refused.
    Type(page.Item<QLineEdit>(Page::IDC_SPEED), "20001");
    objects->log.Clear();
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_FALSE(page.StoreProduct());
    ASSERT_EQ(1u, Boxes().size());
    // The spaces around the zero matter: a bare "0" would also be found inside "20000".
    EXPECT_NE(std::string::npos, Boxes()[0].find(" 0 ")) << Boxes()[0];
    EXPECT_NE(std::string::npos, Boxes()[0].find("20000")) << Boxes()[0];
    EXPECT_TRUE(SetCalls("Speed").empty());
    // The reload drops the refused edit, so hiding the page below raises no question and no answer
    // is queued for it.
    EXPECT_EQ(0, page.GetMovementEntry()) << "reloaded: the stored configuration moves nothing";
    page.hide();
}

// "Übernehmen" and "Zurücksetzen" show a real change only: a text the number field refuses
// is replaced by the value loaded, which changes nothing, and so does the loaded value typed
// again; a change in another field stays one.
TEST_F(ConfigurationPanelTest, ARefusedTextRestoredIsNoChange)
{
    Bind();
    Page page(Services());
    page.show();
    struct Case {
        // Field ids with their texts, typed in this order; the same field may appear twice.
        std::vector<std::pair<int, const char*>> typed;
        bool changed;
        bool restored;  // the start delay shows the loaded value again
    };
    // A refused text falls back to the loaded value and not to the last good one: "12" followed by
    // "12x" ends at the loaded delay and counts as no change. "-0.0" equals the loaded angle as a
    // number. With 12 in the lock field, a refused start delay still leaves one real change.
    const Case cases[] = {
        {{{Page::IDC_START, "abc"}}, false, true},
        {{{Page::IDC_START, "12"}, {Page::IDC_START, "12x"}}, false, true},
        {{{Page::IDC_START, "0"}}, false, false},
        {{{Page::IDC_ANGLE, "-0.0"}}, false, false},
        {{{Page::IDC_START, "12"}}, true, false},
        {{{Page::IDC_LOCK, "12"}, {Page::IDC_START, "abc"}}, true, true},
        {{{Page::IDC_ANGLE, "-"}}, true, false},
    };
    for (const Case& c : cases) {
        // Selecting the product again loads the stored values, which removes the edit of the case
        // before.
        ASSERT_TRUE(page.SelectProduct("C1"));
        const std::string loaded = qx::ui::ToUtf8(page.Item<QLineEdit>(Page::IDC_START)->text());
        std::string trace;
        for (const auto& [id, text] : c.typed) {
            // Spells out the typing, so a failing case can be told from the others by its trace.
            trace += std::to_string(id) + ":" + text + " ";
            Type(page.Item<QLineEdit>(id), text);
        }
        SCOPED_TRACE(trace);
        EXPECT_EQ(c.changed, page.HasChanges());
        EXPECT_EQ(c.changed, page.GetDlgItem(Page::IDC_APPLY)->isEnabled());
        EXPECT_EQ(c.changed, page.GetDlgItem(Page::IDC_RESET)->isEnabled());
        if (c.restored) {
            EXPECT_EQ(loaded, qx::ui::ToUtf8(page.Item<QLineEdit>(Page::IDC_START)->text()));
        }
    }
    // The last case leaves a changed angle behind, so hiding the page asks once.
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
}

TEST_F(ConfigurationPanelTest, StoredTriggersShownAndReplaced)
{
    Bind();
    // A stop trigger "0" no stop list offers, a start trigger 2 on a board without it.
    for (const auto& [property, value] : std::vector<std::pair<std::string, std::string>>{
             {"AMode", "1"}, {"AInputChn", "1"}, {"SMode", "0"}, {"BMode", "5"}, {"BSlope", "1"}})
        ASSERT_TRUE(Client().SetProductConfigProperty("C2", property, value)) << property;
    Page page(Services());
    page.show();
    // One message for each of the two triggers that cannot be shown, start and stop.
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDOK);
    ASSERT_TRUE(page.SelectProduct("C2"));
    EXPECT_EQ((std::vector<std::string>{Text(6321), Text(6321)}), Boxes());
    EXPECT_EQ(Text(6312), qx::ui::ToUtf8(page.Item<QComboBox>(Page::IDC_START_TRIGGER)->currentText()));
    // No entry fits the stored stop trigger, so the list stands without a selection, while the
    // start trigger was replaced by an entry the board offers.
    EXPECT_EQ(-1, page.Item<QComboBox>(Page::IDC_STOP_TRIGGER)->currentIndex());
    EXPECT_EQ(Text(6313), qx::ui::ToUtf8(page.Item<QComboBox>(Page::IDC_FOLLOW_TRIGGER)->currentText()));
    // Nothing was typed. The replaced trigger alone counts as a change, so the user can store what
    // the page now shows.
    EXPECT_TRUE(page.HasChanges());
    EXPECT_TRUE(page.GetDlgItem(Page::IDC_APPLY)->isEnabled());
    objects->log.Clear();
    page.DispatchCommand(Page::IDC_APPLY);
    // With no selection the stop trigger is stored as 0 again, the value it already had. The start
    // trigger changes from mode 1 to 0, and the follow trigger keeps its mode 5.
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(SMode, 0)"}), SetCalls("SMode"));
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(SInputChn, 0)"}), SetCalls("SInputChn"));
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(AMode, 0)"}), SetCalls("AMode"));
    EXPECT_EQ((std::vector<std::string>{"SetPropertyW(BMode, 5)"}), SetCalls("BMode"));

    // Mode 6 is no mode: two messages, " Auto", changed.
    ASSERT_TRUE(Client().SetProductConfigProperty("C1", "AMode", "6"));
    ModalHost::Reset();
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDOK);
    ASSERT_TRUE(page.SelectProduct("C1"));
    // The first message is about the unknown mode, the second about the trigger that is then not
    // found in the list.
    EXPECT_EQ((std::vector<std::string>{Text(6304), Text(6321)}), Boxes());
    EXPECT_EQ(Text(6312), qx::ui::ToUtf8(page.Item<QComboBox>(Page::IDC_START_TRIGGER)->currentText()));
    EXPECT_TRUE(page.HasChanges());
    // Leaving without applying reloads, and asks the same again.
    ModalHost::Expect(qx::ui::IDNO);
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDOK);
    page.hide();
}

TEST_F(ConfigurationPanelTest, NoFollowTriggerHidesTheStopTrigger)
{
    Bind();
    Page page(Services());
    page.show();
    ASSERT_TRUE(page.SelectProduct("C1"));
    auto* follow = page.Item<QComboBox>(Page::IDC_FOLLOW_TRIGGER);
    // The entry is looked up by its text, so the test does not depend on its place in the list.
    Choose(follow, follow->findText(qx::ui::ToQString(Text(6311))));
    for (const int id : {6188, 6142, 6189, 6132, 6161})
        EXPECT_FALSE(page.GetDlgItem(id)->isVisible()) << id;
    // This control is checked for being disabled, not hidden, unlike the five above.
    EXPECT_FALSE(page.GetDlgItem(6141)->isEnabled());
    // Any real follow trigger has to bring the five controls back, so the hiding is not final.
    Choose(follow, 1);
    for (const int id : {6188, 6142, 6189, 6132, 6161})
        EXPECT_TRUE(page.GetDlgItem(id)->isVisible()) << id;
    ModalHost::Expect(qx::ui::IDNO);
    page.hide();
}

TEST_F(ConfigurationPanelTest, NewConfigurationsAreProposedAndNamed)
{
    Bind();
    Page page(Services());
    page.show();
    ASSERT_TRUE(page.SelectProduct("C1"));
    std::string proposed;
    // The proposed name is read while the dialog is shown, because its field is out of reach once
    // DoModal has returned.
    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      std::string text;
                                      FindControl<CFilteredEdit>(&shown, CNewProductDlg::IDC_NAME)->GetTextUtf8(text, false);
                                      proposed = text;
                                  }});
    page.DispatchCommand(Page::IDC_NEW);
    // A new configuration starts automatically, which every board offers: no question.
    EXPECT_EQ(Boxes(), std::vector<std::string>{"14CNewProductDlg"});
    EXPECT_EQ("Produkt neu 1", proposed);
    EXPECT_EQ("Produkt neu 1", page.GetEditedName());
    EXPECT_NE(nullptr, local.GetEntry("Product", "Produkt neu 1"));

    ModalHost::Expect(ModalAnswer{qx::ui::IDOK, {}, [&](QWidget& shown) {
                                      std::string text;
                                      auto* edit = FindControl<CFilteredEdit>(&shown, CNewProductDlg::IDC_NAME);
                                      edit->GetTextUtf8(text, false);
                                      proposed = text;
                                      // C2 already exists, so accepting this name leads to the
                                      // question about overwriting it.
                                      edit->SetTextUtf8("C2", false);
                                  }});
    // This answers the overwrite question, which comes after the name dialog has been accepted.
    ModalHost::Expect(qx::ui::IDCANCEL);
    page.DispatchCommand(Page::IDC_NEW);
    // The number moves on to 2 because "Produkt neu 1" was stored by the first round.
    EXPECT_EQ("Produkt neu 2", proposed);
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("Produkterfassung C2 existiert bereits.\n Überschreiben ?", Boxes().back());
    EXPECT_EQ("Produkt neu 1", page.GetEditedName()) << "Cancel ends it";
    page.hide();
}

// The laser control: counts the stops (its member 3).
class CountingLaser final : public Dispatch {
public:
    // Every call succeeds and answers true, so the status object never meets a failure here. Only
    // member 3 is counted, and the result pointer may be null.
    HRESULT Invoke(DispId id, uint16_t, std::span<Variant>, Variant* result) override
    {
        if (id == 3)
            ++stops;
        if (result)
            *result = Variant::FromBool(true);
        return S_OK;
    }
    int stops = 0;
};

TEST_F(ConfigurationPanelTest, ApplyingTheConfigurationOfTheJobBeingMarkedAsksFirst)
{
    Bind();
    auto laser = MakeRef<CountingLaser>();
    DispatchDriver laserDriver;
    laserDriver.AttachDispatch(DispatchPtr(laser.Get()));
    CLaserStatus& status = own->LaserStatus();
    status.SetLaserControl(&laserDriver);
    // The question needs all of this together: marking active, the client online and the marked
    // job using the product being applied.
    status.SetMarkingActive(true);
    Client().SetActualJobName("J1");  // its configuration is C1
    Page page(Services());
    page.show();
    ASSERT_TRUE(page.SelectProduct("C1"));
    Client().SetOnline(true);
    struct Case {
        int answer;
        int stops;
        bool stored;
    };
    // Cancel must neither stop the laser nor store anything. OK stops it exactly once and then
    // stores.
    for (const Case c : {Case{qx::ui::IDCANCEL, 0, false}, Case{qx::ui::IDOK, 1, true}}) {
        Type(page.Item<QLineEdit>(Page::IDC_START), "12");
        // The call log, the box log and the stop count are all cleared, so the second answer is
        // judged on its own.
        objects->log.Clear();
        ModalHost::Reset();
        laser->stops = 0;
        ModalHost::Expect(c.answer);
        page.DispatchCommand(Page::IDC_APPLY);
        ASSERT_EQ(1u, ModalHost::Log().size());
        EXPECT_EQ(ModalKind::Dialog, ModalHost::Log()[0].kind);
        EXPECT_EQ(c.stops, laser->stops);
        EXPECT_EQ(c.stored, !SetCalls("StartDelay").empty()) << "answer " << c.answer;
    }
    // Another configuration than the marked job's is applied without asking.
    ModalHost::Reset();
    ASSERT_TRUE(page.SelectProduct("C2"));
    Type(page.Item<QLineEdit>(Page::IDC_START), "3");
    page.DispatchCommand(Page::IDC_APPLY);
    // Marking is still active and the client still online, so only the different product explains
    // the missing question.
    EXPECT_TRUE(ModalHost::Log().empty());
    Client().SetOnline(false);
    // The status object outlives the local driver, so its pointer is cleared before the driver
    // goes out of scope.
    status.SetLaserControl(nullptr);
    page.hide();
}

TEST(NewProductDlg, RefusesEmptyAndLongNames)
{
    // This test has no fixture to clear the modal host, so it does so itself, here and after each
    // case.
    ModalHost::Reset();
    struct Case {
        std::string name;
        std::string message;
    };
    // A name of blanks alone counts as empty, and 30 characters are over the limit.
    for (const Case& c : {Case{"  ", Text(7301)}, Case{std::string(30, 'a'), Text(7426)}}) {
        const qx::UiHooks hooks;
        CNewProductDlg dialog(hooks, "x");
        // The -1 would apply only if the dialog were still open after the callback. Button 2 has
        // closed it by then, so DoModal returns IDCANCEL.
        ModalHost::Expect(ModalAnswer{-1, {}, [&](QWidget& shown) {
                                          FindControl<CFilteredEdit>(&shown, CNewProductDlg::IDC_NAME)
                                              ->SetTextUtf8(c.name, false);
                                          // Queued inside the callback, so it answers the message
                                          // box raised by the OK click on the next line.
                                          ModalHost::Expect(qx::ui::IDOK);
                                          FindControl<QAbstractButton>(&shown, 1)->click();
                                          EXPECT_TRUE(shown.isVisible()) << "stays open";
                                          FindControl<QAbstractButton>(&shown, 2)->click();
                                      }});
        EXPECT_EQ(qx::ui::IDCANCEL, dialog.DoModal());
        ASSERT_FALSE(ModalHost::Log().empty());
        EXPECT_EQ(c.message, ModalHost::Log().back().text);
        ModalHost::Reset();
    }
}

// The illustrations of the distances, the angle and the encoder's direction show drawings,
// each as big as its place, while their movement shows them.
TEST_F(ConfigurationPanelTest, TheProductPageShowsItsIllustrations)
{
    Bind();
    Page page(Services());
    page.show();
    ASSERT_TRUE(page.SelectProduct("C2"));
    Choose(page.Item<QComboBox>(Page::IDC_MOVEMENT), 2);  // the encoder: every picture shown
    // Converting to a fixed 32-bit format gives the pixel loop the same colour layout whatever
    // format the grab came in.
    const QImage grab = SaveGrab(page, "configuration_product_illustrations").convertToFormat(QImage::Format_RGB32);
    for (const int id : {6173, 6190, 6138, 6183, 6184, 6185}) {
        SCOPED_TRACE(id);
        auto* picture = page.Item<QLabel>(id);
        ASSERT_NE(nullptr, picture);
        ASSERT_TRUE(picture->isVisible());
        ASSERT_FALSE(picture->pixmap().isNull());
        // The drawing is made at the size of its place, so the label neither crops it nor leaves a
        // margin.
        EXPECT_EQ(picture->contentsRect().size(), picture->pixmap().size());
        // Line drawing: dark strokes on the page's ground inside the picture's place.
        const QRect place = picture->geometry();
        int dark = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, so the
        // loops include them.
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                dark += qGray(grab.pixel(x, y)) < 80 ? 1 : 0;
        // Asks for more dark pixels than one full row holds: a place 60 pixels wide needs at least
        // 61. A single horizontal line one pixel thick is not enough.
        EXPECT_GT(dark, place.width());
    }
    EXPECT_EQ(std::vector<std::string>{}, qx::test::WindowFaults(page, qx::test::kCheckPlacement));
    ModalHost::Expect(qx::ui::IDNO);  // the movement chosen is not kept
    page.hide();
}

}  // namespace
}  // namespace qx::test

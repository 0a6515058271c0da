/*
 * Drives the password dialog, the change-password dialog and the password edit as real widgets and
 * checks what they show, what they return and what they do to the access rights. A dialog case
 * first queues an answer with ModalHost::Expect and then calls DoModal; the callback in the answer
 * works on the open dialog. The answer's code becomes the result only if the callback leaves the
 * dialog open, so a case that queues IDCANCEL and gets IDOK knows that the dialog ended itself.
 * Message boxes are answered through the same Expect, queued just before the press that raises
 * them. The dialog cases share a fixture whose rights live in a temporary configuration folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/UiHooks.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/access/CChangePassDlg.h"
#include "app/ui/access/CPasswordDlg.h"
#include "app/ui/access/CPasswordEditCtrl.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlMessages.h"
#include "core/persist/CQxConfig.h"
#include "platform/instance/InstanceRegistry.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/app/ui/access/AccessTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::FindControl;
using qx::ui::IDCANCEL;
using qx::ui::IDOK;
using qx::ui::ModalAnswer;
using qx::ui::ModalHost;
using qx::ui::ModalKind;

namespace {

// The instance registry of this test program in a folder of its own: the dialogs enter
// the process once and keep the entry until it ends. Made when the cases start, not when the
// program is loaded: the cases of a program may be forked from one loaded process.
class RuntimeFolder : public testing::Environment {
public:
    void SetUp() override
    {
        m_dir = std::make_unique<qx::test::TempDir>();
        // The last argument overwrites a value inherited from the session. Otherwise another
        // running instance could be found in the user's own folder, and the checks for exactly one
        // instance would fail.
        setenv("XDG_RUNTIME_DIR", m_dir->path().c_str(), 1);
    }
    // The registry entry outlives the single case, so the folder is let go of only after the last
    // one and not by a fixture.
    void TearDown() override { m_dir.reset(); }

private:
    // A pointer, because the environment object itself is built during static initialization,
    // while the folder may only be made in SetUp.
    std::unique_ptr<qx::test::TempDir> m_dir;
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// only to make the registration run before main.
[[maybe_unused]] testing::Environment* const g_runtimeFolder = testing::AddGlobalTestEnvironment(new RuntimeFolder);

std::string Text(int id)
{
    return qx::platform::TextCatalog::Instance().GetText(id);
}

// Buttons go by number: 1 is OK and 2 is Cancel in both dialogs. A failed ASSERT leaves only this
// helper, and the calling case carries on.
void Press(QWidget& dialog, int id)
{
    QPushButton* button = FindControl<QPushButton>(&dialog, id);
    ASSERT_NE(nullptr, button);
    button->click();
}

// Types into the password edit as the user would.
void TypePassword(QWidget& dialog, const char* text)
{
    auto* edit = FindControl<CPasswordEditCtrl>(&dialog, CPasswordDlg::IDC_PASSWORD);
    ASSERT_NE(nullptr, edit);
    // A case may type twice into the same dialog; without clearing, the second password could be
    // appended to the first.
    edit->clear();
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// Waits, with the event loop running, until the dialog has gone; the milliseconds.
qint64 WaitUntilClosed(QWidget& dialog, int limitMs)
{
    // Events are handled in slices of 10 ms, so the result can overshoot the closing by about one
    // slice. If the dialog never closes, the loop gives up at the limit instead of hanging, and
    // the caller has to check the visibility itself.
    QElapsedTimer clock;
    clock.start();
    while (dialog.isVisible() && clock.elapsed() < limitMs)
        qx::test::ProcessEvents(10);
    return clock.elapsed();
}

// Gives each case its own rights, configuration folder and hooks. The rights are not loaded by the
// constructor: a case calls Load first, with an XML if it needs other settings than the built-in
// ones.
class PasswordDialogs : public testing::Test {
protected:
    PasswordDialogs()
    {
        // Code that asks the hooks for the rights gets the same object that the cases pass to the
        // dialogs. The lambda holds this fixture's address, so it must not be called after the
        // case.
        qx::UiHooks::Instance().accessRights = [this] { return &rights; };
    }

    // With null no file is written, and in a fresh folder the rights then start from their
    // defaults: "6262" opens level 1, "9595" level 2 and "7093" level 3. A file written by an
    // earlier call stays, so null does not bring the defaults back.
    void Load(const char* rightsXml = nullptr)
    {
        if (rightsXml)
            folder.WriteRights(rightsXml);
        rights.Load();
    }

    qx::test::ScopedUiHooks hooks;
    // Must stand before the rights and the configuration: it points XDG_CONFIG_HOME at the
    // temporary folder, and members are built in the order of declaration and destroyed in
    // reverse.
    qx::test::TempConfigFolder folder;
    qx::test::TestAccessRights rights;
    const CQxConfig config;
};

TEST_F(PasswordDialogs, OpeningThePasswordDialog)
{
    Load();
    CPasswordDlg dialog(config, rights);
    ModalHost::Expect(
        ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                        EXPECT_EQ("Quorvantix", shown.windowTitle().toStdString());
                        EXPECT_EQ("OK", FindControl<QPushButton>(&shown, 1)->text().toStdString());
                        EXPECT_EQ("Abbrechen", FindControl<QPushButton>(&shown, 2)->text().toStdString());
                        EXPECT_EQ("Bitte Passwort eingeben",
                                  FindControl<QLabel>(&shown, CPasswordDlg::IDC_PROMPT)->text().toStdString());
                        EXPECT_EQ(FindControl<QWidget>(&shown, CPasswordDlg::IDC_PASSWORD), shown.focusWidget());
                        EXPECT_EQ(QLineEdit::Password,
                                  FindControl<CPasswordEditCtrl>(&shown, CPasswordDlg::IDC_PASSWORD)->echoMode());
                        const auto instances = qx::platform::FindInstances();
                        // ASSERT rather than EXPECT, since front() on an empty list would be
                        // undefined. Inside the lambda it ends only the callback.
                        ASSERT_EQ(1u, instances.size());
                        EXPECT_EQ(::getpid(), instances.front().pid);
                        qx::test::SaveGrab(shown, "password_dialog");
                    }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    EXPECT_EQ(ModalKind::Dialog, ModalHost::Log().front().kind);
    EXPECT_EQ("Quorvantix", ModalHost::Log().front().caption);

    // A second dialog enters nothing more.
    CPasswordDlg second(config, rights);
    ModalHost::Expect(IDCANCEL);
    EXPECT_EQ(IDCANCEL, second.DoModal());
    const auto instances = qx::platform::FindInstances();
    ASSERT_EQ(1u, instances.size());
    EXPECT_EQ(::getpid(), instances.front().pid);
}

TEST_F(PasswordDialogs, AWrongPasswordKeepsTheDialogOpen)
{
    Load();
    CPasswordDlg dialog(config, rights);
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                                      TypePassword(shown, "x");
                                      // Queued before the press because the message box runs
                                      // inside the click, which returns only when the box has been
                                      // answered.
                                      ModalHost::Expect(IDOK);
                                      Press(shown, 1);
                                      EXPECT_TRUE(shown.isVisible());
                                      EXPECT_EQ(std::vector<std::string>{"Sie haben ein falsches Passwort eingegeben!"},
                                                qx::test::MessageBoxTexts());
                                  }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // Nobody logged in here: 2 is the level that loading without a rights file leaves.
    EXPECT_EQ(2, rights.GetLevel()) << "Cancel changes nothing";
    // Ties the catalogue id to the wording checked above, so that other cases can compare by id
    // alone.
    EXPECT_EQ(Text(7388), qx::test::MessageBoxTexts().front());
}

TEST_F(PasswordDialogs, ALogInShowsTheLevelAndEndsByItself)
{
    Load();
    // Moves the level to 1 first. Loading already leaves level 2, so without this the final check
    // for 2 would hold even if the dialog logged nobody in.
    rights.Login("6262");
    CPasswordDlg dialog(config, rights);
    qint64 shownFor = 0;
    ModalHost::Expect(
        ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                        TypePassword(shown, "9595");
                        qx::test::SaveGrab(shown, "password_dialog_typed");
                        QTest::keyClick(FindControl<QWidget>(&shown, CPasswordDlg::IDC_PASSWORD), Qt::Key_Return);
                        auto* prompt = FindControl<QLabel>(&shown, CPasswordDlg::IDC_PROMPT);
                        EXPECT_EQ("Ihre Zugangsebene ist 2", prompt->text().toStdString());
                        EXPECT_EQ(QRect(60, 30, 120, 25), prompt->geometry());
                        for (const int id : {CPasswordDlg::IDC_PASSWORD, 1, 2})
                            EXPECT_FALSE(FindControl<QWidget>(&shown, id)->isVisible()) << id;
                        EXPECT_TRUE(shown.isVisible());
                        // Escape neither ends it early nor changes its result.
                        QTest::keyClick(&shown, Qt::Key_Escape);
                        EXPECT_TRUE(shown.isVisible());
                        // The event loop runs: the level is painted.
                        qx::test::ProcessEvents(50);
                        const QImage grab = qx::test::SaveGrab(shown, "password_dialog_level");
                        int dark = 0;
                        // The loops cover exactly the prompt's rectangle checked above: x 60 to
                        // 179 and y 30 to 54. Whoever moves the prompt has to change both.
                        for (int y = 30; y < 55; ++y)
                            for (int x = 60; x < 180; ++x) {
                                const qx::test::Rgb c = qx::test::PixelAt(grab, x, y);
                                // A pixel counts as dark when all three channels are below 90; the
                                // condition adds 0 or 1.
                                dark += c.r < 90 && c.g < 90 && c.b < 90;
                            }
                        EXPECT_GT(dark, 20);
                        EXPECT_EQ(0, qx::test::CountNear(grab, QRect(0, 0, 60, grab.height()), 0, 0, 0, 90))
                            << "nothing dark left of the text: edit and buttons are gone";
                        // This case runs on the real clock. The limit of 10 seconds only keeps a
                        // dialog that never closes from blocking the program.
                        shownFor = WaitUntilClosed(shown, 10000);
                        EXPECT_FALSE(shown.isVisible());
                    }});
    EXPECT_EQ(IDOK, dialog.DoModal());
    // The measurement starts after the 50 ms of event handling and the image checks, so it falls
    // short of the full display time. The bound is the shortest time the next case allows, 1000
    // ms, less 60 ms of tolerance.
    EXPECT_GE(shownFor, 1000 - 60);
    EXPECT_EQ(2, rights.GetLevel());
    EXPECT_TRUE(qx::test::MessageBoxTexts().empty());
}

TEST_F(PasswordDialogs, TheLevelShowsOneAndAHalfSeconds)
{
    Load();
    // Time moves only through Advance, which makes the limit exact to the millisecond without any
    // waiting.
    qx::test::ManualTimers timers;
    CPasswordDlg dialog(config, rights);
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                                      TypePassword(shown, "7093");
                                      Press(shown, 1);
                                      EXPECT_TRUE(dialog.IsShowingLevel());
                                      EXPECT_TRUE(timers.IsRunning(dialog, 1));
                                      timers.Advance(CPasswordDlg::kLevelDisplayMs - 1);
                                      EXPECT_TRUE(shown.isVisible());
                                      // The button is hidden by now, but click() works on hidden
                                      // buttons too. A second OK must not start the display time
                                      // again: if it did, the single millisecond that follows
                                      // would not close the dialog.
                                      Press(shown, 1);
                                      timers.Advance(1);
                                      EXPECT_FALSE(shown.isVisible());
                                      EXPECT_FALSE(timers.IsRunning(dialog, 1));
                                  }});
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(3, rights.GetLevel());
    // The display time may be tuned within these limits. The real-time case before this one relies
    // on the lower one.
    EXPECT_GE(CPasswordDlg::kLevelDisplayMs, 1000);
    EXPECT_LE(CPasswordDlg::kLevelDisplayMs, 2000);
}

// In this mode only the service code "6417" is accepted. "7093", which would log in at level 3
// otherwise, is refused with the wrong-password message, and the right code closes the dialog at
// once without showing a level.
TEST_F(PasswordDialogs, ServiceCodeMode)
{
    Load();
    // Level 1 differs from the 2 left by loading and from the 3 that "7093" would give, so an
    // unwanted login would show.
    rights.Login("6262");
    CPasswordDlg dialog(config, rights);
    dialog.SetServiceCodeMode(true);
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                                      TypePassword(shown, "7093");
                                      ModalHost::Expect(IDOK);
                                      Press(shown, 1);
                                      EXPECT_TRUE(shown.isVisible());
                                      TypePassword(shown, "6417");
                                      Press(shown, 1);
                                      EXPECT_FALSE(shown.isVisible());
                                  }});
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(std::vector<std::string>{Text(7388)}, qx::test::MessageBoxTexts());
    EXPECT_EQ(1, rights.GetLevel()) << "the level stays";

    // Drops the message logged in the first half; the check for no messages at the end would fail
    // otherwise.
    ModalHost::Reset();
    CPasswordDlg cancelled(config, rights);
    cancelled.SetServiceCodeMode(true);
    // The right code is typed but not confirmed, so the result is still that of Cancel.
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) { TypePassword(shown, "6417"); }});
    EXPECT_EQ(IDCANCEL, cancelled.DoModal());
    EXPECT_EQ(1, rights.GetLevel());
    EXPECT_TRUE(qx::test::MessageBoxTexts().empty());
}

std::vector<std::string> LevelEntries(QWidget& dialog)
{
    auto* box = FindControl<CUnicodeComboboxEx>(&dialog, CChangePassDlg::IDC_LEVEL);
    std::vector<std::string> entries;
    for (int i = 0; i < box->count(); ++i)
        entries.push_back(box->itemText(i).toStdString());
    return entries;
}

// Sets the texts directly, without key events. The level selection is left alone, so the
// preselected first entry applies unless the case picks another.
void EnterNewPassword(QWidget& dialog, const char* password, const char* repetition)
{
    FindControl<QLineEdit>(&dialog, CChangePassDlg::IDC_PASSWORD)->setText(QString::fromUtf8(password));
    FindControl<QLineEdit>(&dialog, CChangePassDlg::IDC_REPETITION)->setText(QString::fromUtf8(repetition));
}

// Levels 1 and 2 are offered by default. The Password setting of level 0 and the EditPassword
// setting of level 3 add those two, and the entries stay in ascending order.
TEST_F(PasswordDialogs, TheChangeDialogOffersTheLevels)
{
    struct Case {
        const char* xml;
        std::vector<std::string> entries;
    };
    // The case without XML has to come first: the file written for the second stays in the folder
    // and would be loaded for a null case after it.
    const Case cases[] = {
        {nullptr, {"Ebene 1", "Ebene 2"}},
        {"<AccessRights><Level0><Password>true</Password></Level0><Level3><EditPassword>true</EditPassword>"
         "</Level3></AccessRights>",
         {"Ebene 0", "Ebene 1", "Ebene 2", "Ebene 3"}},
    };
    for (const Case& c : cases) {
        Load(c.xml);
        CChangePassDlg dialog(rights);
        ModalHost::Expect(
            ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                            EXPECT_EQ("Passwort ändern", shown.windowTitle().toStdString());
                            EXPECT_EQ(c.entries, LevelEntries(shown));
                            auto* box = FindControl<CUnicodeComboboxEx>(&shown, CChangePassDlg::IDC_LEVEL);
                            // The index is a position in the list and not a level: 0 stands for
                            // "Ebene 1" in the first case and for "Ebene 0" in the second.
                            EXPECT_EQ(0, box->currentIndex());
                            EXPECT_EQ(box, shown.focusWidget());
                            for (const int id : {CChangePassDlg::IDC_PASSWORD, CChangePassDlg::IDC_REPETITION})
                                EXPECT_EQ(QLineEdit::Password, FindControl<QLineEdit>(&shown, id)->echoMode());
                            EXPECT_EQ("Zugangsebene", FindControl<QLabel>(&shown, 7158)->text().toStdString());
                            EXPECT_EQ("Passwort", FindControl<QLabel>(&shown, 7160)->text().toStdString());
                            EXPECT_EQ("Passwort wiederholen", FindControl<QLabel>(&shown, 7161)->text().toStdString());
                            EXPECT_EQ("Abbrechen", FindControl<QPushButton>(&shown, 2)->text().toStdString());
                            if (c.entries.size() == 4)
                                qx::test::SaveGrab(shown, "change_password_dialog");
                        }});
        EXPECT_EQ(IDCANCEL, dialog.DoModal());
    }
}

TEST_F(PasswordDialogs, RefusedNewPasswordsKeepTheDialogOpen)
{
    Load();
    struct Case {
        const char* password;
        const char* repetition;
        int message;
    };
    // The last pair differs only in case and must count as a mismatch. The empty pair and the
    // pairs with a hyphen or a space match, so they get past the comparison and fail on their
    // content.
    const Case cases[] = {
        {"ab1", "ab2", 7383}, {"", "", 7384}, {"ab-1", "ab-1", 7387}, {"a b", "a b", 7387}, {"Ab9", "ab9", 7383},
    };
    CChangePassDlg dialog(rights);
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                                      for (const Case& c : cases) {
                                          SCOPED_TRACE(c.password);
                                          // Clears the messages of the previous pair while the
                                          // dialog stays open, so that each pass sees exactly one.
                                          ModalHost::Reset();
                                          EnterNewPassword(shown, c.password, c.repetition);
                                          ModalHost::Expect(IDOK);
                                          Press(shown, 1);
                                          EXPECT_TRUE(shown.isVisible());
                                          EXPECT_EQ(std::vector<std::string>{Text(c.message)},
                                                    qx::test::MessageBoxTexts());
                                      }
                                  }});
    EXPECT_EQ(IDCANCEL, dialog.DoModal());
    // The old password still opens level 1, so no refused pair was stored.
    EXPECT_EQ(1, rights.GetLevelForPassword("6262"));
    EXPECT_EQ("Die Passwörter stimmen nicht überein!", Text(7383));
    EXPECT_EQ("Es muss ein Passwort eingegeben werden!", Text(7384));
    EXPECT_EQ("Das Passwort darf nur Buchstaben und Ziffern enthalten!", Text(7387));
}

TEST_F(PasswordDialogs, ANewPasswordForTheFirstLevel)
{
    Load();
    CChangePassDlg dialog(rights);
    ModalHost::Expect(ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                                      EnterNewPassword(shown, "Abc9", "Abc9");
                                      // Success is reported in a message box too, which needs its
                                      // answer before the dialog can close.
                                      ModalHost::Expect(IDOK);
                                      Press(shown, 1);
                                      EXPECT_FALSE(shown.isVisible());
                                  }});
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(std::vector<std::string>{"Passwort erfolgreich geändert"}, qx::test::MessageBoxTexts());
    EXPECT_EQ(1, rights.GetLevelForPassword("Abc9"));
    // -1 means that the password opens no level: the new one replaces the old one instead of
    // joining it.
    EXPECT_EQ(-1, rights.GetLevelForPassword("6262"));
    // A second object reads the same configuration folder, which proves that the change reached
    // the file and not just the memory.
    qx::test::TestAccessRights reloaded;
    reloaded.Load();
    EXPECT_EQ(1, reloaded.GetLevelForPassword("Abc9"));

    // Letters of any script count.
    EXPECT_TRUE(CChangePassDlg::IsValidPassword("Pässwort7"));
    EXPECT_FALSE(CChangePassDlg::IsValidPassword("Pass_wort"));
}

TEST_F(PasswordDialogs, AFileThatCannotBeWrittenIsReported)
{
    Load();
    // Set after loading, so that only the password change meets the failure.
    rights.failWrites = true;
    CChangePassDlg dialog(rights);
    ModalHost::Expect(
        ModalAnswer{IDCANCEL, {}, [&](QWidget& shown) {
                        // Without a rights file the list starts at "Ebene 1", so index 1 picks
                        // level 2.
                        FindControl<CUnicodeComboboxEx>(&shown, CChangePassDlg::IDC_LEVEL)->setCurrentIndex(1);
                        EnterNewPassword(shown, "Zwei2", "Zwei2");
                        ModalHost::Expect(IDOK);
                        Press(shown, 1);
                    }});
    // A failed write does not keep the dialog open. The error is shown, the dialog ends with OK,
    // and the new password applies in memory.
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(std::vector<std::string>{"Unbekannter Fehler ist aufgetreten!"}, qx::test::MessageBoxTexts());
    EXPECT_EQ(2, rights.GetLevelForPassword("Zwei2")) << "for the running program";
}

TEST(PasswordEdit, TextInUtf8)
{
    CPasswordEditCtrl edit;
    std::string text;
    // The return value tells whether there is any text; an empty edit gives false and an empty
    // string.
    EXPECT_FALSE(edit.GetTextUtf8(text));
    EXPECT_EQ("", text);
    edit.SetTextUtf8("Pässwort");
    // By now the edit asks for change notifications. One that has only been given text with
    // setText does not, as the next case shows.
    EXPECT_EQ(CPasswordEditCtrl::ENM_CHANGE, edit.GetEventMask());
    EXPECT_TRUE(edit.GetTextUtf8(text));
    EXPECT_EQ("Pässwort", text);
    // The edit has a single line: the text is cut at the first line break.
    edit.SetTextUtf8("erste\nzweite");
    edit.GetTextUtf8(text);
    EXPECT_EQ("erste", text);
    EXPECT_EQ(QLineEdit::Password, edit.echoMode());

    // The hexadecimal mode of the component edits.
    edit.SetTextUtf8("a1b");
    // Switching the mode on also converts the text already there: "a1b" becomes "A1", in upper
    // case and without its third digit, although b is a hexadecimal digit.
    edit.SetHexOnly(true);
    edit.GetTextUtf8(text);
    EXPECT_EQ("A1", text);
    edit.clear();
    // Typed text follows the same rule: f is turned into F and z is refused.
    QTest::keyClicks(&edit, "0fz");
    edit.GetTextUtf8(text);
    EXPECT_EQ("0F", text);
    // Switching the mode off leaves the converted text as it is and lifts the limits: z is now
    // taken as a third character and keeps its lower case.
    edit.SetHexOnly(false);
    QTest::keyClicks(&edit, "z");
    edit.GetTextUtf8(text);
    EXPECT_EQ("0Fz", text);
}

TEST(PasswordEdit, ChangesReachTheDialog)
{
    struct Dialog : CUnicodeDialog {
        std::vector<int> notified;
        bool OnControlNotify(int id, int code) override
        {
            // Other codes are not recorded, so the list holds one entry for each text change
            // reported.
            if (code == qx::appui::EN_CHANGE)
                notified.push_back(id);
            return true;
        }
    } dialog;
    auto* edit = new CPasswordEditCtrl;
    dialog.Place(edit, 7153, 5, 5, 80, 12);
    edit->setText("a");
    EXPECT_TRUE(dialog.notified.empty()) << "no change notifications asked";
    edit->SetEventMask(CPasswordEditCtrl::ENM_CHANGE);
    // One key must give exactly one notification, carrying the id under which the edit was placed.
    QTest::keyClicks(edit, "b");
    EXPECT_EQ(std::vector<int>{7153}, dialog.notified);
}

TEST(PasswordEdit, TheKeyboardInPasswordMode)
{
    qx::test::ScopedUiHooks hooks;
    bool softkey = false;
    // The flag is captured by reference, so the case can switch the on-screen keyboard on later
    // without building the dialog again.
    qx::UiHooks::Instance().softkeyEnabled = [&] { return softkey; };
    qx::test::RecordingKeyboard keyboard;
    keyboard.accepted = u"Gehëim";
    const CQxConfig config;
    CAccessRights rights(config);
    CPasswordDlg dialog(config, rights);
    auto* edit = dialog.Item<CPasswordEditCtrl>(CPasswordDlg::IDC_PASSWORD);
    ASSERT_NE(nullptr, edit);
    edit->SetTextUtf8("alt");
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(keyboard.calls.empty());

    softkey = true;
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // The exact order matters: the parameters are set before the keyboard is shown, the current
    // text "alt" is handed over as its start value, and the result is asked for twice, first
    // without a buffer and then with one.
    const std::vector<std::string> expected = {
        "CreateKeyboard",
        "SetKBParam(16,65280)",
        "SetKBParam(17,-67108864)",
        "SetKBParam(18,1)",
        "ShowKeyboard(2,600,alt,null,null)",
        "GetKeyboardText(null)",
        "GetKeyboardText(buffer)",
        "DestroyKeyboard",
    };
    EXPECT_EQ(expected, keyboard.calls);
    std::string text;
    edit->GetTextUtf8(text);
    EXPECT_EQ("Gehëim", text);

    // Cancelled: the text stays.
    keyboard.calls.clear();
    keyboard.result = 2;
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    edit->GetTextUtf8(text);
    EXPECT_EQ("Gehëim", text);
    // The keyboard is destroyed after a cancel as well, not only when a text was accepted.
    EXPECT_EQ("DestroyKeyboard", keyboard.calls.back());
}

}  // namespace

/*
 * Checks that a double-click on an edit opens the on-screen keyboard, and what the edit does with
 * the answer. Most tests put a RecordingKeyboard in the keyboard's place: it logs each call as
 * text and answers with the result and text the test has set. The last two tests open the real
 * CKeypadDlg instead and tap its keys through an answer queued at ModalHost. EditDialog supplies a
 * second control, so that the move of the focus after the keyboard closes can be seen.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "app/ui/UiHooks.h"
#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/KeyboardExports.h"
#include "platform/sys/MemoryProfile.h"
#include "uikit/IdDialog.h"
#include "tests/app/ui/AppUiTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::RecordingKeyboard;

namespace {

// A dialog with the edit under test (id 100) and the next control (101).
struct EditDialog {
    // Places the edit and its neighbour, then waits until the window is active, since a widget
    // gets the keyboard focus only in an active window. Without the wait the checks on focusWidget
    // and on the focus events would depend on timing.
    template <class Edit>
    Edit* Add(Edit* edit)
    {
        dialog.Place(edit, 100, 5, 5, 100, 12);
        dialog.Place(next, 101, 5, 25, 100, 12);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        return edit;
    }
    qx::ui::IdDialog dialog;
    QLineEdit* next = new QLineEdit;
};

// Edits built on a scroll area get their mouse events through the viewport, so callers pass
// edit->viewport() for those and the widget itself for line edits.
void DoubleClick(QWidget* target)
{
    QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
}

}  // namespace

TEST(EditKeyboard, DecimalKeyboardOfAFilteredEdit)
{
    RecordingKeyboard keyboard;
    EditDialog d;
    auto* edit = d.Add(new CFilteredEdit);
    edit->SetTextW(u"12", false);
    edit->EnableOnScreenKeyboard(true);
    edit->SetOnScreenKeyboard(u"Wert", 101, 5, 0x08000000);
    DoubleClick(edit->viewport());
    // The settings go in between creating and showing the keyboard. The text is then fetched in
    // two calls, first without a buffer and then with one, and the keyboard is destroyed last,
    // after the text has been copied. 134217728 is the position 0x08000000 given above.
    const std::vector<std::string> expected = {
        "CreateKeyboard",
        "SetKBParam(16,65280)",
        "SetKBCustomKey(-288,-,-)",
        "SetKBCustomKey(-289,.,.)",
        "SetKBParam(0,130)",
        "SetKBParam(2,70)",
        "SetKBParam(17,134217728)",
        "ShowKeyboard(5,0,12,Wert,null)",
        "GetKeyboardText(null)",
        "GetKeyboardText(buffer)",
        "DestroyKeyboard",
    };
    EXPECT_EQ(expected, keyboard.calls);
    std::u16string text;
    edit->GetTextW(text, false);
    EXPECT_EQ(u"Ωμέγα", text);
    EXPECT_EQ(d.next, d.dialog.focusWidget());

    // Cancelled: the text stays; the focus moves all the same.
    keyboard.calls.clear();
    // Result 2 stands for cancel: the edit keeps its text, but the keyboard still has to be
    // destroyed.
    keyboard.result = 2;
    edit->setFocus();
    edit->SetTextW(u"12", false);
    DoubleClick(edit->viewport());
    edit->GetTextW(text, false);
    EXPECT_EQ(u"12", text);
    EXPECT_EQ("DestroyKeyboard", keyboard.calls.back());
    EXPECT_EQ(d.next, d.dialog.focusWidget());

    // Disabled: a plain double-click.
    keyboard.calls.clear();
    edit->EnableOnScreenKeyboard(false);
    DoubleClick(edit->viewport());
    EXPECT_TRUE(keyboard.calls.empty());
}

TEST(EditKeyboard, SettingsByKeyboardType)
{
    RecordingKeyboard keyboard;
    struct Case {
        int type;
        std::vector<std::string> settings;
    };
    // Settings that depend on the type; the calls around them are the same for each type and are
    // added in the loop. Type 1 has none of its own.
    const Case cases[] = {
        {7, {"SetKBParam(2,37)", "SetKBParam(0,130)", "SetKBParam(9,16777215)"}},
        {6, {"SetKBParam(2,80)", "SetKBParam(0,130)", "SetKBParam(9,16777215)"}},
        {3, {"SetKBParam(2,50)"}},
        {4, {"SetKBCustomKey(-288,:,:)", "SetKBParam(0,130)", "SetKBParam(2,70)"}},
        {1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        keyboard.calls.clear();
        // Cancelling keeps the expected list short, as no GetKeyboardText calls follow
        // ShowKeyboard.
        keyboard.result = 2;
        CGraphEditCtrl edit;
        edit.EnableOnScreenKeypad(true);
        edit.SetKeyboardWidth(640);
        // The second argument is the id of the next control, 0 for none. The position 0x40000000
        // appears in the log as 1073741824.
        edit.SetOnScreenKeypadW(u"Text", 0, c.type, 0x40000000);
        DoubleClick(edit.viewport());
        std::vector<std::string> expected = {"CreateKeyboard", "SetKBParam(16,65280)"};
        expected.insert(expected.end(), c.settings.begin(), c.settings.end());
        expected.push_back("SetKBParam(17,1073741824)");
        expected.push_back("ShowKeyboard(" + std::to_string(c.type) + ",640,,Text,null)");
        expected.push_back("DestroyKeyboard");
        EXPECT_EQ(expected, keyboard.calls);
    }
}

TEST(EditKeyboard, NumericEditFollowsTheSoftkeySetting)
{
    qx::test::ScopedUiHooks hooks;
    qx::platform::MemoryProfile profile;
    // The profile is captured by reference and read again at each call, so the values written
    // further down take effect on the edit that already exists.
    qx::UiHooks::Instance().softkeyEnabled = [&profile] { return qx::appui::ReadSoftkeySetting(profile); };
    RecordingKeyboard keyboard;
    EditDialog d;
    auto* edit = d.Add(new CNumEdit);
    edit->SetDecimals(2);
    edit->setText("5");
    ASSERT_TRUE(profile.WriteProfileInt("Softkey", "Softkey", 0));
    DoubleClick(edit);
    EXPECT_TRUE(keyboard.calls.empty());

    ASSERT_TRUE(profile.WriteProfileInt("Softkey", "Softkey", 1));
    keyboard.accepted = u"1.234";
    DoubleClick(edit);
    // Seven calls come before ShowKeyboard for type 5: CreateKeyboard, parameter 16, two custom
    // keys and the parameters 0, 2 and 17. The size is asserted first because index 7 would
    // otherwise read past the end.
    ASSERT_GE(keyboard.calls.size(), 8u);
    EXPECT_EQ("ShowKeyboard(5,0,5,,null)", keyboard.calls[7]);
    // Two decimals are set, so the accepted "1.234" is cut to "1.23".
    EXPECT_EQ("1.23", edit->text().toStdString());
    // A text that is no number is refused by the repair.
    keyboard.accepted = u"abc";
    DoubleClick(edit);
    EXPECT_EQ("1.23", edit->text().toStdString());
    // Without a next control the edit keeps the focus.
    EXPECT_EQ(edit, d.dialog.focusWidget());
}

// The keypad's text goes through the same repair as typing: a decimal comma is the point, and
// a whole-number field keeps its number and says why instead of falling back silently.
TEST(EditKeyboard, AKeypadCommaIsTheDecimalPointOrRefusedWithTheNumberMessage)
{
    qx::test::ScopedUiHooks hooks;
    qx::UiHooks::Instance().softkeyEnabled = [] { return true; };
    RecordingKeyboard keyboard;
    keyboard.accepted = u"12,5";
    EditDialog d;
    auto* decimal = d.Add(new CNumEdit);
    // Three decimals leave room for 12.5, so the comma is the one thing the repair has to change.
    // 12.5 is exact as a float, which lets the value be compared with EXPECT_EQ.
    decimal->SetDecimals(3);
    decimal->SetText("0.000");
    DoubleClick(decimal);
    EXPECT_EQ("12.5", decimal->text().toStdString());
    float value = 0;
    bool ok = false;
    decimal->GetValue(value, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(12.5f, value);
    EXPECT_TRUE(qx::test::MessageBoxTexts().empty());

    auto* whole = new CNumEdit;
    d.dialog.Place(whole, 102, 5, 45, 100, 12);
    whole->show();
    whole->SetNumberType(0);
    whole->setText("3");
    // The answer has to be queued before the double-click, because the message box opens and
    // closes inside it. The same accepted text "12,5" is still set, and here it is refused and the
    // 3 stays.
    qx::ui::ModalHost::Expect(qx::ui::IDOK);
    DoubleClick(whole);
    EXPECT_EQ("3", whole->text().toStdString());
    EXPECT_EQ(std::vector<std::string>{"Geben Sie eine ganze Zahl ein."}, qx::test::MessageBoxTexts());
}

TEST(EditKeyboard, SoftkeySettingReadsItsProfileValue)
{
    qx::test::ScopedUiHooks hooks;
    // Without a hook the softkeys count as enabled, and so they do for a profile with no entry.
    // "0" switches them off, while "2" leaves them on like the 1 used above.
    qx::UiHooks::Instance().softkeyEnabled = nullptr;
    EXPECT_TRUE(qx::appui::IsSoftkeyEnabled());
    qx::platform::MemoryProfile profile;
    EXPECT_TRUE(qx::appui::ReadSoftkeySetting(profile));
    profile.WriteProfileString("Softkey", "Softkey", "0");
    EXPECT_FALSE(qx::appui::ReadSoftkeySetting(profile));
    profile.WriteProfileString("Softkey", "Softkey", "2");
    EXPECT_TRUE(qx::appui::ReadSoftkeySetting(profile));
}

TEST(EditKeyboard, SkpEditLimitNeedsAPlacementBit)
{
    CSKPEdit edit;
    EXPECT_EQ(5, edit.GetKeypadType());
    EXPECT_EQ(0x40000000u, edit.GetKeypadLimit());
    EXPECT_TRUE(edit.IsOnScreenKeypadEnabled());
    // 0x3FFFFFF has all the bits below 0x4000000 set and is still refused; 0x4000000 is the lowest
    // limit accepted here.
    EXPECT_FALSE(edit.SetKeypadLimit(0x3FFFFFF));
    EXPECT_TRUE(edit.SetKeypadLimit(0x4000000));
    // The limit 1 makes the call return false and the old limit stays, but caption, next control
    // and type are taken over all the same. Callers can't read false as "nothing changed".
    EXPECT_FALSE(edit.SetOnScreenKeypad(u"Zähler", 12, 4, 1));
    EXPECT_EQ(u"Zähler", edit.GetKeypadCaption());
    EXPECT_EQ(12, edit.GetNextFocusId());
    EXPECT_EQ(4, edit.GetKeypadType());
    EXPECT_EQ(0x4000000u, edit.GetKeypadLimit());
}

namespace {

// The focus events an edit's owner sees (an event filter, as a dialog's check on leaving
// a field would watch).
class FocusLog : public QObject {
public:
    std::vector<std::string> events;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            events.push_back("out");
        else if (event->type() == QEvent::FocusIn)
            events.push_back("in");
        // Returning false passes the event on, so the edit still handles its own focus changes;
        // true would swallow them.
        return false;
    }
};

}  // namespace

TEST(EditKeyboard, SkpEditSettingsByKeypadType)
{
    RecordingKeyboard keyboard;
    keyboard.result = 2;
    struct Case {
        int type;
        std::vector<std::string> settings;
    };
    // The numbers don't mean the same as in CGraphEditCtrl: the settings that type 6 gets there
    // belong to type 8 here.
    const Case cases[] = {
        {5, {"SetKBCustomKey(-288,-,-)", "SetKBCustomKey(-289,.,.)", "SetKBParam(0,130)", "SetKBParam(2,70)"}},
        {7, {"SetKBParam(2,37)", "SetKBParam(0,130)", "SetKBParam(9,16777215)"}},
        {8, {"SetKBParam(2,80)", "SetKBParam(0,130)", "SetKBParam(9,16777215)"}},
        {1, {}},
        {2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        keyboard.calls.clear();
        CSKPEdit edit;
        edit.setText("7");
        EXPECT_TRUE(edit.SetOnScreenKeypad(u"Zähler", 0, c.type, 0x80000000u));
        DoubleClick(&edit);
        std::vector<std::string> expected = {"CreateKeyboard", "SetKBParam(16,65280)"};
        expected.insert(expected.end(), c.settings.begin(), c.settings.end());
        // The position is passed as a signed int, so 0x80000000 shows in the log as -2147483648.
        expected.push_back("SetKBParam(17," + std::to_string(int(0x80000000u)) + ")");
        expected.push_back("ShowKeyboard(" + std::to_string(c.type) + ",0,7,Zähler,null)");
        expected.push_back("DestroyKeyboard");
        EXPECT_EQ(expected, keyboard.calls);
    }
}

TEST(EditKeyboard, SkpEditTakesTheConfirmedTextAndMovesTheFocus)
{
    RecordingKeyboard keyboard;
    keyboard.accepted = u"12.5";
    EditDialog d;
    auto* edit = d.Add(new CSKPEdit);
    edit->setText("3");
    EXPECT_TRUE(edit->SetOnScreenKeypad(u"Wert", 101, 5, 0x4000000u));
    FocusLog log;
    edit->installEventFilter(&log);
    // Qt sends textEdited for typing but not for setText. One signal therefore shows that the edit
    // reports the keypad's text as if it had been typed.
    QSignalSpy edited(edit, &QLineEdit::textEdited);
    DoubleClick(edit);
    EXPECT_EQ("12.5", edit->text().toStdString());
    // A dialog that follows typing (its slider, its OK) hears of the keypad's text too.
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.front().front().toString().toStdString(), "12.5");
    ASSERT_GE(log.events.size(), 2u);
    // The edit's owner sees the focus leave and come back around the keyboard. Just the first two
    // events are compared, as the move on to the next control can add another "out".
    EXPECT_EQ((std::vector<std::string>{"out", "in"}), std::vector<std::string>(log.events.begin(), log.events.begin() + 2));
    EXPECT_EQ(d.next, d.dialog.focusWidget());
    EXPECT_EQ("DestroyKeyboard", keyboard.calls.back());
}

TEST(EditKeyboard, SkpEditKeepsItsTextWhenTheKeyboardIsCancelledOrFails)
{
    // A cancelled and a failing keyboard have to look the same from outside: old text, no
    // textEdited, no focus events, and the keyboard destroyed. Each pass starts with a new dialog
    // and an empty log.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        RecordingKeyboard keyboard;
        keyboard.result = 2;
        keyboard.fails = fails;
        EditDialog d;
        auto* edit = d.Add(new CSKPEdit);
        edit->setText("3");
        FocusLog log;
        edit->installEventFilter(&log);
        QSignalSpy edited(edit, &QLineEdit::textEdited);
        DoubleClick(edit);
        EXPECT_EQ("3", edit->text().toStdString());
        EXPECT_EQ(edited.count(), 0);
        EXPECT_TRUE(log.events.empty());
        EXPECT_EQ("DestroyKeyboard", keyboard.calls.back());
        EXPECT_EQ(edit, d.dialog.focusWidget());  // no next control: the edit keeps it
    }
}

TEST(EditKeyboard, SkpEditDisabledIsAPlainEdit)
{
    RecordingKeyboard keyboard;
    CSKPEdit edit;
    edit.setText("zwei Worte");
    edit.EnableOnScreenKeypad(false);
    EXPECT_FALSE(edit.IsOnScreenKeypadEnabled());
    QTest::mouseDClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, 5));
    EXPECT_TRUE(keyboard.calls.empty());
    EXPECT_EQ("zwei", edit.selectedText().toStdString());  // a word, as a plain edit selects it
    // Limits are unsigned. With the top bit set, 0x80000000 would be negative as an int, yet it
    // counts as a high value and is accepted.
    EXPECT_TRUE(edit.SetKeypadLimit(0x80000000u));
    EXPECT_EQ(0x80000000u, edit.GetKeypadLimit());
    EXPECT_FALSE(edit.SetKeypadLimit(0x3FFFFFFu));
    EXPECT_EQ(0x80000000u, edit.GetKeypadLimit());
}

#include "controls/keyboard/CKeypadDlg.h"
#include "uikit/ModalHost.h"
#include "tests/controls/keyboard/KeypadTestSupport.h"

TEST(EditKeyboard, TheLibrarysKeyboardTypesIntoTheEdit)
{
    qx::test::TestKeypadHost host;
    CFilteredEdit edit;
    edit.SetFilter(0x10);
    edit.SetValidate(true);
    edit.EnableOnScreenKeyboard(true);
    edit.SetKeyboardWidth(900);
    // 0x48000000 joins the two placement bits 0x40000000 and 0x08000000, and both reach the
    // keyboard's KP_POSITION unchanged.
    EXPECT_TRUE(edit.SetOnScreenKeyboard(u"Name", 0, 1, 0x48000000));
    edit.SetTextW(u"alt", false);
    qx::ui::ModalAnswer answer;
    answer.result = 1;
    answer.drive = [](QWidget& dialog) {
        // The cast to a reference throws if some other dialog opens, so the checks below can't run
        // on the wrong window.
        auto& keyboard = dynamic_cast<CKeypadDlg&>(dialog);
        EXPECT_EQ(u"Name (English (US))", keyboard.GetCaption());
        EXPECT_EQ(0x48000000, keyboard.GetParam(KP_POSITION));
        // 0x00FF00 is 65280, the value the recorded call SetKBParam(16,65280) carries.
        EXPECT_EQ(0x00FF00, keyboard.GetParam(KP_COLOR_LED_ON));
        // Key 42 is Shift and holds until it is tapped again: 42 and 16 give "Q", then 42 and 17
        // give "w". The result "Qw" replaces the old text "alt".
        qx::test::TapKey(keyboard, 42);
        qx::test::TapKey(keyboard, 16);
        qx::test::TapKey(keyboard, 42);
        qx::test::TapKey(keyboard, 17);
    };
    // The keyboard runs modally inside the double-click, so the answer that drives it has to be
    // waiting before. The check for 0 pending answers at the end proves that the dialog came up
    // and the expectations in the answer ran.
    qx::ui::ModalHost::Expect(std::move(answer));
    DoubleClick(edit.viewport());
    std::u16string text;
    edit.GetTextW(text, false);
    EXPECT_EQ(u"Qw", text);
    EXPECT_EQ(0u, qx::ui::ModalHost::PendingAnswers());
}

TEST(EditKeyboard, TheLibrarysKeyboardTypesIntoAnSkpEdit)
{
    qx::test::TestKeypadHost host;
    host.mainArea = QRect(0, 0, 800, 600);  // width 0: the main window's client width
    CSKPEdit edit;
    edit.setText("alt");
    EXPECT_TRUE(edit.SetOnScreenKeypad(u"Name", 0, 1, 0x48000000));
    qx::ui::ModalAnswer answer;
    answer.result = 1;
    answer.drive = [](QWidget& dialog) {
        auto& keyboard = dynamic_cast<CKeypadDlg&>(dialog);
        EXPECT_EQ(0x48000000, keyboard.GetParam(KP_POSITION));
        qx::test::TapKey(keyboard, 42);
        qx::test::TapKey(keyboard, 16);
        qx::test::TapKey(keyboard, 42);
        qx::test::TapKey(keyboard, 17);
    };
    qx::ui::ModalHost::Expect(std::move(answer));
    DoubleClick(&edit);
    EXPECT_EQ("Qw", edit.text().toStdString());
    EXPECT_EQ(0u, qx::ui::ModalHost::PendingAnswers());
}

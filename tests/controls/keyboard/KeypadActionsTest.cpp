/*
 * Drives the keypad dialog key by key and checks the resulting text, caret, latches and endings.
 * Each test creates the keyboard, runs one or more showings through ShowDriven, whose callback
 * taps keys while the dialog is up, and compares the returned ending, 1 for OK and 2 for Cancel.
 * Time passes through the host's Advance, so the repeat and multi-tap limits are tested to the
 * millisecond. Keys are named by number, and the latches and the keyboard itself are state that
 * later steps build on.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <string>

#include "controls/keyboard/CKeypadEdit.h"
#include "controls/keyboard/KeyboardLayout.h"
#include "controls/keyboard/Tapsolin.h"
#include "tests/controls/keyboard/KeypadTestSupport.h"

using qx::test::PressKey;
using qx::test::ReleaseKey;
using qx::test::ShowDriven;
using qx::test::TapKey;
using qx::test::TestKeypadHost;

namespace {

// Text first, then caret, so that the index refers to the new text.
void SetEdit(CKeypadDlg& keyboard, const std::u16string& text, int caret)
{
    keyboard.GetEdit()->SetText(text);
    keyboard.GetEdit()->SetCaretIndex(caret);
}

std::u16string EditText(const CKeypadDlg& keyboard)
{
    return keyboard.GetEdit()->GetText();
}

// A decimal keypad with the program's sign and point keys.
void CreateDecimal()
{
    // The keyboard must exist before its custom keys are defined; a setter without one has no
    // effect.
    CreateKeyboard();
    SetKBCustomKey(-288, '-', const_cast<char16_t*>(u"-"));
    SetKBCustomKey(-289, '.', const_cast<char16_t*>(u"."));
}

}  // namespace

TEST(KeypadActions, SignAndPointOfTheDecimalKeypad)
{
    TestKeypadHost host;
    CreateDecimal();
    EXPECT_EQ(2, ShowDriven(5, 600, u"", u"", [](CKeypadDlg& keyboard) {
                  struct Case {
                      std::u16string text;
                      int caret;
                      int key;
                      std::u16string expected;
                      int expectedCaret;
                  };
                  // A point with no digit before it gets a zero: "-12" with the caret at 1 becomes
                  // "-0.12" with the caret at 3, behind the point. A second point is ignored, as
                  // is one placed before the sign. The sign key toggles and carries the caret
                  // along: in "5" it moves from 1 to 2, and back again when the sign goes.
                  const Case cases[] = {
                      {u"", 0, -289, u"0.", 2},        {u"-", 1, -289, u"-0.", 3},
                      {u"12.5", 4, -289, u"12.5", 4},  {u"5", 1, -288, u"-5", 2},
                      {u"-5", 2, -288, u"5", 1},       {u"-5", 0, -289, u"-5", 0},
                      {u"12", 1, -289, u"1.2", 2},     {u"-12", 1, -289, u"-0.12", 3},
                  };
                  for (const Case& c : cases) {
                      SetEdit(keyboard, c.text, c.caret);
                      TapKey(keyboard, c.key);
                      EXPECT_EQ(c.expected, EditText(keyboard));
                      EXPECT_EQ(c.expectedCaret, keyboard.GetEdit()->GetCaretIndex());
                  }
                  // Digits of the keypad are typed at the caret.
                  SetEdit(keyboard, u"", 0);
                  // Codes -257, -266 and -265 type 1, 0 and 9.
                  TapKey(keyboard, -257);
                  TapKey(keyboard, -266);
                  TapKey(keyboard, -265);
                  EXPECT_EQ(u"109", EditText(keyboard));
              }));
    DestroyKeyboard();
}

TEST(KeypadActions, UndefinedCustomKeyDeletes)
{
    TestKeypadHost host;
    CreateKeyboard();
    EXPECT_EQ(2, ShowDriven(5, 600, u"", u"", [](CKeypadDlg& keyboard) {
                  // With the caret at 0 a Backspace would have nothing to remove, so "bc" shows
                  // that the key deletes forward.
                  SetEdit(keyboard, u"abc", 0);
                  TapKey(keyboard, -288);
                  EXPECT_EQ(u"bc", EditText(keyboard));
              }));
    DestroyKeyboard();
}

TEST(KeypadActions, MultiTapCyclesWithinASecond)
{
    TestKeypadHost host;
    CreateKeyboard();
    EXPECT_EQ(2, ShowDriven(6, 600, u"", u"", [&host](CKeypadDlg& keyboard) {
                  // Taps the keys with the given pause after each, then waits one more second so
                  // that the last cycle is closed before the text is read.
                  const auto cycle = [&](std::initializer_list<int> keys, int pause) {
                      SetEdit(keyboard, u"", 0);
                      for (int key : keys) {
                          TapKey(keyboard, key);
                          host.Advance(pause);
                      }
                      host.Advance(1000);
                  };
                  // The second counts from the latest tap, not the first: three taps 900 ms apart
                  // span 1800 ms and still reach "c". The fourth gives the digit and the fifth
                  // starts over at "a".
                  cycle({-274, -274, -274}, 900);
                  EXPECT_EQ(u"c", EditText(keyboard));
                  cycle({-274, -274, -274, -274}, 900);
                  EXPECT_EQ(u"2", EditText(keyboard));
                  cycle({-274, -274, -274, -274, -274}, 900);
                  EXPECT_EQ(u"a", EditText(keyboard));
                  // Another key ends the running cycle at once, so "a" stays and "d" follows. The
                  // same key after 1100 ms likewise begins a new letter.
                  cycle({-274, -275}, 100);
                  EXPECT_EQ(u"ad", EditText(keyboard));
                  cycle({-274, -274}, 1100);
                  EXPECT_EQ(u"aa", EditText(keyboard));
                  // The caret is hidden during a cycle and back after it.
                  TapKey(keyboard, -281);
                  EXPECT_TRUE(keyboard.GetEdit()->IsCaretHidden());
                  EXPECT_EQ(-281, keyboard.GetTapKey());
                  host.Advance(1000);
                  EXPECT_FALSE(keyboard.GetEdit()->IsCaretHidden());
                  EXPECT_EQ(0, keyboard.GetTapKey());
                  // Shift latched: capitals.
                  TapKey(keyboard, 54);
                  cycle({-274}, 0);
                  EXPECT_EQ(u"A", EditText(keyboard));
              }));
    EXPECT_EQ(2, ShowDriven(7, 600, u"", u"", [](CKeypadDlg& keyboard) {
                  SetEdit(keyboard, u"ab", 2);
                  TapKey(keyboard, 54);
                  // With Shift latched this key makes a new line instead of its usual character.
                  TapKey(keyboard, -273);
                  EXPECT_EQ(u"ab\n", EditText(keyboard));
              }));
    DestroyKeyboard();
}

TEST(KeypadActions, CtrlThenShiftSwitchesTheLayout)
{
    // The first name is the layout that is active at the start, the others are those to switch to.
    TestKeypadHost host({"us", "de"});
    CreateKeyboard();
    EXPECT_EQ(2, ShowDriven(1, 900, u"", u"Name", [](CKeypadDlg& keyboard) {
                  EXPECT_EQ(u"Name (English (US))", keyboard.GetCaption());
                  TapKey(keyboard, 29);
                  EXPECT_TRUE(keyboard.GetLatch().ctrl);
                  // Ctrl followed by Shift is a chord. It moves on to the next layout and clears
                  // all latches, so neither key stays down for the next letter.
                  TapKey(keyboard, 42);
                  EXPECT_FALSE(keyboard.GetLatch().ctrl);
                  EXPECT_FALSE(keyboard.GetLatch().alt);
                  EXPECT_FALSE(keyboard.GetLatch().shift);
                  EXPECT_EQ(u"Name (German)", keyboard.GetCaption());
                  EXPECT_EQ(u"@", keyboard.FindKey(16)->GetAltGrLabel());
                  // The indicators are drawn off.
                  QImage image = keyboard.grab().toImage();
                  EXPECT_EQ(0u, keyboard.FindKey(29)->GetIndicatorColor());
                  EXPECT_EQ(0u, keyboard.FindKey(42)->GetIndicatorColor());
                  EXPECT_EQ(0u, keyboard.FindKey(56)->GetIndicatorColor());
                  // Alt Gr latches Ctrl and Alt together, and types the third level.
                  TapKey(keyboard, -32);
                  EXPECT_TRUE(keyboard.GetLatch().ctrl && keyboard.GetLatch().alt);
                  SetEdit(keyboard, u"", 0);
                  TapKey(keyboard, 16);
                  EXPECT_EQ(u"@", EditText(keyboard));
                  // This tap turns the pair off, so the latch has outlasted the character typed in
                  // between. The next keys would otherwise still be read as third level.
                  TapKey(keyboard, -32);
                  EXPECT_FALSE(keyboard.GetLatch().ctrl || keyboard.GetLatch().alt);
                  // Caps Lock gives capitals, Shift the shifted digit row.
                  TapKey(keyboard, 58);
                  TapKey(keyboard, 16);
                  TapKey(keyboard, 58);
                  TapKey(keyboard, 42);
                  TapKey(keyboard, 2);
                  EXPECT_EQ(u"@Q!", EditText(keyboard));
                  // Ctrl latched with a letter is a shortcut: Ctrl+A selects, Backspace empties.
                  TapKey(keyboard, 42);
                  TapKey(keyboard, 29);
                  TapKey(keyboard, 30);
                  TapKey(keyboard, 29);
                  TapKey(keyboard, 14);
                  EXPECT_EQ(u"", EditText(keyboard));
              }));
    // Another layout stays active for later keyboards, as the system's did.
    EXPECT_EQ("de", qx::keypad::KeyboardLayouts::Active().Name());
    DestroyKeyboard();
}

TEST(KeypadActions, HeldCharacterKeyRepeats)
{
    TestKeypadHost host;
    CreateKeyboard();
    EXPECT_EQ(2, ShowDriven(1, 900, u"", u"", [&host](CKeypadDlg& keyboard) {
                  SetEdit(keyboard, u"", 0);
                  // The press types the first "a" at once. The repeat starts after 600 ms and then
                  // comes every 250 ms, so further letters are due at 600, 850 and 1100 ms; the
                  // checks at 599 and 849 ms sit just before.
                  PressKey(keyboard, 30);
                  host.Advance(599);
                  EXPECT_EQ(u"a", EditText(keyboard));
                  host.Advance(1);
                  EXPECT_EQ(u"aa", EditText(keyboard));
                  host.Advance(249);
                  EXPECT_EQ(u"aa", EditText(keyboard));
                  host.Advance(1);
                  EXPECT_EQ(u"aaa", EditText(keyboard));
                  host.Advance(250);
                  EXPECT_EQ(u"aaaa", EditText(keyboard));
                  ReleaseKey(keyboard);
                  host.Advance(2000);
                  EXPECT_EQ(u"aaaa", EditText(keyboard));
                  // The delay starts at 600 ms again.
                  PressKey(keyboard, 30);
                  // Timer 1 is the repeat timer; the checks below use it to tell which keys
                  // repeat.
                  EXPECT_TRUE(host.IsRunning(1));
                  ReleaseKey(keyboard);
                  EXPECT_FALSE(host.IsRunning(1));
                  for (int code : {42, 54, 29, 56, 58, -32}) {
                      PressKey(keyboard, code);
                      EXPECT_FALSE(host.IsRunning(1)) << code;
                      ReleaseKey(keyboard);
                  }
              }));
    // Enter (here: of a multi-line edit, where it makes a new line).
    EXPECT_EQ(2, ShowDriven(3, 900, u"", u"", [&host](CKeypadDlg& keyboard) {
                  SetEdit(keyboard, u"", 0);
                  PressKey(keyboard, 28);
                  EXPECT_FALSE(host.IsRunning(1));
                  // Holding Enter well past the delay must still give a single line break.
                  host.Advance(2000);
                  ReleaseKey(keyboard);
                  EXPECT_EQ(u"\n", EditText(keyboard));
              }));
    EXPECT_EQ(2, ShowDriven(6, 600, u"", u"", [&host](CKeypadDlg& keyboard) {
                  // A letter key of the multi-tap keypad does not repeat, since its taps are
                  // counted, while key 83 on the same keypad does.
                  PressKey(keyboard, -274);
                  EXPECT_FALSE(host.IsRunning(1));
                  ReleaseKey(keyboard);
                  PressKey(keyboard, 83);
                  EXPECT_TRUE(host.IsRunning(1));
                  ReleaseKey(keyboard);
              }));
    // Even a custom key that types a character does not repeat. The definition is made between two
    // showings and applies to the next one.
    SetKBCustomKey(-288, '-', nullptr);
    EXPECT_EQ(2, ShowDriven(5, 600, u"", u"", [&host](CKeypadDlg& keyboard) {
                  PressKey(keyboard, -288);
                  EXPECT_FALSE(host.IsRunning(1));
                  ReleaseKey(keyboard);
              }));
    // OK and Cancel neither, and their release ends the showing.
    EXPECT_EQ(1, ShowDriven(1, 900, u"", u"", [&host](CKeypadDlg& keyboard) {
                  PressKey(keyboard, -16);
                  EXPECT_FALSE(host.IsRunning(1));
                  ReleaseKey(keyboard);
              }));
    // The trailing 1 differs from the expected 2, so the result has to come from the Cancel key
    // itself.
    EXPECT_EQ(2, ShowDriven(1, 900, u"", u"", [&host](CKeypadDlg& keyboard) {
                  PressKey(keyboard, -17);
                  EXPECT_FALSE(host.IsRunning(1));
                  ReleaseKey(keyboard);
              }, 1));
    DestroyKeyboard();
}

namespace {

// The callback is a plain function pointer and cannot capture anything, so it reports through
// these globals. Set the first two again before each use.
int g_nChecks = 0;
bool g_bAccept = false;
std::u16string g_strChecked;

bool Check(char16_t* text)
{
    ++g_nChecks;
    // Copies the text, so it can be compared after the callback has returned.
    g_strChecked = text;
    return g_bAccept;
}

}  // namespace

TEST(KeypadActions, EndingsAndTheCheckCallback)
{
    TestKeypadHost host;
    CreateKeyboard();
    // OK pressed, moved off and released still confirms; no modifier stays latched.
    CKeypadDlg* shown = nullptr;
    EXPECT_EQ(1, ShowDriven(1, 900, u"start", u"", [&shown](CKeypadDlg& keyboard) {
                  shown = &keyboard;
                  SetEdit(keyboard, u"Ωμέγα", 5);
                  // Ctrl then Shift cancel each other as the layout chord. The next two taps leave
                  // Shift and Alt latched, and closing with OK has to clear them.
                  TapKey(keyboard, 29);
                  TapKey(keyboard, 42);  // the chord: all off again
                  TapKey(keyboard, 42);
                  TapKey(keyboard, 56);
                  PressKey(keyboard, -16);
                  ReleaseKey(keyboard, QPoint(1, 1));
              }, 2));
    // The length counts characters, not bytes: the five Greek letters give 5.
    EXPECT_EQ(5, GetKeyboardText(nullptr));
    EXPECT_EQ(u"Ωμέγα", qx::test::KeyboardResultText());
    ASSERT_NE(nullptr, shown);
    EXPECT_FALSE(shown->GetLatch().shift || shown->GetLatch().alt || shown->GetLatch().ctrl);

    // Cancel and Escape give the initial text back.
    EXPECT_EQ(2, ShowDriven(1, 900, u"start", u"", [](CKeypadDlg& keyboard) {
                  TapKey(keyboard, 30);
                  TapKey(keyboard, 42);
                  TapKey(keyboard, -17);
              }, 1));
    EXPECT_EQ(u"start", qx::test::KeyboardResultText());
    // Still the dialog of the first showing: later ones reuse the same object, so the pointer
    // stays valid until DestroyKeyboard.
    EXPECT_FALSE(shown->GetLatch().shift);
    EXPECT_EQ(2, ShowDriven(1, 900, u"start", u"", [](CKeypadDlg& keyboard) {
                  TapKey(keyboard, 30);
                  // Escape goes to the edit's own widget as a real key event, since it is not
                  // tapped on the keypad.
                  QTest::keyClick(keyboard.GetEdit()->Target(), Qt::Key_Escape);
              }, 1));
    EXPECT_EQ(u"start", qx::test::KeyboardResultText());
    // Enter of a one-line edit confirms.
    EXPECT_EQ(1, ShowDriven(1, 900, u"start", u"", [](CKeypadDlg& keyboard) {
                  SetEdit(keyboard, u"x", 1);
                  TapKey(keyboard, 28);
              }));
    EXPECT_EQ(u"x", qx::test::KeyboardResultText());

    // A check callback answering false keeps the keyboard open; true confirms.
    g_nChecks = 0;
    g_bAccept = false;
    EXPECT_EQ(1, ShowDriven(1, 900, u"", u"", [](CKeypadDlg& keyboard) {
                  SetEdit(keyboard, u"bad", 3);
                  // The check runs within this tap, so its outcome can be read on the next line.
                  // The refused text stays in the edit and the dialog stays up.
                  TapKey(keyboard, -16);
                  EXPECT_TRUE(keyboard.isVisible());
                  EXPECT_EQ(1, g_nChecks);
                  EXPECT_EQ(u"bad", g_strChecked);
                  g_bAccept = true;
                  SetEdit(keyboard, u"good", 4);
                  TapKey(keyboard, -16);
                  EXPECT_FALSE(keyboard.isVisible());
              }, 2, &Check));
    // One call for the refused OK and one for the accepted; the closing itself does not ask again.
    EXPECT_EQ(2, g_nChecks);
    EXPECT_EQ(u"good", qx::test::KeyboardResultText());
    DestroyKeyboard();
}

TEST(KeypadActions, NationalModeTypesKanaAndJamo)
{
    {
        // The inner block ends this host before the one with the Korean layout is made.
        TestKeypadHost host({"jp"});
        CreateKeyboard();
        EXPECT_EQ(2, ShowDriven(1, 900, u"", u"", [](CKeypadDlg& keyboard) {
                      SetEdit(keyboard, u"", 0);
                      TapKey(keyboard, 16);
                      // Key 93 toggles national mode: the same key 16 gives "q", then kana, then
                      // "q" again.
                      TapKey(keyboard, 93);
                      EXPECT_TRUE(keyboard.IsNationalMode());
                      TapKey(keyboard, 16);
                      TapKey(keyboard, 93);
                      TapKey(keyboard, 16);
                      EXPECT_EQ(u"qたq", EditText(keyboard));
                  }));
        DestroyKeyboard();
    }
    TestKeypadHost host({"kr"});
    CreateKeyboard();
    EXPECT_EQ(2, ShowDriven(1, 900, u"", u"", [](CKeypadDlg& keyboard) {
                  SetEdit(keyboard, u"", 0);
                  TapKey(keyboard, -32);  // Hangul, not Ctrl+Alt
                  EXPECT_FALSE(keyboard.GetLatch().ctrl);
                  TapKey(keyboard, 16);
                  TapKey(keyboard, 42);
                  TapKey(keyboard, 16);
                  // Shift is still latched, but this vowel comes out plain. The jamo stay separate
                  // and are not joined into a syllable.
                  TapKey(keyboard, 37);
                  EXPECT_EQ(u"ㅂㅃㅏ", EditText(keyboard));
              }));
    DestroyKeyboard();
}

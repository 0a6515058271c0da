/*
 * Exercises the exported C-style functions that create, configure, show and destroy the one
 * keyboard the library holds. Settings made between CreateKeyboard and a showing are read back
 * from the dialog that ShowDriven hands to its callback. The tests also pin what the functions
 * return without a keyboard and after a refused showing. Each test that creates the keyboard
 * destroys it at the end, because it is shared by all calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls/keyboard/Tapsolin.h"
#include "uikit/ModalHost.h"
#include "tests/controls/keyboard/KeypadTestSupport.h"

using qx::test::ShowDriven;
using qx::test::TestKeypadHost;

namespace {

// The keyboard the library holds, for the setters' effect.
CKeypadDlg* Shown = nullptr;

}  // namespace

TEST(TapsolinExports, VersionAndNoKeyboard)
{
    char16_t version[8] = {};
    // The length is returned even without a buffer, so a caller can ask for the size first;
    // "0.0.0" gives 5.
    EXPECT_EQ(5, GetKeyboardVersionString(nullptr));
    EXPECT_EQ(5, GetKeyboardVersionString(version));
    EXPECT_EQ(std::u16string(u"0.0.0"), std::u16string(version));

    // Without a keyboard the setters do nothing, showing returns -2, and the text query returns 0
    // and leaves the buffer alone.
    DestroyKeyboard();
    SetKBParam(KP_KEY_ASPECT, 50);
    SetKBFontName(KP_FONT_EDIT, nullptr);
    SetKBCustomKey(-288, '-', nullptr);
    char16_t text[] = u"abc";
    EXPECT_EQ(-2, ShowKeyboard(KP_TYPE_TEXT, 600, text, nullptr, nullptr));
    char16_t buffer[4] = {u'x', u'y', u'z', 0};
    EXPECT_EQ(0, GetKeyboardText(buffer));
    EXPECT_EQ(std::u16string(u"xyz"), std::u16string(buffer));
    EXPECT_EQ(0u, qx::ui::ModalHost::Log().size());
}

TEST(TapsolinExports, RefusedShowingsKeepTheInitialText)
{
    TestKeypadHost host;
    CreateKeyboard();
    EXPECT_EQ(0, GetKeyboardText(nullptr));
    char16_t text[] = u"Ωμέγα";
    // A refused type returns -1, yet the initial text has already been taken as the result. The
    // next refusal, with a null text, empties it again.
    EXPECT_EQ(-1, ShowKeyboard(KEYPAD_TYPE(0), 600, text, nullptr, nullptr));
    EXPECT_EQ(u"Ωμέγα", qx::test::KeyboardResultText());
    EXPECT_EQ(-1, ShowKeyboard(KEYPAD_TYPE(9), 600, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, GetKeyboardText(nullptr));
    // Width 0 takes the main window's, and there is none.
    EXPECT_EQ(-1, ShowKeyboard(KP_TYPE_TEXT, 0, text, nullptr, nullptr));
    EXPECT_EQ(u"Ωμέγα", qx::test::KeyboardResultText());
    EXPECT_EQ(0u, qx::ui::ModalHost::Log().size());
    DestroyKeyboard();
    EXPECT_EQ(0, GetKeyboardText(nullptr));
}

TEST(TapsolinExports, SettersTakeOnlyTheirRanges)
{
    TestKeypadHost host;
    CreateKeyboard();
    SetKBParam(KEYPAD_PARAM(18), 1);
    SetKBParam(KEYPAD_PARAM(-1), 1);
    // Of this value the low byte is kept, so 0x1234 reads back as 0x34.
    SetKBParam(KP_EDIT_FONT_CHARSET, 0x1234);
    SetKBFontName(KEYPAD_FONT(3), const_cast<char16_t*>(u"Wrong"));
    SetKBFontName(KP_FONT_SECOND, const_cast<char16_t*>(u"DejaVu Serif"));
    // Custom keys run from -303 to -288; -287 and -304 lie one step outside and are ignored.
    SetKBCustomKey(-287, 'a', const_cast<char16_t*>(u"a"));
    SetKBCustomKey(-304, 'b', const_cast<char16_t*>(u"b"));
    SetKBCustomKey(-303, 'c', const_cast<char16_t*>(u"c"));
    // A second definition of the same key does not replace the first.
    SetKBCustomKey(-288, 0x10041, const_cast<char16_t*>(u"first"));
    SetKBCustomKey(-288, 'z', const_cast<char16_t*>(u"second"));
    // The pointer is used after the showing has ended, which works because the dialog lives until
    // DestroyKeyboard.
    Shown = nullptr;
    EXPECT_EQ(2, ShowDriven(5, 600, u"", u"", [](CKeypadDlg& keyboard) { Shown = &keyboard; }));
    ASSERT_NE(nullptr, Shown);
    EXPECT_EQ(-1, Shown->GetParam(18));
    EXPECT_EQ(0x34, Shown->GetParam(KP_EDIT_FONT_CHARSET));
    EXPECT_EQ(100, Shown->GetParam(KP_KEY_ASPECT));
    EXPECT_EQ(0x48000000, Shown->GetParam(KP_POSITION));
    EXPECT_EQ(u"DejaVu Serif", Shown->GetFontName(KP_FONT_SECOND));
    EXPECT_EQ(u"Arial Unicode MS", Shown->GetFontName(KP_FONT_EDIT));
    EXPECT_EQ(nullptr, Shown->FindCustomKey(-287));
    EXPECT_EQ(nullptr, Shown->FindCustomKey(-304));
    ASSERT_NE(nullptr, Shown->FindCustomKey(-303));
    const CKeypadDlg::CustomKey* minus = Shown->FindCustomKey(-288);
    ASSERT_NE(nullptr, minus);
    EXPECT_EQ(u'A', minus->character);  // the low 16 bits
    EXPECT_EQ(u"first", minus->caption);
    ASSERT_NE(nullptr, Shown->FindKey(-288));
    EXPECT_EQ(u"first", Shown->FindKey(-288)->GetCaption());
    // Placed without a definition: no caption.
    ASSERT_NE(nullptr, Shown->FindKey(-289));
    EXPECT_EQ(u"", Shown->FindKey(-289)->GetCaption());
    DestroyKeyboard();
}

TEST(TapsolinExports, OkGivesTheEditedTextCancelTheInitialOne)
{
    TestKeypadHost host;
    CreateKeyboard();
    EXPECT_EQ(1, ShowDriven(1, 900, u"Name", u"Title", [](CKeypadDlg& keyboard) {
                  qx::test::TapKey(keyboard, 30);  // a
                  qx::test::TapKey(keyboard, 2);   // 1
              }, 1));
    // The first paint selected the whole text; typing replaced it.
    EXPECT_EQ(2, GetKeyboardText(nullptr));
    EXPECT_EQ(u"a1", qx::test::KeyboardResultText());
    // The typed letter must not survive: Cancel restores "Alt".
    EXPECT_EQ(2, ShowDriven(1, 900, u"Alt", u"Title", [](CKeypadDlg& keyboard) { qx::test::TapKey(keyboard, 30); }, 2));
    EXPECT_EQ(u"Alt", qx::test::KeyboardResultText());
    DestroyKeyboard();
}

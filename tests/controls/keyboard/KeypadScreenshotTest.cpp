#include <gtest/gtest.h>

#include "controls/keyboard/CKeypadEdit.h"
#include "controls/keyboard/Tapsolin.h"
#include "tests/controls/keyboard/KeypadTestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::test::PixelAt;
using qx::test::Rgb;

namespace {

// A point well inside the key, away from its caption and labels.
QPoint InnerCorner(const CKeypadDlg& keyboard, int code)
{
    const auto& r = keyboard.FindKey(code)->GetRect();
    return QPoint(r.right - 4, r.bottom - 4);
}

}  // namespace

TEST(KeypadScreenshot, TextKeyboardWithShiftLatched)
{
    qx::test::TestKeypadHost host({"us"});
    CreateKeyboard();
    EXPECT_EQ(2, qx::test::ShowDriven(1, 900, u"Ωμέγα Zeile", u"Name", [](CKeypadDlg& keyboard) {
                  qx::test::TapKey(keyboard, 42);
                  const QImage image = qx::test::SaveGrab(keyboard, "keypad_text_us_shift");
                  const auto& edit = keyboard.GetEditRect();
                  EXPECT_EQ((Rgb{0, 255, 0}), PixelAt(image, edit.right - 6, edit.bottom - 6));
                  QPoint p = InnerCorner(keyboard, 30);
                  EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(image, p.x(), p.y()));
                  p = InnerCorner(keyboard, 15);
                  EXPECT_EQ((Rgb{207, 207, 207}), PixelAt(image, p.x(), p.y()));
                  p = InnerCorner(keyboard, -16);
                  EXPECT_EQ((Rgb{255, 207, 0}), PixelAt(image, p.x(), p.y()));
                  const auto& led = keyboard.FindKey(42)->GetIndicatorRect();
                  EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(image, (led.left + led.right) / 2, (led.top + led.bottom) / 2));
                  const auto& off = keyboard.FindKey(29)->GetIndicatorRect();
                  EXPECT_EQ((Rgb{0, 0, 0}), PixelAt(image, (off.left + off.right) / 2, (off.top + off.bottom) / 2));
              }));
    CreateKeyboard();
    EXPECT_EQ(2, qx::test::ShowDriven(5, 400, u"-12.5", u"Wert", [](CKeypadDlg& keyboard) {
                  qx::test::SaveGrab(keyboard, "keypad_decimal");
              }));
    CreateKeyboard();
    EXPECT_EQ(2, qx::test::ShowDriven(7, 400, u"abc", u"Text", [](CKeypadDlg& keyboard) {
                  qx::test::SaveGrab(keyboard, "keypad_multitap_multiline");
              }));
    DestroyKeyboard();
}

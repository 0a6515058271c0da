#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>
#include <algorithm>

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

// Whether any installed font draws the character (Qt falls back to it when the key's font
// lacks it); without one the key shows an empty box.
bool SomeFontHas(char32_t character)
{
    for (const QString& family : QFontDatabase::families())
        if (QRawFont::fromFont(QFont(family)).supportsCharacter(character))
            return true;
    return false;
}

// Whether the column from top to bottom holds a dark pixel (a caption's stroke).
bool DarkInColumn(const QImage& image, int x, int top, int bottom)
{
    if (x < 0 || x >= image.width())
        return false;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        if (qGray(image.pixel(x, y)) < 96)
            return true;
    return false;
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

// Every caption stays on its key: the gaps beside each key show no stroke of it, at the
// sizes the keyboard takes in an 800 × 600 window, and every character of a caption is
// one some font draws.
TEST(KeypadScreenshot, CaptionsStayOnTheirKeysAndHaveGlyphs)
{
    qx::test::TestKeypadHost host({"us"});
    host.mainArea = QRect(0, 0, 800, 600);
    struct Case {
        int type;
        int width;
        const char* grab;
    };
    for (const Case& c : {Case{4, 421, "keypad_numeric_800x600"}, Case{5, 421, "keypad_decimal_800x600"},
                          Case{6, 421, "keypad_multitap_800x600"}, Case{7, 300, "keypad_multitap_narrow"},
                          Case{1, 0, "keypad_text_800x600"}}) {
        SCOPED_TRACE(c.grab);
        CreateKeyboard();
        EXPECT_EQ(2, qx::test::ShowDriven(c.type, c.width, u"", u"Wert", [&c](CKeypadDlg& keyboard) {
                      const QImage image = qx::test::SaveGrab(keyboard, c.grab).convertToFormat(QImage::Format_RGB32);
                      for (const auto& key : keyboard.GetKeys()) {
                          const auto& r = key->GetRect();
                          const std::u16string& caption = key->GetCaption();
                          for (const char16_t ch : caption) {
                              if (ch != u'|') {
                                  EXPECT_TRUE(SomeFontHas(ch)) << std::hex << int(ch) << " on key " << std::dec
                                                               << key->GetCode();
                              }
                          }
                          if (caption.empty())
                              continue;
                          EXPECT_FALSE(DarkInColumn(image, r.right, r.top, r.bottom)) << "right of " << key->GetCode();
                          EXPECT_FALSE(DarkInColumn(image, r.left - 1, r.top, r.bottom)) << "left of " << key->GetCode();
                      }
                  }));
    }
    DestroyKeyboard();
}

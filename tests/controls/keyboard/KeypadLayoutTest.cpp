/*
 * Checks how the on-screen keyboard sizes itself, where it places its window and what stands on
 * its keys. A TestKeypadHost comes first in each test, as it supplies the screen size, the main
 * window's area and the layouts. The keyboard is then shown through Probe1 or ShowDriven, and the
 * expectations run in the callback while the dialog is open. Sizes rest on a square unit: the
 * client is a grid of whole units plus one gap, so a limit on width or height lowers the unit and
 * with it keys and fonts.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <string>

#include "controls/keyboard/CKeypadEdit.h"
#include "controls/keyboard/KeyboardLayout.h"
#include "controls/keyboard/Tapsolin.h"
#include "uikit/ModalHost.h"
#include "tests/controls/keyboard/KeypadTestSupport.h"

using qx::test::ShowDriven;
using qx::test::TestKeypadHost;

namespace {

struct Geometry {
    QSize client;
    qx::ui::Rect edit;
    int editFont = 0, keyFont = 0, largeKeyFont = 0;
    QRect window;
};

// Shows the keyboard and keeps what a drive step saw.
template <class Probe>
void Probe1(int type, int width, Probe probe, const std::u16string& title = u"Name")
{
    CreateKeyboard();
    // 2 is the result ShowDriven presses by default once the probe has returned.
    EXPECT_EQ(2, ShowDriven(type, width, u"", title, [&probe](CKeypadDlg& keyboard) { probe(keyboard); }));
    DestroyKeyboard();
}

// A missing key yields a rectangle of -1s, so the comparison in the test fails instead of a null
// pointer being read.
qx::ui::Rect KeyRect(const CKeypadDlg& keyboard, int code)
{
    const CKeypadKey* key = keyboard.FindKey(code);
    return key ? key->GetRect() : qx::ui::Rect{-1, -1, -1, -1};
}

}  // namespace

TEST(KeypadSizing, NumericKeypadTooTallIsNarrowedInProportion)
{
    TestKeypadHost host;
    // The client is 3 units wide and 7 high, plus a gap of 3. Unit 109 gives 3 * 109 + 3 = 330 and
    // 7 * 109 + 3 = 766; unit 110 would need 773 rows, more than the screen's 768. So the height,
    // not the requested 600, sets the width.
    Probe1(4, 600, [](CKeypadDlg& keyboard) {
        EXPECT_EQ(QSize(330, 766), keyboard.GetClientSize());
        EXPECT_EQ(QSize(330, 766), keyboard.size());
        // Rect takes left, top, right and bottom. The edit fills the top row less one gap: 3 * 109
        // - 3 = 324 by 109 - 3 = 106.
        EXPECT_EQ((qx::ui::Rect{3, 3, 3 + 324, 3 + 106}), keyboard.GetEditRect());
        EXPECT_EQ(104, keyboard.GetEditFont().height);
        EXPECT_EQ(47, keyboard.GetKeyFont().height);
        EXPECT_EQ(70, keyboard.GetLargeKeyFont().height);
        EXPECT_EQ(600, keyboard.GetKeyFont().weight);
        EXPECT_EQ(400, keyboard.GetEditFont().weight);
        // The edit sits one pixel inside its box.
        EXPECT_EQ(QRect(4, 4, 322, 104), keyboard.GetEdit()->geometry());
    });
}

TEST(KeypadSizing, TextKeyboardWiderThanTheScreenIsCut)
{
    TestKeypadHost host;
    // Here the width is the limit: 15 units and a gap of 2 give 15 * 68 + 2 = 1022, while unit 69
    // would give 1037 on a screen of 1024. Six rows make 6 * 68 + 2 = 410.
    Probe1(1, 5000, [](CKeypadDlg& keyboard) {
        EXPECT_EQ(QSize(1022, 410), keyboard.GetClientSize());
        EXPECT_EQ((qx::ui::Rect{2, 2, 2 + 678, 2 + 66}), keyboard.GetEditRect());
        EXPECT_EQ((qx::ui::Rect{682, 2, 682 + 66, 2 + 66}), KeyRect(keyboard, 75));
        EXPECT_EQ(70, KeyRect(keyboard, 41).top);
        EXPECT_EQ(2, KeyRect(keyboard, 41).left);
        EXPECT_EQ((qx::ui::Rect{886, 70, 886 + 134, 70 + 66}), KeyRect(keyboard, 14));
        // One L-shaped Enter key: the lower part answers as code 28.
        ASSERT_TRUE(keyboard.GetEnterKey().exists);
        EXPECT_EQ(nullptr, keyboard.FindKey(-48));
        // Row 240 lies in the key row from 206 to 272, row 150 in the one from 138 to 204. Enter
        // answers in both, but at x = 925 just in the upper one.
        EXPECT_EQ(28, keyboard.HitTest(QPoint(960, 240)));
        EXPECT_EQ(28, keyboard.HitTest(QPoint(925, 150)));
        EXPECT_EQ(43, keyboard.HitTest(QPoint(925, 240)));  // left of the lower part
        EXPECT_EQ(-1, keyboard.HitTest(QPoint(1021, 150)));
        EXPECT_EQ(-1, keyboard.HitTest(QPoint(100, 30)));  // the edit box is no key
    });
}

TEST(KeypadSizing, EveryTypeFitsItsKeysIntoTheClientArea)
{
    TestKeypadHost host;
    for (int type = 1; type <= 8; ++type) {
        SCOPED_TRACE(type);
        Probe1(type, 800, [type](CKeypadDlg& keyboard) {
            EXPECT_EQ(type, keyboard.GetType());
            EXPECT_LE(keyboard.GetClientSize().height(), 768);
            EXPECT_FALSE(keyboard.GetKeys().empty());
            // The edit sits in the top left corner, so a key is clear of it if it starts below its
            // bottom or right of its right side.
            for (const auto& key : keyboard.GetKeys()) {
                const auto& r = key->GetRect();
                EXPECT_GT(r.Width(), 0) << key->GetCode();
                EXPECT_LE(r.right, keyboard.GetClientSize().width()) << key->GetCode();
                EXPECT_LE(r.bottom, keyboard.GetClientSize().height()) << key->GetCode();
                // No key overlaps the edit box.
                EXPECT_TRUE(r.top >= keyboard.GetEditRect().bottom || r.left >= keyboard.GetEditRect().right)
                    << key->GetCode();
            }
            EXPECT_NE(nullptr, keyboard.FindKey(-16));
            EXPECT_NE(nullptr, keyboard.FindKey(-17));
        });
    }
}

TEST(KeypadSizing, PlacementFollowsThePositionFlags)
{
    TestKeypadHost host;
    host.mainArea = QRect(100, 50, 800, 740);
    struct Case {
        int position;
        QPoint topLeft;
    };
    // Numeric keypad at width 300: client 303 × 703 (unit 100, gap 3), window 309 × 732.
    const Case cases[] = {
        {0x48000000, QPoint(100 + (800 - 309) / 2, 50)},  // centred across; too tall to centre down
        {0x20000000, QPoint(100 + 800 - 309, 50)},
        {0x00000000, QPoint(100, 50)},
        {0x44000000, QPoint(100 + (800 - 309) / 2, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        CreateKeyboard();
        SetKBParam(KP_POSITION, c.position);
        EXPECT_EQ(2, ShowDriven(4, 300, u"", u"", [&c](CKeypadDlg& keyboard) {
                      EXPECT_EQ(QSize(303, 703), keyboard.GetClientSize());
                      // The flags show only in x here: 345 when centred, 591 at the right, 100 at
                      // the left. In y each case meets the same limit, 768 - 737 = 31.
                      EXPECT_EQ(c.topLeft.x(), keyboard.pos().x());
                      // 50 + 732 exceeds 768 - 5: moved up.
                      EXPECT_EQ(768 - (732 + 5), keyboard.pos().y());
                  }));
        DestroyKeyboard();
    }
    // Width 0 takes the main window's client width (800 less the frame), narrowed until the
    // window fits the main window's 740 rows: 711 for the client below caption and frame.
    CreateKeyboard();
    // Caption and frame take 29 rows (732 - 703 above), which leaves 740 - 29 = 711. By the
    // numeric keypad's 7 * unit + 3, unit 101 needs 710 and 102 would need 717.
    EXPECT_EQ(2, ShowDriven(6, 0, u"", u"", [](CKeypadDlg& keyboard) { EXPECT_EQ(101, keyboard.GetUnit()); }));
    DestroyKeyboard();
}

TEST(KeypadLabels, LabelsOfTheLayouts)
{
    struct Case {
        const char* layout;
        int code;
        std::u16string shift, plain, altGr, national2;
    };
    // A letter key has its capital as the shift label and an empty plain label, as us 30, whereas
    // us 3 fills both. For jp and kr the altGr and national fields hold the second script.
    const Case cases[] = {
        {"us", 3, u"@", u"2", u"", u""},   {"us", 30, u"A", u"", u"", u""},    {"de", 16, u"Q", u"", u"@", u""},
        {"de", 26, u"Ü", u"", u"", u""},    {"gr", 30, u"Α", u"", u"", u""},    {"jp", 12, u"=", u"-", u"ほ", u"ー"},
        {"kr", 16, u"Q", u"", u"ㅂ", u"ㅃ"}, {"de", 12, u"?", u"ß", u"\\", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.code));
        TestKeypadHost host({c.layout});
        // An unknown layout would fall back to us, and the labels below would then be compared
        // with the wrong layout, so the name is checked first.
        ASSERT_EQ(std::vector<std::string>{c.layout}, qx::keypad::KeyboardLayouts::Names());
        Probe1(1, 900, [&c](CKeypadDlg& keyboard) {
            const CKeypadKey* key = keyboard.FindKey(c.code);
            ASSERT_NE(nullptr, key);
            EXPECT_EQ(c.shift, key->GetShiftLabel());
            EXPECT_EQ(c.plain, key->GetPlainLabel());
            EXPECT_EQ(c.altGr, key->GetAltGrLabel());
            EXPECT_EQ(c.national2, key->GetNationalLabel());
            EXPECT_EQ(u"", key->GetCaption());
        });
    }
}

TEST(KeypadLabels, CaptionNamesTheLayoutForTextTypes)
{
    TestKeypadHost host({"us"});
    Probe1(1, 900, [](CKeypadDlg& keyboard) {
        EXPECT_EQ(u"Name (English (US))", keyboard.GetCaption());
        EXPECT_EQ(QString::fromUtf16(u"Name (English (US))"), keyboard.windowTitle());
    });
    Probe1(3, 900, [](CKeypadDlg& keyboard) { EXPECT_EQ(u"Name (English (US))", keyboard.GetCaption()); });
    // Has to stay the last keyboard shown, as the check below reads the last entry of the log.
    Probe1(4, 900, [](CKeypadDlg& keyboard) { EXPECT_EQ(u"Name", keyboard.GetCaption()); });
    // The modal log names the keyboard by its caption as shown.
    ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
    EXPECT_EQ("Name", qx::ui::ModalHost::Log().back().caption);
}

TEST(KeypadLabels, MalformedOrUnknownLayoutsFallBackToUs)
{
    TestKeypadHost host({"../../etc/passwd", "de;rm", "xx", "de(nodeadkeys)"});
    // Rejected names are dropped one by one. The fallback us steps in when none is left, as after
    // the next Configure, which replaces the list.
    EXPECT_EQ(std::vector<std::string>{"de(nodeadkeys)"}, qx::keypad::KeyboardLayouts::Names());
    qx::keypad::KeyboardLayouts::Configure({"zz"});
    EXPECT_EQ(std::vector<std::string>{"us"}, qx::keypad::KeyboardLayouts::Names());
    // Blanks around a name and the empty entry between two commas are dropped; the order stays.
    EXPECT_EQ((std::vector<std::string>{"us", "de(nodeadkeys)", "gr"}), qx::keypad::SplitLayoutList(" us,de(nodeadkeys), ,gr "));
}

TEST(KeypadLabels, CaptionsOfFunctionAndTapKeys)
{
    TestKeypadHost host;
    Probe1(1, 900, [](CKeypadDlg& keyboard) {
        EXPECT_EQ(u"Caps|Lock", keyboard.FindKey(58)->GetCaption());
        EXPECT_EQ(u"\u2191", keyboard.FindKey(42)->GetCaption());
        EXPECT_EQ(u"Alt Gr", keyboard.FindKey(-32)->GetCaption());
        EXPECT_TRUE(keyboard.FindKey(29)->HasIndicator());
        EXPECT_FALSE(keyboard.FindKey(15)->HasIndicator());
    });
    Probe1(7, 900, [](CKeypadDlg& keyboard) {
        EXPECT_EQ(u"\u21B2|1", keyboard.FindKey(-273)->GetCaption());
        EXPECT_EQ(u"pqrs|7", keyboard.FindKey(-279)->GetCaption());
        EXPECT_FALSE(keyboard.GetEnterKey().exists);
        EXPECT_TRUE(keyboard.GetEdit()->IsMultiLine());
    });
    // Types 6 and 7 share the code -273, but the first half of the caption differs: type 7, whose
    // edit takes several lines, shows the return arrow, type 6 a blank.
    Probe1(6, 900, [](CKeypadDlg& keyboard) { EXPECT_EQ(u" |1", keyboard.FindKey(-273)->GetCaption()); });
}

// The program runs in a window of its resolution, often smaller than the screen: the
// keyboard, frame and caption included, never reaches past that window.
TEST(KeypadSizing, EveryTypeFitsTheMainWindowAtTheProgramsResolutions)
{
    TestKeypadHost host;
    // The screen is as large as the biggest resolution, so at 800 × 600 and 1024 × 768 it is the
    // main window that limits the keyboard.
    host.metrics.fullScreenWidth = host.metrics.maximizedWidth = 1280;
    host.metrics.fullScreenHeight = host.metrics.maximizedHeight = 1024;
    const QSize resolutions[] = {{800, 600}, {1024, 768}, {1280, 1024}};
    for (const QSize& resolution : resolutions) {
        host.mainArea = QRect(QPoint(0, 0), resolution);
        for (int type = 1; type <= 8; ++type) {
            // 0 takes the main window's width, 421 is a plain request, and 5000 is wider than any
            // of the resolutions.
            for (const int width : {0, 421, 5000}) {
                SCOPED_TRACE(testing::Message() << resolution.width() << "x" << resolution.height() << " type "
                                                << type << " width " << width);
                Probe1(type, width, [&](CKeypadDlg& keyboard) {
                    const auto& m = host.metrics;
                    const QSize client = keyboard.GetClientSize();
                    // A keyboard shrunk to almost nothing would pass the upper limits below, hence
                    // a lower one.
                    EXPECT_GT(client.width(), 100);
                    EXPECT_LE(client.width() + 2 * m.dialogFrameWidth, resolution.width());
                    EXPECT_LE(client.height() + 2 * m.dialogFrameHeight + m.captionHeight, resolution.height());
                    EXPECT_GE(keyboard.pos().y(), 0);
                    EXPECT_LE(keyboard.pos().y() + client.height(), resolution.height());
                });
            }
        }
    }
}

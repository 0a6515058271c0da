// The text edit control in its window: real key events, fields as links, the size it asks for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "app/components/textedit/CGraphTextEditSurface.h"
#include "tests/app/components/textedit/TextEditFixture.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test::textedit;

namespace {

class TextEditWindowTest : public ::testing::Test {
protected:
    TextEditWindowTest()
    {
        window.GetCtrl().SetOwner(&owner);
        // Set before the first resize and show, so that sizes catches every request the control
        // makes from then on.
        window.SetResizeHandler([this](int w, int h) { sizes.emplace_back(w, h); });
        window.resize(300, 80);
        window.show();
        window.setFocus();
    }
    void Load(Elements elements)
    {
        window.GetCtrl().SetElements(elements);
        window.GetCtrl().Rebuild();
    }
    // The control keeps its element list and the window keeps its own text; an edit must change
    // both alike.
    void ExpectInStep() { EXPECT_EQ(window.GetCtrl().GetElementList().Compose(), window.GetText()); }

    CGraphTextEditSurface window;
    RecordingOwner owner;
    std::vector<std::pair<int, int>> sizes;
};

}  // namespace

// The steps build on each other's caret and text. At the start "ab" lies at 0..2, the field at
// 2..5 and "cd" at 5..7.
TEST_F(TextEditWindowTest, KeysEditListAndWindowTogether)
{
    Elements e;
    e.push_back(TextRun("ab"));
    e.push_back(Element(Prompt("P1", "XYZ")));
    e.push_back(TextRun("cd"));
    Load(std::move(e));
    EXPECT_EQ(window.GetText(), u"abXYZcd");
    // Fields are links, plain text is not.
    QTextCursor probe(window.document());
    // A cursor reports the format of the character before it: position 3 reads the field's "X",
    // position 1 the "a".
    probe.setPosition(3);
    EXPECT_TRUE(probe.charFormat().isAnchor());
    probe.setPosition(1);
    EXPECT_FALSE(probe.charFormat().isAnchor());

    // From the field's front edge one Right passes all three characters, 2 to 5; Backspace there
    // takes the whole field, which leaves the caret at 2 for "xy".
    window.SetSel(2, 2);
    QTest::keyClick(&window, Qt::Key_Right);
    int s = 0, e2 = 0;
    window.GetSel(s, e2);
    EXPECT_EQ(s, 5);
    QTest::keyClick(&window, Qt::Key_Backspace);
    EXPECT_EQ(window.GetText(), u"abcd");
    QTest::keyClicks(&window, "xy");
    EXPECT_EQ(window.GetText(), u"abxycd");
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(window.GetText(), u"abxy\rcd");
    EXPECT_EQ(window.GetCtrl().GetElementList().LineCount(), 2);
    // Alt held with 2, 1, 6 on the number pad: one character.
    // (Events of their own: QTest would release Alt after each digit.)
    auto send = [this](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        // sendEvent delivers at once and takes no ownership, so the event can live on the stack.
        QKeyEvent event(type, key, modifiers, text);
        QApplication::sendEvent(&window, &event);
    };
    send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, {});
    for (char digit : {'2', '1', '6'}) {
        send(QEvent::KeyPress, Qt::Key_0 + (digit - '0'), Qt::AltModifier | Qt::KeypadModifier, QString(QChar(digit)));
        send(QEvent::KeyRelease, Qt::Key_0 + (digit - '0'), Qt::AltModifier | Qt::KeypadModifier, QString(QChar(digit)));
    }
    // The character is looked for only after Alt is released: 216 is 0xD8, hence U+00D8, put at
    // the caret behind the "\r".
    send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier, {});
    EXPECT_EQ(window.GetText(), u"abxy\r\u00D8cd");
    // Ctrl+Backspace never reaches the window.
    QTest::keyClick(&window, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(window.GetText(), u"abxy\r\u00D8cd");
    ExpectInStep();
    EXPECT_FALSE(sizes.empty());
    EXPECT_GT(sizes.back().first, 10);
    EXPECT_GT(sizes.back().second, 10);

    // The short text leaves the lower right corner empty, so a pixel 8 in from both edges shows
    // the plain background.
    const QImage grab = qx::test::SaveGrab(window, "text_edit_control");
    EXPECT_EQ(qx::test::PixelAt(grab, grab.width() - 8, grab.height() - 8), (qx::test::Rgb{255, 255, 255}));
}

// The break lies at 2..3, so position 4 is in the second paragraph and 0 in the first. Aligning
// must also leave no step on the document's undo stack.
TEST_F(TextEditWindowTest, AlignmentIsTheParagraphs)
{
    Elements e;
    e.push_back(TextRun("ab"));
    e.push_back(Break());
    e.push_back(TextRun("cd"));
    Load(std::move(e));
    window.SetSel(4, 4);
    window.GetCtrl().AlignRight();
    EXPECT_EQ(window.GetParagraphAlignment(4), qx::components::ITextSurface::kRight);
    EXPECT_EQ(window.GetParagraphAlignment(0), qx::components::ITextSurface::kLeft);
    EXPECT_FALSE(window.document()->isUndoAvailable());
}

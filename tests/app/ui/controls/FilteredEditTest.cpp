/*
 * Checks what text may enter CFilteredEdit and CGraphEditCtrl and in what form it comes back. The
 * helpers put text in by the ways a user has: keys, paste by shortcut or menu, and drag and drop;
 * Text reads the content back. Further tests cover the length check with its message boxes, the
 * exchange between fields and dialog members, and the storing of keyboard settings. The last test
 * places several edits in one dialog and saves a picture of it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <memory>

#include "app/ui/controls/CFilteredEdit.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "uikit/FieldExchange.h"
#include "uikit/IdDialog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"
#include "tests/app/ui/AppUiTestSupport.h"

namespace {

std::u16string Text(const CRichEditCtrl& edit)
{
    std::u16string text;
    EXPECT_TRUE(edit.GetTextW(text, false));
    return text;
}

void PasteByKey(CRichEditCtrl& edit, const QString& clip)
{
    QApplication::clipboard()->setText(clip);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
}

// Finds the entry by its object name, which doesn't change with the language of the menu. A
// disabled entry is skipped, as that too is a way of refusing the text. The ASSERT leaves just
// this helper; the calling test runs on.
void PasteByMenu(CRichEditCtrl& edit, const QString& clip)
{
    QApplication::clipboard()->setText(clip);
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    ASSERT_NE(nullptr, paste);
    if (paste->isEnabled())
        paste->trigger();
}

void Drop(CRichEditCtrl& edit, const QString& text)
{
    // The data has to outlive all three events, since they hold a pointer to it. Enter and move go
    // first, as in a real drag, so that the edit can accept or refuse before the drop.
    QMimeData data;
    data.setText(text);
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &drop);
}

// A filtered name field with the filter and validation on.
struct NameEdit : CFilteredEdit {
    NameEdit()
    {
        SetFilter(0x10);
        SetValidate(true);
        resize(200, 24);
    }
};

// UpdateData runs DoDataExchange: with false it writes the member to the field, with true it reads
// the field back. wideExchange chooses which member takes part, so one field serves both the UTF-8
// and the UTF-16 exchange.
class DdxDialog : public qx::ui::IdDialog {
public:
    DdxDialog() { Place(new CFilteredEdit, 100, 5, 5, 100, 12); }
    std::string utf8;
    std::u16string wide;
    bool wideExchange = false;

protected:
    void DoDataExchange(qx::ui::FieldExchange& dx) override
    {
        if (wideExchange)
            DDX_FilteredEditW(dx, 100, wide);
        else
            DDX_FilteredEdit(dx, 100, utf8);
    }
};

}  // namespace

TEST(CFilteredEdit, NameCharactersEnterByNoWay)
{
    NameEdit edit;
    // Typing is checked key by key, so the colon alone is lost and "ab" remains. Pasted, dropped
    // or committed text is refused as a whole if it holds one such character: "a?b" leaves the
    // field empty.
    QTest::keyClicks(&edit, "a:b");
    EXPECT_EQ(u"ab", Text(edit));
    edit.SetTextW(u"", false);
    for (const char* refused : {"\"", "(", ")", "*", ":", "<", ">", "?", "|"})
        QTest::keyClicks(&edit, refused);
    EXPECT_EQ(u"", Text(edit));

    PasteByKey(edit, "a?b");
    EXPECT_EQ(u"", Text(edit));
    PasteByMenu(edit, "a?b");
    EXPECT_EQ(u"", Text(edit));
    Drop(edit, "a?b");
    EXPECT_EQ(u"", Text(edit));
    // An input method's committed text too.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("x|y"));
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(u"", Text(edit));

    PasteByKey(edit, "Name");
    EXPECT_EQ(u"Name", Text(edit));
    edit.SetTextW(u"", false);
    PasteByMenu(edit, "Ωμέγα");
    EXPECT_EQ(u"Ωμέγα", Text(edit));
    edit.SetTextW(u"", false);
    Drop(edit, "Drop");
    EXPECT_EQ(u"Drop", Text(edit));
    // One line: a pasted line break ends the text.
    edit.SetTextW(u"", false);
    PasteByKey(edit, "erste\nzweite");
    EXPECT_EQ(u"erste", Text(edit));

    // Inactive, or without the flag, everything enters.
    edit.SetTextW(u"", false);
    // Both are needed for the check: validation switched on and the filter bit 0x10. Here
    // validation is off while the filter stays set; below it is on again, but with filter 0x20.
    // Characters that are already in the field stay there when validation comes back.
    edit.SetValidate(false);
    QTest::keyClicks(&edit, "a:");
    PasteByKey(edit, "?");
    EXPECT_EQ(u"a:?", Text(edit));
    edit.SetValidate(true);
    edit.SetFilter(0x20);
    QTest::keyClicks(&edit, "*");
    EXPECT_EQ(u"a:?*", Text(edit));
}

TEST(CFilteredEdit, ValidateTextAsksForOneToTwentyNineBytes)
{
    // The built-in German texts.
    NameEdit edit;
    struct Case {
        std::string text;
        bool valid;
        std::string message;
    };
    // Spaces at the ends don't count: two spaces make an empty name, and 29 letters between two
    // spaces (31 bytes) are still valid, while 30 letters are too long.
    const Case cases[] = {
        {"  ", false, "Bitte geben Sie mindestens ein Zeichen ein!"},
        {std::string(30, 'a'), false, "Der eingegebene Name ist zu lang!"},
        {" " + std::string(29, 'a') + " ", true, ""},
        {"αβγδεζηθικ", true, ""},  // 20 bytes
        {"x", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Clears the log, so that the counts below hold for this case alone.
        qx::ui::ModalHost::Reset();
        edit.SetTextUtf8(c.text, false);
        if (!c.valid)
            qx::ui::ModalHost::Expect(qx::ui::IDOK);
        EXPECT_EQ(c.valid, edit.ValidateText(true));
        const auto& log = qx::ui::ModalHost::Log();
        ASSERT_EQ(c.valid ? 0u : 1u, log.size());
        if (!c.valid) {
            EXPECT_EQ(c.message, log[0].text);
            // The mask 0xF0 takes the icon out of the message box style and leaves the button bits
            // aside.
            EXPECT_EQ(qx::ui::MB_ICONHAND, log[0].style & 0xF0);
        }
        // Without the message only the answer.
        EXPECT_EQ(c.valid, edit.ValidateText(false));
        // The number has not grown since the first call: ValidateText(false) opened no further
        // box.
        EXPECT_EQ(c.valid ? 0u : 1u, qx::ui::ModalHost::Log().size());
    }
    edit.SetValidate(false);
    edit.SetTextUtf8("", false);
    EXPECT_TRUE(edit.ValidateText(true));
}

TEST(CFilteredEdit, Utf8AndDataExchangeRoundTrip)
{
    CFilteredEdit edit;
    EXPECT_TRUE(edit.SetTextUtf8("Ωμέγα", false));
    EXPECT_EQ(CRichEditCtrl::ENM_CHANGE, edit.GetEventMask());
    std::string utf8 = "unchanged";
    EXPECT_TRUE(edit.GetTextUtf8(utf8, false));
    EXPECT_EQ("Ωμέγα", utf8);
    // Selection only: the selected part, and text put in at the caret.
    QTextCursor cursor = edit.textCursor();
    // Anchor 1 and position 3 select the second and third letter. Reading with true gives just
    // "μέ", and writing "x" with true replaces these two and keeps the rest, which makes "Ωxγα".
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    EXPECT_TRUE(edit.GetTextUtf8(utf8, true));
    EXPECT_EQ("μέ", utf8);
    EXPECT_TRUE(edit.SetTextW(u"x", true));
    EXPECT_EQ(u"Ωxγα", Text(edit));

    DdxDialog dialog;
    dialog.utf8 = "Ωμέγα";
    ASSERT_TRUE(dialog.UpdateData(false));
    auto* field = dialog.Item<CFilteredEdit>(100);
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(u"Ωμέγα", Text(*field));
    field->SetTextW(u"Straße", false);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ("Straße", dialog.utf8);
    dialog.wideExchange = true;
    dialog.wide = u"Ωμέγα";
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(u"Ωμέγα", Text(*field));
    field->SetTextW(u"Zeile", false);
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(u"Zeile", dialog.wide);
}

TEST(CFilteredEdit, KeyboardPositionNeedsAPlacementBit)
{
    CFilteredEdit edit;
    // Position 1 has no placement bit, so the call returns false and the position stays
    // 0x40000000. Caption, next control and type are stored regardless.
    EXPECT_FALSE(edit.SetOnScreenKeyboard(u"Name", 7, 3, 0x00000001));
    EXPECT_EQ(0x40000000u, edit.GetKeyboard().position);
    EXPECT_EQ(u"Name", edit.GetKeyboard().caption);
    EXPECT_EQ(7, edit.GetKeyboard().nextControl);
    EXPECT_EQ(3, edit.GetKeyboard().type);
    EXPECT_TRUE(edit.SetOnScreenKeyboard(u"Name", 0, 5, 0x08000000));
    EXPECT_EQ(0x08000000u, edit.GetKeyboard().position);
    // All the bits below 0x04000000 together are not enough; that bit alone is.
    EXPECT_FALSE(edit.SetKeyboardPosition(0x03FFFFFF));
    EXPECT_TRUE(edit.SetKeyboardPosition(0x04000000));
    EXPECT_EQ(0x04000000u, edit.GetKeyboard().position);
}

TEST(CGraphEditCtrl, HexOnlyKeepsUpperCaseDigitPairs)
{
    CGraphEditCtrl edit;
    struct Case {
        std::u16string before, after;
    };
    for (const Case& c : {Case{u"abc", u"AB"}, Case{u"0a1", u"0A"}, Case{u"1g", u""}, Case{u"", u""}, Case{u"FF00", u"FF00"}}) {
        // Hex mode is switched off before each text goes in, so the conversion seen is the one
        // SetHexOnly(true) does on text that is already there. "abc" becomes "AB": upper case, and
        // the odd third digit is dropped. "1g" leaves a single digit and so nothing.
        edit.SetHexOnly(false);
        edit.SetTextW(c.before, false);
        EXPECT_TRUE(edit.SetHexOnly(true));
        EXPECT_EQ(c.after, Text(edit)) << std::string(c.before.begin(), c.before.end());
    }
    edit.SetTextW(u"", false);
    // Typed letters are turned to upper case and other characters dropped, so "g1a-F" gives "1AF".
    // A paste is not converted: "0A" enters, "0a" is refused.
    QTest::keyClicks(&edit, "g1a-F");
    EXPECT_EQ(u"1AF", Text(edit));
    QApplication::clipboard()->setText("0A");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(u"1AF0A", Text(edit));
    QApplication::clipboard()->setText("0a");
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(u"1AF0A", Text(edit));
    // The result false is the new state and no failure, as the "g" typed next shows.
    EXPECT_FALSE(edit.SetHexOnly(false));
    QTest::keyClicks(&edit, "g");
    EXPECT_EQ(u"1AF0Ag", Text(edit));

    std::string utf8 = "old";
    edit.SetTextW(u"", false);
    // For an empty field GetTextUtf8 returns false but still clears the string. GetTextW returns
    // true in the same case, which Text relies on.
    EXPECT_FALSE(edit.GetTextUtf8(utf8, false));
    EXPECT_EQ("", utf8);
    EXPECT_TRUE(edit.SetTextUtf8("Ωμέγα", false));
    EXPECT_TRUE(edit.GetTextUtf8(utf8, false));
    EXPECT_EQ("Ωμέγα", utf8);
}

TEST(CGraphEditCtrl, ParagraphsComeBackAsCarriageReturns)
{
    CGraphEditCtrl edit;
    edit.SetMultiLine(true);
    // Both "\r\n" and "\n" come back as a single "\r". With multi-line off, the text ends at the
    // first break.
    edit.SetTextW(u"eins\r\nzwei\nDrei", false);
    EXPECT_EQ(u"eins\rzwei\rDrei", Text(edit));
    edit.SetMultiLine(false);
    edit.SetTextW(u"eins\rzwei", false);
    EXPECT_EQ(u"eins", Text(edit));
    // The limit counts the text already there: "eins" has four characters, so two of the three
    // typed ones fit.
    edit.LimitText(6);
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, "abc");
    EXPECT_EQ(u"einsab", Text(edit));
}

#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// A name, a hexadecimal text, a length and a multi-line comment, from one table.
constexpr qx::appui::DialogItem kEditItems[] = {
    {7001, qx::appui::kStatic, 7, 7, 60, 10, 0},
    {7002, qx::appui::MakeControl<CFilteredEdit>, 70, 5, 120, 14, 0},
    {7003, qx::appui::kStatic, 7, 25, 60, 10, 0},
    {7004, qx::appui::MakeControl<CGraphEditCtrl>, 70, 23, 120, 14, 0},
    {7005, qx::appui::kStatic, 7, 43, 60, 10, 0},
    {7006, qx::appui::MakeControl<CNumEdit>, 70, 41, 60, 14, 0},
    {7007, qx::appui::MakeControl<CGraphEditCtrl>, 7, 61, 183, 36, 0},
};
// The size leaves a margin of 7 units around the comment field: 7 + 183 + 7 = 197 across and 61 +
// 36 + 7 = 104 down.
constexpr qx::appui::DialogTemplate kEditTemplate{0, 197, 104, kEditItems};

}  // namespace

TEST(EditsScreenshot, NameHexLengthAndComment)
{
    CUnicodeDialog dialog(kEditTemplate, nullptr, true);
    dialog.SetDlgItemText(7001, "Name");
    dialog.SetDlgItemText(7003, "Daten (hex)");
    dialog.SetDlgItemText(7005, "Länge (mm)");
    dialog.Item<CFilteredEdit>(7002)->SetTextUtf8("Ωμέγα Zeile", false);
    auto* hex = dialog.Item<CGraphEditCtrl>(7004);
    hex->SetTextW(u"0a1b2", false);
    // Comes after the text, so that the five digits are converted in place: "0a1b2" becomes "0A1B"
    // without the odd last digit.
    hex->SetHexOnly(true);
    auto* length = dialog.Item<CNumEdit>(7006);
    length->SetDecimals(3);
    // Scaled values count ten-thousandths: 254000 is 25.4. Three decimals are the most shown, and
    // trailing zeros are left out.
    length->SetScaledValue(254000);
    auto* comment = dialog.Item<CGraphEditCtrl>(7007);
    // Has to come before the text, which a single-line field would cut at the "\r".
    comment->SetMultiLine(true);
    comment->SetTextW(u"erste Zeile\rzweite Zeile", false);
    dialog.show();
    qx::test::ProcessEvents();
    qx::test::SaveGrab(dialog, "edits_dialog");
    std::u16string text;
    hex->GetTextW(text, false);
    EXPECT_EQ(u"0A1B", text);
    EXPECT_EQ("25.4", length->text().toStdString());
    EXPECT_TRUE(dialog.Item<CFilteredEdit>(7002)->geometry().intersects(hex->geometry()) == false);
}

// Keys, clipboards and the context menu of the text edit control on a window-less surface.
#include <gtest/gtest.h>

#include <QPoint>

#include "app/components/CGraphBarcodeProperties.h"
#include "uikit/ModalHost.h"
#include "tests/app/components/textedit/TextEditFixture.h"

using namespace qx::test::textedit;
using Kb = qx::components::IKeyboardState;
using C = CGraphTextEditCtrl;

namespace {

// The window shows "abXYZcd": the field covers positions 2 to 5 and the whole text ends at 7. The
// positions in the tests below rest on this layout.
Elements RunFieldRun()
{
    Elements e;
    e.push_back(TextRun("ab"));
    e.push_back(Element(Prompt("P1", "XYZ")));
    e.push_back(TextRun("cd"));
    return e;
}

}  // namespace

TEST_F(TextEditTest, CaretNeverRestsInsideAField)
{
    struct Case {
        const char* what;
        int anchor, active;
        int key;
        unsigned modifiers;
        int expectedAnchor, expectedActive;
    };
    // One step right from 2 would land on 3, inside XYZ, so the caret goes on to 5. With Shift the
    // anchor stays and the active end alone jumps, which is why the backward selection reads 5 to
    // 2.
    const Case cases[] = {
        {"Right before a field moves behind it", 2, 2, C::VK_RIGHT, 0, 5, 5},
        {"Left behind a field moves before it", 5, 5, C::VK_LEFT, 0, 2, 2},
        {"Shift+Right selects it whole", 2, 2, C::VK_RIGHT, Kb::kShift, 2, 5},
        {"Shift+Left from behind selects it whole", 5, 5, C::VK_LEFT, Kb::kShift, 5, 2},
        {"Right in plain text moves one", 0, 0, C::VK_RIGHT, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load(RunFieldRun());
        surface.SetSel(c.anchor, c.active);
        Key(c.key, c.modifiers);
        EXPECT_EQ(surface.GetAnchor(), c.expectedAnchor);
        EXPECT_EQ(surface.GetActive(), c.expectedActive);
    }
    // A double-click selection that ends inside a field is widened to it.
    Load(RunFieldRun());
    // Set on the surface directly, as a double click would leave it. The active end 3 lies inside
    // the field and moves out to 5.
    surface.SetSel(1, 3);
    EXPECT_EQ(ctrl.ExpandSelectionToFields(), 0);
    EXPECT_EQ(surface.GetActive(), 5);
}

TEST_F(TextEditTest, PastedTextKeepsItsLineBreaks)
{
    // Single-line mode blocks the Enter key but not breaks in pasted text, so both modes expect
    // the same list.
    for (bool singleLine : {false, true}) {
        SCOPED_TRACE(singleLine ? "single line" : "several lines");
        Load({});
        ctrl.SetSingleLine(singleLine);
        // Each "\r\n" counts as one break, and the one at the very end is dropped.
        ctrl.PasteText(u"A\r\nB\r\n");
        EXPECT_EQ(Now(), "\"A\" | \"B\"");
        ExpectInStep();
    }
    // Linux clipboards end lines with a line feed alone; a selection is replaced.
    Load(RunFieldRun());
    // Covers b, the field and c, which leaves a and d. The pasted x joins the run in front of it,
    // while y stands behind a break and becomes a run of its own instead of joining d.
    surface.SetSel(1, 6);
    ctrl.PasteText(u"x\ny");
    EXPECT_EQ(Now(), "\"ax\" | \"y\" \"d\"");
    EXPECT_TRUE(ctrl.IsChanged());
    ExpectInStep();
}

TEST_F(TextEditTest, AltDigitsEnterACharacter)
{
    struct Case {
        const char* what;
        std::vector<int> keys;
        const char* expected;
    };
    // The digits add up to a decimal character code. Numpad keys start at 96, so 98, 97, 102 are
    // 2, 1, 6, and 216 is U+00D8, C3 98 in UTF-8. Six keys with leading zeros still give 65, so it
    // is the value that counts and not the number of keys; 32 and 65535 lie just outside the
    // accepted range.
    const Case cases[] = {
        {"numpad 2 1 6", {98, 97, 102}, "\"\xC3\x98\""},
        {"main keys 6 5", {'6', '5'}, "\"A\""},
        {"3 2 is below 33", {'3', '2'}, ""},
        {"65535 is too large", {'6', '5', '5', '3', '5'}, ""},
        {"twelve digits overflow", {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2'}, ""},
        {"leading zeros count", {'0', '0', '0', '0', '6', '5'}, "\"A\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load({});
        ctrl.OnSysKeyDown(C::VK_MENU);
        for (int key : c.keys)
            ctrl.OnSysKeyDown(key);
        // The character is entered when Alt is released, since more digits could follow until
        // then.
        ctrl.OnKeyUp(C::VK_MENU);
        EXPECT_EQ(Now(), c.expected);
        ExpectInStep();
    }
}

TEST_F(TextEditTest, EnterIsLimitedByTheMode)
{
    Load({});
    ctrl.SetSingleLine(true);
    Type(u"a");
    Key(C::VK_RETURN);
    EXPECT_EQ(Now(), "\"a\"");

    // Single format without single line allows one break, so the first Enter works and the second
    // is refused.
    ctrl.SetSingleLine(false);
    ctrl.SetSingleFormat(true);
    Key(C::VK_RETURN);
    Type(u"b");
    Key(C::VK_RETURN);  // a third line
    EXPECT_EQ(Now(), "\"a\" | \"b\"");
    ExpectInStep();

    // Dropped keys never reach the window.
    surface.SetSel(0, 1);
    // With the first character selected, a Ctrl+Backspace that got through would show up as a
    // missing "a".
    Key(C::VK_INSERT, Kb::kCtrl);
    Key(C::VK_INSERT, Kb::kShift);
    Key(C::VK_BACK, Kb::kCtrl);
    EXPECT_EQ(Now(), "\"a\" | \"b\"");
}

TEST_F(TextEditTest, CopyAndPasteKeepFields)
{
    Load(RunFieldRun());
    surface.SetSel(1, 6);
    Key('C', Kb::kCtrl);
    // The selection cuts both runs, so the buffer holds three elements: the b, the whole field and
    // the c.
    ASSERT_EQ(ctrl.GetTransfer().GetCopyBuffer().size(), 3u);
    EXPECT_EQ(Describe(ctrl.GetTransfer().GetCopyBuffer()), "\"b\" {P:P1} \"c\"");
    Caret(7);
    Key('V', Kb::kCtrl);
    EXPECT_EQ(Now(), "\"ab\" {P:P1} \"cd\" \"b\" {P:P1} \"c\"");
    const auto& list = ctrl.GetElements();
    // Index 1 is the original field and index 4 its pasted copy. They share a name but must not
    // share an identifier.
    EXPECT_STRNE(list[1]->GetField()->GetUuid(), list[4]->GetField()->GetUuid());
    ExpectInStep();

    // Both clipboards filled: the choice dialog, whose answer 2 pastes the text.
    clipboard.text = u"TXT";
    // Queues the answer for the next modal dialog, so it has to be set before the key that opens
    // it.
    qx::ui::ModalHost::Expect(2);
    Key('V', Kb::kCtrl);
    EXPECT_EQ(qx::ui::ModalHost::Log().back().text, "CPasteChoiceDlg");
    // The caret still stands behind the pasted c, so the plain text joins that run and adds no
    // element.
    EXPECT_EQ(Now(), "\"ab\" {P:P1} \"cd\" \"b\" {P:P1} \"cTXT\"");
    qx::ui::ModalHost::Expect(1);
    Key('V', Kb::kCtrl);
    // Answer 1 pastes the copy buffer: the six elements so far and its three make nine.
    EXPECT_EQ(ctrl.GetElements().size(), 9u);
    ExpectInStep();

    // Ctrl+X: into both clipboards, out of the window.
    surface.SetSel(0, 5);
    Key('X', Kb::kCtrl);
    // The text clipboard gets the field's shown text, while the copy buffer keeps the field
    // itself.
    EXPECT_EQ(clipboard.text, u"abXYZ");
    EXPECT_EQ(Describe(ctrl.GetTransfer().GetCopyBuffer()), "\"ab\" {P:P1}");
    EXPECT_EQ(Window().substr(0, 2), "cd");
    ExpectInStep();
}

TEST_F(TextEditTest, ContextMenuGreysWhatCannotRun)
{
    // With nothing selected, both clipboards empty and no matrix context, the entries that depend
    // on them must be grey.
    Load(RunFieldRun());
    std::string listing = ctrl.ContextMenuListing();
    EXPECT_NE(listing.find("Kopieren=49050[grey]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Ausschneiden=49049[grey]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Einfügen von  Quorvantix Zwischenablage=49051[grey]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Einfügen von  Windows Zwischenablage=49106[grey]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Matrixvariable=49105[grey]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Werkzeugleiste Anzeigen=49043[check]"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Ringbeschriftung=49053"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Ringbeschriftung=49053[grey]"), std::string::npos) << "a text's ring marking:\n" << listing;
    owner.ring = false;
    EXPECT_NE(ctrl.ContextMenuListing().find("Ringbeschriftung=49053[grey]"), std::string::npos) << "a code has none";
    owner.ring = true;

    // Selection, copy buffer, text clipboard and matrix context are now all present, so the same
    // four entries lose their grey.
    surface.SetSel(0, 2);
    ctrl.Copy();
    clipboard.text = u"x";
    owner.matrix = true;
    listing = ctrl.ContextMenuListing();
    EXPECT_EQ(listing.find("Kopieren=49050[grey]"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Quorvantix Zwischenablage=49051[grey]"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Windows Zwischenablage=49106[grey]"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Matrixvariable=49105[grey]"), std::string::npos) << listing;

    // Commands reach the owner; the toolbar entry flips.
    qx::ui::ModalHost::Expect(C::ID_ADD_DATE);
    // The queued answer is the command picked from the menu.
    ctrl.OnContextMenu(QPoint(0, 0));
    qx::ui::ModalHost::Expect(C::ID_SHOW_TOOLBAR);
    ctrl.OnContextMenu(QPoint(0, 0));
    qx::ui::ModalHost::Expect(C::ID_RING_MARKING);
    ctrl.OnContextMenu(QPoint(0, 0));
    // The index -1 marks a new date, as no existing field is meant.
    EXPECT_EQ(owner.edits, (std::vector<std::string>{"D-1", "R"}));
    EXPECT_EQ(owner.toolbar, std::vector<bool>{false});
    EXPECT_FALSE(ctrl.IsToolbarShown());
}

TEST_F(TextEditTest, ClickOnAFieldOpensItsDialog)
{
    Load(RunFieldRun());
    ctrl.OnLinkClick(30, 5);
    // The kind P and the element index 1, not the name of the field.
    EXPECT_EQ(owner.edits, std::vector<std::string>{"P1"});
    EXPECT_EQ(surface.GetAnchor(), 2);
    EXPECT_EQ(surface.GetActive(), 5);
    // The next press puts the caret behind the field.
    ctrl.OnLButtonDown([this] { surface.SetSel(3, 3); });
    // The press itself put the caret at 3, inside the field, and the control moved it on to the
    // field's end.
    EXPECT_EQ(surface.GetActive(), 5);
    // The window's own click at (1, 1) and a Shift click open nothing.
    ctrl.OnLinkClick(1, 1);
    // The fake keyboard reports no modifier here, so the control has to remember Shift from this
    // key press.
    ctrl.OnKeyDown(C::VK_SHIFT, {});
    ctrl.OnLinkClick(30, 5);
    EXPECT_EQ(owner.edits.size(), 1u);
}

TEST_F(TextEditTest, EscapeAndFocusLossEndTheEdit)
{
    Load(RunFieldRun());
    Type(u"x");
    Key(C::VK_ESCAPE);
    // Escape reports no change, although an x was typed before it.
    EXPECT_EQ(owner.finished, std::vector<bool>{false});
    EXPECT_EQ(ctrl.GetElementList().LineCount(), 1);

    // Focus to the toolbar or picker keeps the edit; elsewhere it ends with the flag.
    ctrl.OnKillFocus(true, false);
    EXPECT_EQ(owner.finished.size(), 1u);
    ctrl.OnKillFocus(false, false);
    // The typed x still counts as a change, so this time the flag is true.
    EXPECT_EQ(owner.finished, (std::vector<bool>{false, true}));
}

TEST_F(TextEditTest, DraggedSelectionMovesWhole)
{
    Load(RunFieldRun());
    ctrl.GetTransfer().SetDragSelection(2, 5, surface.GetText());
    // Position 7 is counted in the text before the move. Once the field is taken out and put back
    // at the end, it covers 4 to 7.
    ctrl.MoveDraggedSelection(7);
    EXPECT_EQ(Now(), "\"ab\" \"cd\" {P:P1}");
    EXPECT_FALSE(ctrl.GetTransfer().HasDragSelection());
    ExpectInStep();
    // A drop inside the dragged text moves nothing.
    ctrl.GetTransfer().SetDragSelection(0, 2, surface.GetText());
    ctrl.MoveDraggedSelection(1);
    EXPECT_EQ(Now(), "\"ab\" \"cd\" {P:P1}");
}

TEST_F(TextEditTest, TextTheRunsCannotHoldIsReplaced)
{
    Load({});
    // A lone half of a surrogate pair and NUL: U+FFFD in list and window alike.
    ctrl.PasteText(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0), u'c'});
    EXPECT_EQ(surface.GetText(), (std::u16string{u'a', char16_t(0xFFFD), u'b', char16_t(0xFFFD), u'c'}));
    ExpectInStep();
    // A whole pair stays; Backspace behind it and a selection ending inside it take both halves.
    ctrl.PasteText(u"\U0001F600x");
    ExpectInStep();
    // The text is now eight units long and the pair covers 5 to 7, so position 7 is right behind
    // it.
    Caret(surface.GetTextLength() - 1);
    Key(C::VK_BACK);
    // The literals are split because a hex escape would otherwise take the following b or c as
    // another digit.
    EXPECT_EQ(WideToUtf8(surface.GetText()).value_or("?"), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "cx");
    ExpectInStep();
    ctrl.PasteText(u"\U0001F600");
    // The pair again makes eight units in all, so 1 to 7 takes everything between the a and the x.
    surface.SetSel(1, surface.GetTextLength() - 1);
    Key(C::VK_DELETE);
    EXPECT_EQ(surface.GetText(), u"ax");
    ExpectInStep();
}

TEST_F(TextEditTest, RefusedContentKeepsTheEditOnFocusLoss)
{
    // The dialog log and the queued answers are shared state, so leftovers of other tests are
    // cleared first.
    qx::ui::ModalHost::Reset();
    CGraphBarcodeProperties ean;
    ean.SetCodeType(6);
    ctrl.SetBarcode(&ean);
    Elements e;
    e.push_back(TextRun("1234567890123"));
    Load(std::move(e));
    // The surface has already lost the focus when the control hears of it. After a refusal the
    // control has to take it back, which HasFocus checks below.
    surface.SetFocused(false);
    qx::ui::ModalHost::Expect(1);
    ctrl.OnKillFocus(false, false);
    EXPECT_TRUE(owner.finished.empty());
    EXPECT_TRUE(surface.HasFocus());
    EXPECT_EQ(ctrl.GetBarcode(), &ean);
    // Accepted content ends the edit; the code record is dropped when the focus is gone.
    Elements twelve;
    twelve.push_back(TextRun("123456789012"));
    Load(std::move(twelve));
    surface.SetFocused(false);
    ctrl.OnKillFocus(false, false);
    // False, because loading the twelve digits cleared the changed flag.
    EXPECT_EQ(owner.finished, std::vector<bool>{false});
    EXPECT_EQ(ctrl.GetBarcode(), nullptr);
    EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
}

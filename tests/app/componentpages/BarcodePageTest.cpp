/*
 * Runs the barcode page in its host bar and checks the effect on the code's property set, the
 * command count, the change mask and the undo history. ShowCode brings up the page for a code; a
 * test then sets a control and calls the page's handler itself. For in-place editing
 * EditContentInPlace opens the edit window and locks the page until CommitContent ends it: 1 means
 * done, 0 means refused, with the window still open.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>

#include "app/editcmds/PageControls.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/controls/ControlText.h"
#include "platform/diagram/Xform.h"
#include "tests/app/componentpages/CodePageFixture.h"

using qx::test::FindControl;
using BP = CGraphBarcodePP;

namespace {

std::string CatalogueText(unsigned id) { return QString::fromStdU16String(qx::appui::LoadTextW(id)).toStdString(); }

// Gives the entries in list order, so a comparison covers number, wording and order at once.
std::vector<std::string> ListItems(const QComboBox* list)
{
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i)
        items.push_back(list->itemText(i).toStdString());
    return items;
}

class BarcodePage : public qx::test::CodePageFixture {
protected:
    // Chooses a list position of the code-type list as the user would.
    void ChooseType(BP* page, int position)
    {
        // setCurrentIndex does not emit activated, as a user's choice would, so the handler is
        // called by hand.
        FindControl<QComboBox>(page, BP::IDC_CODE_TYPE)->setCurrentIndex(position);
        page->OnCodeTypeChanged();
    }
    QComboBox* TextPositions(BP* page) { return FindControl<QComboBox>(page, BP::IDC_TEXT_POSITION); }
};

TEST_F(BarcodePage, GpChoiceOfRssLimitedSetsItsQuietZones)
{
    CGraphBarcodeComponent* code = AddCode(16, "0123456789012");
    BP* page = ShowCode(code);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetCodeTypeIndex(), 16);
    // The GP code has its own list position but no code type of its own: it is type 16 with the GP
    // flag set.
    ChooseType(page, BP::kGpPosition);
    ASSERT_EQ(Commands(), 1u);
    // 0x3000008 lacks the type bit 0x1, because the type stays 16. The command carries the GP flag
    // and the values that come with it.
    EXPECT_EQ(LastMask(), 0x3000008u);
    const CGraphBarcodeProperties& set = *code->GetSymbology();
    EXPECT_EQ(set.GetCodeType(), 16);
    EXPECT_EQ(set.GetGpFlag(), 1);
    EXPECT_FLOAT_EQ(set.GetQuietZone(), 1.0f);
    EXPECT_FLOAT_EQ(set.GetExtraValue(), 5.0f);
    EXPECT_EQ(page->GetCodeTypeIndex(), BP::kGpPosition);

    // Leaving GP brings the quiet zone back to 10, while the extra value stays at 5.
    ChooseType(page, 16);
    EXPECT_EQ(Commands(), 2u);
    EXPECT_EQ(set.GetGpFlag(), 0);
    EXPECT_FLOAT_EQ(set.GetQuietZone(), 10.0f);
    EXPECT_FLOAT_EQ(set.GetExtraValue(), 5.0f);
    // Undo gives the GP code back (the set is the component's again).
    model->GetHistory().Undo();
    EXPECT_EQ(code->GetSymbology()->GetGpFlag(), 1);
}

TEST_F(BarcodePage, TypeChangeSetsTheCheckDigitFlags)
{
    struct Row {
        int from;
        const char* content;
        int to;
        int checkDigit, showCheckDigit;
        std::uint32_t mask;
    };
    // 0x1 is the code type, 0x40 the check digit and 0x10000 its display. 0x41 is thus type and
    // check digit, 0x10001 type and display; a flag that keeps its value adds no bit.
    const Row rows[] = {
        {7, "1234567", 19, 0, 0, 0x41},           // PZN clears the check digit
        {19, "1234567", 7, 1, 0, 0x41},           // any other type sets it again
        {7, "123456789012", 6, 1, 1, 0x10001},    // EAN13 also shows it
        {6, "123456789012", 7, 1, 0, 0x10001},    // and BC128 does not
    };
    for (const Row& row : rows) {
        // Text position 0 means the same in both families. Another position would be converted
        // between EAN and BC128 and add its own bit to the mask.
        CGraphBarcodeComponent* code = AddCode(row.from, row.content, 0);
        // The flags are preset to what fits the old type, directly and without a command, so that
        // the change of type has a flag to alter in each row.
        code->GetSymbology()->SetCheckDigit(row.from == 19 ? 0 : 1);
        code->GetSymbology()->m_iShowCheckDigit = row.from == 6 ? 1 : 0;
        BP* page = ShowCode(code);
        const std::size_t before = Commands();
        ChooseType(page, row.to);
        ASSERT_EQ(Commands(), before + 1) << row.from << " -> " << row.to;
        EXPECT_EQ(LastMask(), row.mask) << row.to;
        EXPECT_EQ(code->GetSymbology()->GetCodeType(), row.to);
        EXPECT_EQ(code->GetSymbology()->GetCheckDigit(), row.checkDigit) << row.to;
        EXPECT_EQ(code->GetSymbology()->m_iShowCheckDigit, row.showCheckDigit) << row.to;
    }
}

TEST_F(BarcodePage, EanTextBelowStaysBelowOnBc128)
{
    // In the EAN family 1 means below.
    CGraphBarcodeComponent* code = AddCode(6, "123456789012", 1);
    BP* page = ShowCode(code);
    EXPECT_EQ(ListItems(TextPositions(page)), (std::vector<std::string>{"nicht", "unten"}));
    EXPECT_EQ(TextPositions(page)->currentIndex(), 1);
    ChooseType(page, 7);
    EXPECT_EQ(code->GetSymbology()->GetCodeType(), 7);
    // The value has to be translated and not copied: "unten" is 1 in the list of two and 2 in the
    // list of three, where 1 would be "oben".
    EXPECT_EQ(code->GetSymbology()->GetTextPosition(), 2);
    EXPECT_EQ(ListItems(TextPositions(page)), (std::vector<std::string>{"nicht", "oben", "unten"}));
    EXPECT_EQ(TextPositions(page)->currentIndex(), 2);
    // One undo gives the EAN13 with its own position back.
    EXPECT_EQ(Commands(), 1u);
    // Type and position went out in one command, so a single undo must restore both.
    model->GetHistory().Undo();
    EXPECT_EQ(code->GetSymbology()->GetCodeType(), 6);
    EXPECT_EQ(code->GetSymbology()->GetTextPosition(), 1);
}

TEST_F(BarcodePage, StoredTwoOfTheEanFamilyShowsBelowWithoutACommand)
{
    CGraphBarcodeComponent* code = AddCode(5, "1234567", 2);
    BP* page = ShowCode(code);
    EXPECT_EQ(TextPositions(page)->count(), 2);
    EXPECT_EQ(TextPositions(page)->currentIndex(), 1);
    // The handler runs though the choice is the same. The stored 2 and the shown 1 both mean
    // below, so no command may follow from the differing numbers.
    page->OnTextPositionChanged();
    EXPECT_EQ(Commands(), 0u);
    // "nicht" is a change.
    TextPositions(page)->setCurrentIndex(0);
    page->OnTextPositionChanged();
    EXPECT_EQ(code->GetSymbology()->GetTextPosition(), 0);
    // 0x20 alone: just the text position has changed.
    EXPECT_EQ(LastMask(), 0x20u);
}

TEST_F(BarcodePage, LineBreakContentAllowsOnlyTheStackedAndLimitedDataBar)
{
    struct Row {
        int to;
        bool refusedForLineBreak;
    };
    // A content with a line break needs a type with a composite part. Types 7, 8, 0 and 18 are
    // refused; 14 and 17 go through.
    const Row rows[] = {{7, true}, {8, true}, {0, true}, {18, true}, {14, false}, {17, false}};
    for (const Row& row : rows) {
        // Clears the log and the answers, so that a message of the row before is not taken for one
        // of this row.
        qx::ui::ModalHost::Reset();
        CGraphBarcodeComponent* code = AddCode(16, "0123456789012\n12345");
        ASSERT_TRUE(code->HasLineBreak());
        BP* page = ShowCode(code);
        // Queued for accepted rows too, where it must be left over: the pending answer is the
        // proof that no message appeared.
        qx::ui::ModalHost::Expect(1);
        ChooseType(page, row.to);
        const bool shown16004 = !qx::ui::ModalHost::Log().empty() && qx::ui::ModalHost::Log().back().text == CatalogueText(16004);
        EXPECT_EQ(shown16004, row.refusedForLineBreak) << row.to;
        if (row.refusedForLineBreak) {
            EXPECT_EQ(code->GetSymbology()->GetCodeType(), 16);
            // After a refusal the list must show the old type again, or it would disagree with the
            // code.
            EXPECT_EQ(FindControl<QComboBox>(page, BP::IDC_CODE_TYPE)->currentIndex(), 16);
        } else {
            EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 1u) << row.to;
            // Row.to is a list position. At the GP position the type remains 16 and the flag makes
            // the difference.
            EXPECT_EQ(code->GetSymbology()->GetCodeType(), row.to == BP::kGpPosition ? 16 : row.to);
            EXPECT_EQ(code->GetSymbology()->GetGpFlag(), row.to == BP::kGpPosition ? 1 : 0);
        }
        qx::ui::ModalHost::Reset();
    }
}

TEST_F(BarcodePage, RotatedCodeKeepsItsProportions)
{
    struct Row {
        int tenths;
        bool fixed;
    };
    // Angles are in tenths of a degree. At 45 degrees width and height cannot be set apart, so the
    // box is checked and locked; at 90 and 0 degrees it is free.
    for (const Row& row : {Row{450, true}, Row{900, false}, Row{0, false}}) {
        CGraphBarcodeComponent* code = AddCode(7, "ABC123");
        code->SetTransform(qx::diagram::Xform::Rotation(row.tenths));
        BP* page = ShowCode(code);
        auto* keep = FindControl<QCheckBox>(page, BP::IDC_KEEP);
        EXPECT_EQ(keep->isChecked(), row.fixed) << row.tenths;
        EXPECT_EQ(keep->isEnabled(), !row.fixed) << row.tenths;
        EXPECT_EQ(host->IsKeepRatio(), row.fixed) << row.tenths;
    }
}

TEST_F(BarcodePage, SizeApplyScalesTheModulesDirectly)
{
    CGraphBarcodeComponent* code = AddCode(7, "ABC123");
    BP* page = ShowCode(code);
    const qx::diagram::IntRect before = code->GetBounds();
    const float module = code->GetSymbology()->GetModuleWidth();
    // Bounds are in 1/10000 mm, the size field is in mm.
    const double width = (before.right - before.left) / 10000.0;
    Type(page, BP::IDC_WIDTH, std::to_string(width * 2.0).c_str());
    page->ApplySize();
    EXPECT_NEAR(code->GetSymbology()->GetModuleWidth(), module * 2.0f, 0.01f);
    // The new size goes into the module width. A scale other than 1 would mean that the drawing
    // was stretched instead.
    EXPECT_DOUBLE_EQ(code->GetLocalXform().GetScaleX(), 1.0);
    // The left edge stays.
    EXPECT_NEAR(code->GetBounds().left, before.left, 1);
}

TEST_F(BarcodePage, InPlaceEditingOpensTheWindowOverTheCode)
{
    CGraphBarcodeComponent* code = AddCode(7, "ABC123");
    BP* page = ShowCode(code);
    page->EditContentInPlace();
    // The cast gives null for another kind of window, and the ASSERT stops the test before the
    // pointer is used.
    auto* window = dynamic_cast<CGraphEditTextDialog*>(host->GetTextEditWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsBarcodeMode());
    EXPECT_FALSE(page->isEnabled());
    ASSERT_NE(window->GetFieldList(), nullptr);
    EXPECT_EQ(window->GetFieldList()->size(), 1u);
    // The window is placed in device pixels, so the code's logical bounds are converted before the
    // corners are compared.
    const QRect device = viewport->LPtoDP(code->GetBounds());
    EXPECT_EQ(window->GetPlacement().topLeft(), device.topLeft());

    // Unchanged content: nothing is sent, the page is back.
    EXPECT_EQ(page->CommitContent(*window->GetFieldList(), false), 1);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(Commands(), 0u);
    window->Show(false);
}

TEST_F(BarcodePage, CommitChangesTheContent)
{
    CGraphBarcodeComponent* code = AddCode(7, "ABC123");
    BP* page = ShowCode(code);
    page->EditContentInPlace();
    EXPECT_EQ(page->CommitContent(Content("XYZ"), true), 1);
    // ASSERT, because the next line reads element 0.
    ASSERT_EQ(code->GetDynamicElements().size(), 1u);
    EXPECT_STREQ(code->GetDynamicElements()[0]->GetField()->GetValue(), "XYZ");
    EXPECT_EQ(Commands(), 1u);
    host->GetTextEditWindow()->hide();
}

TEST_F(BarcodePage, CommitLeavingNoExtentDeletesTheCode)
{
    CGraphBarcodeComponent* code = AddCode(7, "ABC123");
    BP* page = ShowCode(code);
    page->EditContentInPlace();
    // An empty field list leaves nothing to draw, so the commit removes the node and the host lets
    // go of its component. The test does not use the code after this.
    EXPECT_EQ(page->CommitContent({}, true), 1);
    EXPECT_EQ(model->GetNodes().size(), 0u);
    EXPECT_EQ(host->GetComponent(), nullptr);
    host->GetTextEditWindow()->hide();
}

TEST_F(BarcodePage, RefusedContentKeepsTheWindowOpen)
{
    // EAN13 takes digits only.
    CGraphBarcodeComponent* code = AddCode(6, "123456789012");
    BP* page = ShowCode(code);
    page->EditContentInPlace();
    auto* window = dynamic_cast<CGraphEditTextDialog*>(host->GetTextEditWindow());
    qx::ui::ModalHost::Expect(1);
    // The result 0 tells the caller to keep editing: the window stays open, the page stays locked
    // and the old digits remain.
    EXPECT_EQ(page->CommitContent(Content("ABC"), true), 0);
    EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(Commands(), 0u);
    EXPECT_STREQ(code->GetDynamicElements()[0]->GetField()->GetValue(), "123456789012");
    window->Show(false);
}

TEST_F(BarcodePage, GrabOfTheBar)
{
    CGraphBarcodeComponent* code = AddCode(6, "123456789012");
    BP* page = ShowCode(code);
    // 451 by 34 dialog units, converted to pixels in the same way as the page's own layout.
    EXPECT_EQ(page->size(), QSize(CUnicodeDialog::DluX(451), CUnicodeDialog::DluY(34)));
    EXPECT_EQ(TextPositions(page)->count(), 2);
    host->show();
    const QImage image = qx::test::SaveGrab(*host, "bar-barcode");
    EXPECT_EQ(qx::test::ClippedTexts(*host), "");
    EXPECT_EQ(qx::test::PixelAt(image, image.width() - 4, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
    const QRect more = FindControl(page, BP::IDC_MORE)->geometry();
    // Two pixels below the upper edge of the button lies its face, 227, which must differ from the
    // 234 of the bar around it.
    EXPECT_EQ(qx::test::PixelAt(image, more.center().x(), more.top() + 2), (qx::test::Rgb{227, 227, 227}));
    host->hide();
}

}  // namespace

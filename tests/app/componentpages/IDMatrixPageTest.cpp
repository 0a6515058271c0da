/*
 * Drives the property bar of matrix codes through its handlers and checks the component, the undo
 * list and the controls behind them. Each test adds a code of a given type number, shows it on the
 * page, and then calls handlers and reads the result. A change that goes through must be one
 * undoable command, while a refused or empty one must leave the undo list as it was. Answers for
 * dialogs are queued in ModalHost before the call that opens them.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/componentpages/CGraphIDMatrixSpecClassicDlg.h"
#include "app/componentpages/CGraphIDMatrixSpecDlg.h"
#include "tests/app/componentpages/CodePageFixture.h"

using qx::test::FindControl;
using MP = CGraphIDMatrixPP;

namespace {

class IDMatrixPage : public qx::test::CodePageFixture {
protected:
    // The list index is the type number itself. The handler is called by hand because Qt sends the
    // activated signal only for a user's choice, not for setCurrentIndex.
    void ChooseType(MP* page, int type)
    {
        FindControl<QComboBox>(page, MP::IDC_TYPE)->setCurrentIndex(type);
        page->OnTypeChanged();
    }
    QComboBox* TextTypes(MP* page) { return FindControl<QComboBox>(page, MP::IDC_TEXT_TYPE); }
};

TEST_F(IDMatrixPage, TypeChangesBringTheTypesValuesInOneCommand)
{
    struct Row {
        int from, to;
        const char* content;
        // Compared as a whole, so a property too many fails like one too few. Every row has 0x408;
        // QR adds 0xF000000, and Aztec the same without 0x8000000.
        std::uint32_t mask;
        float quietZone;
    };
    const Row rows[] = {
        {5, 7, "ABC", 0xF000408, 2.0f},       // QR
        {5, 8, "123", 0xF000408, 2.0f},       // micro QR
        {5, 10, "ABC", 0x7000408, 0.0f},      // Aztec
        {5, 11, "12345", 0x5000408, 2.0f},    // PDF417
        {5, 9, "12345", 0x1C08, 3.0f},        // DotCode
        {7, 6, "12345", 0x408, 1.0f},         // back to Data Matrix (ECC-plain)
    };
    for (const Row& row : rows) {
        CGraphBarcodeComponent* code = AddMatrix(row.from, row.content, [](CGraphBarcodeProperties& s) {
            // The codes start with QR values that differ from those a change to QR brings (3
            // against 0, 0 against 1), so both the reset for type 7 and the untouched version for
            // type 6 can be seen.
            s.SetQrVersion(3);
            s.SetQrCaseSensitive(0);
        });
        MP* page = ShowMatrix(code);
        ASSERT_NE(page, nullptr);
        const std::size_t before = Commands();
        ChooseType(page, row.to);
        ASSERT_EQ(Commands(), before + 1) << row.to;
        EXPECT_EQ(LastMask(), row.mask) << row.to;
        const CGraphBarcodeProperties& set = *code->GetSymbology();
        EXPECT_EQ(set.GetIdMatrixType(), row.to);
        EXPECT_FLOAT_EQ(set.GetQuietZone(), row.quietZone) << row.to;
        if (row.to == 7) {
            EXPECT_EQ(set.GetQrVersion(), 0);
            EXPECT_EQ(set.GetQrLevel(), 0);
            EXPECT_EQ(set.GetQrMode(), -2);
            EXPECT_EQ(set.GetQrCaseSensitive(), 1);
        }
        if (row.to == 10) {
            EXPECT_EQ(set.GetErrorCorrection(), 23);
        }
        if (row.to == 6) {  // the QR values stay
            EXPECT_EQ(set.GetQrVersion(), 3);
        }
        // One undo gives the old type back.
        model->GetHistory().Undo();
        EXPECT_EQ(code->GetSymbology()->GetIdMatrixType(), row.from);
    }
}

TEST_F(IDMatrixPage, DotCodeClearsFillInversionOnlyWhenSet)
{
    for (int inverted : {1, 0}) {
        CGraphBarcodeComponent* code =
            AddMatrix(5, "12345", [inverted](CGraphBarcodeProperties& s) { s.SetFillInverted(inverted); });
        MP* page = ShowMatrix(code);
        ChooseType(page, MP::kDotCode);
        EXPECT_EQ(code->GetSymbology()->GetFillInverted(), 0);
        // The bit 0x2000 may appear only in the pass where the inversion was set. In the other
        // pass the value is already 0 and must not be sent again.
        EXPECT_EQ((LastMask() & 0x2000) != 0, inverted == 1);
        EXPECT_EQ(code->GetSymbology()->GetRows(), 2);
        EXPECT_EQ(code->GetSymbology()->GetColumns(), 3);
    }
}

TEST_F(IDMatrixPage, TextTypeListOnlyForTheOlderDataMatrix)
{
    CGraphBarcodeComponent* ecc200 = AddMatrix(5, "AB", [](CGraphBarcodeProperties& s) { s.SetTextType(0); });
    MP* page = ShowMatrix(ecc200);
    EXPECT_EQ(TextTypes(page)->currentText().toStdString(), "ASCII");
    EXPECT_FALSE(TextTypes(page)->isEnabled());
    // A plain apply of the 2-D code sends nothing for the text type it does not use.
    page->OnIndexChanged();
    // The list shows entry 5 while the component stores 0, so an apply that simply compared the
    // two would send a command here.
    EXPECT_EQ(Commands(), 0u);
    // (ECC000 to ECC140 are shown and chosen here; our encoder makes no symbol of them.)
    CGraphBarcodeComponent* ecc100 = AddMatrix(3, "12", [](CGraphBarcodeProperties& s) { s.SetTextType(1); });
    host->SetComponent(ecc100);
    EXPECT_TRUE(TextTypes(page)->isEnabled());
    EXPECT_EQ(TextTypes(page)->currentIndex(), 1);
    // Going back to the first code shows that entry 1 and the enabled state of the other code do
    // not stay behind.
    host->SetComponent(ecc200);
    EXPECT_FALSE(TextTypes(page)->isEnabled());
    EXPECT_EQ(TextTypes(page)->currentIndex(), 5);
}

TEST_F(IDMatrixPage, RefusedTypeKeepsTheCode)
{
    // A micro QR holds at most 35 digits.
    CGraphBarcodeComponent* code = AddMatrix(7, std::string(60, '1'));
    MP* page = ShowMatrix(code);
    qx::ui::ModalHost::Expect(1);
    ChooseType(page, MP::kMicroQr);
    EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
    EXPECT_EQ(code->GetSymbology()->GetIdMatrixType(), 7);
    // The handler has to put the list back too, since ChooseType had already moved it to the new
    // type.
    EXPECT_EQ(FindControl<QComboBox>(page, MP::IDC_TYPE)->currentIndex(), 7);
    EXPECT_EQ(Commands(), 0u);
}

TEST_F(IDMatrixPage, LimitedTypesEndAtQrAndOpenTheClassicDialog)
{
    CGraphIDMatrixPP::SetLimitedCodeTypesChoice([] { return true; });
    // The pages are made with the container: a new one takes the choice.
    host->DestroyWindow();
    // SetUp built its container before the choice was set. The new one goes into host so that
    // TearDown ends it, and it needs the same links to model, controller and viewport.
    host = new CGraphPropertyContainer;
    host->Create(nullptr);
    host->CreatePages();
    host->SetModel(model.get());
    host->SetController(controller.get());
    host->SetViewport(viewport.get());
    CGraphBarcodeComponent* code = AddMatrix(5, "AB");
    MP* page = ShowMatrix(code);
    auto* types = FindControl<QComboBox>(page, MP::IDC_TYPE);
    ASSERT_EQ(types->count(), 8);
    EXPECT_EQ(types->itemText(7).toStdString(), "QR");
    bool classic = false;
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{
        2, {}, [&classic](QWidget& dialog) { classic = dynamic_cast<CGraphIDMatrixSpecClassicDlg*>(&dialog) != nullptr; }});
    page->OnMore();
    EXPECT_TRUE(classic);
    // The page is kept while the choice changes: OnMore asks for the choice each time, unlike the
    // type list, which is filled when the page is made. This also leaves the static choice at
    // false for later tests.
    CGraphIDMatrixPP::SetLimitedCodeTypesChoice([] { return false; });
    bool full = false;
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{
        2, {}, [&full](QWidget& dialog) { full = dynamic_cast<CGraphIDMatrixSpecDlg*>(&dialog) != nullptr; }});
    page->OnMore();
    EXPECT_TRUE(full);
}

TEST_F(IDMatrixPage, DotCodeSizeApplyLeavesTheGapsOut)
{
    CGraphBarcodeComponent* code = AddMatrix(9, "12", [](CGraphBarcodeProperties& s) {
        s.SetRows(0);
        s.SetColumns(9);
        s.SetGap(1000.0f);
        s.SetQuietZone(3.0f);
    });
    MP* page = ShowMatrix(code);
    float gx = 0, gy = 0;
    code->GetDotCodeGaps(gx, gy);
    ASSERT_GT(gx, 0.0f);
    const int width = page->GetWidthValue();
    ASSERT_GT(width, gx);
    // At or below the gaps there is nothing to scale.
    for (double target : {double(gx), gx / 2.0}) {
        // The fields show 10000 units as 1, so the target in units is divided before it is typed.
        Type(page, MP::IDC_WIDTH, std::to_string(target / 10000.0).c_str());
        page->ApplySize();
        EXPECT_EQ(Commands(), 0u) << target;
        EXPECT_EQ(page->GetWidthValue(), code->GetBounds().right - code->GetBounds().left);
    }
    // Twice the module room: the factor leaves the gaps out.
    const double twice = 2.0 * (width - gx) + gx;
    Type(page, MP::IDC_WIDTH, std::to_string(twice / 10000.0).c_str());
    page->ApplySize();
    EXPECT_EQ(Commands(), 1u);
    const int after = code->GetBounds().right - code->GetBounds().left;
    EXPECT_GT(after, width);
}

TEST_F(IDMatrixPage, KeepsProportionsAndOpensTheContent)
{
    CGraphBarcodeComponent* code = AddMatrix(5, "AB");
    MP* page = ShowMatrix(code);
    EXPECT_TRUE(host->IsKeepRatio());
    EXPECT_FALSE(host->IsFreeResize());
    page->EditContentInPlace();
    auto* window = dynamic_cast<CGraphEditTextDialog*>(host->GetTextEditWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->GetEditedComponent(), code);
    EXPECT_EQ(page->CommitContent(Content("XY"), true), 1);
    EXPECT_STREQ(code->GetDynamicElements()[0]->GetField()->GetValue(), "XY");
    // EditContentInPlace returns with its window still open, so the test hides it at the end.
    window->Show(false);
}

TEST_F(IDMatrixPage, GrabOfTheBar)
{
    MP* page = ShowMatrix(AddMatrix(3, "12"));
    host->show();
    // Shown for the first time: the choice stays.
    EXPECT_EQ(FindControl<QComboBox>(page, MP::IDC_TYPE)->currentText().toStdString(), "ECC100");
    EXPECT_EQ(page->size(), QSize(CUnicodeDialog::DluX(451), CUnicodeDialog::DluY(34)));
    host->show();
    const QImage image = qx::test::SaveGrab(*host, "bar-idmatrix");
    EXPECT_EQ(qx::test::ClippedTexts(*host), "");
    EXPECT_EQ(qx::test::PixelAt(image, image.width() - 4, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
    // The geometry is relative to the page, which sits at (0, 0) in the container, so it fits the
    // grabbed image without a shift.
    const QRect more = FindControl(page, MP::IDC_MORE)->geometry();
    EXPECT_EQ(qx::test::PixelAt(image, more.center().x(), more.top() + 2), (qx::test::Rgb{227, 227, 227}));
    host->hide();
}

}  // namespace

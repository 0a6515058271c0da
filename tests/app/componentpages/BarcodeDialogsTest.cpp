/*
 * Drives the barcode settings dialog and its composite dialog through their widgets and checks
 * what reaches the code's property set, how many commands were sent and which bits the last change
 * mask holds. A test adds a code, opens the dialog on it, fills in fields and calls OnOK. Messages
 * and nested dialogs are modal, so their answers are queued at ModalHost before the step that
 * raises them. An accepted OK closes the dialog; a refused one leaves it visible with the set
 * unchanged.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include "app/componentpages/CGraphBarcodeCCDlg.h"
#include "app/componentpages/CGraphBarcodeSpecDlg.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/MarkingField.h"
#include "tests/app/componentpages/CodePageFixture.h"

using qx::test::FindControl;
using Spec = CGraphBarcodeSpecDlg;
using Composite = CGraphBarcodeCCDlg;

namespace {

// Catalogue text as UTF-8, the form in which the message log is compared.
std::string TextOf(unsigned id) { return QString::fromStdU16String(qx::appui::LoadTextW(id)).toStdString(); }

class BarcodeDialogs : public qx::test::CodePageFixture {
protected:
    // A failed ASSERT returns from this helper only; the calling test runs on.
    void Open(Spec& dialog, CGraphBarcodeComponent* code)
    {
        dialog.SetTarget(code, model.get(), controller.get());
        dialog.show();
        ASSERT_TRUE(dialog.isVisible());
    }
    // setText emits textChanged but not textEdited, so these tests see just those reactions of the
    // dialog that do not hang on textEdited.
    static void Set(QWidget& dialog, int id, const char* text) { FindControl<QLineEdit>(&dialog, id)->setText(text); }
    static std::string Get(QWidget& dialog, int id) { return FindControl<QLineEdit>(&dialog, id)->text().toStdString(); }
    // isVisibleTo tells whether the control would show if the dialog did, so the answer holds for
    // a closed dialog too.
    static bool Shown(QWidget& dialog, int id) { return FindControl(&dialog, id)->isVisibleTo(&dialog); }
    static bool Enabled(QWidget& dialog, int id) { return FindControl(&dialog, id)->isEnabled(); }
    static bool Checked(QWidget& dialog, int id) { return FindControl<QAbstractButton>(&dialog, id)->isChecked(); }
    // The last message shown was the catalogue text with that id.
    static bool LastMessage(unsigned id)
    {
        // The empty check comes first because back() on an empty log is undefined.
        const auto& log = qx::ui::ModalHost::Log();
        return !log.empty() && log.back().text == TextOf(id);
    }
};

TEST_F(BarcodeDialogs, QuietZoneMinimumFollowsTheGpFlag)
{
    struct Row {
        bool gp;
        const char* quietZone;
        bool accepted;
    };
    // The text 1.0 is in both groups on purpose: taken with the GP flag, refused without it. 0.9
    // lies below the GP minimum, 10.0 is taken without GP, and 20.1 shows that there is an upper
    // limit as well.
    const Row rows[] = {{true, "1.0", true}, {true, "0.9", false}, {false, "1.0", false}, {false, "10.0", true},
                        {false, "20.1", false}};
    for (const Row& row : rows) {
        CGraphBarcodeComponent* code = AddCode(16, "0123456789012", 2, row.gp);
        Spec dialog;
        Open(dialog, code);
        // Left and right quiet zone only for the GP code.
        EXPECT_EQ(Shown(dialog, Spec::IDC_RIGHT_QUIET_ZONE), row.gp);
        EXPECT_EQ(Shown(dialog, Spec::IDC_LABEL_LEFT_QUIET_ZONE), row.gp);
        // Compared with NE because the plain label takes the place of the left and right ones:
        // exactly one of the two forms is shown.
        EXPECT_NE(Shown(dialog, Spec::IDC_LABEL_QUIET_ZONE), row.gp);
        Set(dialog, Spec::IDC_QUIET_ZONE, row.quietZone);
        if (!row.accepted)
            qx::ui::ModalHost::Expect(1);  // the range message
        dialog.OnOK();
        // Still visible means refused. The flag and the text are printed because several rows
        // share this line.
        EXPECT_EQ(dialog.isVisible(), !row.accepted) << row.gp << " " << row.quietZone;
        if (row.accepted) {
            EXPECT_FLOAT_EQ(code->GetSymbology()->GetQuietZone(), std::stof(row.quietZone));
        }
        dialog.hide();
    }
}

TEST_F(BarcodeDialogs, EveryOkSendsTheLinearPartAndScc14ItsFrameWidth)
{
    // Nothing is edited here, yet OK sends one command. Both codes carry 0x800000 for the linear
    // part; type 10 adds 0x8000000 for its frame width, which makes 0x8800000.
    struct Row {
        int codeType;
        const char* content;
        std::uint32_t mask;
    };
    for (const Row& row : {Row{7, "ABC123", 0x800000}, Row{10, "1234567890123", 0x8800000}}) {
        CGraphBarcodeComponent* code = AddCode(row.codeType, row.content);
        // Taken anew for each row, since the commands of the first row are still counted in the
        // second.
        const std::size_t before = Commands();
        Spec dialog;
        Open(dialog, code);
        dialog.OnOK();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), 1);
        ASSERT_EQ(Commands(), before + 1);
        EXPECT_EQ(LastMask(), row.mask) << row.codeType;
    }
}

TEST_F(BarcodeDialogs, ChangedValuesCarryTheirBits)
{
    // Type 0 offers both the check digit and the wide-narrow ratio; the two checks after opening
    // make sure that the fields changed below can be used at all.
    CGraphBarcodeComponent* code = AddCode(0, "12345");
    Spec dialog;
    Open(dialog, code);
    EXPECT_TRUE(Enabled(dialog, Spec::IDC_CHECK_DIGIT));
    EXPECT_TRUE(Enabled(dialog, Spec::IDC_WIDE_NARROW));
    Set(dialog, Spec::IDC_WIDE_NARROW, "2.5");
    Set(dialog, Spec::IDC_MODULE_WIDTH, "0.5");
    FindControl<QAbstractButton>(&dialog, Spec::IDC_CHECK_DIGIT)->setChecked(false);
    dialog.OnOK();
    // 0x100 stands for the wide-narrow ratio, 0x2 for the module width and 0x40 for the check
    // digit. With the 0x800000 that goes along anyway the mask is 0x800142; a bit for an untouched
    // field would break the equality.
    EXPECT_EQ(LastMask(), 0x800000u | 0x100 | 0x2 | 0x40);
    const CGraphBarcodeProperties& set = *code->GetSymbology();
    EXPECT_FLOAT_EQ(set.GetWideNarrowRatio(), 2.5f);
    EXPECT_FLOAT_EQ(set.GetModuleWidth(), 0.5f);
    EXPECT_EQ(set.GetCheckDigit(), 0);
}

TEST_F(BarcodeDialogs, TypedLettersPutTheLastValueBack)
{
    struct Row {
        int id;
        const char* typed;
        const char* shown;
    };
    // The whole text goes back, not just the wrong character: "2.5a" gives 2.00, the value at
    // opening, and not 2.5. A second point and a minus sign are refused in the same way. "2.75"
    // stays as typed, and an empty field stays empty, so a value can be cleared before a new one
    // is typed.
    const Row rows[] = {{Spec::IDC_WIDE_NARROW, "2.5a", "2.00"}, {Spec::IDC_QUIET_ZONE, "x", "10.0"},
                        {Spec::IDC_MODULE_GAP, "1..2", "2.0"}, {Spec::IDC_SEPARATOR, "-1", "1.00"},
                        {Spec::IDC_WIDE_NARROW, "2.75", "2.75"}, {Spec::IDC_QUIET_ZONE, "", ""}};
    CGraphBarcodeComponent* code = AddCode(0, "12345");
    Spec dialog;
    Open(dialog, code);
    // All rows use the same open dialog, so a row starts from what the rows before it left in its
    // field.
    for (const Row& row : rows) {
        Set(dialog, row.id, row.typed);
        EXPECT_EQ(Get(dialog, row.id), row.shown) << row.typed;
    }
    auto* segments = FindControl<QComboBox>(&dialog, Spec::IDC_SEGMENTS);
    // The editable segment list follows the same rule: "1x" brings its former 22 back.
    segments->setEditText("1x");
    EXPECT_EQ(segments->currentText().toStdString(), "22");
    dialog.hide();
}

TEST_F(BarcodeDialogs, InchModuleWidthIsStoredInMillimetres)
{
    // The unit is switched before the dialog opens, so that its unit label and the conversion
    // start out in inches.
    profile.WriteProfileInt("Unit", "Unit", 1);
    SetInch();
    CGraphBarcodeComponent* code = AddCode(7, "ABC123");
    Spec dialog;
    Open(dialog, code);
    EXPECT_EQ(FindControl(&dialog, Spec::IDC_UNIT)->property("text").toString().toStdString(), "in");
    // 0.0394 in times 25.4 is 1.00076 mm, which lies within the tolerance of 0.001 around 1 mm.
    Set(dialog, Spec::IDC_MODULE_WIDTH, "0.0394");
    dialog.OnOK();
    EXPECT_NEAR(code->GetSymbology()->GetModuleWidth(), 1.0f, 0.001f);
    EXPECT_EQ(LastMask() & 0x2, 0x2u);
}

// The widest module the page takes is the widest the template text takes, 30 mm in
// either unit: wider, the code's statement would no longer read.
TEST_F(BarcodeDialogs, ModuleWidthStopsAtThirtyMillimetresInEitherUnit)
{
    struct Row {
        bool inch;
        const char* typed;
        float stored;  // mm
    };
    // 1.1 in is 27.94 mm and stays below the limit; 2 in would be 50.8 mm and is cut to 30, as 45
    // mm is. The inch rows must come last, because the loop switches to inches and does not switch
    // back.
    const Row rows[] = {{false, "29.5", 29.5f}, {false, "45", 30.0f}, {true, "1.1", 27.94f}, {true, "2", 30.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        if (row.inch) {
            profile.WriteProfileInt("Unit", "Unit", 1);
            SetInch();
        }
        CGraphBarcodeComponent* code = AddCode(7, "ABC123");
        Spec dialog;
        Open(dialog, code);
        Set(dialog, Spec::IDC_MODULE_WIDTH, row.typed);
        // No answer is queued: a width that is too large is cut without a message and the OK goes
        // through.
        dialog.OnOK();
        EXPECT_NEAR(code->GetSymbology()->GetModuleWidth(), row.stored, 0.01f);
        EXPECT_TRUE(code->IsTemplateValid()) << code->GetTemplateText();
    }
}

TEST_F(BarcodeDialogs, ContentChecksKeepTheDialogOpen)
{
    // A second line without a composite part: too many characters.
    CGraphBarcodeComponent* broken = AddCode(7, "AB\nCD");
    // Written straight into the set, so no command is counted and the dialog finds the code in
    // this state when it opens.
    broken->GetSymbology()->m_bComposite = 0;
    {
        const std::size_t before = Commands();
        Spec dialog;
        Open(dialog, broken);
        // The Code 128 set chosen by hand changes: the content is checked with it.
        dialog.OnManualModeClicked();
        qx::ui::ModalHost::Expect(1);
        dialog.OnOK();
        EXPECT_TRUE(LastMessage(Spec::kTooManyCharacters));
        EXPECT_TRUE(dialog.isVisible());
        // An unchanged count shows that the check came before any command was sent.
        EXPECT_EQ(Commands(), before);
        dialog.hide();
    }
    {
        // Set C holds digits only.
        CGraphBarcodeComponent* code = AddCode(7, "ABC");
        const std::size_t before = Commands();
        Spec dialog;
        Open(dialog, code);
        EXPECT_TRUE(Shown(dialog, Spec::IDC_MODE));
        // The list of code sets is shown but locked until the manual mode is chosen.
        EXPECT_FALSE(Enabled(dialog, Spec::IDC_MODE));
        dialog.OnManualModeClicked();
        EXPECT_TRUE(Enabled(dialog, Spec::IDC_MODE));
        // The list index is the code set: 0 is A, 1 is B and 2 is C. "ABC" therefore cannot be
        // written with index 2.
        FindControl<QComboBox>(&dialog, Spec::IDC_MODE)->setCurrentIndex(2);
        qx::ui::ModalHost::Expect(1);
        dialog.OnOK();
        // No pending answer means that a message did appear; the next check tells that it was not
        // the one about too many characters.
        EXPECT_EQ(qx::ui::ModalHost::PendingAnswers(), 0u);
        EXPECT_FALSE(LastMessage(Spec::kTooManyCharacters));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Commands(), before);
        // -1 is the value from before the dialog: the refused choice of set C has not reached the
        // set.
        EXPECT_EQ(code->GetSymbology()->GetBc128Mode(), -1);
        // Set B holds letters.
        FindControl<QComboBox>(&dialog, Spec::IDC_MODE)->setCurrentIndex(1);
        // The same dialog goes on after the refusal. No answer is queued, so this OK has to pass
        // without a message.
        dialog.OnOK();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(code->GetSymbology()->GetBc128Mode(), 1);
        // 0x20000000 for the chosen code set, on top of the usual 0x800000.
        EXPECT_EQ(LastMask(), 0x20800000u);
    }
}

TEST_F(BarcodeDialogs, Scc14FrameAndInversionExcludeEachOther)
{
    CGraphBarcodeComponent* code = AddCode(10, "1234567890123");
    Spec dialog;
    Open(dialog, code);
    EXPECT_TRUE(Enabled(dialog, Spec::IDC_FRAME));
    EXPECT_TRUE(Shown(dialog, Spec::IDC_FRAME_DIALOG));
    EXPECT_FALSE(Enabled(dialog, Spec::IDC_FRAME_DIALOG));
    // click() acts as the user would: it toggles the button and emits clicked, but does nothing on
    // a disabled button. The steps below therefore switch one option off before they click the
    // other.
    FindControl<QAbstractButton>(&dialog, Spec::IDC_FRAME)->click();
    EXPECT_TRUE(Checked(dialog, Spec::IDC_FRAME));
    EXPECT_FALSE(Enabled(dialog, Spec::IDC_INVERTED));
    EXPECT_TRUE(Enabled(dialog, Spec::IDC_FRAME_DIALOG));
    // The frame dialog's values come back.
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [](QWidget& frame) {
                                                      FindControl<QAbstractButton>(&frame, 15399)->click();
                                                  }});
    dialog.OnFrameDialog();
    EXPECT_EQ(dialog.m_nFrameTopBottomOnly, 1);
    FindControl<QAbstractButton>(&dialog, Spec::IDC_FRAME)->click();
    EXPECT_TRUE(Enabled(dialog, Spec::IDC_INVERTED));
    FindControl<QAbstractButton>(&dialog, Spec::IDC_INVERTED)->click();
    EXPECT_FALSE(Enabled(dialog, Spec::IDC_FRAME));
    FindControl<QAbstractButton>(&dialog, Spec::IDC_INVERTED)->click();
    FindControl<QAbstractButton>(&dialog, Spec::IDC_FRAME)->click();
    EXPECT_EQ(dialog.m_nFrame, 1);
    // Inverting a framed code switches its frame off.
    dialog.OnInvertedClicked();
    // The handler was called directly because the inversion button is disabled while the frame is
    // on, and a click() on it would have no effect.
    EXPECT_EQ(dialog.m_nInverted, 1);
    EXPECT_EQ(dialog.m_nFrame, 0);
    EXPECT_FALSE(Checked(dialog, Spec::IDC_FRAME));
    EXPECT_TRUE(Checked(dialog, Spec::IDC_INVERTED));
    dialog.OnOK();
    EXPECT_EQ(code->GetSymbology()->GetInverted(), 1);
    EXPECT_EQ(code->GetSymbology()->GetFrame(), 0);
    // The choice made in the frame dialog is stored although the frame itself is off in the end.
    EXPECT_EQ(code->GetSymbology()->GetFrameTopBottomOnly(), 1);
}

TEST_F(BarcodeDialogs, CompositeDialogValuesReachTheSet)
{
    CGraphBarcodeComponent* code = AddCode(14, "0123456789012");
    Spec dialog;
    Open(dialog, code);
    EXPECT_TRUE(Shown(dialog, Spec::IDC_COMPOSITE));
    // The composite dialog can be reached only once the composite part is switched on.
    EXPECT_FALSE(Enabled(dialog, Spec::IDC_COMPOSITE_DIALOG));
    dialog.OnCompositeClicked();
    EXPECT_TRUE(Enabled(dialog, Spec::IDC_COMPOSITE_DIALOG));
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [](QWidget& cc) {
                                                      FindControl<QLineEdit>(&cc, Composite::IDC_HEIGHT)->setText("3.5");
                                                      FindControl<QAbstractButton>(&cc, Composite::IDC_NO_LINEAR)->click();
                                                  }});
    dialog.OnCompositeDialog();
    // Nobody typed this 1: after the composite dialog the module gap is set to 1 and locked, and
    // OK stores it as the ratio 1.0.
    EXPECT_EQ(Get(dialog, Spec::IDC_MODULE_GAP), "1");
    EXPECT_FALSE(Enabled(dialog, Spec::IDC_MODULE_GAP));
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    const CGraphBarcodeProperties& set = *code->GetSymbology();
    EXPECT_EQ(set.m_bComposite, 1);
    EXPECT_FLOAT_EQ(set.m_fCompositeHeight, 3.5f);
    EXPECT_EQ(set.m_bLinearPart, 0);
    EXPECT_FLOAT_EQ(set.GetModuleGapRatio(), 1.0f);
    // Four bits for the four values checked above: composite part, its height, linear part and
    // module gap. The sum is 0xA80080; separator and quiet zone were left alone and add nothing.
    EXPECT_EQ(LastMask(), 0x80000u | 0x200000 | 0x800000 | 0x80);
}

TEST_F(BarcodeDialogs, CompositeDialogOpensWithTheSetsValues)
{
    CGraphBarcodeComponent* code = AddCode(14, "0123456789012");
    // The composite dialog is used alone here, without the settings dialog, so its results are
    // read from its getters after OK.
    Composite dialog;
    dialog.SetComponent(code);
    dialog.show();
    EXPECT_EQ(Get(dialog, Composite::IDC_SEPARATOR), "1.0");
    EXPECT_EQ(Get(dialog, Composite::IDC_HEIGHT), "2.0");
    EXPECT_EQ(Get(dialog, Composite::IDC_QUIET_ZONE), "1.0");
    EXPECT_FALSE(Checked(dialog, Composite::IDC_NO_LINEAR));
    struct Row {
        const char* typed;
        const char* shown;
    };
    // Malformed text goes back to 1.0, and so do an empty field and a lone minus sign, unlike in
    // the settings dialog, where an empty field stays empty. A negative number is taken. It stands
    // last because it replaces the value that the other rows fall back to.
    for (const Row& row : {Row{"1.2.3", "1.0"}, Row{"1-2", "1.0"}, Row{"", "1.0"}, Row{"-", "1.0"}, Row{"-1.5", "-1.5"}}) {
        Set(dialog, Composite::IDC_SEPARATOR, row.typed);
        EXPECT_EQ(Get(dialog, Composite::IDC_SEPARATOR), row.shown) << row.typed;
    }
    FindControl<QAbstractButton>(&dialog, Composite::IDC_NO_LINEAR)->click();
    dialog.DispatchCommand(1);
    EXPECT_EQ(dialog.result(), 1);
    // The box says "no linear part", so the getter gives the opposite: checked means 0.
    EXPECT_EQ(dialog.GetOutputLinearPart(), 0);
    EXPECT_FLOAT_EQ(dialog.GetSeparatorHeight(), -1.5f);
}

TEST_F(BarcodeDialogs, RefusedCommandKeepsTheDialogOpen)
{
    // An elliptic field of 5 mm half-axes: a code with 3 mm modules does not fit.
    qx::SetEllipticMarkingField(true);
    viewport->SetFieldSource([](MarkingFieldInput& in) {
        in.bElliptic = true;
        // Lengths are in 1/10000 mm, so 50000 is 5 mm.
        in.e = in.f = in.eDb = in.fDb = in.x = in.y = in.xDb = in.yDb = 50000;
        return true;
    });
    CGraphBarcodeComponent* code = AddCode(7, "AB");
    // Kept for the end of the test, where the refused width must have left this value in place.
    const float module = code->GetSymbology()->GetModuleWidth();
    Spec dialog;
    Open(dialog, code);
    Set(dialog, Spec::IDC_MODULE_WIDTH, "3.0");
    // Two messages follow one another, first from the command and then from the dialog.
    // LastMessage below sees the second one.
    qx::ui::ModalHost::Expect(1);  // the command's limit message
    qx::ui::ModalHost::Expect(1);  // ours
    dialog.OnOK();
    // Switched back before the checks, so that later tests run without the elliptic field.
    qx::SetEllipticMarkingField(false);
    EXPECT_TRUE(LastMessage(Spec::kRefused));
    EXPECT_TRUE(dialog.isVisible());
    // The refused command is not counted, so there is nothing to undo.
    EXPECT_EQ(Commands(), 0u);
    EXPECT_FLOAT_EQ(code->GetSymbology()->GetModuleWidth(), module);
    dialog.hide();
}

TEST_F(BarcodeDialogs, Grabs)
{
    struct Row {
        int codeType;
        const char* content;
        bool gp;
        const char* name;
    };
    const Row rows[] = {{16, "0123456789012", true, "barcode-dialog-rsslim-gp"},
                        {7, "ABC123", false, "barcode-dialog-bc128"},
                        {10, "1234567890123", false, "barcode-dialog-scc14"}};
    for (const Row& row : rows) {
        CGraphBarcodeComponent* code = AddCode(row.codeType, row.content, 2, row.gp);
        Spec dialog;
        Open(dialog, code);
        // The size is given in dialog units and converted with the current font's measures, so the
        // check does not depend on a fixed pixel size.
        EXPECT_EQ(dialog.size(), QSize(CUnicodeDialog::DluX(327), CUnicodeDialog::DluY(303)));
        const QImage image = qx::test::SaveGrab(dialog, row.name);
        // ClippedTexts names the texts that do not fit their control; an empty result means that
        // all of them fit.
        EXPECT_EQ(qx::test::ClippedTexts(dialog), "") << row.name;
        // A point three pixels from the left and the lower edge, clear of the controls, must have
        // the grey of the dialog's background.
        EXPECT_EQ(qx::test::PixelAt(image, 3, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
        dialog.hide();
    }
    CGraphBarcodeComponent* code = AddCode(14, "0123456789012");
    Composite composite;
    composite.SetComponent(code);
    composite.show();
    qx::test::SaveGrab(composite, "composite-dialog");
    EXPECT_EQ(qx::test::ClippedTexts(composite), "");
    composite.hide();
}

}  // namespace

/*
 * Drives two dialogs through scripted callbacks: one for a text prompted for from outside, with
 * its length, encoding and once behaviour, and one that picks a counter variable. Each test
 * changes controls while the dialog is shown, lets Run press the closing button and then reads the
 * dialog's getters. Refusals are checked inside the callback, where the message text is available
 * and the dialog must still be open.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QRadioButton>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/fields/CGraphBarcodeExternTextDlg.h"
#include "app/editcmds/fields/CGraphDynamicVarDlg.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "platform/sys/TextCatalog.h"
#include "tests/app/editcmds/fields/FieldDialogFixture.h"

namespace qx::test {
namespace {

using ExternDlg = CGraphBarcodeExternTextDlg;

void TypeText(QWidget& shown, const char16_t* text)
{
    FindControl<CGraphEditCtrl>(&shown, ExternDlg::IDC_TEXT)->SetTextW(text, false);
}

QLineEdit* Length(QWidget& shown)
{
    return FindControl<QLineEdit>(&shown, ExternDlg::IDC_LENGTH);
}

// The dialog is a member so that its getters can be read after Run. The base SetUp has to be
// called here, or the services and the fault watcher would not be installed.
class PromptDialogTest : public FieldDialogTest {
protected:
    ExternDlg dialog;
    void SetUp() override
    {
        FieldDialogTest::SetUp();
        dialog.SetFieldName("Extern1");
    }
};

// Three characters raise the length to 3, and a typed 2 ends up as 3 again after OK. The second
// dialog shows the other direction: a length of 10 over a text of 3 is kept.
TEST_F(PromptDialogTest, TheLengthFollowsTheTextAndNeverFallsBelowIt)
{
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& shown) {
                      TypeText(shown, u"abc");
                      EXPECT_EQ(Length(shown)->text(), "3");
                      Length(shown)->setText("2");
                      FindControl<QRadioButton>(&shown, ExternDlg::IDC_ONCE_WARNING)->click();
                      SaveGrab(shown, "extern_text_dialog");
                      EXPECT_EQ(ClippedTexts(shown), "");
                  }),
              qx::ui::IDOK);
    EXPECT_EQ(dialog.GetLength(), 3);
    EXPECT_EQ(dialog.GetStandardText(), u"abc");
    EXPECT_EQ(dialog.GetOnceFlag(), 1);
    EXPECT_EQ(dialog.GetOnceMode(), 1);
    EXPECT_FALSE(dialog.IsBinary());

    ExternDlg again;
    again.SetFieldName("Extern1");
    again.SetStandardText(u"abc");
    again.SetLength(3);
    ASSERT_EQ(Run(again, [](QWidget& shown) { Length(shown)->setText("10"); }), qx::ui::IDOK);
    EXPECT_EQ(again.GetLength(), 10);
}

TEST_F(PromptDialogTest, BinaryModeTakesHexDigitsInPairs)
{
    Run(
        dialog,
        [&](QWidget& shown) {
            TypeText(shown, u"xyz");
            FindControl<QRadioButton>(&shown, ExternDlg::IDC_BINARY)->click();
            // Switching to binary drops the text, as xyz holds no hex digits, and the length
            // starts at 2, one pair.
            EXPECT_EQ(dialog.GetStandardText(), u"");
            EXPECT_EQ(Length(shown)->text(), "2");
            // Three digits: refused on OK.
            TypeText(shown, u"A1F");
            EXPECT_EQ(PressExpectingMessage(shown, 1), "Bitte geben Sie eine gerade Anzahl von Zeichen ein");
            // An odd length: made even when the edit is left, refused when it is not.
            TypeText(shown, u"A1");
            // The length is set after the text, because typing text can rewrite it.
            Length(shown)->setText("5");
            EXPECT_EQ(PressExpectingMessage(shown, 1), "The length field should be even!");
            Length(shown)->setFocus();
            FindControl<QWidget>(&shown, ExternDlg::IDC_NAME)->setFocus();
            // Moving the focus brings real focus events only in an active window, so one is sent
            // by hand as well. Should both arrive, the second finds 6, already even, and changes
            // nothing.
            QFocusEvent out(QEvent::FocusOut);
            QApplication::sendEvent(Length(shown), &out);
            EXPECT_EQ(Length(shown)->text(), "6");
            EXPECT_TRUE(shown.isVisible());
        },
        qx::ui::IDOK);
    EXPECT_TRUE(dialog.IsBinary());
    EXPECT_EQ(dialog.GetStandardText(), u"A1");
    EXPECT_EQ(dialog.GetLength(), 6);
}

// Flag 1 with mode 0 names no behaviour. The dialog must open on the error button and, confirmed
// unchanged, store mode 2; the warning button stands for mode 1.
TEST_F(PromptDialogTest, OnceFlagWithoutModeOpensOnTheErrorBehaviour)
{
    dialog.SetStandardText(u"x");
    dialog.SetOnceFlag(1);
    dialog.SetOnceMode(0);
    Run(dialog, [](QWidget& shown) {
        EXPECT_TRUE(FindControl<QRadioButton>(&shown, ExternDlg::IDC_ONCE_ERROR)->isChecked());
        EXPECT_FALSE(FindControl<QRadioButton>(&shown, ExternDlg::IDC_STANDARD)->isChecked());
        // The encoding group is a group of its own.
        EXPECT_TRUE(FindControl<QRadioButton>(&shown, ExternDlg::IDC_PLAIN)->isChecked());
    });
    EXPECT_EQ(dialog.GetOnceMode(), 2);
}

TEST_F(PromptDialogTest, EmptyTextsAndBarcodeContentAreRefused)
{
    CGraphBarcodeProperties ean13;
    ean13.SetCodeType(6);
    CGraphBarcodeProperties pzn;
    pzn.SetCodeType(19);
    int expectedId = 0;
    ASSERT_NE(CGraphBarcodeComponent::CheckContent(ean13, u"F", expectedId, ean13.m_bLinearPart != 0, true), 0);
    const std::string checkMessage = qx::platform::TextCatalog::Instance().GetText(expectedId);

    dialog.SetBarcode(&ean13);
    Run(
        dialog,
        [&](QWidget& shown) {
            // Name and text are both empty here, so the message shows that the name is checked
            // first. Each later step mends one fault and meets the next: the missing text, then
            // the content.
            FindControl<CGraphEditCtrl>(&shown, ExternDlg::IDC_NAME)->SetTextUtf8("", false);
            EXPECT_EQ(PressExpectingMessage(shown, 1), "Es muss ein Name eingegeben werden!");
            FindControl<CGraphEditCtrl>(&shown, ExternDlg::IDC_NAME)->SetTextUtf8("E", false);
            EXPECT_EQ(PressExpectingMessage(shown, 1), "Bitte einen Standard Text eingeben.");
            TypeText(shown, u"F");
            // The refusal names the character and what the code takes.
            EXPECT_EQ(PressExpectingMessage(shown, 1),
                      checkMessage + "\n\nZeichen 1 „F“ (U+0046): dieser Code nimmt nur Ziffern 0 bis 9.");
            EXPECT_TRUE(shown.isVisible());
        },
        qx::ui::IDCANCEL);

    // The same F that the first barcode refuses is accepted with code type 19, without a message.
    ExternDlg skipped;
    skipped.SetFieldName("E");
    skipped.SetStandardText(u"F");
    skipped.SetBarcode(&pzn);
    EXPECT_EQ(Run(skipped, {}), qx::ui::IDOK);
}

class VariableDialogTest : public FieldDialogTest {};

TEST_F(VariableDialogTest, TheChoiceGivesTheVariableName)
{
    struct Case {
        int index;
        bool zero;
        int press;
        const char* name;
        bool startAtZero;
    };
    // Index -1 leaves the combo as it opened, which gives row. The last case makes the same
    // choices as the second but cancels, so the name stays empty and the zero start false.
    const Case cases[] = {
        {-1, false, qx::ui::IDOK, "row", false},
        {1, true, qx::ui::IDOK, "col", true},
        {2, false, qx::ui::IDOK, "num", false},
        {1, true, qx::ui::IDCANCEL, "", false},
    };
    for (const Case& c : cases) {
        CGraphDynamicVarDlg dialog;
        Run(
            dialog,
            [&](QWidget& shown) {
                auto* types = FindControl<QComboBox>(&shown, CGraphDynamicVarDlg::IDC_TYPE);
                EXPECT_EQ(types->count(), 3);
                EXPECT_EQ(types->itemText(1).toStdString(), "Spaltennummer");
                EXPECT_EQ(types->itemText(2).toStdString(), "Laufende Nummer");
                if (c.index >= 0)
                    types->setCurrentIndex(c.index);
                FindControl<QCheckBox>(&shown, CGraphDynamicVarDlg::IDC_START_AT_ZERO)->setChecked(c.zero);
                if (c.index == -1)
                    SaveGrab(shown, "dynamic_variable_dialog");
            },
            c.press);
        EXPECT_EQ(dialog.GetName(), c.name);
        EXPECT_EQ(dialog.GetStartAtZero(), c.startAtZero);
    }
}

}  // namespace
}  // namespace qx::test

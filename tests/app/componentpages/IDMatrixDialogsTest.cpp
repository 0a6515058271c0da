/*
 * Tests the two settings dialogs for 2-D codes, from the values they show on opening to the
 * properties the code holds after OK. A typical test makes a code with AddMatrix, binds a dialog
 * to it with Open, sets the controls, calls the handlers itself where a list is changed in code,
 * and ends with OnOK. An accepted OK closes the dialog and leaves the new values in the code's
 * symbology. A refused one shows a message, keeps the dialog open and sends no command, which
 * RefusedWith checks. Tests that end with a dialog still open hide it themselves.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include "app/componentpages/CGraphIDMatrixSpecClassicDlg.h"
#include "app/componentpages/CGraphIDMatrixSpecDlg.h"
#include "app/ui/controls/ControlText.h"
#include "tests/app/componentpages/CodePageFixture.h"

using qx::test::FindControl;
using Full = CGraphIDMatrixSpecDlg;
using Classic = CGraphIDMatrixSpecClassicDlg;

namespace {

// Brings a UTF-16 resource text to UTF-8, the form in which RefusedWith compares it with the
// logged message.
std::string Utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

class IDMatrixDialogs : public qx::test::CodePageFixture {
protected:
    template <class D>
    void Open(D& dialog, CGraphBarcodeComponent* code)
    {
        // The target is set before the dialog is shown. Both dialog classes fit the template,
        // since it asks only for SetTarget, show and isVisible.
        dialog.SetTarget(code, model.get(), controller.get());
        dialog.show();
        // A failure here ends Open but not the test that called it.
        ASSERT_TRUE(dialog.isVisible());
    }
    // The result of FindControl is used unchecked, so the id must name a line edit in this dialog.
    static void Set(QWidget& dialog, int id, const char* text) { FindControl<QLineEdit>(&dialog, id)->setText(text); }
    static QComboBox* List(QWidget& dialog, int id) { return FindControl<QComboBox>(&dialog, id); }
    // Returns the texts in list order, so a comparison checks the order as well as the entries.
    static std::vector<std::string> Entries(QWidget& dialog, int id)
    {
        std::vector<std::string> out;
        for (int i = 0; i < List(dialog, id)->count(); ++i)
            out.push_back(List(dialog, id)->itemText(i).toStdString());
        return out;
    }
    // OK expecting a refusal with that text: the dialog stays open, nothing is sent.
    void RefusedWith(Full& dialog, const std::string& text)
    {
        // Counted here because a code may have had commands before; only those sent by this OK
        // matter.
        const std::size_t before = Commands();
        qx::ui::ModalHost::Expect(1);
        dialog.OnOK();
        ASSERT_FALSE(qx::ui::ModalHost::Log().empty());
        EXPECT_EQ(qx::ui::ModalHost::Log().back().text, text);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Commands(), before);
    }
    // A DotCode with nine columns and free rows, written as 0. The dialog opens such a code with
    // the rule kFixedColumns.
    CGraphBarcodeComponent* DotCode()
    {
        return AddMatrix(9, "12", [](CGraphBarcodeProperties& s) {
            s.SetRows(0);
            s.SetColumns(9);
            s.SetQuietZone(3.0f);
        });
    }
    // Selects the entry and then runs its handler. The rule constants double as list positions, so
    // the order of the list has to match them.
    static void ChooseRule(Full& dialog, int rule)
    {
        List(dialog, Full::IDC_RULE)->setCurrentIndex(rule);
        dialog.OnRuleChosen();
    }
};

TEST_F(IDMatrixDialogs, Ecc200SizeOptimalOrChosen)
{
    CGraphBarcodeComponent* code = AddMatrix(5, "AB", [](CGraphBarcodeProperties& s) {
        s.SetRows(16);
        s.SetColumns(16);
    });
    {
        Full dialog;
        Open(dialog, code);
        EXPECT_FALSE(FindControl<QAbstractButton>(&dialog, Full::IDC_OPTIMAL)->isChecked());
        EXPECT_EQ(List(dialog, Full::IDC_SIZES)->currentText().toStdString(), "16 x 16");
        // Entry 29 has to be the 16 x 48 size, as the values read back after OK show.
        List(dialog, Full::IDC_SIZES)->setCurrentIndex(29);
        dialog.OnSizeChosen();
        dialog.OnOK();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(code->GetSymbology()->GetRows(), 16);
        EXPECT_EQ(code->GetSymbology()->GetColumns(), 48);
    }
    {
        // Opens on the 16 x 48 that the first dialog stored, so the order of the two blocks
        // matters.
        Full dialog;
        Open(dialog, code);
        FindControl<QAbstractButton>(&dialog, Full::IDC_OPTIMAL)->click();
        EXPECT_FALSE(List(dialog, Full::IDC_SIZES)->isEnabled());
        dialog.OnOK();
        // The optimal size is stored as 0 rows and 0 columns, which replaces the fixed size from
        // before.
        EXPECT_EQ(code->GetSymbology()->GetRows(), 0);
        EXPECT_EQ(code->GetSymbology()->GetColumns(), 0);
    }
}

TEST_F(IDMatrixDialogs, Ecc200CapacityKeepsTheDialogOpen)
{
    // Forty letters are far more than a 10 x 10 symbol can hold, as it has room for three data
    // codewords. Choosing the size is still allowed; the refusal comes with OK.
    CGraphBarcodeComponent* code = AddMatrix(5, std::string(40, 'A'));
    Full dialog;
    Open(dialog, code);
    // setChecked emits toggled but not clicked, so the click handler is called by hand.
    FindControl<QAbstractButton>(&dialog, Full::IDC_OPTIMAL)->setChecked(false);
    dialog.OnOptimalClicked();
    List(dialog, Full::IDC_SIZES)->setCurrentIndex(0);  // 10 x 10
    dialog.OnSizeChosen();
    RefusedWith(dialog, Utf8(qx::appui::LoadTextW(Full::kTooMuchContent)));
    dialog.hide();
}

TEST_F(IDMatrixDialogs, EccPlainNeedsRowsAndColumns)
{
    CGraphBarcodeComponent* code = AddMatrix(6, "AB");
    Full dialog;
    Open(dialog, code);
    // The field shows 20 although the test sets no rows, so the 0 typed for the columns is what OK
    // refuses.
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, Full::IDC_ROWS)->text().toStdString(), "20");
    Set(dialog, Full::IDC_COLUMNS, "0");
    RefusedWith(dialog, Utf8(qx::appui::LoadTextW(Full::kNoRowsColumns)));
    dialog.hide();
}

TEST_F(IDMatrixDialogs, DotCodeRules)
{
    struct Row {
        int rule;
        const char* rows;
        const char* columns;
        const char* message;  // empty: accepted
    };
    // With both sizes fixed the sum must be odd: 24 + 24 = 48 is refused, 24 + 25 = 49 is
    // accepted. A fixed row count starts at 5 and a fixed column count at 7. The numbers of a
    // ratio may go down to 1 but must differ, so 3 and 3 is refused.
    const Row rows[] = {
        {Full::kFixedBoth, "24", "24", "Die Summe aus Zeilen und Spalten muss ungerade sein."},
        {Full::kFixedBoth, "4", "25", "Der Wert für Zeilen und Spalten muss zwischen 5 und 124 sein."},
        {Full::kRatio, "3", "3", "Der Wert für Zeilen und Spalten muss unterschiedlich sein."},
        {Full::kRatio, "0", "3", "Der Wert für Zeilen und Spalten muss zwischen 1 und 124 sein."},
        {Full::kFixedRows, "4", "", "Der Wert für Zeilen muss zwischen 5 und 124 sein."},
        {Full::kFixedColumns, "", "6", "Der Wert für Spalten muss zwischen 7 und 124 sein."},
        {Full::kFixedBoth, "24", "25", ""},
        {Full::kFixedRows, "12", "", ""},
    };
    for (const Row& row : rows) {
        // Each row gets a new code and dialog, so values accepted in one round cannot show up in
        // the next.
        CGraphBarcodeComponent* code = DotCode();
        Full dialog;
        Open(dialog, code);
        EXPECT_EQ(List(dialog, Full::IDC_RULE)->currentIndex(), Full::kFixedColumns);
        ChooseRule(dialog, row.rule);
        Set(dialog, Full::IDC_ROWS, row.rows);
        Set(dialog, Full::IDC_COLUMNS, row.columns);
        if (*row.message != '\0') {
            RefusedWith(dialog, row.message);
            dialog.hide();
            continue;
        }
        dialog.OnOK();
        EXPECT_FALSE(dialog.isVisible()) << row.rows << " x " << row.columns;
        const CGraphBarcodeProperties& set = *code->GetSymbology();
        // The ratio rule takes two numbers as well, so this flag marks the case where both are
        // fixed sizes.
        EXPECT_EQ(set.GetDotCodeRowColModeFixed(), row.rule == Full::kFixedBoth ? 1 : 0);
        EXPECT_EQ(set.GetRows(), std::atoi(row.rows));
        // With fixed rows the columns become free and are stored as 0, so the nine that DotCode
        // set must be gone.
        EXPECT_EQ(set.GetColumns(), row.rule == Full::kFixedRows ? 0 : std::atoi(row.columns));
    }
}

TEST_F(IDMatrixDialogs, DotCodeGapUpToTenMillimetres)
{
    CGraphBarcodeComponent* code = DotCode();
    Full dialog;
    Open(dialog, code);
    // 12 mm is over the limit. The refusal leaves the dialog open, and the same one then goes
    // through with 0.5.
    Set(dialog, Full::IDC_GAP, "12");
    RefusedWith(dialog, "Der Wert für Trennlücke muss zwischen 0 und 10 sein.");
    Set(dialog, Full::IDC_GAP, "0.5");
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    // The gap is typed in millimetres and stored in thousandths of one, so 0.5 becomes 500.
    EXPECT_FLOAT_EQ(code->GetSymbology()->GetGap(), 500.0f);
    EXPECT_NE(LastMask() & 0x1000000, 0u);
}

TEST_F(IDMatrixDialogs, MicroQrVersionsOfferTheirLevelsAndModes)
{
    CGraphBarcodeComponent* code = AddMatrix(8, "12", [](CGraphBarcodeProperties& s) { s.SetQrVersion(1); });
    Full dialog;
    Open(dialog, code);
    // Version 1 offers no error correction level, so that list is empty and disabled, and "Mixed"
    // is the only mode.
    EXPECT_EQ(List(dialog, Full::IDC_LEVEL)->count(), 0);
    EXPECT_FALSE(List(dialog, Full::IDC_LEVEL)->isEnabled());
    EXPECT_EQ(Entries(dialog, Full::IDC_MODE), (std::vector<std::string>{"Mixed"}));
    // Entry 3 is version 4, as the last check shows: positions in this list run one behind the
    // versions.
    List(dialog, Full::IDC_MICRO_VERSION)->setCurrentIndex(3);
    dialog.OnMicroVersionChanged();
    EXPECT_EQ(Entries(dialog, Full::IDC_LEVEL), (std::vector<std::string>{"L", "M", "Q"}));
    EXPECT_EQ(Entries(dialog, Full::IDC_MODE), (std::vector<std::string>{"8-bit", "Mixed", "Kanji"}));
    // A mode value and not a list position, since positions start at 0.
    EXPECT_EQ(dialog.GetMode(), -2);
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(code->GetSymbology()->GetQrVersion(), 4);
}

TEST_F(IDMatrixDialogs, QrResetsTheSharedGroupsToTheirDefaults)
{
    CGraphBarcodeComponent* code = AddMatrix(7, "ABC", [](CGraphBarcodeProperties& s) {
        // The test touches only the level in the dialog, yet OK must replace this 5 with the
        // default 10.
        s.SetExtraValue(5.0f);
        s.SetQrVersion(0);
    });
    Full dialog;
    Open(dialog, code);
    EXPECT_TRUE(FindControl(&dialog, Full::IDC_VERSION)->isVisibleTo(&dialog));
    List(dialog, Full::IDC_LEVEL)->setCurrentIndex(3);
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(code->GetSymbology()->GetQrLevel(), 3);
    EXPECT_FLOAT_EQ(code->GetSymbology()->GetExtraValue(), 10.0f);
    // The mask is compared whole, so a group too many fails as well as one too few. The parts
    // together make 0xF007808.
    EXPECT_EQ(LastMask(), 0xF000000u | 0x3800 | 0x4008);
}

TEST_F(IDMatrixDialogs, AztecLayersFollowTheSizeMode)
{
    CGraphBarcodeComponent* code = AddMatrix(10, "ABC", [](CGraphBarcodeProperties& s) {
        s.SetAztecMode(3);
        s.SetErrorCorrection(23);
        s.SetQuietZone(0.0f);
    });
    Full dialog;
    Open(dialog, code);
    // The code starts in the automatic mode, where the number of layers is not the user's to
    // choose.
    EXPECT_FALSE(List(dialog, Full::IDC_AZTEC_LAYERS)->isEnabled());
    List(dialog, Full::IDC_AZTEC_MODE)->setCurrentIndex(1);  // "Kompakt"
    dialog.OnAztecModeChanged();
    EXPECT_EQ(Entries(dialog, Full::IDC_AZTEC_LAYERS), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(List(dialog, Full::IDC_AZTEC_LAYERS)->currentText().toStdString(), "4");
    List(dialog, Full::IDC_AZTEC_MODE)->setCurrentIndex(0);  // "Standard"
    dialog.OnAztecModeChanged();
    // Compact Aztec symbols have up to 4 layers and full ones up to 32, so a change of mode fills
    // the list anew and selects its own entry, here 4 and then 16.
    EXPECT_EQ(List(dialog, Full::IDC_AZTEC_LAYERS)->count(), 32);
    EXPECT_EQ(List(dialog, Full::IDC_AZTEC_LAYERS)->currentText().toStdString(), "16");
    // Position 2 is stored as mode 3, so position and stored value are different numbers. The
    // layers go back to 0, and the correction of 23 comes through unchanged.
    List(dialog, Full::IDC_AZTEC_MODE)->setCurrentIndex(2);  // "Auto"
    dialog.OnAztecModeChanged();
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(code->GetSymbology()->GetAztecMode(), 3);
    EXPECT_EQ(code->GetSymbology()->GetAztecLayers(), 0);
    EXPECT_EQ(code->GetSymbology()->GetErrorCorrection(), 23);
}

TEST_F(IDMatrixDialogs, Pdf417Compaction)
{
    // entry is the list position to choose, or -1 when the list is left alone, and stored is the
    // value expected in the code. The two differ: entry 2 is stored as 3 and entry 3 as 1, while 0
    // means compaction is off.
    struct Row {
        bool on;
        int entry;
        int stored;
    };
    for (const Row& row : {Row{false, -1, 0}, Row{true, 2, 3}, Row{true, 3, 1}}) {
        CGraphBarcodeComponent* code = AddMatrix(11, "12345", [](CGraphBarcodeProperties& s) {
            s.SetCompaction(0);
            s.SetErrorCorrection(2);
            s.SetQuietZone(2.0f);
        });
        Full dialog;
        Open(dialog, code);
        EXPECT_FALSE(List(dialog, Full::IDC_COMPACTION)->isEnabled());
        if (row.on) {
            // Switching compaction on must preselect "Auto" before the test picks its own entry.
            FindControl<QAbstractButton>(&dialog, Full::IDC_COMPACTION_ON)->click();
            EXPECT_EQ(List(dialog, Full::IDC_COMPACTION)->currentText().toStdString(), "Auto");
            List(dialog, Full::IDC_COMPACTION)->setCurrentIndex(row.entry);
        }
        dialog.OnOK();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(code->GetSymbology()->GetCompaction(), row.stored) << row.entry;
        // The test leaves the correction field alone, so the 2 from the set-up must still be there
        // after OK.
        EXPECT_EQ(code->GetSymbology()->GetErrorCorrection(), 2);
    }
}

TEST_F(IDMatrixDialogs, ClassicDialogSetsSizeAndRendering)
{
    CGraphBarcodeComponent* code = AddMatrix(6, "AB");
    Classic dialog;
    Open(dialog, code);
    Set(dialog, Classic::IDC_ROWS, "22");
    Set(dialog, Classic::IDC_COLUMNS, "24");
    FindControl<QAbstractButton>(&dialog, Classic::IDC_RASTER)->click();
    dialog.OnOK();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(code->GetSymbology()->GetRows(), 22);
    EXPECT_EQ(code->GetSymbology()->GetColumns(), 24);
    EXPECT_EQ(code->GetSymbology()->GetRepresentation(), 1);
    // These four bits are also in the mask of the QR test, which has 0xF000008 besides; the
    // command of the classic dialog carries nothing beyond them.
    EXPECT_EQ(LastMask(), 0x7800u);
}

TEST_F(IDMatrixDialogs, RefusedCommandKeepsTheDialogOpen)
{
    // Our encoder makes no ECC000 symbol: the model refuses the command that needs one.
    CGraphBarcodeComponent* code = AddMatrix(0, "12", [](CGraphBarcodeProperties& s) {
        s.SetRows(10);
        s.SetColumns(10);
    });
    Full dialog;
    Open(dialog, code);
    // The dialog's own checks let these values pass, so the message is the one for a command the
    // model turned down.
    RefusedWith(dialog, Utf8(qx::appui::LoadTextW(Full::kRefused)));
    // QDialog uses 0 for a dialog that was not accepted, so the refused OK must not have set a
    // result.
    EXPECT_EQ(dialog.result(), 0);
    dialog.hide();
}

TEST_F(IDMatrixDialogs, DraggedByItsBackground)
{
    Full dialog;
    Open(dialog, AddMatrix(7, "ABC"));
    const QPoint start = dialog.pos();
    const QPoint at = dialog.mapToGlobal(QPoint(5, 5));
    // The local position is worked out for each event, as the window moves during the drag; the
    // global one does not shift with it.
    auto send = [&dialog](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, dialog.mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(QEvent::MouseMove, at + QPoint(30, 20), Qt::LeftButton);
    // buttons holds the state after the event, so the release reports no button held.
    send(QEvent::MouseButtonRelease, at + QPoint(30, 20), Qt::NoButton);
    // The window has to follow the pointer by exactly the same distance, 30 to the right and 20
    // down.
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));
    EXPECT_EQ(dialog.cursor().shape(), Qt::SizeAllCursor);
    dialog.hide();
}

TEST_F(IDMatrixDialogs, Grabs)
{
    struct Row {
        int type;
        const char* content;
        const char* name;
    };
    const Row rows[] = {{5, "AB", "idmatrix-dialog-ecc200"}, {7, "ABC", "idmatrix-dialog-qr"},
                        {8, "12", "idmatrix-dialog-microqr"}, {9, "12", "idmatrix-dialog-dotcode"},
                        {10, "ABC", "idmatrix-dialog-aztec"},  {11, "12345", "idmatrix-dialog-pdf417"}};
    for (const Row& row : rows) {
        CGraphBarcodeComponent* code = AddMatrix(row.type, row.content, [&row](CGraphBarcodeProperties& s) {
            // DotCode gets the same sizes and quiet zone as in DotCode(), and Micro QR a version;
            // the other types are shown with the defaults of AddMatrix.
            if (row.type == 9) {
                s.SetRows(0);
                s.SetColumns(9);
                s.SetQuietZone(3.0f);
            }
            if (row.type == 8)
                s.SetQrVersion(2);
        });
        Full dialog;
        Open(dialog, code);
        const QImage image = qx::test::SaveGrab(dialog, row.name);
        EXPECT_EQ(qx::test::ClippedTexts(dialog), "") << row.name;
        // A spot near the lower left corner must have the background colour, which shows that the
        // grab holds a painted dialog.
        EXPECT_EQ(qx::test::PixelAt(image, 3, image.height() - 3), (qx::test::Rgb{234, 234, 234}));
        dialog.hide();
    }
    // The classic dialog is grabbed for one type only and checked just for cut-off texts.
    Classic classic;
    Open(classic, AddMatrix(7, "ABC"));
    qx::test::SaveGrab(classic, "idmatrix-dialog-classic");
    EXPECT_EQ(qx::test::ClippedTexts(classic), "");
    classic.hide();
}

}  // namespace

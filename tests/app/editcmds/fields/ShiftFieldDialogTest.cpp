/*
 * Works the shift dialog and its entry dialog as a user would, then compares the list on screen
 * with the CShiftCode entries of the finished field. Pressing add or edit opens the entry dialog
 * on top, so its answer, built by Entry, is queued with ModalHost before the press; a clash of
 * times needs a second queued answer for the question. Press, Select and Column act on the list by
 * displayed row and column, and both change meaning with sorting and weekday mode.
 */
#include <QCheckBox>
#include <QTableWidget>
#include <QTimeEdit>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editcmds/fields/CGraphBarcodeShiftDlg.h"
#include "app/editcmds/fields/CGraphBarcodeShiftEnterDlg.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "core/graphics/fields/CShift.h"
#include "platform/sys/TextCatalog.h"
#include "tests/app/editcmds/fields/FieldDialogFixture.h"

namespace qx::test {
namespace {

namespace ed = qx::editcmds;
using ShiftDlg = CGraphBarcodeShiftDlg;
using EnterDlg = CGraphBarcodeShiftEnterDlg;
using Rows = std::vector<ed::ShiftRow>;

// The entry dialog, filled in and confirmed.
qx::ui::ModalAnswer Entry(const char* time, const char* code, const char* weekday = nullptr)
{
    // The callback runs later, when the entry dialog opens. It copies the pointers and not the
    // texts, so arguments must live that long, as string literals do. Without a weekday the combo
    // box keeps what the dialog put there.
    return {qx::ui::IDOK, {}, [=](QWidget& shown) {
                FindControl<QTimeEdit>(&shown, EnterDlg::IDC_TIME)->setTime(QTime::fromString(time, "HH:mm"));
                FindControl<CGraphEditCtrl>(&shown, EnterDlg::IDC_CODE)->SetTextUtf8(code, false);
                if (weekday)
                    FindControl<QComboBox>(&shown, EnterDlg::IDC_WEEKDAY)->setCurrentText(QString::fromUtf8(weekday));
            }};
}

void Press(QWidget& shown, int id)
{
    FindControl<QPushButton>(&shown, id)->click();
}

// The row is the position in the sorted list, not the order of adding, so an index has to be
// worked out again after each change.
void Select(QWidget& shown, int row)
{
    FindControl<QTableWidget>(&shown, ShiftDlg::IDC_LIST)->selectRow(row);
}

// Reads one column from top to bottom. A cell without an item counts as empty text instead of
// being dereferenced. In weekday mode the columns are day, time and code; otherwise they are time
// and code.
std::vector<std::string> Column(QWidget& shown, int column)
{
    auto* list = FindControl<QTableWidget>(&shown, ShiftDlg::IDC_LIST);
    std::vector<std::string> texts;
    for (int row = 0; row < list->rowCount(); ++row)
        texts.push_back(list->item(row, column) ? list->item(row, column)->text().toStdString() : "");
    return texts;
}

// Hands ownership over when the field is a CShift; otherwise the field is destroyed here and the
// result is null.
std::unique_ptr<CShift> AsShift(std::unique_ptr<PDynamic> field)
{
    auto* shift = dynamic_cast<CShift*>(field.get());
    if (shift)
        field.release();
    return std::unique_ptr<CShift>(shift);
}

class ShiftDialogTest : public FieldDialogTest {};

TEST_F(ShiftDialogTest, NewFieldConfirmedAtOnceHoldsTheFixedAndTheDefaultEntry)
{
    ShiftDlg dialog;
    ASSERT_EQ(Run(dialog, [](QWidget& shown) {
                  SaveGrab(shown, "shift_dialog");
                  EXPECT_EQ(ClippedTexts(shown), "");
              }),
              qx::ui::IDOK);
    const std::unique_ptr<CShift> shift = AsShift(dialog.GetShiftField());
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->GetType(), 'C');
    EXPECT_EQ(shift->GetName(), nullptr);
    // The list shows a single row for a new field, yet two equal entries are stored: the fixed one
    // in front and then the row itself. Each entry holds weekday, hour, minute and code, with
    // weekday 0 outside weekday mode.
    EXPECT_EQ(shift->GetShiftCodes(), (std::vector<CShiftCode>{{0, 0, 0, "A"}, {0, 0, 0, "A"}}));
    EXPECT_FALSE(shift->GetWeekdayMode());
    EXPECT_EQ(std::string(shift->GetUuid()).size(), 37u);
}

TEST_F(ShiftDialogTest, RowsAreListedByTimeAndAClashIsReplacedOnlyOnYes)
{
    ShiftDlg dialog;
    ASSERT_EQ(Run(dialog,
                  [&](QWidget& shown) {
                      // Both entries are added in reverse order of time, so the check of the first
                      // column proves sorting and not mere appending.
                      qx::ui::ModalHost::Expect(Entry("14:00", "S"));
                      Press(shown, ShiftDlg::IDC_ADD);
                      qx::ui::ModalHost::Expect(Entry("06:00", "F"));
                      Press(shown, ShiftDlg::IDC_ADD);
                      EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{"00:00", "06:00", "14:00"}));
                      // 06:00 again: asked; No keeps the old row, Yes replaces it.
                      qx::ui::ModalHost::Expect(Entry("06:00", "X"));
                      // Answers are used up in the order they were queued: first the entry dialog,
                      // then the question about the clash that follows it.
                      qx::ui::ModalHost::Expect(qx::ui::IDNO);
                      Press(shown, ShiftDlg::IDC_ADD);
                      EXPECT_EQ(LastMessage(), "Es ist bereits ein Schichtcode zur selben Zeit vorhanden. Soll dieser "
                                               "ersetzt werden?");
                      EXPECT_EQ(Column(shown, 1), (std::vector<std::string>{"A", "F", "S"}));
                      qx::ui::ModalHost::Expect(Entry("06:00", "X"));
                      qx::ui::ModalHost::Expect(qx::ui::IDYES);
                      Press(shown, ShiftDlg::IDC_ADD);
                      EXPECT_EQ(Column(shown, 1), (std::vector<std::string>{"A", "X", "S"}));
                      // Editing 06:00 to the time of the 14:00 row: one 14:00 row with the new code.
                      Select(shown, 1);
                      // Row 1 is 06:00 with code X. Moving it to 14:00 meets the row with code S,
                      // and Yes leaves one row there, so three rows become two.
                      qx::ui::ModalHost::Expect(Entry("14:00", "N"));
                      qx::ui::ModalHost::Expect(qx::ui::IDYES);
                      Press(shown, ShiftDlg::IDC_EDIT);
                      EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{"00:00", "14:00"}));
                      EXPECT_EQ(Column(shown, 1), (std::vector<std::string>{"A", "N"}));
                  }),
              qx::ui::IDOK);
    const std::unique_ptr<CShift> shift = AsShift(dialog.GetShiftField());
    ASSERT_NE(shift, nullptr);
    // The fixed entry comes first again, followed by the two listed rows, which makes three
    // entries for two rows.
    EXPECT_EQ(shift->GetShiftCodes(), (std::vector<CShiftCode>{{0, 0, 0, "A"}, {0, 0, 0, "A"}, {0, 14, 0, "N"}}));
}

TEST_F(ShiftDialogTest, DeletingAndEditingNeedASelectionAndOneRowStays)
{
    ShiftDlg dialog;
    Run(
        dialog,
        [&](QWidget& shown) {
            // Makes sure that no row is selected, whatever the dialog selected on opening, since
            // both messages below depend on it.
            FindControl<QTableWidget>(&shown, ShiftDlg::IDC_LIST)->clearSelection();
            EXPECT_EQ(PressExpectingMessage(shown, ShiftDlg::IDC_DELETE), "Bitte wählen Sie einen Schichtcode aus.");
            EXPECT_EQ(PressExpectingMessage(shown, ShiftDlg::IDC_EDIT), "Bitte wählen Sie einen Schichtcode aus.");
            Select(shown, 0);
            // With a row selected the next rule applies: the last remaining row cannot be deleted,
            // so the count below is still 1.
            EXPECT_EQ(PressExpectingMessage(shown, ShiftDlg::IDC_DELETE), "Es muss mindestens ein Eintrag vorhanden sein.");
            EXPECT_EQ(dialog.GetRows().size(), 1u);
            qx::ui::ModalHost::Expect(Entry("22:00", "N"));
            Press(shown, ShiftDlg::IDC_ADD);
            // The new 22:00 row sorts after 00:00, so row 0 is the default entry, and deleting it
            // leaves only 22:00.
            Select(shown, 0);
            Press(shown, ShiftDlg::IDC_DELETE);
            EXPECT_EQ(dialog.GetRows(), (Rows{{0, "22:00", "N"}}));
            // An empty code is refused in the entry dialog, which stays open.
            qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDCANCEL, {}, [](QWidget& enter) {
                                                              EXPECT_EQ(PressExpectingMessage(enter, 1),
                                                                        "Das Textfeld darf nicht leer sein!");
                                                              EXPECT_TRUE(enter.isVisible());
                                                          }});
            // The queued answer checks the refusal inside the entry dialog and then cancels it, so
            // the add comes to nothing and the row count stays at 1.
            Press(shown, ShiftDlg::IDC_ADD);
            EXPECT_EQ(dialog.GetRows().size(), 1u);
        },
        qx::ui::IDCANCEL);
}

TEST_F(ShiftDialogTest, WeekdayModeListsMondayFirstAndByTimeWithinADay)
{
    ShiftDlg dialog;
    Run(dialog, [&](QWidget& shown) {
        qx::ui::ModalHost::Expect(Entry("14:00", "S"));
        Press(shown, ShiftDlg::IDC_ADD);
        // Switching the mode on puts the existing rows on Monday and inserts the day as column 0,
        // which moves time to column 1 and code to column 2.
        FindControl<QCheckBox>(&shown, ShiftDlg::IDC_WEEKDAYS)->click();
        EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{"Montag", "Montag"}));
        EXPECT_EQ(Column(shown, 1), (std::vector<std::string>{"00:00", "14:00"}));
        qx::ui::ModalHost::Expect(Entry("08:00", "D", "Dienstag"));
        Press(shown, ShiftDlg::IDC_ADD);
        qx::ui::ModalHost::Expect(Entry("06:00", "M", "Montag"));
        Press(shown, ShiftDlg::IDC_ADD);
        // The same time on another day is no clash.
        qx::ui::ModalHost::Expect(Entry("06:00", "T", "Dienstag"));
        Press(shown, ShiftDlg::IDC_ADD);
        // Days follow the week and not the alphabet, which would put Dienstag before Montag.
        // Within Dienstag, 06:00 comes before 08:00 although it was added later.
        EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{"Montag", "Montag", "Montag", "Dienstag", "Dienstag"}));
        EXPECT_EQ(Column(shown, 1), (std::vector<std::string>{"00:00", "06:00", "14:00", "06:00", "08:00"}));
        SaveGrab(shown, "shift_dialog_weekdays");
    });
    const std::unique_ptr<CShift> shift = AsShift(dialog.GetShiftField());
    ASSERT_NE(shift, nullptr);
    EXPECT_TRUE(shift->GetWeekdayMode());
    // Listed rows carry 1 for Monday and 2 for Tuesday, while the fixed entry in front keeps
    // weekday 0 even in this mode.
    EXPECT_EQ(shift->GetShiftCodes(), (std::vector<CShiftCode>{{0, 0, 0, "A"}, {1, 0, 0, "A"}, {1, 6, 0, "M"},
                                                               {1, 14, 0, "S"}, {2, 6, 0, "T"}, {2, 8, 0, "D"}}));

    // Read back and switched off: every row stays with its time and code.
    ShiftDlg again;
    again.SetShiftField(shift.get());
    Run(again, [&](QWidget& shown) {
        EXPECT_EQ(Column(shown, 2), (std::vector<std::string>{"A", "M", "S", "T", "D"}));
        FindControl<QCheckBox>(&shown, ShiftDlg::IDC_WEEKDAYS)->click();
        // Without days the rows are ordered by time alone, and the Monday and Tuesday rows at
        // 06:00 both stay. The question about equal times belongs to adding and editing, not to
        // switching the mode.
        EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{"00:00", "06:00", "06:00", "08:00", "14:00"}));
        EXPECT_EQ(FindControl<QTableWidget>(&shown, ShiftDlg::IDC_LIST)->columnCount(), 2);
    });
    // The temporary field lives until the comparison is finished, so its uid pointer is still
    // valid while it is read.
    EXPECT_STREQ(AsShift(again.GetShiftField())->GetUuid(), shift->GetUuid());
}

TEST_F(ShiftDialogTest, TheEntryDialogShowsTheWeekdayOnlyInWeekdayMode)
{
    // Runs the same entry once per mode, so that hiding the weekday controls cannot disturb the
    // time, code or title.
    for (const bool weekdays : {false, true}) {
        EnterDlg enter;
        enter.SetWeekdayMode(weekdays);
        enter.SetTitle("Schichtcode bearbeiten");
        enter.SetTimeText("06:30");
        enter.SetWeekdayText("Mittwoch");
        enter.SetCode("F");
        ASSERT_EQ(Run(enter,
                      [&](QWidget& shown) {
                          // isVisible is true only while the window itself is shown, so this has
                          // to be asked inside the callback.
                          EXPECT_EQ(FindControl<QWidget>(&shown, EnterDlg::IDC_WEEKDAY)->isVisible(), weekdays);
                          EXPECT_EQ(FindControl<QWidget>(&shown, EnterDlg::IDC_WEEKDAY_LABEL)->isVisible(), weekdays);
                          EXPECT_EQ(shown.windowTitle().toStdString(), "Schichtcode bearbeiten");
                          SaveGrab(shown, weekdays ? "shift_entry_dialog_weekdays" : "shift_entry_dialog");
                          EXPECT_EQ(ClippedTexts(shown), "");
                      }),
                  qx::ui::IDOK);
        EXPECT_EQ(enter.GetTimeText(), "06:30");
        EXPECT_EQ(enter.GetCode(), "F");
        // The weekday text is compared only when its control was on display; time and code must
        // come back unchanged in both modes.
        if (weekdays) {
            EXPECT_EQ(enter.GetWeekdayText(), "Mittwoch");
        }
    }
}

TEST_F(ShiftDialogTest, ACodeTheBarcodeCannotShowKeepsTheDialogOpen)
{
    CGraphBarcodeProperties ean13;
    ean13.SetCodeType(6);
    int expectedId = 0;
    // Asks the component directly first, for two reasons: it proves that this content is refused,
    // and it fills expectedId, from which the expected message is built below. AF is the code of
    // the default row followed by that of the row added later.
    ASSERT_NE(CGraphBarcodeComponent::CheckContent(ean13, u"AF", expectedId, ean13.m_bLinearPart != 0, false), 0);
    ShiftDlg dialog;
    dialog.SetBarcode(&ean13);
    Run(
        dialog,
        [&](QWidget& shown) {
            // Adding the row succeeds although its letter does not fit the barcode; the content is
            // refused only on confirming. The message then names character 1, the A of the default
            // row.
            qx::ui::ModalHost::Expect(Entry("06:00", "F"));
            Press(shown, ShiftDlg::IDC_ADD);
            // The refusal names the shift's letter and what the code takes.
            EXPECT_EQ(PressExpectingMessage(shown, 1), qx::platform::TextCatalog::Instance().GetText(expectedId) +
                                                           "\n\nZeichen 1 „A“ (U+0041): dieser Code nimmt nur Ziffern 0 bis 9.");
            EXPECT_TRUE(shown.isVisible());
        },
        qx::ui::IDCANCEL);
}

}  // namespace
}  // namespace qx::test

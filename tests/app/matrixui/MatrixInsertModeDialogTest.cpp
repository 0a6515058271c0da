/*
 * Checks the dialog that asks how a variable field is to be copied over a matrix, and the fill
 * operation that depends on its answer. The dialog is modal, so a test queues an answer with the
 * modal host beforehand; the answer carries a callback that clicks controls while the window is up
 * and then the button that closes it. What was chosen is read back afterwards as a sum of mode
 * bits, a corner number and an apply-to-all flag. The registered chooser is shared state, so the
 * tests that install it also take it out again.
 */
#include <QCheckBox>
#include <QRadioButton>

#include "app/matrix/IMatrixInsertModeChooser.h"
#include "app/matrixui/CGraphMatrixInsertModeDlg.h"
#include "app/matrixui/internal/MatrixPicture.h"
#include "tests/app/editcmds/CommandFixtures.h"
#include "tests/app/matrixui/MatrixUiFixture.h"

namespace qx::test {
namespace {

using InsertDlg = CGraphMatrixInsertModeDlg;
using qx::matrixui::CMatrixPicture;
using qx::ui::ModalHost;

// Resets the modal host around a test, so that queued answers and logged windows do not carry over
// from one to the next.
class MatrixInsertModeTest : public ::testing::Test {
protected:
    void SetUp() override { ModalHost::Reset(); }
    void TearDown() override
    {
        // An answer still waiting means a dialog the test expected was not opened.
        EXPECT_EQ(ModalHost::PendingAnswers(), 0u);
        ModalHost::Reset();
    }
    // Runs the dialog for a field; `drive` acts while it is shown, then `press`.
    static int Run(InsertDlg& dialog, char kind, bool allowAll, std::function<void(QWidget&)> drive, int press = qx::ui::IDOK)
    {
        dialog.SetKind(kind);
        dialog.SetName("SN");
        dialog.SetAllowApplyAll(allowAll);
        // The callback has to be queued before DoModal, which does not return until the dialog is
        // closed. Callbacks may therefore capture the caller's locals by reference.
        ModalHost::Expect(qx::ui::ModalAnswer{press, {}, std::move(drive)});
        return dialog.DoModal();
    }
    static void Click(QWidget& shown, int id) { FindControl<QAbstractButton>(&shown, id)->click(); }
    static bool Enabled(QWidget& shown, int id) { return FindControl<QWidget>(&shown, id)->isEnabled(); }
    static bool Checked(QWidget& shown, int id) { return FindControl<QAbstractButton>(&shown, id)->isChecked(); }
};

TEST_F(MatrixInsertModeTest, ClicksGiveTheirModeBits)
{
    // The clicks are made in order and the mode is their sum of bits. A serial's start value gives
    // 2 + 16 + 1024 + 2048 = 3090: renaming, start by cells, row order and line jump. Clicking the
    // first-element box clears it and adds 8192, which makes 11282. Choosing the start value
    // brings the renaming with it, and clearing it takes that back, unless the renaming had been
    // clicked before.
    struct Row {
        const char* what;
        char kind;
        std::vector<int> clicks;
        std::uint32_t mode;
        int corner;
    } rows[] = {
        {"a date with the defaults", 'D', {}, 1, 1},
        {"a serial's start value with its defaults", 'S', {InsertDlg::IDC_START}, 3090, 1},
        {"and the first element changed too", 'S', {InsertDlg::IDC_START, InsertDlg::IDC_KEEP_FIRST}, 11282, 1},
        {"names by row and column, column order, meander, corner 2", 'T',
         {InsertDlg::IDC_RENAME, InsertDlg::IDC_NAME_ROW_COLUMN, InsertDlg::IDC_ORDER_COLUMNS, InsertDlg::IDC_LINE_MEANDER, InsertDlg::IDC_CORNER_2},
         4 + 512 + 4096, 2},
        {"start by rows wins over cells once chosen", 'S', {InsertDlg::IDC_START, InsertDlg::IDC_START_ROWS}, 2 + 32 + 1024 + 2048, 1},
        {"renaming cleared again is an identical copy", 'P', {InsertDlg::IDC_RENAME, InsertDlg::IDC_RENAME}, 1, 1},
        {"start value cleared again is an identical copy", 'S', {InsertDlg::IDC_START, InsertDlg::IDC_START}, 1, 1},
        {"start value cleared keeps a user's renaming", 'S', {InsertDlg::IDC_RENAME, InsertDlg::IDC_START, InsertDlg::IDC_START},
         2 + 1024 + 2048, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new dialog for a row, so that the defaults apply again and earlier clicks do not
        // count.
        InsertDlg dialog;
        ASSERT_EQ(Run(dialog, row.kind, false,
                      [&](QWidget& shown) {
                          // The corners are pictures and not buttons, so their click handler is
                          // called directly. The test for them relies on the four corner ids being
                          // consecutive.
                          for (int id : row.clicks) {
                              if (id >= InsertDlg::IDC_CORNER_1 && id <= InsertDlg::IDC_CORNER_4)
                                  FindControl<CMatrixPicture>(&shown, id)->onClick();
                              else
                                  Click(shown, id);
                          }
                      }),
                  qx::ui::IDOK);
        EXPECT_EQ(dialog.GetMode(), row.mode);
        EXPECT_EQ(dialog.GetCorner(), row.corner);
        EXPECT_FALSE(dialog.GetApplyAll());
    }
}

TEST_F(MatrixInsertModeTest, StartValueIsOnlyForSerialNumbersAndTheStepNeverChanges)
{
    // Runs through the four field kinds with the same untouched dialog; the kind 'S' alone opens
    // the start value and its group.
    for (char kind : {'D', 'T', 'P', 'S'}) {
        SCOPED_TRACE(kind);
        InsertDlg dialog;
        Run(dialog, kind, false, [&](QWidget& shown) {
            EXPECT_EQ(Enabled(shown, InsertDlg::IDC_START), kind == 'S');
            EXPECT_EQ(Enabled(shown, InsertDlg::IDC_SERIAL_GROUP), kind == 'S');
            EXPECT_FALSE(Enabled(shown, InsertDlg::IDC_STEP));
            EXPECT_FALSE(Enabled(shown, InsertDlg::IDC_NAME_INDEX));
            // An identical copy is the default, and with it the order and corner controls are off,
            // since there is nothing to count.
            EXPECT_TRUE(Checked(shown, InsertDlg::IDC_IDENTICAL));
            EXPECT_TRUE(Checked(shown, InsertDlg::IDC_KEEP_FIRST));
            EXPECT_FALSE(Enabled(shown, InsertDlg::IDC_ORDER_ROWS));
            EXPECT_FALSE(Enabled(shown, InsertDlg::IDC_CORNER_1));
        });
    }
}

TEST_F(MatrixInsertModeTest, TheOrderPictureFollowsOrderLineChangeAndCorner)
{
    InsertDlg dialog;
    Run(dialog, 'S', false, [&](QWidget& shown) {
        auto* picture = FindControl<CMatrixPicture>(&shown, InsertDlg::IDC_ORDER_PICTURE);
        EXPECT_EQ(picture->GetBitmap(), 17592);  // rows, jump, corner 1, greyed
        // Has to come before the order clicks: the order controls are disabled until then, and
        // click() does nothing on a disabled button.
        Click(shown, InsertDlg::IDC_START);
        EXPECT_EQ(picture->GetBitmap(), 17588);
        FindControl<CMatrixPicture>(&shown, InsertDlg::IDC_CORNER_3)->onClick();
        Click(shown, InsertDlg::IDC_ORDER_COLUMNS);
        Click(shown, InsertDlg::IDC_LINE_MEANDER);
        EXPECT_EQ(picture->GetBitmap(), 17598);
        // Choosing columns and meander has to clear their counterparts, rows and jump.
        EXPECT_FALSE(Checked(shown, InsertDlg::IDC_ORDER_ROWS));
        EXPECT_FALSE(Checked(shown, InsertDlg::IDC_LINE_JUMP));
        // Corner 3, just chosen, shows a different picture from corner 1, which was the choice at
        // the start.
        EXPECT_EQ(FindControl<CMatrixPicture>(&shown, InsertDlg::IDC_CORNER_3)->GetBitmap(), 17564);
        EXPECT_EQ(FindControl<CMatrixPicture>(&shown, InsertDlg::IDC_CORNER_1)->GetBitmap(), 17563);
        // The picture is taken inside the callback, while the dialog is still on the screen.
        SaveGrab(shown, "matrix_variable_copy");
        EXPECT_EQ(ClippedTexts(shown), "");
    });
    EXPECT_EQ(dialog.GetMode(), 2u + 16 + 512 + 4096);
    EXPECT_EQ(dialog.GetCorner(), 3);
}

TEST_F(MatrixInsertModeTest, NameLineAndApplyToAllBox)
{
    for (bool allow : {false, true}) {
        InsertDlg dialog;
        Run(dialog, 'S', allow, [&](QWidget& shown) {
            // The text is read as a Qt property, so the check does not depend on the class of the
            // control that shows the name.
            EXPECT_EQ(FindControl<QWidget>(&shown, InsertDlg::IDC_NAME)->property("text").toString().toStdString(),
                      "Serienummer - 'SN'");
            EXPECT_EQ(Enabled(shown, InsertDlg::IDC_APPLY_ALL), allow);
            EXPECT_EQ(shown.windowTitle().toStdString(), "Matrix: Variablen kopieren");
            if (allow)
                Click(shown, InsertDlg::IDC_APPLY_ALL);
        });
        // The box is clicked just in the round that allows it, so the flag has to equal the
        // permission in both rounds.
        EXPECT_EQ(dialog.GetApplyAll(), allow);
    }
}

TEST_F(MatrixInsertModeTest, TheRegisteredChooserAnswersForTheDialog)
{
    // Installs the dialog as the chooser that the matrix code asks, which lets that code reach it
    // through the interface alone.
    qx::matrixui::RegisterMatrixWindows();
    IMatrixInsertModeChooser* chooser = qx::matrix::GetInsertModeChooser();
    ASSERT_NE(chooser, nullptr);
    MatrixInsertChoice choice;
    ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDOK, {}, [](QWidget& shown) {
                                              FindControl<QAbstractButton>(&shown, InsertDlg::IDC_START)->click();
                                          }});
    EXPECT_TRUE(chooser->Choose('S', "SN", true, choice));
    EXPECT_EQ(choice.mode, 3090u);
    EXPECT_EQ(choice.corner, 1);
    ModalHost::Expect(qx::ui::IDCANCEL);
    // Cleared of the first answer, so that the mode of 0 below shows that a cancelled dialog left
    // no choice behind.
    choice = {};
    EXPECT_FALSE(chooser->Choose('D', "D1", false, choice));
    EXPECT_EQ(choice.mode, 0u);
    // The chooser is global; taking it out keeps later tests from opening this dialog.
    qx::matrix::SetInsertModeChooser(nullptr);
}

// Adds nothing to its base; it gives the fill test the editor and matrix helpers under a suite
// name of its own.
class MatrixFillCancelTest : public MatrixUiTest {};

TEST_F(MatrixFillCancelTest, CancelStopsTheFillAndLeavesTheMatrix)
{
    qx::matrixui::RegisterMatrixWindows();
    CGraphMatrixComponent* matrix = AddMatrix(190000);
    // One list for each of the nine cells; only the first is given a text.
    std::vector<CGraphMatrixComponent::CellList> cells(9);
    const auto r = matrix->GetCellRect(0);
    auto text = TextWith(SerialField("SN"));
    // The first cell is 50000 units wide, or 5 mm. The text is moved 1 mm in from the corner given
    // by the cell's rectangle.
    text->MoveBy(r[0] + 10000, r[1] + 10000);
    cells[0].push_back(std::move(text));
    matrix->TakeCellContents(std::move(cells));
    // Counts the contents of all cells together, so a copy in any cell would show.
    const auto count = [&] {
        std::size_t n = 0;
        for (const auto& cell : matrix->GetCells())
            n += cell.size();
        return n;
    };
    ModalHost::Expect(qx::ui::IDCANCEL);
    // The serial field in cell 0 makes the fill ask for a mode. The queued cancel ends it with -1,
    // and the one text placed above remains the only content.
    EXPECT_EQ(matrix->Fill().CopyCellToAll(0, false), -1);
    EXPECT_EQ(count(), 1u);
    qx::matrix::SetInsertModeChooser(nullptr);
    // Asserted before back() is called, which must not be done on an empty log.
    ASSERT_FALSE(ModalHost::Log().empty());
    EXPECT_EQ(ModalHost::Log().back().caption, "Matrix: Variablen kopieren");
}

}  // namespace
}  // namespace qx::test

/*
 * Checks the page for cell size, margins, gaps and orientation of a matrix. Open connects the page
 * to the controller and then to a matrix; edits are typed into the fields and take effect when a
 * field is left. The page compares the fields with the matrix, tests the new sizes against the
 * layout and issues a command for an allowed difference, which the recording factory keeps. A
 * refusal opens a message box, for which a test must register an answer beforehand.
 */
#include <QRadioButton>

#include "app/editorbase/CUnitSettings.h"
#include "app/matrixui/CGraphMatrixCellPage.h"
#include "app/matrixui/internal/MatrixSpin.h"
#include "tests/app/matrixui/MatrixUiFixture.h"

namespace qx::test {
namespace {

using CellPage = CGraphMatrixCellPage;
using Change = RecordingFactory::Change;
using qx::matrixui::CMatrixSpin;

class MatrixCellPageTest : public MatrixUiTest {
protected:
    void Open(int size)
    {
        matrix = AddMatrix(size);
        page = std::make_unique<CellPage>();
        // The controller comes first, so the page already has it when the component brings in the
        // values.
        page->SetController(controller.get());
        page->SetComponent(matrix);
    }
    std::vector<std::uint32_t> Types() const
    {
        std::vector<std::uint32_t> types;
        for (const Change& c : factory->changes)
            types.push_back(c.type);
        return types;
    }

    CGraphMatrixComponent* matrix = nullptr;
    std::unique_ptr<CellPage> page;
};

TEST_F(MatrixCellPageTest, ShowsTheSixValuesOfTheMatrix)
{
    // The matrix is divided in nineteenths: 380 mm / 19 = 20 mm for a margin or gap and five times
    // that for a cell. Three cells and four spaces give 300 + 80 = 380.
    Open(3800000);  // cells 100 mm, margins and gaps 20 mm
    const std::pair<int, int> shown[] = {
        {CellPage::IDC_CELL_WIDTH, 1000000}, {CellPage::IDC_CELL_HEIGHT, 1000000}, {CellPage::IDC_FRAME_X, 200000},
        {CellPage::IDC_FRAME_Y, 200000},     {CellPage::IDC_GAP_X, 200000},        {CellPage::IDC_GAP_Y, 200000},
    };
    for (const auto& [id, value] : shown)
        EXPECT_EQ(Scaled(*page, id), value) << id;
    EXPECT_EQ(Text(*page, CellPage::IDC_CELL_WIDTH), "100.0");
    EXPECT_TRUE(FindControl<QRadioButton>(page.get(), CellPage::IDC_TURN_0)->isChecked());
    EXPECT_EQ(Text(*page, 15158), "mm");
    // The spin control counts in whole millimetres, whereas the fields are compared in 1/10000 mm.
    EXPECT_EQ(FindControl<CMatrixSpin>(page.get(), CellPage::IDC_CELL_WIDTH_SPIN)->GetPos(), 100);
}

TEST_F(MatrixCellPageTest, ATypedWidthBeyondTheLayoutIsHeldAt2250BeforeTheCheck)
{
    Open(3800000);
    qx::ui::ModalHost::Expect(qx::ui::IDOK);  // 2250 mm cells are still too wide for three
    Type(*page, CellPage::IDC_CELL_WIDTH, "3000");
    // The field shows the held value of 2250 mm, not the typed 3000, even though the check then
    // refuses it and no command goes out.
    EXPECT_EQ(Scaled(*page, CellPage::IDC_CELL_WIDTH), 22500000);
    EXPECT_TRUE(factory->changes.empty());
    EXPECT_EQ(Messages(0), (std::vector<std::string>{kTooBig}));
}

TEST_F(MatrixCellPageTest, ARefusedWidthKeepsItsTextAndAnAllowedOneGoesOut)
{
    // Leaving one field applies all that were typed. In the second row the width of 120 mm is
    // issued although the height is refused, so a refusal does not take back its neighbour. The
    // first row fails because three cells of 800 mm need 2400 of the 2250 available.
    struct Row {
        const char* what;
        std::vector<std::pair<int, const char*>> typed;
        std::vector<Change> commands;
        bool message;
    } rows[] = {
        {"wider than the layout", {{CellPage::IDC_CELL_WIDTH, "800"}}, {}, true},
        {"width allowed, height refused", {{CellPage::IDC_CELL_WIDTH, "120"}, {CellPage::IDC_CELL_HEIGHT, "600"}}, {{1, 120}}, true},
        {"both distances allowed", {{CellPage::IDC_FRAME_X, "5"}, {CellPage::IDC_GAP_Y, "7.5"}}, {{4, 5}, {32, 7.5}}, false},
        {"unchanged values issue nothing", {{CellPage::IDC_CELL_WIDTH, "100"}}, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts from a new matrix with no recorded commands or messages, since values
        // and counts would otherwise carry over.
        model->Reset();
        factory->changes.clear();
        qx::ui::ModalHost::Reset();
        Open(3800000);
        if (row.message)
            qx::ui::ModalHost::Expect(qx::ui::IDOK);
        for (const auto& [id, text] : row.typed)
            TypeOnly(*page, id, text);
        // Only the last field is left, so earlier entries of the row must be picked up together
        // with it.
        Leave(*page, row.typed.back().first);
        EXPECT_EQ(factory->changes, row.commands);
        EXPECT_EQ(Messages(0).size(), row.message ? 1u : 0u);
        if (row.message) {  // the typed values stay until the next showing
            EXPECT_EQ(Text(*page, row.typed.back().first), row.typed.back().second);
        }
    }
}

TEST_F(MatrixCellPageTest, OrientationButtonsTurnByTheDifference)
{
    Open(3800000);
    FindControl<QRadioButton>(page.get(), CellPage::IDC_TURN_90)->click();
    FindControl<QRadioButton>(page.get(), CellPage::IDC_TURN_90)->click();  // already there: nothing
    FindControl<QRadioButton>(page.get(), CellPage::IDC_TURN_0)->click();
    // Commands carry the difference and not the target angle: from 0 to 90 gives 90, back to 0
    // gives -90, and the second click on 90 issues nothing.
    EXPECT_EQ(factory->changes, (std::vector<Change>{{2048, 90}, {2048, -90}}));
    EXPECT_EQ(page->GetOrientation(), 0);
    EXPECT_TRUE(FindControl<QRadioButton>(page.get(), CellPage::IDC_TURN_0)->isChecked());
    EXPECT_FALSE(FindControl<QRadioButton>(page.get(), CellPage::IDC_TURN_90)->isChecked());
}

// One click is 10000 units, or 25399 in inch display: from 14.90008 in that is 15.00007 in,
// where 25400 would show 15.00008.
TEST_F(MatrixCellPageTest, SpinStepsAreAMillimetreOrATenthInch)
{
    struct Row {
        int unit;
        const char* typed;
        const char* up;
        const char* down;
    } rows[] = {
        {0, "20", "21.0", "19.0"},
        {1, "14.90008", "15.00007", "14.80008"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.unit);
        // The unit is chosen before the model is reset and the page is built, so no field is first
        // filled in the old unit.
        model->GetUnits().m_iUnit = row.unit;
        model->Reset();
        Open(3800000);
        page->SetUnits(row.unit == 1 ? 25.4f : 1.0f, row.unit == 1 ? u"in" : u"mm");
        TypeOnly(*page, CellPage::IDC_GAP_X, row.typed);
        auto* spin = FindControl<CMatrixSpin>(page.get(), CellPage::IDC_GAP_X_SPIN);
        spin->Step(1);
        EXPECT_EQ(Text(*page, CellPage::IDC_GAP_X), row.up);
        // One step up and two down end one step below the typed value: 20, 21, 20, 19.
        spin->Step(-1);
        spin->Step(-1);
        EXPECT_EQ(Text(*page, CellPage::IDC_GAP_X), row.down);
    }
}

TEST_F(MatrixCellPageTest, WithoutAMatrixAllIsZeroAndNothingApplies)
{
    page = std::make_unique<CellPage>();
    page->SetController(controller.get());
    // A null component is a valid state: the fields show zero, and an entry is dropped and set
    // back to 0 without reaching the controller.
    page->SetComponent(nullptr);
    for (int id : {CellPage::IDC_CELL_WIDTH, CellPage::IDC_CELL_HEIGHT, CellPage::IDC_FRAME_X, CellPage::IDC_FRAME_Y, CellPage::IDC_GAP_X,
                   CellPage::IDC_GAP_Y})
        EXPECT_EQ(Scaled(*page, id), 0) << id;
    Type(*page, CellPage::IDC_CELL_WIDTH, "10");
    FindControl<QRadioButton>(page.get(), CellPage::IDC_TURN_90)->click();
    EXPECT_TRUE(factory->changes.empty());
    EXPECT_EQ(Scaled(*page, CellPage::IDC_CELL_WIDTH), 0);
    SaveGrab(*page, "matrix_cell_page_empty");
}

}  // namespace
}  // namespace qx::test

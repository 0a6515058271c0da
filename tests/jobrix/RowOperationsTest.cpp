// The Edit menu's row operations and the selection that enables them.
#include "tests/jobrix/ProgramFixture.h"

namespace qx::jobrix::test {
namespace {

class RowOperationsTest : public ProgramTest {
public:
    void SetUp() override { Connect(); }
    // Lines 1 to 10 named A to J in their Template cells.
    void Letters() {
        for (int row = 1; row <= 10; ++row)
            SetLine(row, {"Mark", std::string(1, static_cast<char>('A' + row - 1)), "L", "P", "I", "C", "1", "0"});
    }
    // The job ends at the first empty action cell. The cells are read without regard to row
    // height, so lines hidden by a cut are still listed.
    std::string Job() {
        std::string names;
        for (int row = 1; row < Grid().Rows() && !Cell(row, kColAction).empty(); ++row) names += Cell(row, kColTemplate);
        return names;
    }
    std::vector<std::string> EditItems() {
        std::vector<std::string> on;
        for (const char* item : {"CopyItem", "CutItem", "PasteItem", "InsertItem", "DeleteItem"})
            if (Enabled(item)) on.push_back(item);
        return on;
    }
};

TEST_F(RowOperationsTest, CutAndPasteMoveLines) {
    struct Row {
        int first, last, target;
        const char* expected;
    };
    // Lines go in above the target. In the first row C, D and E leave 3 to 5 and land before H,
    // giving ABFG, CDE, HIJ. The second moves F, G and H upwards, before B, where the removal and
    // the insertion shift rows the other way round.
    const Row rows[] = {{3, 5, 8, "ABFGCDEHIJ"}, {6, 8, 2, "AFGHBCDEIJ"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        Letters();
        const int rowsBefore = Grid().Rows();
        SelectRows(row.first, row.last);
        ASSERT_TRUE(Enabled("CutItem"));
        editor.CutRows();
        // Cutting just sets the height to 0; the lines move when they are pasted.
        EXPECT_EQ(Grid().RowHeight(row.first), 0);
        EXPECT_EQ(Job(), "ABCDEFGHIJ");  // hidden, still part of the job
        SelectRows(row.target, row.target);
        ASSERT_TRUE(Enabled("PasteItem"));
        editor.PasteRows();
        EXPECT_EQ(Job(), row.expected);
        EXPECT_EQ(Grid().Rows(), rowsBefore);
        // Every line must be visible again, both where the cut lines were and where they went.
        for (int r = 1; r <= 10; ++r) EXPECT_EQ(Grid().RowHeight(r), FlexGrid::kDefaultRowHeight) << r;
        EXPECT_EQ(Cell(10, kColNumber), "10");
        EXPECT_FALSE(Enabled("PasteItem"));
        EXPECT_FALSE(j.State().busy);
    }
}

TEST_F(RowOperationsTest, CopyAndPasteInsertCopies) {
    Letters();
    SelectRows(3, 5);
    editor.CopyRows();
    EXPECT_TRUE(editor.CopyMark());
    EXPECT_EQ(Grid().CellBackColor(3, 11), kRed);  // the check recolours the job columns only
    SelectRows(8, 8);
    EXPECT_EQ(EditItems(), (std::vector<std::string>{"CopyItem", "CutItem", "PasteItem", "InsertItem", "DeleteItem"}));
    editor.PasteRows();
    EXPECT_EQ(Job(), "ABCDEFGCDEHIJ");
    EXPECT_EQ(Cell(11, kColTemplate), "H");
    // Pasting ends the mark: the colour goes back and a second paste is not offered.
    EXPECT_EQ(Grid().CellBackColor(3, 11), kWhite);
    EXPECT_FALSE(editor.CopyMark());
    EXPECT_FALSE(Enabled("PasteItem"));
    EXPECT_TRUE(j.State().modified);
}

TEST_F(RowOperationsTest, LineAboveAndBelowKeepTheJobContiguous) {
    // The header row current (a new job): nothing changes.
    ASSERT_EQ(Grid().Row(), 0);
    editor.InsertLineAbove();
    ASSERT_EQ(host.MessageTexts(), std::vector<std::string>{"Can't insert above"});
    EXPECT_EQ(host.messages[0].title, "Jobrix");
    EXPECT_EQ(Job(), "");
    EXPECT_FALSE(j.State().modified);

    // An empty job: Line Above on line 1 makes the first line.
    Click(1, kColTemplate);
    editor.InsertLineAbove();
    EXPECT_EQ(Cell(1, kColAction), "Mark");
    EXPECT_EQ(Cell(1, kColTemplate), "T1");
    EXPECT_EQ(Cell(1, kColRepeat), "(Layer Settings)");
    EXPECT_TRUE(j.Lists().ActionList.Visible());
    EXPECT_EQ(Grid().Col(), kColAction);

    // Line Below chosen on a row far below the job: right after the last line.
    SelectRows(40, 40);
    EXPECT_FALSE(j.Lists().ActionList.Visible());
    editor.InsertLineBelow();
    EXPECT_EQ(Cell(2, kColAction), "Mark");
    EXPECT_EQ(Cell(2, kColLayer), "(All Layers)");
    EXPECT_EQ(Cell(2, kColNumber), "2");
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_TRUE(j.Lists().ActionList.Visible());
    EXPECT_TRUE(Cell(3, kColAction).empty());
}

TEST_F(RowOperationsTest, TheSelectionDecidesTheEditItems) {
    Letters();
    struct Row {
        int first, last;
        std::vector<std::string> items;
    };
    const int lastRow = Grid().Rows() - 1;
    // Nothing is marked yet, so paste is absent throughout. Choosing the whole grid leaves copying
    // alone, and inserting needs a single line.
    const Row rows[] = {
        {2, 4, {"CopyItem", "CutItem", "DeleteItem"}},
        {1, lastRow, {"CopyItem"}},
        {4, 4, {"CopyItem", "CutItem", "InsertItem", "DeleteItem"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        SelectRows(row.first, row.last);
        EXPECT_EQ(EditItems(), row.items);
        EXPECT_EQ(editor.SelFirst(), row.first);
        EXPECT_EQ(editor.SelLast(), row.last);
    }
    SelectRows(3, 5);
    editor.CopyRows();
    for (const auto& [line, paste] : std::vector<std::pair<int, bool>>{{2, true}, {5, true}, {4, false}, {6, true}}) {
        SelectRows(line, line);
        EXPECT_EQ(Enabled("PasteItem"), paste) << line;
    }
}

TEST_F(RowOperationsTest, BeforeAnySelectionTheItemsDoNothing) {
    Letters();
    // Filling the lines may have set the flag, so it is cleared to make the check at the end tell
    // something about the five operations.
    j.State().modified = false;
    editor.CopyRows();
    editor.CutRows();
    editor.PasteRows();
    editor.DeleteRows();
    editor.InsertLineBelow();
    EXPECT_EQ(Job(), "ABCDEFGHIJ");
    EXPECT_FALSE(j.State().modified);
    // -1 means that nothing is marked.
    EXPECT_EQ(editor.MarkFirst(), -1);
}

TEST_F(RowOperationsTest, DeleteRemovesTheLines) {
    Letters();
    const int rowsBefore = Grid().Rows();
    SelectRows(2, 4);
    editor.DeleteRows();
    EXPECT_EQ(Job(), "AEFGHIJ");
    // The grid shrinks by the deleted rows; no empty ones are added at its end.
    EXPECT_EQ(Grid().Rows(), rowsBefore - 3);
    // The current row stays at the place where the deletion began, now holding the line E, and the
    // line numbers are renewed to run from 1 to 7.
    EXPECT_EQ(Grid().Row(), 2);
    EXPECT_EQ(Grid().Col(), kColHidden);
    EXPECT_EQ(Cell(7, kColNumber), "7");
    // The last rows of the grid: the row above becomes current.
    SelectRows(Grid().Rows() - 2, Grid().Rows() - 1);
    editor.DeleteRows();
    // Nothing moves up into the deleted place here, so staying on the old row number would point
    // past the end of the grid.
    EXPECT_EQ(Grid().Row(), Grid().Rows() - 1);
}

TEST_F(RowOperationsTest, ACutMarkGoesWithTheNextCopy) {
    Letters();
    SelectRows(3, 4);
    editor.CutRows();
    SelectRows(6, 6);
    editor.CopyRows();
    EXPECT_EQ(Grid().RowHeight(3), FlexGrid::kDefaultRowHeight);
    EXPECT_TRUE(editor.CopyMark());
    EXPECT_FALSE(editor.CutMark());
    EXPECT_EQ(editor.MarkFirst(), 6);
}

}  // namespace
}  // namespace qx::jobrix::test

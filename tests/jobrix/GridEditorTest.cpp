// The grid's enter/leave cycle: which cells open a list, what leaving commits, the number
// rule of Repeat and Delay, the tool tip.
#include "tests/jobrix/ProgramFixture.h"

namespace qx::jobrix::test {
namespace {

class GridEditorTest : public ProgramTest {
public:
    void SetUp() override {
        Connect();
        CleanLines(3);
        // Cleared last, after connecting and filling the lines, so that a later check of the flag
        // or of panel 3 sees only what the test itself did.
        j.State().modified = false;
        j.State().panels.SetText(3, "");
    }
    // The lists that show.
    std::vector<std::string> Showing() {
        // Names come in the order of Lists().Lists(). Comparing the result with a single name
        // therefore also proves that no other list is open.
        std::vector<std::string> names;
        for (DropList* list : j.Lists().Lists())
            if (list->Visible()) names.push_back(list->Name());
        return names;
    }
};

TEST_F(GridEditorTest, TheActionCellBelowTheLastLineAppendsAMarkLine) {
    Click(4, kColAction);
    EXPECT_EQ(Showing(), std::vector<std::string>{"ActionList"});
    EXPECT_EQ(j.Lists().ActionList.Text(), "Mark");
    EXPECT_EQ(j.Lists().ActionList.ListIndex(), 0);
    // The list lies over the cell, 30 twips wider.
    const FlexGrid::Rect cell = Grid().CellRect(4, kColAction);
    EXPECT_EQ(j.Lists().ActionList.Placement().top, cell.top);
    EXPECT_EQ(j.Lists().ActionList.Placement().left, cell.left);
    EXPECT_EQ(j.Lists().ActionList.Placement().width, cell.width + 30);

    Click(1, kColNumber + 1);  // leaving commits
    EXPECT_EQ(Line(4), Line(1));  // a Mark line with the defaults of the first template
    EXPECT_EQ(Cell(4, kColTemplate), "T1");
    // SetUp blanked this panel, so the text can only come from the commit.
    EXPECT_EQ(j.State().panels.Text(3), "Not saved");
    EXPECT_TRUE(j.State().modified);
    EXPECT_EQ(j.Settings().Modified, host.now);
}

TEST_F(GridEditorTest, CellsThatOpenNothing) {
    SetLine(2, {"Save DB"});
    j.ApplyCellDefaults(kColAction, 2);
    Grid().SetCellBackColor(3, kColTemplate, kRed);  // a copy-marked line
    struct Row {
        int row, col;
        const char* why;
    };
    const Row rows[] = {
        {6, kColAction, "two rows below the last line"},
        {5, kColTemplate, "right of Action in an empty line"},
        {2, kColLayer, "right of Action in a Save DB line"},
        {3, kColParameter, "right of a red cell"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        Click(row.row, row.col);
        EXPECT_TRUE(Showing().empty());
        // A click that opens nothing must still lower the flag; left up, it would hold off the
        // handlers for every later click.
        EXPECT_FALSE(j.State().busy);
    }
    // Several cells selected: nothing opens.
    Click(1, kColTemplate);
    // Proves that this cell does open its list when it is selected alone, so the empty result
    // below is due to the selection.
    ASSERT_EQ(Showing(), std::vector<std::string>{"TemplateList"});
    j.Lists().TemplateList.SetVisible(false);
    j.State().busy = true;
    // Extends the selection to rows 1 and 2 with the handlers held off; DoEnterCell is then called
    // by hand to meet the finished selection.
    Grid().SetRowSel(2);
    j.State().busy = false;
    editor.DoEnterCell();
    EXPECT_TRUE(Showing().empty());
    EXPECT_FALSE(j.State().modified);
}

TEST_F(GridEditorTest, AnUnknownTemplateBecomesTheFirstOne) {
    j.State().busy = true;
    // Puts a text into the cell that names no template, as a job line can hold it, without the
    // editor taking part.
    Grid().SetTextMatrix(2, kColTemplate, "No Template available");
    j.State().busy = false;
    // Opening the list only shows the replacement; the cell takes it with the next click, when it
    // is left.
    Click(2, kColTemplate);
    EXPECT_EQ(j.Lists().TemplateList.Text(), "T1");
    Click(2, kColAction);
    EXPECT_EQ(Cell(2, kColTemplate), "T1");
    EXPECT_EQ(Cell(2, kColLayer), "(All Layers)");  // the defaults followed
    EXPECT_TRUE(j.State().modified);
}

TEST_F(GridEditorTest, LayerListsByTheTemplatesLayers) {
    SetLine(2, {"Mark", "T3", ""});
    SetLine(3, {"Mark", "T2", "Only"});
    Click(2, kColLayer);
    EXPECT_EQ(Cell(2, kColLayer), "Default Layer");
    EXPECT_TRUE(Showing().empty());
    Click(3, kColLayer);  // one layer: no list
    EXPECT_TRUE(Showing().empty());
    Click(1, kColLayer);
    EXPECT_EQ(Showing(), std::vector<std::string>{"LayerList"});
    EXPECT_EQ(j.Lists().LayerList.Entries(), (std::vector<std::string>{"(All Layers)", "L1", "L2", "L3"}));
    Click(1, kColAction);
    // Neither the filled-in "Default Layer" nor leaving a list with its text untouched counts as
    // an edit.
    EXPECT_FALSE(j.State().modified);
}

TEST_F(GridEditorTest, RepeatAndDelayTakeWholeNonNegativeNumbers) {
    struct Row {
        int col;
        const char* typed;
        const char* stored;
        // nullptr means that no message may appear; otherwise exactly one is expected, with this
        // text.
        const char* message;
    };
    // A minus sign is dropped (-7 gives 7) and halves go to the even neighbour (2.5 gives 2, 3.5
    // gives 4). Exponents and decimal commas are refused. So is -2147483648, whose positive value
    // is one more than a signed 32-bit integer holds. A refused text falls back to "(Layer
    // Settings)", not to the earlier cell text.
    const Row rows[] = {
        {kColRepeat, "-7", "7", nullptr},
        {kColRepeat, "2.5", "2", nullptr},
        {kColRepeat, "3.5", "4", nullptr},
        {kColRepeat, " 12 ", "12", nullptr},
        {kColRepeat, "(Layer Settings)", "(Layer Settings)", nullptr},
        {kColRepeat, "abc", "(Layer Settings)", "Enter non-negative integer number of repeats"},
        {kColRepeat, "1e3", "(Layer Settings)", "Enter non-negative integer number of repeats"},
        {kColRepeat, "-2147483648", "(Layer Settings)", "Enter non-negative integer number of repeats"},
        {kColDelay, "x", "(Layer Settings)", "Enter non-negative number of millisecond delay"},
        {kColDelay, "90000", "90000", nullptr},
        {kColDelay, "1,5", "(Layer Settings)", "Enter non-negative number of millisecond delay"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        j.State().busy = true;
        // Every pass starts from "5", which no row expects as its result, so a commit that did
        // nothing would show.
        Grid().SetTextMatrix(1, row.col, "5");
        j.State().busy = false;
        host.messages.clear();
        Click(1, row.col);
        DropList& list = *j.Lists().ForColumn(row.col);
        ASSERT_TRUE(list.Visible());
        EXPECT_EQ(list.Text(), "5");  // the cell's text, whether or not it is an entry
        list.SetText(row.typed);
        Click(1, kColAction);
        EXPECT_EQ(Cell(1, row.col), row.stored);
        if (row.message) {
            // ASSERT rather than EXPECT, because messages[0] is read next.
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0].text, row.message);
            EXPECT_EQ(host.messages[0].title, "Jobrix");
            EXPECT_EQ(host.messages[0].buttons, MessageButtons::Ok);
        } else {
            EXPECT_TRUE(host.messages.empty());
        }
        EXPECT_TRUE(j.State().modified);
    }
}

TEST_F(GridEditorTest, TheToolTipNamesTheCellUnderTheMouse) {
    const FlexGrid::Rect cell = Grid().CellRect(3, 5);
    editor.DoMouseMove(cell.left + 5, cell.top + 5);
    EXPECT_EQ(Grid().ToolTipText(), "Row 3 Col 5");
    int16_t col = 0, row = 0;
    // The bottom edge of the last row plus 1 is a point below the whole grid, while x = 10 still
    // lies within the first column.
    const FlexGrid::Rect last = Grid().CellRect(Grid().Rows() - 1, 0);
    EXPECT_FALSE(editor.CellFromPoint(10, last.top + last.height + 1, col, row));
    int width = 0;
    // The sum of all column widths is the right edge of the grid, so width + 1 lies beyond the
    // last column.
    for (int c = 0; c < Grid().Cols(); ++c) width += Grid().ColWidth(c);
    EXPECT_FALSE(editor.CellFromPoint(width + 1, 10, col, row));
    editor.DoMouseMove(width + 1, 10);
    EXPECT_EQ(Grid().ToolTipText(), "");
    // Scrolled rows are not under the mouse: the row below the header is the top row.
    j.State().busy = true;
    Grid().SetTopRow(11);
    j.State().busy = false;
    EXPECT_TRUE(editor.CellFromPoint(10, FlexGrid::kDefaultRowHeight + 5, col, row));
    EXPECT_EQ(row, 11);
}

TEST_F(GridEditorTest, AScrollKeepsTheCurrentCellsPlaceOnTheScreen) {
    Click(2, kColTemplate);
    EXPECT_EQ(editor.View().row, 2);
    // The current cell moves along with the scroll: row 2 plus 3 rows gives row 5, in the same
    // column.
    Grid().SetTopRow(Grid().TopRow() + 3);
    EXPECT_EQ(Grid().Row(), 5);
    EXPECT_EQ(Grid().Col(), kColTemplate);
    EXPECT_FALSE(j.State().busy);
    EXPECT_TRUE(j.Lists().TemplateList.Visible() == false);  // line 5 has no action
}

TEST_F(GridEditorTest, SelectingCellsOfOneLineCollapsesTheSelection) {
    Click(2, kColTemplate);
    Grid().SetSelection(2, kColTemplate, 2, kColParameter);  // a drag along the line
    // The selection shrinks to the column where the drag began, so a part of a line is never
    // selected and the edit items stay off.
    EXPECT_EQ(Grid().ColSel(), kColTemplate);
    EXPECT_EQ(Grid().RowSel(), 2);
    for (const char* item : {"CopyItem", "CutItem", "PasteItem", "InsertItem", "DeleteItem"}) EXPECT_FALSE(Enabled(item));
}

TEST_F(GridEditorTest, TheRunningRowBlinksRedAndWhite) {
    j.State().runningRow = 4;
    Click(2, kColAction);
    // Each timer call switches the colour, beginning with red. The current cell stands in row 2
    // throughout, so a timer that left it on the running row 4 would be noticed.
    for (const Rgb expected : {kRed, kWhite, kRed}) {
        shell.RedRowTimer();
        for (int col = kColAction; col <= 10; ++col) EXPECT_EQ(Grid().CellBackColor(4, col), expected) << col;
        EXPECT_EQ(Grid().Row(), 2);
        EXPECT_FALSE(j.State().busy);
        EXPECT_TRUE(Grid().Redraw());
    }
    j.State().busy = true;
    shell.RedRowTimer();
    EXPECT_TRUE(j.State().busy);  // the flag it found
    j.State().busy = false;
    // -1 stands for no running row; the timer must then leave the colours as they are.
    j.State().runningRow = -1;
    const auto before = Grid().CellBackColor(4, kColAction);
    shell.RedRowTimer();
    EXPECT_EQ(Grid().CellBackColor(4, kColAction), before);
}

}  // namespace
}  // namespace qx::jobrix::test

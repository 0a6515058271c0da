// The grid model, the in-place lists and the program state.
#include <gtest/gtest.h>

#include "jobrix/EditControls.h"
#include "jobrix/FlexGrid.h"
#include "jobrix/ProgramState.h"

namespace qx::jobrix::test {
namespace {

// Tests the grid, the lists, the menu states and the status panels directly, without the program
// around them. Where events matter, a lambda on the object's hook records or counts them, and the
// test compares the record with the calls it made. The grid's order is the contract to keep: leave
// is raised while the old cell is still current, enter and then the selection change once the new
// one is. Calls that change nothing raise nothing.
TEST(FlexGridTest, MovesRaiseLeaveBeforeAndEnterAfter) {
    FlexGrid grid(10, 5);
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 1);
    std::vector<std::string> seen;
    // The handlers read Row and Col at the moment of the event, so each entry shows whether the
    // move had already happened.
    grid.events.leaveCell = [&] { seen.push_back("leave " + std::to_string(grid.Row()) + "," + std::to_string(grid.Col())); };
    grid.events.enterCell = [&] { seen.push_back("enter " + std::to_string(grid.Row()) + "," + std::to_string(grid.Col())); };
    grid.events.selChange = [&] { seen.push_back("sel"); };
    grid.SetRow(3);
    grid.SetCol(2);
    grid.SetRow(3);  // the same cell: no move
    EXPECT_EQ(seen, (std::vector<std::string>{"leave 1,1", "enter 3,1", "sel", "leave 3,1", "enter 3,2", "sel"}));
    // Setting Row or Col reduces a selection to the current cell.
    seen.clear();
    // Three calls, three "sel" entries: both extensions and the SetRow that collapses them leave
    // the current cell at 3,2, so there is no leave or enter.
    grid.SetRowSel(5);
    grid.SetColSel(4);
    EXPECT_EQ(grid.RowSel(), 5);
    grid.SetRow(3);
    EXPECT_EQ(grid.RowSel(), 3);
    EXPECT_EQ(grid.ColSel(), 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"sel", "sel", "sel"}));
    // Indexes count from 0: a grid of 10 rows and 5 columns ends at row 9 and column 4, so 10 and
    // 5 are the first invalid ones.
    EXPECT_THROW(grid.SetRow(10), std::out_of_range);
    EXPECT_THROW(grid.TextMatrix(0, 5), std::out_of_range);
}

TEST(FlexGridTest, RowsAsTabTextAndRemoval) {
    FlexGrid grid(4, 4);
    grid.SetTextMatrix(1, 0, "a");
    // Inserting at row 1 pushes "a" down to row 2. The text has six fields but the grid four
    // columns, so "extra" and "dropped" are lost.
    grid.AddItem("1\t\tMark\tT1\textra\tdropped", 1);
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.RowTabText(1, 3), "1\t\tMark\tT1");
    EXPECT_EQ(grid.TextMatrix(2, 0), "a");
    // Without a row number the line goes to the end: the grid had 5 rows, so it becomes row 5.
    grid.AddItem("last");
    EXPECT_EQ(grid.TextMatrix(5, 0), "last");
    grid.SetRowHeight(2, 0);
    // A height of 0 is a real value that hides the row; only -1 brings back the default.
    EXPECT_EQ(grid.RowHeight(2), 0);
    grid.SetRowHeight(2, -1);
    EXPECT_EQ(grid.RowHeight(2), FlexGrid::kDefaultRowHeight);
    // The current cell stands on the row that is removed, so it has to move up to row 4, the new
    // last one.
    grid.SetRow(5);
    grid.RemoveItem(5);
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.Row(), 4);
    // Row 0 is the header and cannot be removed.
    EXPECT_THROW(grid.RemoveItem(0), std::out_of_range);
    grid.SetCellBackColor(1, 1, kRed);
    grid.ClearCells();
    EXPECT_EQ(grid.TextMatrix(1, 0), "");
    // nullopt means that no colour was set, which differs from white. Clearing drops texts and
    // colours but keeps the rows.
    EXPECT_EQ(grid.CellBackColor(1, 1), std::nullopt);
    EXPECT_EQ(grid.Rows(), 5);
}

TEST(FlexGridTest, ChangesAreToldOnceDrawingIsOn) {
    FlexGrid grid(4, 4);
    int changes = 0;
    grid.events.changed = [&] { ++changes; };
    grid.SetTextMatrix(1, 1, "x");
    EXPECT_EQ(changes, 1);
    grid.SetRedraw(false);
    // Two changes while drawing is off are told as one when it comes on again, so the count goes
    // from 1 to 2 and not to 3.
    grid.SetTextMatrix(1, 1, "y");
    grid.SetCellBackColor(1, 1, kWhite);
    EXPECT_EQ(changes, 1);
    grid.SetRedraw(true);
    EXPECT_EQ(changes, 2);
    grid.SetRedraw(false);
    grid.SetRedraw(true);  // nothing changed meanwhile
    EXPECT_EQ(changes, 2);
}

TEST(FlexGridTest, CellRectFollowsSizesAndScrolling) {
    FlexGrid grid(10, 5);
    // Widths are 100, 200, 300, 400 and 500, all different, so a wrong column in a sum shows.
    for (int col = 0; col < 5; ++col) grid.SetColWidth(col, 100 * (col + 1));
    EXPECT_EQ(grid.CellRect(0, 0).left, 0);
    const FlexGrid::Rect cell = grid.CellRect(2, 3);
    EXPECT_EQ(cell.top, 2 * 315);
    EXPECT_EQ(cell.left, 100 + 200 + 300);
    EXPECT_EQ(cell.width, 400);
    EXPECT_EQ(cell.height, 315);
    grid.SetRowHeight(1, 0);
    grid.SetTopRow(2);
    grid.SetLeftCol(2);
    EXPECT_EQ(grid.CellRect(2, 3).top, 315);   // the header, then row 2 on top
    // Column 0 stays in place with its 100, then comes column 2, the leftmost scrolled one, with
    // 300: column 3 starts at 400.
    EXPECT_EQ(grid.CellRect(2, 3).left, 100 + 300);
    EXPECT_EQ(grid.CellRect(1, 1).left, 100 - 200);  // scrolled away to the left
    // A top row past the end is cut to the last row, 9, and does not throw, unlike SetRow.
    grid.SetTopRow(99);
    EXPECT_EQ(grid.TopRow(), 9);
}

TEST(EditControlsTest, ListsSelectAndSort) {
    DropList list("ActionList");
    int changes = 0;
    list.changed = [&] { ++changes; };
    list.AddItem("Mark");
    list.AddItem("Save DB");
    // A text equal to an entry selects that entry; any other text is kept as typed, with index -1.
    list.SetText("Save DB");
    EXPECT_EQ(list.ListIndex(), 1);
    list.SetText("typed");
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(list.Text(), "typed");
    list.SetListIndex(0);
    EXPECT_EQ(list.Text(), "Mark");
    EXPECT_GT(changes, 0);
    EXPECT_EQ(FindListItem("Save DB", list), 1);
    // The search compares exactly: case and a trailing blank both make a difference.
    EXPECT_EQ(FindListItem("save db", list), -1);
    EXPECT_EQ(FindListItem("Save DB ", list), -1);

    DropList sorted("MenuList", true);
    for (const char* entry : {"b", "c", "a"}) sorted.AddItem(entry);
    EXPECT_EQ(sorted.Entries(), (std::vector<std::string>{"a", "b", "c"}));

    EditControls controls;
    EXPECT_EQ(controls.ForColumn(kColIndex), &controls.IndexList);
    // The hidden column has no list, so a caller has to expect nullptr.
    EXPECT_EQ(controls.ForColumn(kColHidden), nullptr);
    controls.DelayList.SetVisible(true);
    controls.SetInputTextVisible(true);
    controls.HideAll();
    for (DropList* l : controls.Lists()) EXPECT_FALSE(l->Visible()) << l->Name();
    EXPECT_FALSE(controls.InputText.visible);
}

TEST(ProgramStateTest, MenusStartAsTheTableSaysAndNeverEnabledItemsStayOff) {
    MenuStates menus;
    // Pins the size of the table and its first and last entry; adding a menu item means changing
    // this number too.
    EXPECT_EQ(MenuTable().size(), 35u);
    EXPECT_EQ(MenuTable().front().name, "FileItem");
    EXPECT_EQ(MenuTable().back().name, "ColoredMenu");
    EXPECT_TRUE(menus.IsEnabled("StartItem"));
    EXPECT_FALSE(menus.IsEnabled("StopItem"));
    EXPECT_FALSE(menus.IsChecked("SimulateItem"));
    std::vector<std::string> changed;
    menus.changed = [&](std::string_view name) { changed.emplace_back(name); };
    menus.Enable("StopItem", true);
    // Enabling an item that the table keeps off is ignored without an error, and the changed hook
    // is not called for it.
    menus.Enable("SaveMenuItem", true);
    menus.Enable("PrintItem", true);
    EXPECT_TRUE(menus.IsEnabled("StopItem"));
    EXPECT_FALSE(menus.IsEnabled("SaveMenuItem"));
    EXPECT_FALSE(menus.IsEnabled("PrintItem"));
    menus.Check("OnlineItem", true);
    EXPECT_EQ(changed, (std::vector<std::string>{"StopItem", "OnlineItem"}));
    EXPECT_THROW(menus.Enable("NoSuchItem", true), std::invalid_argument);

    StatusPanels panels;
    // Panel 8 is the last one, so 9 is the first number that throws.
    panels.SetText(8, "12:00");
    EXPECT_EQ(panels.Text(8), "12:00");
    EXPECT_THROW(panels.SetText(9, ""), std::out_of_range);
}

}  // namespace
}  // namespace qx::jobrix::test

// The grid's view: the current cell follows a scroll, the selection decides the Edit items,
// and a position maps to a cell.
#include <algorithm>

#include "jobrix/Jobrix.h"
#include "jobrix/ProgEditor.h"

namespace qx::jobrix {

void ProgEditor::DoScroll() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (m_scrollGuard || state.busy) return;
    m_scrollGuard = true;
    DoLeaveCell();
    if (grid.LeftCol() != m_view.leftCol || grid.TopRow() != m_view.topRow) {
        // The current cell keeps its place on the screen; its own moves open nothing.
        state.busy = true;
        grid.SetRedraw(false);
        const int row = std::clamp(grid.TopRow() + (m_view.row - m_view.topRow), grid.FixedRows(), grid.Rows() - 1);
        const int col = std::clamp(grid.LeftCol() + (m_view.col - m_view.leftCol), grid.FixedCols(), grid.Cols() - 1);
        grid.SetRowCol(row, col);
        m_view = {grid.TopRow(), row, grid.LeftCol(), col};
        grid.SetRedraw(true);
    }
    state.busy = false;
    DoEnterCell();
    m_scrollGuard = false;
}

void ProgEditor::DoSelect() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    MenuStates& menus = state.menus;
    if (state.busy) return;
    const int lowCol = std::min(grid.Col(), grid.ColSel());
    const int highCol = std::max(grid.Col(), grid.ColSel());
    m_selFirst = static_cast<int16_t>(std::min(grid.Row(), grid.RowSel()));
    m_selLast = static_cast<int16_t>(std::max(grid.Row(), grid.RowSel()));
    DisableEditItems();
    if (lowCol == kColHidden && highCol == grid.Cols() - 1) {
        // Whole lines.
        m_j.HideEditControls();
        menus.Enable("CopyItem", true);
        if (m_selFirst == m_selLast) {
            if (m_markFirst >= 0 && (m_copyMark || m_cutMark) && (m_selFirst < m_markFirst || m_selFirst >= m_markLast))
                menus.Enable("PasteItem", true);
            menus.Enable("InsertItem", true);
        }
        if (m_selFirst > 1 || m_selLast < grid.Rows() - 1) {
            menus.Enable("DeleteItem", true);
            menus.Enable("CutItem", true);
        }
        return;
    }
    // Anything else is reduced to the current cell.
    grid.SetRow(grid.Row());
    grid.SetCol(grid.Col());
}

bool ProgEditor::CellFromPoint(double x, double y, int16_t& col, int16_t& row) const {
    const FlexGrid& grid = m_j.Grid();
    if (x < 0 || y < 0) return false;
    // Rows and columns scrolled away above and left of the scrollable area are not visible.
    const auto find = [](double position, int count, int fixed, int first, auto size) {
        double sum = 0;
        for (int i = 0; i < count; ++i) {
            if (i >= fixed && i < first) continue;
            sum += size(i);
            if (sum > position) return i;
        }
        return -1;
    };
    const int r = find(y, grid.Rows(), grid.FixedRows(), grid.TopRow(), [&grid](int i) { return grid.RowHeight(i); });
    if (r < 0) return false;
    const int c = find(x, grid.Cols(), grid.FixedCols(), grid.LeftCol(), [&grid](int i) { return grid.ColWidth(i); });
    if (c < 0) return false;
    col = static_cast<int16_t>(c);
    row = static_cast<int16_t>(r);
    return true;
}

}  // namespace qx::jobrix

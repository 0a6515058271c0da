// The Edit menu's row operations: new lines with defaults, copy and cut marks, paste, delete.
#include <algorithm>

#include "jobrix/Jobrix.h"
#include "jobrix/ProgEditor.h"
#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

// The nearest row at or above `row` whose Action is not empty; `none` when there is none.
int NearestLineAtOrAbove(const FlexGrid& grid, int row, int none) {
    for (int r = std::min(row, grid.Rows() - 1); r >= grid.FixedRows(); --r)
        if (!grid.TextMatrix(r, kColAction).empty()) return r;
    return none;
}

}  // namespace

// A new line: its number, the hidden column, the first action, five empty cells and the
// layer settings for Repeat and Delay.
std::string ProgEditor::NewLineText(int row) {
    const DropList& actions = m_j.Lists().ActionList;
    const std::string action = actions.ListCount() > 0 ? actions.List(0) : std::string();
    return Decimal(row) + "\t\t" + action + "\t\t\t\t\t\t" + std::string(kLayerSettings) + "\t" +
           std::string(kLayerSettings);
}

void ProgEditor::AddNewLine(int row) {
    FlexGrid& grid = m_j.Grid();
    grid.AddItem(NewLineText(row), row);
    grid.SetRowCol(row, kColAction);
    m_j.ApplyCellDefaults(kColAction, row);
}

void ProgEditor::InsertLineAbove() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    state.busy = true;
    grid.SetRedraw(false);
    m_j.HideEditControls();
    if (grid.Row() < grid.FixedRows()) {
        m_j.Host().ShowMessage({"Can't insert above", std::string(kProgramName), MessageIcon::None,
                                MessageButtons::Ok, false});
        grid.SetRedraw(true);
        state.busy = false;
        return;
    }
    AddNewLine(NearestLineAtOrAbove(grid, grid.Row(), 1));
    m_j.RenumberRows();
    m_j.CheckJob();
    m_j.SetModified(true);
    grid.SetRedraw(true);
    state.busy = false;
    DoEnterCell();
}

void ProgEditor::InsertLineBelow() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (!HasRowSelection()) return;  // no line chosen yet
    state.busy = true;
    ClearRowMarks();  // clears the busy flag when there was a mark
    grid.SetRedraw(false);
    m_j.HideEditControls();
    AddNewLine(NearestLineAtOrAbove(grid, m_selFirst, 0) + 1);
    m_j.RenumberRows();
    m_j.SetModified(true);
    grid.SetRedraw(true);
    state.busy = false;
    DoEnterCell();
}

void ProgEditor::CopyRows() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (!HasRowSelection()) return;
    ClearRowMarks();
    m_markFirst = m_selFirst;
    m_markLast = std::min<int16_t>(m_selLast, static_cast<int16_t>(grid.Rows() - 1));
    state.busy = true;
    grid.SetRedraw(false);
    const int row = grid.Row(), col = grid.Col();
    for (int r = m_markFirst; r <= m_markLast; ++r)
        for (int c = kColHidden; c < grid.Cols(); ++c) grid.SetCellBackColor(r, c, kRed);
    grid.SetRowCol(row, col);
    m_j.RenumberRows();
    m_j.CheckJob();
    m_j.SetModified(true);
    grid.SetRedraw(true);
    DisableEditItems();
    state.busy = false;
    m_copyMark = true;
}

void ProgEditor::CutRows() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (!HasRowSelection()) return;
    ClearRowMarks();
    m_markFirst = m_selFirst;
    m_markLast = std::min<int16_t>(m_selLast, static_cast<int16_t>(grid.Rows() - 1));
    state.busy = true;
    m_j.HideEditControls();
    grid.SetRedraw(false);
    // The lines disappear from view but stay part of the job until they are pasted.
    for (int r = m_markFirst; r <= m_markLast; ++r) grid.SetRowHeight(r, 0);
    m_j.RenumberRows();
    m_j.CheckJob();
    m_j.SetModified(true);
    grid.SetRedraw(true);
    DisableEditItems();
    state.busy = false;
    m_cutMark = true;
}

void ProgEditor::PasteRows() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (!HasRowSelection() || m_markFirst < 0 || !(m_copyMark || m_cutMark)) return;
    state.busy = true;
    m_j.HideEditControls();
    grid.SetRedraw(false);
    const int remembered = grid.Row();
    const int count = m_markLast - m_markFirst + 1;
    const bool above = m_selFirst < m_markFirst;  // inserting above pushes the marked rows down
    int target = m_selFirst;
    int source = m_markFirst;
    for (int i = 0; i < count; ++i) {
        const std::string line = grid.RowTabText(source, kLastJobCol);
        if (target + 1 < grid.Rows())
            grid.AddItem(line, target);
        else
            grid.AddItem(line);
        ++target;
        source += above ? 2 : 1;
    }
    if (above) {
        m_markFirst = static_cast<int16_t>(m_markFirst + count);
        m_markLast = static_cast<int16_t>(m_markLast + count);
    }
    if (m_copyMark) {
        ClearRowMarks();  // the marked lines turn white
    } else {
        const int first = m_markFirst;
        ClearRowMarks();  // the marked lines get their height back, then go
        for (int i = 0; i < count; ++i) grid.RemoveItem(first);
    }
    DisableEditItems();
    m_j.RenumberRows();
    m_j.SetModified(true);
    if (remembered >= grid.Rows()) grid.SetRow(grid.Rows() - 1);
    grid.SetCol(kColHidden);
    grid.SetRedraw(true);
    state.busy = false;
}

void ProgEditor::DeleteRows() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (!HasRowSelection()) return;
    const int count = m_selLast - m_selFirst + 1;
    // At least one line stays: the Delete item is offered only for a part of the grid.
    if (m_selFirst < grid.FixedRows() || grid.Rows() - count <= grid.FixedRows()) return;
    ClearRowMarks();
    state.busy = true;
    grid.SetRedraw(false);
    for (int i = 0; i < count && m_selFirst < grid.Rows(); ++i) grid.RemoveItem(m_selFirst);
    m_j.HideEditControls();
    grid.SetRowCol(std::min<int>(m_selFirst, grid.Rows() - 1), kColHidden);
    DisableEditItems();
    m_j.RenumberRows();
    m_j.CheckJob();
    m_j.SetModified(true);
    grid.SetRedraw(true);
    state.busy = false;
}

void ProgEditor::ClearRowMarks() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (m_markFirst < 0) return;
    state.busy = true;
    grid.SetRedraw(false);
    // Rows may have gone since the mark (a delete after a cut is not offered, a new job keeps
    // the rows): only the marked rows that are still there change.
    const int first = std::max<int>(m_markFirst, grid.FixedRows());
    const int last = std::min<int>(m_markLast, grid.Rows() - 1);
    if (m_copyMark) {
        m_copyMark = false;
        const int row = grid.Row(), col = grid.Col(), rowSel = grid.RowSel(), colSel = grid.ColSel();
        for (int r = first; r <= last; ++r)
            for (int c = kColHidden; c < grid.Cols(); ++c) grid.SetCellBackColor(r, c, kWhite);
        grid.SetRowCol(row, col);
        grid.SetRowSel(rowSel);
        grid.SetColSel(colSel);
    }
    if (m_cutMark) {
        m_cutMark = false;
        for (int r = first; r <= last; ++r) grid.SetRowHeight(r, -1);
    }
    state.menus.Enable("PasteItem", false);
    m_markFirst = m_markLast = -1;
    grid.SetRedraw(true);
    state.busy = false;
}

}  // namespace qx::jobrix

/*
 * Stores the grid's cells in one row-major vector and turns modifications into events for a view.
 * Setters check their indices or clamp them, write the state, then call Changed(), which raises
 * the event at once or only notes it while drawing is off. Moves of the current cell through the
 * row, column and selection setters meet in MoveTo, which fixes the event order. The row count is
 * the length of the height vector, so cells and heights must grow and shrink together. Handlers
 * run synchronously inside the setters.
 */
#include "jobrix/FlexGrid.h"

#include <algorithm>
#include <stdexcept>

#include "jobrix/internal/Text.h"

namespace qx::jobrix {

FlexGrid::FlexGrid(int rows, int cols, int fixedRows, int fixedCols)
    : m_cols(cols), m_fixedRows(fixedRows), m_fixedCols(fixedCols) {
    // Requiring fewer fixed rows and columns than the total guarantees a scrollable cell, where
    // the current cell and the scroll position start.
    if (rows < 1 || cols < 1 || fixedRows < 0 || fixedCols < 0 || fixedRows >= rows || fixedCols >= cols)
        throw std::invalid_argument("FlexGrid: bad size");
    m_cells.resize(static_cast<std::size_t>(rows * cols));
    // -1 marks a row without a height of its own, which RowHeight turns into the default. Widths
    // have no such marker and store the default itself.
    m_heights.assign(static_cast<std::size_t>(rows), -1);
    m_widths.assign(static_cast<std::size_t>(cols), kDefaultColWidth);
    m_alignments.assign(static_cast<std::size_t>(cols), 9);
    m_row = m_rowSel = m_topRow = fixedRows;
    m_col = m_colSel = m_leftCol = fixedCols;
}

void FlexGrid::CheckRow(int row) const {
    if (row < 0 || row >= Rows()) throw std::out_of_range("FlexGrid: row " + Decimal(row) + " outside the grid");
}

void FlexGrid::CheckCol(int col) const {
    if (col < 0 || col >= m_cols) throw std::out_of_range("FlexGrid: column " + Decimal(col) + " outside the grid");
}

void FlexGrid::Changed() {
    // Any number of changes made while drawing is off collapse into the single event that
    // SetRedraw raises later.
    if (!m_redraw) {
        m_pendingChange = true;
        return;
    }
    Raise(events.changed);
}

const std::string& FlexGrid::TextMatrix(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    return At(row, col).text;
}

void FlexGrid::SetTextMatrix(int row, int col, std::string_view text) {
    CheckRow(row);
    CheckCol(col);
    std::string& cell = At(row, col).text;
    // Rewriting the same text raises no event, so callers may set cells without comparing first.
    if (cell == text) return;
    cell.assign(text);
    Changed();
}

std::optional<Rgb> FlexGrid::CellBackColor(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    return At(row, col).back;
}

void FlexGrid::SetCellBackColor(int row, int col, std::optional<Rgb> colour) {
    CheckRow(row);
    CheckCol(col);
    if (At(row, col).back == colour) return;
    At(row, col).back = colour;
    Changed();
}

std::optional<Rgb> FlexGrid::CellForeColor(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    return At(row, col).fore;
}

void FlexGrid::SetCellForeColor(int row, int col, std::optional<Rgb> colour) {
    CheckRow(row);
    CheckCol(col);
    if (At(row, col).fore == colour) return;
    At(row, col).fore = colour;
    Changed();
}

int FlexGrid::RowHeight(int row) const {
    CheckRow(row);
    const int height = m_heights[static_cast<std::size_t>(row)];
    return height < 0 ? kDefaultRowHeight : height;
}

void FlexGrid::SetRowHeight(int row, int twips) {
    CheckRow(row);
    // A height of 0 is kept as a real height; only negative values restore the default.
    m_heights[static_cast<std::size_t>(row)] = twips < 0 ? -1 : twips;
    Changed();
}

int FlexGrid::ColWidth(int col) const {
    CheckCol(col);
    return m_widths[static_cast<std::size_t>(col)];
}

void FlexGrid::SetColWidth(int col, int twips) {
    CheckCol(col);
    twips = std::max(twips, 0);
    if (m_widths[static_cast<std::size_t>(col)] == twips) return;
    m_widths[static_cast<std::size_t>(col)] = twips;
    Changed();
}

int FlexGrid::ColAlignment(int col) const {
    CheckCol(col);
    return m_alignments[static_cast<std::size_t>(col)];
}

void FlexGrid::SetColAlignment(int col, int alignment) {
    CheckCol(col);
    m_alignments[static_cast<std::size_t>(col)] = alignment;
    Changed();
}

// LeaveCell before and EnterCell after a move to another cell, then SelChange when the
// selection changed; any setting of Row or Col reduces the selection to the current cell.
void FlexGrid::MoveTo(int row, int col, int rowSel, int colSel) {
    // Both flags compare against the old position, so they must be taken before the members are
    // overwritten.
    const bool moves = row != m_row || col != m_col;
    const bool selectionChanges = moves || m_rowSel != rowSel || m_colSel != colSel;
    // Raised while the members still hold the old cell, so the handler can read what is being
    // left. If the handler moves the cell itself, the assignments below still put the outer target
    // in place.
    if (moves) Raise(events.leaveCell);
    m_row = row;
    m_col = col;
    m_rowSel = rowSel;
    m_colSel = colSel;
    // The handler already sees the new cell and selection. A further move made here stands,
    // because nothing below writes the position again.
    if (moves) Raise(events.enterCell);
    if (selectionChanges) {
        Changed();
        Raise(events.selChange);
    }
}

void FlexGrid::SetRow(int row) {
    CheckRow(row);
    MoveTo(row, m_col, row, m_col);
}

void FlexGrid::SetCol(int col) {
    CheckCol(col);
    MoveTo(m_row, col, m_row, col);
}

void FlexGrid::SetRowCol(int row, int col) {
    CheckRow(row);
    CheckCol(col);
    MoveTo(row, col, row, col);
}

void FlexGrid::SetSelection(int row, int col, int rowSel, int colSel) {
    // All four indices are checked before anything moves, so a bad one throws with no event raised
    // and the selection unchanged.
    CheckRow(row);
    CheckCol(col);
    CheckRow(rowSel);
    CheckCol(colSel);
    MoveTo(row, col, rowSel, colSel);
}

void FlexGrid::SetMouseCell(int row, int col) {
    // Each coordinate falls back to -1 on its own, and no event is raised.
    m_mouseRow = row >= 0 && row < Rows() ? row : -1;
    m_mouseCol = col >= 0 && col < m_cols ? col : -1;
}

void FlexGrid::SetRowSel(int row) {
    // Only the far corner of the selection moves; the current cell stays, so neither LeaveCell nor
    // EnterCell is raised.
    CheckRow(row);
    if (row == m_rowSel) return;
    m_rowSel = row;
    Changed();
    Raise(events.selChange);
}

void FlexGrid::SetColSel(int col) {
    CheckCol(col);
    if (col == m_colSel) return;
    m_colSel = col;
    Changed();
    Raise(events.selChange);
}

void FlexGrid::SetTopRow(int row) {
    // Scrolling past either end stops at the nearest scrollable row instead of throwing. The clamp
    // needs at least one scrollable row, which the constructor and RemoveItem both preserve.
    row = std::clamp(row, m_fixedRows, Rows() - 1);
    if (row == m_topRow) return;
    m_topRow = row;
    Changed();
    Raise(events.scroll);
}

void FlexGrid::SetLeftCol(int col) {
    col = std::clamp(col, m_fixedCols, m_cols - 1);
    if (col == m_leftCol) return;
    m_leftCol = col;
    Changed();
    Raise(events.scroll);
}

void FlexGrid::SetRedraw(bool on) {
    if (on == m_redraw) return;
    m_redraw = on;
    if (on && m_pendingChange) {
        // Cleared before the event, so a handler that switches drawing off and on again does not
        // raise the same change twice.
        m_pendingChange = false;
        Raise(events.changed);
    }
}

void FlexGrid::SetEnabled(bool on) {
    if (on == m_enabled) return;
    m_enabled = on;
    Changed();
}

void FlexGrid::AddItem(std::string_view tabText, int index) {
    if (index < 0) index = Rows();
    // An index equal to the row count appends; one among the fixed rows is refused.
    if (index < m_fixedRows || index > Rows()) throw std::out_of_range("FlexGrid: row " + Decimal(index) + " outside the grid");
    std::vector<Cell> row(static_cast<std::size_t>(m_cols));
    // With three columns, "a", TAB, TAB, "b", TAB, "c" gives the cells "a", empty and "b", and "c"
    // is dropped. Too few fields leave the remaining cells empty.
    for (std::size_t col = 0; col < row.size(); ++col) {
        const std::size_t tab = tabText.find('\t');
        row[col].text.assign(tabText.substr(0, tab));
        if (tab == std::string_view::npos) break;
        tabText.remove_prefix(tab + 1);
    }
    // Row index begins at index * m_cols, so inserting a full row of m_cols cells there keeps the
    // later rows aligned.
    m_cells.insert(m_cells.begin() + static_cast<std::ptrdiff_t>(index * m_cols), std::make_move_iterator(row.begin()),
                   std::make_move_iterator(row.end()));
    m_heights.insert(m_heights.begin() + index, -1);
    Changed();
}

void FlexGrid::RemoveItem(int index) {
    CheckRow(index);
    // The last scrollable row cannot go: with one fixed row and two rows in all, 2 - 1 <= 1
    // throws.
    if (index < m_fixedRows || Rows() - 1 <= m_fixedRows)
        throw std::out_of_range("FlexGrid: row " + Decimal(index) + " cannot be removed");
    const auto first = m_cells.begin() + static_cast<std::ptrdiff_t>(index * m_cols);
    m_cells.erase(first, first + m_cols);
    m_heights.erase(m_heights.begin() + index);
    // Counted after the height is erased, so this is the new last row. If row 5 of rows 0 to 5 was
    // current and is removed, the current row becomes 4. These members are written directly, so no
    // cell, selection or scroll event accompanies the adjustment.
    const int last = Rows() - 1;
    m_row = std::min(m_row, last);
    m_rowSel = std::min(m_rowSel, last);
    m_topRow = std::min(m_topRow, last);
    Changed();
}

void FlexGrid::ClearCells() {
    // Fixed cells are emptied too, header texts included.
    for (Cell& cell : m_cells) cell = Cell{};
    Changed();
}

std::string FlexGrid::RowTabText(int row, int lastCol) const {
    CheckRow(row);
    CheckCol(lastCol);
    std::string text;
    // lastCol is included. The result has the form AddItem takes, so a row can be copied that way
    // as long as its texts contain no TAB; colours and height are not carried.
    for (int col = 0; col <= lastCol; ++col) {
        if (col > 0) text += '\t';
        text += At(row, col).text;
    }
    return text;
}

FlexGrid::Rect FlexGrid::CellRect(int row, int col) const {
    CheckRow(row);
    CheckCol(col);
    // Offsets of a row (column) from the grid's edge: the fixed ones first, then the
    // scrollable ones from TopRow (LeftCol) on; those before it lie above (left of) the edge.
    const auto offset = [](int index, int fixed, int first, auto size) {
        int at = 0;
        if (index < fixed) {
            for (int i = 0; i < index; ++i) at += size(i);
            return at;
        }
        for (int i = 0; i < fixed; ++i) at += size(i);
        // With one fixed row, TopRow 5 and all heights 315, row 7 lies at 315 + 2 * 315 = 945, and
        // row 3 at 315 - 2 * 315 = -315. A scrolled-away cell can thus get a negative offset.
        if (index >= first)
            for (int i = first; i < index; ++i) at += size(i);
        else
            for (int i = index; i < first; ++i) at -= size(i);
        return at;
    };
    Rect rect;
    rect.top = offset(row, m_fixedRows, m_topRow, [this](int r) { return RowHeight(r); });
    rect.left = offset(col, m_fixedCols, m_leftCol, [this](int c) { return ColWidth(c); });
    rect.width = ColWidth(col);
    rect.height = RowHeight(row);
    return rect;
}

}  // namespace qx::jobrix

#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobrix/GridColumns.h"

namespace qx::jobrix {

// The job grid as a model without window: cell texts and colours, row heights and column
// widths in twips, the current cell and the selection, the first visible row and column, and
// whether changes are drawn. Moving the current cell raises LeaveCell before and EnterCell
// after the move, as the grid control of the original program does, also when the program
// itself moves it; handlers that must not react then test the program's busy flag. A window
// shows the model and forwards the user's input to it.
class FlexGrid {
public:
    static constexpr int kDefaultRowHeight = 315;  // the height of a drop-down list
    static constexpr int kDefaultColWidth = 960;

    struct Rect {
        int top = 0, left = 0, width = 0, height = 0;
    };

    // Handlers of the grid's events; empty ones are skipped. `changed` tells a view that
    // something it shows changed; while drawing is off it comes once drawing is on again.
    struct Events {
        std::function<void()> enterCell, leaveCell, selChange, scroll, changed;
    };

    FlexGrid(int rows, int cols, int fixedRows = 1, int fixedCols = 1);
    FlexGrid(const FlexGrid&) = delete;
    FlexGrid& operator=(const FlexGrid&) = delete;

    int Rows() const { return static_cast<int>(m_heights.size()); }
    int Cols() const { return m_cols; }
    int FixedRows() const { return m_fixedRows; }
    int FixedCols() const { return m_fixedCols; }

    // Cells; a row or column outside the grid raises std::out_of_range.
    const std::string& TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, std::string_view text);
    std::optional<Rgb> CellBackColor(int row, int col) const;  // none: the grid's default
    void SetCellBackColor(int row, int col, std::optional<Rgb> colour);
    std::optional<Rgb> CellForeColor(int row, int col) const;
    void SetCellForeColor(int row, int col, std::optional<Rgb> colour);

    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);  // below 0: the default height again
    int ColWidth(int col) const;
    void SetColWidth(int col, int twips);
    // Alignment codes of the grid control (0 left top ... 9 general); the window maps them.
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);

    // The current cell. Setting Row or Col also reduces the selection to the new cell.
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    void SetRow(int row);
    void SetCol(int col);
    // Moves the current cell to another row and column at once: one LeaveCell before and
    // one EnterCell after (a click on a cell, as the grid control raises them).
    void SetRowCol(int row, int col);
    // The current cell and the selection's other corner at once (a click on a header, a
    // drag): LeaveCell and EnterCell when the current cell moves, then one SelChange.
    void SetSelection(int row, int col, int rowSel, int colSel);
    // The selection's other corner.
    int RowSel() const { return m_rowSel; }
    int ColSel() const { return m_colSel; }
    void SetRowSel(int row);
    void SetColSel(int col);
    const std::string& Text() const { return TextMatrix(m_row, m_col); }
    void SetText(std::string_view text) { SetTextMatrix(m_row, m_col, text); }

    // The first scrollable row and column shown; changing them raises Scroll.
    int TopRow() const { return m_topRow; }
    void SetTopRow(int row);
    int LeftCol() const { return m_leftCol; }
    void SetLeftCol(int col);

    // The cell under the mouse, as the window last saw it (-1 when it is not over a cell).
    int MouseRow() const { return m_mouseRow; }
    int MouseCol() const { return m_mouseCol; }
    void SetMouseCell(int row, int col);
    // The grid's tool tip; empty for none.
    const std::string& ToolTipText() const { return m_toolTip; }
    void SetToolTipText(std::string_view text) { m_toolTip.assign(text); }

    bool Redraw() const { return m_redraw; }
    void SetRedraw(bool on);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool on);

    // Inserts a row at index (appends for -1) whose cells take the TAB-separated fields from
    // column 0 on; extra fields are dropped.
    void AddItem(std::string_view tabText, int index = -1);
    // Removes a scrollable row.
    void RemoveItem(int index);
    // Empties every cell's text and colours; rows, columns and sizes stay.
    void ClearCells();
    // The texts of columns 0 to lastCol of a row joined with TAB characters.
    std::string RowTabText(int row, int lastCol) const;

    // Where a cell lies in the grid's own coordinates (twips), with the rows above TopRow and
    // the columns left of LeftCol scrolled away.
    Rect CellRect(int row, int col) const;

    Events events;

private:
    struct Cell {
        std::string text;
        std::optional<Rgb> back, fore;
    };

    void CheckRow(int row) const;
    void CheckCol(int col) const;
    Cell& At(int row, int col) { return m_cells[static_cast<std::size_t>(row * m_cols + col)]; }
    const Cell& At(int row, int col) const { return m_cells[static_cast<std::size_t>(row * m_cols + col)]; }
    void MoveTo(int row, int col, int rowSel, int colSel);
    void Changed();
    static void Raise(const std::function<void()>& handler) {
        if (handler) handler();
    }

    int m_cols;
    int m_fixedRows;
    int m_fixedCols;
    std::vector<Cell> m_cells;
    std::vector<int> m_heights;  // -1: default
    std::vector<int> m_widths;
    std::vector<int> m_alignments;
    int m_row;
    int m_col;
    int m_rowSel;
    int m_colSel;
    int m_topRow;
    int m_leftCol;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    std::string m_toolTip;
    bool m_redraw = true;
    bool m_enabled = true;
    bool m_pendingChange = false;
};

}  // namespace qx::jobrix

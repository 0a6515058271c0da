// The grid's layout: header row, row numbers, column widths, clearing.
#include <algorithm>
#include <limits>

#include "jobrix/Jobrix.h"
#include "jobrix/internal/Text.h"

namespace qx::jobrix {

// kColumnTitles begins at the first job column, hence the subtraction. Columns outside the two
// ranges get an empty title.
std::string HeaderText(int col) {
    if (col == kColNumber) return " Nb";
    if (col >= kColAction && col <= kColConfiguration)
        return std::string(12, ' ') + std::string(kColumnTitles[static_cast<std::size_t>(col - kFirstJobCol)]);
    if (col == kColRepeat || col == kColDelay)
        return std::string(kColumnTitles[static_cast<std::size_t>(col - kFirstJobCol)]);
    return {};
}

void Jobrix::ClearGrid() {
    m_grid.ClearCells();
    m_lists.HideAll();
}

// SetText takes no cell, so each title cell is selected first, while the colours name their cell.
// At the end drawing is on and busy is clear, whatever they were before.
void Jobrix::SetUpHeaderRow() {
    m_state.busy = true;
    m_grid.SetRedraw(false);
    m_grid.SetRow(0);
    m_grid.SetCol(0);
    m_grid.SetText(HeaderText(kColNumber));
    FitHeaderColumn(kColNumber, HeaderText(kColNumber));
    m_grid.SetTextMatrix(0, kColHidden, "");
    m_grid.SetColWidth(kColHidden, 0);
    for (int col = kFirstJobCol; col <= kLastJobCol; ++col) {
        m_grid.SetCol(col);
        const std::string header = HeaderText(col);
        m_grid.SetText(header);
        m_grid.SetCellBackColor(0, col, kBlue);
        m_grid.SetCellForeColor(0, col, kWhite);
        FitHeaderColumn(col, header);
    }
    m_grid.SetRedraw(true);
    m_state.busy = false;
}

// Widths only grow here.
void Jobrix::FitHeaderColumn(int col, std::string_view text) {
    // The text width is capped before the margin is added, so the sum cannot overflow. A width of
    // 900 stores 1000, and a later 700 gives 800 and changes nothing; 40000 becomes 32867 and is
    // stored as 32767.
    const int width = std::min(m_measurer.TextWidth(text), int{std::numeric_limits<int16_t>::max()}) + 100;
    int16_t& known = m_headerWidths.at(static_cast<std::size_t>(col));
    if (known < width) {
        known = static_cast<int16_t>(std::min(width, int{std::numeric_limits<int16_t>::max()}));
        m_grid.SetColWidth(col, known);
    }
}

void Jobrix::RenumberRows() {
    for (int row = 1; row < m_grid.Rows(); ++row) m_grid.SetTextMatrix(row, kColNumber, Decimal(row));
}

// Sets each width afresh without looking at m_headerWidths, so unlike FitHeaderColumn it can also
// make a column narrower.
void Jobrix::AutoFitColumns(int) {
    const auto widest = [this](std::string_view header, const DropList& list) {
        int width = m_measurer.TextWidth(header);
        for (const std::string& entry : list.Entries()) width = std::max(width, m_measurer.TextWidth(entry));
        return width;
    };
    for (int col = 0; col < m_grid.Cols(); ++col) {
        int width = 0;
        if (col == kColHidden || col > kLastJobCol) {
            width = 0;
        } else if (col == kColIndex) {
            // Measured by the list's present entries, not by the cells; "(Object Settings)" is
            // added so that it fits even when the list lacks it.
            width = std::max(widest(Cell(0, col), m_lists.IndexList), m_measurer.TextWidth(kObjectSettings)) + 350;
        } else if (col == kColRepeat || col == kColDelay) {
            width = widest(Cell(0, col), *m_lists.ForColumn(col)) + 350;
        } else {
            // Starts at row 0, so the title counts as well. A widest text of 1200 gives 1550, or
            // 1300 in the number column.
            for (int row = 0; row < m_grid.Rows(); ++row) width = std::max(width, m_measurer.TextWidth(Cell(row, col)));
            width += col == kColNumber ? 100 : 350;
        }
        m_grid.SetColWidth(col, width);
    }
}

}  // namespace qx::jobrix

// The job check: the first invalid cell of a line light red, conflicting "(Object Settings)"
// Index cells pink, the job-has-errors flag.
#include "jobrix/CellNumbers.h"
#include "jobrix/Jobrix.h"
#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

// Keeps the busy flag set and the grid's drawing off while it lives, then restores both.
class QuietGrid {
public:
    // Reads both old values before changing them, so guards can nest: the one in
    // CheckObjectSettings, called from CheckJob, puts back busy set and drawing off.
    QuietGrid(ProgramState& state, FlexGrid& grid)
        : m_state(state), m_grid(grid), m_busy(state.busy), m_redraw(grid.Redraw()) {
        m_state.busy = true;
        m_grid.SetRedraw(false);
    }
    ~QuietGrid() {
        m_grid.SetRedraw(m_redraw);
        m_state.busy = m_busy;
    }
    QuietGrid(const QuietGrid&) = delete;
    QuietGrid& operator=(const QuietGrid&) = delete;

private:
    ProgramState& m_state;
    FlexGrid& m_grid;
    bool m_busy;
    bool m_redraw;
};

}  // namespace

// Scans the row from the left and stops at the first invalid cell, so a row shows at most one new
// red cell. The column selection is restored but the row selection is not; CheckJob does that for
// its caller.
void Jobrix::CheckRow(int row) {
    const bool busy = m_state.busy;
    const bool redraw = m_grid.Redraw();
    m_state.busy = true;
    m_grid.SetRedraw(false);
    m_grid.SetRow(row);
    const int currentCol = m_grid.Col();
    int endedAt = kLastJobCol;
    for (int col = kColHidden; col <= kLastJobCol; ++col) {
        const std::string text = Cell(row, col);
        bool valid = true;
        bool keepColour = false;  // the scan ends at an empty or "Save DB" Action
        switch (col) {
            case kColAction:
                // Without an Action, or with "Save DB", the other cells are not checked; the
                // Action cell keeps its colour and those after it turn white.
                if (text.empty()) keepColour = true;
                else if (FindListItem(text, m_lists.ActionList) < 0) valid = false;
                else if (text == kSaveDB) keepColour = true;
                break;
            case kColTemplate: valid = FindListItem(text, m_lists.TemplateList) >= 0; break;
            case kColLayer:
                // The valid layers depend on the row's template, so the shared list is refilled
                // for each row and afterwards holds the layers of the last row checked.
                FillLayerList(Cell(row, kColTemplate));
                valid = FindListItem(text, m_lists.LayerList) >= 0 ||
                        (text == kDefaultLayer && m_lists.LayerList.ListCount() == 0);
                break;
            case kColParameter: valid = FindListItem(text, m_lists.ParameterList) >= 0; break;
            case kColIndex:
                FillIndexList(Cell(row, kColParameter));
                valid = FindListItem(text, m_lists.IndexList) >= 0;
                break;
            case kColConfiguration: valid = FindListItem(text, m_lists.ConfigurationList) >= 0; break;
            case kColRepeat:
            case kColDelay: {
                if (text == kLayerSettings) break;
                // No number or -1 is invalid, 0 passes. A valid number is written back in
                // Decimal's form, so a check can change the cell's text.
                const auto number = ParseCellNumber(text);
                valid = number && *number >= 0;
                if (valid) m_grid.SetTextMatrix(row, col, Decimal(*number));
                break;
            }
            default: break;
        }
        if (keepColour) {
            endedAt = col;
            break;
        }
        if (!valid) {
            m_grid.SetCellBackColor(row, col, kLightRed);
            // The flag is only ever set here; CheckJob clears it before its first row.
            m_state.jobHasErrors = true;
            endedAt = col;
            break;
        }
        m_grid.SetCellBackColor(row, col, kWhite);
    }
    // Removes colours that an earlier check left to the right of the cell where this scan ended.
    for (int col = endedAt + 1; col <= kLastJobCol; ++col) m_grid.SetCellBackColor(row, col, kWhite);
    m_grid.SetCol(currentCol);
    // Drawing comes back before the pending events run; the busy flag after them.
    m_grid.SetRedraw(redraw);
    m_host.DoEvents();
    m_state.busy = busy;
}

void Jobrix::CheckObjectSettings() {
    QuietGrid quiet(m_state, m_grid);
    const int row = m_grid.Row(), col = m_grid.Col();
    m_grid.SetCol(kColIndex);
    // Counts the job's lines: row 0 is the header, and the first empty Action ends the job.
    int lines = 0;
    while (lines + 1 < m_grid.Rows() && !Cell(lines + 1, kColAction).empty()) ++lines;
    for (int line = 1; line <= lines; ++line) {
        if (Cell(line, kColIndex) != kObjectSettings) continue;
        m_grid.SetRow(line);
        m_grid.SetCellBackColor(line, kColIndex, kWhite);
        for (int other = 1; other <= lines; ++other) {
            if (Cell(other, kColTemplate) == Cell(line, kColTemplate) && Cell(other, kColLayer) == Cell(line, kColLayer) &&
                Cell(other, kColIndex) != kObjectSettings) {
                m_grid.SetCellBackColor(line, kColIndex, kPink);
                m_state.jobHasErrors = true;
                break;
            }
        }
    }
    m_grid.SetRow(row);
    m_grid.SetCol(col);
}

// The rows go first because CheckRow paints valid Index cells white and would wipe out the pink
// that CheckObjectSettings adds.
void Jobrix::CheckJob() {
    QuietGrid quiet(m_state, m_grid);
    m_state.jobHasErrors = false;
    const int row = m_grid.Row(), col = m_grid.Col();
    for (int line = 1; line < m_grid.Rows() && !Cell(line, kColAction).empty(); ++line) CheckRow(line);
    CheckObjectSettings();
    m_grid.SetRow(row);
    m_grid.SetCol(col);
}

}  // namespace qx::jobrix

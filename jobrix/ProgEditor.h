#pragma once
#include <cstdint>
#include <string>

namespace qx::jobrix {

class Jobrix;

// The job grid's editor: what the grid's events do (a cell entered opens its column's list
// over it, a cell left commits the list's value, fills the dependent cells, checks the line),
// the row operations of the Edit menu, and the view handling (scroll, selection, hit test).
// It answers the grid model's events once attached; the window only forwards input to the
// model. Everything runs on the user-interface thread; the program's busy flag keeps the
// handlers out while the program itself moves the grid.
class ProgEditor {
public:
    explicit ProgEditor(Jobrix& jobrix);
    ProgEditor(const ProgEditor&) = delete;
    ProgEditor& operator=(const ProgEditor&) = delete;

    // Makes the grid's EnterCell, LeaveCell, SelChange and Scroll events reach the handlers.
    void AttachToGrid();

    // -- the grid's events
    void DoEnterCell();
    void DoLeaveCell();
    // x and y in twips relative to the grid: sets the grid's tool tip "Row r Col c".
    void DoMouseMove(double x, double y);
    void DoScroll();
    void DoSelect();
    // The cell at a position (twips relative to the grid); false when none lies there.
    bool CellFromPoint(double x, double y, int16_t& col, int16_t& row) const;

    // Lays the showing edit controls over the current cell (its width + 30 twips).
    void PlaceEditControls();

    // -- the Edit menu's row operations
    void InsertLineAbove();
    void InsertLineBelow();
    void CopyRows();
    void CutRows();
    void PasteRows();
    void DeleteRows();
    void ClearRowMarks();

    // The rows of the last selection (0 before the first) and of the last copy or cut (-1
    // without a mark).
    int16_t SelFirst() const { return m_selFirst; }
    int16_t SelLast() const { return m_selLast; }
    int16_t MarkFirst() const { return m_markFirst; }
    int16_t MarkLast() const { return m_markLast; }
    bool CopyMark() const { return m_copyMark; }
    bool CutMark() const { return m_cutMark; }

    // The grid's view as PlaceEditControls last saw it.
    struct ViewPosition {
        int topRow = 1, row = 1, leftCol = 1, col = 1;
    };
    const ViewPosition& View() const { return m_view; }

private:
    void OpenList(int col, int row);
    void CommitRepeatOrDelay(int col, int row, const std::string& listText);
    void DisableEditItems();
    void AddNewLine(int row);
    std::string NewLineText(int row);
    bool HasRowSelection() const { return m_selFirst > 0; }

    Jobrix& m_j;
    int16_t m_selFirst = 0;
    int16_t m_selLast = 0;
    int16_t m_markFirst = -1;
    int16_t m_markLast = -1;
    bool m_copyMark = false;
    bool m_cutMark = false;
    bool m_scrollGuard = false;
    ViewPosition m_view;
};

}  // namespace qx::jobrix

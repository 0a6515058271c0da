// The grid's enter/leave cycle: a cell entered opens its column's list over it, a cell left
// commits the list's value, fills the cells that depend on it and checks the line.
#include "jobrix/ProgEditor.h"

#include <limits>
#include <stdexcept>

#include "jobrix/CellNumbers.h"
#include "jobrix/Jobrix.h"
#include "jobrix/internal/Text.h"

namespace qx::jobrix {

namespace {

constexpr int kControlOverhang = 30;  // twips an edit control reaches beyond its cell

}  // namespace

ProgEditor::ProgEditor(Jobrix& jobrix) : m_j(jobrix) {}

void ProgEditor::AttachToGrid() {
    FlexGrid::Events& events = m_j.Grid().events;
    events.enterCell = [this] { DoEnterCell(); };
    events.leaveCell = [this] { DoLeaveCell(); };
    events.selChange = [this] { DoSelect(); };
    events.scroll = [this] { DoScroll(); };
}

void ProgEditor::DisableEditItems() {
    MenuStates& menus = m_j.State().menus;
    for (const char* item : {"CopyItem", "CutItem", "PasteItem", "InsertItem", "DeleteItem"}) menus.Enable(item, false);
}

void ProgEditor::DoEnterCell() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    if (state.busy) return;
    if (grid.Row() != grid.RowSel() || grid.Col() != grid.ColSel()) return;
    m_j.HideEditControls();
    DisableEditItems();
    const int row = grid.Row(), col = grid.Col();
    // The cells a click on a header selects, and the header cells themselves, open nothing.
    if (col == kColHidden && grid.MouseCol() == kColNumber) return;
    if (row == grid.FixedRows() && grid.MouseRow() == 0) return;
    if (row < grid.FixedRows() || col < grid.FixedCols()) return;
    if (grid.TextMatrix(row, kColAction) == kSaveDB && col > kColAction) return;

    state.busy = true;
    // A step that fails is skipped; the busy flag is cleared on every way out.
    const auto leave = [&] {
        m_j.Host().DoEvents();
        state.busy = false;
    };
    try {
        if (col == kColAction) {
            // An action can only be added directly below the last job line.
            if (row >= 2 && grid.TextMatrix(row, kColAction).empty()) {
                m_j.Lists().ActionList.SetText("");
                if (grid.TextMatrix(row - 1, kColAction).empty()) return leave();
            }
            grid.SetRow(row);
        } else if (grid.TextMatrix(row, kColAction).empty()) {
            return leave();
        }
        if (col > kColAction) {
            // Copy-marked rows and the row being run are red left of the cell: no editing.
            grid.SetRedraw(false);
            for (int c = col - 1; c >= kColAction; --c) {
                if (grid.CellBackColor(row, c) == kRed) {
                    grid.SetCol(col);
                    grid.SetRedraw(true);
                    return leave();
                }
            }
            grid.SetCol(col);
            grid.SetRedraw(true);
        }
        OpenList(col, row);
        PlaceEditControls();
    } catch (const std::exception&) {
        // The original skipped a failing list or grid call; the rest of the cycle still runs.
    }
    leave();
}

void ProgEditor::OpenList(int col, int row) {
    FlexGrid& grid = m_j.Grid();
    EditControls& lists = m_j.Lists();
    const std::string text = grid.TextMatrix(row, col);
    const auto select = [&text](DropList& list) {
        const int found = FindListItem(text, list);
        list.SetListIndex(found >= 0 ? found : 0);
    };
    const auto show = [](DropList& list) {
        list.SetVisible(true);
        list.RequestFocus();
    };
    switch (col) {
        case kColAction:
        case kColTemplate:
        case kColParameter:
        case kColConfiguration: {
            DropList& list = *lists.ForColumn(col);
            select(list);
            show(list);
            return;
        }
        case kColLayer:
            m_j.FillLayerList(grid.TextMatrix(row, kColTemplate));
            select(lists.LayerList);
            if (lists.LayerList.ListCount() >= 2) show(lists.LayerList);
            if (lists.LayerList.ListCount() == 0) grid.SetTextMatrix(row, col, kDefaultLayer);
            return;
        case kColIndex:
            m_j.FillIndexList(grid.TextMatrix(row, kColParameter));
            if (lists.IndexList.ListCount() == 0) {
                grid.SetTextMatrix(row, col, kObjectSettings);
                return;
            }
            select(lists.IndexList);
            show(lists.IndexList);
            return;
        case kColRepeat:
        case kColDelay: {
            DropList& list = *lists.ForColumn(col);
            show(list);
            list.SetText(text);
            return;
        }
        default: return;
    }
}

void ProgEditor::PlaceEditControls() {
    FlexGrid& grid = m_j.Grid();
    EditControls& lists = m_j.Lists();
    const FlexGrid::Rect cell = grid.CellRect(grid.Row(), grid.Col());
    m_view = {grid.TopRow(), grid.Row(), grid.LeftCol(), grid.Col()};
    const EditPlacement placement{cell.top, cell.left, cell.width + kControlOverhang};
    for (DropList* list : lists.Lists())
        if (list->Visible()) list->SetPlacement(placement);
    if (lists.InputText.visible) {
        lists.InputText.placement = placement;
        if (lists.inputTextChanged) lists.inputTextChanged();
    }
}

// A number typed into the Repeat or Delay list: its absolute value, whole; else the message
// and "(Layer Settings)".
void ProgEditor::CommitRepeatOrDelay(int col, int row, const std::string& listText) {
    FlexGrid& grid = m_j.Grid();
    if (listText == kLayerSettings) {
        grid.SetTextMatrix(row, col, kLayerSettings);
        return;
    }
    // The lowest 32-bit number has no positive counterpart: no number here.
    const std::optional<int32_t> number = ParseCellNumber(listText);
    if (number && *number != std::numeric_limits<int32_t>::min()) {
        grid.SetTextMatrix(row, col, Decimal(*number < 0 ? -int64_t{*number} : *number));
        return;
    }
    m_j.Host().ShowMessage({col == kColRepeat ? "Enter non-negative integer number of repeats"
                                              : "Enter non-negative number of millisecond delay",
                            std::string(kProgramName), MessageIcon::None, MessageButtons::Ok, false});
    grid.SetTextMatrix(row, col, kLayerSettings);
}

void ProgEditor::DoLeaveCell() {
    ProgramState& state = m_j.State();
    FlexGrid& grid = m_j.Grid();
    EditControls& lists = m_j.Lists();
    if (state.busy) return;
    const int row = grid.Row(), col = grid.Col();
    if (col == 0 || row == 0) return;
    if (col != kColAction && grid.TextMatrix(row, kColAction).empty()) return;

    grid.SetRedraw(false);
    state.busy = true;
    const std::string text = grid.TextMatrix(row, col);
    bool commit = false;
    bool applyDefaults = false;
    switch (col) {
        case kColAction:
        case kColTemplate:
        case kColParameter:
        case kColConfiguration: {
            const DropList& list = *lists.ForColumn(col);
            commit = list.Visible() && list.Text() != text;
            break;
        }
        case kColLayer:
        case kColIndex: {
            const DropList& list = *lists.ForColumn(col);
            commit = list.Visible() && list.Text() != text && list.ListCount() >= 1;
            break;
        }
        case kColRepeat:
        case kColDelay: {
            const DropList& list = *lists.ForColumn(col);
            if (list.Visible() && list.Text() != text) {
                CommitRepeatOrDelay(col, row, list.Text());
                m_j.SetModified(true);
                applyDefaults = true;
            }
            break;
        }
        default: applyDefaults = true; break;  // column 1 and the hidden ones after the job's
    }
    if (commit) {
        grid.SetTextMatrix(row, col, lists.ForColumn(col)->Text());
        m_j.SetModified(true);
        applyDefaults = true;
    }
    if (applyDefaults) {
        m_j.ApplyCellDefaults(col, row);
        m_j.AutoFitColumns(col);
    }
    m_j.CheckRow(row);
    m_j.CheckObjectSettings();
    grid.SetRedraw(true);
    lists.SetInputTextVisible(false);
    lists.DropDown.SetVisible(false);
    lists.MenuList.SetVisible(false);
    state.busy = false;
}

void ProgEditor::DoMouseMove(double x, double y) {
    FlexGrid& grid = m_j.Grid();
    grid.SetToolTipText("");
    int16_t col = 0, row = 0;
    if (CellFromPoint(x, y, col, row)) grid.SetToolTipText("Row " + Decimal(row) + " Col " + Decimal(col));
}

}  // namespace qx::jobrix

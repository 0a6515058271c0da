#pragma once
#include <QPointer>
#include <QRect>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/controls/ControlRecords.h"
#include "app/ui/controls/ListCtrlBase.h"
#include "uikit/GdiTypes.h"

class QLineEdit;

// The grid of the layers dialog: one row per layer, one column per layer property.
// Every row inserted with InsertRow keeps a record per cell: its colours, whether it is
// a check box (and its value), whether it can be edited in place; the grid draws the
// cells itself. An editable cell opens a small numeric editor; ending it with a changed
// text tells the end-edit handler (the dialog decides what to do with the text).
class CLayerListCtrl : public ListCtrlBase {
public:
    struct CellData {
        int nEnabled = 1;            // non-zero: the check mark is black, else grey
        unsigned char bEditable = 0;
        qx::ui::COLORREF crText = 0;
        qx::ui::COLORREF crBack = 0;
        int nCheck = -1;             // -1 a text cell, else a check box showing its mark at 1
        int nUserValue = 0;          // first column: the layer id of the row
    };
    // The list-view end-edit notification (LVN_ENDLABELEDIT, 8-bit form) with its
    // display-info record.
    static constexpr int kEndLabelEdit = -106;
    static constexpr unsigned kMaskText = 1;
    struct EndEditInfo {
        QWidget* window = nullptr;
        int id = 0;
        int code = kEndLabelEdit;
        unsigned mask = kMaskText;
        int row = -1;
        int column = -1;
        std::string text;
        int length = 0;
    };
    using EndEditHandler = std::function<void(const EndEditInfo&)>;
    enum RectCode { kBounds = 0 };

    explicit CLayerListCtrl(QWidget* parent = nullptr, int id = 0);
    ~CLayerListCtrl() override;

    void SetEndEditHandler(EndEditHandler handler) { m_onEndEdit = std::move(handler); }
    int GetControlId() const { return m_nId; }

    // Inserts the row with one default record per present column, the item parameter as
    // the first cell's user value; the row, or -1 for a negative row index.
    int InsertRow(const qx::appui::LvItemW& item);
    void DeleteAllRows();
    int GetLayerId(int row) const;
    bool SetLayerId(int row, int id);
    int GetColumnCount() const { return columnCount(); }
    void SetCellText(int row, int column, const std::string& utf8);
    bool SetCellValue(int row, int column, int check, qx::ui::COLORREF back);
    int GetCellCheck(int row, int column) const;
    bool SetCellBackColor(int row, int column, qx::ui::COLORREF colour);
    qx::ui::COLORREF GetCellBackColor(int row, int column) const;
    bool SetCellEditable(int row, int column, int flag);
    int IsCellEditable(int row, int column) const;
    bool SetCellEnabled(int row, int column, int enabled);
    // Opens the numeric editor over an editable cell.
    bool BeginEdit(int row, int column);
    void CommitEdit() { EndEdit(true); }
    // Closes an open edit; with keep and a changed text the end-edit handler is told.
    void EndEdit(bool keep);
    bool IsEditing() const { return m_bEditing != 0; }
    QLineEdit* GetEditor() const { return m_pEdit; }
    void InvalidateCell(int row, int column);
    bool GetCellRect(int row, int column, int code, QRect& rect) const;

    // Drawing of one cell (the grid's delegate calls it); false for a row without records.
    bool PaintCell(QPainter& painter, const QRect& rect, int row, int column, bool selected) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const CellData* Cell(int row, int column) const;
    CellData* Cell(int row, int column);
    std::vector<CellData>* Row(int row) const;

    int m_nId;
    int m_bEditing = 0;
    int m_nEditRow = -1;
    int m_nEditColumn = -1;
    qx::ui::COLORREF m_crGrayText;
    qx::ui::COLORREF m_crWindow;
    qx::ui::COLORREF m_crWindowText;
    qx::ui::COLORREF m_crButtonFace;
    qx::ui::COLORREF m_crHighlight;
    qx::ui::COLORREF m_crHighlightText;
    QPointer<QLineEdit> m_pEdit;
    std::map<int, std::unique_ptr<std::vector<CellData>>> m_cells;  // by the row's key
    int m_nNextKey = 1;
    EndEditHandler m_onEndEdit;
};

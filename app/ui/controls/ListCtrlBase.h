#pragma once
#include <QTableWidget>
#include <cstdint>

#include "app/ui/controls/ControlRecords.h"

// A list control in report view (columns with a header, whole rows selected), the base of
// the Unicode list controls: items and sub-items by index, item data, search. Texts are
// Qt's (UTF-16); the derived controls offer them in UTF-16 and UTF-8.
class ListCtrlBase : public QTableWidget {
public:
    explicit ListCtrlBase(QWidget* parent = nullptr);

    int GetItemCount() const { return rowCount(); }
    int GetColumnCount() const { return columnCount(); }
    // At the column index (past the end: appended); the index.
    int InsertColumn(int column, const qx::appui::LvColumnW& record);
    bool SetColumn(int column, const qx::appui::LvColumnW& record);
    // At the record's index (past the end: appended); the index, -1 for a negative one.
    int InsertItem(const qx::appui::LvItemW& record);
    bool SetItemText(int item, int subItem, const QString& text);
    QString GetItemText(int item, int subItem) const;
    bool SetItemData(int item, std::intptr_t data);
    std::intptr_t GetItemData(int item) const;
    bool SetItemState(int item, unsigned state, unsigned stateMask);
    unsigned GetItemState(int item, unsigned stateMask) const;
    // The next item after `start` (-1: from the top) that matches; -1 when none.
    int FindItem(const qx::appui::LvFindInfoW& find, int start = -1) const;
    bool DeleteItem(int item);
    bool DeleteAllItems();
    // LVS_SHOWSELALWAYS: the selection stays visible without the focus.
    void SetShowSelAlways(bool on) { m_bShowSelAlways = on; }
    bool IsShowSelAlways() const { return m_bShowSelAlways; }

private:
    QTableWidgetItem* Cell(int item, int subItem, bool make);

    bool m_bShowSelAlways = false;
};

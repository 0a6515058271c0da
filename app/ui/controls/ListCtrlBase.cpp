/*
 * Carries a report-view list on a QTableWidget: items are rows, sub-items are columns, and the
 * mask of a record says which of its fields count. Cells come into being when something is first
 * written to them, through one helper that takes their alignment from the column's header. The
 * number attached to an item sits on its cell in column 0, so a column has to be inserted before
 * the items. Selected and focused states live in Qt's selection model, as the selected row and the
 * current index, not in the cells.
 */
#include "app/ui/controls/ListCtrlBase.h"

#include <QHeaderView>

#include "uikit/QtText.h"

using namespace qx::appui;

namespace {

constexpr int kItemDataRole = Qt::UserRole;

// Only the two low bits of the format choose the side, so further flags in it change nothing;
// whatever is neither right nor centre is left.
Qt::Alignment Alignment(int format)
{
    switch (format & 3) {
    case LVCFMT_RIGHT:
        return Qt::AlignRight | Qt::AlignVCenter;
    case LVCFMT_CENTER:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

ListCtrlBase::ListCtrlBase(QWidget* parent) : QTableWidget(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
}

// Without the range check the making branch would hand setItem a position the table does not have.
// A null result means out of range or, when nothing is to be made, a cell not written yet. The
// table owns a cell once setItem has taken it.
QTableWidgetItem* ListCtrlBase::Cell(int item, int subItem, bool make)
{
    if (item < 0 || item >= rowCount() || subItem < 0 || subItem >= columnCount())
        return nullptr;
    QTableWidgetItem* cell = this->item(item, subItem);
    if (!cell && make) {
        cell = new QTableWidgetItem;
        const QTableWidgetItem* header = horizontalHeaderItem(subItem);
        cell->setTextAlignment(header ? Qt::Alignment(header->textAlignment()) : Qt::AlignLeft | Qt::AlignVCenter);
        setItem(item, subItem, cell);
    }
    return cell;
}

// Index 10 in a table of 3 columns becomes 3. The header item must be in place before SetColumn
// runs, which refuses a column without one; its left alignment stands when the record brings no
// format.
int ListCtrlBase::InsertColumn(int column, const LvColumnW& record)
{
    if (column < 0)
        return -1;
    column = std::min(column, columnCount());
    insertColumn(column);
    auto* header = new QTableWidgetItem;
    header->setTextAlignment((Alignment(LVCFMT_LEFT)));
    setHorizontalHeaderItem(column, header);
    SetColumn(column, record);
    return column;
}

bool ListCtrlBase::SetColumn(int column, const LvColumnW& record)
{
    QTableWidgetItem* header = horizontalHeaderItem(column);
    if (!header)
        return false;
    if (record.mask & LVCF_TEXT)
        header->setText(qx::ui::ToQString(record.text));
    if (record.mask & LVCF_FMT) {
        header->setTextAlignment((Alignment(record.fmt)));
        // Cells already made are realigned here; those made later copy the header.
        for (int row = 0; row < rowCount(); ++row)
            if (QTableWidgetItem* cell = item(row, column))
                cell->setTextAlignment((Alignment(record.fmt)));
    }
    if (record.mask & LVCF_WIDTH)
        setColumnWidth(column, record.cx);
    return true;
}

// A column is required because text and data go to the cell in column 0, which could not be made
// without one.
int ListCtrlBase::InsertItem(const LvItemW& record)
{
    if (record.iItem < 0 || columnCount() == 0)
        return -1;
    const int row = std::min(record.iItem, rowCount());
    insertRow(row);
    QTableWidgetItem* cell = Cell(row, 0, true);
    if (record.mask & LVIF_TEXT)
        cell->setText(qx::ui::ToQString(record.text));
    if (record.mask & LVIF_PARAM)
        cell->setData(kItemDataRole, qlonglong(record.lParam));
    if (record.mask & LVIF_STATE)
        SetItemState(row, record.state, record.stateMask);
    return row;
}

bool ListCtrlBase::SetItemText(int item, int subItem, const QString& text)
{
    QTableWidgetItem* cell = Cell(item, subItem, true);
    if (!cell)
        return false;
    cell->setText(text);
    return true;
}

QString ListCtrlBase::GetItemText(int item, int subItem) const
{
    const QTableWidgetItem* cell = item >= 0 && subItem >= 0 ? this->item(item, subItem) : nullptr;
    return cell ? cell->text() : QString();
}

bool ListCtrlBase::SetItemData(int item, std::intptr_t data)
{
    QTableWidgetItem* cell = Cell(item, 0, true);
    if (!cell)
        return false;
    cell->setData(kItemDataRole, qlonglong(data));
    return true;
}

std::intptr_t ListCtrlBase::GetItemData(int item) const
{
    const QTableWidgetItem* cell = item >= 0 ? this->item(item, 0) : nullptr;
    return cell ? std::intptr_t(cell->data(kItemDataRole).toLongLong()) : 0;
}

bool ListCtrlBase::SetItemState(int item, unsigned state, unsigned stateMask)
{
    if (item < 0 || item >= rowCount())
        return false;
    if (stateMask & LVIS_SELECTED) {
        const QModelIndex index = model()->index(item, 0);
        selectionModel()->select(
            index, ((state & LVIS_SELECTED) ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                       QItemSelectionModel::Rows);
    }
    // NoUpdate moves the focus and leaves the selection alone.
    if ((stateMask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        selectionModel()->setCurrentIndex(model()->index(item, 0), QItemSelectionModel::NoUpdate);
    return true;
}

unsigned ListCtrlBase::GetItemState(int item, unsigned stateMask) const
{
    if (item < 0 || item >= rowCount())
        return 0;
    unsigned state = 0;
    const QModelIndex index = model()->index(item, 0);
    if (selectionModel()->isRowSelected(item, QModelIndex()))
        state |= LVIS_SELECTED;
    if (selectionModel()->currentIndex().row() == index.row() && selectionModel()->currentIndex().isValid())
        state |= LVIS_FOCUSED;
    return state & stateMask;
}

// A search by data ignores the text. With 5 rows and start 2 it tries 3 and 4, then with LVFI_WRAP
// 0, 1 and 2, so the start row comes last; with start -1 the first pass covers the whole list and
// the second has nothing to do.
int ListCtrlBase::FindItem(const LvFindInfoW& find, int start) const
{
    const int count = rowCount();
    const QString text = qx::ui::ToQString(find.text);
    auto matches = [&](int row) {
        if (find.flags & LVFI_PARAM)
            return GetItemData(row) == find.lParam;
        const QString itemText = GetItemText(row, 0);
        if (find.flags & LVFI_PARTIAL)
            return itemText.startsWith(text, Qt::CaseInsensitive);
        return itemText.compare(text, Qt::CaseInsensitive) == 0;
    };
    for (int row = std::max(start + 1, 0); row < count; ++row)
        if (matches(row))
            return row;
    if (find.flags & LVFI_WRAP)
        for (int row = 0; row <= std::min(start, count - 1); ++row)
            if (matches(row))
                return row;
    return -1;
}

bool ListCtrlBase::DeleteItem(int item)
{
    if (item < 0 || item >= rowCount())
        return false;
    removeRow(item);
    return true;
}

bool ListCtrlBase::DeleteAllItems()
{
    // Dropping the rows keeps the columns and their headers.
    setRowCount(0);
    return true;
}

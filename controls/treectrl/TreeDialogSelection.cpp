// The tree dialog's selection list, opening by name, saved expansions and sorting.
#include "controls/treectrl/CTreeDialog.h"

#include <QHeaderView>
#include <algorithm>
#include <functional>

#include "controls/treectrl/CArbolixCtrl.h"
#include "controls/treectrl/TreeTexts.h"
#include "controls/treectrl/internal/ArbolixTree.h"

using arbolix::BaseName;

namespace {

QString Entry(const QTreeWidgetItem* category, const QTreeWidgetItem* item)
{
    // The category is given by base name, the item by its full text.
    return arbolix::Quoted(BaseName(category->text(0))) + u':' + arbolix::Quoted(item->text(0));
}

// Stable merge sort that stays within its range whatever the comparison answers
// (texts that cannot be read compare equal to everything).
void MergeSort(std::vector<QTreeWidgetItem*>& items, const std::function<bool(QTreeWidgetItem*, QTreeWidgetItem*)>& before)
{
    std::vector<QTreeWidgetItem*> buffer(items.size());
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        // Each pass merges neighbouring sorted runs of width items. With three items, width 1
        // merges 0 with 1 and carries 2 over alone, then width 2 merges the pair with it; std::min
        // cuts the runs at the end of the list.
        for (std::size_t left = 0; left < items.size(); left += 2 * width) {
            const std::size_t mid = std::min(left + width, items.size());
            const std::size_t right = std::min(left + 2 * width, items.size());
            std::size_t a = left, b = mid, out = left;
            // The right item goes first just when it sorts strictly before the left one, so equal
            // items keep their order.
            while (a < mid && b < right)
                buffer[out++] = before(items[b], items[a]) ? items[b++] : items[a++];
            while (a < mid)
                buffer[out++] = items[a++];
            while (b < right)
                buffer[out++] = items[b++];
        }
        items.swap(buffer);
    }
}

}  // namespace

QString CTreeDialog::GetSelectedItemsArray() const
{
    if (!m_bSelectionActive)
        return {};
    QStringList entries;
    // A selected category stands for all its items, so an item selected along with its category is
    // listed twice.
    for (const QTreeWidgetItem* row : m_pTree->selectedItems()) {
        if (const QTreeWidgetItem* category = row->parent()) {
            entries << Entry(category, row);
            continue;
        }
        for (int i = 0; i < row->childCount(); ++i)
            entries << Entry(row, row->child(i));
    }
    return entries.join(u',');
}

void CTreeDialog::OpenBelow(QTreeWidgetItem* start, const QString& name)
{
    // The caret stays where it is, so that all matches stay selected together; the
    // host hears of the new selection once.
    const QList<QTreeWidgetItem*> before = m_pTree->selectedItems();
    QTreeWidgetItem* first = nullptr;
    SelectQuietly([&] {
        m_pTree->clearSelection();
        // Visits every level below start but not start itself, so from the invisible root a
        // category with that name matches as well.
        std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* parent) {
            for (int i = 0; i < parent->childCount(); ++i) {
                QTreeWidgetItem* row = parent->child(i);
                if (BaseName(row->text(0)) == name) {
                    row->setExpanded(true);
                    // An opened item is one the user sees.
                    if (row->parent())
                        row->parent()->setExpanded(true);
                    row->setSelected(true);
                    if (!first)
                        first = row;
                }
                visit(row);
            }
        };
        visit(start);
    });
    if (first)
        m_pTree->scrollToItem(first);
    // Compared with the selection from before the silent changes, so opening the one item that was
    // already selected sends nothing.
    if (m_pTree->selectedItems() != before) {
        m_bSelectionActive = true;
        Fire(ArbolixEvents::SelectionChanged);
    }
}

void CTreeDialog::OpenItem(const QString& name)
{
    OpenBelow(m_pTree->invisibleRootItem(), name);
}

void CTreeDialog::OpenFound(const QString& category, const QString& name)
{
    if (name.isEmpty())
        return;  // a double-click beside the results
    QTreeWidgetItem* start = FindCategory(category);
    OpenBelow(start ? start : m_pTree->invisibleRootItem(), name);
}

void CTreeDialog::SaveExpandedItems(const QString& expandItem)
{
    m_savedItems.clear();
    m_savedItems.reserve(4);
    // expandItem goes first without a look at the tree, so that its category opens even if it is
    // closed now or added later; the loop leaves it out to avoid a second entry.
    m_savedItems.push_back(expandItem);
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* category = m_pTree->topLevelItem(i);
        const QString base = BaseName(category->text(0));
        if (category->isExpanded() && base != expandItem)
            m_savedItems.push_back(base);
    }
}

void CTreeDialog::ExpandSavedItems()
{
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = m_pTree->topLevelItem(i);
        const QString base = BaseName(category->text(0));
        // Matching by base name lets the list outlive the rows: it still works after the tree was
        // cleared and filled again. Categories not listed keep their state.
        if (std::find(m_savedItems.begin(), m_savedItems.end(), base) != m_savedItems.end())
            category->setExpanded(true);
    }
}

void CTreeDialog::TreeSortReverse(int column)
{
    m_nSortColumn = column;
    // The direction flips at every call, also when the column changes. It starts as false, so the
    // first call sorts with sign 1, in the order CompareColumn gives, and the second with -1.
    m_bSortDirection = !m_bSortDirection;
    const int sign = m_bSortDirection ? 1 : -1;
    auto before = [column, sign](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return arbolix::CompareColumn(column, a->text(column), b->text(column)) * sign < 0;
    };
    // These pointers stay valid over the sort, as the items are moved and not recreated.
    QTreeWidgetItem* caret = m_pTree->currentItem();
    const QList<QTreeWidgetItem*> selected = m_pTree->selectedItems();
    // Taking rows out and selecting them again would otherwise reach the host as selection
    // changes.
    SelectQuietly([&] {
        for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* category = m_pTree->topLevelItem(i);
            if (category->childCount() < 2)
                continue;
            // takeChildren hands the items over without deleting them, and until insertChildren
            // returns them to the category nothing else owns them.
            const QList<QTreeWidgetItem*> taken = category->takeChildren();
            std::vector<QTreeWidgetItem*> items(taken.begin(), taken.end());
            MergeSort(items, before);
            category->insertChildren(0, QList<QTreeWidgetItem*>(items.begin(), items.end()));
        }
        // Rows taken out lose their selection; they keep it over a sort.
        if (caret)
            m_pTree->setCurrentItem(caret, 0, QItemSelectionModel::NoUpdate);
        for (QTreeWidgetItem* row : selected)
            row->setSelected(true);
    });
}

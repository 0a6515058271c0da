// The rows of the tree dialog: inserting, finding by names, texts, states and types.
#include "controls/treectrl/CTreeDialog.h"

#include <QFont>

#include "controls/treectrl/TreeImages.h"
#include "controls/treectrl/TreeTexts.h"
#include "controls/treectrl/internal/ArbolixTree.h"

using arbolix::ArbolixTree;
using arbolix::BaseName;

namespace {

// Counts rows as displayed, so items of a closed category are skipped. With two categories, the
// first open with two items, index 3 is the second category; with the first closed it is index 1.
// An index past the last row ends the loop with null.
QTreeWidgetItem* RowAt(const arbolix::ArbolixTree& tree, int32_t displayIndex)
{
    if (displayIndex < 0)
        return nullptr;
    int32_t index = 0;
    for (QTreeWidgetItem* row = tree.topLevelItemCount() > 0 ? tree.topLevelItem(0) : nullptr; row;
         row = tree.itemBelow(row), ++index)
        if (index == displayIndex)
            return row;
    return nullptr;
}

QString ParentText(const QTreeWidgetItem* row)
{
    return row && row->parent() ? row->parent()->text(0) : QString();
}

}  // namespace

void CTreeDialog::InsertItem(const TreeItemInsert& insert)
{
    ArbolixTree& tree = *m_pTree;
    const QString parentBase = BaseName(insert.parent);
    QTreeWidgetItem* category = nullptr;
    int after = -1;  // the last category ordered before the new one
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = tree.topLevelItem(i);
        if (BaseName(row->text(0)) == parentBase) {
            category = row;
            break;
        }
        // With categories ordered 1, 3 and 5 and a new index of 4, after ends as 1 and the
        // category goes in at position 2. Equal order values do not count as before, so the new
        // one lands ahead of its equals.
        if (row->data(0, arbolix::kOrderRole).toInt() < insert.index)
            after = i;
    }
    const bool added = !category;
    if (added) {
        category = new QTreeWidgetItem(QStringList{insert.parent});
        category->setIcon(0, GetImage(insert.conIndex));
        category->setData(0, arbolix::kOrderRole, insert.index);
        tree.insertTopLevelItem(after + 1, category);
    }

    // After the last item not sorting after the new name; searched from the end, so
    // that names arriving in order cost one comparison each.
    int position = 0;
    for (int i = category->childCount() - 1; i >= 0; --i) {
        // For Alpha, beta, Delta and the new name Beta, Delta sorts after it and beta compares
        // equal, so position becomes 2. An equal name is thus inserted as a further row; when none
        // qualifies, position stays 0.
        if (QString::compare(BaseName(category->child(i)->text(0)), insert.name, Qt::CaseInsensitive) <= 0) {
            position = i + 1;
            break;
        }
    }
    auto* item = new QTreeWidgetItem(QStringList{insert.name, insert.modTime, insert.vectors, insert.markTime});
    item->setIcon(0, GetImage(arbolix::ImageOfItemType(insert.type)));
    item->setData(0, arbolix::kTypeRole, static_cast<uint>(insert.type));
    category->insertChild(position, item);
    // The category was matched by base name, so its full text may differ from the one passed now.
    if (insert.updateParentName)
        category->setText(0, insert.parent);
    if (insert.openItem)
        item->setExpanded(true);
    if (added || insert.updateParentName)
        FitColumnsIfShort();
}

void CTreeDialog::DeleteAllItems()
{
    // The host gets no event for the emptied selection. Afterwards there is no current item, so
    // GetSelectedItemText is empty whatever m_bSelectionActive holds.
    SelectQuietly([this] { m_pTree->clear(); });
    m_toolTip.DelTool(m_pTree->viewport());
    m_tipRow = QPersistentModelIndex();
}

QString CTreeDialog::GetSelectedItemText() const
{
    const QTreeWidgetItem* caret = m_pTree->currentItem();
    // Clearing the selection leaves the current item in place, so the flag decides whether it
    // still counts as selected.
    return caret && m_bSelectionActive ? caret->text(0) : QString();
}

QString CTreeDialog::GetParentItemText() const
{
    return ParentText(m_pTree->currentItem());
}

QString CTreeDialog::GetItemText(int32_t displayIndex) const
{
    const QTreeWidgetItem* row = RowAt(*m_pTree, displayIndex);
    return row ? row->text(0) : QString();
}

QString CTreeDialog::GetParentItemTextAt(int32_t displayIndex) const
{
    return ParentText(RowAt(*m_pTree, displayIndex));
}

void CTreeDialog::SetSelectedItemText(const QString& text)
{
    if (QTreeWidgetItem* caret = m_pTree->currentItem())
        caret->setText(0, text);
}

// The first match wins; baseName must already be without its suffix, as the argument is not passed
// through BaseName.
QTreeWidgetItem* CTreeDialog::FindCategory(const QString& baseName) const
{
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i)
        if (BaseName(m_pTree->topLevelItem(i)->text(0)) == baseName)
            return m_pTree->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* CTreeDialog::FindItemByNames(const QString& parent, const QString& item) const
{
    QTreeWidgetItem* category = FindCategory(BaseName(parent));
    if (!category)
        return nullptr;
    const QString itemBase = BaseName(item);
    for (int i = 0; i < category->childCount(); ++i)
        if (BaseName(category->child(i)->text(0)) == itemBase)
            return category->child(i);
    return nullptr;
}

QTreeWidgetItem* CTreeDialog::FindItemForState(const QString& root, const QString& child, bool byBaseName) const
{
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = m_pTree->topLevelItem(i);
        // root is compared as given and has to be a base name. The search goes on through later
        // categories of the same base name, where FindItemByNames stops at the first.
        if (BaseName(category->text(0)) != root)
            continue;
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* item = category->child(j);
            if ((byBaseName ? BaseName(item->text(0)) : item->text(0)) == child)
                return item;
        }
    }
    return nullptr;
}

void CTreeDialog::SetModificationTime(const QString& parent, const QString& item, const QString& time)
{
    if (QTreeWidgetItem* row = FindItemByNames(parent, item))
        row->setText(1, time);
}

void CTreeDialog::SetItemInfo(const QString& parent, const QString& item, const QString& time, const QString& vectors,
                              const QString& markTime)
{
    if (QTreeWidgetItem* row = FindItemByNames(parent, item)) {
        row->setText(1, time);
        row->setText(2, vectors);
        row->setText(3, markTime);
    }
}

bool CTreeDialog::SetItemState(const QString& root, const QString& child, uint8_t state, uint32_t stateMask)
{
    // The mask also picks the comparison: 0xFF matches child against base names, another mask
    // against the full item text.
    QTreeWidgetItem* item = FindItemForState(root, child, stateMask == 0xFF);
    if (!item)
        return false;
    // All eight bits, whatever the mask was.
    item->setData(0, arbolix::kStateRole, static_cast<uint>(state));
    QFont font = item->font(0);
    font.setBold((state & kStateBold) != 0);
    for (int column = 0; column < 4; ++column)
        item->setFont(column, font);
    // Selection and expansion are applied to the row itself; 0x30, for example, gives a bold,
    // expanded, unselected row.
    item->setSelected((state & kStateSelected) != 0);
    item->setExpanded((state & kStateExpanded) != 0);
    return true;
}

int32_t CTreeDialog::GetItemState(const QString& root, const QString& child, int32_t stateMask) const
{
    const QTreeWidgetItem* item = FindItemForState(root, child, true);
    if (!item)
        return 0;
    // Selection and expansion may have changed since SetItemState, so their stored bits give way
    // to the row's present state. Stored 0x12 on a row now unselected but expanded becomes 0x10,
    // then 0x30; a mask of 0x20 returns 0x20.
    uint32_t state = item->data(0, arbolix::kStateRole).toUInt() & ~uint32_t(kStateSelected | kStateExpanded);
    if (item->isSelected())
        state |= kStateSelected;
    if (item->isExpanded())
        state |= kStateExpanded;
    return static_cast<int32_t>(state) & stateMask;
}

uint16_t CTreeDialog::GetSubItemType(const QString& parent, const QString& item) const
{
    // The item is matched by its full text; a result of 0 can mean a missing item as well as a
    // stored type of 0.
    const QTreeWidgetItem* row = FindItemForState(parent, item, false);
    return row ? static_cast<uint16_t>(row->data(0, arbolix::kTypeRole).toUInt()) : 0;
}

#include "controls/treectrl/internal/ArbolixTree.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "controls/treectrl/CArbolixCtrl.h"
#include "controls/treectrl/CTreeDialog.h"
#include "controls/treectrl/TreeImages.h"

namespace arbolix {

namespace {

// The host puts a tab before a category's count ("Fonts\t(3) "); drawn at Qt's tab stops it
// would push the count far right and widen the name column for nothing: one blank instead.
class RowTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override
    {
        return QStyledItemDelegate::displayText(value, locale).replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
};

}  // namespace

ArbolixTree::ArbolixTree(CTreeDialog& owner) : QTreeWidget(&owner), m_owner(owner)
{
    setObjectName(QString::number(CTreeDialog::kTreeId));
    setColumnCount(4);
    // The control's window is the frame; the columns share its whole width.
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setIconSize(kImageSize);
    setAllColumnsShowFocus(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setMouseTracking(true);
    header()->setSectionsClickable(true);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setStretchLastSection(false);
    setItemDelegate(new RowTextDelegate(this));
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { m_owner.OnTreeSelectionChanged(); });
    connect(header(), &QHeaderView::sectionClicked, this, [this](int column) { m_owner.OnHeaderClick(column); });
}

std::vector<QTreeWidgetItem*> ArbolixTree::VisibleRows() const
{
    std::vector<QTreeWidgetItem*> rows;
    for (QTreeWidgetItem* row = topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; row; row = itemBelow(row))
        rows.push_back(row);
    return rows;
}

QRect ArbolixTree::RowRect(const QTreeWidgetItem* item) const
{
    const QRect cell = visualItemRect(item);
    if (!cell.isValid())
        return {};
    return QRect(-header()->offset(), cell.top(), header()->length(), cell.height());
}

bool ArbolixTree::HitsLabel(const QTreeWidgetItem* item, const QPoint& pos) const
{
    if (!item)
        return false;
    const QRect cell = visualRect(indexFromItem(item, 0));
    if (!cell.contains(pos))
        return false;
    int right = cell.left() + 6 + fontMetrics().horizontalAdvance(item->text(0));
    if (!item->icon(0).isNull())
        right += iconSize().width() + 4;
    return pos.x() <= right;
}

void ArbolixTree::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        QTreeWidgetItem* item = itemAt(pos);
        if (HitsLabel(item, pos))
            m_owner.OnRightClick(item);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    if (m_owner.GetIgnoreNextClick()) {
        // The release of a double-click that closed the search dialog over the tree.
        m_owner.SetIgnoreNextClick(false);
        return;
    }
    // Our own handling decides about presses beside every row, so that ending a
    // selection there reports once.
    bool onRow = false;
    for (QTreeWidgetItem* row : VisibleRows())
        if (RowRect(row).contains(pos))
            onRow = true;
    if (onRow)
        QTreeWidget::mousePressEvent(event);
    m_owner.OnLeftClick(pos);
}

void ArbolixTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton && HitsLabel(itemAt(pos), pos))
        m_owner.Fire(ArbolixEvents::DblClick);
}

void ArbolixTree::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
        m_owner.Fire(ArbolixEvents::Delete);
        event->accept();
        return;
    case Qt::Key_Escape:
        // Nothing, and not on to the host's dialog either.
        event->accept();
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

void ArbolixTree::startDrag(Qt::DropActions)
{
    // The host drags what it reads from the selection.
    m_owner.Fire(ArbolixEvents::BeginDrag);
}

bool ArbolixTree::viewportEvent(QEvent* event)
{
    // The control's first drawing shares the columns. The tree's own drawing counts: when
    // the tree covers the control whole, the control itself is never drawn.
    if (event->type() == QEvent::Paint && m_owner.IsFirstLayoutPending())
        m_owner.ApplyFirstLayout(m_owner.width());
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (m_owner.OnToolTip(help->pos(), help->globalPos()))
            return true;
    }
    return QTreeWidget::viewportEvent(event);
}

}  // namespace arbolix

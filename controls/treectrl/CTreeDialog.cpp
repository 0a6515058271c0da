/*
 * Builds the tree's window, shares its width among four columns, shows tips for rows and turns
 * clicks and selection changes reported by the tree into event ids for the sink. Column widths are
 * shared by FitColumns until the user's own resize clears m_bAutoWidths; m_bFirstLayout and
 * m_bFitting keep the program's own resizing from counting as the user's. Selection changes that
 * must not raise an event by themselves run inside SelectQuietly, whose counter
 * OnTreeSelectionChanged checks before it fires.
 */
#include "controls/treectrl/CTreeDialog.h"

#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/treectrl/CArbolixCtrl.h"
#include "controls/treectrl/CSearchDialog.h"
#include "controls/treectrl/TreeImages.h"
#include "controls/treectrl/internal/ArbolixTree.h"
#include "uikit/ColumnWidths.h"
#include "uikit/WaitCursor.h"

using arbolix::ArbolixTree;

CTreeDialog::CTreeDialog(QWidget* parent) : QWidget(parent)
{
    m_pTree = new ArbolixTree(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTree);
    SetColumnCaptions({}, {}, {});
    for (int column = 1; column <= 3; ++column)
        m_pTree->setColumnWidth(column, 120);
    // sectionResized also comes for widths set in code, so both flags must be clear before a
    // resize counts as the user's and ends the automatic sharing.
    connect(m_pTree->header(), &QHeaderView::sectionResized, this, [this] {
        if (!m_bFitting && !m_bFirstLayout)
            m_bAutoWidths = false;
    });
    connect(m_pTree, &QTreeWidget::itemExpanded, this, [this] { FitColumnsIfShort(); });
    // Tips show once the host enables the tree.
    m_toolTip.Activate(false);
}

CTreeDialog::~CTreeDialog() = default;

QTreeWidget& CTreeDialog::GetTree()
{
    return *m_pTree;
}

const QTreeWidget& CTreeDialog::GetTree() const
{
    return *m_pTree;
}

QIcon CTreeDialog::GetImage(int index) const
{
    return arbolix::SharedTreeImage(index);
}

void CTreeDialog::SetColumnCaptions(const QString& modified, const QString& vectors, const QString& time)
{
    m_captions = {modified, vectors, time};
    m_pTree->setHeaderLabels({QString(), modified, vectors, time});
}

void CTreeDialog::ApplyFirstLayout(int clientWidth)
{
    // A width of zero or less leaves the layout pending, so a later call with a real width can
    // still do it.
    if (!m_bFirstLayout || clientWidth <= 0)
        return;
    m_bFirstLayout = false;
    m_nLayoutWidth = clientWidth;
    FitColumns();
}

void CTreeDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Widths set while a frame is drawn reach the scroll bars only after it: the columns made
    // at 120 pixels showed a sideways scroll bar for a moment. Shared here already, at the
    // width shown, the first frame's scroll bars follow them; the first drawing shares them
    // again with the width and rows it finds.
    if (m_bFirstLayout && width() > 0) {
        // m_bFirstLayout stays true here, so ApplyFirstLayout can still run afterwards and
        // FitColumnsIfShort waits for it.
        m_nLayoutWidth = width();
        FitColumns();
        m_pTree->UpdateScrollBars();
    }
}

void CTreeDialog::FitColumns()
{
    static constexpr int kPercent[] = {35, 25, 20, 20};
    // ApplyFirstLayout has already cleared m_bFirstLayout when it comes here, so without this flag
    // the first sharing would switch m_bAutoWidths off.
    m_bFitting = true;
    qx::ui::FitColumns(*m_pTree, m_nLayoutWidth, kPercent);
    m_bFitting = false;
}

void CTreeDialog::FitColumnsIfShort()
{
    if (m_bFirstLayout || !m_bAutoWidths)
        return;
    for (int column = 0; column < m_pTree->columnCount(); ++column) {
        // One column too narrow is enough to share all of them again, from the width kept in
        // m_nLayoutWidth.
        if (m_pTree->columnWidth(column) < qx::ui::NeededColumnWidth(*m_pTree, column)) {
            FitColumns();
            return;
        }
    }
}

void CTreeDialog::EnableTree(bool enable)
{
    m_pTree->setEnabled(enable);
    m_bEnabled = enable;
    m_toolTip.Activate(enable);
    if (!enable) {
        // Tool and m_tipRow go together: if the row stayed remembered, OnToolTip would find it
        // unchanged and not add its tool again.
        m_toolTip.DelTool(m_pTree->viewport());
        m_tipRow = QPersistentModelIndex();
    }
}

void CTreeDialog::Repaint()
{
    repaint();
    m_pTree->viewport()->repaint();
}

void CTreeDialog::Fire(qx::DispId id)
{
    if (m_sink)
        m_sink(id);
}

void CTreeDialog::SelectQuietly(const std::function<void()>& change)
{
    // A counter rather than a flag, so a nested call does not end the silence of the outer one.
    ++m_nQuiet;
    change();
    --m_nQuiet;
}

void CTreeDialog::OnTreeSelectionChanged()
{
    if (m_nQuiet > 0)
        return;
    m_bSelectionActive = true;
    Fire(ArbolixEvents::SelectionChanged);
}

void CTreeDialog::OnLeftClick(const QPoint& pos)
{
    bool ended = false;
    for (QTreeWidgetItem* row : m_pTree->VisibleRows()) {
        const QRect rect = m_pTree->RowRect(row);
        if (rect.contains(pos)) {
            m_bSelectionActive = true;
            ended = true;
            break;
        }
        if (pos.y() >= rect.top() && pos.y() <= rect.bottom() && rect.right() < pos.x()) {
            // Beside the row, right of its last column: the row is meant.
            m_pTree->setCurrentItem(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            ended = true;
            break;
        }
    }
    if (!ended) {
        // The clearing is silent and the event is sent by hand, once: a second click on empty
        // space finds m_bSelectionActive false and sends Click alone.
        SelectQuietly([this] { m_pTree->clearSelection(); });
        if (m_bSelectionActive) {
            m_bSelectionActive = false;
            Fire(ArbolixEvents::SelectionChanged);
        }
    }
    Fire(ArbolixEvents::Click);
}

void CTreeDialog::OnRightClick(QTreeWidgetItem* item)
{
    m_pTree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Fire(ArbolixEvents::RClick);
}

void CTreeDialog::OnHeaderClick(int column)
{
    TreeSortReverse(column);
    Fire(ArbolixEvents::Click);
}

bool CTreeDialog::OnToolTip(const QPoint& pos, const QPoint& globalPos)
{
    QWidget* viewport = m_pTree->viewport();
    if (!m_bEnabled) {
        m_toolTip.Pop();
        return true;
    }
    QTreeWidgetItem* row = m_pTree->itemAt(pos);
    const QPersistentModelIndex index = row ? QPersistentModelIndex(m_pTree->indexFromItem(row, 0)) : QPersistentModelIndex();
    // An invalid index stands for no row, so moving within one row, or within empty space, keeps
    // the tool as it is.
    if (index != m_tipRow) {
        m_toolTip.DelTool(viewport);
        if (row)
            m_toolTip.AddTool(viewport, row->text(0));
        m_tipRow = index;
    }
    if (row)
        m_toolTip.Update(viewport, globalPos);
    else
        m_toolTip.Pop();
    return true;
}

void CTreeDialog::SearchDialog()
{
    CSearchDialog dialog(*this);
    if (dialog.DoModal() != 1)
        return;
    {
        qx::ui::WaitCursor wait;
        // Both strings are references into dialog, which therefore has to outlive this call.
        OpenFound(dialog.GetFoundCategory(), dialog.GetFoundName());
    }
    // The flag is for the rest of the double-click, which comes with the events already
    // waiting; a click after those is the user's.
    if (m_bIgnoreNextClick)
        QTimer::singleShot(0, this, [this] { m_bIgnoreNextClick = false; });
}

#pragma once
#include <QTreeWidget>

class CTreeDialog;

namespace arbolix {

// Item data of the rows.
inline constexpr int kOrderRole = Qt::UserRole;      // a category's index
inline constexpr int kTypeRole = Qt::UserRole + 1;   // an item's type
inline constexpr int kStateRole = Qt::UserRole + 2;  // an item's state bits

// The multi-column tree of the tree dialog: extended selection, the current item as the
// caret row, clicks, keys, drags and tips reported to its dialog.
class ArbolixTree : public QTreeWidget {
public:
    explicit ArbolixTree(CTreeDialog& owner);

    // Every row as shown, top to bottom (collapsed categories hide their items).
    std::vector<QTreeWidgetItem*> VisibleRows() const;
    // The rectangle of a row across all columns, in viewport coordinates.
    QRect RowRect(const QTreeWidgetItem* item) const;
    // True when the point lies on the row's icon or label (column 0).
    bool HitsLabel(const QTreeWidgetItem* item, const QPoint& pos) const;
    // The scroll bars after a change of the column widths now, not after the next frame.
    void UpdateScrollBars() { updateGeometries(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool viewportEvent(QEvent* event) override;

private:
    CTreeDialog& m_owner;
};

}  // namespace arbolix

#pragma once
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <functional>
#include <vector>

#include "jobrix/FlexGrid.h"

namespace qx::jobrix::ui {

// The job grid as Qt shows it: the scrollable cells of the grid model; its fixed row and
// column are the table's headers.
class GridTableModel final : public QAbstractTableModel {
public:
    explicit GridTableModel(FlexGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Everything may have changed: the rows (a reset when their number changed), texts,
    // colours.
    void Refresh();
    // A grid cell's role data (row and column of the grid, fixed ones included).
    QVariant CellData(int row, int col, int role) const;

private:
    FlexGrid& m_grid;
    int m_rows;
};

// The grid window (`Editor`). It shows the model and only forwards input to it: a click moves
// the model's current cell (which raises LeaveCell before and EnterCell after), a click on a
// row number selects the line, a drag the lines or cells passed, the scroll bars set the first
// visible row and column (which raises Scroll). Sizes follow the model's twips.
class GridView final : public QTableView {
public:
    explicit GridView(FlexGrid& grid, QWidget* parent = nullptr);

    FlexGrid& Grid() { return m_grid; }
    int Dpi() const;
    // Brings the window in line with the model (texts, colours, sizes, scroll position,
    // whether it takes input); posted, so that many changes are shown once.
    void ScheduleSync();
    void SyncNow();

    // Where a grid cell lies, in pixels of this widget (headers included).
    QRect CellRectPx(int row, int col) const;
    // A position of this widget in twips relative to the grid's origin.
    QPointF ToTwips(QPoint px) const;
    // The grid cell at a position of this widget; false outside the cells and headers.
    bool CellAt(QPoint px, int& row, int& col) const;

    // The mouse moved over the grid: x and y in twips relative to it.
    std::function<void(double x, double y)> mouseMoved;

protected:
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;

private:
    class Header;
    class Delegate;
    class Corner;
    friend class Header;

    void Press(int row, int col, Qt::KeyboardModifiers modifiers);
    void DragTo(int row, int col);
    void HeaderPressed(Qt::Orientation orientation, int section);
    void HeaderDragged(Qt::Orientation orientation, int section);
    void ApplySizes();
    void MoveBy(int rows, int cols);

    FlexGrid& m_grid;
    GridTableModel* m_model;
    Header* m_rowHeader;
    Header* m_colHeader;
    Corner* m_corner;
    bool m_syncPending = false;
    bool m_syncing = false;
    bool m_dragging = false;
    std::vector<int> m_appliedWidths;
    std::vector<int> m_appliedHeights;
};

}  // namespace qx::jobrix::ui

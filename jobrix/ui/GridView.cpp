/*
 * Shows a FlexGrid in a Qt table view and turns mouse and keyboard input into calls on that grid.
 * The grid holds the texts, colours, current cell, selection and scroll position; the view keeps
 * no selection of its own. Input changes the grid, and SyncNow carries the grid's state back to
 * the model, section sizes and scroll bars, at once or queued through ScheduleSync. Grid indices
 * count the fixed row and column while Qt's model and header sections do not, so FixedRows or
 * FixedCols is added or subtracted at each crossing.
 */
#include "jobrix/ui/GridView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>

#include "jobrix/ui/Twips.h"
#include "uikit/QtText.h"

namespace qx::jobrix::ui {

namespace {

QColor ToQColor(const Rgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

// The grid control's alignment codes (0 left top ... 8 right bottom, 9 general).
Qt::Alignment ToQtAlignment(int code, const std::string& text) {
    // General alignment puts texts made of digits alone on the right and all others on the left:
    // "1234" goes right, while "-5", "1.5" and an empty text go left.
    if (code == 9) {
        const bool number = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    static constexpr Qt::Alignment kHorizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::Alignment kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // Keeps the two table lookups in range: 12 is treated as 8, and -1 as 0.
    code = std::clamp(code, 0, 8);
    // The codes run down each column of positions before moving to the next. For 7, 7 / 3 = 2
    // gives right and 7 % 3 = 1 gives the vertical centre.
    return kHorizontal[code / 3] | kVertical[code % 3];
}

constexpr int kTextInset = 3;  // pixels between a cell's edge and its text

// The colour of the fixed cells without one of their own, and of their lines.
const QColor kFixedBack(224, 224, 224);
const QColor kFixedLine(160, 160, 160);

// Paints a fixed cell (header row, row numbers, corner) as the grid control drew them.
void PaintFixedCell(QPainter& painter, const QRect& rect, const FlexGrid& grid, int row, int col) {
    // Paired with the restore at the end, so that pen and clip do not carry over into the next
    // section drawn with the same painter.
    painter.save();
    painter.fillRect(rect, grid.CellBackColor(row, col) ? ToQColor(*grid.CellBackColor(row, col)) : kFixedBack);
    painter.setPen(kFixedLine);
    // Right and bottom edges alone, so that neighbouring cells share one line instead of showing
    // two side by side.
    painter.drawLine(rect.topRight(), rect.bottomRight());
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    const std::string& text = grid.TextMatrix(row, col);
    if (!text.empty()) {
        painter.setPen(grid.CellForeColor(row, col) ? ToQColor(*grid.CellForeColor(row, col)) : QColor(Qt::black));
        // Row numbers follow the alignment of column 0. The header row, corner included, is drawn
        // left and vertically centred whatever its column's alignment.
        const Qt::Alignment alignment =
            col == 0 && row > 0 ? ToQtAlignment(grid.ColAlignment(0), text) : Qt::AlignLeft | Qt::AlignVCenter;
        painter.setClipRect(rect);
        painter.drawText(rect.adjusted(kTextInset, 0, -kTextInset, 0), static_cast<int>(alignment),
                         qx::ui::ToQString(text));
    }
    painter.restore();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
GridTableModel::GridTableModel(FlexGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), m_grid(grid), m_rows(grid.Rows()) {}

// Answers from m_rows, the count last announced to Qt, and not from the grid's present count. Qt
// requires a changed count to be announced, which Refresh does with a reset. A valid parent gives
// 0 because a table's cells have no children.
int GridTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows - m_grid.FixedRows();
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid.Cols() - m_grid.FixedCols();
}

// Takes grid indices, fixed cells included, and serves both data and headerData. An empty QVariant
// leaves the choice to Qt's default.
QVariant GridTableModel::CellData(int row, int col, int role) const {
    // Between a change of the grid and the next Refresh, Qt may still ask for rows that are gone:
    // with m_rows at 10 and the grid already at 8, the last ones end here.
    if (row < 0 || row >= m_grid.Rows() || col < 0 || col >= m_grid.Cols()) return {};
    switch (role) {
        case Qt::DisplayRole: return qx::ui::ToQString(m_grid.TextMatrix(row, col));
        case Qt::BackgroundRole:
            if (const auto colour = m_grid.CellBackColor(row, col)) return ToQColor(*colour);
            return {};
        case Qt::ForegroundRole:
            if (const auto colour = m_grid.CellForeColor(row, col)) return ToQColor(*colour);
            return {};
        case Qt::TextAlignmentRole:
            return static_cast<int>(ToQtAlignment(m_grid.ColAlignment(col), m_grid.TextMatrix(row, col)));
        default: return {};
    }
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // With one fixed row and one fixed column, model cell (0, 0) is grid cell (1, 1).
    return CellData(index.row() + m_grid.FixedRows(), index.column() + m_grid.FixedCols(), role);
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) return CellData(0, section + m_grid.FixedCols(), role);
    return CellData(section + m_grid.FixedRows(), 0, role);
}

// A changed row count resets the model, which makes the views rebuild their sections. With the
// same count, change signals over the whole range suffice and the sections stay as they are.
void GridTableModel::Refresh() {
    if (m_rows != m_grid.Rows()) {
        beginResetModel();
        m_rows = m_grid.Rows();
        endResetModel();
        return;
    }
    // With no scrollable cells there is no valid index to name in the signal.
    if (rowCount() > 0 && columnCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    Q_EMIT headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// ---------------------------------------------------------------------------------------------
// The fixed row and column: painted from the model, input forwarded as the grid takes it.
class GridView::Header final : public QHeaderView {
public:
    // Section sizes come from the grid through ApplySizes, so the user cannot drag them. The
    // minimum of 0 lets narrow columns keep their width where the style would widen them.
    Header(Qt::Orientation orientation, GridView& view) : QHeaderView(orientation, &view), m_view(view) {
        setSectionsClickable(false);
        setHighlightSections(false);
        setMinimumSectionSize(0);
        setSectionResizeMode(QHeaderView::Fixed);
        setMouseTracking(true);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int section) const override {
        const FlexGrid& grid = m_view.m_grid;
        const int row = orientation() == Qt::Horizontal ? 0 : section + grid.FixedRows();
        const int col = orientation() == Qt::Horizontal ? section + grid.FixedCols() : 0;
        // A section can outlive its grid row or column until the next sync; it is then left
        // unpainted.
        if (row < grid.Rows() && col < grid.Cols()) PaintFixedCell(*painter, rect, grid, row, col);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const int section = logicalIndexAt(event->position().toPoint());
        if (section >= 0) m_view.HeaderPressed(orientation(), section);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Converted to the view's coordinates, which CellAt and ToTwips expect.
        const QPoint at = mapTo(&m_view, event->position().toPoint());
        int row = -1, col = -1;
        m_view.CellAt(at, row, col);
        // Set before the callback, so that the grid already holds the cell under the pointer, or
        // -1, -1 outside the cells, when mouseMoved runs.
        m_view.m_grid.SetMouseCell(row, col);
        if (m_view.mouseMoved) {
            const QPointF twips = m_view.ToTwips(at);
            m_view.mouseMoved(twips.x(), twips.y());
        }
        if (event->buttons() & Qt::LeftButton) {
            const int section = logicalIndexAt(event->position().toPoint());
            // Beyond the last section the index is -1, and the selection stays as it was.
            if (section >= 0) m_view.HeaderDragged(orientation(), section);
        }
    }
    // Empty, as is the double click below, so that QHeaderView's own handling does not run.
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    bool viewportEvent(QEvent* event) override {
        // The text is read from the grid when the tip is due. An empty one also hides a tip still
        // on display, and returning true keeps the base class from showing its own.
        if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = qx::ui::ToQString(m_view.m_grid.ToolTipText());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QHeaderView::viewportEvent(event);
    }

private:
    GridView& m_view;
};

// The corner cell (0, 0).
class GridView::Corner final : public QWidget {
public:
    explicit Corner(GridView& view) : QWidget(&view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PaintFixedCell(painter, rect(), m_view.m_grid, 0, 0);
    }

private:
    GridView& m_view;
};

// The scrollable cells: back colour, text in its colour and alignment, the selection, the
// current cell's frame.
class GridView::Delegate final : public QStyledItemDelegate {
public:
    explicit Delegate(GridView& view) : QStyledItemDelegate(&view), m_view(view) {}

    // Draws the whole cell without calling the base class, so neither the style's selection nor
    // its focus mark appears.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const FlexGrid& grid = m_view.m_grid;
        const int row = index.row() + grid.FixedRows(), col = index.column() + grid.FixedCols();
        QColor back = grid.CellBackColor(row, col) ? ToQColor(*grid.CellBackColor(row, col)) : QColor(Qt::white);
        QColor fore = grid.CellForeColor(row, col) ? ToQColor(*grid.CellForeColor(row, col)) : QColor(Qt::black);
        // RowSel and ColSel may lie before Row and Col when the selection was drawn upwards or to
        // the left: Row 5 with RowSel 2 covers rows 2 to 5.
        const int top = std::min(grid.Row(), grid.RowSel()), bottom = std::max(grid.Row(), grid.RowSel());
        const int left = std::min(grid.Col(), grid.ColSel()), right = std::max(grid.Col(), grid.ColSel());
        const bool current = row == grid.Row() && col == grid.Col();
        const bool range = top != bottom || left != right;
        // The current cell keeps its own colours within a range, so it stands out from the
        // highlighted rest. A selection of one cell is no range and shows no highlight.
        if (range && !current && row >= top && row <= bottom && col >= left && col <= right) {
            // Taken from the active palette group, so the range looks the same when the window
            // loses focus.
            back = option.palette.color(QPalette::Active, QPalette::Highlight);
            fore = option.palette.color(QPalette::Active, QPalette::HighlightedText);
        }
        painter->save();
        painter->fillRect(option.rect, back);
        const std::string& text = grid.TextMatrix(row, col);
        if (!text.empty()) {
            painter->setPen(fore);
            painter->setClipRect(option.rect);
            painter->drawText(option.rect.adjusted(kTextInset, 0, -kTextInset, 0),
                              static_cast<int>(ToQtAlignment(grid.ColAlignment(col), text)), qx::ui::ToQString(text));
        }
        if (current && m_view.hasFocus()) {
            QPen pen(QColor(Qt::black), 1, Qt::DotLine);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's
            // width. In a cell 100 pixels wide the adjusted width is 97 and the frame fills pixels
            // 1 to 98, leaving one free on either side.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }

private:
    GridView& m_view;
};

// ---------------------------------------------------------------------------------------------
GridView::GridView(FlexGrid& grid, QWidget* parent)
    : QTableView(parent),
      m_grid(grid),
      m_model(new GridTableModel(grid, this)),
      m_rowHeader(new Header(Qt::Vertical, *this)),
      m_colHeader(new Header(Qt::Horizontal, *this)),
      m_corner(new Corner(*this)) {
    setObjectName(QStringLiteral("Editor"));
    setModel(m_model);
    setVerticalHeader(m_rowHeader);
    setHorizontalHeader(m_colHeader);
    setItemDelegate(new Delegate(*this));
    // Qt's own selection is off because the range lives in the grid and is painted by the
    // delegate.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The Corner widget takes the place of Qt's corner button.
    setCornerButtonEnabled(false);
    setWordWrap(false);
    // Leaves the Tab key to move the focus between widgets.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setGridStyle(Qt::SolidLine);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    setPalette(colours);
    // Passes the user's scrolling on to the grid; with one fixed row, bar value 0 means TopRow 1.
    // While SyncNow sets the bars itself, m_syncing keeps those values from being sent back.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncing) m_grid.SetTopRow(value + m_grid.FixedRows());
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_syncing) m_grid.SetLeftCol(value + m_grid.FixedCols());
    });
    // A reset rebuilds the header sections, so the sizes remembered as applied no longer hold.
    // Clearing them makes ApplySizes set them all again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_appliedWidths.clear();
        m_appliedHeights.clear();
    });
    // Comes last because it uses the model, both headers and the corner.
    SyncNow();
}

int GridView::Dpi() const { return logicalDpiY(); }

// Several grid changes handled in one go lead to a single sync: the first queues it, and the
// others find m_syncPending set and return.
void GridView::ScheduleSync() {
    if (m_syncPending) return;
    m_syncPending = true;
    // Bound to this view, so the queued call is dropped if the view is destroyed first.
    QMetaObject::invokeMethod(this, [this] { SyncNow(); }, Qt::QueuedConnection);
}

void GridView::SyncNow() {
    // Cleared before the work, so that a change arriving during the sync can queue another one.
    m_syncPending = false;
    m_syncing = true;
    // The order matters: Refresh settles the number of sections, ApplySizes sizes them, and
    // updateGeometries derives the scroll ranges from both.
    m_model->Refresh();
    ApplySizes();
    updateGeometries();
    setEnabled(m_grid.Enabled());
    // A scroll bar limits values to its range, so the range must be up to date by now or the
    // position would be cut short.
    verticalScrollBar()->setValue(m_grid.TopRow() - m_grid.FixedRows());
    horizontalScrollBar()->setValue(m_grid.LeftCol() - m_grid.FixedCols());
    viewport()->update();
    m_rowHeader->viewport()->update();
    m_colHeader->viewport()->update();
    m_corner->update();
    m_syncing = false;
}

// Column widths from the running sums of the twips, so that rounding never adds up.
void GridView::ApplySizes() {
    const int dpi = Dpi();
    const int cols = m_grid.Cols();
    std::vector<int> widths(static_cast<std::size_t>(cols));
    double sum = 0;
    int previous = 0;
    for (int col = 0; col < cols; ++col) {
        // At 96 dpi a pixel is 15 twips. Three columns of 100 twips end at 300 twips, exactly 20
        // pixels, so their widths add up to 20 however the edges between them were rounded.
        sum += m_grid.ColWidth(col);
        const int edge = TwipsToPx(sum, dpi);
        widths[static_cast<std::size_t>(col)] = edge - previous;
        previous = edge;
    }
    // Column 0 is the row header itself and row 0 the column header, so their sizes go to the
    // header widgets and not to a section.
    m_rowHeader->setFixedWidth(widths[0]);
    m_colHeader->setFixedHeight(TwipsToPx(m_grid.RowHeight(0), dpi));
    // No real size is -1, so after a change of the column count none of the sections is taken as
    // already set.
    if (m_appliedWidths.size() != widths.size()) m_appliedWidths.assign(widths.size(), -1);
    for (int col = m_grid.FixedCols(); col < cols; ++col) {
        const int width = widths[static_cast<std::size_t>(col)];
        int& applied = m_appliedWidths[static_cast<std::size_t>(col)];
        if (applied == width) continue;
        applied = width;
        const int section = col - m_grid.FixedCols();
        // A width of 0 hides the column; the section then keeps its old size until a positive
        // width arrives.
        m_colHeader->setSectionHidden(section, width == 0);
        if (width > 0) m_colHeader->resizeSection(section, width);
    }
    const int rows = m_grid.Rows();
    if (m_appliedHeights.size() != static_cast<std::size_t>(rows)) m_appliedHeights.assign(static_cast<std::size_t>(rows), -1);
    for (int row = m_grid.FixedRows(); row < rows; ++row) {
        // Rounded row by row, unlike the columns, so rows of equal twips come out equally high.
        const int height = TwipsToPx(m_grid.RowHeight(row), dpi);
        int& applied = m_appliedHeights[static_cast<std::size_t>(row)];
        if (applied == height) continue;
        applied = height;
        const int section = row - m_grid.FixedRows();
        m_rowHeader->setSectionHidden(section, height == 0);
        if (height > 0) m_rowHeader->resizeSection(section, height);
    }
}

// The base class places the headers first, since the corner takes its size from them. Raising it
// keeps it above both.
void GridView::updateGeometries() {
    QTableView::updateGeometries();
    const int frame = frameWidth();
    m_corner->setGeometry(frame, frame, m_rowHeader->width(), m_colHeader->height());
    m_corner->raise();
}

// Gives the cell in the view's own coordinates, frame and headers included. Header sections count
// from the viewport, whose origin is added: with a frame of 1 and a row header of 40, a column at
// 100 starts at 141. Hidden rows and columns give a size of 0, and cells scrolled away lie partly
// or wholly outside the viewport.
QRect GridView::CellRectPx(int row, int col) const {
    const QPoint origin = viewport()->pos();
    int x = 0, width = 0, y = 0, height = 0;
    if (col < m_grid.FixedCols()) {
        x = frameWidth();
        width = m_rowHeader->width();
    } else {
        const int section = col - m_grid.FixedCols();
        x = origin.x() + m_colHeader->sectionViewportPosition(section);
        width = m_colHeader->isSectionHidden(section) ? 0 : m_colHeader->sectionSize(section);
    }
    if (row < m_grid.FixedRows()) {
        y = frameWidth();
        height = m_colHeader->height();
    } else {
        const int section = row - m_grid.FixedRows();
        y = origin.y() + m_rowHeader->sectionViewportPosition(section);
        height = m_rowHeader->isSectionHidden(section) ? 0 : m_rowHeader->sectionSize(section);
    }
    return QRect(x, y, width, height);
}

QPointF GridView::ToTwips(QPoint px) const {
    // Measured from inside the frame: with a frame of 1, pixel 16 becomes 15, which is 225 twips
    // at 96 dpi.
    const QPoint at = px - QPoint(frameWidth(), frameWidth());
    return QPointF(PxToTwips(at.x(), Dpi()), PxToTwips(at.y(), Dpi()));
}

// Takes view coordinates, as CellRectPx returns them. A point beside the cells but within a header
// strip gets index 0 on that axis, and the other axis is looked up in the header's sections.
// Outside the cells both results are -1.
bool GridView::CellAt(QPoint px, int& row, int& col) const {
    const QRect cells = viewport()->geometry();
    const int frame = frameWidth();
    const bool inRowHeader = px.x() >= frame && px.x() < cells.left();
    const bool inColHeader = px.y() >= frame && px.y() < cells.top();
    if (inRowHeader && inColHeader) {
        row = col = 0;
        return true;
    }
    row = inColHeader ? 0 : m_rowHeader->logicalIndexAt(px.y() - cells.top());
    col = inRowHeader ? 0 : m_colHeader->logicalIndexAt(px.x() - cells.left());
    // Tested before the fixed counts are added: -1 plus one fixed row would otherwise pass for
    // header row 0.
    if ((!inColHeader && row < 0) || (!inRowHeader && col < 0)) {
        row = col = -1;
        return false;
    }
    if (!inColHeader) row += m_grid.FixedRows();
    if (!inRowHeader) col += m_grid.FixedCols();
    return true;
}

bool GridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = qx::ui::ToQString(m_grid.ToolTipText());
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QTableView::viewportEvent(event);
}

// With Shift the current cell stays as the anchor and the range is drawn to the pressed cell;
// without it the pressed cell becomes current. Either way a drag may follow from there.
void GridView::Press(int row, int col, Qt::KeyboardModifiers modifiers) {
    if (!m_grid.Enabled()) return;
    m_grid.SetMouseCell(row, col);
    if (modifiers & Qt::ShiftModifier)
        m_grid.SetSelection(m_grid.Row(), m_grid.Col(), row, col);
    else
        m_grid.SetRowCol(row, col);
    m_dragging = true;
}

void GridView::DragTo(int row, int col) {
    if (!m_dragging || !m_grid.Enabled()) return;
    // The pointer moves many times within one cell; the grid is told when the end cell changes.
    if (row == m_grid.RowSel() && col == m_grid.ColSel()) return;
    m_grid.SetSelection(m_grid.Row(), m_grid.Col(), row, col);
}

void GridView::HeaderPressed(Qt::Orientation orientation, int section) {
    if (!m_grid.Enabled()) return;
    setFocus();
    if (orientation == Qt::Vertical) {
        // A row number selects the whole line.
        const int row = section + m_grid.FixedRows();
        m_grid.SetMouseCell(row, 0);
        // The current cell becomes the first scrollable cell of the row, and the range runs to the
        // last column.
        m_grid.SetSelection(row, m_grid.FixedCols(), row, m_grid.Cols() - 1);
    } else {
        const int col = section + m_grid.FixedCols();
        m_grid.SetMouseCell(0, col);
        m_grid.SetSelection(m_grid.FixedRows(), col, m_grid.Rows() - 1, col);
    }
    m_dragging = true;
}

void GridView::HeaderDragged(Qt::Orientation orientation, int section) {
    if (!m_dragging || !m_grid.Enabled()) return;
    if (orientation == Qt::Vertical) {
        const int row = section + m_grid.FixedRows();
        // The row pressed first stays the anchor: a press on row 3 dragged to row 6 selects rows 3
        // to 6 over their full width.
        if (row != m_grid.RowSel()) m_grid.SetSelection(m_grid.Row(), m_grid.Col(), row, m_grid.Cols() - 1);
    } else {
        const int col = section + m_grid.FixedCols();
        if (col != m_grid.ColSel()) m_grid.SetSelection(m_grid.Row(), m_grid.Col(), m_grid.Rows() - 1, col);
    }
}

void GridView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus();
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click beside the cells takes the focus but leaves the current cell and the selection
    // alone.
    if (!index.isValid()) return;
    Press(index.row() + m_grid.FixedRows(), index.column() + m_grid.FixedCols(), event->modifiers());
}

void GridView::mouseMoveEvent(QMouseEvent* event) {
    // The event counts from the viewport, while CellAt and ToTwips count from the view's edge.
    const QPoint at = event->position().toPoint() + viewport()->pos();
    int row = -1, col = -1;
    CellAt(at, row, col);
    m_grid.SetMouseCell(row, col);
    if (mouseMoved) {
        const QPointF twips = ToTwips(at);
        mouseMoved(twips.x(), twips.y());
    }
    // Over the fixed cells, or outside the cells with -1, the selection keeps its last end.
    if ((event->buttons() & Qt::LeftButton) && row >= m_grid.FixedRows() && col >= m_grid.FixedCols()) DragTo(row, col);
}

void GridView::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

// Qt sends this in place of the second press, so two quick clicks on different modifiers or cells
// are both taken as presses.
void GridView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Arrow keys move the current cell; beyond the visible rows the grid scrolls first, so that
// the scroll's own move of the current cell takes it there.
void GridView::MoveBy(int rows, int cols) {
    if (!m_grid.Enabled()) return;
    // Stops at the first scrollable row and at the last one, so a page move near an end goes as
    // far as it can.
    const int row = std::clamp(m_grid.Row() + rows, m_grid.FixedRows(), m_grid.Rows() - 1);
    int col = m_grid.Col();
    // Hidden columns are passed over.
    for (int next = col + cols; cols != 0 && next >= m_grid.FixedCols() && next < m_grid.Cols(); next += cols) {
        // A width of 0 marks a hidden column: going right from 3 with 4 hidden lands on 5. If no
        // visible column follows in that direction, the column stays.
        if (m_grid.ColWidth(next) > 0) {
            col = next;
            break;
        }
    }
    // rowAt gives -1 when the rows end above the viewport's lower edge; the last row then counts
    // as the bottom.
    const int lastVisible = rowAt(viewport()->height() - 1);
    const int bottom = lastVisible < 0 ? m_grid.Rows() - 1 : lastVisible + m_grid.FixedRows();
    // Scrolls just far enough: with rows 1 to 10 in view, a move to row 13 sets the top row to 1 +
    // (13 - 10) = 4.
    if (row < m_grid.TopRow())
        m_grid.SetTopRow(row);
    else if (row > bottom)
        m_grid.SetTopRow(m_grid.TopRow() + (row - bottom));
    // Compared with the grid after the scroll, which may already have moved the current cell.
    if (row != m_grid.Row() || col != m_grid.Col()) m_grid.SetRowCol(row, col);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // One row less than fits, so that a row of the old page stays in sight: 400 pixels at 20 a row
    // give 19. The inner limit prevents a division by zero, and the outer one makes the step at
    // least one row.
    const int page = std::max(1, viewport()->height() / std::max(1, m_rowHeader->defaultSectionSize()) - 1);
    switch (event->key()) {
        case Qt::Key_Up: MoveBy(-1, 0); break;
        case Qt::Key_Down: MoveBy(1, 0); break;
        case Qt::Key_Left: MoveBy(0, -1); break;
        case Qt::Key_Right: MoveBy(0, 1); break;
        case Qt::Key_PageUp: MoveBy(-page, 0); break;
        case Qt::Key_PageDown: MoveBy(page, 0); break;
        // Other keys go on to the parent widget; QTableView's own key handling is not called.
        default: event->ignore(); return;
    }
    event->accept();
}

}  // namespace qx::jobrix::ui

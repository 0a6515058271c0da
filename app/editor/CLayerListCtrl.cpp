/*
 * Keeps a record of colours, check state and editability for the cells of each inserted row, and
 * draws and edits cells from it. A row's first item carries a key into the record map; Row and
 * Cell resolve it, and the accessors, the painting and the editing go through them. The delegate
 * passes painting to PaintCell and falls back to Qt's drawing where no record exists. One line
 * editor at a time lies over a cell: BeginEdit opens it, and Return, Escape, a click or scrolling
 * closes it through EndEdit, which reports a changed text to the handler but leaves the cell's
 * text alone.
 */
#include "app/editor/CLayerListCtrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "uikit/QtText.h"

using qx::ui::COLORREF;

namespace {

// The row's key into the control's cell records (the base keeps item data in UserRole).
constexpr int kCellKeyRole = Qt::UserRole + 7;

COLORREF ToColorRef(const QColor& c) { return qx::ui::RGB(c.red(), c.green(), c.blue()); }
QColor ToQColor(COLORREF c) { return QColor(qx::ui::GetRValue(c), qx::ui::GetGValue(c), qx::ui::GetBValue(c)); }

// Hands every cell of a row with records to the control's own drawing.
class CellDelegate final : public QStyledItemDelegate {
public:
    explicit CellDelegate(CLayerListCtrl& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // PaintCell returns false before it touches the painter, so the default drawing starts
        // from an unchanged state.
        if (!m_grid.PaintCell(*painter, option.rect, index.row(), index.column(), selected))
            QStyledItemDelegate::paint(painter, option, index);
    }

private:
    CLayerListCtrl& m_grid;
};

}  // namespace

CLayerListCtrl::CLayerListCtrl(QWidget* parent, int id) : ListCtrlBase(parent), m_nId(id)
{
    const QPalette p = palette();
    // These colours are copied once. InsertRow takes its defaults from them, and PaintCell uses
    // them for the selection and the disabled mark.
    m_crGrayText = ToColorRef(p.color(QPalette::Disabled, QPalette::Text));
    m_crWindow = ToColorRef(p.color(QPalette::Base));
    m_crWindowText = ToColorRef(p.color(QPalette::Text));
    m_crButtonFace = ToColorRef(p.color(QPalette::Button));
    m_crHighlight = ToColorRef(p.color(QPalette::Highlight));
    m_crHighlightText = ToColorRef(p.color(QPalette::HighlightedText));
    setItemDelegate(new CellDelegate(*this));
    // Scrolling ends an open edit and keeps its text.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CommitEdit(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { CommitEdit(); });
}

CLayerListCtrl::~CLayerListCtrl()
{
    // The editor is a child of the viewport and is destroyed by the base class, after this class's
    // part has gone, so its events must stop coming here first.
    if (m_pEdit)
        m_pEdit->removeEventFilter(this);
    m_onEndEdit = nullptr;
}

// Looks records up by the key stored in the row's first item, not by row index, so they stay with
// their item if its index shifts. An item without a key yields 0, which matches nothing because
// keys start at 1.
std::vector<CLayerListCtrl::CellData>* CLayerListCtrl::Row(int row) const
{
    const QTableWidgetItem* first = row >= 0 && row < rowCount() ? item(row, 0) : nullptr;
    if (first == nullptr)
        return nullptr;
    auto it = m_cells.find(first->data(kCellKeyRole).toInt());
    return it == m_cells.end() ? nullptr : it->second.get();
}

// The number of records is fixed when the row is inserted: a column added afterwards has none and
// gives null, as a bad index does.
const CLayerListCtrl::CellData* CLayerListCtrl::Cell(int row, int column) const
{
    std::vector<CellData>* cells = Row(row);
    if (cells == nullptr || column < 0 || static_cast<std::size_t>(column) >= cells->size())
        return nullptr;
    return &(*cells)[static_cast<std::size_t>(column)];
}

CLayerListCtrl::CellData* CLayerListCtrl::Cell(int row, int column)
{
    return const_cast<CellData*>(static_cast<const CLayerListCtrl*>(this)->Cell(row, column));
}

int CLayerListCtrl::InsertRow(const qx::appui::LvItemW& record)
{
    if (record.iItem < 0)
        return -1;
    const int row = InsertItem(record);
    if (row < 0)
        return row;
    CellData defaults;
    defaults.crText = m_crWindowText;
    defaults.crBack = m_crWindow;
    // At least one record is made even without columns, because the next line writes the layer id
    // into the first.
    auto cells = std::make_unique<std::vector<CellData>>(static_cast<std::size_t>(std::max(1, columnCount())), defaults);
    (*cells)[0].nUserValue = static_cast<int>(record.lParam);
    // The key is stored in the item of column 0, so that item has to exist.
    if (item(row, 0) == nullptr)
        setItem(row, 0, new QTableWidgetItem);
    // The counter keeps rising, also across DeleteAllRows, so a new row does not pick up the key
    // of an earlier one.
    const int key = m_nNextKey++;
    item(row, 0)->setData(kCellKeyRole, key);
    m_cells[key] = std::move(cells);
    return row;
}

void CLayerListCtrl::DeleteAllRows()
{
    // Closing without keeping comes first, so the handler is not told about a row that is about to
    // vanish.
    EndEdit(false);
    DeleteAllItems();
    m_cells.clear();
}

int CLayerListCtrl::GetLayerId(int row) const
{
    const CellData* cell = Cell(row, 0);
    // 0 is also the answer for a row without records, so it cannot be told apart from a stored id
    // of 0.
    return cell != nullptr ? cell->nUserValue : 0;
}

bool CLayerListCtrl::SetLayerId(int row, int id)
{
    CellData* cell = Cell(row, 0);
    if (cell == nullptr)
        return false;
    cell->nUserValue = id;
    return true;
}

void CLayerListCtrl::SetCellText(int row, int column, const std::string& utf8)
{
    SetItemText(row, column, qx::ui::ToQString(utf8));
    InvalidateCell(row, column);
}

bool CLayerListCtrl::SetCellValue(int row, int column, int check, COLORREF back)
{
    CellData* cell = Cell(row, column);
    if (cell == nullptr)
        return false;
    cell->nCheck = check;
    // CLR_INVALID changes the check value and leaves the background as it was.
    if (back != qx::ui::CLR_INVALID)
        cell->crBack = back;
    InvalidateCell(row, column);
    return true;
}

int CLayerListCtrl::GetCellCheck(int row, int column) const
{
    const CellData* cell = Cell(row, column);
    // The -1 for a missing cell is the same value that marks a text cell.
    return cell != nullptr ? cell->nCheck : -1;
}

bool CLayerListCtrl::SetCellBackColor(int row, int column, COLORREF colour)
{
    CellData* cell = Cell(row, column);
    if (cell == nullptr)
        return false;
    cell->crBack = colour;
    InvalidateCell(row, column);
    return true;
}

COLORREF CLayerListCtrl::GetCellBackColor(int row, int column) const
{
    const CellData* cell = Cell(row, column);
    return cell != nullptr ? cell->crBack : 0;
}

bool CLayerListCtrl::SetCellEditable(int row, int column, int flag)
{
    CellData* cell = Cell(row, column);
    if (cell == nullptr)
        return false;
    cell->bEditable = static_cast<unsigned char>(flag & 0xFF);
    return true;
}

int CLayerListCtrl::IsCellEditable(int row, int column) const
{
    const CellData* cell = Cell(row, column);
    return cell != nullptr ? cell->bEditable : 0;
}

bool CLayerListCtrl::SetCellEnabled(int row, int column, int enabled)
{
    CellData* cell = Cell(row, column);
    if (cell == nullptr)
        return false;
    cell->nEnabled = enabled;
    InvalidateCell(row, column);
    return true;
}

// Gives the drawing area inside the cell, one pixel less at the left and bottom; column 0 ends
// where column 1 begins. A cell at left 100, top 40, 80 wide and 20 high becomes left 101, top 40,
// 79 by 19. On a bad index rect is untouched.
bool CLayerListCtrl::GetCellRect(int row, int column, int code, QRect& rect) const
{
    (void)code;
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return false;
    rect = visualRect(model()->index(row, column));
    if (column == 0 && columnCount() > 1)
        rect.setRight(columnViewportPosition(1) - 1);
    rect.setBottom(rect.bottom() - 1);
    rect.setLeft(rect.left() + 1);
    return true;
}

// A negative column repaints the whole row; a column past the last does nothing.
void CLayerListCtrl::InvalidateCell(int row, int column)
{
    if (row < 0 || row >= rowCount())
        return;
    if (column < 0) {
        for (int c = 0; c < columnCount(); ++c)
            viewport()->update(visualRect(model()->index(row, c)));
        return;
    }
    if (column < columnCount())
        viewport()->update(visualRect(model()->index(row, column)));
}

bool CLayerListCtrl::BeginEdit(int row, int column)
{
    // A cell without a record counts as not editable, so bad indices end here too.
    if (!IsCellEditable(row, column))
        return false;
    QRect rect;
    GetCellRect(row, column, kBounds, rect);
    rect.adjust(0, -4, 0, 1);
    // EndEdit merely hides the editor, so the previous one is deleted here. If it is still open
    // its text goes unreported; call CommitEdit first where that text matters.
    if (m_pEdit) {
        m_pEdit->removeEventFilter(this);
        delete m_pEdit;
    }
    m_pEdit = new QLineEdit(viewport());
    // Digits only.
    m_pEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pEdit));
    m_pEdit->setFont(font());
    m_pEdit->setFrame(true);
    m_pEdit->setGeometry(rect);
    m_pEdit->setText(GetItemText(row, column));
    m_pEdit->selectAll();
    m_pEdit->installEventFilter(this);
    m_pEdit->show();
    m_pEdit->setFocus();
    m_bEditing = 1;
    m_nEditRow = row;
    m_nEditColumn = column;
    return true;
}

void CLayerListCtrl::EndEdit(bool keep)
{
    if (!m_bEditing || !m_pEdit)
        return;
    // Text and position are copied now because the members are reset before the handler is called.
    const QString typed = m_pEdit->text();
    const int row = m_nEditRow, column = m_nEditColumn;
    // Closed first: hiding the editor may scroll the grid (which ends an edit) and the
    // handler may start another edit.
    m_bEditing = 0;
    m_nEditRow = m_nEditColumn = -1;
    m_pEdit->hide();
    // The typed text is compared with what the cell still shows. Writing it into the cell is left
    // to the handler.
    if (keep && typed != GetItemText(row, column) && m_onEndEdit) {
        EndEditInfo info;
        info.window = this;
        info.id = m_nId;
        info.row = row;
        info.column = column;
        info.text = typed.toStdString();
        // The length counts UTF-8 bytes, not characters.
        info.length = static_cast<int>(info.text.size());
        m_onEndEdit(info);
    }
}

bool CLayerListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Escape are consumed here; passed on, they could reach a surrounding QDialog and
    // trigger its default button or close it.
    if (watched == m_pEdit && m_bEditing && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            EndEdit(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            EndEdit(false);
            return true;
        }
    }
    return ListCtrlBase::eventFilter(watched, event);
}

void CLayerListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The open edit is committed before the base class handles the press and may move the
    // selection.
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        CommitEdit();
    ListCtrlBase::mousePressEvent(event);
}

bool CLayerListCtrl::PaintCell(QPainter& painter, const QRect& area, int row, int column, bool selected) const
{
    const CellData* cell = Cell(row, column);
    if (cell == nullptr)
        return false;
    COLORREF text = cell->crText, back = cell->crBack;
    // Column 0 of the selected row shows the selection.
    if (column == 0 && selected) {
        // While the in-place editor has the focus the grid itself does not, so the selected row
        // then takes the second branch or keeps its own colours.
        if (hasFocus()) {
            text = m_crHighlightText;
            back = m_crHighlight;
        } else if (IsShowSelAlways()) {
            text = m_crWindowText;
            back = m_crButtonFace;
        }
    }
    QRect rect;
    if (!GetCellRect(row, column, kBounds, rect))
        rect = area;
    painter.save();
    painter.fillRect(area, ToQColor(back));
    const QString label = GetItemText(row, column);
    if (cell->nCheck == -1) {
        if (!label.isEmpty()) {
            painter.setPen(ToQColor(text));
            painter.drawText(rect, (column == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter | Qt::TextSingleLine,
                             label);
        }
        painter.restore();
        return true;
    }
    // The box is as high as the cell area less one pixel. For an area 79 by 19 the side is 18:
    // with a label it starts 9 pixels from the left, without one at 39 - 9 - 1 = 29, about the
    // middle.
    const int side = rect.height() - 1;
    QRect box(rect.left() + 9, rect.top(), side, side);
    if (label.isEmpty())
        box.moveLeft(rect.left() + rect.width() / 2 - side / 2 - 1);
    painter.fillRect(box, ToQColor(back));
    // The square's frame in a grey that no mark uses.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    // Moves the left edge alone, which shifts the mark one pixel right and leaves the label's
    // start unchanged.
    box.setLeft(box.left() + 1);
    // Any value other than 1 and -1 leaves the box empty.
    if (cell->nCheck == 1) {
        painter.setPen(QPen(ToQColor(cell->nEnabled != 0 ? qx::ui::RGB(0, 0, 0) : m_crGrayText), 1));
        // The mark has a fixed size whatever the box's side. From x0 the strokes step down and
        // left to their lowest at x0 - 4, then up again to x0 - 6.
        const int x0 = box.left() + 9, y0 = box.top() + 3;
        // Seven strokes of three pixels each.
        for (int i = 0; i <= 3; ++i)
            painter.drawLine(x0 - i, y0 + i, x0 - i, y0 + i + 2);
        for (int j = 0; j <= 2; ++j)
            painter.drawLine(x0 - 4 - j, y0 + 4 - j, x0 - 4 - j, y0 + 6 - j);
    }
    if (!label.isEmpty()) {
        QRect textRect = rect;
        textRect.setLeft(box.right() + 4);
        painter.setPen(ToQColor(text));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    }
    painter.restore();
    return true;
}

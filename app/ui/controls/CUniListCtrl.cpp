/*
 * Paints the cells of a list control in the control's own code instead of Qt's item style. The
 * delegate turns Qt's paint request into a row, a selection state, a rectangle and a device
 * context with the widget's font, and passes them with the column to DrawSubItem. That method
 * picks the colours from members filled in the constructor, clears the cell, and draws the
 * background and then the text.
 */
#include "app/ui/controls/CUniListCtrl.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include "core/persist/Utf.h"
#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

using namespace qx::appui;

namespace {

// Hands each cell to the control's drawing.
class CellDelegate final : public QStyledItemDelegate {
public:
    using Draw = std::function<void(qx::ui::DeviceContext&, const DrawItemInfo&, int)>;
    CellDelegate(QObject* parent, Draw draw) : QStyledItemDelegate(parent), m_draw(std::move(draw)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        DrawItemInfo item;
        item.itemID = index.row();
        if (option.state & QStyle::State_Selected)
            item.itemState |= ODS_SELECTED;
        const QRect r = option.rect;
        // QRect::right() is left + width - 1, so the exclusive edges are built from the width and
        // height: left 10 and width 50 give 60, not 59.
        item.rcItem = qx::ui::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        qx::ui::DeviceContext dc(*painter);
        if (option.widget)
            dc.SelectFont(WidgetFont(*option.widget));
        m_draw(dc, item, index.column());
    }

private:
    Draw m_draw;
};

}  // namespace

CUniListCtrl::CUniListCtrl(QWidget* parent)
    : CUnicodeListCtrl(parent),
      m_crGrayText(GetSysColor(COLOR_GRAYTEXT, this)),
      m_crWindow(GetSysColor(COLOR_WINDOW, this)),
      m_crWindowText(GetSysColor(COLOR_WINDOWTEXT, this)),
      m_crBtnFace(GetSysColor(COLOR_BTNFACE, this)),
      m_crHighlight(GetSysColor(COLOR_HIGHLIGHT, this)),
      m_crHighlightText(GetSysColor(COLOR_HIGHLIGHTTEXT, this))
{
    setItemDelegate(new CellDelegate(this, [this](qx::ui::DeviceContext& dc, const DrawItemInfo& item, int subItem) {
        DrawSubItem(dc, item, subItem);
    }));
}

void CUniListCtrl::DrawSubItem(qx::ui::DeviceContext& dc, const DrawItemInfo& item, int subItem)
{
    COLORREF text = m_crWindowText;
    COLORREF back = m_crWindow;
    if (item.itemState & ODS_SELECTED) {
        if (hasFocus()) {
            text = m_crHighlightText;
            back = m_crHighlight;
        } else if (IsShowSelAlways()) {
            text = m_crWindowText;
            back = m_crBtnFace;
        }
    }
    // What the cell leaves out shows the list's own background.
    dc.FillSolidRect(item.rcItem, m_crWindow);
    qx::ui::Rect cell = item.rcItem;
    // Column 0 ends at the latest where column 1 begins, so the first cell's background cannot run
    // over its neighbour.
    if (subItem == 0 && GetColumnCount() > 1)
        cell.right = std::min(cell.right, columnViewportPosition(1));
    // Leaves one pixel at the left and bottom in the window colour filled above, which keeps the
    // bars of adjoining selected rows apart.
    cell.left += 1;
    cell.bottom -= 1;
    dc.FillSolidRect(cell, back);
    const std::string utf8 = qx::ui::ToUtf8(GetItemText(item.itemID, subItem));
    if (!utf8.empty()) {
        dc.SetTextColor(text);
        dc.SetBkMode(qx::ui::TRANSPARENT);
        dc.DrawText(" " + utf8, cell, qx::ui::DT_LEFT | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER | qx::ui::DT_NOPREFIX);
    }
}

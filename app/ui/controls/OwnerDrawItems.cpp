/*
 * Lets drawing callbacks written for DrawItem paint the items of Qt views and the selection field
 * of a combo box. Each paint builds a fresh item record and a context over Qt's painter, presets
 * the window colours and the widget's font, and then calls the callback. DrawTextItem can serve as
 * the body of such a callback.
 */
#include "app/ui/controls/OwnerDrawItems.h"

#include <QComboBox>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "core/persist/Utf.h"
#include "uikit/DeviceContext.h"

namespace qx::appui {

// Both functions must be set, since paint and sizeHint call them without a test and an empty
// std::function throws.
OwnerDrawDelegate::OwnerDrawDelegate(QObject* parent, DrawItemFn draw, MeasureItemFn measure)
    : QStyledItemDelegate(parent), m_draw(std::move(draw)), m_measure(std::move(measure))
{
}

void OwnerDrawDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    DrawItemInfo item;
    item.itemID = index.row();
    item.itemAction = ODA_DRAWENTIRE;
    if (option.state & QStyle::State_Selected)
        item.itemState |= ODS_SELECTED;
    if (option.state & QStyle::State_HasFocus)
        item.itemState |= ODS_FOCUS;
    if (!(option.state & QStyle::State_Enabled))
        item.itemState |= ODS_DISABLED;
    const QRect r = option.rect;
    // QRect::right() is left + width - 1, while this rectangle ends one past the last pixel: left
    // 10 and width 50 give 60, not 59.
    item.rcItem = qx::ui::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    qx::ui::DeviceContext dc(*painter);
    dc.SetBkColor(GetSysColor(COLOR_WINDOW, option.widget));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT, option.widget));
    if (option.widget)
        dc.SelectFont(WidgetFont(*option.widget));
    m_draw(dc, item);
}

QSize OwnerDrawDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Only the height comes from the callback; the width stays Qt's.
    size.setHeight(m_measure(index.row()));
    return size;
}

void DrawTextItem(qx::ui::DeviceContext& dc, const DrawItemInfo& item, std::string_view utf8, int indent,
                  const QWidget* control, const std::function<void()>& afterFill)
{
    const COLORREF oldText = dc.GetTextColor();
    const COLORREF oldBack = dc.GetBkColor();
    if (item.itemState & ODS_SELECTED) {
        dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT, control));
        dc.SetBkColor(GetSysColor(COLOR_HIGHLIGHT, control));
    }
    dc.FillSolidRect(item.rcItem, dc.GetBkColor());
    // Runs between fill and text, so an image covers the background but not the text.
    if (afterFill)
        afterFill();
    if (Utf8ToWide(utf8)) {
        qx::ui::Rect r = item.rcItem;
        r.left += indent;
        const int oldMode = dc.SetBkMode(qx::ui::TRANSPARENT);
        dc.DrawText(" " + std::string(utf8), r, qx::ui::DT_LEFT | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER | qx::ui::DT_NOPREFIX);
        dc.SetBkMode(oldMode);
    }
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
}

// The painters open on the combo box itself, which Qt allows only during its paint event.
void PaintOwnerDrawnCombo(QComboBox& combo, const DrawItemFn& draw)
{
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = false;
    option.frame = true;
    option.currentText.clear();
    {
        // The block ends this painter before the second one opens, as a widget takes one active
        // painter at a time.
        QStylePainter painter(&combo);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
    }
    const QRect field =
        combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    QPainter painter(&combo);
    painter.setClipRect(field);
    qx::ui::DeviceContext dc(painter);
    dc.SetBkColor(GetSysColor(COLOR_WINDOW, &combo));
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT, &combo));
    dc.SelectFont(WidgetFont(combo));
    DrawItemInfo item;
    item.ctlID = combo.objectName().toInt();
    // This is -1 while nothing is selected, so the callback must be ready for an item without an
    // entry.
    item.itemID = combo.currentIndex();
    item.itemState = ODS_COMBOBOXEDIT;
    if (combo.hasFocus())
        item.itemState |= ODS_SELECTED | ODS_FOCUS;
    if (!combo.isEnabled())
        item.itemState |= ODS_DISABLED;
    item.rcItem = qx::ui::Rect{field.left(), field.top(), field.left() + field.width(), field.top() + field.height()};
    draw(dc, item);
}

}  // namespace qx::appui

#pragma once
#include <QStyledItemDelegate>
#include <functional>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"

class QComboBox;

// Owner-drawn items of lists and combo boxes: the control's DrawItem and MeasureItem
// behind a Qt item delegate, and the selection field of an owner-drawn combo box.

namespace qx::appui {

using DrawItemFn = std::function<void(qx::ui::DeviceContext& dc, const DrawItemInfo& item)>;
// The height of an item; -1 for the selection field.
using MeasureItemFn = std::function<int(int item)>;

class OwnerDrawDelegate final : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(QObject* parent, DrawItemFn draw, MeasureItemFn measure);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    DrawItemFn m_draw;
    MeasureItemFn m_measure;
};

// Draws a list item that holds a UTF-8 text: highlighted when selected, else on the
// context's background; " " + text, one line, vertically centred, `indent` pixels in.
// A text that is not valid UTF-8 is not drawn. afterFill draws over the background
// (an image). The context's colours are kept.
void DrawTextItem(qx::ui::DeviceContext& dc, const DrawItemInfo& item, std::string_view utf8, int indent,
                  const QWidget* control, const std::function<void()>& afterFill = {});

// Paints an owner-drawn combo box: the frame and arrow by the style, the selection field
// (the current item, ODS_COMBOBOXEDIT; selected while the box has the focus) by draw.
void PaintOwnerDrawnCombo(QComboBox& combo, const DrawItemFn& draw);

}  // namespace qx::appui

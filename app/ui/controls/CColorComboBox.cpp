/*
 * Keeps each swatch's colour as item data, with an empty item text, and paints it by hand. The
 * open list (through the delegate) and the closed box (through paintEvent) both end in DrawItem,
 * so they look alike. The label is held once for the whole box and drawn on whichever item is
 * last.
 */
#include "app/ui/controls/CColorComboBox.h"

#include <QFontMetrics>

#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/OwnerDrawItems.h"
#include "uikit/DeviceContext.h"

using qx::appui::COLORREF;

namespace {

// Must stay Qt::UserRole: addItem stores its second argument there, and GetItemColor reads it back
// through this role.
constexpr int kColourRole = Qt::UserRole;

}  // namespace

CColorComboBox::CColorComboBox(QWidget* parent) : QComboBox(parent)
{
    qx::appui::UseDropDownList(*this);
    // Measured once and captured by value, so a later font change does not alter the row height.
    const int height = fontMetrics().height() + 4;
    setItemDelegate(new qx::appui::OwnerDrawDelegate(
        this, [this](qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) { DrawItem(dc, item); },
        [height](int) { return height; }));
}

void CColorComboBox::AddColor(COLORREF colour)
{
    addItem(QString(), uint(colour));
}

void CColorComboBox::SetText(std::string_view utf8)
{
    // The label belongs to no item: an AddColor after this call moves it to the new last swatch.
    m_strLabel.assign(utf8);
    addItem(QString(), uint(0xFFFFFF));
}

void CColorComboBox::SetColor(COLORREF colour)
{
    if (count() == 0)
        return;
    setItemData(0, uint(colour), kColourRole);
    setCurrentIndex(0);
    m_strLabel.clear();
    update();
}

COLORREF CColorComboBox::GetItemColor(int item) const
{
    if (item < 0 || item >= count())
        return qx::ui::CLR_INVALID;
    return COLORREF(itemData(item, kColourRole).toUInt());
}

COLORREF CColorComboBox::GetSelectedColor() const
{
    return GetItemColor(currentIndex());
}

void CColorComboBox::paintEvent(QPaintEvent*)
{
    qx::appui::PaintOwnerDrawnCombo(
        *this, [this](qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) { DrawItem(dc, item); });
}

void CColorComboBox::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    if (item.itemID < 0 || item.itemID >= count())
        return;
    const COLORREF colour = GetItemColor(item.itemID);
    const bool selected = (item.itemState & qx::appui::ODS_SELECTED) != 0;
    if (item.itemAction & qx::appui::ODA_DRAWENTIRE)
        dc.FillSolidRect(item.rcItem, colour);
    if (selected && (item.itemAction & (qx::appui::ODA_DRAWENTIRE | qx::appui::ODA_SELECT))) {
        // Only red counts: white (red 255) gets a black frame, black (red 0) a white one.
        const int grey = 255 - qx::ui::GetRValue(colour);
        dc.FrameRect(item.rcItem, qx::ui::Brush{qx::ui::BS_SOLID, qx::ui::RGB(grey, grey, grey)});
    } else if (!selected && (item.itemAction & qx::appui::ODA_SELECT)) {
        // The item has just lost the selection and is not redrawn whole, so framing it in its own
        // colour wipes out the grey frame.
        dc.FrameRect(item.rcItem, qx::ui::Brush{qx::ui::BS_SOLID, colour});
    }
    if (item.itemID == count() - 1 && !m_strLabel.empty()) {
        dc.SetTextColor(0x000000);
        dc.SetBkMode(qx::ui::TRANSPARENT);
        qx::ui::Rect r = item.rcItem;
        dc.DrawText(m_strLabel, r, qx::ui::DT_CENTER | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER | qx::ui::DT_NOPREFIX);
    }
}

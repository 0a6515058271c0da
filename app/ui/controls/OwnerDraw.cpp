/*
 * Translates Qt widgets into the Win32 terms of the drawing code: palette colours become COLORREF
 * values, widget state becomes DrawItem flags, a QFont becomes a font description. A control that
 * paints itself asks CtlColor for its colours; the request climbs to the nearest dialog above it
 * and falls back to the control's own palette. The frame helpers restore or leave alone the pen
 * and brush they find.
 */
#include "app/ui/controls/OwnerDraw.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

#include "app/ui/controls/CUnicodeDialog.h"

namespace qx::appui {

using qx::ui::Brush;
using qx::ui::DeviceContext;
using qx::ui::Rect;

COLORREF ToColorRef(const QColor& colour)
{
    return qx::ui::RGB(colour.red(), colour.green(), colour.blue());
}

// COLOR_WINDOW is the ground of edits and lists, hence Qt's Base role; the role Qt names Window
// goes to an index without a case. Captions, highlight and grey text name their palette group, so
// the widget's own state does not alter them.
COLORREF GetSysColor(int index, const QWidget* widget)
{
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    switch (index) {
    case COLOR_WINDOW:
        return ToColorRef(palette.color(QPalette::Base));
    case COLOR_WINDOWTEXT:
        return ToColorRef(palette.color(QPalette::Text));
    case COLOR_CAPTIONTEXT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::WindowText));
    case COLOR_INACTIVECAPTIONTEXT:
        return ToColorRef(palette.color(QPalette::Inactive, QPalette::WindowText));
    case COLOR_HIGHLIGHT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::Highlight));
    case COLOR_HIGHLIGHTTEXT:
        return ToColorRef(palette.color(QPalette::Active, QPalette::HighlightedText));
    case COLOR_BTNFACE:
        return ToColorRef(palette.color(QPalette::Button));
    case COLOR_GRAYTEXT:
        return ToColorRef(palette.color(QPalette::Disabled, QPalette::Text));
    case COLOR_INFOTEXT:
        return ToColorRef(palette.color(QPalette::ToolTipText));
    case COLOR_INFOBK:
        return ToColorRef(palette.color(QPalette::ToolTipBase));
    default:
        return ToColorRef(palette.color(QPalette::Window));
    }
}

// The brush repeats the background set in the context, so areas filled with it match the ground
// behind the text.
Brush DefaultCtlColor(const QWidget& control, DeviceContext& dc, unsigned kind)
{
    const QPalette& palette = control.palette();
    QColor back = palette.color(QPalette::Window);
    QColor text = palette.color(QPalette::WindowText);
    if (kind == CTLCOLOR_BTN)
        back = palette.color(QPalette::Button);
    else if (kind == CTLCOLOR_EDIT || kind == CTLCOLOR_LISTBOX) {
        back = palette.color(QPalette::Base);
        text = palette.color(QPalette::Text);
    }
    dc.SetTextColor(ToColorRef(text));
    dc.SetBkColor(ToColorRef(back));
    return Brush{qx::ui::BS_SOLID, ToColorRef(back)};
}

Brush CtlColor(QWidget& control, DeviceContext& dc, unsigned kind)
{
    for (QWidget* parent = control.parentWidget(); parent; parent = parent->parentWidget())
        if (auto* dialog = dynamic_cast<CUnicodeDialog*>(parent))
            return dialog->OnCtlColor(&dc, &control, kind);
    return DefaultCtlColor(control, dc, kind);
}

DrawItemInfo MakeDrawItemInfo(const QWidget& control, bool selected)
{
    DrawItemInfo info;
    // An object name that is not a number gives id 0.
    info.ctlID = control.objectName().toInt();
    info.rcItem = Rect{0, 0, control.width(), control.height()};
    if (!control.isEnabled())
        info.itemState |= ODS_DISABLED;
    if (control.hasFocus())
        info.itemState |= ODS_FOCUS;
    if (selected)
        info.itemState |= ODS_SELECTED;
    return info;
}

qx::ui::Font WidgetFont(const QWidget& widget)
{
    const QFont own = widget.font();
    qx::ui::Font result;
    result.face = own.family().toStdString();
    // QFontInfo gives the pixel size in effect even for a font set in points, where the QFont
    // itself would report -1. A negative height is the Win32 form for character height rather than
    // cell height.
    result.height = -QFontInfo(own).pixelSize();
    result.weight = own.weight();
    result.italic = own.italic();
    result.underline = own.underline();
    return result;
}

void DrawFocusRect(DeviceContext& dc, const Rect& r)
{
    const qx::ui::Pen oldPen = dc.SelectPen(qx::ui::Pen{qx::ui::PS_DOT, 0, 0});
    // The null brush keeps the inside unpainted.
    const Brush oldBrush = dc.SelectBrush(qx::ui::StockBrush(qx::ui::NULL_BRUSH));
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

// For the rectangle 0, 0, 10, 5 the top strip covers x 0 to 8 and the left one y 0 to 3; the right
// strip takes x 9 and the bottom one y 4, both at full length. The top-right and bottom-left
// corners thus have the bottomRight colour.
void Draw3dRect(DeviceContext& dc, const Rect& r, COLORREF topLeft, COLORREF bottomRight)
{
    if (r.IsEmpty())
        return;
    dc.FillSolidRect(Rect{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    dc.FillSolidRect(Rect{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    dc.FillSolidRect(Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    dc.FillSolidRect(Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

}  // namespace qx::appui

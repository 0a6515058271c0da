#pragma once
#include "uikit/DeviceContext.h"
#include "uikit/GdiTypes.h"

class QColor;
class QWidget;

// Owner drawing in the class library's terms, for the controls that paint themselves:
// what DrawItem is told, the colours a control asks its dialog for before it paints
// (WM_CTLCOLOR…), the system colours and the style bits the drawings read.

namespace qx::appui {

using qx::ui::COLORREF;

// DrawItem: what to draw and the item's state.
inline constexpr unsigned ODA_DRAWENTIRE = 0x1, ODA_SELECT = 0x2, ODA_FOCUS = 0x4;
inline constexpr unsigned ODS_SELECTED = 0x1, ODS_GRAYED = 0x2, ODS_DISABLED = 0x4, ODS_CHECKED = 0x8, ODS_FOCUS = 0x10,
                          ODS_COMBOBOXEDIT = 0x1000;

struct DrawItemInfo {
    int ctlID = 0;
    int itemID = -1;  // -1 for a control without items
    unsigned itemAction = ODA_DRAWENTIRE;
    unsigned itemState = 0;
    qx::ui::Rect rcItem;
};

// Control kinds of OnCtlColor.
inline constexpr unsigned CTLCOLOR_MSGBOX = 0, CTLCOLOR_EDIT = 1, CTLCOLOR_LISTBOX = 2, CTLCOLOR_BTN = 3,
                          CTLCOLOR_DLG = 4, CTLCOLOR_SCROLLBAR = 5, CTLCOLOR_STATIC = 6;

// Asks the control's dialog (the nearest CUnicodeDialog above it) for the colours of a
// control of that kind: sets the context's text and background colours and returns the
// brush to fill with. Without such a dialog, the defaults below.
qx::ui::Brush CtlColor(QWidget& control, qx::ui::DeviceContext& dc, unsigned kind);
// The defaults, from the control's palette: text in the window-text colour on the
// window colour (buttons: on the button colour), and a brush of that background.
qx::ui::Brush DefaultCtlColor(const QWidget& control, qx::ui::DeviceContext& dc, unsigned kind);

// System colours, from the widget's palette (the application's without one).
inline constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_CAPTIONTEXT = 9, COLOR_HIGHLIGHT = 13,
                     COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_GRAYTEXT = 17, COLOR_INACTIVECAPTIONTEXT = 19,
                     COLOR_INFOTEXT = 23, COLOR_INFOBK = 24;
COLORREF GetSysColor(int index, const QWidget* widget = nullptr);
COLORREF ToColorRef(const QColor& colour);

// Style bits the drawings read (a control's window style, GetStyle/SetStyle).
inline constexpr unsigned SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2, SS_OWNERDRAW = 0xD;
inline constexpr unsigned BS_LEFT = 0x100, BS_RIGHT = 0x200, BS_CENTER = 0x300;

// Window texts are read as into the old 100-character buffers.
inline constexpr int kMaxWindowText = 100;

// The state DrawItem gets for a control: disabled, focused, pressed.
DrawItemInfo MakeDrawItemInfo(const QWidget& control, bool selected);

// The widget's font as the old interface describes it (height in pixels).
qx::ui::Font WidgetFont(const QWidget& widget);

// A focus rectangle (dotted, one pixel) along the inside of r.
void DrawFocusRect(qx::ui::DeviceContext& dc, const qx::ui::Rect& r);
// A three-dimensional frame: top and left in topLeft, bottom and right in bottomRight.
void Draw3dRect(qx::ui::DeviceContext& dc, const qx::ui::Rect& r, COLORREF topLeft, COLORREF bottomRight);

}  // namespace qx::appui

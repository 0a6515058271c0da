#pragma once
#include <string>

#include "uikit/GdiTypes.h"

namespace qx::ui {
class DeviceContext;
}

// One key of the on-screen keyboard: its code and kind, its caption or labels, its colours
// and rectangle (client pixels, right and bottom outside), and the indicator square of a
// modifier key. The keyboard makes its keys when it builds them and owns them.
class CKeypadKey {
public:
    CKeypadKey(int code, int kind, const qx::ui::Rect& rect);

    int GetCode() const { return m_nCode; }
    int GetKind() const { return m_nKind; }
    const qx::ui::Rect& GetRect() const { return m_rect; }
    const qx::ui::Rect& GetIndicatorRect() const { return m_indicator; }
    bool HasIndicator() const { return m_bHasIndicator; }

    void SetCaption(std::u16string caption) { m_strCaption = std::move(caption); }
    const std::u16string& GetCaption() const { return m_strCaption; }
    // Labels of a character key.
    void SetLabels(std::u16string shift, std::u16string plain, std::u16string altGr, std::u16string national2);
    const std::u16string& GetShiftLabel() const { return m_strShift; }
    const std::u16string& GetPlainLabel() const { return m_strPlain; }
    const std::u16string& GetAltGrLabel() const { return m_strAltGr; }
    const std::u16string& GetNationalLabel() const { return m_strNational; }
    void SetColors(qx::ui::COLORREF key, qx::ui::COLORREF text, qx::ui::COLORREF text2);
    qx::ui::COLORREF GetKeyColor() const { return m_keyColor; }
    qx::ui::COLORREF GetIndicatorColor() const { return m_indicatorColor; }

    // The key code when the point lies in the key, else -1.
    int HitTest(int x, int y) const;
    // The key in its colour, outlined with the current pen, with caption or labels in
    // the current font (the secondary labels in the secondary colour).
    void Draw(qx::ui::DeviceContext& dc) const;
    // A second outline one pixel inside, with a hollow brush.
    void DrawPressed(qx::ui::DeviceContext& dc) const;
    // The indicator circle filled with that colour (remembered); nothing without one.
    void DrawIndicator(qx::ui::DeviceContext& dc, qx::ui::COLORREF color);

private:
    int m_nCode;
    int m_nKind;
    std::u16string m_strCaption;
    std::u16string m_strShift;
    std::u16string m_strNational;
    std::u16string m_strPlain;
    std::u16string m_strAltGr;
    qx::ui::COLORREF m_keyColor = 0xFFFFFF;
    qx::ui::COLORREF m_textColor = 0;
    qx::ui::COLORREF m_text2Color = 0xFF0000;
    qx::ui::COLORREF m_indicatorColor = 0;
    qx::ui::Rect m_rect;
    qx::ui::Rect m_indicator;
    bool m_bHasIndicator = false;
};

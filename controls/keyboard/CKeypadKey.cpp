/*
 * Draws one key and answers whether a point lies on it. The caller fills in colours, caption and
 * labels, and selects pen and font on the device context before Draw. Draw restores the brush but
 * leaves its text colour, alignment and background mode set. DrawPressed and DrawIndicator paint
 * over the result, so they come after Draw.
 */
#include "controls/keyboard/CKeypadKey.h"

#include "controls/keyboard/KeypadLayouts.h"
#include "core/persist/TextHelpers.h"
#include "uikit/DeviceContext.h"

using namespace qx::ui;

namespace {

// These are the codes for which CKeypadDlg::IndicatorOn reads the latch; a new lamp key needs an
// entry in both.
bool HasIndicatorCode(int code)
{
    return code == qx::keypad::kKeyCtrl || code == qx::keypad::kKeyAlt || code == qx::keypad::kKeyLeftShift ||
           code == qx::keypad::kKeyRightShift || code == qx::keypad::kKeyCapsLock;
}

void TextAt(DeviceContext& dc, int x, int y, const std::u16string& text)
{
    if (!text.empty())
        dc.TextOut(x, y, CStringWToUtf8(text));
}

// A caption wider than `room` is drawn in a font made smaller to fit it.
void FittedTextAt(DeviceContext& dc, int x, int y, int room, const std::u16string& text)
{
    if (text.empty())
        return;
    const std::string utf8 = CStringWToUtf8(text);
    const int width = dc.GetTextExtent(utf8).width();
    // Text that fits, or a key with no room to scale to, is drawn at the selected size.
    if (width <= room || room <= 0) {
        dc.TextOut(x, y, utf8);
        return;
    }
    Font smaller = dc.GetFont();
    // Scales by room over measured width: height -40, width 120 and room 80 give -26. A result of
    // 0 would mean the default size, so it becomes 1 with the sign kept.
    smaller.height = smaller.height * room / width;
    if (smaller.height == 0)
        smaller.height = dc.GetFont().height < 0 ? -1 : 1;
    const Font previous = dc.SelectFont(smaller);
    dc.TextOut(x, y, utf8);
    dc.SelectFont(previous);
}

}  // namespace

CKeypadKey::CKeypadKey(int code, int kind, const Rect& rect)
    : m_nCode(code), m_nKind(kind), m_rect(rect), m_bHasIndicator(HasIndicatorCode(code))
{
    if (m_bHasIndicator) {
        // The lamp's box is a fifth of the key height, near the lower right corner: a key 40 high
        // whose right is 100 and bottom 50 gets 88, 38 to 96, 46.
        const int height = rect.Height();
        m_indicator = {rect.right - height * 3 / 10, rect.bottom - height * 3 / 10, rect.right - height / 10,
                       rect.bottom - height / 10};
    }
}

void CKeypadKey::SetLabels(std::u16string shift, std::u16string plain, std::u16string altGr, std::u16string national2)
{
    m_strShift = std::move(shift);
    m_strPlain = std::move(plain);
    m_strAltGr = std::move(altGr);
    m_strNational = std::move(national2);
}

void CKeypadKey::SetColors(COLORREF key, COLORREF text, COLORREF text2)
{
    m_keyColor = key;
    m_textColor = text;
    m_text2Color = text2;
}

int CKeypadKey::HitTest(int x, int y) const
{
    // Right and bottom are exclusive, so a point on either edge misses the key.
    return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom ? m_nCode : -1;
}

void CKeypadKey::Draw(DeviceContext& dc) const
{
    const Brush oldBrush = dc.SelectBrush(Brush{BS_SOLID, m_keyColor});
    dc.Rectangle(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
    if (m_bHasIndicator)
        dc.Ellipse(m_indicator.left, m_indicator.top, m_indicator.right, m_indicator.bottom);
    dc.SelectBrush(oldBrush);

    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(m_keyColor);
    dc.SetTextColor(m_textColor);
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    // A caption wins over the labels, so a character key with one skips the four label places.
    if (m_nKind == qx::keypad::kKindCharacter && m_strCaption.empty()) {
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        TextAt(dc, m_rect.left + width * 20 / 100, m_rect.top + height * 10 / 100, m_strShift);
        TextAt(dc, m_rect.left + width * 20 / 100, m_rect.top + height * 55 / 100, m_strPlain);
        dc.SetTextColor(m_text2Color);
        TextAt(dc, m_rect.left + width * 65 / 100, m_rect.top + height * 10 / 100, m_strNational);
        TextAt(dc, m_rect.left + width * 55 / 100, m_rect.top + height * 55 / 100, m_strAltGr);
        return;
    }
    const bool centred = m_nKind == qx::keypad::kKindCommand || m_nKind == qx::keypad::kKindKeypad;
    const int x = centred ? m_rect.left + width / 2 : m_rect.left + width * 15 / 100;
    // A tenth of the key stays free on each side of a caption.
    const int room = width * 80 / 100;
    dc.SetTextAlign((centred ? TA_CENTER : TA_LEFT) | TA_TOP);
    // A bar splits the caption into two lines, at 10 and 50 percent of the height: Page|Up draws
    // Page above Up. A second bar would stay in the lower line.
    const auto bar = m_strCaption.find(u'|');
    if (bar == std::u16string::npos) {
        FittedTextAt(dc, x, m_rect.top + height * (centred ? 20 : 10) / 100, room, m_strCaption);
    } else {
        FittedTextAt(dc, x, m_rect.top + height * 10 / 100, room, m_strCaption.substr(0, bar));
        FittedTextAt(dc, x, m_rect.top + height * 50 / 100, room, m_strCaption.substr(bar + 1));
    }
}

void CKeypadKey::DrawPressed(DeviceContext& dc) const
{
    // Hollow, so the key's text stays visible inside the added frame.
    const Brush oldBrush = dc.SelectBrush(StockBrush(HOLLOW_BRUSH));
    dc.Rectangle(m_rect.left + 1, m_rect.top + 1, m_rect.right - 1, m_rect.bottom - 1);
    dc.SelectBrush(oldBrush);
}

void CKeypadKey::DrawIndicator(DeviceContext& dc, COLORREF color)
{
    if (!m_bHasIndicator)
        return;
    m_indicatorColor = color;
    const Brush oldBrush = dc.SelectBrush(Brush{BS_SOLID, color});
    dc.Ellipse(m_indicator.left, m_indicator.top, m_indicator.right, m_indicator.bottom);
    dc.SelectBrush(oldBrush);
}

/*
 * Draws one centred line of text on a filled background. The setters store a colour or text and
 * ask for a repaint; paintEvent prepares the context with the dialog's colours and the font, and
 * DrawItem replaces those colours where the control has its own.
 */
#include "app/ui/controls/CColorStatic.h"

#include "app/ui/controls/ControlText.h"
#include "core/persist/TextHelpers.h"
#include "uikit/DeviceContext.h"

CColorStatic::CColorStatic(QWidget* parent) : QWidget(parent) {}

void CColorStatic::SetTextColor(qx::appui::COLORREF colour)
{
    m_crText = colour;
    update();
}

qx::appui::COLORREF CColorStatic::GetTextColor() const
{
    // Answers black while no colour is set, though DrawItem then uses the context's text colour.
    return m_crText.value_or(0x000000);
}

void CColorStatic::SetBkColor(qx::appui::COLORREF colour)
{
    m_crBackground = colour;
    update();
}

qx::appui::COLORREF CColorStatic::GetBkColor() const
{
    return m_crBackground.value_or(qx::appui::ToColorRef(palette().color(QPalette::Window)));
}

void CColorStatic::SetTextUtf8(std::string_view utf8)
{
    m_strTextUtf8.assign(utf8);
    m_bUseTextW = false;
    update();
}

void CColorStatic::SetTextW(std::u16string_view text)
{
    m_strTextW.assign(text);
    m_bUseTextW = true;
    update();
}

std::u16string CColorStatic::GetDisplayText() const
{
    // The flag decides, not the content: an empty UTF-16 text shows as blank, while an empty UTF-8
    // text falls through to the window text.
    if (m_bUseTextW)
        return m_strTextW;
    if (!m_strTextUtf8.empty())
        return Utf8ToCStringW(m_strTextUtf8);
    return qx::appui::GetWindowTextW(*this);
}

void CColorStatic::paintEvent(QPaintEvent*)
{
    qx::ui::DeviceContext dc(*this);
    // Must come before DrawItem, which takes the context's current colours as its defaults.
    qx::appui::CtlColor(*this, dc, qx::appui::CTLCOLOR_STATIC);
    dc.SelectFont(qx::appui::WidgetFont(*this));
    DrawItem(dc, qx::appui::MakeDrawItemInfo(*this, false));
}

void CColorStatic::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    const qx::appui::COLORREF background = m_crBackground.value_or(dc.GetBkColor());
    dc.SetBkColor(background);
    dc.FillSolidRect(item.rcItem, background);
    const qx::appui::COLORREF old = dc.SetTextColor(m_crText.value_or(dc.GetTextColor()));
    qx::ui::Rect r = item.rcItem;
    dc.DrawText(CStringWToUtf8(GetDisplayText()), r, qx::ui::DT_CENTER | qx::ui::DT_SINGLELINE | qx::ui::DT_VCENTER | qx::ui::DT_NOPREFIX);
    dc.SetTextColor(old);
}

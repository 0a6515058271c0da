/*
 * Keeps a text of its own beside the widget's window title and paints one of the two. SetText,
 * SetTextFromId and a title change all end in SetText, which stores the text and marks it as set.
 * Painting first lets CtlColor put the colours on the device context, then DrawItem fills the
 * background and picks one of two ways to draw by the style bits.
 */
#include "app/ui/controls/CUnicodeStatic.h"

#include <QEvent>

#include "app/ui/controls/ControlText.h"
#include "core/persist/TextHelpers.h"
#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

using qx::ui::DeviceContext;

CUnicodeStatic::CUnicodeStatic(QWidget* parent) : QWidget(parent) {}

CUnicodeStatic::~CUnicodeStatic() = default;

int CUnicodeStatic::SetText(std::u16string_view text)
{
    m_strText.assign(text);
    // Nothing clears this again, so from here on DrawItem no longer copies the title into
    // m_strText.
    m_bTextSet = true;
    repaint();
    return 0;
}

int CUnicodeStatic::SetTextFromId(unsigned textId)
{
    return SetText(qx::appui::LoadTextW(textId));
}

void CUnicodeStatic::SetStyle(unsigned style)
{
    m_nStyle = style;
    // update() only queues a paint, so several style changes in a row can share one, while SetText
    // paints before it returns.
    update();
}

void CUnicodeStatic::OnWndMsgSetText()
{
    SetText(qx::ui::ToU16(windowTitle()));
}

void CUnicodeStatic::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowTitleChange)
        OnWndMsgSetText();
}

void CUnicodeStatic::paintEvent(QPaintEvent*)
{
    DeviceContext dc(*this);
    // This must come before DrawItem, which reads the background and text colours from the device
    // context.
    qx::appui::CtlColor(*this, dc, qx::appui::CTLCOLOR_STATIC);
    DrawItem(dc, qx::appui::MakeDrawItemInfo(*this, false));
}

void CUnicodeStatic::DrawItem(DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    // Made once and kept; the plain label below asks for the widget's font at each drawing
    // instead.
    if (!m_bFontCreated) {
        m_font = qx::appui::WidgetFont(*this);
        m_font.face = "Arial Unicode MS";
        m_bFontCreated = true;
    }
    dc.FillSolidRect(item.rcItem, dc.GetBkColor());
    if (!m_bTextSet)
        m_strText = qx::ui::ToU16(windowTitle());
    qx::ui::Rect r = item.rcItem;
    // Style 1 passes the test and is centred by its lowest bit; style 4 gives 4 & 0x0B = 0 and is
    // drawn as a plain label.
    if ((m_nStyle & 0x0B) != 0 && isVisible()) {
        m_oldFont = dc.SelectFont(m_font);
        const qx::ui::COLORREF oldColour =
            dc.SetTextColor(isEnabled() ? dc.GetTextColor() : qx::ui::COLORREF(0x808080));
        dc.SetBkMode(qx::ui::TRANSPARENT);
        dc.DrawText(CStringWToUtf8(m_strText), r, qx::ui::DT_NOPREFIX | qx::ui::DT_RIGHT | ((m_nStyle & 1) ? qx::ui::DT_CENTER : 0));
        // Colour and font go back in place before the return, so the caller gets the device
        // context with its earlier ones.
        dc.SetTextColor(oldColour);
        dc.SelectFont(m_oldFont);
        return;
    }
    // A plain static: its window text on the left.
    dc.SelectFont(qx::appui::WidgetFont(*this));
    dc.SetBkMode(qx::ui::TRANSPARENT);
    if (!isEnabled())
        dc.SetTextColor(qx::appui::GetSysColor(qx::appui::COLOR_GRAYTEXT, this));
    dc.DrawText(qx::ui::ToUtf8(windowTitle()), r, qx::ui::DT_LEFT | qx::ui::DT_NOPREFIX);
}

/*
 * Paints a text over a filled band through the DrawItem hook of its base class. The font comes
 * from the shared cache by face, height and weight, and it is fetched in the constructor because
 * DrawItem uses the pointer unchecked.
 */
#include "app/ui/controls/CBanner.h"

#include "app/ui/controls/CFontCache.h"
#include "core/persist/TextHelpers.h"
#include "uikit/DeviceContext.h"

namespace {

constexpr const char* kBannerFace = "Arial Unicode MS";
constexpr int kBannerHeight = 16;

}  // namespace

CBanner::CBanner(QWidget* parent) : CUnicodeStatic(parent)
{
    m_pFont = GetFontCache()->GetFont(kBannerFace, kBannerHeight, qx::ui::FW_NORMAL);
}

void CBanner::SetTextW(std::u16string_view text)
{
    m_strText.assign(text);
    update();
}

void CBanner::SetBkColor(const qx::appui::COLORREF& colour)
{
    m_crBackground = colour;
    update();
}

void CBanner::SetFontWeight(int weight)
{
    m_pFont = GetFontCache()->GetFont(kBannerFace, kBannerHeight, weight);
    update();
}

void CBanner::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    dc.FillSolidRect(item.rcItem, m_crBackground);
    const qx::ui::Font old = dc.SelectFont(m_pFont->GetLogFont());
    // On the band itself, not on a box of the dialog's colour.
    dc.SetBkMode(qx::ui::TRANSPARENT);
    qx::ui::Rect r = item.rcItem;
    // DT_NOPREFIX keeps an ampersand in the text as a character instead of an underline mark.
    dc.DrawText(CStringWToUtf8(m_strText), r, (GetStyle() & ~3u) | qx::ui::DT_NOPREFIX);
    dc.SelectFont(old);
}

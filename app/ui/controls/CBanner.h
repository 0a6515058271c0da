#pragma once
#include <string>
#include <string_view>

#include "app/ui/controls/CUnicodeStatic.h"

class CFont;

// A banner: a UTF-16 text on a coloured band, in "Arial Unicode MS" 16 pixels from the
// font cache (weight 400 unless set). The text is drawn with the style word, less its two
// lowest bits, as DrawText format: the owner-drawn style centres it vertically.
class CBanner : public CUnicodeStatic {
public:
    explicit CBanner(QWidget* parent = nullptr);

    void SetTextW(std::u16string_view text);
    void SetBkColor(const qx::appui::COLORREF& colour);
    void SetFontWeight(int weight);

    const std::u16string& GetTextW() const { return m_strText; }
    qx::appui::COLORREF GetBkColor() const { return m_crBackground; }
    const CFont* GetFont() const { return m_pFont; }

protected:
    void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) override;

private:
    qx::appui::COLORREF m_crBackground = 0xFFFFFF;
    std::u16string m_strText;
    CFont* m_pFont = nullptr;  // the cache's
};

#pragma once
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"

// A static text in colours of its own: its UTF-16 text while one is in use, else its UTF-8
// text, else its window text; centred on one line. Colours not set are those its dialog
// gives static texts.
class CColorStatic : public QWidget {
public:
    explicit CColorStatic(QWidget* parent = nullptr);

    void SetTextColor(qx::appui::COLORREF colour);
    qx::appui::COLORREF GetTextColor() const;
    void SetBkColor(qx::appui::COLORREF colour);
    qx::appui::COLORREF GetBkColor() const;
    // The UTF-8 text; the UTF-16 one goes out of use.
    void SetTextUtf8(std::string_view utf8);
    // The UTF-16 text, in use from now on.
    void SetTextW(std::u16string_view text);
    // The text as drawn.
    std::u16string GetDisplayText() const;

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<qx::appui::COLORREF> m_crText;
    std::optional<qx::appui::COLORREF> m_crBackground;
    std::string m_strTextUtf8;
    std::u16string m_strTextW;
    bool m_bUseTextW = false;
};

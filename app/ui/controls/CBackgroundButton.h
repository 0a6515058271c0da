#pragma once
#include <QPushButton>
#include <optional>
#include <string>

#include "app/ui/controls/OwnerDraw.h"

// A push button that draws itself: a flat face in its background colour with a light
// three-dimensional frame (sunken while pressed), the caption black, red under the
// mouse, grey when disabled. The caption is the product name for the id 2057, else the
// catalogue text of the button's id, else its window text. The base of the main dialog's
// and the panels' buttons, which draw themselves by overriding DrawItem.
class CBackgroundButton : public QPushButton {
public:
    static constexpr int kProductNameId = 2057;
    static constexpr qx::appui::COLORREF kFrameLight = 0xFAF0F0;
    static constexpr qx::appui::COLORREF kTextHover = 0x0A0AF0;
    static constexpr qx::appui::COLORREF kTextDisabled = 0x646464;

    explicit CBackgroundButton(QWidget* parent = nullptr);

    // Until set, the background its dialog gives buttons.
    void SetBackgroundColor(const qx::appui::COLORREF& colour);
    // BS_RIGHT: the caption right-aligned, else centred.
    void SetStyle(unsigned style);
    unsigned GetStyle() const { return m_nStyle; }

    bool IsHover() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }
    // The caption as drawn.
    std::u16string GetCaption() const;

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    // The background to fill with: the one set, else the dialog's for buttons.
    qx::appui::COLORREF BackgroundColor(const qx::ui::DeviceContext& dc) const;

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<qx::appui::COLORREF> m_crBackground;
    bool m_bHover = false;
    bool m_bPressed = false;
    unsigned m_nStyle = 0;
};

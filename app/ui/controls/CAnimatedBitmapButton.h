#pragma once
#include <QPushButton>
#include <array>
#include <string>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"

// A bitmap button (four bitmaps: normal, inactive, pressed, and a fourth kept with them)
// whose caption grows and darkens while the mouse is in the button's middle band. A text
// style is a font height, a weight and a grey level; the hover weight above the heaviest
// font weight draws in the heaviest.
class CAnimatedBitmapButton : public QPushButton {
public:
    struct TextStyle {
        int height = 30;
        int weight = 700;
        int grey = 100;
        bool operator==(const TextStyle&) const = default;
    };
    static constexpr TextStyle kNormalStyle{30, 700, 100};
    static constexpr TextStyle kHoverStyle{35, 1400, 0};

    explicit CAnimatedBitmapButton(QWidget* parent = nullptr);
    CAnimatedBitmapButton(int normalId, int inactiveId, int pressedId, int fourthId, QWidget* parent = nullptr);

    // The caption (UTF-8).
    void SetCaption(std::string_view text);
    void SetBitmapIds(int normalId, int inactiveId, int pressedId, int fourthId);
    // Also makes the normal style the current one.
    void SetTextStyles(int normalHeight, int normalWeight, int normalGrey, int hoverHeight, int hoverWeight,
                       int hoverGrey);
    // Active: the normal bitmap and enabled; inactive: the inactive bitmap, disabled.
    void SetActive(bool active);

    bool IsHover() const { return m_bHover; }
    bool IsPressed() const { return m_bPressed; }
    bool IsActive() const { return m_bActive; }
    // Which bitmap shows: 1 normal, 2 inactive, 3 pressed.
    int GetShownBitmap() const { return m_nShownBitmap; }
    const TextStyle& GetCurrentStyle() const { return m_current; }
    // Whether a point of the client area lies in the hover band (down: its edge counts).
    bool InHoverZone(const QPoint& point, bool buttonDown) const;

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);

    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Show(int bitmap, const TextStyle& style);

    bool m_bPressed = false;
    bool m_bTracking = false;  // a leave notification is asked for
    bool m_bHover = false;
    std::string m_strCaption;
    TextStyle m_current = kNormalStyle;
    TextStyle m_normal = kNormalStyle;
    TextStyle m_hover = kHoverStyle;
    bool m_bActive = true;
    std::array<int, 4> m_bitmapIds{};
    int m_nShownBitmap = 1;
};

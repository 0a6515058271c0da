#pragma once
#include <QWidget>
#include <string>
#include <string_view>

#include "uikit/DeviceContext.h"

// The layout information dialog's drawing of the layout's bounding box: the box fitted
// into the control with 20 pixels to spare, its width above it and its height beside it
// (dimension lines with arrow heads), and the lower-left and upper-right corner
// coordinates on leader lines, inside the box or, for a flat one, below it.
class CBoundingBoxInfoControl : public QWidget {
public:
    static constexpr qx::ui::COLORREF kFrameColour = 0xF0B000;
    static constexpr int kMargin = 20;
    static constexpr int kLeader = 15;
    static constexpr int kLabelsInsideHeight = 61;

    explicit CBoundingBoxInfoControl(QWidget* parent = nullptr);
    ~CBoundingBoxInfoControl() override;

    // The corners (lower left x1, y1; upper right x2, y2) in the unit the text names.
    void SetBox(float x1, float y1, float x2, float y2, std::string_view unit);

    // Paints into the control's client area; nothing while the width or the height is 0
    // (or no positive number).
    void Paint(qx::ui::DeviceContext& dc);
    // Where the box goes in the control (empty while nothing is drawn).
    qx::ui::Rect BoxRect() const;

    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
    float m_fX1 = 0.0f, m_fX2 = 0.0f, m_fY1 = 0.0f, m_fY2 = 0.0f;
    std::string m_strUnit;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawCornerLabels(qx::ui::DeviceContext& dc, const qx::ui::Rect& box);
};

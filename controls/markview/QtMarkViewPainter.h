#pragma once
#include "uikit/DeviceContext.h"
#include "server/markview/IMarkViewPainter.h"

// The mark view's painter over our device context (a widget in its paint event, or
// an image). Borrowed: the device context outlives the painter.
class QtMarkViewPainter : public IMarkViewPainter {
public:
    explicit QtMarkViewPainter(qx::ui::DeviceContext& dc) : m_dc(dc) {}

    void SetOrigin(int x, int y) override;
    void FillRect(int left, int top, int right, int bottom, CViewColor color) override;
    void SetPen(CViewColor color, int width) override;
    void SetBrush(CViewColor color) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetPixel(int x, int y, CViewColor color) override;
    void FrameRect(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void DrawCenteredText(int left, int top, int right, int bottom, std::string_view text) override;

private:
    qx::ui::DeviceContext& m_dc;
};

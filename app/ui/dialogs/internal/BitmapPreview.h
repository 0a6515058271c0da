#pragma once
#include <QFrame>
#include <functional>

#include "uikit/DeviceContext.h"

namespace qx::appui::internal {

// A sunken frame whose inside the bitmap dialog paints: the area passed is the client
// area less one pixel on each side.
class BitmapPreview : public QFrame {
public:
    using Painter = std::function<void(qx::ui::DeviceContext& dc, const qx::ui::Rect& area)>;

    BitmapPreview();
    void SetPainter(Painter painter) { m_painter = std::move(painter); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter m_painter;
};

}  // namespace qx::appui::internal

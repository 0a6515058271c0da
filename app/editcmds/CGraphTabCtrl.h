#pragma once
#include <QTabBar>

#include "uikit/GdiTypes.h"

namespace qx::ui {
class DeviceContext;
}

// The tab strip of the editor's tabbed property dialogs, drawn flat on the panels' light
// grey: the selected tab's text centred in its whole rectangle, the others' text at the
// bottom, one window edge lower. The strip's whole area is filled in the same grey.
class CGraphTabCtrl : public QTabBar {
public:
    static constexpr qx::ui::COLORREF kFillColour = qx::ui::RGB(234, 234, 234);
    // The height of a window edge (SM_CYEDGE).
    static constexpr int kEdge = 2;
    // Tab texts longer than this are cut when drawn.
    static constexpr int kMaxTextChars = 63;

    explicit CGraphTabCtrl(QWidget* parent = nullptr);

    // Draws tab `index` into its rectangle; nothing for a negative index or one past the
    // last tab.
    void DrawItem(qx::ui::DeviceContext& dc, int index, const qx::ui::Rect& rect, bool selected) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

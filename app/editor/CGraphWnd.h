#pragma once
#include "diagramview/Canvas.h"

class CGraphModel;
class CGraphViewport;

// The window of the layout editor: the scrolled canvas of the viewport. Ctrl+C, Ctrl+X
// and Ctrl+V become copy, cut and paste, a press of Delete becomes clear; each command
// has run when the key handling returns. The arrow keys stay with the window inside a
// dialog.
class CGraphWnd : public qx::diagram::view::Canvas {
public:
    static constexpr int kEditClear = 57632;
    static constexpr int kEditCopy = 57634;
    static constexpr int kEditCut = 57635;
    static constexpr int kEditPaste = 57637;
    static constexpr int kLineStep = 5000;

    CGraphWnd(CGraphViewport& viewport, qx::diagram::view::Interaction& controller, QWidget* parent = nullptr);

    CGraphViewport& GetViewport() const { return m_viewport; }
    // The client size to the viewport, its initial update and the line step of 0.5 mm.
    void Resize();

private:
    bool OnKey(QKeyEvent& event);

    CGraphViewport& m_viewport;
};

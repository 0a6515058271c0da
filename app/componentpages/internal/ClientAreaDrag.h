#pragma once
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace qx::pages {

// Moves a dialog by a left-button drag on its background (the code dialogs have no
// caption of their own to drag by).
class ClientAreaDrag {
public:
    void Press(QWidget& dialog, const QMouseEvent& event)
    {
        if (event.button() != Qt::LeftButton)
            return;
        m_bDragging = true;
        m_ptGrab = event.globalPosition().toPoint() - dialog.pos();
    }
    void Move(QWidget& dialog, const QMouseEvent& event)
    {
        if (m_bDragging)
            dialog.move(event.globalPosition().toPoint() - m_ptGrab);
    }
    void Release() { m_bDragging = false; }

private:
    bool m_bDragging = false;
    QPoint m_ptGrab;
};

}  // namespace qx::pages

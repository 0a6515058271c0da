/*
 * Shows a bitmap by its id in a centred label and hands a left press to the owner's click handler.
 */
#include "app/matrixui/internal/MatrixPicture.h"

#include <QMouseEvent>
#include <QPixmap>

#include "app/ui/controls/BitmapResources.h"

namespace qx::matrixui {

CMatrixPicture::CMatrixPicture(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::ArrowCursor);
}

void CMatrixPicture::SetBitmap(int id)
{
    m_nBitmap = id;
    setPixmap(QPixmap::fromImage(qx::appui::LoadBitmapResource(id)));
}

void CMatrixPicture::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, a disabled picture or an unset handler leave the press to QLabel.
    if (event->button() == Qt::LeftButton && isEnabled() && onClick) {
        onClick();
        return;
    }
    QLabel::mousePressEvent(event);
}

}  // namespace qx::matrixui

/*
 * Keeps the tree dialog as large as the window, or paints a placeholder while there is none.
 * Setting the dialog, resizing and painting all fit it again, and a paint also applies the first
 * column layout while that is pending.
 */
#include "controls/treectrl/CArbolixWidget.h"

#include <QPainter>

#include "controls/treectrl/CTreeDialog.h"

CArbolixWidget::CArbolixWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Arbolix"));
}

void CArbolixWidget::SetTreeDialog(CTreeDialog* dialog)
{
    m_pTreeDialog = dialog;
    FitTreeDialog();
    update();
}

void CArbolixWidget::FitTreeDialog()
{
    if (m_pTreeDialog && m_pTreeDialog->geometry() != rect())
        m_pTreeDialog->setGeometry(rect());
}

void CArbolixWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitTreeDialog();
}

void CArbolixWidget::paintEvent(QPaintEvent*)
{
    if (m_pTreeDialog) {
        FitTreeDialog();
        if (m_pTreeDialog->IsFirstLayoutPending())
            m_pTreeDialog->ApplyFirstLayout(width());
        return;
    }
    QPainter painter(this);
    const QRect area = rect();
    painter.fillRect(area, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, so at
    // width 100 the frame takes 99.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("Arbolix"));
}

/*
 * Watches its window for resize events and places each registered child anew from the geometry
 * stored by Add. Positions are always computed from that stored geometry, so rounding does not
 * build up over many resizes.
 */
#include "uikit/ScaleLayout.h"

#include <QEvent>
#include <QWidget>
#include <cmath>

namespace qx::ui {

ScaleLayout::ScaleLayout(QWidget* window, QSize reference, QSize second)
    : QObject(window), m_pWindow(window), m_reference(reference), m_second(second)
{
    window->installEventFilter(this);
}

void ScaleLayout::Add(QWidget* child)
{
    if (!child || child->parentWidget() != m_pWindow)
        return;
    // Adding a child again keeps its first geometry and makes no second connection. The destroyed
    // handler uses the pointer as a key only, since the widget part is gone by then.
    if (m_children.emplace(child, child->geometry()).second)
        connect(child, &QObject::destroyed, this, [this, child] { m_children.erase(child); });
}

void ScaleLayout::AddAll()
{
    for (QWidget* child : m_pWindow->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        Add(child);
}

void ScaleLayout::Remove(QWidget* child)
{
    if (m_children.erase(child))
        disconnect(child, nullptr, this, nullptr);
}

QRect ScaleLayout::Scaled(const QRect& design, QSize reference, QSize now)
{
    if (reference.width() <= 0 || reference.height() <= 0)
        return design;
    const double fx = double(now.width()) / reference.width();
    const double fy = double(now.height()) / reference.height();
    const int left = int(std::lround(design.left() * fx));
    const int top = int(std::lround(design.top() * fy));
    // Edges are scaled, not widths, so touching children still touch: at factor 1.5, left 3 and
    // width 3 give edges 5 and 9, and a neighbour starting at 6 also starts at 9.
    const int right = int(std::lround((design.left() + design.width()) * fx));
    const int bottom = int(std::lround((design.top() + design.height()) * fy));
    return QRect(left, top, right - left, bottom - top);
}

void ScaleLayout::Recalc()
{
    const QSize now = m_pWindow->size();
    for (const auto& [child, design] : m_children)
        child->setGeometry(Scaled(design, m_reference, now));
}

bool ScaleLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWindow && event->type() == QEvent::Resize)
        Recalc();
    // False lets the window handle its own resize event as well.
    return false;
}

}  // namespace qx::ui

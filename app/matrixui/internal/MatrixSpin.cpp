/*
 * Stacks two arrow buttons that move a position within a range. A press goes through Step, which
 * asks onStep first and moves the position only if that is unset or returns false; letting go goes
 * through Release, which reports the position to onRelease.
 */
#include "app/matrixui/internal/MatrixSpin.h"

#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qx::matrixui {

CMatrixSpin::CMatrixSpin(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton** button : {&m_pUp, &m_pDown}) {
        *button = new QToolButton(this);
        (*button)->setArrowType(button == &m_pUp ? Qt::UpArrow : Qt::DownArrow);
        // Arrows only: named for screen readers.
        (*button)->setAccessibleName(button == &m_pUp ? QStringLiteral("Erhöhen") : QStringLiteral("Verringern"));
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(*button);
    }
    connect(m_pUp, &QToolButton::pressed, this, [this] { Step(1); });
    connect(m_pDown, &QToolButton::pressed, this, [this] { Step(-1); });
    connect(m_pUp, &QToolButton::released, this, [this] { Release(); });
    connect(m_pDown, &QToolButton::released, this, [this] { Release(); });
}

void CMatrixSpin::SetRange(int minimum, int maximum)
{
    // Swapped limits are put in order, because std::clamp needs the lower one first. The position
    // itself is not moved until the next SetPos or Step.
    m_nMin = std::min(minimum, maximum);
    m_nMax = std::max(minimum, maximum);
}

void CMatrixSpin::SetPos(int position)
{
    m_nPos = std::clamp(position, m_nMin, m_nMax);
}

void CMatrixSpin::Step(int delta)
{
    if (!isEnabled())
        return;
    if (onStep && onStep(delta))
        return;
    // At 100 in the range 0..100 a step up stays at 100, though onStep was already asked.
    m_nPos = std::clamp(m_nPos + delta, m_nMin, m_nMax);
}

void CMatrixSpin::Release()
{
    if (isEnabled() && onRelease)
        onRelease(m_nPos);
}

}  // namespace qx::matrixui

#pragma once
#include <QWidget>
#include <functional>

class QToolButton;

namespace qx::matrixui {

// The up-down button beside a field of the matrix windows: each press is one step
// (+1 up, -1 down) that the owner may refuse; the release is the end of the scroll,
// reported with the position. The position moves by the steps within the range and is
// otherwise only what the owner sets.
class CMatrixSpin : public QWidget {
public:
    explicit CMatrixSpin(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int GetMinimum() const { return m_nMin; }
    int GetMaximum() const { return m_nMax; }
    void SetPos(int position);
    int GetPos() const { return m_nPos; }

    // One step as a press would give it; the handler answers true to refuse it.
    void Step(int delta);
    // The end of the scroll.
    void Release();

    std::function<bool(int delta)> onStep;
    std::function<void(int position)> onRelease;

private:
    QToolButton* m_pUp = nullptr;
    QToolButton* m_pDown = nullptr;
    int m_nMin = 0, m_nMax = 100, m_nPos = 0;
};

}  // namespace qx::matrixui

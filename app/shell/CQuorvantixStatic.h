#pragma once
#include <QImage>
#include <QWidget>

// A static control that serves a dialog as a drawing surface: the dialog draws into the
// control's memory image (RecreateMemoryDC gives a fresh one of the control's size) and the
// control shows it. Its background is never erased, and once its timer runs it repaints
// twice a second without flicker.
class CQuorvantixStatic : public QWidget {
public:
    static constexpr int kTimerId = 1;
    static constexpr int kTimerMs = 500;

    explicit CQuorvantixStatic(QWidget* parent = nullptr);
    ~CQuorvantixStatic() override;

    // Timer 1, every 500 ms: the whole control is repainted, without erase.
    void StartTimer();
    void StartRefreshTimer() { StartTimer(); }
    bool IsTimerRunning() const { return m_bTimerRunning; }

    // A new memory image of the control's size (the old one goes), in the window colour.
    void RecreateMemoryDC();
    void RenewMemoryDC() { RecreateMemoryDC(); }
    // The image to draw into; null before the first RecreateMemoryDC.
    QImage* GetMemoryDC() { return m_MemoryDC.isNull() ? nullptr : &m_MemoryDC; }

    int m_nTimerId = 0;
    bool m_bTimerRunning = false;
    QImage m_MemoryDC;

protected:
    // Shows the memory image (the window colour before there is one).
    void paintEvent(QPaintEvent* event) override;
};

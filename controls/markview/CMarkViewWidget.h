#pragma once
#include "server/markview/CMarkView.h"
#include "server/markview/IMarkViewWindow.h"

#include <QAbstractScrollArea>

// The mark control's window: shows a CMarkView with Qt scroll bars. The view is
// borrowed and must outlive the widget; the widget registers itself as the view's
// window and unregisters when destroyed.
class CMarkViewWidget : public QAbstractScrollArea, public IMarkViewWindow {
public:
    explicit CMarkViewWidget(CMarkView& view, QWidget* parent = nullptr);
    ~CMarkViewWidget() override;

    // Design mode paints only the placeholder.
    void SetUserMode(bool userMode);

    int GetClientWidth() const override;
    int GetClientHeight() const override;
    void SetScrollBar(MarkViewBar bar, bool visible, int maximum, int page, int position) override;
    void ScrollContents(int dx, int dy) override;
    void Repaint() override;
    void Show(bool visible) override;

protected:
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // The view moves the contents itself (ScrollContents).
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnBarMoved(MarkViewBar bar, int value);
    void DeliverSize();
    // Delivers the size once the current change is done.
    void QueueSize();

    CMarkView& m_View;
    bool m_bUserMode = true;
    // Set while the view changes a bar: Qt may resize the viewport meanwhile, and that
    // size reaches the view once its change is done.
    bool m_bUpdatingBar = false;
    bool m_bSizePending = false;
    QSize m_LastSize;
};

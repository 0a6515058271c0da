#pragma once
#include "server/markview/CMarkView.h"
#include "server/markview/IMarkViewWindow.h"

#include <QAbstractScrollArea>

// The mark control's window: shows a CMarkView with Qt scroll bars. The view is
// borrowed; the widget registers itself as the view's window and unregisters when
// destroyed. A view that goes first (with its control) tells the widget, which then shows
// nothing and calls it no more.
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
    void ViewGone() override;
    // False once the view went.
    bool HasView() const { return m_pView != nullptr; }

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

    CMarkView* m_pView;
    bool m_bUserMode = true;
    // Set while the view changes a bar: Qt may resize the viewport meanwhile, and that
    // size reaches the view once its change is done.
    bool m_bUpdatingBar = false;
    bool m_bSizePending = false;
    QSize m_LastSize;
};

#pragma once

// The window that shows the mark view, as the view needs it: its client size, two
// scroll bars, scrolling its contents, repainting, showing and hiding. The server
// links no window library; a widget (or a test double) implements this.

enum class MarkViewBar { kHorizontal, kVertical };

// Scroll requests of a bar, as the user's clicks produce them.
enum class MarkViewScroll {
    kLineUp,         // line left for the horizontal bar
    kLineDown,       // line right
    kPageUp,
    kPageDown,
    kThumbPosition,  // released thumb: go to the tracking position
    kThumbTrack,     // dragged thumb: go to the tracking position
    kTop,            // left end: the range's minimum
    kBottom,         // right end: the range's maximum
    kEndScroll,      // end of a scroll action: nothing to do
};

class IMarkViewWindow {
public:
    virtual ~IMarkViewWindow() = default;

    // Client area in pixels, without the visible scroll bars.
    virtual int GetClientWidth() const = 0;
    virtual int GetClientHeight() const = 0;
    // Range 0 … maximum, page and position of one bar, and whether it is shown.
    // Showing or hiding a bar may change the client size (the window then calls
    // CMarkView::OnSize again).
    virtual void SetScrollBar(MarkViewBar bar, bool visible, int maximum, int page, int position) = 0;
    // Moves what the window shows by (dx, dy) pixels (positive: right, down).
    virtual void ScrollContents(int dx, int dy) = 0;
    // Repaints the whole client area.
    virtual void Repaint() = 0;
    virtual void Show(bool visible) = 0;
    // The view goes (with its control) while the window stays: the window calls it no more,
    // queued calls included, and shows nothing.
    virtual void ViewGone() = 0;
};

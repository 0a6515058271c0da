#pragma once
#include <QAbstractScrollArea>
#include <QTimer>
#include <functional>

class QKeyEvent;

// The widget of a diagram: shows a View with scroll bars and hands mouse, wheel and key
// input to an Interaction. Key hooks see each key first; arrow keys reach the canvas
// even inside a dialog. Drops of the kit format go to the interaction.

namespace qx::diagram::view {

class View;
class Interaction;

class Canvas : public QAbstractScrollArea {
public:
    // A key hook returns true when it used the key.
    using KeyHook = std::function<bool(QKeyEvent&)>;

    Canvas(View& view, Interaction& interaction, QWidget* parent = nullptr);
    ~Canvas() override;

    View& GetView() const { return m_view; }
    Interaction& GetInteraction() const { return m_interaction; }
    void SetKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    // Scroll bars from the view's virtual size and position; repaints what is dirty.
    void UpdateFromView();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool focusNextPrevChild(bool next) override { return false; }

private:
    void AfterInput();
    // Once per turn of the event loop, however often the view was marked dirty in it.
    void PostUpdateFromView();

    View& m_view;
    Interaction& m_interaction;
    KeyHook m_keyHook;
    QTimer m_autoScroll;
    bool m_bSyncing = false;
    bool m_bPainting = false;
    bool m_bUpdatePosted = false;
    int m_observer = 0;
};

}  // namespace qx::diagram::view

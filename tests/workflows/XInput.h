#pragma once
// A user's pointer and keys as the X server delivers them, for scenarios that must see what
// the rig's test events pass by. Under X (the xcb platform) every step is real input: xdotool
// moves the pointer, presses and releases buttons and keys through the X server (XTEST), so
// the program meets the server's order: a press into another window is handled before that
// window gets the focus it asks for (there is no window manager to give it first). Offscreen
// the same order is given with Qt's events: the press, then the activation of its window.
// After each step the events run for a while and the windows are grabbed.
#include <QPoint>
#include <QPointF>
#include <QStringList>
#include <string>

class QWidget;

namespace qx::workflow {

class Control;
class Rig;

class XInput {
public:
    explicit XInput(Rig& rig) : m_rig(rig) {}

    // Whether the input goes through the X server (xcb with xdotool); false offscreen.
    static bool IsReal();
    // False (the test failed, with why) under X without xdotool.
    bool Ready() const;

    // A left click at the centre of the control, or at a point of a widget; hold is the
    // time between press and release in milliseconds.
    void Click(const Control& control, const std::string& step);
    void ClickAt(QWidget* widget, QPoint at, const std::string& step, int hold = 0);
    void ClickOnLayout(QPointF mm, const std::string& step, int hold = 0);
    void DoubleClickOnLayout(QPointF mm, const std::string& step);
    // Press at one point, move in steps, release at the other (millimetres on the layout).
    void DragOnLayout(QPointF fromMm, QPointF toMm, const std::string& step);
    // Keys typed into the window that has the X focus (offscreen: the focus widget).
    void Type(const std::string& text, const std::string& step);
    // One key with modifiers in xdotool's words ("ctrl+a").
    void Key(const std::string& keys, const std::string& step);

private:
    void Finish(const std::string& step);
    // Whether a point of the screen shows the widget (no other window over it there); the
    // test fails when not.
    bool Uncovered(QWidget& widget, QPoint global, const std::string& step) const;
    // Runs xdotool with the arguments while the program's events go on; bounded.
    bool Run(const QStringList& arguments);

    Rig& m_rig;
};

}  // namespace qx::workflow

/*
 * Turns the clicks, drags, text and key chords of a scenario into input for the program by one of
 * two routes, picked from the Qt platform name. On xcb a step becomes one xdotool command line,
 * run as a child process while the Qt events go on; otherwise it is played with QTest events or
 * handed to the rig. Under X a pointer step goes ahead after two checks: xdotool can be found, and
 * the target point shows the target widget. Steps sent from here end in Finish, which lets the rig
 * settle and grabs the windows under the step's name.
 */
#include "tests/workflows/XInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "tests/workflows/Rig.h"

namespace qx::workflow {

namespace {

// Bounds the wait for the start and the run after it separately, as the run's timer begins once
// the process has started.
constexpr int kXdotoolLimitMs = 10000;
// After a step: the X server's focus and the posted messages that follow it.
constexpr auto kAfterStep = std::chrono::milliseconds(400);

QString Number(int value)
{
    return QString::number(value);
}

// Offscreen: the order X gives, with Qt's events. The press reaches the window first; the
// window becomes the active one (as it asked for on the press) while the button is held;
// then the release.
void ActivateOnPress(QWindow& window)
{
    // This is a request, so the focus arrives later through the event loop. The loop gives up
    // after 500 ms without failing the test, and the caller sends the release in either case.
    window.requestActivate();
    QElapsedTimer timer;
    timer.start();
    while (QGuiApplication::focusWindow() != &window && timer.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The point comes in widget coordinates and is mapped to the top-level widget, because the events
// are sent to its window. A double click is a full press and release first, then QTest's double
// click at the same point.
void OffscreenClick(QWidget* widget, QPoint at, bool twice)
{
    QWidget* top = widget->window();
    QWindow* window = top->windowHandle();
    // A top-level widget has no window handle until its native window exists; then no event is
    // sent.
    if (window == nullptr)
        return;
    const QPoint point = widget->mapTo(top, at);
    QTest::mouseMove(window, point);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, point);
    ActivateOnPress(*window);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, point);
    if (twice)
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, point);
}

}  // namespace

bool XInput::IsReal()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

bool XInput::Ready() const
{
    if (!IsReal())
        return true;
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        ADD_FAILURE() << m_rig.Scenario() << ": real input under X needs xdotool (Debian package xdotool)";
        return false;
    }
    return true;
}

bool XInput::Run(const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.setProgram(QStringLiteral("xdotool"));
    xdotool.setArguments(arguments);
    xdotool.start();
    // A process that never started would leave the loop below with nothing to wait for, and its
    // exit code would say nothing.
    if (!xdotool.waitForStarted(kXdotoolLimitMs)) {
        ADD_FAILURE() << m_rig.Scenario() << ": xdotool did not start";
        return false;
    }
    // The program goes on meanwhile: a press is handled while the button is still held.
    QElapsedTimer timer;
    timer.start();
    // The two short waits alternate: up to 5 ms for the program's own events, then up to 5 ms for
    // the child. One long waitForFinished would block the event loop, and the press would be
    // handled after the release.
    while (xdotool.state() != QProcess::NotRunning && timer.elapsed() < kXdotoolLimitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        xdotool.waitForFinished(5);
    }
    if (xdotool.state() != QProcess::NotRunning) {
        // The wait after the kill lets the child end before the QProcess is destroyed at return.
        xdotool.kill();
        xdotool.waitForFinished(1000);
        ADD_FAILURE() << m_rig.Scenario() << ": xdotool did not end: " << arguments.join(' ').toStdString();
        return false;
    }
    if (xdotool.exitCode() != 0) {
        ADD_FAILURE() << m_rig.Scenario() << ": xdotool " << arguments.join(' ').toStdString() << ": "
                      << xdotool.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

bool XInput::Uncovered(QWidget& widget, QPoint global, const std::string& step) const
{
    // widgetAt knows the widgets of this program alone, so null means that none of them is at the
    // point. A hit on a child of the widget counts as a hit on the widget.
    QWidget* hit = QApplication::widgetAt(global);
    if (hit == &widget || widget.isAncestorOf(hit))
        return true;
    ADD_FAILURE() << m_rig.Scenario() << ": " << step << ": the point is covered by "
                  << (hit ? ClassName(*hit) + " in " + ClassName(*hit->window()) : std::string("nothing of the program"));
    return false;
}

void XInput::Finish(const std::string& step)
{
    m_rig.Settle(kAfterStep);
    m_rig.Grab(step);
}

void XInput::Click(const Control& control, const std::string& step)
{
    if (QWidget* widget = m_rig.Find(control))
        ClickAt(widget, widget->rect().center(), step);
}

void XInput::ClickAt(QWidget* widget, QPoint at, const std::string& step, int hold)
{
    if (widget == nullptr || !Ready())
        return;
    // The hold time is not used offscreen, where the release follows as soon as the window is
    // active or the wait has run out.
    if (!IsReal()) {
        OffscreenClick(widget, at, false);
        Finish(step);
        return;
    }
    // xdotool moves the pointer in screen coordinates, while the point is relative to the widget.
    const QPoint global = widget->mapToGlobal(at);
    if (!Uncovered(*widget, global, step))
        return;
    // The whole click is one command line, so press, pause and release come from one process. With
    // --sync the button goes down after the pointer has arrived.
    QStringList arguments{"mousemove", "--sync", Number(global.x()), Number(global.y()), "mousedown", "1"};
    // xdotool sleeps in seconds: a hold of 250 ms becomes "0.250".
    if (hold > 0)
        arguments << "sleep" << QString::number(hold / 1000.0, 'f', 3);
    arguments << "mouseup" << "1";
    // The result can be dropped, since Run has already failed the test; the grab then shows the
    // state the step left.
    Run(arguments);
    Finish(step);
}

void XInput::ClickOnLayout(QPointF mm, const std::string& step, int hold)
{
    ClickAt(m_rig.LayoutCanvas(), m_rig.LayoutPoint(mm), step, hold);
}

void XInput::DoubleClickOnLayout(QPointF mm, const std::string& step)
{
    QWidget* canvas = m_rig.LayoutCanvas();
    if (canvas == nullptr || !Ready())
        return;
    const QPoint at = m_rig.LayoutPoint(mm);
    if (!IsReal()) {
        OffscreenClick(canvas, at, true);
        Finish(step);
        return;
    }
    const QPoint global = canvas->mapToGlobal(at);
    if (!Uncovered(*canvas, global, step))
        return;
    // The 80 ms between the clicks must stay below the program's double-click interval, or two
    // single clicks arrive.
    Run({"mousemove", "--sync", Number(global.x()), Number(global.y()), "click", "--repeat", "2", "--delay", "80",
         "1"});
    Finish(step);
}

void XInput::DragOnLayout(QPointF fromMm, QPointF toMm, const std::string& step)
{
    QWidget* canvas = m_rig.LayoutCanvas();
    if (canvas == nullptr || !Ready())
        return;
    const QPoint from = m_rig.LayoutPoint(fromMm);
    const QPoint to = m_rig.LayoutPoint(toMm);
    if (!IsReal()) {
        m_rig.Drag(canvas, from, to, step);
        return;
    }
    constexpr int kMoves = 8;
    const QPoint start = canvas->mapToGlobal(from);
    // Both ends must show the canvas; the points between them are not checked.
    if (!Uncovered(*canvas, start, step) || !Uncovered(*canvas, canvas->mapToGlobal(to), step))
        return;
    QStringList arguments{"mousemove", "--sync", Number(start.x()), Number(start.y()), "mousedown", "1"};
    for (int i = 1; i <= kMoves; ++i) {
        // Multiplying before dividing keeps the steps even and ends on the target: from x 100 to
        // 180 the moves go to 110, 120 and so on up to 180. The pause of 0.03 s before each move
        // lets the program see a drag in steps, not one jump.
        const QPoint p = canvas->mapToGlobal(from + (to - from) * i / kMoves);
        arguments << "sleep" << "0.03" << "mousemove" << Number(p.x()) << Number(p.y());
    }
    arguments << "mouseup" << "1";
    Run(arguments);
    Finish(step);
}

void XInput::Type(const std::string& text, const std::string& step)
{
    if (!Ready())
        return;
    if (!IsReal()) {
        m_rig.Type(text, step);
        return;
    }
    // No window is named, so the text goes to whichever one has the X focus; an earlier step has
    // to set it.
    Run({"type", "--delay", "40", QString::fromStdString(text)});
    Finish(step);
}

void XInput::Key(const std::string& keys, const std::string& step)
{
    if (!Ready())
        return;
    if (!IsReal()) {
        // Changes "ctrl+a" to "Ctrl+a" for QKeySequence. Other key names pass unchanged, so they
        // must be spelt in a way that both xdotool and Qt know.
        const QKeySequence sequence(QString::fromStdString(keys).replace(QStringLiteral("ctrl"), QStringLiteral("Ctrl")));
        // Element 0 may be read only from a sequence that is not empty. Just the first combination
        // is sent.
        if (!sequence.isEmpty()) {
            const QKeyCombination combination = sequence[0];
            m_rig.Key(combination.key(), combination.keyboardModifiers(), step);
        }
        return;
    }
    Run({"key", "--delay", "40", QString::fromStdString(keys)});
    Finish(step);
}

}  // namespace qx::workflow

/*
 * Shows the user that long work is running, through a wait cursor and a progress window. LongWork
 * objects nest over one shared WaitState: the outermost sets the cursor and the start time, each
 * names its phase, and the last to end removes the window. Step and Paint are called from within
 * the work and refresh the window at limited intervals; Step also serves events and passes on a
 * stop request. UserQuestion hides window and cursor for the time of a question.
 */
#include "uikit/WaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>

namespace qx::ui {

WaitCursor::WaitCursor()
{
    // Without a GUI application there is no cursor to set, and the object does nothing.
    if (qGuiApp)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (qGuiApp)
        QGuiApplication::restoreOverrideCursor();
}

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kWindowAfter = std::chrono::milliseconds(500);
constexpr auto kPaintEvery = std::chrono::milliseconds(100);
// The bar counts in thousandths, so totals too large for an int still fit.
constexpr int kRange = 1000;

// Once set it stays set, so each later Step on the main thread during long work answers false.
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// `depth` is atomic because Step, Paint and Busy read it before or without checking the thread;
// the other members belong to the main thread. The QPointer turns null by itself if the window is
// deleted along with its parent.
struct WaitState {
    std::atomic<int> depth{0};
    std::string text;
    Clock::time_point started;
    Clock::time_point painted;
    QPointer<QProgressDialog> window;
    int shown = 0;
    bool serving = false;  // events are served from a step: no step within them paints
};

WaitState& Work()
{
    static WaitState state;
    return state;
}

bool OnMainThread() { return qApp && QThread::currentThread() == qApp->thread(); }

// Centred over the window the user works in, placed before it shows: work that serves no
// events shows it once, where it stands then (and Qt would centre it only while showing).
void Centre(QProgressDialog& window)
{
    // The size must be final before the centre is worked out from it.
    window.adjustSize();
    QWidget* over = window.parentWidget();
    QScreen* screen = over ? over->screen() : QGuiApplication::primaryScreen();
    const QRect area = over ? over->frameGeometry() : (screen ? screen->availableGeometry() : QRect());
    if (area.isEmpty())
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    if (screen) {
        const QRect room = screen->availableGeometry();
        // Keeps the frame on the screen: with a room from 0 to 1919 and a frame 400 wide, a left
        // edge of 1700 becomes 1520. The outer max wins for a frame wider than the room, so its
        // left edge stays visible.
        frame.moveLeft(std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width())));
        frame.moveTop(std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height())));
    }
    window.move(frame.topLeft());
}

void Tell(const std::string& text)
{
    WaitState& work = Work();
    if (!work.window)
        return;
    const QSize before = work.window->size();
    work.window->setLabelText(QString::fromStdString(text));
    // A longer phase's text widens the window from its left edge.
    if (work.window->size() != before)
        Centre(*work.window);
}

// The window the user works in: the active one, or for a tool window (a floating toolbar
// whose button started the work) the window it floats over.
QWidget* WorkWindow()
{
    QWidget* window = QApplication::activeWindow();
    while (window && window->windowType() == Qt::Tool && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

void ShowWindow(WaitState& work, bool busy)
{
    // Not modal: a modal window's setValue would serve every event, the stop request's
    // too, in the middle of the work. User input waits anyway (see Step).
    auto* window = new QProgressDialog(WorkWindow());
    window->setObjectName("LongWorkProgress");
    window->setWindowTitle(QGuiApplication::applicationDisplayName());
    window->setCancelButton(nullptr);
    // Without steps the bar only shows that the work goes on.
    window->setRange(0, busy ? 0 : kRange);
    window->setMinimumDuration(0);
    // Otherwise the dialog would reset and hide itself on reaching its maximum, while the work may
    // still go on.
    window->setAutoClose(false);
    window->setAutoReset(false);
    window->setLabelText(QString::fromStdString(work.text));
    Centre(*window);
    window->show();
    work.window = window;
    ++work.shown;
}

void Serve(WaitState& work)
{
    // A served timer or posted event may itself call Step or begin a LongWork; the flag keeps
    // those from painting or serving events again inside this call.
    work.serving = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    work.serving = false;
}

}  // namespace

LongWork::LongWork(std::string what, Show show)
{
    if (!OnMainThread())
        return;
    m_bActive = true;
    WaitState& work = Work();
    m_strPrevious = work.text;
    // Inner work does not restart the clocks, so the half second counts from the start of the
    // outermost.
    if (work.depth++ == 0) {
        work.started = Clock::now();
        work.painted = work.started;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    work.text = std::move(what);
    Tell(work.text);
    if (show == kAtOnce && !work.window && !work.serving) {
        ShowWindow(work, true);
        Serve(work);
    }
}

LongWork::~LongWork()
{
    if (!m_bActive)
        return;
    WaitState& work = Work();
    // Relies on the objects ending in the reverse order of their creation, as scoped ones do.
    work.text = m_strPrevious;
    if (--work.depth > 0) {
        Tell(work.text);
        return;
    }
    if (work.window) {
        work.window->hide();
        // Deletion is left to the event loop, but the pointer is cleared at once so that the next
        // work makes its own window.
        work.window->deleteLater();
        work.window = nullptr;
    }
    QGuiApplication::restoreOverrideCursor();
}

bool LongWork::Step(std::size_t done, std::size_t total)
{
    WaitState& work = Work();
    if (work.depth == 0 || !OnMainThread())
        return true;
    // Checked before the time limits, so a stop is seen on every call, not just on those that
    // paint.
    if (g_stop.load(std::memory_order_relaxed))
        return false;
    const Clock::time_point now = Clock::now();
    // With steps at 300, 520, 560 and 630 ms, the first is too early for a window, the second
    // shows it, the third is within 100 ms of that, and the fourth paints again.
    if (work.serving || now - work.painted < kPaintEvery || now - work.started < kWindowAfter)
        return true;
    work.painted = now;
    if (!work.window)
        ShowWindow(work, false);
    // A window shown at once began as a busy bar without a range; the first painted step gives it
    // one.
    if (work.window->maximum() == 0)
        work.window->setRange(0, kRange);
    // Computed in double, as integer division would give 0 until the end: 3 of 8 becomes 375. A
    // total of 0 gives 0, and a `done` beyond the total is capped below.
    const int value = total > 0 ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kRange) : 0;
    work.window->setValue(std::min(value, kRange));
    Serve(work);
    // Read again, since the signal may have come while events were served.
    return !g_stop.load(std::memory_order_relaxed);
}

void LongWork::Paint(std::size_t done, std::size_t total)
{
    WaitState& work = Work();
    if (work.depth == 0 || !OnMainThread())
        return;
    const Clock::time_point now = Clock::now();
    if (work.serving || now - work.painted < kPaintEvery || now - work.started < kWindowAfter)
        return;
    work.painted = now;
    if (!work.window)
        ShowWindow(work, false);
    if (work.window->maximum() == 0)
        work.window->setRange(0, kRange);
    const int value = total > 0 ? static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * kRange) : 0;
    work.window->setValue(std::min(value, kRange));
    // Draws right away, without the event loop that a normal update would wait for.
    work.window->repaint();
}

UserQuestion::UserQuestion()
{
    if (!OnMainThread())
        return;
    WaitState& work = Work();
    // Noted only by the question that really hid the window, so a nested one leaves it hidden for
    // the outer one to show again.
    if (work.window && work.window->isVisible()) {
        work.window->hide();
        m_bWindowHidden = true;
    }
    if (QGuiApplication::overrideCursor()) {
        // Laid on top of the cursor stack, so a single restore uncovers the wait cursor however
        // deeply it is nested.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        m_bCursorSet = true;
    }
}

UserQuestion::~UserQuestion()
{
    if (m_bCursorSet)
        QGuiApplication::restoreOverrideCursor();
    WaitState& work = Work();
    // The work may have ended during the question, which leaves the pointer null. Otherwise the
    // window is centred anew, as its parent may have moved meanwhile.
    if (m_bWindowHidden && work.window) {
        Centre(*work.window);
        work.window->show();
    }
}

bool LongWork::Busy() { return Work().depth > 0; }

void LongWork::RequestStop() noexcept { g_stop.store(true, std::memory_order_relaxed); }

bool LongWork::StopRequested() noexcept { return g_stop.load(std::memory_order_relaxed); }

// Counts windows created; one hidden and shown again around a question counts once.
int LongWork::ShownWindows() { return Work().shown; }

}  // namespace qx::ui

/*
 * Answers the keyboard's questions about screen, main window, timers and layout setting with Qt
 * and an ini profile. Callers reach the current host through Get, which Replace can redirect.
 * Timers are QTimer children of their owner, found again by a name made from their id, so they end
 * with the owner.
 */
#include "controls/keyboard/KeypadHost.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/sys/IniProfile.h"
#include "platform/sys/XdgFolders.h"

namespace qx::keypad {
namespace {

// g_pHost is never null, since Replace puts the default host back for null. It does not own a
// replacement, which must outlive its use.
KeypadHost g_defaultHost;
KeypadHost* g_pHost = &g_defaultHost;
QPointer<QWidget> g_mainWindow;

QString TimerName(int id)
{
    return QStringLiteral("qxKeypadTimer") + QString::number(id);
}

}  // namespace

ScreenMetrics KeypadHost::Metrics() const
{
    ScreenMetrics metrics;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        metrics.fullScreenWidth = area.width();
        // Without a screen the struct's defaults stand. A height of 1080 gives 1080 - 23 = 1057.
        metrics.fullScreenHeight = area.height() - metrics.captionHeight;
        metrics.maximizedWidth = area.width();
        metrics.maximizedHeight = area.height();
    }
    return metrics;
}

std::optional<QRect> KeypadHost::MainClientArea() const
{
    const QWidget* window = GetMainWindow();
    if (!window)
        return std::nullopt;
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

void KeypadHost::SetTimer(QObject& owner, int id, int milliseconds, std::function<void()> onTimer)
{
    KillTimer(owner, id);
    auto* timer = new QTimer(&owner);
    timer->setObjectName(TimerName(id));
    QObject::connect(timer, &QTimer::timeout, timer, std::move(onTimer));
    timer->start(milliseconds);
}

void KeypadHost::KillTimer(QObject& owner, int id)
{
    if (QTimer* timer = owner.findChild<QTimer*>(TimerName(id), Qt::FindDirectChildrenOnly)) {
        timer->stop();
        // Deletion is deferred because OnRepeatTimer stops its timer from inside that timer's own
        // callback. Clearing the name keeps the dying timer from being found when the same id is
        // started again at once.
        timer->setObjectName(QString());
        timer->deleteLater();
    }
}

std::string KeypadHost::LayoutSetting() const
{
    const qx::platform::IniProfile profile(qx::platform::XdgFolder("XDG_CONFIG_HOME", ".config") +
                                           "/quorvantix/Tapsolin.ini");
    return profile.GetProfileString("Keyboard", "Layouts", "us");
}

KeypadHost& KeypadHost::Get()
{
    return *g_pHost;
}

KeypadHost* KeypadHost::Replace(KeypadHost* host)
{
    KeypadHost* previous = g_pHost;
    g_pHost = host ? host : &g_defaultHost;
    return previous;
}

void SetMainWindow(QWidget* window)
{
    g_mainWindow = window;
}

QWidget* GetMainWindow()
{
    return g_mainWindow.data();
}

}  // namespace qx::keypad

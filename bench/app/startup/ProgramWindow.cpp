// The main program as main() composes it, ending as soon as its main window is shown: the
// measured side of the start-up bench. With QX_STARTUP_TO_IDLE=1 in the environment it ends
// at the event loop's first idle after that instead, so that work the start puts off until
// after the first show is counted too.
#include <glib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdlib>

#include "app/program/Program.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "uikit/UiApplication.h"

int main(int argc, char** argv)
{
    const std::unique_ptr<qx::ui::UiApplication> application = qx::program::MakeApplication(argc, argv);
    CQuorvantixUIApp::Options options;
    const std::unique_ptr<CQuorvantixUIApp> app = qx::program::Start(options);
    if (!app)
        return 1;
    QWidget* window = CQuorvantixUIDlg::GetMainWindow();
    if (!window)
        return 1;
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    if (const char* toIdle = std::getenv("QX_STARTUP_TO_IDLE"); toIdle && *toIdle == '1') {
        // Qt's events, timers (zero-time ones at idle priority) and sockets all come before a
        // source of low priority: it runs when none of them has anything to do.
        bool idle = false;
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer flag) {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &idle, nullptr);
        waited.restart();
        while (!idle && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (!idle)
            std::_Exit(2);
    }
    std::_Exit(window->isVisible() ? 0 : 1);
}

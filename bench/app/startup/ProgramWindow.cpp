// The main program as main() composes it, ending as soon as its main window is shown: the
// measured side of the start-up bench.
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
    std::_Exit(window->isVisible() ? 0 : 1);
}

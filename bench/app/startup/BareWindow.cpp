// A bare Qt window: the anchor of the start-up bench. Ends as soon as its window is shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1000, 730);
    window.show();
    // Shown means exposed and painted once; bounded.
    QElapsedTimer waited;
    waited.start();
    while (!(window.windowHandle() && window.windowHandle()->isExposed()) && waited.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    QApplication::processEvents();
    // Teardown is not start-up.
    std::_Exit(0);
}

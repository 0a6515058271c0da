// A bare Qt window that shows a text: a menu bar with one menu and a label, what a user sees
// in the smallest program. The second anchor of the start-up bench: the first draws no text,
// so it never reads the font configuration nor opens a font. Ends as soon as it is shown.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QWindow>
#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu("&Datei")->addAction("&Beenden");
    window.setCentralWidget(new QLabel("Quorvantix"));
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

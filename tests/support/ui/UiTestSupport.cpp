#include "tests/support/ui/UiTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <iostream>
#include <gtest/gtest.h>

#include "platform/ui/ModalHost.h"
#include "platform/ui/UiApplication.h"

namespace qx::test {
namespace {

// One application for the whole program: Qt allows one per process, made and ended on
// the main thread, which runs the tests.
class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "qx_ui_tests";
        static char* argv[] = {name, nullptr};
        m_pApp = std::make_unique<qx::ui::UiApplication>(argc, argv);
        qx::ui::ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << what; });
        ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptReset);
    }
    void TearDown() override
    {
        qx::ui::ModalHost::EndScript();
        m_pApp.reset();
    }

private:
    // Answers a test left unused fail it; the next test starts with none.
    class ScriptReset : public ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override { qx::ui::ModalHost::Reset(); }
        void OnTestEnd(const ::testing::TestInfo& info) override
        {
            if (qx::ui::ModalHost::PendingAnswers() != 0)
                std::cerr << info.name() << ": " << qx::ui::ModalHost::PendingAnswers()
                          << " scripted answers left unused\n";
            qx::ui::ModalHost::Reset();
        }
    };
    std::unique_ptr<qx::ui::UiApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace

QImage SaveGrab(QWidget& widget, const std::string& name)
{
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::filesystem::create_directories("grabs");
    image.save(QString::fromStdString("grabs/" + name + ".png"), "PNG");
    return image;
}

std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "RGB(" << c.r << ',' << c.g << ',' << c.b << ')';
}

Rgb PixelAt(const QImage& image, int x, int y)
{
    if (!image.valid(x, y))
        return {-1, -1, -1};
    const QRgb c = image.pixel(x, y);
    return {qRed(c), qGreen(c), qBlue(c)};
}

int CountPixels(const QImage& image, const QRect& area, Rgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (PixelAt(image, x, y) == colour)
                ++count;
    return count;
}

QImage WhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

void ProcessEvents(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (timer.elapsed() < milliseconds);
}

}  // namespace qx::test

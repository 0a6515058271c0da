#include "tests/support/ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QLabel>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <utility>
#include <gtest/gtest.h>

#include "tests/support/server/ForkServer.h"
#include "uikit/ModalHost.h"
#include "uikit/UiApplication.h"

namespace qx::test {
namespace {

int g_argc = 1;
char g_name[] = "qx_ui_tests";
char* g_argv[] = {g_name, nullptr};

// Made by the program's fork server before it forks (ForkServer.h): every case starts with a
// copy of an application made as its own would be, instead of loading the platform plugin and
// setting it up again. Left to the process when no case takes it.
qx::ui::UiApplication* g_pPrepared = nullptr;

[[maybe_unused]] const bool g_prepareInServer = AddServerHook([] {
    if (!g_pPrepared)
        g_pPrepared = new qx::ui::UiApplication(g_argc, g_argv);
});

// One application for the whole program: Qt allows one per process, made and ended on
// the main thread, which runs the tests.
class UiEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (g_pPrepared)
            m_pApp.reset(std::exchange(g_pPrepared, nullptr));
        else
            m_pApp = std::make_unique<qx::ui::UiApplication>(g_argc, g_argv);
        qx::ui::ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << what; });
        ::testing::UnitTest::GetInstance()->listeners().Append(new ScriptReset);
    }
    void TearDown() override
    {
        qx::ui::ModalHost::EndScript();
        if (EndsWithoutDestructors())
            m_pApp.release();
        else
            m_pApp.reset();
    }

private:
    // Answers a test left unused fail the program (a modal the test expected never ran);
    // the next test starts with none.
    class ScriptReset : public ::testing::EmptyTestEventListener {
        void OnTestStart(const ::testing::TestInfo&) override { qx::ui::ModalHost::Reset(); }
        void OnTestEnd(const ::testing::TestInfo& info) override
        {
            if (qx::ui::ModalHost::PendingAnswers() != 0)
                ADD_FAILURE() << info.name() << ": " << qx::ui::ModalHost::PendingAnswers()
                              << " scripted answers left unused";
            qx::ui::ModalHost::Reset();
        }
    };
    std::unique_ptr<qx::ui::UiApplication> m_pApp;
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new UiEnvironment);

}  // namespace

std::filesystem::path GrabFolder()
{
    if (const char* named = std::getenv("QX_GRAB_DIR"); named && *named)
        return named;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        for (std::filesystem::path folder = program.parent_path(); folder.has_relative_path();
             folder = folder.parent_path())
            if (std::filesystem::exists(folder / "CMakeCache.txt", error))
                return folder / "grabs";
    return std::filesystem::temp_directory_path() / "qx-grabs";
}

QImage SaveGrab(QWidget& widget, const std::string& name)
{
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const std::filesystem::path folder = GrabFolder();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // zlib's fastest level: a quarter to a third less time than the default.
    image.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG", 80);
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

namespace qx::test {

std::string ClippedTexts(const QWidget& root)
{
    std::string clipped;
    auto report = [&](const QWidget* w, const QString& text) {
        clipped += w->objectName().toStdString() + " \"" + text.toStdString() + "\"\n";
    };
    for (const QWidget* w : root.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&root))
            continue;
        if (const auto* push = qobject_cast<const QPushButton*>(w)) {
            // A push button's size hint has a minimum width of the style's; its text needs
            // only a margin on each side.
            if (push->fontMetrics().horizontalAdvance(push->text()) + 8 > push->width())
                report(w, push->text());
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
                report(w, button->text());
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            const int needed = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().width();
            if (needed > (label->wordWrap() ? label->height() : label->width()))
                report(w, label->text());
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            const int title = group->fontMetrics().horizontalAdvance(group->title()) + group->fontMetrics().height();
            if (!group->title().isEmpty() && title > group->width())
                report(w, group->title());
        } else if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            const int icon = combo->itemIcon(combo->currentIndex()).isNull() ? 0 : combo->iconSize().width() + 4;
            if (combo->fontMetrics().horizontalAdvance(combo->currentText()) + icon > field.width())
                report(w, combo->currentText());
        } else if (const auto* header = qobject_cast<const QHeaderView*>(w)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            // A title wider than its section is cut; a section past the view's right edge
            // must be reachable through the scroll bar.
            const auto* view = qobject_cast<const QAbstractItemView*>(header->parentWidget());
            const int reach = header->width() + (view ? view->horizontalScrollBar()->maximum() : 0);
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int section = 0; section < header->count(); ++section) {
                const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
                if (title.isEmpty() || header->isSectionHidden(section))
                    continue;
                const int needed = header->fontMetrics().horizontalAdvance(title) + margin;
                if (header->sectionSize(section) < needed || header->sectionPosition(section) + needed > reach)
                    report(w, title);
            }
        }
    }
    return clipped;
}

}  // namespace qx::test

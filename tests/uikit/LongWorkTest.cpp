// The progress window of long work on the main thread: where it stands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QProgressDialog>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <optional>
#include <thread>

#include "uikit/ModalHost.h"
#include "uikit/WaitCursor.h"
#include "tests/support/ui/UiTestSupport.h"

using qx::ui::LongWork;

namespace {

// The progress window's frame as it shows (before any event is served, as a grab taken
// then sees it) and as it stands afterwards.
class ProgressPlaces : public QObject {
public:
    ProgressPlaces() { qApp->installEventFilter(this); }
    ~ProgressPlaces() override { qApp->removeEventFilter(this); }
    std::optional<QRect> shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == "LongWorkProgress")
            shown = static_cast<QWidget*>(watched)->frameGeometry();
        return false;
    }
};

QWidget* ProgressWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "LongWorkProgress" && top->isVisible())
            return top;
    return nullptr;
}

// Within the few pixels of a frame the window gets once it is shown.
void ExpectCentredOver(const QRect& window, const QRect& over, const char* when)
{
    SCOPED_TRACE(when);
    EXPECT_LE(std::abs(window.center().x() - over.center().x()), 4) << window.x() << ',' << window.y();
    EXPECT_LE(std::abs(window.center().y() - over.center().y()), 4) << window.x() << ',' << window.y();
}

}  // namespace

TEST(LongWork, TheProgressWindowShowsCentredOverTheWindowTheUserWorksIn)
{
    struct Row {
        QRect main;
        LongWork::Show show;
        bool fromToolbar;  // started from a floating toolbar over the window, active itself
    };
    const Row rows[] = {
        {QRect(0, 0, 800, 600), LongWork::kAtOnce, false},
        {QRect(150, 90, 520, 400), LongWork::kAtOnce, false},
        {QRect(0, 0, 800, 600), LongWork::kAtOnce, true},
        {QRect(0, 0, 800, 600), LongWork::kAfterAMoment, false},
        {QRect(40, 160, 600, 300), LongWork::kAfterAMoment, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.main.x() << ',' << row.main.y() << ' ' << row.main.width() << 'x'
                                        << row.main.height() << (row.show == LongWork::kAtOnce ? " at once" : "")
                                        << (row.fromToolbar ? " from a toolbar" : ""));
        QWidget main;
        main.setGeometry(row.main);
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        QWidget toolbar(&main, Qt::Tool | Qt::FramelessWindowHint);
        if (row.fromToolbar) {
            toolbar.setGeometry(row.main.x() + 100, row.main.y() + 40, 300, 40);
            toolbar.show();
            toolbar.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&toolbar));
        }
        ProgressPlaces places;
        const int before = LongWork::ShownWindows();
        {
            LongWork work("Vorlage Muster wird gespeichert ...", row.show);
            QElapsedTimer waited;
            waited.start();
            while (LongWork::ShownWindows() == before && waited.elapsed() < 5000) {
                LongWork::Step(1, 2);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ASSERT_EQ(LongWork::ShownWindows(), before + 1);
            ASSERT_TRUE(places.shown);
            ExpectCentredOver(*places.shown, main.frameGeometry(), "as it shows");
            qx::test::ProcessEvents();
            QWidget* window = ProgressWindow();
            ASSERT_NE(window, nullptr);
            ExpectCentredOver(window->frameGeometry(), main.frameGeometry(), "afterwards");
        }
        qx::test::ProcessEvents();
    }
}

// A question put in the middle of long work (a name asked, a replace confirmed): while it
// waits for the user, neither the progress window nor the wait cursor stands over it; both
// come back once it is answered.
TEST(LongWork, AQuestionToTheUserSetsTheProgressAndTheWaitCursorAside)
{
    LongWork work("Schriftart wird importiert ...", LongWork::kAtOnce);
    ASSERT_NE(ProgressWindow(), nullptr);
    bool progressWhileAsked = true;
    Qt::CursorShape cursorWhileAsked = Qt::WaitCursor;
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [&](QWidget&) {
        progressWhileAsked = ProgressWindow() != nullptr;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        cursorWhileAsked = cursor ? cursor->shape() : Qt::ArrowCursor;
    }});
    QDialog question;
    qx::ui::ModalHost::RunDialog(question, {qx::ui::ModalKind::Dialog, "Name in der Datenbank", "QDialog"},
                                 [&question](int id) { question.done(id); });
    EXPECT_FALSE(progressWhileAsked);
    EXPECT_EQ(cursorWhileAsked, Qt::ArrowCursor);
    EXPECT_NE(ProgressWindow(), nullptr) << "the progress is back once the question is answered";
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
}

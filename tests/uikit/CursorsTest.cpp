#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QPixmap>
#include <cstdlib>
#include <unistd.h>

#include "uikit/Cursors.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

// A program whose application is a function-static object makes it before the cursor
// registry's first use, so the exit destroys the statics made later first and ends the
// application after them: its exit routines (which forget the cursors) run last.
TEST(CursorsDeathTest, AnApplicationEndingAfterTheStaticDestructorsForgetsItsCursors)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Registered before the registry is made, so it runs after the registry's end.
            std::atexit([] {
                delete QCoreApplication::instance();
                _exit(0);  // the test environment's own end would delete the application again
            });
            QPixmap picture(16, 16);
            picture.fill(Qt::red);
            qx::ui::RegisterCursor(4711, QCursor(picture, 0, 0));
            ASSERT_TRUE(qx::ui::IsCursorRegistered(4711));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace

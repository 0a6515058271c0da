// The splash window: only when enabled and the image exists, at the image's size, once.
#include <gtest/gtest.h>

#include <QImage>

#include "app/shell/CSplashWnd.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;

TEST(Splash, ShownOnlyWithTheImage)
{
    TempDir dir;
    QWidget owner;
    owner.resize(400, 300);
    CSplashWnd::SetImageFolder(dir.path().string());
    CSplashWnd::EnableSplash(false);
    CSplashWnd::ShowSplash(&owner);
    EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);  // not enabled
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(&owner);
    EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);  // no image: no window, no message

    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.file("splash.bmp")), "BMP"));
    CSplashWnd::ShowSplash(&owner);
    CSplashWnd* splash = CSplashWnd::GetSplash();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(120, 80));
    CSplashWnd::ShowSplash(&owner);
    EXPECT_EQ(CSplashWnd::GetSplash(), splash);  // one at a time
    CSplashWnd::HideSplash();
    EXPECT_EQ(CSplashWnd::GetSplash(), nullptr);
    ProcessEvents(10);
    CSplashWnd::EnableSplash(false);
    CSplashWnd::SetImageFolder("");
}

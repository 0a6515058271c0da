/*
 * Checks how a tooltip control puts texts on widgets, either given directly or looked up by number
 * in the text catalogue, and takes them off again. The results are read from the widget's own Qt
 * tooltip as well as from the control.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/QtText.h"
#include "tests/support/ui/UiTestSupport.h"

namespace {

TEST(CGraphToolTipCtrl, ToolsByTextOrStringIdUntilDeleted)
{
    QWidget window;
    auto* button = new QLabel(&window);
    auto* other = new QLabel(&window);
    CGraphToolTipCtrl tips;

    ASSERT_TRUE(tips.AddTool(button, QStringLiteral("Zoom auf Auswahl")));
    EXPECT_EQ(QStringLiteral("Zoom auf Auswahl"), button->toolTip());
    EXPECT_TRUE(window.testAttribute(Qt::WA_AlwaysShowToolTips)) << "tips also for an inactive window";

    ASSERT_TRUE(tips.AddTool(other, 7391u));
    const QString catalogue = qx::ui::ToQString(qx::platform::TextCatalog::Instance().GetText(7391));
    // Two empty texts would also compare equal, so a missing catalogue entry has to stop the test
    // here.
    ASSERT_FALSE(catalogue.isEmpty());
    EXPECT_EQ(catalogue, other->toolTip());
    EXPECT_EQ(catalogue, tips.GetText(other));

    tips.AddTool(button, QStringLiteral("Vor"));
    EXPECT_EQ(QStringLiteral("Vor"), button->toolTip()) << "a second add replaces the text";

    tips.DelTool(button);
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_FALSE(tips.HasTool(button));
    EXPECT_TRUE(tips.HasTool(other));
    EXPECT_FALSE(tips.AddTool(nullptr, QStringLiteral("x")));
}

TEST(CGraphToolTipCtrl, InactiveControlShowsNoTipAndForgetsDestroyedWindows)
{
    CGraphToolTipCtrl tips;
    auto window = std::make_unique<QLabel>();
    tips.AddTool(window.get(), QStringLiteral("Zurück"));
    // Deactivating blanks the widget's tip but the control keeps the text, since activating again
    // restores it.
    tips.Activate(false);
    EXPECT_TRUE(window->toolTip().isEmpty());
    tips.Activate(true);
    EXPECT_EQ(QStringLiteral("Zurück"), window->toolTip());
    window.reset();
    // The widget was destroyed while still registered; a null lookup must not match a leftover
    // entry.
    EXPECT_FALSE(tips.HasTool(nullptr));
    tips.DelTool(nullptr);  // nothing left to touch
}

}  // namespace

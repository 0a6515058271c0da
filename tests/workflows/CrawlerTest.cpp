// The walk through every window of the program, on the controller's database and on a PC
// database made new; and the table of where each button's click goes, which fails when a
// button is wired to another window than its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <filesystem>
#include <iostream>

#include "app/config/pages/CConfigurationBaseDialog.h"
#include "app/config/pages/CConfigurationQuorvantixDialog.h"
#include "app/filemanager/import/CFileNewDBDlg.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "core/persist/CPerDatabase.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/IdDialog.h"
#include "tests/workflows/Crawler.h"
#include "tests/workflows/Fixtures.h"
#include "tests/support/stack/TestStack.h"
#include "tests/workflows/Rig.h"

namespace qx::workflow {
namespace {

Rig::Options Walking()
{
    Rig::Options options;
    options.fillController = FillMarkingLine;
    return options;
}

void PrintWalk(const Crawler& crawler)
{
    std::cout << "windows visited (" << crawler.Visited().size() << "), " << crawler.Clicks() << " clicks:\n";
    for (const std::string& window : crawler.Visited())
        std::cout << "  " << window << "\n";
    std::map<std::string, int> buttons;
    for (const ButtonRoute& route : crawler.Routes())
        ++buttons[route.owner];
    std::cout << "buttons by the window they reach:\n";
    for (const auto& [owner, count] : buttons)
        std::cout << "  " << owner << ": " << count << "\n";
}

TEST(Walk, EveryWindowOnTheControllersDatabase)
{
    Rig rig("walk-controller", Walking());
    ASSERT_TRUE(rig.Start());
    Crawler crawler(rig);
    crawler.Run();
    PrintWalk(crawler);
    EXPECT_GE(crawler.Visited().size(), 10u);
}

TEST(Walk, EveryWindowOnADatabaseFileOfThePc)
{
    Rig::Options options = Walking();
    options.pcDatabase = true;
    options.fillPc = FillMarkingLine;
    Rig rig("walk-pc-file", options);
    ASSERT_TRUE(rig.Start());
    Crawler crawler(rig);
    crawler.Run();
    PrintWalk(crawler);
    EXPECT_GE(crawler.Visited().size(), 10u);
}

TEST(Walk, EveryWindowOnANewDatabase)
{
    Rig rig("walk-new-database", Walking());
    // A new database takes its default components from the controller's (laser, head, lens).
    ASSERT_TRUE(rig.Start());
    // A new database is made in a folder of its name.
    const std::string chosen = rig.Home().Path() + "/data/new.gz", file = rig.Home().Path() + "/data/new/new.gz";
    // The file pane's list: "< Neu ... >", a file name, the default components from the controller.
    rig.Tab(1);
    rig.AnswerFile(chosen);
    rig.Answer(1);
    rig.Choose(Control::Id(CQuorvantixFileDialog::IDC_LEFT_LIST), qx::platform::TextCatalog::Instance().GetText(16033),
               "new-database");
    ASSERT_TRUE(rig.WaitUntil([&] { return std::filesystem::exists(file); }, "the new database file"));
    Crawler crawler(rig);
    crawler.Run();
    PrintWalk(crawler);
    EXPECT_GE(crawler.Visited().size(), 10u);
}

// The table's check itself: a button wired to the window around its own, as the old wiring
// did when the outer window was shown first, is reported.
TEST(Walk, AButtonWiredToTheWindowAroundItsOwnIsReported)
{
    Rig rig("wrong-wiring", Walking());
    ASSERT_TRUE(rig.Start());
    rig.Tab(4);
    rig.Click(Control::Id(CConfigurationBaseDialog::IDC_TAB_PROGRAM), "program-page");
    // "Übernehmen" (greyed until a setting changes: the route is there all the same).
    auto* apply = rig.Config()->findChild<QAbstractButton*>(QString::number(CConfigurationQuorvantixDialog::IDC_APPLY));
    ASSERT_NE(apply, nullptr);
    ASSERT_TRUE(apply->isVisible());
    EXPECT_TRUE(WrongRoutes(RouteButtons(*rig.Config())).empty());

    qx::ui::IdDialog* page = qx::ui::IdDialog::OwnerOf(*apply);
    qx::ui::IdDialog* panel = qx::ui::IdDialog::OwnerOf(*page);
    ASSERT_EQ(panel, rig.Config());
    QObject::disconnect(apply, &QAbstractButton::clicked, page, nullptr);
    QObject::connect(apply, &QAbstractButton::clicked, panel,
                     [panel] { panel->DispatchCommand(CConfigurationQuorvantixDialog::IDC_APPLY); });
    const std::vector<std::string> wrong = WrongRoutes(RouteButtons(*rig.Config()));
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_NE(wrong.front().find("button 13221 of CConfigurationQuorvantixDialog"), std::string::npos) << wrong.front();
    EXPECT_NE(wrong.front().find("reaches CConfigurationBaseDialog"), std::string::npos) << wrong.front();
}

}  // namespace
}  // namespace qx::workflow

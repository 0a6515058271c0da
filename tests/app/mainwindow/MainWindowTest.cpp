// The main window with recording panels: start-up panel and tab colours by level, locked
// switching, the first operator use, the database rule by mode, geometry and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/shell/FileManagerHost.h"
#include "app/shell/ShellMessages.h"
#include "core/persist/CQxConfig.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace qx::shell;
using Panel = CQuorvantixUIDlg::Panel;

namespace {

Rgb RgbOf(qx::ui::COLORREF c)
{
    return {static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)};
}

// The colour at the middle of a tab button in a grab of the window.
Rgb TabCentre(const QImage& grab, const CQuorvantixUIDlg& dlg, int id)
{
    const QWidget* tab = FindControl(&dlg, id);
    EXPECT_NE(tab, nullptr);
    // Left of the caption, right of the frame and the focus mark.
    const QRect place = tab->geometry();
    return PixelAt(grab, place.left() + 10, place.center().y());
}

void ExpectTabColours(const CQuorvantixUIDlg& dlg, int active, qx::ui::COLORREF colour)
{
    for (int id : {ID_TAB_FILE, ID_TAB_OPERATOR, ID_TAB_LAYOUT, ID_TAB_CONFIG})
        EXPECT_EQ(dlg.GetTabColour(id), id == active ? colour : CQuorvantixUIDlg::kTabGrey) << id;
}

}  // namespace

TEST(MainWindow, StartPanelAndTabColoursFollowTheLevel)
{
    struct Case {
        int level;
        bool online;
        Panel panel;
        int tab;
        qx::ui::COLORREF colour;
        std::vector<std::string> made;
    };
    // Only the file manager (it tells whether a database is open) and the panel in front
    // are made at start-up.
    const Case cases[] = {
        {0, false, Panel::Config, ID_TAB_CONFIG, 0xA0D2A0, {"make file 11600", "make config"}},
        {1, false, Panel::File, ID_TAB_FILE, 0x60B4F2, {"make file 11600"}},
        {1, true, Panel::Operator, ID_TAB_OPERATOR, 0x6464FF, {"make file 11600", "make operator"}},
    };
    for (const Case& c : cases) {
        ShellWorld world(c.level);
        world.online = c.online;
        auto dlg = world.Open();
        EXPECT_EQ(dlg->GetCurrentPanel(), c.panel) << c.level;
        ExpectTabColours(*dlg, c.tab, c.colour);
        const std::string name = "main_window_level" + std::to_string(c.level) + (c.online ? "_online" : "");
        const QImage grab = SaveGrab(*dlg, name);
        EXPECT_EQ(TabCentre(grab, *dlg, c.tab), RgbOf(c.colour));
        if (c.tab != ID_TAB_OPERATOR) {
            EXPECT_EQ(TabCentre(grab, *dlg, ID_TAB_OPERATOR), RgbOf(0xE3E3E3));
        }
        EXPECT_EQ(world.Calls("make"), c.made) << c.level;
        EXPECT_FALSE(dlg->IsPanelCreated(Panel::Layout));
        // The panel in front is the one shown.
        for (Panel panel : {Panel::File, Panel::Operator, Panel::Config}) {
            if (!dlg->IsPanelCreated(panel))
                continue;
            QWidget* window = panel == Panel::File       ? world.file->GetWindow()
                              : panel == Panel::Operator ? world.operatorPanel->GetWindow()
                                                         : world.config->GetWindow();
            EXPECT_EQ(window->isVisible(), panel == c.panel) << c.level << " panel " << static_cast<int>(panel);
        }
    }
}

// The operator panel, the configuration and the layout editor are made when first shown
// (their tab) or asked for (the remote commands, direct marking, the file manager, an
// import through the accessors): once, in the panel area, and hidden behind the panel in
// front until their tab is chosen. Made late, a panel covers what the file manager made at
// start-up covers, at the window's size then and after it changes.
TEST(MainWindow, PanelsAreMadeWhenFirstShownOrAskedFor)
{
    struct Case {
        Panel panel;
        bool byTab;
    };
    for (const Case& c : {Case{Panel::Operator, false}, Case{Panel::Operator, true}, Case{Panel::Config, false},
                          Case{Panel::Config, true}, Case{Panel::Layout, false}, Case{Panel::Layout, true}}) {
        const std::string name = "panel " + std::to_string(static_cast<int>(c.panel)) + (c.byTab ? " by its tab" : "");
        ShellWorld world(1);
        world.profile.WriteProfileString("Resolution", "DefaultResolution", "1000x700");
        auto dlg = world.Open();
        const auto ask = [&]() -> qx::shell::IShellPanel* {
            switch (c.panel) {
            case Panel::Operator:
                return dlg->GetOperatorPanel();
            case Panel::Config:
                return dlg->GetConfigPanel();
            default:
                return dlg->GetLayoutPanel();
            }
        };
        const auto tab = [&] {
            c.panel == Panel::Operator ? dlg->OnOperatorTab()
            : c.panel == Panel::Config ? dlg->OnConfigTab()
                                       : dlg->OnLayoutTab();
        };
        ASSERT_FALSE(dlg->IsPanelCreated(c.panel)) << name;
        ASSERT_EQ(dlg->GetCurrentPanel(), Panel::File) << name;
        world.log.clear();
        if (c.byTab)
            tab();
        qx::shell::IShellPanel* panel = ask();
        ASSERT_NE(panel, nullptr) << name;
        const qx::shell::IShellPanel* made = c.panel == Panel::Operator ? static_cast<qx::shell::IShellPanel*>(world.operatorPanel)
                                             : c.panel == Panel::Config ? static_cast<qx::shell::IShellPanel*>(world.config)
                                                                        : static_cast<qx::shell::IShellPanel*>(world.editor);
        EXPECT_EQ(panel, made) << name;
        QWidget* window = panel->GetWindow();
        QWidget* file = world.file->GetWindow();
        EXPECT_EQ(window->parentWidget(), dlg.get()) << name;
        EXPECT_EQ(window->isVisible(), c.byTab) << name;
        EXPECT_EQ(file->isVisible(), !c.byTab) << name;
        EXPECT_EQ(dlg->GetCurrentPanel(), c.byTab ? c.panel : Panel::File) << name;
        EXPECT_EQ(window->geometry(), file->geometry()) << name;
        dlg->resize(1200, 900);
        EXPECT_EQ(window->geometry(), file->geometry()) << name << " resized";
        // Asked for again and by its tab: the same panel, made once, now shown.
        EXPECT_EQ(ask(), panel) << name;
        tab();
        EXPECT_TRUE(window->isVisible()) << name;
        EXPECT_FALSE(file->isVisible()) << name;
        EXPECT_EQ(world.Calls("make").size(), 1u) << name;
    }
}

// A configuration made late is told what the window last told it would be: offline
// without a database; shown by its tab, it is told as at every showing.
TEST(MainWindow, ALateConfigurationIsToldWhetherItIsOffline)
{
    struct Case {
        bool noDatabase;
        bool byTab;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {true, false, {"config: SetOffline 1"}},
        {false, false, {"config: SetOffline 0"}},
        {true, true, {"config: SetOffline 1", "config: SetOffline 1"}},
    };
    for (const Case& c : cases) {
        ShellWorld world(1);
        auto dlg = world.Open();
        dlg->SetNoDatabase(c.noDatabase);
        world.log.clear();
        if (c.byTab)
            dlg->OnConfigTab();
        ASSERT_NE(dlg->GetConfigPanel(), nullptr);
        EXPECT_EQ(world.Calls("config: SetOffline"), c.told) << c.noDatabase << c.byTab;
    }
}

// A connection made before the operator panel: the panel made later is told, as the
// connection's event would have told it.
TEST(MainWindow, ALateOperatorPanelLearnsOfAConnectionMadeBefore)
{
    for (const bool connected : {false, true}) {
        ScopedFakeConnections fakes;
        ShellWorld world(1);
        auto dlg = world.Open();
        ASSERT_EQ(fakes.made.size(), 3u);
        fakes.made[2]->connected = connected;  // 7152, the laser's
        world.log.clear();
        ASSERT_NE(dlg->GetOperatorPanel(), nullptr);
        EXPECT_EQ(world.Calls("operator: OnLaserConnected").size(), connected ? 1u : 0u) << connected;
    }
}

// The layout editor is not built at start-up. Whoever asks for it first (the remote
// commands, an import or the job panel through GetLayoutPanel, or its tab) gets it made
// once and ready; asked for, it stays hidden until its tab is chosen.
TEST(MainWindow, TheEditorIsMadeOnceAndReadyWhenFirstAskedFor)
{
    struct Case {
        const char* first;
        bool shown;
    } cases[] = {{"asked for", false}, {"its tab", true}};
    for (const Case& c : cases) {
        ShellWorld world(1);
        auto dlg = world.Open();
        ASSERT_EQ(world.editor, nullptr) << c.first;
        if (std::string(c.first) == "its tab")
            dlg->OnLayoutTab();
        qx::shell::IEditorPanel* editor = dlg->GetLayoutPanel();
        ASSERT_NE(editor, nullptr) << c.first;
        EXPECT_EQ(editor, world.editor) << c.first;
        EXPECT_EQ(world.editor->initialised, 1) << c.first;
        EXPECT_EQ(world.editor->GetWindow()->isVisible(), c.shown) << c.first;
        EXPECT_EQ(world.editor->GetWindow()->parentWidget(), dlg.get()) << c.first;
        // Asked for again, and its tab: the same panel, shown by the tab.
        EXPECT_EQ(dlg->GetLayoutPanel(), editor) << c.first;
        dlg->OnLayoutTab();
        EXPECT_TRUE(world.editor->GetWindow()->isVisible()) << c.first;
        EXPECT_EQ(world.Calls("make editor").size(), 1u) << c.first;
    }
}

TEST(MainWindow, DefaultSizeAndGrab)
{
    ShellWorld world(0);
    auto dlg = world.Open();
    EXPECT_EQ(dlg->width(), 800);
    EXPECT_EQ(dlg->height(), 600);
    // The tabs sit in a row above the panel area and inside the window.
    int right = 0;
    for (int id : {ID_TAB_FILE, ID_TAB_OPERATOR, ID_TAB_LAYOUT, ID_TAB_CONFIG}) {
        const QRect tab = FindControl(dlg.get(), id)->geometry();
        EXPECT_GE(tab.left(), right) << id;
        right = tab.right();
        EXPECT_LE(tab.bottom(), world.config->GetWindow()->geometry().top()) << id;
    }
    EXPECT_LT(right, dlg->width());
    EXPECT_NEAR(world.config->GetWindow()->geometry().bottom(), dlg->height() - 1, 1);
    SaveGrab(*dlg, "main_window");
}

// The file manager reaches the job panel through the main window after a rename.
TEST(MainWindow, TheFileManagersHostRefreshesTheJobList)
{
    // Whether the operator panel is made already or not: the list it shows is refreshed.
    for (const bool operatorMade : {true, false}) {
        ShellWorld world;
        auto dlg = world.Open();
        if (operatorMade) {
            ASSERT_NE(dlg->GetOperatorPanel(), nullptr);
        }
        std::unique_ptr<qx::shell::IFileManagerHost> host = qx::shell::MakeMainWindowHost(*dlg, dlg->GetServices());
        world.log.clear();
        host->RefreshJobList();
        EXPECT_EQ(world.Calls("operator:"), std::vector<std::string>{"operator: RefreshJobList"}) << operatorMade;
        EXPECT_EQ(world.Calls("make").size(), operatorMade ? 0u : 1u);
    }
}

TEST(MainWindow, LockedSwitchingChangesNothing)
{
    ShellWorld world(1);
    world.database = true;
    auto dlg = world.Open();
    ASSERT_EQ(dlg->GetCurrentPanel(), Panel::File);
    dlg->EnablePanelSwitching(false);
    const QImage before = dlg->grab().toImage();
    dlg->DispatchCommand(ID_TAB_CONFIG);
    dlg->DispatchCommand(ID_TAB_OPERATOR);
    qx::ui::MessageHub::Instance().Send(dlg->GetTargetId(), WM_QX_SHOW_LAYOUT_PANEL);
    qx::ui::MessageHub::Instance().Send(dlg->GetTargetId(), WM_QX_SHOW_MARKING_PANEL);
    EXPECT_EQ(dlg->GetCurrentPanel(), Panel::File);
    ExpectTabColours(*dlg, ID_TAB_FILE, CQuorvantixUIDlg::kTabFile);
    EXPECT_EQ(dlg->grab().toImage(), before);
    dlg->EnablePanelSwitching(true);
    qx::ui::MessageHub::Instance().Send(dlg->GetTargetId(), WM_QX_SHOW_LAYOUT_PANEL);
    EXPECT_EQ(dlg->GetCurrentPanel(), Panel::Layout);
    ExpectTabColours(*dlg, ID_TAB_LAYOUT, CQuorvantixUIDlg::kTabLayout);
}

TEST(MainWindow, OperatorTabWhileBusyShowsTheFilePanel)
{
    ShellWorld world(0);
    world.busy = true;
    auto dlg = world.Open();
    dlg->OnOperatorTab();
    EXPECT_EQ(dlg->GetCurrentPanel(), Panel::File);
    ExpectTabColours(*dlg, ID_TAB_FILE, CQuorvantixUIDlg::kTabFile);
}

TEST(MainWindow, HasDatabaseByMode)
{
    struct Case {
        int mode;
        bool file, online, expected;
    };
    const Case cases[] = {
        {0, false, false, false}, {0, true, false, true}, {0, false, true, true}, {0, true, true, true},
        {1, false, false, false}, {1, true, false, true}, {1, false, true, false}, {1, true, true, true},
        {2, false, false, false}, {2, true, false, false}, {2, false, true, true}, {2, true, true, true},
        {5, false, false, false}, {5, true, false, false}, {5, false, true, false}, {5, true, true, false},
    };
    for (const Case& c : cases) {
        ShellWorld world(1);
        world.profile.WriteProfileInt("Mode", "Mode", c.mode);
        auto dlg = world.Open();
        world.file->fileOpen = c.file;
        world.online = c.online;
        EXPECT_EQ(dlg->HasDatabase(), c.expected) << c.mode << c.file << c.online;
        EXPECT_EQ(dlg->GetMode(), c.mode);
    }
}

TEST(MainWindow, FileManagerTemplateByMode)
{
    for (const auto& [mode, templateId] : {std::pair{0, 11600}, {1, 11613}, {2, 11614}, {7, 11600}}) {
        ShellWorld world(1);
        world.profile.WriteProfileInt("Mode", "Mode", mode);
        auto dlg = world.Open();
        EXPECT_EQ(world.Calls("make file"), std::vector<std::string>{"make file " + std::to_string(templateId)});
    }
}

TEST(MainWindow, OfflineInModeTwoDisablesOperatorAndLayoutTabs)
{
    ShellWorld world(2);
    world.profile.WriteProfileInt("Mode", "Mode", 2);
    auto dlg = world.Open();
    EXPECT_FALSE(FindControl(dlg.get(), ID_TAB_OPERATOR)->isEnabled());
    EXPECT_FALSE(FindControl(dlg.get(), ID_TAB_LAYOUT)->isEnabled());
    EXPECT_TRUE(FindControl(dlg.get(), ID_TAB_FILE)->isEnabled());
    dlg->SetNoDatabase(false);
    EXPECT_TRUE(FindControl(dlg.get(), ID_TAB_OPERATOR)->isEnabled());
    EXPECT_TRUE(FindControl(dlg.get(), ID_TAB_LAYOUT)->isEnabled());
}

TEST(MainWindow, StoredGeometry)
{
    struct Case {
        const char* size;
        const char* position;
        QRect expected;
    };
    const Case cases[] = {
        {"1024x768", "-10,20", {-10, 20, 1024, 768}},
        {"1024", "5,6", {5, 6, 800, 600}},
        {"axb", "", {0, 0, 800, 600}},
        {"", "x", {0, 0, 800, 600}},
        {"0x600", "1,2,3", {1, 2, 800, 600}},
    };
    for (const Case& c : cases) {
        qx::platform::MemoryProfile profile;
        profile.WriteProfileString("Resolution", "DefaultResolution", c.size);
        profile.WriteProfileString("Resolution", "Position", c.position);
        EXPECT_EQ(CQuorvantixUIDlg::ReadStoredGeometry(profile), c.expected) << c.size << " " << c.position;
    }
    ShellWorld world(1);
    world.profile.WriteProfileString("Resolution", "DefaultResolution", "1024x768");
    auto dlg = world.Open();
    EXPECT_EQ(dlg->size(), QSize(1024, 768));
}

// A stored place that no screen shows enough of (a monitor taken away) opens at the top left
// of the first screen, keeping its size; a place a screen shows, even in part, is kept.
TEST(MainWindow, StoredGeometryStaysWhereAScreenShowsIt)
{
    const std::vector<QRect> one = {{0, 0, 1280, 1024}};
    const std::vector<QRect> two = {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}};
    struct Case {
        QRect stored;
        const std::vector<QRect>* screens;
        QRect expected;
    };
    const Case cases[] = {
        {{0, 0, 800, 600}, &one, {0, 0, 800, 600}},
        {{-10, 20, 800, 600}, &one, {-10, 20, 800, 600}},
        {{1100, 900, 800, 600}, &one, {1100, 900, 800, 600}},  // 180 x 124 of it on the screen
        {{3000, 2500, 800, 600}, &one, {0, 0, 800, 600}},
        {{1250, 1000, 800, 600}, &one, {0, 0, 800, 600}},      // a corner of 30 x 24
        {{-790, 100, 800, 600}, &one, {0, 0, 800, 600}},       // a sliver of 10 at the left
        {{2000, 100, 800, 600}, &two, {2000, 100, 800, 600}},  // on the second screen
        {{3300, 100, 800, 600}, &two, {0, 0, 800, 600}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQuorvantixUIDlg::KeepOnScreen(c.stored, *c.screens), c.expected) << c.stored.x() << "," << c.stored.y();
    EXPECT_EQ(CQuorvantixUIDlg::KeepOnScreen({3000, 2500, 800, 600}, {}), QRect(3000, 2500, 800, 600))
        << "without screens nothing is known to move it to";
}

// With the layout editor and the configuration made, their steps are run; never made,
// closing makes neither (nor the operator panel).
TEST(MainWindow, CloseWhenAllAgreeStoresTheRectangleAndRunsTheSteps)
{
    struct Case {
        bool editorMade;
        std::vector<std::string> steps;
    } cases[] = {
        {true,
         {"config: CanLeave", "editor: AskSaveBeforeLeave", "file: CanLeave", "editor: ClearClipboardIfOwn",
          "editor: RemoveAllComponents", "editor: ClearHistory", "editor: SnapshotHistory", "editor: SavePanelLayout",
          "file: SaveConnectionFile"}},
        {false, {"file: CanLeave", "file: SaveConnectionFile"}},
    };
    for (const Case& c : cases) {
        ShellWorld world(1);
        world.profile.WriteProfileString("Resolution", "DefaultResolution", "900x700");
        world.profile.WriteProfileString("Resolution", "Position", "30,40");
        auto dlg = world.Open();
        if (c.editorMade) {
            ASSERT_NE(dlg->GetLayoutPanel(), nullptr);
            ASSERT_NE(dlg->GetConfigPanel(), nullptr);
        }
        dlg->resize(910, 705);
        world.log.clear();
        EXPECT_TRUE(dlg->close() || !dlg->isVisible());
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_EQ(world.profile.GetProfileString("Resolution", "DefaultResolution"), "910x705");
        EXPECT_EQ(world.profile.GetProfileString("Resolution", "Position"), "30,40");
        EXPECT_EQ(world.log, c.steps) << c.editorMade;
        EXPECT_EQ(world.editor != nullptr, c.editorMade) << "closing makes no editor";
        EXPECT_EQ(world.config != nullptr, c.editorMade) << "closing makes no configuration";
        EXPECT_EQ(world.operatorPanel, nullptr) << "closing makes no operator panel";
        EXPECT_EQ(dlg->GetOperatorPanel(), nullptr) << "nor does asking for it once closed";
    }
}

TEST(MainWindow, FirstRefusalKeepsTheWindowOpen)
{
    struct Case {
        const char* refuser;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"config", {"config: CanLeave"}},
        {"editor", {"config: CanLeave", "editor: AskSaveBeforeLeave"}},
        {"file", {"config: CanLeave", "editor: AskSaveBeforeLeave", "file: CanLeave"}},
    };
    for (const Case& c : cases) {
        ShellWorld world(1);
        auto dlg = world.Open();
        ASSERT_NE(dlg->GetLayoutPanel(), nullptr);
        ASSERT_NE(dlg->GetConfigPanel(), nullptr);
        const std::string refuser = c.refuser;
        world.config->canLeave = refuser != "config";
        world.editor->canLeave = refuser != "editor";
        world.file->canLeave = refuser != "file";
        world.log.clear();
        dlg->close();
        EXPECT_TRUE(dlg->isVisible()) << refuser;
        EXPECT_EQ(world.log, c.asked) << refuser;
        EXPECT_EQ(world.profile.GetProfileString("Resolution", "DefaultResolution"), "") << refuser;
    }
}

TEST(MainWindow, MinimisedCloseStoresNothing)
{
    ShellWorld world(1);
    auto dlg = world.Open();
    dlg->showMinimized();
    ProcessEvents();
    ASSERT_TRUE(dlg->isMinimized());
    EXPECT_TRUE(dlg->RequestClose());
    EXPECT_EQ(world.profile.GetProfileString("Resolution", "DefaultResolution"), "");
    EXPECT_EQ(world.profile.GetProfileString("Resolution", "Position"), "");
}

TEST(MainWindow, EnterAndEscapeEndNothing)
{
    ShellWorld world(1);
    auto dlg = world.Open();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(dlg.get(), &press);
        ProcessEvents();
        EXPECT_TRUE(dlg->isVisible()) << key;
    }
}

TEST(MainWindow, ServiceModeKeepsTheWindowMinimised)
{
    ShellWorld world(1);
    auto dlg = world.Open();
    world.set.Config().SetUIServiceMode(true);
    dlg->showMinimized();
    ProcessEvents(20);
    dlg->showNormal();
    ProcessEvents(20);
    EXPECT_TRUE(dlg->isMinimized());
    world.set.Config().SetUIServiceMode(false);
    dlg->showNormal();
    ProcessEvents(20);
    EXPECT_FALSE(dlg->isMinimized());
}

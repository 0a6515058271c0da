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
        Panel panel;
        int tab;
        qx::ui::COLORREF colour;
    };
    for (const Case& c : {Case{0, Panel::Config, ID_TAB_CONFIG, 0xA0D2A0}, Case{1, Panel::File, ID_TAB_FILE, 0x60B4F2}}) {
        ShellWorld world(c.level);
        auto dlg = world.Open();
        EXPECT_EQ(dlg->GetCurrentPanel(), c.panel) << c.level;
        ExpectTabColours(*dlg, c.tab, c.colour);
        const QImage grab = SaveGrab(*dlg, "main_window_level" + std::to_string(c.level));
        EXPECT_EQ(TabCentre(grab, *dlg, c.tab), RgbOf(c.colour));
        EXPECT_EQ(TabCentre(grab, *dlg, ID_TAB_OPERATOR), RgbOf(0xE3E3E3));
        // Every panel but the layout editor exists, made in the order file, configuration,
        // operator; the editor is made when it is first asked for.
        EXPECT_EQ(world.Calls("make"), (std::vector<std::string>{"make file 11600", "make config", "make operator"}));
        EXPECT_FALSE(dlg->IsPanelCreated(Panel::Layout));
        EXPECT_FALSE(world.operatorPanel->GetWindow()->isVisible());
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
    ShellWorld world;
    auto dlg = world.Open();
    std::unique_ptr<qx::shell::IFileManagerHost> host = qx::shell::MakeMainWindowHost(*dlg);
    world.log.clear();
    host->RefreshJobList();
    EXPECT_EQ(world.log, std::vector<std::string>{"operator: RefreshJobList"});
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

// With the layout editor made, its steps are run; never made, closing does not make it.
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
        {false, {"config: CanLeave", "file: CanLeave", "file: SaveConnectionFile"}},
    };
    for (const Case& c : cases) {
        ShellWorld world(1);
        world.profile.WriteProfileString("Resolution", "DefaultResolution", "900x700");
        world.profile.WriteProfileString("Resolution", "Position", "30,40");
        auto dlg = world.Open();
        if (c.editorMade) {
            ASSERT_NE(dlg->GetLayoutPanel(), nullptr);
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
    CQxConfig::Instance()->SetUIServiceMode(true);
    dlg->showMinimized();
    ProcessEvents(20);
    dlg->showNormal();
    ProcessEvents(20);
    EXPECT_TRUE(dlg->isMinimized());
    CQxConfig::Instance()->SetUIServiceMode(false);
    dlg->showNormal();
    ProcessEvents(20);
    EXPECT_FALSE(dlg->isMinimized());
}

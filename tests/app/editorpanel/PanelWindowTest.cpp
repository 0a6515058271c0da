// The panel's window: its keys, the tool windows' places, its visible flag, the checks at
// showing and a grab.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include "app/configbase/correction/CCorrectionMatrixSet.h"
#include "app/editor/CGraphViewport.h"
#include "app/editorpanel/CEditorToolWindows.h"
#include "app/screen/ScreenPreview.h"
#include "app/ui/controls/CBanner.h"
#include "uikit/MessageBoxes.h"
#include "app/shell/AppServices.h"
#include "core/devices/CLensCompensation.h"
#include "platform/sys/Faults.h"
#include "tests/app/editorpanel/PanelFixture.h"
#include "tests/app/ui/dbclient/QuietFileManager.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ui/UiTestSupport.h"

namespace qx::test {
namespace {

using qx::ui::ModalHost;
using Dlg = CLayoutEditGraphDialog;

// By default a Qt dialog is rejected by Escape and clicks its default button on Return; checking
// visibility after each key catches either one hiding the panel.
TEST_F(PanelTest, ReturnAndEscapeLeaveThePanelOpen)
{
    Load("J3");
    panel->show();
    // The panel is not shown again between the keys, so if Return hid it the Escape check would
    // fail as well; the key printed with the first failure is the one to look at.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(panel.get(), static_cast<Qt::Key>(key));
        EXPECT_TRUE(panel->isVisible()) << key;
    }
    panel->hide();
}

// The panel and its editor work on the services handed to them: its change flags hear
// the set's registry, not the process's, and its model holds the same set.
TEST(PanelServices, ThePanelWorksOnTheServicesItWasHanded)
{
    // Declared before the panel so that it outlives it: locals are destroyed in reverse order, and
    // the panel holds pointers into this set.
    qx::shell::AppServiceSet services;
    Dlg panel(services.Get());
    EXPECT_EQ(&panel.GetModel().GetServices()->database, &services.Database());
    EXPECT_EQ(&panel.GetModel().GetServices()->dirtyFlags, &services.DirtyFlags());
    // Starts with no flag set. One left over from construction would fail the first check below
    // and let the second pass without any mark having arrived.
    panel.GetDirtyFlags().Clear(~0);
    // The order matters: the process's registry marks first and must leave the flag clear, then
    // the set's own registry marks the same flag and must set it. The second half proves that the
    // flag can be reached at all.
    CDirtyFlagRegistry::Instance()->MarkAll(Dlg::kFlagHeads);
    EXPECT_FALSE(panel.GetDirtyFlags().Test(Dlg::kFlagHeads)) << "the process's registry reached the panel";
    services.DirtyFlags().MarkAll(Dlg::kFlagHeads);
    EXPECT_TRUE(panel.GetDirtyFlags().Test(Dlg::kFlagHeads));
}

TEST_F(PanelTest, ToolWindowsTakeTheirPlacesFromTheProfileWithinTheScreen)
{
    // The test uses a panel of its own and calls OnInitDialog directly, without showing it; the
    // tool windows must exist after that call.
    TestPanel placed(Services());
    placed.OnInitDialog();
    CEditorToolWindows& windows = placed.GetToolWindows();
    QWidget* container = windows.GetPropertyContainer();
    QWidget* toolbox = windows.GetToolbox();
    QWidget* toolbar = windows.GetSecondToolbar();
    ASSERT_TRUE(container && toolbox && toolbar);
    // Sizes of the test's own, so that the places can be told.
    container->resize(300, 200);
    toolbox->resize(60, 400);
    toolbar->resize(500, 40);
    // The layout spans x 100 to 1100 and y 50 to 750. The container, 300 wide, is centred on x 600
    // and so starts at 450; with a frame 200 high and a gap of 8 above the lower edge its top lies
    // at 542.
    const QRect layout(100, 50, 1000, 700);
    // X is outside the 1920 wide screen passed below while Y is within it, so the two coordinates
    // can be seen to be judged separately: x falls back to the default and y stays 80.
    profile.WriteProfileInt(Dlg::kToolboxSection, "X", 5000);
    profile.WriteProfileInt(Dlg::kToolboxSection, "Y", 80);
    profile.WriteProfileInt(Dlg::kToolbarSection, "X", 300);
    profile.WriteProfileInt(Dlg::kToolbarSection, "Y", 20);
    // The screen size is passed in, so the result does not depend on the display the test runs on.
    placed.PlaceToolWindows(layout, 1920, 1080);
    // The default x puts the toolbox inside the layout's right edge with a gap of 30: for a frame
    // 60 wide, 1100 - 60 - 30 = 1010.
    EXPECT_EQ(toolbox->pos(), QPoint(100 + 1000 - toolbox->frameGeometry().width() - 30, 80))
        << "x beyond the screen: the default";
    EXPECT_EQ(toolbar->pos(), QPoint(300, 20));
    // The property pages over the layout's lower edge.
    EXPECT_EQ(container->pos(), QPoint(100 + 500 - 150, 50 + 700 - container->frameGeometry().height() - 8));
    // Placing moves the windows but must not bring them up.
    EXPECT_FALSE(toolbox->isVisible());
}

TEST_F(PanelTest, AZeroSizeMoveClearsTheVisibleFlag)
{
    // The rows run in order on one panel, and the flag carries over from row to row. The second
    // row sets it again so that the third, with a height of zero, has something to clear; either
    // side being zero is enough.
    struct Case {
        unsigned flags;
        int width, height;
        bool visible;
    } cases[] = {
        {Dlg::kSwpNoZOrder, 0, 300, false},
        {Dlg::kSwpNoZOrder, 200, 300, true},
        {Dlg::kSwpNoZOrder, 200, 0, false},
        {Dlg::kSwpNoZOrder | 0x0001, 0, 0, false},  // other flags: left as it was
    };
    for (const Case& c : cases) {
        panel->OnWindowPosChanged(c.flags, c.width, c.height);
        EXPECT_EQ(panel->IsPanelVisible(), c.visible) << c.width << "x" << c.height;
    }
}

TEST_F(PanelTest, ShowingWithoutDatabaseOrHeadSaysSo)
{
    Client().SetDatabase(nullptr);
    // The answer is queued before show(), because the box is modal and opens inside that call.
    ModalHost::Expect(qx::ui::IDOK);
    panel->show();
    EXPECT_EQ(ModalHost::Log().back().text, "Sie müssen eine Datenbank auswählen.");
    panel->hide();
    BindFileSide();
    // For the second case the client needs a database again but no usable head: the default names
    // a head called Nothing, and H1 is erased from the local copy. Showing then gets past the
    // database check and stops at the head.
    ASSERT_TRUE(Client().SetDefault("Head", "Nothing", false));
    local.EraseEntry("Heads", "H1");
    ModalHost::Expect(qx::ui::IDOK);
    panel->show();
    EXPECT_NE(ModalHost::Log().back().text.find("ohne Markierkopfparameter"), std::string::npos);
    panel->hide();
}

TEST_F(PanelTest, MaintenanceKeys)
{
    // The display state lies outside the panel, behind a free function. The test notes it here and
    // switches it an even number of times, so that later tests find it as it was; the last check
    // confirms this.
    const bool hiRes = IsHiResDisplay();
    EXPECT_FALSE(panel->OnMaintenanceKey(Qt::Key_F9, Qt::ShiftModifier)) << "outside maintenance mode";
    EXPECT_EQ(IsHiResDisplay(), hiRes);
    // A panel of a program started with "maintenance".
    qx::shell::AppServices services = Services();
    // The switch is set on a copy of the services, so the fixture's own panel stays outside
    // maintenance mode.
    services.maintenance = true;
    TestPanel maintained(services);
    // Two answers, one for each of the two key presses that follow.
    ModalHost::Expect(qx::ui::IDOK);
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_TRUE(maintained.OnMaintenanceKey(Qt::Key_F9, Qt::ShiftModifier));
    const std::string first = ModalHost::Log().back().text;
    EXPECT_TRUE(maintained.OnMaintenanceKey(Qt::Key_F9, Qt::ShiftModifier));
    const std::string second = ModalHost::Log().back().text;
    // Each press reports the state it has switched to, so the order of the two texts depends on
    // the start. With high resolution on at first, the first press reports "deactive" and the
    // second "active".
    EXPECT_EQ(hiRes ? second : first, "HiRes is active");
    EXPECT_EQ(hiRes ? first : second, "HiRes is deactive");

    // The check keys load the chosen correction file into the table of the set the panel
    // was handed; a panel handed none names what is missing and shows no message.
    TempDir dir;
    // Builds 512 entries whose second number grows by 16384 from 0 to 511 * 16384 = 8372224, while
    // the other numbers stay the same.
    std::string matrix = "<Morph><CLines>";
    for (int row = 0; row < 512; ++row)
        matrix += "<C>0 " + std::to_string(row * 16384) + " 32776 32776</C>";
    WriteAll(dir.file("Matrix1.xml"), matrix + "</CLines></Morph>");
    CLensCompensation lens;
    // The set is built on this lens object, so what the key loads through the set can be read back
    // from the lens below.
    CCorrectionMatrixSet corrections(lens);
    ASSERT_TRUE(corrections.LoadFile(dir.file("Matrix1.xml")));
    TestPanel handed(services, nullptr, &corrections);
    ModalHost::Expect(qx::ui::IDOK);
    EXPECT_TRUE(handed.OnMaintenanceKey(Qt::Key_F7, Qt::ShiftModifier));
    EXPECT_EQ(ModalHost::Log().back().text, "File loaded, please redraw template (for example zoom out or zoomm in)");
    EXPECT_FALSE(lens.IsIdentity());
    // The same key without Shift is not taken, even in maintenance mode and with a correction set
    // at hand.
    EXPECT_FALSE(handed.OnMaintenanceKey(Qt::Key_F7, Qt::NoModifier));

    std::vector<std::string> faults;
    // The watcher captures the local vector by reference, so the previous one must be put back
    // before the vector goes out of scope. It is restored right after the one call under test, so
    // that faults of other calls are not collected.
    const auto previous = qx::platform::SetFaultWatcher([&](const std::string& line) { faults.push_back(line); });
    // The log still holds the boxes of the earlier steps; comparing its size before and after
    // shows that this key adds none.
    const std::size_t boxes = ModalHost::Log().size();
    EXPECT_TRUE(maintained.OnMaintenanceKey(Qt::Key_F8, Qt::ShiftModifier));
    qx::platform::SetFaultWatcher(previous);
    EXPECT_EQ(ModalHost::Log().size(), boxes);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("correction matrices"), std::string::npos) << faults[0];
    EXPECT_EQ(IsHiResDisplay(), hiRes);
}

TEST_F(PanelTest, GrabOfThePanel)
{
    Load("L3");
    panel->resize(1024, 768);
    panel->show();
    // Lets pending layout and paint events run, so that the grab shows the finished window.
    ProcessEvents(50);
    const QImage image = SaveGrab(*panel, "layout-editor-panel");
    const QPoint banner = panel->GetBanner()->geometry().center();
    // The sample lies near the banner's lower edge: for a banner at y 0 and 40 high the centre is
    // 19, and 19 + 20 - 1 = 38 is the row above the last. geometry() is relative to the banner's
    // parent, so the point fits the grab as long as the banner sits directly in the panel.
    EXPECT_EQ(PixelAt(image, banner.x(), banner.y() + panel->GetBanner()->height() / 2 - 1), (Rgb{87, 176, 224}));
    panel->hide();
}

}  // namespace
}  // namespace qx::test

#include "app/editorpanel/CLayoutProductListDlg.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/dbclient/IFileManager.h"

namespace qx::test {
namespace {

using qx::ui::ModalAnswer;
using qx::ui::ModalHost;

// Counts the calls to AutoSave in place of saving anything, so the test can tell one save from
// none or from two.
class SavingFileManager final : public qx::test::QuietFileManager {
public:
    int AutoSave(bool) override
    {
        ++saves;
        return 1;
    }
    int saves = 0;
};

// Reads the entries in the order shown, so comparing the result checks the sorting as well as the
// content.
std::vector<std::string> Items(const CUniComboBox& box)
{
    std::vector<std::string> items;
    for (int i = 0; i < box.count(); ++i) {
        std::string text;
        box.GetItemText(text, i);
        items.push_back(text);
    }
    return items;
}

// The product choice: the list of the database, the job's configuration chosen; the same
// one writes and saves nothing, another is assigned and saved, Cancel changes nothing.
TEST_F(PanelTest, ChoosingTheProductConfiguration)
{
    SavingFileManager files;
    // The client keeps a pointer to this local object, which is why it is set back to null before
    // the test returns.
    Client().SetFileManager(&files);
    Client().SetActualJobName("J1");
    // The order of the cases matters. Each run expects C1 to be selected when the dialog opens, so
    // the one case that changes the job's configuration to C2 comes last.
    struct Case {
        const char* name;
        const char* choose;  // null: leave the selection
        int button;
        const char* config;
        int saves;
    } cases[] = {
        {"the same", nullptr, qx::ui::IDOK, "C1", 0},
        {"Cancel", "C2", qx::ui::IDCANCEL, "C1", 0},
        {"another", "C2", qx::ui::IDOK, "C2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.saves = 0;
        // Forgets the calls recorded so far, so that an insert found after the dialog belongs to
        // this case.
        fileControl->Clear();
        CLayoutProductListDlg dialog(Client());
        ModalHost::Expect(ModalAnswer{c.button, {}, [&](QWidget& shown) {
                                          auto* box = FindControl<CUniComboBox>(&shown, CLayoutProductListDlg::IDC_PRODUCTS);
                                          // In this callback ASSERT_NE leaves just the lambda, not
                                          // the test; the checks after DoModal still run.
                                          ASSERT_NE(box, nullptr);
                                          EXPECT_EQ(Items(*box), (std::vector<std::string>{"B0", "C1", "C2"}));
                                          EXPECT_EQ(box->currentText().toStdString(), "C1");
                                          EXPECT_EQ(shown.windowTitle().toStdString(), "Produkterfassung auswählen");
                                          if (c.choose)
                                              box->SelectText(c.choose);
                                          EXPECT_EQ(ClippedTexts(shown), "");
                                          SaveGrab(shown, "product-choice");
                                      }});
        EXPECT_EQ(dialog.DoModal(), c.button);
        EXPECT_EQ(Client().GetJobConfig("J1"), c.config);
        EXPECT_EQ(files.saves, c.saves);
        if (c.saves == 0) {
            EXPECT_TRUE(fileControl->Calls("InsertDbObjectW").empty());
        }
    }
    Client().SetFileManager(nullptr);
}

}  // namespace
}  // namespace qx::test

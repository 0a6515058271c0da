// The job panel on the controller side against the controller simulator: the main window's
// controller connection is connected to it, the panel's controls are the automation
// server's own, so the job box, the selection and the preview go over the wire.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/shell/CLaserStatus.h"
#include "app/shell/COperationJobDialog.h"
#include "app/shell/COperationJoblistDlg.h"
#include "app/mainwindow/CQuorvantixUIDlg.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/CUnicodeListCtrl.h"
#include <QLineEdit>
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/automation/DispatchDriver.h"
#include "uikit/MessageHub.h"
#include "uikit/ModalHost.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/ctrlsim/SimTestKit.h"
#include "tests/support/SanitizerScale.h"
#include "tests/server/SimulatorProtocol.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;
using qx::DispatchPtr;
using qx::Variant;

namespace {

// Joins a running simulator, the main window's connection control and the world's database client,
// so that the panel under test works over a real connection. A test calls Open first, acts on the
// panel, and then looks at the wire log, the simulator's own state or the client. Changes the
// controller reports arrive later and have to be waited for with PumpUntil.
class JobPanelSimTest : public SimFixture {
protected:
    // The order matters: classes and controls are registered before any is created, the simulator
    // runs before its address is written to the connection file, and the connection stands before
    // the database control and the client are given it. A failing ASSERT leaves SetUp early, and
    // TearDown still runs.
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        RegisterConnectionControl();
        RegisterDatabaseControl();
        RegisterLaserControl();
        RegisterMarkControl();
        RegisterDbObjectControls();
        RegisterVariableControl();
        // A dialog that comes up without a queued answer is reported as a test failure.
        qx::ui::ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        StartSim();
        // A job list beside the known jobs.
        sim->WithController([](qx::sim::SimController& c) {
            // An empty list; the change is announced only after the entry is in.
            c.Database().InsertEntry(new COrderMap(&c.Database()), "Order", "L1");
            c.DatabaseChanged();
        });
        const std::string configFile = root + "/Connections.txt";
        // The stream is a temporary, so the file is closed and complete at the end of this
        // statement, before the control is told its name. The entry puts the name before the kind
        // of connection, while ConnectW below takes the kind first.
        std::ofstream(configFile) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        main = shell.Open();
        auto* control = main->GetConnectionControl2();
        ASSERT_TRUE(control->IsValid());
        ASSERT_TRUE(control->SetPropertyW("ConfigFile", configFile));
        ASSERT_TRUE(UseSimulatorProtocol(control->FetchDispatch()));
        ASSERT_TRUE(control->ConnectW("Ethernet", "Sim"));
        ASSERT_TRUE(control->IsConnectedToLaser());
        shell.set.LaserStatus().SetConnectionControl(control);

        // The database client on the controller side, with the jobs' kinds in its local copy.
        ASSERT_TRUE(database.CreateDispatch("Zentrivo.ActiveDatabaseControl.1"));
        // The database control uses the connection made above and does not open one of its own.
        ASSERT_TRUE(database.CallBool(IActiveDatabaseControl::SetConnection, {Variant(control->FetchDispatch())}));
        // The local copy repeats the simulator's job names with matching classes, two single jobs
        // and a list.
        for (const char* job : {"J1", "J2"})
            local.InsertEntry(new COrder(&local), "Order", job);
        local.InsertEntry(new COrderMap(&local), "Order", "L1");
        client = &shell.set.Database();
        client->SetDatabase(&local);
        client->SetDatabaseControl(database.GetDispatch());
        client->SetConnectionControl(control->FetchDispatch());
        client->SetOnline(true);
        // J1 is the actual job before any panel exists, so a panel opens with J1 shown.
        client->SetActualJobName("J1");
    }
    // Undoes SetUp from the user down to the connection: the panel, the client's references, the
    // database control, the connection, the main window, and the base fixture last. `client` and
    // `main` are tested because SetUp may have stopped before setting them.
    void TearDown() override
    {
        panel.reset();
        // The world's client lets go of the controls and the database before they go.
        if (client) {
            client->SetDatabaseControl({});
            client->SetConnectionControl({});
            client->SetDatabase(nullptr);
        }
        database.ReleaseDispatch();
        if (main)
            main->GetConnectionControl2()->Disconnect();
        main.reset();
        // Only after the windows are gone, so a dialog that comes up while they close is still
        // reported.
        qx::ui::ModalHost::EndScript();
        SimFixture::TearDown();
    }
    // Waits without blocking the panel: each turn handles the pending events and the hub's
    // messages on this thread, then tests the condition. A plain sleep would keep the controller's
    // reports from reaching the panel. The limit is stretched by kSanitizerScale for slower
    // builds.
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout * kSanitizerScale;
        while (std::chrono::steady_clock::now() < end) {
            ProcessEvents();
            qx::ui::MessageHub::Instance().ServeSends();
            if (pred())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        // One last look, so a change that came during the final sleep still counts.
        return pred();
    }
    // The panel belongs to the fixture; the reference holds until TearDown or another call of
    // Open.
    COperationJobDialog& Open()
    {
        panel = std::make_unique<COperationJobDialog>(shell.services);
        panel->resize(COperationJobDialog::Dlu(0, 0, 346, 248).size());
        panel->show();
        ProcessEvents();
        return *panel;
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < panel->GetJobCombo()->count(); ++i) {
            std::string text;
            panel->GetJobCombo()->GetItemTextUtf8(i, text);
            texts.push_back(text);
        }
        return texts;
    }
    // Asks the simulator itself, so the answer does not depend on what the panel or the client has
    // remembered.
    std::string ControllerJob()
    {
        std::string job;
        sim->WithController([&](qx::sim::SimController& c) { job = c.ActualJob(); });
        return job;
    }

    // Declared first, so it outlives the members below. That includes `local`, which is why
    // TearDown has to take the database away from the world's client by hand.
    ShellWorld shell{3};
    std::unique_ptr<CQuorvantixUIDlg> main;
    qx::DispatchDriver database;
    CPerDatabase local;
    CDatabaseClient* client = nullptr;
    std::unique_ptr<COperationJobDialog> panel;
};

TEST_F(JobPanelSimTest, ChoosingAJobMakesItTheControllersActualJobAndItsEventKeepsIt)
{
    CDirtyFlags word;
    word.Clear(0xFF);
    shell.set.DirtyFlags().Register(&word);
    COperationJobDialog& job = Open();
    ASSERT_EQ(BoxTexts(), (std::vector<std::string>{"J1", "J2", "L1"}));
    main->GetLaserPreview();
    EXPECT_EQ(job.GetMarkControl(), &job.GetOnlineMarkControl());
    // From here on the log holds only what the choice causes, which makes the count of 1 below
    // meaningful.
    shell.log.clear();

    // Setting the index in code emits the change signal but not `activated`, which Qt keeps for a
    // choice by the user. The test emits that one itself to go through both steps of a real
    // selection.
    job.GetJobCombo()->setCurrentIndex(1);     // the change
    Q_EMIT job.GetJobCombo()->activated(1);   // and the confirmation
    // Checked without pumping: the client's name and the cached one are set during the choice, not
    // by the controller's report.
    EXPECT_EQ(client->GetActualJobName(), "J2");
    std::string cached;
    ASSERT_TRUE(shell.set.LaserStatus().GetActualJob(cached));
    EXPECT_EQ(cached, "J2");
    EXPECT_TRUE(WaitForText("cmd", qx::sim::SimRecord::Dir::In, "SyncOrderSelect:J2:"));
    EXPECT_TRUE(word.Test(0x08));
    EXPECT_EQ(shell.Calls("editor: RemoveAllComponents").size(), 1u) << "the second run finds J2 already actual";
    std::string maxZoom;
    // Only that the property can be read is checked; its value is not.
    ASSERT_TRUE(job.GetOnlineMarkControl().GetPropertyW("MaxZoom", maxZoom));
    EXPECT_EQ(job.GetShownJob(), "J2");

    // The controller's report of the change keeps J2 and redraws the laser preview.
    EXPECT_TRUE(PumpUntil([&] { return !shell.Calls("preview: Update 1").empty(); }));
    EXPECT_EQ(job.GetJobCombo()->currentIndex(), 1);
    EXPECT_EQ(job.GetShownJob(), "J2");
    EXPECT_EQ(ControllerJob(), "J2");

    // SetActualJob only asks the controller; the panel follows its report.
    shell.log.clear();
    job.SetActualJob("J1");
    // Both sides are awaited, since the panel changes only after the controller has.
    EXPECT_TRUE(PumpUntil([&] { return ControllerJob() == "J1" && job.GetShownJob() == "J1"; }));
    EXPECT_EQ(client->GetActualJobName(), "J2") << "only the controller's actual job is written";
    shell.set.DirtyFlags().Unregister(&word);
}

TEST_F(JobPanelSimTest, ThePanelShowsTheJobBoxWithItsImagesAndDrawsTheJob)
{
    COperationJobDialog& job = Open();
    job.RefreshJobSelection();
    job.RefreshJobView();
    ASSERT_EQ(job.GetShownJob(), "J1");
    ProcessEvents(50);
    // The events handled just before give the panel time to paint; the grab is of what it shows by
    // then.
    const QImage grab = SaveGrab(job, "job_panel");
    EXPECT_EQ(PixelAt(grab, 4, 4), (Rgb{212, 208, 200}));
    EXPECT_EQ(PixelAt(grab, grab.width() / 2, grab.height() - 2), (Rgb{255, 100, 100}));

    // The preview holds more than its background.
    QWidget* preview = FindControl(&job, COperationJobDialog::IDC_ONLINE_MARK);
    ASSERT_NE(preview, nullptr);
    // Two pixels are cut off on each side, so a frame around the preview cannot pass for drawn
    // content.
    const QRect area = preview->geometry().adjusted(2, 2, -2, -2);
    const Rgb background = PixelAt(grab, area.left() + 1, area.top() + 1);
    // Fewer background pixels than the area holds means at least one pixel differs; what is drawn
    // is not checked.
    EXPECT_LT(CountPixels(grab, area, background), area.width() * area.height());

    // The open box: a single job and a job list with their own images.
    const CImageList& images = job.GetJobImages();
    ASSERT_EQ(images.GetImageCount(), 2);
    EXPECT_NE(images.GetImage(0), images.GetImage(1));
    job.GetJobCombo()->showPopup();
    ProcessEvents(50);
    // The open list is a window of its own and would not be in a grab of the panel.
    QWidget* list = job.GetJobCombo()->view()->window();
    SaveGrab(*list, "job_panel_box");
    job.GetJobCombo()->hidePopup();
}

TEST_F(JobPanelSimTest, PlacementAndMarkableCellsReachTheController)
{
    COperationJobDialog& job = Open();
    ASSERT_EQ(job.GetShownJob(), "J1");
    // The shown job: stored and sent to the controller's view. (The simulator keeps no
    // placement: what the panel reads back afterwards is its default.)
    EXPECT_EQ(job.SetTemplateAdjust("J1", 15000, -25000, 900000, 1.0, 1.0), 0);
    EXPECT_TRUE(WaitForText("evt", qx::sim::SimRecord::Dir::In, "SetPosition:15000:-25000:90.0000:1.0000:1.0000:"));

    // Another job: its entry and the controller's job.
    EXPECT_EQ(job.SetTemplateAdjust("J2", 10000, 20000, 900000, 1.0, 1.0), 0);
    // The same message with the job's name at the end, since J2 is not the one shown.
    EXPECT_TRUE(WaitForText("evt", qx::sim::SimRecord::Dir::In, "SetPosition:10000:20000:90.0000:1.0000:1.0000:J2:"));
    int x = 0, y = 0, angle = 0;
    double sx = 0, sy = 0;
    // J2's placement can be read back, unlike the shown job's, because it was stored in its entry.
    EXPECT_EQ(job.GetTemplateAdjust("J2", x, y, angle, sx, sy), 0);
    EXPECT_EQ(std::tie(x, y, angle), std::make_tuple(10000, 20000, 900000));

    EXPECT_EQ(job.SetMarkableMatrixCells("J1", "101"), 0);
    EXPECT_TRUE(WaitForText("evt", qx::sim::SimRecord::Dir::In, "SetMarkableCells:J1:101:"));
}

TEST_F(JobPanelSimTest, TheJobListsDialogWritesATemplateListToTheControllerAndLocally)
{
    // Added locally before the dialog is made, so its pick list offers them in this order: index 0
    // is TplA and index 1 TplB.
    for (const char* name : {"TplA", "TplB"}) {
        const std::string text = "Text(\"a\")";
        ASSERT_TRUE(local.InsertEntry(new CTemplate(&local, text.c_str(), int(text.size())), "Template", name));
    }
    COperationJobDialog& job = Open();
    COperationJoblistDlg dialog(&job, shell.services, 0, &job.GetLaserControl());
    qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [&](QWidget&) {
        for (const auto& [number, index] : {std::pair{"5", 0}, std::pair{"7", 1}}) {
            // The values are copied under the same names because a structured binding cannot be
            // captured directly before C++20. The answer is queued first, as OnAddElement opens
            // the pick dialog and returns only when it has ended.
            qx::ui::ModalHost::Expect(qx::ui::ModalAnswer{1, {}, [number = number, index = index](QWidget& pick) {
                FindControl<QComboBox>(&pick, 9282)->setCurrentIndex(index);
                FindControl<QLineEdit>(&pick, 9283)->setText(number);
            }});
            dialog.OnAddElement();
        }
    }});
    // By the time DoModal returns, both sides have been written, so no waiting is needed below.
    EXPECT_EQ(dialog.DoModal(), 1);
    std::vector<std::string> controller;
    sim->WithController([&](qx::sim::SimController& c) {
        // If L1 were missing or of another class, the vector would stay empty and the comparison
        // would fail without a crash.
        if (auto* list = dynamic_cast<COrderMap*>(c.Database().GetEntry("Order", "L1")))
            for (int i = 0; i < 256; ++i)
                if (const char* templ = list->GetJobName(i))
                    controller.push_back(std::to_string(i) + ":" + templ);
    });
    EXPECT_EQ(controller, (std::vector<std::string>{"5:TplA", "7:TplB"}));
    auto* mine = dynamic_cast<COrderMap*>(local.GetEntry("Order", "L1"));
    // Stops here on null, as the next lines use the pointer.
    ASSERT_NE(mine, nullptr);
    EXPECT_STREQ(mine->GetJobName(5), "TplA");
    EXPECT_STREQ(mine->GetJobName(7), "TplB");
}

}  // namespace

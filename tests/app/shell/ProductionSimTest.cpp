// The operator page in the main window against the controller simulator: state reports,
// start and stop, a counter adjustment and a disconnection go over real controls and the
// wire.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <chrono>
#include <fstream>
#include <thread>

#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/CQuorvantixUIDlg.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/controls/CUnicodeStatic.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dialogs/CAdjustCounterDialog.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/model/MessageCatalogue.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/TemplateTextClasses.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageHub.h"
#include "platform/ui/ModalHost.h"
#include "server/connectioncontrol/CActiveConnectionControl.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/zentrivo/ZentrivoModule.h"
#include "tests/app/shell/ShellFakes.h"
#include "tests/platform/controller/SimTestKit.h"
#include "tests/support/SanitizerScale.h"
#include "tests/support/ui/UiTestSupport.h"

using namespace qx::test;
using namespace std::chrono_literals;
using qx::ui::MessageHub;
using qx::ui::ModalHost;
using Panel = COperationControlDialog;

namespace {

class ProductionSimTest : public SimFixture {
protected:
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(qx::InstallMessageCatalogue());
        RegisterConnectionControl();
        RegisterDatabaseControl();
        RegisterLaserControl();
        RegisterMarkControl();
        RegisterVariableControl();
        RegisterDbObjectControls();
        ModalHost::BeginScript([](const std::string& what) { ADD_FAILURE() << "unscripted " << what; });
        StartSim();
        const std::string configFile = root + "/Connections.txt";
        std::ofstream(configFile) << "1\nSim:Ethernet:" << sim->Address() << ":" << sim->Port() << ":\n";
        qx::shell::ShellServices::Instance().operatorPanel = [](QWidget* parent) {
            return std::make_unique<COperationBaseDialog>(parent);
        };
        Panel::s_bCountersPending = false;
        main = shell.Open();
        page = dynamic_cast<COperationBaseDialog*>(main->GetOperatorPanel());
        ASSERT_NE(page, nullptr);
        // Connected as the file manager connects it.
        auto* control = main->GetConnectionControl2();
        ASSERT_TRUE(control->IsValid());
        ASSERT_TRUE(control->SetPropertyW("ConfigFile", configFile));
        ASSERT_TRUE(control->ConnectW("Ethernet", "Sim"));
        ASSERT_TRUE(control->IsConnectedToLaser());
        PumpUntil([&] { return Panel().IsEthernetStartAllowed(); }, 2s);
    }
    void TearDown() override
    {
        if (main)
            main->GetConnectionControl2()->Disconnect();
        main.reset();
        Panel::s_bCountersPending = true;
        ModalHost::EndScript();
        SimFixture::TearDown();
    }
    template <class Pred>
    bool PumpUntil(Pred pred, std::chrono::milliseconds timeout = 5s)
    {
        const auto end = std::chrono::steady_clock::now() + timeout * kSanitizerScale;
        while (std::chrono::steady_clock::now() < end) {
            ProcessEvents();
            MessageHub::Instance().ServeSends();
            if (pred())
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return pred();
    }
    COperationControlDialog& Panel() { return page->GetProductionPanel(); }
    QWidget* Control(int id) { return FindControl<QWidget>(&Panel(), id); }
    std::string Text(int id) { return CStringWToUtf8(qx::appui::GetWindowTextW(*Control(id))); }
    std::string StateText()
    {
        return CStringWToUtf8(FindControl<CUnicodeStatic>(&Panel(), Panel::IDC_STATE_TEXT)->GetText());
    }
    void SetState(const std::string& state)
    {
        sim->WithController([&](qx::sim::SimController& c) { c.SetState(state); });
    }
    bool SimReceived(const std::string& prefix)
    {
        for (const std::string& text : sim->Recorder().Texts("cmd", qx::sim::SimRecord::Dir::In))
            if (text.find(prefix) != std::string::npos)
                return true;
        return false;
    }

    ShellWorld shell{1};
    std::unique_ptr<CQuorvantixUIDlg> main;
    COperationBaseDialog* page = nullptr;
};

}  // namespace

TEST_F(ProductionSimTest, TheControllersStateShowsOnThePanelAndADisconnectionClearsIt)
{
    main->resize(1000, 700);
    main->DispatchCommand(qx::shell::ID_TAB_OPERATOR);
    ProcessEvents();
    ASSERT_TRUE(Panel().isVisible());
    SetState("Key-switch open");
    SetState("Laser ready");
    const bool ready = PumpUntil([&] { return StateText() == "Laser bereit"; });
    ASSERT_TRUE(ready) << StateText();
    EXPECT_FALSE(Control(Panel::IDC_LAMP_READY)->isHidden());
    EXPECT_TRUE(Control(Panel::IDC_LAMP_DISCONNECTED)->isHidden());
    EXPECT_EQ(Text(Panel::IDC_CONNECTION_NAME), "Sim");
    EXPECT_TRUE(Control(Panel::IDC_START)->isEnabled()) << "the simulator allows starting over the network";

    const QImage grab = SaveGrab(Panel(), "production_panel_ready");
    EXPECT_EQ(PixelAt(grab, grab.width() / 2, grab.height() - 3), (Rgb{255, 100, 100})) << "the banner";
    EXPECT_EQ(PixelAt(grab, 3, grab.height() / 2), (Rgb{212, 208, 200})) << "the panel's grey";
    SaveGrab(*main, "operator_page_in_main_window");

    main->GetConnectionControl2()->Disconnect();
    ASSERT_TRUE(PumpUntil([&] { return StateText() == "Verbindung getrennt"; })) << StateText();
    EXPECT_FALSE(Control(Panel::IDC_LAMP_DISCONNECTED)->isHidden());
    EXPECT_FALSE(Control(Panel::IDC_START)->isEnabled());
    EXPECT_FALSE(Control(Panel::IDC_STOP)->isEnabled());
    for (int id : {Panel::IDC_JOB, Panel::IDC_PARAMETER_SET, Panel::IDC_CONFIG, Panel::IDC_MARKING_TIME,
                   Panel::IDC_GLOBAL_COUNTER, Panel::IDC_PRINT_COUNTER})
        EXPECT_EQ(Text(id), " ") << id;
}

TEST_F(ProductionSimTest, StartStopAndACounterAdjustmentReachTheController)
{
    ASSERT_TRUE(Panel().IsEthernetStartAllowed());
    Panel().OnStart();
    EXPECT_TRUE(PumpUntil([&] { return SimReceived("Start:"); }));
    Panel().OnStop();
    EXPECT_TRUE(PumpUntil([&] { return !sim->Recorder().Texts("2211", qx::sim::SimRecord::Dir::Note).empty(); }))
        << "stop connects to the stop port";

    std::u16string ten = u"10";
    ASSERT_TRUE(Panel().GetLaserControl().CallBool(IActiveLaserControl::SetPropertyW,
                                                   {qx::Variant(std::u16string(u"PrintCounter")), qx::Variant::Ref(&ten)}));
    ModalHost::Expect(qx::ui::ModalAnswer{qx::ui::IDOK, {}, [](QWidget& dialog) {
                                             dialog.findChild<QLineEdit*>(QString::number(CAdjustCounterDialog::IDC_OFFSET))
                                                 ->setText("-5");
                                         }});
    Panel().OnAdjustCounter(Panel::IDC_ADJUST_PRINT);
    EXPECT_TRUE(PumpUntil([&] { return SimReceived("SetPrintOffset:-5:"); }));
}

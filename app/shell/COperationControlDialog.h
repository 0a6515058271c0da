#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/AppServices.h"
#include "app/shell/CCounterLotPanel.h"
#include "app/shell/CActiveMarkControl.h"
#include "app/shell/ControlHost.h"
#include "app/shell/CTriggerSocket.h"
#include "app/shell/HostedControls.h"
#include "app/shell/IOperationJobPanel.h"
#include "app/ui/controls/CUnicodeDialog.h"
#include "platform/automation/DispatchDriver.h"
#include "uikit/MessageHub.h"

class CBmpButton;
class CColorStatic;
class CUnicodeStatic;
class QCheckBox;
class QPushButton;
namespace qx::ui {
class ScaleLayout;
}

// The production panel of the operator page: the controller's state as a large text and
// a lamp, start and stop, the laser and pilot-laser choice, the actual job with its
// parameter set, product configuration and preview, the marking time, the counters and
// the lot (a child panel it makes, CCounterLotPanel). It never talks to the controller
// itself: it hosts the laser, database, mark and variable controls of the automation
// server and calls them; their events reach it on the user-interface thread. The operator page makes it (template 9601); the main
// window and the configuration reach it through the page. Enter and Escape do nothing.
class COperationControlDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 9601;
    // Controls.
    static constexpr int IDC_LOT_TOGGLE = CCounterLotPanel::IDC_LOT_TOGGLE;
    static constexpr int IDC_START = 9100;
    static constexpr int IDC_STOP = 9101;
    static constexpr int IDC_LAMP_MARKING = 9105;
    static constexpr int IDC_BANNER = 9106;
    static constexpr int IDC_STATE_TEXT = 9107;
    static constexpr int IDC_LAMP_READY = 9114;
    static constexpr int IDC_LAMP_KEYSWITCH = 9115;
    static constexpr int IDC_LAMP_STARTUP = 9116;
    static constexpr int IDC_LAMP_DISCONNECTED = 9117;
    static constexpr int IDC_LAMP_ERROR = 9118;
    static constexpr int IDC_LAMP_INTERLOCK = 9119;
    static constexpr int IDC_GROUP_LASER = 9120;
    static constexpr int IDC_GROUP_PREVIEW = 9124;
    static constexpr int IDC_LASER_CONTROL = 9164;
    static constexpr int IDC_DATABASE_CONTROL = 9165;
    static constexpr int IDC_MARK_CONTROL = 9166;
    static constexpr int IDC_CONNECTION_NAME = 9172;
    static constexpr int IDC_JOB = 9173;
    static constexpr int IDC_CONFIG = 9174;
    static constexpr int IDC_PARAMETER_SET = 9175;
    static constexpr int IDC_MARKING_TIME = 9176;
    static constexpr int IDC_GLOBAL_COUNTER = CCounterLotPanel::IDC_GLOBAL_COUNTER;
    static constexpr int IDC_PRINT_COUNTER = CCounterLotPanel::IDC_PRINT_COUNTER;
    static constexpr int IDC_PRODUCT_COUNTER = CCounterLotPanel::IDC_PRODUCT_COUNTER;
    static constexpr int IDC_LOT_COUNTER = CCounterLotPanel::IDC_LOT_COUNTER;
    static constexpr int IDC_VARIABLE_CONTROL = 9231;
    static constexpr int IDC_CHECK_LASER = 9237;
    static constexpr int IDC_CHECK_PILOT = 9238;
    static constexpr int IDC_APPLY_MASK = 9239;
    static constexpr int IDC_RESET_PRINT = CCounterLotPanel::IDC_RESET_PRINT;
    static constexpr int IDC_ADJUST_PRINT = CCounterLotPanel::IDC_ADJUST_PRINT;
    static constexpr int IDC_RESET_PRODUCT = CCounterLotPanel::IDC_RESET_PRODUCT;
    static constexpr int IDC_ADJUST_PRODUCT = CCounterLotPanel::IDC_ADJUST_PRODUCT;
    static constexpr int IDC_RESET_LOT = CCounterLotPanel::IDC_RESET_LOT;
    static constexpr int IDC_APPLY_LOT_SIZE = CCounterLotPanel::IDC_APPLY_LOT_SIZE;
    static constexpr int IDC_ADJUST_LOT = CCounterLotPanel::IDC_ADJUST_LOT;
    static constexpr int IDC_CANCEL_LOT_SIZE = CCounterLotPanel::IDC_CANCEL_LOT_SIZE;
    static constexpr int IDC_LOT_SIZE = CCounterLotPanel::IDC_LOT_SIZE;
    static constexpr int IDC_LOT_LABEL = CCounterLotPanel::IDC_LOT_LABEL;
    static constexpr int IDC_LOT_COUNTER_LABEL = CCounterLotPanel::IDC_LOT_COUNTER_LABEL;
    static constexpr int IDC_LOT_SIZE_LABEL = CCounterLotPanel::IDC_LOT_SIZE_LABEL;
    static constexpr int IDC_SERVICE = 9902;
    static constexpr int IDC_GROUP_STATUS = 4242;
    // Window timer that runs while the controller marks.
    static constexpr int kMarkingTimer = 9104;
    // COLORREF values.
    static constexpr unsigned kPanelColour = 0xC8D0D4;   // RGB(212, 208, 200)
    static constexpr unsigned kBannerColour = 0x6464FF;  // RGB(255, 100, 100)
    // The job name under which the controller reports a directly marked job.
    static constexpr std::string_view kDirectTemplate = "DirectTemplate";

    explicit COperationControlDialog(const qx::shell::AppServices& services, QWidget* parent = nullptr);
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~COperationControlDialog() override;

    // Makes the controls, the hosted controls and the connections once (the page calls it
    // when it makes the panel; the first showing does it otherwise).
    void Initialize();
    // The page's job panel, asked before the operator's START (null: none; not owned).
    void SetJobPanel(qx::shell::IOperationJobPanel* panel) { m_pJobPanel = panel; }

    // --- connection -----------------------------------------------------------------------
    void OnConnected();
    void OnDisconnected();
    // Reads state and actual job again.
    void Refresh();

    // --- laser state and laser mask ---------------------------------------------------------
    void OnStateChanged(const std::string& state);
    // The state table step: the code into m_nLaserState, 1329 to the main window, the
    // remote executor's laser-state event.
    void MapStateText(const std::string& state);
    // The state text for a state read, not changed to: the page's words where it knows them.
    void ShowReportedState(const std::string& state);
    void UpdateStateDisplay();
    bool IsPilotMarkingPossible();
    void UpdateLaserMaskControls();
    void ReadLaserMask();
    void OnLaserPropertyChanged(const std::string& name, const std::string& value);
    // The configuration turned the pilot laser off: a mask with the pilot laser becomes
    // the marking laser alone.
    void SwitchOffPilotLaser();
    void OnLaserCheck();
    void OnPilotCheck();
    void OnApplyLaserMask();

    // --- start, stop, job ---------------------------------------------------------------------
    void OnStart();
    void OnStop();
    // The controller logged a message (the laser control's Message event). Right after a
    // START it sent, before the controller went busy, that message is its refusal and is
    // shown; the Start call itself has no answer.
    void OnControllerMessage(const std::string& message);
    void OnJobChanged(const std::string& job, bool updateVariables);
    void ShowJobPreview(bool updateVariables);
    void UpdateMarkingTime();
    // The controller's marking time in milliseconds; 0 when it gives none.
    int GetMarkingTimeMs();
    void GetActualTemplateName(std::string& name);

    // --- counters and lot (the child panel holds them) ---------------------------------------
    CCounterLotPanel& Counters() { return *m_pCounters; }
    void OnCounterChanged(std::int32_t global, std::int32_t print, std::int32_t product, std::int32_t lot,
                          std::int32_t lotSize)
    {
        m_pCounters->OnCounterChanged(global, print, product, lot, lotSize);
    }
    void ReadCounters() { m_pCounters->ReadCounters(); }
    void ToggleLotRows() { m_pCounters->ToggleLotRows(); }

    // The service button: a trigger connection to the controller (in state 1 after the
    // service code).
    void OnServiceButton();

    // --- state the main window and tests read ----------------------------------------------
    int GetLaserState() const { return m_nLaserState; }
    void SetLaserState(int state) { m_nLaserState = state; }
    bool IsDirectStarted() const { return m_bDirectStarted; }
    void SetDirectStarted(bool started) { m_bDirectStarted = started; }
    bool IsEthernetStartAllowed() const { return m_bEthernetStartAllowed; }
    bool IsShown() const { return m_bShown; }
    int GetLaserCheck() const { return m_nLaserCheck; }
    int GetPilotCheck() const { return m_nPilotCheck; }
    const std::string& GetJob() const { return m_strJob; }
    // The hosted controls (tests put doubles in).
    qx::DispatchDriver& GetLaserControl() { return m_LaserCtrl; }
    qx::shell::CActiveDatabaseControl& GetDatabaseControl() { return m_DatabaseCtrl; }
    qx::shell::CActiveMarkControl& GetMarkControl() { return m_MarkCtrl; }
    CTriggerSocket& GetTriggerSocket() { return m_TriggerSocket; }
    // Advises the panel's sinks on the hosted controls' events again (after a test swapped
    // a control).
    void AdviseEvents();

    // The text of a "MarkingTime" value as the panel shows it; " " for none.
    static std::u16string FormatMarkingTime(std::string_view value);
    // "MarkingTime" (microseconds, "%e" or plain) in whole milliseconds, rounded half up;
    // false when empty or not a number.
    static bool ParseMarkingTimeMs(std::string_view value, long long& ms);
    // Cuts a name longer than 19 characters to its first 19 and "...".
    static std::string AbbreviateName(const std::string& name);
    // The state table; code unchanged for unknown texts.
    static int StateCode(std::string_view state, int previous);

    // Where 1329 goes (0: the main window) and an operating mode in place of the main
    // window's (-1: the main window's); for tests.
    void SetStateReachedTarget(qx::ui::TargetId target) { m_nStateReachedTarget = target; }
    void SetModeOverride(int mode) { m_nModeOverride = mode; }

    // The next state that ends a run posts 1329 to the main window once more (a direct
    // marking run re-arms it at each state it reports).
    void RearmStateReached() { m_bStatePosted = false; }

    qx::ui::Brush OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(int id) override;
    bool OnControlNotify(int id, int code) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    qx::shell::IOperationJobPanel* m_pJobPanel = nullptr;
    void OnShowWindow(bool show);
    void UpdateControlsFromMembers();
    void UpdateMembersFromControls();
    void ShowLamp(int id, bool show);
    void UpdateServiceButton();
    void SetValueText(int id, const std::string& utf8);
    void OnLaserEvent(qx::DispId id, const std::vector<qx::Variant>& args);
    bool ConnectionInfo(std::string& name, std::string& ip);
    // Hands the connection objects to the hosted controls (the laser control the main one).
    void BindConnections();
    std::string GetValueText(int id) const;
    // The first job of the database control's job list; made false when no list object
    // could be made.
    std::string FirstJobOfList(bool& made);
    int Mode() const;

    CColorStatic* m_StatusBar = nullptr;
    CBmpButton* m_BtnStart = nullptr;
    CBmpButton* m_BtnStop = nullptr;
    QWidget* m_pBtnApplyMask = nullptr;
    std::vector<CBmpButton*> m_Lamp;
    CBmpButton* m_BtnService = nullptr;
    CUnicodeStatic* m_StateText = nullptr;
    std::unique_ptr<qx::ui::Brush> m_pBkBrush;
    bool m_bMarkingLamp = true;
    bool m_bEthernetStartAllowed = false;
    bool m_bFitPending = true;
    bool m_bMarkingTimeKnown = false;
    int m_nLaserCheck = 1;
    int m_nPilotCheck = 0;
    qx::DispatchPtr m_pConnection;
    qx::DispatchPtr m_pConnection2;
    qx::DispatchDriver m_LaserCtrl;
    qx::shell::CActiveDatabaseControl m_DatabaseCtrl;
    qx::shell::CActiveMarkControl m_MarkCtrl;
    qx::DispatchDriver m_VariableCtrl;
    qx::shell::ControlSink m_LaserSink;
    qx::shell::ControlSink m_VariableSink;
    // The service button's signal to the controller (its address set on connecting).
    CTriggerSocket m_TriggerSocket;
    bool m_bShown = true;
    int m_nLaserState = -1;
    // 1329 posted since the last re-arming; the counters not read since the panel was made.
    bool m_bStatePosted = true;
    bool m_bCountersPending = true;
    qx::ui::TargetId m_nStateReachedTarget = 0;
    int m_nModeOverride = -1;
    bool m_bDirectStarted = false;
    // A START went to the controller at that time and no busy state has come since.
    bool m_bStartPending = false;
    std::chrono::steady_clock::time_point m_startSentAt{};
    std::string m_strJob;
    std::string m_strMarkingTimeText;
    bool m_bInitialized = false;
    std::unique_ptr<qx::ui::ScaleLayout> m_pLayout;
    // The counters and the lot; a child window, made with the panel.
    CCounterLotPanel* m_pCounters = nullptr;
};

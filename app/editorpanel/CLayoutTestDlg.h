#pragma once
#include <string>

#include "app/shell/AppServices.h"
#include "app/shell/ControlHost.h"
#include "app/shell/HostedControls.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CBmpButton;
class CDatabaseClient;
class CColorStatic;
class CFont;

// The marking test of the layout editor: checks that the controller is reachable and
// that direct marking is possible, stores the edited template, shows the laser state in
// a large status line and starts and stops a direct marking of the actual job.
class CLayoutTestDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17105;
    static constexpr int IDC_START = 14275;
    static constexpr int IDC_STOP = 14276;
    static constexpr int IDC_LASER_GROUP = 15267;
    static constexpr int IDC_STATUS_GROUP = 15268;
    static constexpr int IDC_LASER_CONTROL = 15101;
    static constexpr int IDC_STATE = 9107;

    // Marks through the database control of the services' client and their direct marking.
    explicit CLayoutTestDlg(const qx::shell::AppServices& services, QWidget* parent = nullptr);
    ~CLayoutTestDlg() override;

    // The connection control the dialog checks; the main window's second one unless set.
    void SetConnectionControl(qx::shell::CActiveConnectionControl* control) { m_pOwnConnection = control; }
    // The laser control the dialog hosts (its state and its Stop).
    qx::shell::CActiveLaserControl& GetLaserControl() { return m_LaserCtrl; }

    // The status line and the buttons for a laser state text.
    void ShowState(const std::string& state);
    void OnStateChanged(const std::string& state) { ShowState(state); }
    void OnStart();
    void OnStop();
    // Stops, lets the connection go; a dialog still open ends as cancelled.
    void OnClose();
    bool IsCloseNeeded() const { return m_bCloseNeeded; }
    bool IsEthernetStartAllowed() const { return m_bEthernetStartAllowed; }
    CColorStatic* GetStateLine() const { return m_stcState; }
    CBmpButton* GetStartButton() const { return m_btnStart; }
    CBmpButton* GetStopButton() const { return m_btnStop; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void closeEvent(QCloseEvent* event) override;

private:
    qx::shell::CActiveConnectionControl* ConnectionControl() const;
    bool Refuse(unsigned textId);

    const qx::shell::AppServices m_Services;
    CDatabaseClient& m_Client;
    CColorStatic* m_stcState = nullptr;
    CBmpButton* m_btnStart = nullptr;
    CBmpButton* m_btnStop = nullptr;
    CFont* m_pFont = nullptr;
    std::string m_strJobConfig;
    std::string m_strJobParameterSet;
    qx::shell::CActiveConnectionControl* m_pConnectionControl = nullptr;
    qx::shell::CActiveConnectionControl* m_pOwnConnection = nullptr;
    qx::DispatchPtr m_pDatabaseControl;
    qx::shell::CActiveLaserControl m_LaserCtrl;
    qx::shell::ControlSink m_LaserSink;
    qx::DispatchPtr m_pConnection;
    bool m_bEthernetStartAllowed = false;
    bool m_bCloseNeeded = true;
};

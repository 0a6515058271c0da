#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/AppServices.h"
#include "app/shell/IOperationJobPanel.h"
#include "app/shell/ShellPanels.h"
#include "app/ui/controls/CUnicodeDialog.h"

class COperationControlDialog;
class COperationMessagesDialog;
class CStockButton;
namespace qx::ui {
class ScaleLayout;
}

// The operator page of the main window: three tab buttons along the top and, below them,
// the panel the selected tab shows: the production panel (9121), the job panel (9122) or
// the controller's message list (9123). It is also the window to which the remote
// executor sends the production requests (user messages 1286 to 1336); each handler takes
// copies of the executor's request fields, calls the panel that does the work and
// returns its result. The job panel is COperationJobDialog unless the page's maker hands in
// another; one that makes none leaves an empty job tab, and the job requests answer 1.
// User-interface thread only. Enter and Escape do not close the page.
class COperationBaseDialog : public CUnicodeDialog, public qx::shell::IOperatorPanel {
public:
    static constexpr int kTemplateId = 9610;
    static constexpr int IDC_TAB_MARK = 9121;
    static constexpr int IDC_TAB_SETUP = 9122;
    static constexpr int IDC_TAB_MESSAGES = 9123;
    static constexpr int IDC_PLACEHOLDER = 9126;
    // COLORREF values (0x00BBGGRR).
    static constexpr unsigned kTabColor = 0xE3E3E3;        // RGB(227, 227, 227)
    static constexpr unsigned kSelectedTabColor = 0x6464FF;  // RGB(255, 100, 100)

    // What makes the job panel: its window a child of parent (the page), with the page's
    // services; null for none.
    using JobPanelFactory = std::function<std::unique_ptr<qx::shell::IOperationJobPanel>(
        QWidget* parent, const qx::shell::AppServices& services)>;

    // Empty jobPanel: the page makes COperationJobDialog (tests hand in their own).
    explicit COperationBaseDialog(const qx::shell::AppServices& services, QWidget* parent = nullptr,
                                  JobPanelFactory jobPanel = {});
    // The shared services it was made with (and hands to what it makes).
    const qx::shell::AppServices& GetServices() const { return m_Services; }
    ~COperationBaseDialog() override;

    // The production panel (the panel the main window and the configuration address).
    COperationControlDialog* GetControlPanel() const { return m_pCurrentPanel; }
    COperationControlDialog& GetProductionPanel() { return *m_ControlPanel; }
    // Null when the page was handed a job panel factory that made none.
    qx::shell::IOperationJobPanel* GetJobPanel() const { return m_JobPanel.get(); }
    COperationMessagesDialog& GetMessagesPanel() { return *m_MessagesPanel; }
    // The panel window of the last tab chosen; null for the message panel.
    QWidget* GetShownPanel() const { return m_pShownPanel; }

    // Tab commands.
    void OnTabMark();
    void OnTabSetup();
    void OnTabMessages();

    // For the remote commands CreateTemplate, SetTemplateText, SetActualTemplate.
    void SetActualJob(const std::string& job) override;
    // For GetMarkingTimeCalc: the job the job panel shows.
    void GetJobPanelJobName(std::string& name) override;

    // IOperatorPanel.
    QWidget* GetWindow() override { return this; }
    // Shown as soon as it is made: its first show made it.
    void EnsureInitialised() override {}
    std::intptr_t OnShellMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    bool HasControlPanel() override { return m_pShownPanel != nullptr; }
    void SendToControlPanel(int id) override;
    void RefreshControlPanel() override;
    void OnLaserConnected() override;
    void OnLaserDisconnected() override;
    void StopMarking() override;
    int GetLaserState() override;
    void SetLaserState(int state) override;
    bool IsDirectStarted() override;
    void SetDirectStarted(bool started) override;
    bool EthernetStartAllowed() override;
    void RefreshJobList() override;

protected:
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    bool OnCommand(int id) override;
    std::intptr_t OnMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const qx::shell::AppServices m_Services;
    void Initialize(const JobPanelFactory& jobPanel);
    // Resets every tab to grey at once, then marks the selected one.
    void SelectTab(int id);
    QWidget* JobPanelWindow() const;

    std::unique_ptr<COperationControlDialog> m_ControlPanel;
    std::unique_ptr<qx::shell::IOperationJobPanel> m_JobPanel;
    std::unique_ptr<COperationMessagesDialog> m_MessagesPanel;
    COperationControlDialog* m_pCurrentPanel = nullptr;
    // The hidden placeholder whose rectangle the panels take, and the tab buttons.
    QWidget* m_Placeholder = nullptr;
    CStockButton* m_BtnMark = nullptr;
    CStockButton* m_BtnSetup = nullptr;
    CStockButton* m_BtnMessages = nullptr;
    QWidget* m_pShownPanel = nullptr;
    bool m_bInitialized = false;
    std::unique_ptr<qx::ui::ScaleLayout> m_pLayout;
};

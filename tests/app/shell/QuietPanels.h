#pragma once
// Panels for tests that look at a few of a panel's members: every other member answers as
// an idle panel does. (The program's panels answer each member themselves.)
#include <string>

#include "app/shell/ShellPanels.h"

namespace qx::test {

class QuietOperatorPanel : public qx::shell::IOperatorPanel {
public:
    QWidget* GetWindow() override { return nullptr; }
    void EnsureInitialised() override {}
    std::intptr_t OnShellMessage(unsigned, std::uintptr_t, std::intptr_t) override { return 0; }
    bool HasControlPanel() override { return false; }
    void SendToControlPanel(int) override {}
    void RefreshControlPanel() override {}
    void OnLaserConnected() override {}
    void OnLaserDisconnected() override {}
    void StopMarking() override {}
    int GetLaserState() override { return -1; }
    void SetLaserState(int) override {}
    bool IsDirectStarted() override { return false; }
    void SetDirectStarted(bool) override {}
    bool EthernetStartAllowed() override { return false; }
    void GetJobPanelJobName(std::string& name) override { name.clear(); }
    void RefreshJobList() override {}
    void SetActualJob(const std::string&) override {}
};

}  // namespace qx::test

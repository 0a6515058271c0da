#pragma once
#include <string>

#include "app/shell/IOperationJobPanel.h"

namespace qx::test {

// A job panel for tests that look at a few of its members (they override those): the
// notifications do nothing, the job requests fail (1), no job is shown. The window is the
// test's own.
class JobPanelStub : public qx::shell::IOperationJobPanel {
public:
    void EnsureInitialised() override {}
    void EnableJobSelection() override {}
    void RefreshJobSelection() override {}
    void RefreshJobView() override {}
    void SetActualJob(const std::string&) override {}
    void GetShownJobName(std::string& name) override { name.clear(); }
    void ApplyAccessRights() override {}
    void AskToApplyVariable() override {}
    int SetDateVariable(const std::string&, const std::string&, const std::string&) override { return 1; }
    int SetTimeVariable(const std::string&, const std::string&, const std::string&) override { return 1; }
    int SetSerialVariable(const std::string&, const std::string&) override { return 1; }
    int SetPromptVariable(const std::string&, const std::string&) override { return 1; }
    int SetVariableList(const std::string&, const std::string&, const std::string&) override { return 1; }
    int GetVariableList(const std::string&, const std::string&, std::string&) override { return 1; }
    int SetTemplateAdjust(const std::string&, int, int, int, double, double) override { return 1; }
    int GetTemplateAdjust(const std::string&, int&, int&, int&, double&, double&) override { return 1; }
    int SetMarkableMatrixCells(const std::string&, const std::string&) override { return 1; }
};

}  // namespace qx::test

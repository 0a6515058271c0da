#pragma once
#include <string>

class QWidget;

namespace qx::shell {

// The operator page's job panel (template 9600) as the page sees it: the page makes it
// (COperationJobDialog, or a test's own handed to the page's constructor), hosts its
// window as the second tab and hands it the job requests of remote clients. Texts are
// UTF-8. Results are the remote result codes: 0 success, 1 failure of the automation
// server, 3 no usable connection, 14 another variable type, 15 no such variable. Every
// member is the panel's own (no default): a page made without a panel answers its job
// requests with 1 itself.
class IOperationJobPanel {
public:
    virtual ~IOperationJobPanel() = default;

    // The panel's window, made by the factory as a child of the page.
    virtual QWidget* GetWindow() = 0;
    // Makes the panel's controls (the sides' variable and mark controls) before it is first
    // shown: the page keeps it hidden until the operator opens its tab, and the job requests
    // need them before.
    virtual void EnsureInitialised() = 0;

    // The controller connection came (the page's OnLaserConnected).
    virtual void EnableJobSelection() = 0;
    // Message 1286: the job list, then the job view.
    virtual void RefreshJobSelection() = 0;
    virtual void RefreshJobView() = 0;
    // Makes the job the actual one (remote CreateTemplate, SetTemplateText, SetActualTemplate).
    virtual void SetActualJob(const std::string& job) = 0;
    // The name of the job the panel shows; empty when none.
    virtual void GetShownJobName(std::string& name) = 0;
    // The user's access level changed (the configuration's program page).
    virtual void ApplyAccessRights() = 0;
    // Before the operator's START: a value typed into the variable editor and not applied
    // ("Übernehmen") is asked about, applied with Yes and dropped with No, so that what is
    // marked is what the operator sees.
    virtual void AskToApplyVariable() = 0;

    // 1294 to 1297: job variables by name.
    virtual int SetDateVariable(const std::string& name, const std::string& value, const std::string& unit) = 0;
    virtual int SetTimeVariable(const std::string& name, const std::string& value, const std::string& unit) = 0;
    virtual int SetSerialVariable(const std::string& name, const std::string& value) = 0;
    virtual int SetPromptVariable(const std::string& name, const std::string& value) = 0;
    // 1313 and 1319: a job's variable list on the side the flag text names ("online", ...).
    virtual int SetVariableList(const std::string& online, const std::string& job, const std::string& list) = 0;
    virtual int GetVariableList(const std::string& online, const std::string& job, std::string& list) = 0;
    // 1330 and 1331: the job's adjustment (layout units, angle) and its scale factors.
    virtual int SetTemplateAdjust(const std::string& job, int x, int y, int angle, double scaleX, double scaleY) = 0;
    virtual int GetTemplateAdjust(const std::string& job, int& x, int& y, int& angle, double& scaleX,
                                  double& scaleY) = 0;
    // 1335: which matrix cells of the job are marked.
    virtual int SetMarkableMatrixCells(const std::string& job, const std::string& cells) = 0;
};

}  // namespace qx::shell

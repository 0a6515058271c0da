#pragma once
#include "jobrix/IJobrixHost.h"

namespace qx::jobrix::ui {

class JobrixProgram;

// The core's host in the program: boxes and file dialogs through the window layer (so that
// tests script them and an unattended run answers them), the Qt event pump, the program's
// clock, and the routines of its windows.
class JobrixWindowHost final : public IJobrixHost {
public:
    explicit JobrixWindowHost(JobrixProgram& program) : m_program(program) {}

    MessageAnswer ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) override;
    std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) override;
    void DoEvents() override;
    void Note(const std::string& text) override;
    void Sleep(int milliseconds) override;
    DateTime Now() override;
    int64_t TickCount() override;
    void SetWaitCursor(bool on) override;
    void EndProgram(int exitCode) override;
    bool IsUnattended() override;
    bool ConfirmSaveChanged() override;
    void ShowPreferences() override;
    void SetUpEditorWindow() override;
    void StopJob() override;
    void SetWindowTopmost(int mode) override;
    void ShowMainWindow() override;

private:
    std::optional<std::string> ChooseFile(bool open, const FileDialogRequest& request);

    JobrixProgram& m_program;
    bool m_waitCursor = false;
};

}  // namespace qx::jobrix::ui

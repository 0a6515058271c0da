#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "jobrix/IJobrixHost.h"

namespace qx::test {

// A scripted host for the job-control program's core: it records messages, dialogs and the
// other calls in one list of events ("message:<title>:<text>", "pump", "sleep:10",
// "end:1", ...), answers message boxes and file dialogs from scripts, and keeps a clock and a
// tick count that only move when told (Sleep advances the ticks).
class FakeJobrixHost : public qx::jobrix::IJobrixHost {
public:
    std::vector<std::string> events;
    std::vector<qx::jobrix::MessageRequest> messages;
    // Answers of message boxes in turn; without one the box answers Ok (Yes for Yes/No/Cancel).
    // Unattended, the boxes answer their own unattended answer, else Ok or Cancel.
    std::deque<qx::jobrix::MessageAnswer> answers;
    // Paths the open and save dialogs return in turn; without one they are cancelled.
    std::deque<std::optional<std::string>> openFiles, saveFiles;
    std::vector<qx::jobrix::FileDialogRequest> dialogs;

    qx::jobrix::DateTime now{2025, 12, 13, 9, 5, 0};
    int64_t ticks = 0;
    int pumps = 0;
    bool waitCursor = false;
    bool ended = false;
    int exitCode = 0;
    int preferencesShown = 0;
    int editorWindowSetUp = 0;
    int stopRequests = 0;
    bool unattended = false;

    // Run inside the matching calls when set.
    std::function<void()> onPump;
    std::function<void()> onStopJob;
    // The save prompt; without it the prompt goes on (true) and changes nothing.
    std::function<bool()> confirmSaveChanged;

    // The messages' texts, and the titles.
    std::vector<std::string> MessageTexts() const;

    qx::jobrix::MessageAnswer ShowMessage(const qx::jobrix::MessageRequest& request) override;
    std::optional<std::string> ChooseOpenFile(const qx::jobrix::FileDialogRequest& request) override;
    std::optional<std::string> ChooseSaveFile(const qx::jobrix::FileDialogRequest& request) override;
    void DoEvents() override;
    void Note(const std::string& text) override { events.push_back("note:" + text); }
    void Sleep(int milliseconds) override;
    qx::jobrix::DateTime Now() override { return now; }
    int64_t TickCount() override { return ticks; }
    void SetWaitCursor(bool on) override;
    void EndProgram(int exitCode) override;
    bool IsUnattended() override { return unattended; }
    bool ConfirmSaveChanged() override;
    void ShowPreferences() override;
    void SetUpEditorWindow() override;
    void StopJob() override;
    void SetWindowTopmost(int mode) override;
    void ShowMainWindow() override;
};

}  // namespace qx::test

/*
 * Plays the host from scripts: each answer is taken from the front of a queue the test has filled,
 * and a fixed default applies once that queue is empty. Messages, file dialogs and most other
 * calls also go into one shared event list, so a test can check the order of calls of different
 * kinds. No window opens and no time passes. Optional hooks let a test act from inside a pump, a
 * stop or the save prompt.
 */
#include "tests/support/jobrix/FakeJobrixHost.h"

namespace qx::test {

using qx::jobrix::FileDialogRequest;
using qx::jobrix::MessageAnswer;
using qx::jobrix::MessageButtons;
using qx::jobrix::MessageRequest;

std::vector<std::string> FakeJobrixHost::MessageTexts() const {
    std::vector<std::string> texts;
    for (const MessageRequest& message : messages) texts.push_back(message.text);
    return texts;
}

MessageAnswer FakeJobrixHost::ShowMessage(const MessageRequest& request) {
    messages.push_back(request);
    events.push_back("message:" + request.title + ":" + request.text);
    // Unattended, the scripted answers stay in their queue: the request's own answer wins,
    // otherwise an Ok box gives Ok and any other set of buttons gives Cancel.
    if (unattended) {
        if (request.unattendedAnswer) return *request.unattendedAnswer;
        return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
    }
    if (!answers.empty()) {
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return request.buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes : MessageAnswer::Ok;
}

std::optional<std::string> FakeJobrixHost::ChooseOpenFile(const FileDialogRequest& request) {
    dialogs.push_back(request);
    events.push_back("open");
    if (openFiles.empty()) return std::nullopt;
    // A queued nullopt also means cancelled, so a test can cancel one dialog and still have paths
    // waiting for later ones.
    std::optional<std::string> path = openFiles.front();
    openFiles.pop_front();
    return path;
}

std::optional<std::string> FakeJobrixHost::ChooseSaveFile(const FileDialogRequest& request) {
    dialogs.push_back(request);
    events.push_back("save");
    if (saveFiles.empty()) return std::nullopt;
    std::optional<std::string> path = saveFiles.front();
    saveFiles.pop_front();
    return path;
}

void FakeJobrixHost::DoEvents() {
    ++pumps;
    if (onPump) onPump();
}

void FakeJobrixHost::Sleep(int milliseconds) {
    // From 0 ticks, Sleep(10) leaves TickCount() at 10, while Now() stays where it was.
    ticks += milliseconds;
    events.push_back("sleep:" + std::to_string(milliseconds));
}

void FakeJobrixHost::SetWaitCursor(bool on) {
    waitCursor = on;
    events.push_back(on ? "cursor:wait" : "cursor:normal");
}

void FakeJobrixHost::EndProgram(int code) {
    // Control returns to the caller, so code after EndProgram still runs under test.
    ended = true;
    exitCode = code;
    events.push_back("end:" + std::to_string(code));
}

bool FakeJobrixHost::ConfirmSaveChanged() {
    events.push_back("confirm");
    return confirmSaveChanged ? confirmSaveChanged() : true;
}

void FakeJobrixHost::ShowPreferences() {
    ++preferencesShown;
    events.push_back("preferences");
}

void FakeJobrixHost::SetUpEditorWindow() {
    ++editorWindowSetUp;
    events.push_back("editor");
}

void FakeJobrixHost::StopJob() {
    ++stopRequests;
    events.push_back("stop");
    if (onStopJob) onStopJob();
}

void FakeJobrixHost::SetWindowTopmost(int mode) { events.push_back("topmost:" + std::to_string(mode)); }

void FakeJobrixHost::ShowMainWindow() { events.push_back("show"); }

}  // namespace qx::test

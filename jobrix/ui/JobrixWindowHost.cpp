/*
 * Answers the core's requests to the outside world with Qt and the program's own objects. Messages
 * and file choices are translated into the window layer's styles and results and back again; time
 * comes from the program's clock; the remaining calls are passed on to the shell, engine or
 * windows. The host is built before those parts and keeps only a reference to the program, looking
 * each part up at the call, so the forwarding calls need a fully constructed program.
 */
#include "jobrix/ui/JobrixWindowHost.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>

#include "jobrix/JobEngine.h"
#include "jobrix/ProgramShell.h"
#include "jobrix/ui/JobrixProgram.h"
#include "jobrix/ui/Preferences.h"
#include "jobrix/ui/ProgramEditor.h"
#include "uikit/FileChooser.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ModalHost.h"

#include <cstdio>

namespace qx::jobrix::ui {

namespace {

// Turns an answer into the button number the message box layer uses. The 0 after the switch is
// also what ShowMessage passes when a request names no unattended answer.
int AnswerId(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Ok: return qx::ui::IDOK;
        case MessageAnswer::Cancel: return qx::ui::IDCANCEL;
        case MessageAnswer::Yes: return qx::ui::IDYES;
        case MessageAnswer::No: return qx::ui::IDNO;
    }
    return 0;
}

// The form's common dialog for the job files.
class JobFileDialog final : public qx::ui::FileChooser {
public:
    using FileChooser::FileChooser;

protected:
    void OnInitDone(QFileDialog& dialog) override { dialog.setObjectName(QStringLiteral("File_Dialog")); }
};

}  // namespace

// Buttons and icon are separate groups of bits in one style word: the first switch sets the button
// group, the second adds the icon with |=.
MessageAnswer JobrixWindowHost::ShowMessage(const MessageRequest& request) {
    using namespace qx::ui;
    unsigned style = MB_OK;
    switch (request.buttons) {
        case MessageButtons::Ok: style = MB_OK; break;
        case MessageButtons::OkCancel: style = MB_OKCANCEL; break;
        case MessageButtons::YesNoCancel: style = MB_YESNOCANCEL; break;
    }
    switch (request.icon) {
        case MessageIcon::None: break;
        case MessageIcon::Information: style |= MB_ICONINFORMATION; break;
        case MessageIcon::Question: style |= MB_ICONQUESTION; break;
        case MessageIcon::Error: style |= MB_ICONERROR; break;
    }
    // System-modal boxes of the old program: modal to the program and kept on top.
    if (request.systemModal) style |= MB_SYSTEMMODAL;
    const int unattended = request.unattendedAnswer ? AnswerId(*request.unattendedAnswer) : 0;
    // A result other than Yes, No or Cancel counts as Ok, which covers IDOK itself.
    switch (MessageBoxes::Show(request.text, request.title, style, unattended)) {
        case IDYES: return MessageAnswer::Yes;
        case IDNO: return MessageAnswer::No;
        case IDCANCEL: return MessageAnswer::Cancel;
        default: return MessageAnswer::Ok;
    }
}

std::optional<std::string> JobrixWindowHost::ChooseFile(bool open, const FileDialogRequest& request) {
    std::string filter = request.filter;
    // A non-empty filter is made to end in a bar: "Jobs|*.job" becomes "Jobs|*.job|". An empty one
    // stays empty.
    if (!filter.empty() && filter.back() != '|') filter += '|';
    JobFileDialog chooser(open, request.defaultExtension, {}, filter, &m_program.Window());
    // The save dialog asks nothing before a file is replaced, as the original's did.
    chooser.SetConfirmOverwrite(false);
    // Only the result 1 means a file was chosen; the caller sees anything else as an empty
    // optional, not as an empty path.
    if (chooser.DoModal() != 1) return std::nullopt;
    return chooser.GetPathName();
}

std::optional<std::string> JobrixWindowHost::ChooseOpenFile(const FileDialogRequest& request) {
    return ChooseFile(true, request);
}

std::optional<std::string> JobrixWindowHost::ChooseSaveFile(const FileDialogRequest& request) {
    return ChooseFile(false, request);
}

// Handles what is pending and returns without waiting for more. Handlers run inside this call, so
// the program's state may have changed, or the program ended, when it returns.
void JobrixWindowHost::DoEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void JobrixWindowHost::Note(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

// With the system clock this blocks the calling thread, and no events are handled until it is
// over.
void JobrixWindowHost::Sleep(int milliseconds) { m_program.Clock().sleep(milliseconds); }

DateTime JobrixWindowHost::Now() { return m_program.Clock().now(); }

int64_t JobrixWindowHost::TickCount() { return m_program.Clock().ticks(); }

void JobrixWindowHost::SetWaitCursor(bool on) {
    // Qt stacks override cursors. Ignoring a repeated request keeps one restore for each set: two
    // calls with true followed by one with false bring the normal cursor back.
    if (on == m_waitCursor) return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

void JobrixWindowHost::EndProgram(int exitCode) { m_program.End(exitCode); }

bool JobrixWindowHost::IsUnattended() { return qx::ui::ModalHost::IsUnattended(); }

bool JobrixWindowHost::ConfirmSaveChanged() { return m_program.Shell().ConfirmSaveChanged(); }

void JobrixWindowHost::ShowPreferences() { m_program.PreferencesDialog().ShowPreferences(); }

void JobrixWindowHost::SetUpEditorWindow() { m_program.Window().SetUpEditorWindow(); }

void JobrixWindowHost::StopJob() { m_program.Engine().StopJob(); }

void JobrixWindowHost::SetWindowTopmost(int mode) { m_program.Window().SetWindowTopmost(mode); }

// Showing alone may leave the window behind others or without the focus, so it is also raised and
// activated.
void JobrixWindowHost::ShowMainWindow() {
    ProgramEditor& window = m_program.Window();
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace qx::jobrix::ui

#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "jobrix/JobDates.h"

// What the job-control program's core needs of its windowed host: message boxes and file
// dialogs, the event pump, clock and ticks, the program's end, and the routines of the
// windows (the save prompt, the Preferences dialog, the editor window, the run engine's stop).
// The program fills it with its Qt windows; tests with a scripted fake.

namespace qx::jobrix {

enum class MessageIcon { None, Information, Question, Error };
enum class MessageButtons { Ok, OkCancel, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;
    std::string title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    bool systemModal = false;  // in front of every window of the session, as far as it can be
    // The answer when nobody attends the program (unattended mode); none: the cautious one
    // (OK, else Cancel).
    std::optional<MessageAnswer> unattendedAnswer = std::nullopt;
};

struct FileDialogRequest {
    std::string defaultExtension;  // "XML"
    std::string filter;            // "XML (*.xml)|*.xml": description, '|', patterns
};

class IJobrixHost {
public:
    virtual ~IJobrixHost() = default;

    virtual MessageAnswer ShowMessage(const MessageRequest& request) = 0;
    // The chosen path, none when cancelled. The save dialog asks nothing before an existing
    // file is replaced.
    virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& request) = 0;

    // Lets pending window events run (menu commands, timers, close requests may arrive).
    virtual void DoEvents() = 0;
    // A line for whoever started the program from a console (standard error).
    virtual void Note(const std::string& text) = 0;
    virtual void Sleep(int milliseconds) = 0;
    // The current local date and time, and a millisecond tick count that only moves forward.
    virtual DateTime Now() = 0;
    virtual int64_t TickCount() = 0;
    // The hourglass mouse pointer on or off.
    virtual void SetWaitCursor(bool on) = 0;
    // Ends the program at once, without further events or prompts.
    virtual void EndProgram(int exitCode) = 0;
    // True when nobody attends the program: its modals are answered at once.
    virtual bool IsUnattended() = 0;

    // The export question when the job is marked changed: true to go on, false when the user
    // cancelled. Answering Yes exports the job (Jobrix::ExportJobXml).
    virtual bool ConfirmSaveChanged() = 0;
    // Copies the job settings into the Preferences dialog's fields.
    virtual void ShowPreferences() = 0;
    // Status bar panels, progress bar and column alignments of the editor window.
    virtual void SetUpEditorWindow() = 0;
    // Asks a running job to stop.
    virtual void StopJob() = 0;
    // The main window above all windows that are not top-most (0) or an ordinary window
    // again (1); it moves and sizes nothing.
    virtual void SetWindowTopmost(int mode) = 0;
    // Shows the main window (in front, after a run's closing step).
    virtual void ShowMainWindow() = 0;
};

}  // namespace qx::jobrix

#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

// Every modal run of the program (dialogs, message boxes, file choosers, popup menus)
// goes through here. In the program it runs the modal loop. Under a script (tests) no
// loop runs: each modal takes the next scripted answer, and a modal without one is
// reported to the script's failure handler and answered with the cautious button (OK,
// else Cancel, else No), so a test can fail but never hang on a window nobody sees.
// Unattended (a program run by a script, QX_UNATTENDED=1) nothing is shown either: each
// modal is answered at once, with the caller's unattended answer or the cautious one, and
// leaves one line on the standard error output. A test script wins over it.

namespace qx::ui {

enum class ModalKind { Dialog, MessageBox, FileChooser, Menu };

// What a modal asked, as the script log keeps it.
struct ModalRequest {
    ModalKind kind = ModalKind::Dialog;
    std::string caption;  // dialog or box title (UTF-8); a dialog's as shown after OnInitDialog
    std::string text;     // message text, dialog class, menu entries
    unsigned style = 0;   // a message box's MB_ buttons, icon and flags
    // The answer when nobody attends the program; 0 for the cautious one. File choosers
    // are always cancelled then, since nobody names a path.
    int unattendedAnswer = 0;
};

// One scripted answer. For a dialog, `drive` runs while it is shown (fill fields, press
// keys); if the dialog is still open afterwards, `result` is pressed as its button (1 OK,
// 2 Cancel, any other command id). Message boxes and menus return `result`. A file
// chooser with result 1 (OK) returns `paths` (several for a multiple selection, in the
// order chosen), or `path` when `paths` is empty; with `drive` it is shown and driven
// like a dialog instead, and returns what was chosen in it.
struct ModalAnswer {
    int result = 0;
    std::string path;
    std::function<void(QWidget&)> drive;
    std::vector<std::string> paths = {};
    // When set, the result is chosen when the modal comes, from what it asks (a menu's
    // entry by its text in the listing).
    std::function<int(const ModalRequest&)> decide = {};
};

class ModalHost {
public:
    using FailureHandler = std::function<void(const std::string& what)>;

    // Scripted mode on (tests): unscripted modals go to onFailure. Scripts nest: one begun
    // under another (a fixture's under the test program's) gives the outer one back, its
    // failure handler and responder, when it ends. Both drop the queued answers and the log.
    static void BeginScript(FailureHandler onFailure);
    static void EndScript();
    static bool IsScripted();

    // Unattended mode on: no modal is shown; each is answered at once and writes
    // `unattended: <kind> "<caption>": "<text>" -> <answer>` to the standard error output.
    static void BeginUnattended();
    static void EndUnattended();
    static bool IsUnattended();  // on and no script running
    // For the modal runners: when unattended, logs the line, sets the answer and returns
    // true; otherwise returns false and the modal runs as usual.
    static bool AnswerUnattended(const ModalRequest& request, int* result);
    // OK, else Cancel, else No for a box by its style; Cancel (2) for a dialog or a file
    // chooser; 0 (nothing chosen) for a menu.
    static int CautiousAnswer(const ModalRequest& request);

    // Queues the answer for the next modal.
    static void Expect(ModalAnswer answer);
    // Answers each modal no queued answer is left for, in place of the failure (a test that
    // walks through every window). An empty one ends it.
    using Responder = std::function<ModalAnswer(const ModalRequest&)>;
    static void SetResponder(Responder responder);
    static void Expect(int result) { Expect(ModalAnswer{result, {}, {}}); }
    // Queues the answer before every answer queued so far.
    static void ExpectFirst(ModalAnswer answer);
    static std::size_t PendingAnswers();
    // Drops answers nobody took and the log (between tests).
    static void Reset();

    // The modals run under the script, oldest first.
    static const std::vector<ModalRequest>& Log();

    // For the modal runners. Under a script: logs the request and hands out the next
    // answer; false (failure reported) when there is none.
    static bool TakeAnswer(const ModalRequest& request, ModalAnswer* answer);

    // Runs the dialog's own event loop while the user answers it, with the progress window
    // and wait cursor of any long work set aside meanwhile (every unscripted modal comes here).
    static int Exec(QDialog& dialog);
    // Runs a dialog modally. `press` ends it as its button id would (may leave it open).
    static int RunDialog(QDialog& dialog, const ModalRequest& request,
                         const std::function<void(int)>& press);
    // The same under a script with an answer already taken (a runner that looks at the
    // answer first); shows the dialog, runs `drive`, presses `result`.
    static int RunScriptedDialog(QDialog& dialog, const ModalRequest& request, ModalAnswer answer,
                                 const std::function<void(int)>& press);

    // Reports a failure of a scripted run (a dialog the script left open...).
    static void ReportFailure(const std::string& what);
};

}  // namespace qx::ui

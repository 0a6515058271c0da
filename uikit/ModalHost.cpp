/*
 * Decides how a modal gets its answer: unattended, from a script, or from a user through a real
 * event loop. RunDialog tries these in that order, and AnswerUnattended steps back while a script
 * is active, so the two never compete. One shared Script holds the mode flags, the queued answers,
 * the log and the handlers. BeginScript and EndScript work as a stack on it and must be paired.
 * Under a script, TakeAnswer logs the request and finds the answer, and RunScriptedDialog then
 * plays it on the shown dialog.
 */
#include "uikit/ModalHost.h"

#include <QApplication>
#include <QDialog>
#include <deque>
#include <iostream>

#include "core/persist/MessageSink.h"
#include "uikit/WaitCursor.h"

namespace qx::ui {
namespace {

// The two flags are independent: beginning or ending a script leaves `unattended` as it was, so
// that mode takes effect again once the outermost script has ended.
struct Script {
    bool active = false;
    bool unattended = false;
    ModalHost::FailureHandler onFailure;
    std::deque<ModalAnswer> answers;
    std::vector<ModalRequest> log;
    ModalHost::Responder responder;
    // The scripts a script began within, innermost last: each comes back when the one
    // begun inside it ends.
    struct Outer {
        ModalHost::FailureHandler onFailure;
        ModalHost::Responder responder;
    };
    std::vector<Outer> outer;
};

Script& State()
{
    // Built on first use. Nothing locks its members, so callers have to stay on one thread.
    static Script script;
    return script;
}

const char* KindName(ModalKind kind)
{
    switch (kind) {
    case ModalKind::Dialog:
        return "dialog";
    case ModalKind::MessageBox:
        return "message box";
    case ModalKind::FileChooser:
        return "file chooser";
    case ModalKind::Menu:
        return "menu";
    }
    return "modal";
}

// One line per modal: line breaks, quotes and backslashes of the texts escaped.
std::string Escaped(const std::string& text)
{
    std::string out;
    // Works byte by byte; the bytes of a multi-byte UTF-8 character are all above 0x7F, match no
    // case and pass through whole.
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

}  // namespace

void ModalHost::BeginUnattended()
{
    State().unattended = true;
}

void ModalHost::EndUnattended()
{
    State().unattended = false;
}

bool ModalHost::IsUnattended()
{
    return State().unattended && !State().active;
}

int ModalHost::CautiousAnswer(const ModalRequest& request)
{
    switch (request.kind) {
    case ModalKind::MessageBox:
        // The low four bits hold the button set; icon and flags lie above them, so a style of 0x34
        // is looked up as 4.
        switch (request.style & 0xF) {
        case kMsgOk:
            return kMsgIdOk;
        case kMsgYesNo:
            return kMsgIdNo;
        default:  // OK and Cancel, Yes, No and Cancel, and the rest
            return kMsgIdCancel;
        }
    case ModalKind::Dialog:
    case ModalKind::FileChooser:
        return 2;
    case ModalKind::Menu:
        return 0;
    }
    return 0;
}

bool ModalHost::AnswerUnattended(const ModalRequest& request, int* result)
{
    if (!IsUnattended())
        return false;
    // Zero means "not given", so a caller cannot ask for 0 itself; for a menu the cautious answer
    // is 0 anyway.
    int answer = request.unattendedAnswer != 0 ? request.unattendedAnswer : CautiousAnswer(request);
    if (request.kind == ModalKind::FileChooser)
        answer = 2;
    // std::endl flushes, so the line is out even if the program ends right after.
    std::cerr << "unattended: " << KindName(request.kind) << " \"" << Escaped(request.caption) << "\": \""
              << Escaped(request.text) << "\" -> " << answer << std::endl;
    *result = answer;
    return true;
}

void ModalHost::BeginScript(FailureHandler onFailure)
{
    Script& s = State();
    // Only the handler and the responder are saved. The responder is then cleared, so the inner
    // script does not inherit the outer one's.
    if (s.active)
        s.outer.push_back({std::move(s.onFailure), std::move(s.responder)});
    s.active = true;
    s.onFailure = std::move(onFailure);
    s.responder = nullptr;
    s.answers.clear();
    s.log.clear();
}

void ModalHost::SetResponder(Responder responder)
{
    State().responder = std::move(responder);
}

void ModalHost::EndScript()
{
    Script& s = State();
    // Scripts A, then B inside it: the first EndScript brings back A's handlers and leaves
    // `active` true, the second finds `outer` empty and turns scripting off.
    if (s.outer.empty()) {
        s.active = false;
        s.onFailure = nullptr;
        s.responder = nullptr;
    } else {
        s.onFailure = std::move(s.outer.back().onFailure);
        s.responder = std::move(s.outer.back().responder);
        s.outer.pop_back();
    }
    s.answers.clear();
    s.log.clear();
}

bool ModalHost::IsScripted()
{
    return State().active;
}

void ModalHost::Expect(ModalAnswer answer)
{
    State().answers.push_back(std::move(answer));
}

void ModalHost::ExpectFirst(ModalAnswer answer)
{
    // Repeated calls come out in reverse: A, then B put in front, are handed out as B, A.
    State().answers.push_front(std::move(answer));
}

std::size_t ModalHost::PendingAnswers()
{
    return State().answers.size();
}

// Leaves the script itself running: its handler, its responder and the saved outer ones stay.
void ModalHost::Reset()
{
    State().answers.clear();
    State().log.clear();
}

const std::vector<ModalRequest>& ModalHost::Log()
{
    // This is the live log, not a copy: the next scripted modal may reallocate it, so don't hold
    // iterators or element references across one.
    return State().log;
}

void ModalHost::ReportFailure(const std::string& what)
{
    Script& s = State();
    if (s.onFailure)
        s.onFailure(what);
    else
        std::cerr << "*** <Error> " << what << '\n';
}

bool ModalHost::TakeAnswer(const ModalRequest& request, ModalAnswer* answer)
{
    Script& s = State();
    // Logged before an answer is looked for, so a modal that fails is in the log too, and
    // RunScriptedDialog can find its entry as the last one.
    s.log.push_back(request);
    if (s.answers.empty()) {
        if (s.responder) {
            *answer = s.responder(request);
        } else {
            ReportFailure(std::string("unscripted ") + KindName(request.kind) + " \"" + request.caption +
                          "\": \"" + request.text + "\"");
            return false;
        }
    } else {
        *answer = std::move(s.answers.front());
        s.answers.pop_front();
    }
    // Applies to queued answers and to the responder's alike, and overrides a `result` set beside
    // it.
    if (answer->decide)
        answer->result = answer->decide(request);
    return true;
}

int ModalHost::Exec(QDialog& dialog)
{
    // Must live across exec(): its destructor brings the progress window and cursor back once the
    // user has answered.
    UserQuestion question;
    return dialog.exec();
}

int ModalHost::RunDialog(QDialog& dialog, const ModalRequest& request,
                         const std::function<void(int)>& press)
{
    if (int answer = 0; AnswerUnattended(request, &answer))
        return answer;  // never shown
    if (!IsScripted())
        return Exec(dialog);
    ModalAnswer answer;
    if (!TakeAnswer(request, &answer))
        return 2;  // Cancel, the dialog never shown
    return RunScriptedDialog(dialog, request, std::move(answer), press);
}

int ModalHost::RunScriptedDialog(QDialog& dialog, const ModalRequest& request, ModalAnswer answer,
                                 const std::function<void(int)>& press)
{
    // Its entry, logged when the answer was taken, is the last one now; nested modals of
    // OnInitDialog come after it.
    const std::size_t entry = State().log.empty() ? 0 : State().log.size() - 1;
    UserQuestion question;
    // Clears what an earlier run of the same dialog left, so the value returned at the end belongs
    // to this run.
    dialog.setResult(0);
    dialog.show();
    QApplication::processEvents();
    // The caption as shown: OnInitDialog may have set it.
    if (entry < State().log.size())
        State().log[entry].caption = dialog.windowTitle().toStdString();
    // Each stage checks visibility again, because the dialog may have closed itself while starting
    // up, and `drive` may have closed it before a button is pressed.
    if (answer.drive && dialog.isVisible())
        answer.drive(dialog);
    if (dialog.isVisible())
        press(answer.result);
    // The button may refuse to close, for example on a field it does not accept. The dialog is
    // then forced shut with Cancel so the run goes on, and 2 is returned.
    if (dialog.isVisible()) {
        ReportFailure("dialog \"" + request.caption + "\" stayed open after the scripted answer " +
                      std::to_string(answer.result));
        dialog.done(2);
    }
    return dialog.result();
}

}  // namespace qx::ui

// The job panel's remote variable requests: single variables by name and a job's whole
// variable list in the remote protocol's text form. Result codes: 0 done, 1 refused or
// malformed, 3 no connection control, 14 another type, 15 no such variable.
#include "app/shell/COperationJobDialog.h"
#include "app/shell/JobVariableEditor.h"
#include "app/shell/internal/JobVariableTexts.h"
#include "app/ui/dbclient/CDatabaseClient.h"

namespace jobtext = qx::shell::jobtext;

namespace {

// Carries out remote requests on job variables. A single-variable request selects the side, looks
// the variable up by name, compares its type and writes a prefixed text to the variable control; a
// list request turns the protocol text into a list object, or a list object into text. Successful
// writes set flags in the editor that make the panel rebuild its variable box and later pass the
// changes to the database client. The dialog's methods at the end just forward to the editor.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kNoSide = 3;
constexpr int kOtherType = 14;
constexpr int kNoVariable = 15;

std::string JrActualJob(const CDatabaseClient& client)
{
    return client.GetActualJobName();
}

}  // namespace

bool CJobVariableEditor::GetVariableType(const std::string& job, const std::string& name, std::string& type)
{
    // Loads the job's variables into the panel's shared list and walks it from the start, which
    // moves that list's current position. Names must match exactly, including case, and the first
    // match wins. False covers a missing control, a failed load, an empty list and an unknown name
    // alike.
    if (!m_panel.m_pVariableControl || !LoadVariables(job) || !m_panel.m_VariableList.StepFirst())
        return false;
    do {
        std::string entry;
        if (m_panel.m_VariableList.GetPropertyW("Name", entry) && entry == name) {
            m_panel.m_VariableList.GetPropertyW("Type", type);
            return true;
        }
    } while (m_panel.m_VariableList.Next());
    return false;
}

qx::dbclient::VariableControlDriver& CJobVariableEditor::VariableControlOf(const std::string& side)
{
    // Anything other than the exact text "online" selects the offline control, so "Online" does
    // too.
    return side == "online" ? m_panel.m_OnlineVariableControl : m_panel.m_OfflineVariableControl;
}

// The checks run from lookup to type to padding, and nothing is written until they have passed.
// The lookup also fails when there is no variable control, so the pointer is valid at the write.
int CJobVariableEditor::SetRemoteVariable(const std::string& job, const std::string& name, const char* type,
                                           std::string text, bool pad)
{
    std::string found;
    if (!GetVariableType(job, name, found))
        return kNoVariable;
    // A serial request for a prompt variable ends here with 14 and leaves the variable as it was.
    if (found != type)
        return kOtherType;
    if (pad) {
        // Padding works on the bare value in place, so the prefix may only be added afterwards. If
        // "7" is padded to "0007", the text written is "Serial:0007".
        if (!PadSerialValue(job, name, text))
            return kRefused;
        text = "Serial:" + text;
    }
    if (!WriteVariable(*m_panel.m_pVariableControl, job, name, text))
        return kRefused;
    // Set only after a successful write: the first flag makes ShowJobControls rebuild the box, the
    // second makes a hidden panel hand the variables on.
    m_bReloadVariables = true;
    m_bVariablesChanged = true;
    return kDone;
}

int CJobVariableEditor::SetDateVariable(const std::string& name, const std::string& amount, const std::string& unit)
{
    if (!m_panel.SelectSide() || !m_panel.m_pVariableControl)
        return kNoSide;
    // The date goes to the job the panel shows, the other requests to the actual job.
    return SetRemoteVariable(m_panel.m_strShownJob, name, "DateOffset", "DateOffset: " + amount + " " + unit, false);
}

int CJobVariableEditor::SetTimeVariable(const std::string& name, const std::string& amount, const std::string& unit)
{
    if (!m_panel.SelectSide() || !m_panel.m_pVariableControl)
        return kNoSide;
    // Amount and unit are joined with blanks and not checked here: "2" and "h" give "TimeOffset: 2
    // h". Unlike this text, the prompt and serial forms have no blank after the colon.
    return SetRemoteVariable(JrActualJob(m_panel.GetServices().database), name, "TimeOffset", "TimeOffset: " + amount + " " + unit, false);
}

int CJobVariableEditor::SetSerialVariable(const std::string& name, const std::string& value)
{
    if (!m_panel.SelectSide() || !m_panel.m_pVariableControl)
        return kNoSide;
    // The value goes in without its prefix, since the last argument asks for padding and
    // SetRemoteVariable adds the prefix then.
    return SetRemoteVariable(JrActualJob(m_panel.GetServices().database), name, "Serial", value, true);
}

int CJobVariableEditor::SetPromptVariable(const std::string& name, const std::string& text)
{
    if (!m_panel.SelectSide() || !m_panel.m_pVariableControl)
        return kNoSide;
    return SetRemoteVariable(JrActualJob(m_panel.GetServices().database), name, "Prompt", "Prompt:" + text, false);
}

int CJobVariableEditor::SetVariableList(const std::string& side, const std::string& job, const std::string& text)
{
    if (!m_panel.SelectSide() || !m_panel.m_pVariableControl)
        return kNoSide;
    // The side named in the request decides where the list goes, which need not be the side the
    // panel has in use.
    qx::dbclient::VariableControlDriver& control = VariableControlOf(side);
    qx::shell::CActiveList list;
    if (!qx::shell::CreateHostedControl(list, qx::dbclient::ListDriver::kProgId))
        return kRefused;
    // The whole text is parsed into a separate list first, so a malformed entry leaves the job's
    // variables unchanged. The parser's code goes back to the caller as it is.
    if (const int code = ParseVariableList(job, text, list); code != kDone)
        return code;
    try {
        if (!control.SetValueListW(job, list.FetchDispatch()))
            return kRefused;
    } catch (const qx::DispatchException&) {
        return kRefused;
    }
    m_bReloadVariables = true;
    // Another job's variables are synchronised at once, because the changed flag concerns the
    // shown job only. For the shown job the flag is set and ShowJob passes the change on once the
    // panel is hidden.
    if (job != m_panel.m_strShownJob) {
        if (CDatabaseClient* client = &m_panel.GetServices().database)
            client->SyncJobVariables(job, control.GetDispatch(), side == "online");
    } else {
        m_bVariablesChanged = true;
    }
    return kDone;
}

int CJobVariableEditor::ParseVariableList(const std::string& job, const std::string& text,
                                           qx::shell::CActiveList& list)
{
    // The parser reaches the variables and the list only through these hooks. They hold references
    // to job and list, so they must not be kept beyond this call.
    jobtext::ListParseHooks hooks;
    hooks.padSerial = [this, &job](const std::string& name, std::string& value) {
        return PadSerialValue(job, name, value);
    };
    hooks.typeOf = [this, &job](const std::string& name) -> std::optional<std::string> {
        std::string type;
        if (!GetVariableType(job, name, type))
            return std::nullopt;
        return type;
    };
    hooks.insert = [&list](const std::string& type, const std::string& name, const std::string& value) {
        try {
            // The row has to exist before its properties are set, and the first refusal ends the
            // chain. An exception becomes false, so the parser sees one kind of failure.
            return list.Insert() && list.SetPropertyW("Type", type) && list.SetPropertyW("Name", name) &&
                   list.SetPropertyW("Value", value);
        } catch (const qx::DispatchException&) {
            return false;
        }
    };
    return jobtext::ParseVariableListText(text, hooks);
}

// On success the text is the entry count followed directly by the pieces: two pieces P and Q give
// "2PQ", and an empty list gives "0". If reading breaks off midway, the text holds the pieces so
// far without a count, so the result code must be checked before the text is parsed.
int CJobVariableEditor::GetVariableList(const std::string& side, const std::string& job, std::string& text)
{
    text.clear();
    qx::dbclient::VariableControlDriver& control = VariableControlOf(side);
    qx::shell::CActiveList list;
    if (!qx::shell::CreateHostedControl(list, qx::dbclient::ListDriver::kProgId))
        return kRefused;
    std::string pieces;
    int count = 0;
    try {
        if (!control.GetListW(job, list.FetchDispatch()))
            return kRefused;
        if (list.StepFirst()) {
            do {
                std::string type, name, value, piece;
                list.GetPropertyW("Type", type);
                list.GetPropertyW("Name", name);
                list.GetPropertyW("Value", value);
                if (!jobtext::VariableListPiece(type, name, value, piece)) {
                    text = pieces;
                    return kRefused;
                }
                pieces += piece;
                ++count;
            } while (list.Next());
        }
    } catch (const qx::DispatchException&) {
        text = pieces;
        return kRefused;
    }
    text = std::to_string(count) + pieces;
    return kDone;
}

int COperationJobDialog::SetDateVariable(const std::string& name, const std::string& amount, const std::string& unit)
{
    return m_pVariables->SetDateVariable(name, amount, unit);
}

int COperationJobDialog::SetTimeVariable(const std::string& name, const std::string& amount, const std::string& unit)
{
    return m_pVariables->SetTimeVariable(name, amount, unit);
}

int COperationJobDialog::SetSerialVariable(const std::string& name, const std::string& value)
{
    return m_pVariables->SetSerialVariable(name, value);
}

int COperationJobDialog::SetPromptVariable(const std::string& name, const std::string& text)
{
    return m_pVariables->SetPromptVariable(name, text);
}

int COperationJobDialog::SetVariableList(const std::string& side, const std::string& job, const std::string& list)
{
    return m_pVariables->SetVariableList(side, job, list);
}

int COperationJobDialog::GetVariableList(const std::string& side, const std::string& job, std::string& list)
{
    return m_pVariables->GetVariableList(side, job, list);
}

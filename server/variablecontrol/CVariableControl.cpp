/*
 * Reads and sets the variables of jobs through a connection, either by commands to the controller
 * or in the variable list of a database; Target decides which on each call. Reading goes through
 * ReadValue or ReadList, while setting turns a typed text such as "Serial:12" into its stored form
 * first. When the controller accepts a job's values, SetValue and SetValueList write the same
 * stored form into the local list, so that both agree. Errors go to SetLastError, which keeps the
 * last one and fires it as an event. The list is used under LockVars, which the controller paths
 * take only after the reply is in.
 */
#include "server/variablecontrol/CVariableControl.h"

#include <tuple>
#include <utility>
#include <vector>

#include "core/orders/CVarList.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "server/connection/CActiveConnection.h"
#include "server/controller/ControllerWords.h"
#include "server/lists/CPropertyMapList.h"
#include "server/variablecontrol/CActiveVariableControl.h"
#include "server/variablecontrol/VariableText.h"

namespace ctrl = qx::ctrl;
namespace vt = qx::vartext;
using qx::EqualsNoCase;

namespace {

constexpr const char* kInvalidFormat = "Invalid format of value";
constexpr const char* kNoVarList = "no varlist";

// Only blanks and tabs go, at both ends; the result is a view into the caller's text and must not
// outlive it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A position at or past the end gives an empty string, where substr would throw past the end. So
// "Serial" without a colon, six characters, read from position 7 gives an empty value.
std::string From(std::string_view text, std::size_t position)
{
    return position < text.size() ? std::string(text.substr(position)) : std::string();
}

// The controller's error text of a "0 ..." reply.
std::string ErrorText(const std::string& reply) { return From(reply, 2); }

// The count is in bytes of UTF-8, not in characters: "é" counts as 2.
std::string Counted(const std::string& value) { return qx::FormatInt(static_cast<long long>(value.size())); }

}  // namespace

CVariableControl::Where CVariableControl::Target() const
{
    CActiveConnection* connection = GetConnection();
    if (!connection)
        return Where::None;
    // A live controller link wins: a connection that is also a database connection is still served
    // by the controller.
    if (connection->IsConnected())
        return Where::Controller;
    return connection->IsDatabaseConnection() ? Where::Database : Where::None;
}

std::unique_lock<std::recursive_mutex> CVariableControl::LockVars() const
{
    CActiveConnection* connection = GetConnection();
    // Without a connection the lock is empty and holds nothing; callers then find no list either.
    // The mutex is recursive, which SetValue needs.
    return connection ? connection->LockVarList() : std::unique_lock<std::recursive_mutex>();
}

// Null if any link of the chain is missing. The callers take LockVars first and hold it for as
// long as they use the pointer.
CVarList* CVariableControl::VarList() const
{
    CActiveConnection* connection = GetConnection();
    CPerDatabase* database = connection ? connection->GetDatabase() : nullptr;
    return database ? database->GetVarList() : nullptr;
}

// The connection is not tested here, so callers must have done it. The length the connection
// reports is dropped, as the reply string has its own.
bool CVariableControl::Ask(const std::string& command, std::string& reply)
{
    std::size_t length = 0;
    return GetConnection()->SendAndWaitForAnswer(command, reply, length);
}

void CVariableControl::SetLastError(const std::string& text)
{
    // A later error replaces the kept text, but each one is fired as its own event.
    m_lastError = text;
    if (m_pOwner)
        m_pOwner->FireError(text);
}

bool CVariableControl::GetProperty(const std::string& name, std::string& value)
{
    value.clear();
    if (EqualsNoCase(name, "LastError"))
        value = std::exchange(m_lastError, {});
    return false;
}

bool CVariableControl::SetProperty(const std::string&, const std::string&) { return false; }

bool CVariableControl::GetList(const std::string& job, CPropertyMapList* list)
{
    if (!GetConnection()) {
        SetLastError("No connection");
        return false;
    }
    const Where where = Target();
    if (where == Where::None)
        return false;
    if (!list) {
        SetLastError("No list");
        return false;
    }
    // From here on the caller's old entries are gone, even if the request then fails.
    list->Clear();
    std::string text;
    if (where == Where::Controller) {
        if (!Ask(std::string(ctrl::kVNameListT) + job + ":", text))
            return false;
        if (text.empty()) {
            SetLastError(kInvalidFormat);
            return false;
        }
        if (text[0] == '0') {
            // The controller's "no variables" answer is a success with an empty list, though it
            // starts with '0' like an error.
            if (text.starts_with(ctrl::kNoVariables))
                return true;
            // Only a short reply with a leading '0' counts as an error; from eight characters on
            // it is read as a list.
            if (text.size() < 8) {
                SetLastError(ErrorText(text));
                return false;
            }
        }
    } else {
        const auto varLock = LockVars();
        CVarList* vars = VarList();
        if (!vars) {
            SetLastError("No varlist");
            return false;
        }
        // No text for the job means there is nothing to list: success, with the list left empty.
        auto listed = vars->GetNameListTimeText(job.c_str());
        if (!listed)
            return true;
        text = std::move(*listed);
    }
    std::vector<std::string> errors;
    const bool read = vt::ReadList(text, *list, errors);
    // Reading may leave several errors; each is fired, and the last one stays as LastError.
    for (const std::string& error : errors)
        SetLastError(error);
    return read;
}

// Gives the unrendered value and the type letter for GetRawValue and GetValue. Both outputs are
// written only on success, so a caller's earlier contents survive a failure.
bool CVariableControl::ReadValue(const std::string& job, const std::string& name, std::string& value, char& letter)
{
    if (!GetConnection()) {
        SetLastError("No connection");
        return false;
    }
    if (job.empty() || name.empty()) {
        SetLastError("Invalid Parameter");
        return false;
    }
    const Where where = Target();
    if (where == Where::None)
        return false;
    std::string text;
    if (where == Where::Controller) {
        // For the name Lot and the job J1 the command is the prefix followed by "Lot:J1:".
        if (!Ask(std::string(ctrl::kVNameGetVT) + name + ":" + job + ":", text))
            return false;
        if (text.empty()) {
            SetLastError(kInvalidFormat);
            return false;
        }
        if (text[0] == '0') {
            SetLastError(ErrorText(text));
            return false;
        }
        // The variable's text starts after the first colon, and later colons belong to it; a reply
        // without a colon leaves an empty text for ReadValueText to judge.
        const auto colon = text.find(':');
        text = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    } else {
        const auto varLock = LockVars();
        CVarList* vars = VarList();
        if (!vars) {
            SetLastError(kNoVarList);
            return false;
        }
        auto entry = vars->GetVariableText(job.c_str(), name.c_str());
        if (!entry)
            return false;
        // The text is moved out of the list's answer, so it can be parsed below after the lock is
        // released.
        text = std::move(*entry);
    }
    const auto raw = vt::ReadValueText(text);
    if (!raw) {
        SetLastError(kInvalidFormat);
        return false;
    }
    value = raw->value;
    letter = raw->letter;
    return true;
}

bool CVariableControl::GetRawValue(const std::string& job, const std::string& name, std::string& value)
{
    char letter = 0;
    return ReadValue(job, name, value, letter);
}

bool CVariableControl::GetValue(const std::string& job, const std::string& name, std::string& value, bool withName)
{
    std::string raw;
    char letter = 0;
    if (!ReadValue(job, name, raw, letter))
        return false;
    // An empty name asks for the value alone; SetValue passes withName to get the text for its
    // change report.
    const auto shown = vt::Render(letter, raw, withName ? std::string_view(name) : std::string_view());
    if (!shown)
        return false;
    value = *shown;
    return true;
}

// Only the two offset types are parsed; other texts are stored as they are. The type is compared
// with its exact spelling, so callers that accept any case must pass "DateOffset" or "TimeOffset"
// themselves. The hours matter for DateOffset alone, and stored is untouched on failure.
bool CVariableControl::StoredForm(const std::string& type, const std::string& text, int hours, std::string& stored)
{
    vt::Parsed parsed;
    if (type == "DateOffset")
        parsed = vt::ParseDateOffset(text, hours);
    else if (type == "TimeOffset")
        parsed = vt::ParseTimeOffset(text);
    else
        parsed.stored = text;
    if (!parsed.ok()) {
        SetLastError(parsed.error);
        return false;
    }
    stored = std::move(parsed.stored);
    return true;
}

bool CVariableControl::SetValue(const std::string& job, const std::string& name, const std::string& value)
{
    if (!GetConnection()) {
        SetLastError("No connection");
        return false;
    }
    const Where where = Target();
    if (where == Where::None) {
        SetLastError("Not connected to a laser or a database");
        return false;
    }
    if (job.empty() || name.empty()) {
        SetLastError("Invalid Parameter");
        return false;
    }
    const std::string_view trimmed = Trim(value);
    // Without a colon find gives npos and the whole text is the type, so "Logo" alone sets an
    // empty logo.
    const std::string_view type = trimmed.substr(0, trimmed.find(':'));
    std::string stored;
    if (EqualsNoCase(type, "DateOffset")) {
        // The new text gives only the offset; the hours come from the value stored now. A date
        // offset can therefore be set only on a variable that can be read and whose stored value
        // has hours.
        std::string raw;
        if (!GetRawValue(job, name, raw))
            return false;
        const auto hours = vt::StoredHours(raw);
        if (!hours) {
            SetLastError(kInvalidFormat);
            return false;
        }
        // "DateOffset:" has 11 characters, so the number starts at position 11 of the trimmed
        // text; the 7 for Serial and the 5 for Logo below count in the same way.
        if (!StoredForm("DateOffset", From(trimmed, 11), *hours, stored))
            return false;
    } else if (EqualsNoCase(type, "TimeOffset")) {
        if (!StoredForm("TimeOffset", From(trimmed, 11), 0, stored))
            return false;
    } else if (EqualsNoCase(type, "Prompt")) {
        // Blanks of a prompt are its own: taken from the untrimmed value.
        const auto colon = value.find(':');
        stored = colon == std::string::npos ? std::string() : value.substr(colon + 1);
    } else if (EqualsNoCase(type, "Serial")) {
        stored = From(trimmed, 7);
    } else if (EqualsNoCase(type, "Logo")) {
        stored = From(trimmed, 5);
    } else {
        SetLastError(kInvalidFormat);
        return false;
    }
    if (where == Where::Database) {
        const auto varLock = LockVars();
        CVarList* vars = VarList();
        if (!vars) {
            SetLastError(kNoVarList);
            return false;
        }
        const bool set = vars->SetVariable(job.c_str(), name.c_str(), stored.c_str());
        std::string shown;
        // GetValue takes the list's lock again while it is held here, which works only because the
        // mutex is recursive. The value is read back so that the report shows what the list now
        // holds.
        if (GetValue(job, name, shown, true))
            OnVariablesChanged(shown);
        return set;
    }
    std::string reply;
    // The byte count before the text lets it contain colons. For Lot, the text A:1 and the job J1
    // the prefix is followed by "Lot:3:A:1:J1:".
    if (!Ask(std::string(ctrl::kVNamePut) + name + ":" + Counted(stored) + ":" + stored + ":" + job + ":", reply))
        return false;
    if (reply == "1") {
        // Not held while asking: the reader thread takes it for the controller's reports.
        const auto varLock = LockVars();
        CVarList* vars = VarList();
        if (!vars) {
            SetLastError(kNoVarList);
            return false;
        }
        // The local list follows only after the controller has accepted the value, so a refused
        // one changes nothing here.
        return vars->SetVariable(job.c_str(), name.c_str(), stored.c_str());
    }
    if (reply.starts_with(ctrl::kRefused))
        SetLastError(ErrorText(reply));
    return false;
}

bool CVariableControl::SetValueList(const std::string& job, CPropertyMapList* list)
{
    if (!GetConnection()) {
        SetLastError("No Connection");
        return false;
    }
    const Where where = Target();
    if (where == Where::None) {
        SetLastError("Not connected to laser or database");
        return false;
    }
    if (!list) {
        SetLastError("No List");
        return false;
    }
    // Once false, it stays false: the remaining entries are still checked, so that their errors
    // are reported, but no more are set or added to the command.
    bool result = true;
    std::string command = std::string(ctrl::kVListPut) + job + ":";
    // Names and stored forms of the entries in the command, kept to update the local list once the
    // controller has accepted them.
    std::vector<std::pair<std::string, std::string>> sent;
    for (bool more = list->StepFirst(); more; more = list->Next()) {
        std::string type, name, value;
        if (!list->GetValue("Type", type)) {
            SetLastError("No type");
            result = false;
            continue;
        }
        if (!vt::IsSettableType(type)) {
            SetLastError("unknown variable type");
            result = false;
            continue;
        }
        if (!list->GetValue("Name", name)) {
            SetLastError("No variable name");
            result = false;
            continue;
        }
        if (!list->GetValue("Value", value)) {
            SetLastError("No value");
            result = false;
            continue;
        }
        std::string stored = value;
        // Only the controller path converts here, with 0 hours for a date offset. For a database
        // SetValue does its own parsing and takes the hours from the stored value.
        if (where == Where::Controller && !StoredForm(type, value, 0, stored)) {
            result = false;
            continue;
        }
        if (!result)
            continue;
        if (where == Where::Database) {
            // Entries are set one by one, so those before a failing one stay set. The type is put
            // back in front because SetValue expects it: Serial and 12 become "Serial:12".
            result = SetValue(job, name, type + ":" + value);
            continue;
        }
        // A line starts with the type's first letter. Only a prompt has its byte count: Prompt,
        // Lot and A:1 give "P:Lot:3:A:1", while Serial, No and 12 give "S:No:12".
        if (type == "Prompt")
            command += type.substr(0, 1) + ":" + name + ":" + Counted(stored) + ":" + stored + "\n";
        else
            command += type.substr(0, 1) + ":" + name + ":" + stored + "\n";
        sent.emplace_back(name, stored);
    }
    // The command goes out only if all entries were good; for a database the work is already done.
    if (!result || where == Where::Database)
        return result;
    std::string reply;
    if (!Ask(command, reply))
        return false;
    if (reply.starts_with("0")) {
        // A bare "0" has no text after it, so no error is set for it.
        if (reply.size() > 2)
            SetLastError(ErrorText(reply));
        return false;
    }
    if (reply == "1") {
        const auto varLock = LockVars();
        CVarList* vars = VarList();
        if (!vars) {
            SetLastError(kNoVarList);
            return false;
        }
        for (const auto& [name, stored] : sent)
            vars->SetVariable(job.c_str(), name.c_str(), stored.c_str());
    }
    return result;
}

bool CVariableControl::SetGlobalValue(const std::string& name, const std::string& value)
{
    if (!GetConnection()) {
        SetLastError("No connection");
        return false;
    }
    if (Target() != Where::Controller) {
        SetLastError("Not connected to a Laser");
        return false;
    }
    // The text is not trimmed as in SetValue: a blank before the type makes it an unknown one.
    const std::string_view type = std::string_view(value).substr(0, value.find(':'));
    std::string stored;
    if (EqualsNoCase(type, "DateOffset") || EqualsNoCase(type, "TimeOffset")) {
        // One blank after the ':' may stand there; the number follows.
        std::size_t start = 11;
        // In "DateOffset: 5" the colon is at 10 and the blank at 11, so the number is read from
        // 12.
        if (start < value.size() && value[start] == ' ')
            ++start;
        // The type is spelled out anew because it was matched in any case, while StoredForm
        // compares it exactly. There is no job to read hours from, so they are 0.
        if (!StoredForm(EqualsNoCase(type, "DateOffset") ? "DateOffset" : "TimeOffset", From(value, start), 0, stored))
            return false;
    } else if (EqualsNoCase(type, "Prompt") || EqualsNoCase(type, "Serial")) {
        stored = From(value, 7);
    } else if (EqualsNoCase(type, "Logo")) {
        stored = From(value, 5);
    } else {
        SetLastError(kInvalidFormat);
        return false;
    }
    std::string reply;
    // Like the command in SetValue but without the job at the end. The local variable list is not
    // touched, whatever the reply.
    if (!Ask(std::string(ctrl::kVGlobalPut) + name + ":" + Counted(stored) + ":" + stored + ":", reply))
        return false;
    if (reply == "1")
        return true;
    if (reply.starts_with(ctrl::kRefused))
        SetLastError(ErrorText(reply));
    return false;
}

bool CVariableControl::SetGlobalValueList(CPropertyMapList* list)
{
    if (!GetConnection()) {
        SetLastError("No Connection");
        return false;
    }
    if (Target() != Where::Controller) {
        SetLastError("Not connected");
        return false;
    }
    if (!list) {
        SetLastError("No List");
        return false;
    }
    bool result = true;
    for (bool more = list->StepFirst(); more; more = list->Next()) {
        std::string type, name, value;
        bool good = true;
        // The loop does not stop at the first missing key, so one empty map reports three errors,
        // where SetValueList reports only the first.
        for (auto [key, text, error] : {std::tuple{"Type", &type, "No type"},
                                        std::tuple{"Name", &name, "No variable name"},
                                        std::tuple{"Value", &value, "No value"}}) {
            if (!list->GetValue(key, *text)) {
                SetLastError(error);
                good = false;
            }
        }
        if (good && !vt::IsSettableType(type)) {
            SetLastError("unknown variable type");
            good = false;
        }
        std::string stored;
        if (good && !StoredForm(type, value, 0, stored))
            good = false;
        // A map that failed its checks is not sent.
        if (!good) {
            result = false;
            continue;
        }
        std::string reply;
        // Each map is a command of its own: a failure makes the result false, but later maps are
        // still sent and earlier ones stay set.
        if (!Ask(std::string(ctrl::kVGlobalPut) + name + ":" + Counted(stored) + ":" + stored + ":", reply)) {
            result = false;
        } else if (reply.starts_with(ctrl::kRefused)) {
            SetLastError(ErrorText(reply));
            result = false;
        }
    }
    return result;
}

bool CVariableControl::SetToDefault(const std::string& job, const std::string& name)
{
    if (!GetConnection()) {
        SetLastError("No connection");
        return false;
    }
    // There is no default to restore through a database: only the controller takes this command.
    if (Target() != Where::Controller)
        return false;
    std::string reply;
    if (!Ask(std::string(ctrl::kVNameDefault) + name + ":" + job + ":", reply))
        return false;
    if (reply.empty()) {
        SetLastError(kInvalidFormat);
        return false;
    }
    // Only the first character decides here, while the setters want the reply to be exactly "1".
    if (reply[0] == '1')
        return true;
    if (reply[0] == '0')
        SetLastError(ErrorText(reply));
    return false;
}

void CVariableControl::OnVariablesChanged(const std::string& report)
{
    // Without an owner there is nobody to fire to. SetValue comes here after a database change;
    // the report is rewritten before it is fired.
    if (m_pOwner)
        m_pOwner->FireVariableChanged(vt::RewriteChangeReport(report));
}

#pragma once
#include <mutex>
#include <string>

#include "server/connection/PControl.h"

class CActiveVariableControl;
class CPropertyMapList;
class CVarList;

// The variable control's work on its connection: the values of a job's variables and
// of the controller's global variables, on a controller (one protocol command each) or
// on a database file (the connection's variable list). Failures with a text set the
// last error and fire Error on the owner, one event per problem.
class CVariableControl : public PControl {
public:
    // owner may be null: such an object fires no events.
    explicit CVariableControl(CActiveVariableControl* owner = nullptr) : m_pOwner(owner) {}
    // Leaves the connection's list before the notification entry points go.
    ~CVariableControl() override { Unbind(); }

    // Lists take a null list for none.
    bool GetList(const std::string& job, CPropertyMapList* list);
    bool GetValue(const std::string& job, const std::string& name, std::string& value, bool withName);
    bool GetRawValue(const std::string& job, const std::string& name, std::string& value);
    bool SetValue(const std::string& job, const std::string& name, const std::string& value);
    bool SetValueList(const std::string& job, CPropertyMapList* list);
    bool SetGlobalValue(const std::string& name, const std::string& value);
    bool SetGlobalValueList(CPropertyMapList* list);
    bool SetToDefault(const std::string& job, const std::string& name);

    // "LastError" (any case) gives the last error and empties it; false in every case.
    bool GetProperty(const std::string& name, std::string& value);
    bool SetProperty(const std::string& name, const std::string& value);
    void SetLastError(const std::string& text);

    // Rewrites a variable report of the controller and fires VariableChanged.
    void OnVariablesChanged(const std::string& report);
    void OnVariableChanged(const std::string& text) override { OnVariablesChanged(text); }

private:
    enum class Where { None, Controller, Database };
    // Where the bound connection works; None when not connected.
    Where Target() const;
    // The connection\'s variable-list lock (none without a connection).
    std::unique_lock<std::recursive_mutex> LockVars() const;
    CVarList* VarList() const;
    // Sends a command; false on a send failure.
    bool Ask(const std::string& command, std::string& reply);
    // The raw value and its type letter. Checks the connection and the names first
    // ("No connection", "Invalid Parameter"; false without a word when there is
    // neither a controller nor a database).
    bool ReadValue(const std::string& job, const std::string& name, std::string& value, char& letter);
    // Stored form of a value by its type word; the error is set on failure.
    bool StoredForm(const std::string& type, const std::string& text, int hours, std::string& stored);

    CActiveVariableControl* m_pOwner;
    std::string m_lastError;
};

#pragma once
#include <string>

class COperationJobDialog;
namespace qx::dbclient {
class VariableControlDriver;
}
namespace qx::shell {
class CActiveList;
}

// The variables of the job panel's shown job (COperationJobVariables.cpp): the variable
// box 9185 and one editor per type, values written as texts through the side's variable
// control, and the remote variable requests (COperationJobRemote.cpp). The panel owns one;
// the editors are the panel's controls, the values edited and shown are this object's.
class CJobVariableEditor {
public:
    explicit CJobVariableEditor(COperationJobDialog& panel) : m_panel(panel) {}
    CJobVariableEditor(const CJobVariableEditor&) = delete;
    CJobVariableEditor& operator=(const CJobVariableEditor&) = delete;

    void RebuildVariableBox(const std::string& job);
    void ReshowVariables(bool keepSelection);
    // Writes the edited value; without full only a time offset, without its range check.
    void ApplyVariable(bool full);
    void ShowSelectedVariable();
    void OnApply();
    void OnReset();
    void OnVariableDropDown();
    // A modified entry not applied: asks (7368) whether to apply it; Yes applies, No shows the
    // stored value again.
    void AskToApplyVariable();
    void OnNumberChanged();
    void OnSerialChanged();
    void OnPromptChanged();
    void OnLogoChanged();
    void OnUnitChanged();
    // A variable control's VariableChanged event.
    void OnVariableChanged(const std::string& name);
    // Pads a serial value to its field's length with the field's fill; false without a local
    // database or the job's order.
    bool PadSerialValue(const std::string& job, const std::string& name, std::string& value) const;
    static void ReportVariableError(const std::string& name);

    // Remote variable requests (COperationJobRemote.cpp); remote result codes.
    bool GetVariableType(const std::string& job, const std::string& name, std::string& type);
    int SetDateVariable(const std::string& name, const std::string& amount, const std::string& unit);
    int SetTimeVariable(const std::string& name, const std::string& amount, const std::string& unit);
    int SetSerialVariable(const std::string& name, const std::string& value);
    int SetPromptVariable(const std::string& name, const std::string& text);
    int SetVariableList(const std::string& side, const std::string& job, const std::string& list);
    int ParseVariableList(const std::string& job, const std::string& text, qx::shell::CActiveList& list);
    int GetVariableList(const std::string& side, const std::string& job, std::string& list);
    bool IsReloadVariables() const { return m_bReloadVariables; }
    bool IsVariablesChanged() const { return m_bVariablesChanged; }
    void SetVariablesChanged(bool changed) { m_bVariablesChanged = changed; }

    // The variable editors: the list cursor's entry shown in the editor of its type.
    void ShowVariableEntry();
    void ShowDateEditor(const std::string& value);
    void ShowTimeEditor(const std::string& value);
    void ShowLogoEditor(const std::string& value);
    void ShowEditorsOf(const std::string& type);
    // Moves the list cursor to the index-th entry whose name reads; false when there is none.
    bool StepToVariable(int index);
    // The panel's list cursor filled with the job's variables of the side in use.
    bool LoadVariables(const std::string& job);
    void SetVariableButtons(bool enable);
    bool WriteVariable(qx::dbclient::VariableControlDriver& control, const std::string& job, const std::string& name,
                       const std::string& text);
    // The side a remote list request names ("online": the controller's).
    qx::dbclient::VariableControlDriver& VariableControlOf(const std::string& side);
    // The remote single-variable requests after the side and the type are checked.
    int SetRemoteVariable(const std::string& job, const std::string& name, const char* type, std::string text,
                          bool pad);

    // The values of the editors (the panel's data exchange reads and writes them).
    std::string m_strDateAmount;
    std::string m_strTimeAmount;
    std::string m_strSerialValue;
    std::string m_strPromptValue;
    std::string m_strLogoValue;
    bool m_bReloadVariables = true;
    bool m_bVariableModified = false;
    std::string m_strSelectedVariable;
    std::string m_strShownValue;
    std::string m_strShownSerial;
    std::u16string m_strShownPrompt;
    bool m_bVariablesChanged = false;

private:
    COperationJobDialog& m_panel;
};

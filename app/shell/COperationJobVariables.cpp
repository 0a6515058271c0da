// The job panel's variable editing: the variable box 9185 with one editor per type, the
// change tracking of the editors, and the writes of the edited values through the
// variable control of the side in use.
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

#include "app/shell/COperationJobDialog.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/JobVariableEditor.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/internal/JobVariableTexts.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/graphics/fields/CSerial.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageHub.h"

namespace jobtext = qx::shell::jobtext;

namespace {

constexpr const char* kLogoLabel = "Dynamisches Logo";
constexpr unsigned kDateLabel = 9318, kTimeLabel = 9323, kSerialLabel = 9327, kPromptLabel = 9328;
// The position in this array is the unit index of the unit box: ShowDateEditor fills the rows in
// this order and selects the index from ShowDateOffset, and ApplyVariable hands the row back to
// DateOffsetValue. Reordering the ids would change what a chosen unit means. The same holds for
// the time units.
constexpr unsigned kDateUnits[] = {9319, 9320, 9321, 9322};
constexpr unsigned kTimeUnits[] = {9324, 9325, 9326};
constexpr unsigned kVariableError = 7367;
constexpr unsigned kApplyQuestion = 7368;
constexpr int kVariableDropRows = 5;

// The catalogue text with its one "%s" replaced.
std::u16string JvFormat(unsigned id, const std::string& argument)
{
    std::u16string text = qx::appui::LoadTextW(id);
    // The argument goes in after the search, so a "%s" inside a variable name is not expanded. A
    // text without the mark comes back unchanged.
    if (const std::size_t at = text.find(u"%s"); at != std::u16string::npos)
        text.replace(at, 2, Utf8ToCStringW(argument));
    return text;
}

// The editors of each type (value label 9144 aside).
struct JvEditors {
    const char* type;
    std::initializer_list<int> ids;
};
// ShowEditorsOf compares the type text with these names exactly, so a new variable type needs a
// row here or its editors stay hidden. Dates and times share the number field and the unit box.
const JvEditors kJvEditors[] = {
    {"DateOffset", {COperationJobDialog::IDC_NUMBER, COperationJobDialog::IDC_UNIT}},
    {"TimeOffset", {COperationJobDialog::IDC_NUMBER, COperationJobDialog::IDC_UNIT}},
    {"Serial", {COperationJobDialog::IDC_SERIAL}},
    {"Prompt", {COperationJobDialog::IDC_PROMPT}},
    {"Logo", {COperationJobDialog::IDC_LOGO}},
};

}  // namespace

// Refills the shared variable list for the job. A missing control, a missing list, a refusal and a
// thrown dispatch error all come out as false.
bool CJobVariableEditor::LoadVariables(const std::string& job)
{
    if (!m_panel.m_pVariableControl)
        return false;
    try {
        const qx::DispatchPtr list = m_panel.m_VariableList.FetchDispatch();
        return list && m_panel.m_pVariableControl->GetListW(job, list);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// Fetches the variables of the job, refills the box if needed, hands pending changes to the
// database client and shows the selected entry. Both ways out clear m_bReloadVariables, so a
// pending reload counts as done even without a control.
void CJobVariableEditor::RebuildVariableBox(const std::string& job)
{
    const qx::DispatchPtr list = m_panel.m_VariableList.FetchDispatch();
    if (!list || !m_panel.m_pVariableControl) {
        m_bReloadVariables = false;
        return;
    }
    // A thrown error does not end the method; the steps below go on with what the list then holds.
    try {
        m_panel.m_pVariableControl->GetListW(job, list);
    } catch (const qx::DispatchException&) {
    }
    // While a variable event is handled, the box is rebuilt only when the names changed, so
    // that an open editor keeps what is typed.
    bool rebuild = !m_panel.m_bEventRefresh;
    if (m_panel.m_bEventRefresh && m_panel.m_VariableList.StepFirst()) {
        int index = 0;
        do {
            std::string name, shown;
            m_panel.m_VariableList.GetPropertyW("Name", name);
            // More list entries than rows means a variable was added: with three rows, the fourth
            // entry has index 3 and forces the refill.
            if (index >= m_panel.m_VariableCombo->count()) {
                rebuild = true;
                break;
            }
            m_panel.m_VariableCombo->GetItemText(shown, index);
            if (!name.empty() && name != shown) {
                rebuild = true;
                break;
            }
            ++index;
        } while (m_panel.m_VariableList.Next());
    }
    if (rebuild) {
        // Clearing and refilling would otherwise emit index changes while the box is half filled.
        QSignalBlocker blocker(m_panel.m_VariableCombo);
        m_panel.m_VariableCombo->ResetContent();
        // The rows must keep the order of the list, because StepToVariable finds a variable by
        // counting up to its row. In a sorted box a row would lead to another variable.
        m_panel.m_VariableCombo->SetSorted(false);
        std::string name;
        bool found = m_panel.m_VariableList.StepFirst();
        // Moves to the first entry with a readable name. If there is none, the box stays empty and
        // the controls of the variable area are hidden below.
        while (found && !m_panel.m_VariableList.GetPropertyW("Name", name))
            found = m_panel.m_VariableList.Next();
        if (found) {
            for (int id : {COperationJobDialog::IDC_VARIABLE, COperationJobDialog::IDC_VARIABLE_FRAME, COperationJobDialog::IDC_APPLY, COperationJobDialog::IDC_RESET})
                m_panel.ShowItem(id, true);
            SetVariableButtons(false);
            do {
                if (m_panel.m_VariableList.GetPropertyW("Name", name)) {
                    m_panel.m_VariableCombo->AddText(name);
                    // Shows the entry at the list cursor, so after the loop the editors stand on
                    // the last named variable. ShowSelectedVariable at the end brings them back to
                    // the selected row.
                    ShowVariableEntry();
                }
            } while (m_panel.m_VariableList.Next());
        } else {
            for (int id : {COperationJobDialog::IDC_VARIABLE, COperationJobDialog::IDC_VARIABLE_FRAME, COperationJobDialog::IDC_APPLY, COperationJobDialog::IDC_RESET, COperationJobDialog::IDC_VALUE_LABEL, COperationJobDialog::IDC_NUMBER,
                           COperationJobDialog::IDC_SERIAL, COperationJobDialog::IDC_PROMPT, COperationJobDialog::IDC_LOGO, COperationJobDialog::IDC_UNIT})
                m_panel.ShowItem(id, false);
        }
        if (m_panel.m_VariableCombo->count() > 0) {
            m_panel.m_VariableCombo->setCurrentIndex(0);
            // The name is kept for the question in AskToApplyVariable, which may come after the
            // operator has edited the value.
            m_panel.m_VariableCombo->GetItemText(m_strSelectedVariable, 0);
        }
    }
    // The flag is set by a successful write in ApplyVariable or by a variable event. Clearing it
    // after the hand-over keeps the next rebuild from sending the same change again.
    if (m_bVariablesChanged) {
        if (CDatabaseClient* client = &m_panel.GetServices().database)
            client->SyncJobVariables(m_panel.m_strShownJob, m_panel.m_pVariableControl->GetDispatch(), client->IsOnline());
        m_bVariablesChanged = false;
    }
    m_panel.UpdateData(false);
    ShowSelectedVariable();
    m_bReloadVariables = false;
}

// The argument is not used: the current row stays selected whatever the caller passes.
void CJobVariableEditor::ReshowVariables(bool)
{
    if (m_panel.m_VariableCombo->count() == 0)
        return;
    const int selected = m_panel.m_VariableCombo->currentIndex();
    {
        QSignalBlocker blocker(m_panel.m_VariableCombo);
        m_panel.m_VariableCombo->setCurrentIndex(selected);
    }
    ShowSelectedVariable();
}

// Puts the list cursor on the variable of a box row. Entries without a readable name have no row
// and are not counted: with A, an unnamed entry and B, row 1 leads to B. The cursor stays there,
// and ApplyVariable and OnNumberChanged read the type from it.
bool CJobVariableEditor::StepToVariable(int index)
{
    if (!m_panel.m_VariableList.StepFirst())
        return false;
    std::string name;
    int counted = -1;
    do {
        if (m_panel.m_VariableList.GetPropertyW("Name", name) && ++counted == index)
            return true;
    } while (m_panel.m_VariableList.Next());
    return false;
}

// Shows the stored value of the selected row and drops the edit state. Without a selection or a
// matching entry it returns early and leaves editors and flags as they are.
void CJobVariableEditor::ShowSelectedVariable()
{
    m_panel.UpdateData(true);
    if (!m_panel.m_VariableList.StepFirst())
        return;
    const int selected = m_panel.m_VariableCombo->currentIndex();
    if (selected < 0 || !StepToVariable(selected))
        return;
    ShowVariableEntry();
    // Has to follow ShowVariableEntry, which for Serial and Prompt sets only the string members
    // and not the edit controls.
    m_panel.UpdateData(false);
    // Cleared after the editors are filled, so that a change signal raised by the filling cannot
    // leave the variable marked as edited.
    m_bVariableModified = false;
    // In a variable event with a focused editor the typed text may have been kept, so the buttons
    // keep their state and the operator can still apply it.
    if (!(m_panel.m_bEventRefresh && m_panel.m_pFocusWnd))
        SetVariableButtons(false);
}

// Shows the editors of one type and hides the others. Without the right to change variables it
// returns first and leaves the visibility untouched.
void CJobVariableEditor::ShowEditorsOf(const std::string& type)
{
    if (!qx::appui::GetAccessRights(m_panel.GetServices().uiHooks).CanChangeVariables())
        return;
    m_panel.ShowItem(COperationJobDialog::IDC_VALUE_LABEL, true);
    std::vector<int> shown;
    // A type without a row in the table leaves the vector empty, and the loop below then hides the
    // five editors.
    for (const JvEditors& editors : kJvEditors)
        if (type == editors.type)
            shown.assign(editors.ids.begin(), editors.ids.end());
    for (int id : {COperationJobDialog::IDC_NUMBER, COperationJobDialog::IDC_UNIT, COperationJobDialog::IDC_SERIAL, COperationJobDialog::IDC_PROMPT, COperationJobDialog::IDC_LOGO})
        m_panel.ShowItem(id, std::find(shown.begin(), shown.end(), id) != shown.end());
}

// Works on the entry at the list cursor, so the caller has to position the list first. A branch
// sets the editors, the label and the remembered value of its type.
void CJobVariableEditor::ShowVariableEntry()
{
    std::string type, value;
    m_panel.m_VariableList.GetPropertyW("Type", type);
    m_panel.m_VariableList.GetPropertyW("Value", value);
    auto* label = qobject_cast<QLabel*>(m_panel.m_pValueLabel);
    auto setLabel = [&](unsigned id, bool keypad) {
        const std::u16string text = qx::appui::LoadTextW(id);
        // An empty catalogue text keeps the label that is already there.
        if (text.empty())
            return;
        if (label)
            label->setText(QString::fromStdU16String(text));
        if (keypad)
            m_panel.m_NumberEdit->SetKeypadCaption(text);
    };
    // What the operator types into a focused editor is kept during a variable event.
    const bool numberFocused = m_panel.m_bEventRefresh && m_panel.m_pFocusWnd == m_panel.m_NumberEdit;
    const bool serialFocused = m_panel.m_bEventRefresh && m_panel.m_pFocusWnd == m_panel.m_SerialEdit;
    if (type == "DateOffset" && !numberFocused) {
        ShowEditorsOf(type);
        setLabel(kDateLabel, true);
        ShowDateEditor(value);
    } else if (type == "TimeOffset" && !numberFocused) {
        ShowEditorsOf(type);
        setLabel(kTimeLabel, true);
        ShowTimeEditor(value);
    } else if (type == "Serial" && !serialFocused) {
        ShowEditorsOf(type);
        setLabel(kSerialLabel, false);
        // Both strings get the stored value, so OnSerialChanged finds no difference when the
        // editor is filled and reports an edit only after the text departs from it.
        m_strSerialValue = m_strShownSerial = value;
    } else if (type == "Prompt") {
        ShowEditorsOf(type);
        setLabel(kPromptLabel, false);
        m_strPromptValue = value;
    } else if (type == "Logo") {
        ShowEditorsOf(type);
        if (label)
            label->setText(QString::fromUtf8(kLogoLabel));
        ShowLogoEditor(value);
    }
}

void CJobVariableEditor::ShowDateEditor(const std::string& value)
{
    // Keeps the refill and the selection below from reaching OnUnitChanged, which would mark the
    // variable as edited without comparing anything.
    QSignalBlocker blocker(m_panel.m_UnitCombo);
    m_panel.m_UnitCombo->ResetContent();
    for (unsigned id : kDateUnits)
        m_panel.m_UnitCombo->AddText(qx::appui::LoadText(id));
    const jobtext::ShownAmount shown = jobtext::ShowDateOffset(value);
    m_panel.m_UnitCombo->setCurrentIndex(shown.unit);
    // Must come before the text is set: OnNumberChanged then sees the text it expects and returns.
    // m_strDateAmount is also what that handler puts back after an entry that is no number.
    m_strDateAmount = m_strShownValue = std::to_string(shown.amount);
    m_panel.m_NumberEdit->setText(QString::fromStdString(m_strShownValue));
}

void CJobVariableEditor::ShowTimeEditor(const std::string& value)
{
    QSignalBlocker blocker(m_panel.m_UnitCombo);
    m_panel.m_UnitCombo->ResetContent();
    for (unsigned id : kTimeUnits)
        m_panel.m_UnitCombo->AddText(qx::appui::LoadText(id));
    const jobtext::ShownAmount shown = jobtext::ShowTimeOffset(value);
    m_panel.m_UnitCombo->setCurrentIndex(shown.unit);
    // The time amount has its own member because OnNumberChanged and ApplyVariable choose by type
    // which one to use.
    m_strTimeAmount = m_strShownValue = std::to_string(shown.amount);
    m_panel.m_NumberEdit->setText(QString::fromStdString(m_strShownValue));
}

void CJobVariableEditor::ShowLogoEditor(const std::string& value)
{
    std::string trimmed = value;
    // Trailing spaces go, as the selection below looks for the value among the logo names of the
    // database.
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    QSignalBlocker blocker(m_panel.m_LogoCombo);
    qx::shell::CActiveList logos;
    bool made = false;
    try {
        made = qx::shell::CreateHostedControl(logos, qx::dbclient::ListDriver::kProgId);
        if (made) {
            // The old entries are dropped only once the list control exists, so a failed creation
            // leaves the box filled as before. Sorting does no harm here, since a logo is selected
            // by its text and not by its row.
            m_panel.m_LogoCombo->ResetContent();
            m_panel.m_LogoCombo->SetSorted(true);
            if (m_panel.m_pDatabaseControl && m_panel.m_pDatabaseControl->GetEntries("Logo", logos) && logos.StepFirst()) {
                do {
                    std::string name;
                    if (logos.GetPropertyW("name", name) && !name.empty())
                        m_panel.m_LogoCombo->AddText(name);
                } while (logos.Next());
            }
        }
    } catch (const qx::DispatchException&) {
    }
    m_strLogoValue = trimmed;
    // Runs after a failed fetch too, so the stored logo is still looked for in whatever the box
    // holds.
    m_panel.m_LogoCombo->SelectText(m_strLogoValue);
}

void CJobVariableEditor::SetVariableButtons(bool enable)
{
    m_panel.EnableItem(COperationJobDialog::IDC_APPLY, enable);
    m_panel.EnableItem(COperationJobDialog::IDC_RESET, enable);
}

void CJobVariableEditor::OnApply()
{
    // Goes through the panel, which forwards to ApplyVariable of this class. With true, the
    // variable is written whichever of the five types it has.
    m_panel.ApplyVariable(true);
}

void CJobVariableEditor::OnReset()
{
    // Shows the value the list already holds, which drops the typed text without asking the
    // control again.
    ShowSelectedVariable();
}

void CJobVariableEditor::OnNumberChanged()
{
    const std::string text = m_panel.m_NumberEdit->text().toStdString();
    if (text == m_strShownValue)
        return;
    // An empty field or a lone minus is a number still being typed, so there is nothing to apply
    // yet.
    if (text.empty() || text == "-") {
        SetVariableButtons(false);
        return;
    }
    // An entry such as "12x" is replaced by the last remembered amount of the type. Setting the
    // text may call this handler again; if it equals the shown value, that inner call ends at the
    // first test.
    if (!IsSignedNumber(text)) {
        std::string type;
        m_panel.m_VariableList.GetPropertyW("Type", type);
        if (type == "DateOffset")
            m_panel.m_NumberEdit->setText(QString::fromStdString(m_strDateAmount));
        else if (type == "TimeOffset")
            m_panel.m_NumberEdit->setText(QString::fromStdString(m_strTimeAmount));
    }
    m_bVariableModified = true;
    SetVariableButtons(true);
}

void CJobVariableEditor::OnSerialChanged()
{
    m_strSerialValue = m_panel.m_SerialEdit->text().toStdString();
    if (m_strSerialValue != m_strShownSerial) {
        m_bVariableModified = true;
        SetVariableButtons(true);
    }
}

void CJobVariableEditor::OnPromptChanged()
{
    std::u16string text;
    // When the text cannot be read there is nothing to compare, and the edit state stays as it
    // was.
    if (!m_panel.m_PromptEdit || !m_panel.m_PromptEdit->GetTextW(text, false))
        return;
    if (text != m_strShownPrompt) {
        m_bVariableModified = true;
        SetVariableButtons(true);
    }
}

void CJobVariableEditor::OnUnitChanged()
{
    m_bVariableModified = true;
    SetVariableButtons(true);
}

void CJobVariableEditor::OnLogoChanged()
{
    m_bVariableModified = true;
}

void CJobVariableEditor::OnVariableDropDown()
{
    SetComboDropHeight(&m_panel, COperationJobDialog::IDC_VARIABLE, kVariableDropRows);
    // Asks before the operator can pick another row, because choosing one would replace the text
    // in the editors.
    AskToApplyVariable();
}

// Settles an open edit: yes writes it, no shows the stored value again. The flag is cleared either
// way, so the question does not come twice for one edit.
void CJobVariableEditor::AskToApplyVariable()
{
    m_panel.UpdateData(true);
    if (!m_bVariableModified)
        return;
    if (UniMessageBox(JvFormat(kApplyQuestion, m_strSelectedVariable), qx::ui::MB_YESNO) == qx::ui::IDYES)
        m_panel.ApplyVariable(true);
    else
        ShowSelectedVariable();
    m_bVariableModified = false;
}

void CJobVariableEditor::ReportVariableError(const std::string& name)
{
    UniMessageBox(JvFormat(kVariableError, name), qx::ui::MB_OK);
}

// A refusal and a thrown dispatch error both give false, so callers need just one test.
bool CJobVariableEditor::WriteVariable(qx::dbclient::VariableControlDriver& control, const std::string& job,
                                        const std::string& name, const std::string& text)
{
    try {
        return control.SetValueW(job, name, text);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// Writes the edited value of the selected variable, then reloads and shows what is stored. With
// full false only a TimeOffset is written; for the other types the call just reloads and shows.
void CJobVariableEditor::ApplyVariable(bool full)
{
    if (m_panel.m_VariableCombo->count() == 0 || !m_panel.m_pVariableControl)
        return;
    m_panel.UpdateData(true);
    std::string type, name;
    // Type and name come from the list cursor, which ShowSelectedVariable left on the selected
    // row. They have to be read before the reload further down.
    m_panel.m_VariableList.GetPropertyW("Type", type);
    m_panel.m_VariableList.GetPropertyW("Name", name);
    const std::string job = m_panel.m_strShownJob;
    const std::string amount = m_panel.m_NumberEdit->text().toStdString();
    const int unit = m_panel.m_UnitCombo->currentIndex();
    // Writes one value; a refusal is reported, the reload below then shows what is stored.
    auto write = [&](const std::string& text, bool changes) {
        const bool written = WriteVariable(*m_panel.m_pVariableControl, job, name, text);
        // The flag makes the next RebuildVariableBox pass the change to the database client. The
        // logo branch passes false and so does not ask for that.
        if (written && changes)
            m_bVariablesChanged = true;
        if (!written)
            ReportVariableError(name);
        return written;
    };
    std::string text;
    if (type == "TimeOffset") {
        m_strTimeAmount = amount;
        if (jobtext::TimeOffsetValue(amount, unit, full, text))
            write(text, true);
        else
            ReportVariableError(name);
    } else if (full && type == "DateOffset") {
        m_strDateAmount = amount;
        if (jobtext::DateOffsetValue(amount, unit, text))
            write(text, true);
        else
            ReportVariableError(name);
    } else if (full && type == "Logo") {
        // Logo, prompt and serial values are written with their type in front: the logo "Star"
        // goes out as "Logo:Star".
        write("Logo:" + m_strLogoValue, false);
    } else if (full && type == "Prompt") {
        // An empty prompt is written as a single space. If the control refuses the new text, the
        // prompt shown before is written back, and a failure of that second write is not reported.
        if (!write("Prompt:" + (m_strPromptValue.empty() ? std::string(" ") : m_strPromptValue), true)) {
            const std::string shown = CStringWToUtf8(m_strShownPrompt);
            WriteVariable(*m_panel.m_pVariableControl, job, name, "Prompt:" + (shown.empty() ? std::string(" ") : shown));
        }
    } else if (full && type == "Serial") {
        // The padding is done on a copy, so the string behind the editor keeps what was typed.
        std::string padded = m_strSerialValue;
        if (!PadSerialValue(job, name, padded)) {
            ReportVariableError(name);
            // Leaving here skips the reload, so the typed serial, the edit flag and the buttons
            // stay and the operator can correct the entry.
            return;
        }
        write("Serial:" + padded, true);
    }

    // Reload and show what is stored now, the same entry selected.
    LoadVariables(job);
    m_panel.UpdateData(false);
    // The row is taken before ShowJob, because a rebuild of the box selects row 0.
    const int selected = m_panel.m_VariableCombo->currentIndex();
    m_panel.ShowJob(m_panel.m_strShownJob);
    if (selected >= 0 && selected < m_panel.m_VariableCombo->count()) {
        QSignalBlocker blocker(m_panel.m_VariableCombo);
        m_panel.m_VariableCombo->setCurrentIndex(selected);
    }
    ShowSelectedVariable();
    m_bVariableModified = false;
    m_panel.OnFit();
    SetVariableButtons(false);
    if (CDatabaseClient* client = &m_panel.GetServices().database)
        if (qx::IFileManager* files = client->GetFileManager(); files && files->IsFileDatabase())
            files->AutoSave(true);
}

// Brings a serial to the length of its field in the order. With length 6, a leading flag and a
// range starting at '0', "42" becomes "000042"; without the flag it is filled with spaces. A
// longer value is trimmed but not cut.
bool CJobVariableEditor::PadSerialValue(const std::string& job, const std::string& name, std::string& value) const
{
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* database = client ? client->GetDatabase() : nullptr;
    if (!database)
        return false;
    auto* order = dynamic_cast<COrder*>(database->GetEntry("Order", job.c_str()));
    if (!order)
        return false;
    order->Assign(false, true, 0, false);
    // There is no return between here and Unlock; an early exit added in the loop would leave the
    // order locked.
    order->Lock();
    qx::OwnedList<PDynamic>* fields = order->GetDynamicList();
    if (fields) {
        for (const auto& field : *fields) {
            if (!field || !field->GetName() || name != field->GetName() || field->GetType() != 'S')
                continue;
            const std::size_t first = value.find_first_not_of(' ');
            // A value of nothing but spaces becomes empty and is then filled to the full length.
            value = first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of(' ') - first + 1);
            const auto* serial = dynamic_cast<const CSerial*>(field.get());
            const int length = field->GetMaxLength();
            // The test also keeps the subtraction from wrapping round when the value is as long as
            // the field or longer.
            if (length > static_cast<int>(value.size()))
                value.insert(0, std::size_t(length) - value.size(),
                             serial && serial->GetLeading() ? serial->GetRangeStart() : ' ');
        }
    }
    order->Unlock();
    // True means that the order has a field list. If no serial field has the name, the value comes
    // back unchanged and is written like that.
    return fields != nullptr;
}

// Handles a variable event; the name of the variable is not used. Offline, it just leaves the
// reload flag set for later.
void CJobVariableEditor::OnVariableChanged(const std::string&)
{
    m_bReloadVariables = true;
    m_panel.m_bEventRefresh = true;
    if (m_panel.IsOnline()) {
        // Set before the refresh, so that a rebuild during it already hands the change on.
        m_bVariablesChanged = true;
        m_panel.RefreshJobView();
        if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
            m_panel.GetServices().messages.Send(main->GetTargetId(), qx::shell::WM_QX_UPDATE_LASER_PREVIEW, 1, 0);
    }
    // The flag may be up only during the refresh; left on, it would keep later rebuilds from
    // refilling the box when the names are unchanged.
    m_panel.m_bEventRefresh = false;
}

void COperationJobDialog::RebuildVariableBox(const std::string& job)
{
    m_pVariables->RebuildVariableBox(job);
}

void COperationJobDialog::ReshowVariables(bool keepSelection)
{
    m_pVariables->ReshowVariables(keepSelection);
}

void COperationJobDialog::ApplyVariable(bool full)
{
    m_pVariables->ApplyVariable(full);
}

void COperationJobDialog::AskToApplyVariable()
{
    m_pVariables->AskToApplyVariable();
}

// The job variables: the client's two variable lists, the variables a variable control
// lists, and a variable set on the selected side's connection.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <charconv>

#include "app/ui/UiHooks.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/AsciiChars.h"

namespace {

// The units of an offset, in the order of the stored form's fields.
constexpr std::string_view kOffsetUnits[] = {"sec", "min", "hours", "days", "months", "years"};

}  // namespace

// Turns a number with a unit into six fields of four characters: "-3 days" becomes "   0   0   0
// -3   0   0". A text that does not fit is returned unchanged, and so is one already in the stored
// form, because its second field is no unit name.
std::string CDatabaseClient::ConvertOffsetText(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && qx::IsSpace(*p))
        ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    // The sign is skipped by hand because from_chars does not take '+'. Asking for a digit here
    // also refuses a second sign, as in "+-3", which from_chars would read as -3.
    if (p == end || !qx::IsDigit(*p))
        return text;
    int number = 0;
    const auto [afterNumber, error] = std::from_chars(p, end, number);
    if (error != std::errc())
        return text;
    if (negative)
        number = -number;
    p = afterNumber;
    while (p < end && qx::IsSpace(*p))
        ++p;
    // The unit runs to the next blank and what follows is ignored. A blank between number and unit
    // is optional, so "3days" works like "3 days".
    const char* unitStart = p;
    while (p < end && !qx::IsSpace(*p))
        ++p;
    const std::string_view unit(unitStart, static_cast<std::size_t>(p - unitStart));

    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, number);
    // Three characters, sign included, allow -99 to 999. The limit leaves at least one blank in
    // front of each field and keeps 4 - value.size() below from wrapping.
    if (written.ptr - digits > 3)
        return text;
    std::size_t field = std::size(kOffsetUnits);
    for (std::size_t i = 0; i < std::size(kOffsetUnits); ++i)
        if (qx::EqualsNoCase(unit, kOffsetUnits[i]))
            field = i;
    if (field == std::size(kOffsetUnits))
        return text;

    // "%4d" six times: right-aligned in four characters.
    std::string stored;
    for (std::size_t i = 0; i < std::size(kOffsetUnits); ++i) {
        const std::string_view value = i == field ? std::string_view(digits, written.ptr - digits) : "0";
        stored.append(4 - value.size(), ' ');
        stored.append(value);
    }
    return stored;
}

// A list already kept at index is deleted and replaced, so pointers obtained earlier from
// GetVarList must not be used afterwards. Other indices are ignored.
void CDatabaseClient::CreateVarList(int index, CPerDatabase* database)
{
    if (index != kFileVarList && index != kControllerVarList)
        return;
    auto list = std::make_unique<CWinVarList>();
    list->SetDatabase(database);
    m_varLists[static_cast<std::size_t>(index)] = std::move(list);
}

void CDatabaseClient::ReleaseVarList(int index)
{
    if (index == kFileVarList || index == kControllerVarList)
        m_varLists[static_cast<std::size_t>(index)].reset();
}

// The list still belongs to the client; the pointer is good only until CreateVarList or
// ReleaseVarList is called for the same index. Null means an unknown index or a list not created
// yet.
CWinVarList* CDatabaseClient::GetVarList(int index) const
{
    if (index != kFileVarList && index != kControllerVarList)
        return nullptr;
    return m_varLists[static_cast<std::size_t>(index)].get();
}

// Restores the list and then stores it, in that order; the result is that of the store. Without a
// graph model the list gets a null font pool.
bool CDatabaseClient::SyncVarList(int index)
{
    CWinVarList* list = GetVarList(index);
    if (!list)
        return false;
    list->Restore();
    qx::IGraphModel* model = qx::GetGraphModel(m_hooks);
    return list->Store(model ? model->GetFontPool() : nullptr);
}

// Copies the variables that the control lists for job into the list of the chosen side. Nothing is
// cleared first, so variables missing from the control's list stay in the target.
bool CDatabaseClient::LoadVariableList(const std::string& job, const qx::DispatchPtr& variableControl, int index)
{
    // Without the side's list there is nowhere to put the values.
    CWinVarList* target = GetVarList(index);
    if (!target)
        return false;
    qx::dbclient::ListDriver list(qx::dbclient::ListDriver::kProgId);
    if (!list.IsValid())
        return false;
    qx::dbclient::VariableControlDriver control;
    control.AttachDispatch(variableControl);
    control.GetListW(job, list.FetchDispatch());
    std::string type, value, name;
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        list.GetPropertyW("Type", type);
        list.GetPropertyW("Value", value);
        list.GetPropertyW("Name", name);
        // Only the two offset types are converted; the values of other types are passed on as they
        // were read.
        if (type == "TimeOffset" || type == "DateOffset")
            value = ConvertOffsetText(value);
        target->SetVariable(job.c_str(), name.c_str(), value.c_str());
    }
    return true;
}

bool CDatabaseClient::SyncJobVariables(const std::string& job, const qx::DispatchPtr& variableControl, bool online)
{
    return LoadVariableList(job, variableControl, online ? kControllerVarList : kFileVarList);
}

// Sets a variable of the actual job. There is no result: without a variable control, a valid
// connection control or a connection the call does nothing.
void CDatabaseClient::SetVariableValue(const std::string& name, const std::string& value)
{
    qx::dbclient::VariableControlDriver variables(qx::dbclient::VariableControlDriver::kProgId);
    if (!variables.IsValid() || !m_connectionControl.IsValid())
        return;
    const qx::DispatchPtr connection = m_connectionControl.FetchDispatch();
    if (!connection)
        return;
    // The variable control works on that control's connection.
    variables.SetConnection(connection);
    variables.SetValueW(m_strActualJobName, name, value);
}

// Product configurations ("Product"), changed alike in the local database and on the
// server, listed from the server, and stored whole from XML command documents.
#include "app/ui/dbclient/CDatabaseClient.h"

#include <charconv>

#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/dbclient/IFileManager.h"
#include "app/ui/dbclient/internal/LocalEntries.h"
#include "core/model/CProductConf.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Guid.h"
#include "core/persist/NumberText.h"

using qx::dbclient::IsEntryName;
using qx::dbclient::LocalEntryAs;

namespace {

constexpr const char* kProductCategory = "Product";

// A trigger's name and the three properties that its single code is spread over. SetTrigger pairs
// mode, inputChannel and slope with the columns 0, 1 and 2 of kTriggerCodes, so the order in both
// tables has to match.
struct Trigger {
    std::string_view name;
    std::string_view mode;
    std::string_view inputChannel;
    std::string_view slope;
};

constexpr Trigger kTriggers[] = {
    {"StartTrigger", "AMode", "AInputChn", "ASlope"},
    {"ConsTrigger", "BMode", "BInputChn", "BSlope"},
    {"StopTrigger", "SMode", "SInputChn", "SSlope"},
};

// Mode, input channel and slope of the trigger codes 0 to 8.
constexpr int kTriggerCodes[9][3] = {
    {2, 0, 0}, {0, 0, 0}, {5, 0, 1}, {5, 0, 0}, {1, 1, 1}, {1, 1, 0}, {1, 2, 1}, {1, 2, 0}, {3, 0, 0},
};

// The settings a whole configuration carries to the server, in this order.
constexpr const char* kSettings[] = {
    "Mode",      "StartDelay", "StartDist", "AMode",  "AInputChn", "ASlope",   "LockDelay",
    "LockDist",  "BMode",      "BInputChn", "BSlope", "StopDelay", "StopDist", "SMode",
    "SInputChn", "SSlope",     "Angle",     "Speed",  "DistU",     "MarksU",   "Rotation",
};

// The comparison is case-sensitive. Null is an ordinary answer: SetProductConfigValue takes it to
// mean that the name is a plain property.
const Trigger* FindTrigger(std::string_view name)
{
    for (const Trigger& trigger : kTriggers)
        if (trigger.name == name)
            return &trigger;
    return nullptr;
}

// A decimal code, blanks around it allowed; none for anything else.
std::optional<int> ReadCode(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    const std::size_t last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
    int code = 0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), code);
    // The whole text must be used up: " 7 " gives 7, but "7a" stops at the 'a' and gives none.
    // "+7" gives none too, because from_chars takes no plus sign. "-1" is read as a number and
    // left to the caller's range check.
    if (error != std::errc() || ptr != text.data() + text.size())
        return std::nullopt;
    return code;
}

}  // namespace

// Creates the configuration locally and then on the server, with the same head name and UUID on
// both. The result speaks for the server only: the server is still tried when the local database
// refuses the entry.
bool CDatabaseClient::CreateProductConfig(const std::string& name)
{
    if (!m_pDatabase || !m_databaseControl.IsValid() || !IsEntryName(name))
        return false;
    const std::string head = GetDefaultHeadName();
    const std::string identity = NewGuidId();
    auto conf = std::make_unique<CProductConf>(m_pDatabase);
    // A head the local database lacks is still named, as on the server.
    if (!conf->SetHeadName(head.c_str()))
        conf->SetAttribute("HeadName", head.c_str());
    conf->SetAttribute("UUID", identity.c_str());
    // The database takes over conf only when the insert succeeds; otherwise conf deletes it at the
    // end of the method.
    if (m_pDatabase->InsertEntry(conf.get(), kProductCategory, name.c_str()))
        conf.release();
    if (!m_productDriver.CreateDbObject("CProductConf"))
        return false;
    m_productDriver.SetPropertyW("HeadName", head);
    m_productDriver.SetPropertyW("UUID", identity);
    return m_databaseControl.InsertDbObjectW(m_productDriver, kProductCategory, name);
}

// The server's entry is read and has to accept the property before the local configuration is
// touched, so a property refused by the driver changes neither side. The final insert writes the
// changed entry back under its own name.
bool CDatabaseClient::SetProductConfigProperty(const std::string& name, std::string_view property,
                                               const std::string& value)
{
    auto* local = LocalEntryAs<CProductConf>(m_pDatabase, kProductCategory, name);
    if (!local || !m_databaseControl.GetEntryW(kProductCategory, name, m_productDriver) ||
        !m_productDriver.SetPropertyW(property, value))
        return false;
    local->SetAttribute(property, value.c_str());
    return m_databaseControl.InsertDbObjectW(m_productDriver, kProductCategory, name);
}

// Turns one code into three properties. Code "5" for "StartTrigger" picks the row {1, 1, 0} and
// sets AMode to 1, AInputChn to 1 and ASlope to 0.
bool CDatabaseClient::SetTrigger(const std::string& name, std::string_view trigger, const std::string& code)
{
    const Trigger* row = FindTrigger(trigger);
    const std::optional<int> number = ReadCode(code);
    // The range keeps the index inside the nine rows of kTriggerCodes.
    if (!row || !number || *number < 0 || *number > 8)
        return false;
    const int* values = kTriggerCodes[*number];
    // Each result is kept in a variable so that all three properties are tried. Joining the calls
    // with && would skip the rest after the first failure.
    const bool mode = SetProductConfigProperty(name, row->mode, qx::FormatInt(values[0]));
    const bool inputChannel = SetProductConfigProperty(name, row->inputChannel, qx::FormatInt(values[1]));
    const bool slope = SetProductConfigProperty(name, row->slope, qx::FormatInt(values[2]));
    return mode && inputChannel && slope;
}

// For a trigger name, value is a code from 0 to 8; for other names it is stored as it stands.
bool CDatabaseClient::SetProductConfigValue(const std::string& name, std::string_view property,
                                            const std::string& value)
{
    return FindTrigger(property) ? SetTrigger(name, property, value) : SetProductConfigProperty(name, property, value);
}

// Returns the shared m_productDriver, which the next product method may load with another entry. A
// failed read is not reported, and without a valid control the driver keeps what it held.
qx::dbclient::DbObjectDriver& CDatabaseClient::OpenActualProductConfig()
{
    if (m_databaseControl.IsValid())
        m_databaseControl.GetEntryW(kProductCategory, GetActualJobConfig(), m_productDriver);
    return m_productDriver;
}

// --- the listing of the configurations ----------------------------------------------------------------

bool CDatabaseClient::BeginProductIteration()
{
    if (!m_databaseControl.IsValid())
        return false;
    // A listing already begun is continued with its present list, which is not read again until
    // ReleaseDrivers has ended it.
    if (m_bIterationBusy)
        return true;
    OpenActualProductConfig();
    // A dispatch error drops the half-prepared list and leaves m_bIterationBusy false, so the next
    // call starts afresh.
    try {
        // Without a list object the listing is empty.
        m_iterationList.CreateDispatch(qx::dbclient::ListDriver::kProgId);
        if (m_iterationList.IsValid())
            m_databaseControl.GetEntries(kProductCategory, m_iterationList);
    } catch (const qx::DispatchException&) {
        m_iterationList.ReleaseDispatch();
        return false;
    }
    m_bIterationBusy = true;
    return true;
}

// Ends the listing. The list and the flag have to go together: with the flag still set,
// BeginProductIteration would report success without creating a new list.
void CDatabaseClient::ReleaseDrivers()
{
    m_iterationList.ReleaseDispatch();
    m_bIterationBusy = false;
}

// No value means that the listing could not begin, an empty vector that it had no names. The
// listing is ended here, so each call after it reads the server's names anew.
std::optional<std::vector<std::string>> CDatabaseClient::GetProductConfigNames()
{
    if (!BeginProductIteration())
        return std::nullopt;
    std::vector<std::string> names;
    const int count = m_iterationList.GetCount();
    std::string name;
    // Never more names than the list counted.
    for (bool more = count > 0 && m_iterationList.StepFirst(); more && static_cast<int>(names.size()) < count;
         more = m_iterationList.Next()) {
        m_iterationList.GetPropertyW("name", name);
        names.push_back(name);
    }
    ReleaseDrivers();
    return names;
}

void CDatabaseClient::FillProductConfigCombo(CUniComboBox* combo)
{
    if (!combo)
        return;
    // The names are fetched before the combo is emptied, so a failed listing leaves its old
    // entries in place, while an empty one clears it.
    const std::optional<std::vector<std::string>> names = GetProductConfigNames();
    if (!names)
        return;
    combo->ResetContent();
    for (const std::string& name : *names)
        combo->AddText(name, -1, false);
}

// --- whole configurations from XML --------------------------------------------------------------------

int CDatabaseClient::StoreProductConfig(CProductConf* conf, const std::string& name, const std::string& previousName,
                                        bool update)
{
    // Unlike in StoreParameterSet, conf is needed even for an update under the same name, because
    // the settings are read from it.
    if (!conf || !IsEntryName(name))
        return kStoreNothingGiven;
    const bool renamed = update && previousName != name;
    const bool sameName = update && !renamed;
    qx::dbclient::DbObjectDriver& object = m_productDriver;
    // For an unchanged name the object starts with the server's stored values. For a rename the
    // read only checks that the old entry is there, since a new object is created next.
    if (update && !m_databaseControl.GetEntryW(kProductCategory, sameName ? name : previousName, object))
        return kStoreNoProductConfig;
    if (!sameName) {
        if (!object.CreateDbObject("CProductConf"))
            return kStoreFailed;
        object.SetPropertyW("HeadName", GetDefaultHeadName());
        object.SetPropertyW("UUID", conf->GetUuidCopy());
    }
    std::string value;
    // A setting that conf does not supply is skipped, so an update under the same name keeps the
    // server's value for it.
    for (const char* setting : kSettings)
        if (conf->GetAttribute(setting, value))
            object.SetPropertyW(setting, value);
    if (!m_databaseControl.InsertDbObjectW(object, kProductCategory, name))
        return kStoreFailed;
    // The new entry is stored before the old one is erased, so the configuration is not lost
    // between the two steps. The local rename is tried only after the server's erase; a failure of
    // either, or no local database, ends with the new entry stored and the view not refreshed.
    if (renamed && (!m_databaseControl.EraseEntryW(kProductCategory, previousName) || !m_pDatabase ||
                    m_pDatabase->RenameEntry(kProductCategory, previousName.c_str(), name.c_str()) != 1))
        return kStoreOldEntryKept;
    if (!sameName) {
        if (m_pDatabase)
            m_pDatabase->InsertEntry(conf, kProductCategory, name.c_str());
        if (m_pFileManager)
            m_pFileManager->RefreshView();
    }
    return kStored;
}

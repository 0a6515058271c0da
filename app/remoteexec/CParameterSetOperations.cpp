/*
 * Carries out the remote operations on laser parameter sets, product configurations and their
 * assignment to jobs. An operation looks its objects up by category and name in the local
 * database, runs its checks in a fixed order and returns the code of the first one that fails.
 * Changes go through m_Services alone, after the checks, and the windows that show them are
 * refreshed once the write has succeeded. Reads take their answer straight from the database
 * objects and are allowed while a job is being marked. FindSet and FindConfiguration are the
 * common entry for work on one object, CheckAssignment for giving an object to a job.
 */
#include "app/remoteexec/CParameterSetOperations.h"

#include <array>
#include <climits>
#include <cmath>
#include <string_view>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remote/CommandV1.h"
#include "client/api/QuorvantixTypes.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"

namespace qx::remote {

namespace {

using Codes = CQuorvantixCommands;
using namespace qx::client;

// The categories must fit the casts after each GetEntry: "PSet" entries are cast to CParameterSet,
// "Product" to CProductConf and "Order" to COrder.
constexpr const char* kSetCategory = "PSet";
constexpr const char* kConfigurationCategory = "Product";
constexpr const char* kJobCategory = "Order";
// The highest level a set's value listing accepts.
constexpr int kMaxListedLevels = 1024;

// The values a level lists, in this order.
constexpr std::array<std::string_view, 17> kListedValues = {
    "vMark",        "vJump",      "JumpDelay",        "MarkDelay", "StrokeDelay", "LaserOnDelay",
    "LaserOffDelay", "LaserFrequency", "MarkingIntensity", "LineWidth", "LineOverlap", "Queueswitch",
    "OperatingMode", "FPSCorrection",  "GreyScale",        "MinVector", "MaxVector",
};

// The attributes of a trigger's mode, input channel and slope.
struct TriggerAttributes {
    // The first field is the name a client asks for; the other three are the configuration
    // attributes that are read for it.
    std::string_view trigger, mode, channel, slope;
};
constexpr TriggerAttributes kTriggers[] = {
    {"StartTrigger", "AMode", "AInputChn", "ASlope"},
    {"ConsTrigger", "BMode", "BInputChn", "BSlope"},
    {"StopTrigger", "SMode", "SInputChn", "SSlope"},
};

// Mode, channel and slope (-1: any slope) to the client's trigger-mode code.
struct TriggerCode {
    // Mode and channel must match exactly; only a negative slope in the table is a wildcard.
    int mode, channel, slope;
    qx::client::Quorvantix_ConfigurationTriggerModes code;
};
// No two rows match the same values, so their order does not matter. Mode 1, channel 2, slope 0
// gives qxcTriggerMode3Fall; mode 4 has no row and therefore no code.
constexpr TriggerCode kTriggerCodes[] = {
    {0, 0, -1, qxcTriggerModeAuto},     {1, 1, 1, qxcTriggerMode2Raise},   {1, 1, 0, qxcTriggerMode2Fall},
    {1, 2, 1, qxcTriggerMode3Raise},    {1, 2, 0, qxcTriggerMode3Fall},    {2, 0, -1, qxcTriggerModeNone},
    {3, 0, -1, qxcTriggerModeProgram},  {5, 0, 1, qxcTriggerMode1Raise},   {5, 0, 0, qxcTriggerMode1Fall},
};

// The integer part of a frequency text read as a float; out-of-range values saturate.
long long IntegerPart(const std::string& text)
{
    // The narrowing to float is part of the result: above 2^24 not every integer survives, so
    // "16777217" becomes 16777216.
    const float value = static_cast<float>(CommandV1::ToReal(text));
    // NaN has to be caught first: both comparisons below are false for it, and converting it to an
    // integer is undefined.
    if (std::isnan(value))
        return 0;
    // LLONG_MAX as a float rounds up to 2^63, which no longer fits a long long, so equality must
    // saturate too.
    if (value >= static_cast<float>(LLONG_MAX))
        return LLONG_MAX;
    if (value <= static_cast<float>(LLONG_MIN))
        return LLONG_MIN;
    // The cast drops the fraction towards zero: 20000.7 gives 20000 and -2.9 gives -2.
    return static_cast<long long>(value);
}

}  // namespace

// --- lookups ---------------------------------------------------------------------------------------

int CParameterSetOperations::MaxUsedIndex(const CParameterSet& set)
{
    // The -1 for a missing attribute fails the callers' range checks by itself: no index lies
    // between 1 and -1, and AddIndexLevel finds no level to copy from.
    std::string text;
    if (!set.GetAttribute("MaxUsedIndex", text))
        return -1;
    return CommandV1::ToInt(text);
}

// The outputs count only on qxcOk. The database is checked before the name, so an empty name
// without a database is a connection error. The set stays the database's object; callers use it
// for the current operation and do not delete it.
int CParameterSetOperations::FindSet(const std::string& name, CParameterSet*& set, int& maxUsed)
{
    CPerDatabase* database = m_Services.GetDatabase();
    if (!database)
        return Codes::qxcConnectionError;
    if (name.empty())
        return Codes::qxcCommandError;
    PPersistent* entry = database->GetEntry(kSetCategory, name.c_str());
    if (!entry)
        return Codes::qxcParameterSetNotFound;
    // An entry of another type is reported as an undefined error, which keeps it apart from a name
    // that does not exist. The cast has then already set the output pointer to null.
    set = dynamic_cast<CParameterSet*>(entry);
    if (!set)
        return Codes::qxcUndefinedError;
    maxUsed = MaxUsedIndex(*set);
    return Codes::qxcOk;
}

// Checks in the same order as FindSet. The output pointer is untouched by the earlier failures and
// null when the entry is no configuration.
int CParameterSetOperations::FindConfiguration(const std::string& name, CProductConf*& configuration)
{
    CPerDatabase* database = m_Services.GetDatabase();
    if (!database)
        return Codes::qxcConnectionError;
    if (name.empty())
        return Codes::qxcCommandError;
    PPersistent* entry = database->GetEntry(kConfigurationCategory, name.c_str());
    if (!entry)
        return Codes::qxcConfigurationNotFound;
    configuration = dynamic_cast<CProductConf*>(entry);
    return configuration ? Codes::qxcOk : Codes::qxcUndefinedError;
}

int CParameterSetOperations::FindJobSet(const std::string& job, CParameterSet*& set, int& maxUsed)
{
    CPerDatabase* database = m_Services.GetDatabase();
    if (!database)
        return Codes::qxcConnectionError;
    // The cast passes null through, so a missing job and an entry that is no job both end with a
    // null order and the same result.
    auto* order = dynamic_cast<COrder*>(database->GetEntry(kJobCategory, job.c_str()));
    const char* setName = order ? order->GetParameterName() : nullptr;
    if (!setName || !*setName)
        return Codes::qxcUndefinedError;
    // A job can name a set that is no longer in the database; FindSet then answers with
    // qxcParameterSetNotFound.
    return FindSet(setName, set, maxUsed);
}

bool CParameterSetOperations::IsMarkedJob(const std::string& job)
{
    // The name counts only while the selected database is the controller's, since an equal name in
    // another database may be a different job. The marked job is asked for last, once marking is
    // known to be active.
    return m_Services.IsDatabaseOnline() && m_Services.IsMarkingActive() && job == m_Services.GetMarkedJob();
}

bool CParameterSetOperations::IsMarkedSet(const std::string& set)
{
    // Same rule as for jobs, applied to the set in use: other sets stay editable during marking.
    return m_Services.IsDatabaseOnline() && m_Services.IsMarkingActive() && set == m_Services.GetMarkedParameterSet();
}

// --- assignments to jobs -----------------------------------------------------------------------------

int CParameterSetOperations::CheckAssignment(const std::string& job, const char* category, const std::string& name,
                                             int missing)
{
    // Here the names are checked before the database, the reverse of FindSet, so an empty name
    // gives qxcCommandError even without a database.
    if (job.empty() || name.empty())
        return Codes::qxcCommandError;
    CPerDatabase* database = m_Services.GetDatabase();
    if (!database)
        return Codes::qxcConnectionError;
    if (!database->GetEntry(kJobCategory, job.c_str()))
        return Codes::qxcTemplateNotFound;
    // The caller supplies the code for a missing object, which lets sets and configurations share
    // these checks.
    if (!database->GetEntry(category, name.c_str()))
        return missing;
    // Checked last, so a wrong job or object name is reported as such even while that job is being
    // marked.
    if (IsMarkedJob(job))
        return Codes::qxcTemplateInUseError;
    return Codes::qxcOk;
}

int CParameterSetOperations::SetParameterSet(const std::string& job, const std::string& set)
{
    // Existence is all that is checked of the set here; its levels are not looked at.
    if (const int rc = CheckAssignment(job, kSetCategory, set, Codes::qxcParameterSetNotFound); rc != Codes::qxcOk)
        return rc;
    if (!m_Services.SetJobParameterSet(job, set))
        return Codes::qxcUndefinedError;
    // Both windows are refreshed only after the assignment is stored, so a refused change triggers
    // no refresh.
    m_Services.RefreshActivePanel();
    m_Services.RefreshJobView();
    return Codes::qxcOk;
}

// Follows the same steps as SetParameterSet, with the configuration's category and its own code
// for a missing object.
int CParameterSetOperations::SetProductConfiguration(const std::string& job, const std::string& configuration)
{
    if (const int rc = CheckAssignment(job, kConfigurationCategory, configuration, Codes::qxcConfigurationNotFound);
        rc != Codes::qxcOk)
        return rc;
    if (!m_Services.SetJobConfig(job, configuration))
        return Codes::qxcUndefinedError;
    m_Services.RefreshActivePanel();
    m_Services.RefreshJobView();
    return Codes::qxcOk;
}

int CParameterSetOperations::GetParameterSet(const std::string& job, std::string& set)
{
    if (job.empty())
        return Codes::qxcCommandError;
    CPerDatabase* database = m_Services.GetDatabase();
    if (!database)
        return Codes::qxcConnectionError;
    // An entry that is no job gives a null order as well and is reported like a missing job.
    auto* order = dynamic_cast<COrder*>(database->GetEntry(kJobCategory, job.c_str()));
    if (!order)
        return Codes::qxcTemplateNotFound;
    const char* name = order->GetParameterName();
    // A std::string must not be built from a null pointer, so a missing name becomes an empty one.
    // The output is overwritten even when the result is then qxcUndefinedError.
    set = name ? name : "";
    return set.empty() ? Codes::qxcUndefinedError : Codes::qxcOk;
}

// Mirrors GetParameterSet for the configuration's name: a job without one clears the output and
// returns qxcUndefinedError.
int CParameterSetOperations::GetProductConfiguration(const std::string& job, std::string& configuration)
{
    if (job.empty())
        return Codes::qxcCommandError;
    CPerDatabase* database = m_Services.GetDatabase();
    if (!database)
        return Codes::qxcConnectionError;
    auto* order = dynamic_cast<COrder*>(database->GetEntry(kJobCategory, job.c_str()));
    if (!order)
        return Codes::qxcTemplateNotFound;
    const char* name = order->GetConfigName();
    configuration = name ? name : "";
    return configuration.empty() ? Codes::qxcUndefinedError : Codes::qxcOk;
}

// --- parameter sets ------------------------------------------------------------------------------------

int CParameterSetOperations::CreateParameterSet(const std::string& name, const std::string& source)
{
    CPerDatabase* database = m_Services.GetDatabase();
    if (!database)
        return Codes::qxcConnectionError;
    if (name.empty() || source.empty())
        return Codes::qxcCommandError;
    // Only the source is looked up here; a copy that is not stored, whatever the reason, comes
    // back as qxcUndefinedError.
    if (!database->GetEntry(kSetCategory, source.c_str()))
        return Codes::qxcParameterSetNotFound;
    if (!m_Services.CopyParameterSet(name, source))
        return Codes::qxcUndefinedError;
    m_Services.RefreshFileLists();
    m_Services.RefreshActivePanel();
    return Codes::qxcOk;
}

int CParameterSetOperations::AddIndexLevel(const std::string& name, int copyFrom)
{
    CParameterSet* set = nullptr;
    int maxUsed = 0;
    if (const int rc = FindSet(name, set, maxUsed); rc != Codes::qxcOk)
        return rc;
    // The set's own limit decides: with MaxUsedIndex equal to GetMaxIndexLevels there is no room
    // for another level.
    if (maxUsed >= set->GetMaxIndexLevels())
        return Codes::qxcCantAddIndexError;
    // Level 0 is a valid source here although levels start at 1. A set with three levels accepts 0
    // to 3 and gets level 4.
    if (copyFrom < 0 || copyFrom > maxUsed)
        return Codes::qxcParemeterIndexNotFoundError;
    if (IsMarkedSet(name))
        return Codes::qxcTemplateInUseError;
    if (!m_Services.AddIndexLevel(name, maxUsed + 1, copyFrom))
        return Codes::qxcUndefinedError;
    // Success only when the set holds the new level.
    int now = 0;
    // The set is looked up again instead of using the earlier pointer, so the check reads the
    // state after the write. With three levels before, anything but 4 now is an error.
    return FindSet(name, set, now) == Codes::qxcOk && now == maxUsed + 1 ? Codes::qxcOk : Codes::qxcUndefinedError;
}

int CParameterSetOperations::DeleteIndexLevel(const std::string& name)
{
    CParameterSet* set = nullptr;
    int maxUsed = 0;
    if (const int rc = FindSet(name, set, maxUsed); rc != Codes::qxcOk)
        return rc;
    // One level has to remain, so a set with a single level is refused, as is one with none or
    // without the attribute (-1).
    if (maxUsed <= 1)
        return Codes::qxcCantDeleteIndexError;
    if (IsMarkedSet(name))
        return Codes::qxcTemplateInUseError;
    return m_Services.SetParameterSetMaxUsedIndex(name, maxUsed) ? Codes::qxcOk : Codes::qxcUndefinedError;
}

int CParameterSetOperations::EditParameterSet(const std::string& name, int index, const std::string& parameter,
                                              const std::string& value)
{
    CParameterSet* set = nullptr;
    int maxUsed = 0;
    if (const int rc = FindSet(name, set, maxUsed); rc != Codes::qxcOk)
        return rc;
    // Levels count from 1, so 0, which AddIndexLevel accepts as a source, is refused here.
    if (index < 1 || index > maxUsed)
        return Codes::qxcParemeterIndexNotFoundError;
    if (IsMarkedSet(name))
        return Codes::qxcTemplateInUseError;
    const PParameter* record = set->GetParameter(index);
    if (!record)
        return Codes::qxcUndefinedError;
    // The level's record judges name and value before the write. Any outcome other than valid or
    // unknown name is reported as a wrong value.
    switch (record->CheckValue(parameter, value)) {
    case PParameter::kValid:
        break;
    case PParameter::kUnknownName:
        return Codes::qxcUnknownPropertyError;
    default:
        return Codes::qxcWrongValue;
    }
    if (!m_Services.SetParameterValue(name, index, parameter, value))
        return Codes::qxcUndefinedError;
    // An edited value changes no list of sets, so the property page alone is refreshed.
    m_Services.RefreshPropertyPage();
    return Codes::qxcOk;
}

int CParameterSetOperations::GetParameterValue(const std::string& name, const std::string& indexText,
                                               const std::string& parameter, std::string& value)
{
    CParameterSet* set = nullptr;
    int maxUsed = 0;
    if (const int rc = FindSet(name, set, maxUsed); rc != Codes::qxcOk)
        return rc;
    // The index arrives as text. Text without a leading number reads as 0 and so fails the range
    // check below instead of needing its own error.
    const int index = CommandV1::ToInt(indexText);
    if (index < 1 || index > maxUsed)
        return Codes::qxcParemeterIndexNotFoundError;
    const PParameter* record = set->GetParameter(index);
    if (!record)
        return Codes::qxcUndefinedError;
    return record->GetAttribute(parameter, value) ? Codes::qxcOk : Codes::qxcUnknownPropertyError;
}

int CParameterSetOperations::GetNumberIndexLevels(const std::string& name, std::string& count)
{
    CParameterSet* set = nullptr;
    int maxUsed = 0;
    if (const int rc = FindSet(name, set, maxUsed); rc != Codes::qxcOk)
        return rc;
    // Returns the attribute's text as stored, not the number FindSet read from it. FindSet
    // succeeds without the attribute, so its absence only shows here.
    return set->GetAttribute("MaxUsedIndex", count) ? Codes::qxcOk : Codes::qxcUndefinedError;
}

int CParameterSetOperations::GetParameterSetValues(const std::string& name, std::string& text)
{
    CParameterSet* set = nullptr;
    int maxUsed = 0;
    if (const int rc = FindSet(name, set, maxUsed); rc != Codes::qxcOk)
        return rc;
    // A set without levels is listed as such: an empty text.
    if (maxUsed < 0 || maxUsed > kMaxListedLevels)
        return Codes::qxcUndefinedError;
    if (maxUsed == 0) {
        text.clear();
        return Codes::qxcOk;
    }
    // The listing is built apart from the output, so a missing level or value halfway leaves the
    // caller's text as it was.
    std::string listing;
    std::string value;
    for (int level = 1; level <= maxUsed; ++level) {
        const PParameter* record = set->GetParameter(level);
        if (!record)
            return Codes::qxcUndefinedError;
        // Every name and value brings its own leading colon, so levels can be joined without a
        // special case for the first.
        listing += ":IndexLevel:" + FormatInt(level);
        for (std::string_view key : kListedValues) {
            // One value missing from one level fails the whole listing, because a client reading
            // it by position would otherwise be misled.
            if (!record->GetAttribute(key, value))
                return Codes::qxcUndefinedError;
            // Only the frequency is rewritten, as a whole number: "20000.7" is listed as 20000.
            // The other values keep their stored text.
            if (key == "LaserFrequency")
                value = FormatInt(IntegerPart(value));
            listing.append(":").append(key).append(":").append(value);
        }
    }
    // Drops the first colon. At least one level was listed by now, so the text cannot be empty.
    text = listing.substr(1);
    return Codes::qxcOk;
}

// --- product configurations ------------------------------------------------------------------------------

int CParameterSetOperations::CreateProductConfiguration(const std::string& name)
{
    if (!m_Services.GetDatabase())
        return Codes::qxcConnectionError;
    if (name.empty())
        return Codes::qxcCommandError;
    // There is no lookup of the name beforehand; a configuration that could not be created gives
    // qxcUndefinedError.
    if (!m_Services.CreateProductConfig(name))
        return Codes::qxcUndefinedError;
    m_Services.RefreshFileLists();
    m_Services.RefreshActivePanel();
    return Codes::qxcOk;
}

int CParameterSetOperations::EditProductConfiguration(const std::string& name, const std::string& parameter,
                                                      const std::string& value)
{
    CProductConf* configuration = nullptr;
    if (const int rc = FindConfiguration(name, configuration); rc != Codes::qxcOk)
        return rc;
    // Any job being marked may use the configuration's head and conveyor settings.
    if (m_Services.IsDatabaseOnline() && m_Services.IsMarkingActive())
        return Codes::qxcConfigurationInUse;
    // The check also receives the configuration as it stands and changes nothing. Results other
    // than 0 and 1 count as a wrong value.
    switch (m_Services.CheckProductConfigValue(parameter, value, *configuration)) {
    case 0:
        break;
    case 1:
        return Codes::qxcUnknownPropertyError;
    default:
        return Codes::qxcWrongValue;
    }
    if (!m_Services.SetProductConfigValue(name, parameter, value))
        return Codes::qxcUndefinedError;
    m_Services.RefreshActivePanel();
    return Codes::qxcOk;
}

int CParameterSetOperations::GetProductConfigurationValue(const std::string& name, const std::string& parameter,
                                                          std::string& value)
{
    CProductConf* configuration = nullptr;
    if (const int rc = FindConfiguration(name, configuration); rc != Codes::qxcOk)
        return rc;
    // The three trigger names are caught before the plain attribute lookup, because their value is
    // put together from three attributes.
    for (const TriggerAttributes& trigger : kTriggers)
        if (trigger.trigger == parameter)
            return GetTriggerSettings(*configuration, parameter, value);
    return configuration->GetAttribute(parameter, value) ? Codes::qxcOk : Codes::qxcUnknownPropertyError;
}

int CParameterSetOperations::GetTriggerSettings(const CProductConf& configuration, const std::string& trigger,
                                                std::string& text)
{
    // For "ConsTrigger" with BMode 1, BInputChn 1 and BSlope 1, the matching row is
    // qxcTriggerMode2Raise, and its number is returned as text.
    for (const TriggerAttributes& attributes : kTriggers) {
        if (attributes.trigger != trigger)
            continue;
        std::string mode, channel, slope;
        configuration.GetAttribute(attributes.mode, mode);
        configuration.GetAttribute(attributes.channel, channel);
        configuration.GetAttribute(attributes.slope, slope);
        const int m = CommandV1::ToInt(mode);
        const int c = CommandV1::ToInt(channel);
        const int s = CommandV1::ToInt(slope);
        for (const TriggerCode& code : kTriggerCodes) {
            // The slope is compared only where the row asks for one, so mode 2 on channel 0
            // matches with any slope.
            if (code.mode == m && code.channel == c && (code.slope < 0 || code.slope == s)) {
                text = FormatInt(code.code);
                return Codes::qxcOk;
            }
        }
        // The trigger is known but its values make no code. The text is left unchanged, and the
        // remaining triggers need no look.
        return Codes::qxcUndefinedError;
    }
    return Codes::qxcUndefinedError;
}

}  // namespace qx::remote

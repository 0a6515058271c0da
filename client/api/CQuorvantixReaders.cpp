/*
 * Refreshes a template, parameter set or configuration of the cached model from the server, and
 * answers queries for single values. A read looks the object up in the cache, then runs its
 * commands inside WithServerOn, which selects the wanted database on the server and afterwards
 * returns to the earlier one. Reply fields are taken from the engine before the next command
 * replaces them, and they go into a record looked up again by name, since its position may have
 * changed during the exchange. GetParameterValue differs: it answers from the cache and asks the
 * server nothing.
 */
#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/ObjectTexts.h"
#include "client/api/internal/ReplyNumbers.h"
#include "client/api/internal/ValueTexts.h"
#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"

// Reading single objects into the cached model. The server answers these requests from the
// database it has selected, so each read puts the server on the slot it fills and back after.
namespace qx::client {

namespace {

constexpr int32_t kReadErrSubscript = 9;

// The signed-field form of the index level: a blank takes the place of a plus sign.
std::string SignReserving(int16_t value) { return value < 0 ? IntegerText(value) : " " + IntegerText(value); }

}  // namespace

// Runs read with the server on selector and passes its result on. If the switch fails, read is not
// run. When m_serverDB already equals selector, as in a nested call for the same database, nothing
// is switched either way.
int32_t CQuorvantix::WithServerOn(int16_t selector, const std::function<int32_t()>& read) {
    const int16_t previous = m_serverDB;
    const bool switchServer = (selector == qxcOnline || selector == qxcOffline) && previous != selector;
    if (switchServer) {
        const int32_t selected = SelectOnServer(selector);
        if (selected != qxcOK) return selected;
    }
    const auto restore = [&]() -> int32_t {
        // There is no way back to take without a switch, or when the earlier selection is
        // negative. If read has itself moved the server elsewhere, that newer choice is left
        // standing.
        if (!switchServer || previous < 0 || m_serverDB != selector) return qxcOK;
        return SelectOnServer(previous);
    };
    int32_t result = 0;
    try {
        result = read();
    } catch (...) {
        restore();
        throw;
    }
    const int32_t restored = restore();
    // An error from read outranks one from the way back. If read gives 250 and the way back fails,
    // the caller gets the restore error; if read gives a negative code, that code stays.
    return result >= 0 && restored != qxcOK ? restored : result;
}

int32_t CQuorvantix::SetSaveMode(int16_t ISaveMode) { return Command("SaveMode", {IntegerText(ISaveMode)}); }

int32_t CQuorvantix::GetTemplateParameterSet(const std::string& strTemplateName, std::string& strParameterSetName) {
    const int32_t result = Command("GetParameterSet", {strTemplateName});
    // Field 0 is the tag of the reply. Under a different tag the name comes back empty, whatever
    // result says.
    strParameterSetName = m_engine->GetResponseArg(0) == "ParameterSet" ? m_engine->GetResponseArg(1) : std::string();
    return result;
}

int32_t CQuorvantix::GetTemplateConfiguration(const std::string& strTemplateName, std::string& strConfigurationName) {
    const int32_t result = Command("GetProductConfiguration", {strTemplateName});
    strConfigurationName =
        m_engine->GetResponseArg(0) == "ProductConfiguration" ? m_engine->GetResponseArg(1) : std::string();
    return result;
}

int32_t CQuorvantix::ReadTemplate(int16_t iOnOffline, const std::string& strTemplateName) {
    if (FindObject(iOnOffline, qxcTemplate, strTemplateName) < 1) return qxcTemplateNotFound;
    std::string name = strTemplateName;
    return WithServerOn(iOnOffline, [&]() -> int32_t {
        int32_t result = ReadLayers(iOnOffline, name);
        if (result != qxcOK) return result;
        result = ReadVarList(iOnOffline, name);
        // Only a negative counts as failure here, so a positive result goes on to the names; after
        // ReadLayers anything but qxcOK ends the read.
        if (result < 0) return result;
        // The names go to the record found after each reply: a handler may have reloaded meanwhile.
        const auto store = [&](std::string TemplateType::*field, const std::string& value) {
            const int32_t index = FindObject(iOnOffline, qxcTemplate, name);
            if (index >= 1) m_db[static_cast<std::size_t>(iOnOffline)].Templates[static_cast<std::size_t>(index)].*field = value;
        };
        std::string parameterSet;
        result = GetTemplateParameterSet(name, parameterSet);
        // Stored before result is tested, so a reply without the expected tag blanks the cached
        // name instead of leaving the old one in place.
        store(&TemplateType::strParameterSet, parameterSet);
        if (result != qxcOK) return result;
        std::string configuration;
        result = GetTemplateConfiguration(name, configuration);
        store(&TemplateType::strConfiguration, configuration);
        return result;
    });
}

int32_t CQuorvantix::ReadParameterSet(int16_t iOnOffline, const std::string& strParameterSetName) {
    const int32_t found = FindObject(iOnOffline, qxcParameterSet, strParameterSetName);
    if (found < 1) return found;
    return WithServerOn(iOnOffline, [&]() -> int32_t {
        const int32_t result = Command("GetParameterSetValues", {strParameterSetName});
        if (result != qxcOK) return result;
        // Parsed into locals first: a text that does not parse leaves the cached levels as they
        // were.
        std::vector<IndexType> levels;
        int16_t count = 0;
        const int32_t parsed =
            ParseParameterSetText(m_engine->GetResponseArg(1), levels, count, "CQuorvantix.ReadParameterSet");
        if (parsed != qxcOK) return parsed;
        const int32_t index = FindObject(iOnOffline, qxcParameterSet, strParameterSetName);
        if (index < 1) return index;
        ParameterType& set = m_db[static_cast<std::size_t>(iOnOffline)].Parameters[static_cast<std::size_t>(index)];
        // Levels and count must change together, because the subscript checks below test against
        // both.
        set.Indices = std::move(levels);
        set.iNbIndices = count;
        return qxcOK;
    });
}

int32_t CQuorvantix::ReadParameterValue(const std::string& strParameterSetName, int16_t iIndex, int16_t iParameterID) {
    // Copied once, so that the lookup, the server switch and the store all use the same slot even
    // if the member changes during the exchange.
    const int16_t selector = m_iOnOfflineDB;
    const int32_t found = FindObject(selector, qxcParameterSet, strParameterSetName);
    if (found < 0) return found;
    const std::string keyword = ParameterSetPropertyName(iParameterID);
    if (keyword.empty()) return qxcUnknownPropertyError;
    return WithServerOn(selector, [&]() -> int32_t {
        // The command's return code is itself the value: zero or more is data, a negative is an
        // error. Level 2 goes out as " 2".
        const int32_t value = Command("GetParameterValue", {strParameterSetName, SignReserving(iIndex), keyword});
        if (value < 0) return value;
        const int32_t index = FindObject(selector, qxcParameterSet, strParameterSetName);
        if (index < 1) return index;
        ParameterType& set = m_db[static_cast<std::size_t>(selector)].Parameters[static_cast<std::size_t>(index)];
        // Level 0 counts as well, so the last valid subscript equals iNbIndices: with 3 it accepts
        // 0 to 3, and the vector must then hold 4 entries.
        if (iIndex < 0 || iIndex > set.iNbIndices || static_cast<std::size_t>(iIndex) >= set.Indices.size())
            throw AutomationError(kReadErrSubscript, "CQuorvantix.ReadParameterValue", "Subscript out of range");
        set.Indices[static_cast<std::size_t>(iIndex)].lParameter[static_cast<std::size_t>(iParameterID)] = value;
        return value;
    });
}

// Gives the value last stored by ReadParameterSet or ReadParameterValue for the database selected
// in the client; a level outside the cached range throws.
int32_t CQuorvantix::GetParameterValue(const std::string& strParameterSetName, int16_t iIndex, int16_t iParameterID) {
    if (CheckParameterID(iParameterID) != qxcOK) return qxcUnknownPropertyError;
    const int32_t index = FindObject(m_iOnOfflineDB, qxcParameterSet, strParameterSetName);
    if (index < 0) return index;
    const ParameterType& set = m_db[static_cast<std::size_t>(m_iOnOfflineDB)].Parameters[static_cast<std::size_t>(index)];
    if (iIndex < 0 || iIndex > set.iNbIndices || static_cast<std::size_t>(iIndex) >= set.Indices.size())
        throw AutomationError(kReadErrSubscript, "CQuorvantix.GetParameterValue", "Subscript out of range");
    return set.Indices[static_cast<std::size_t>(iIndex)].lParameter[static_cast<std::size_t>(iParameterID)];
}

// One query; the server must already be on the database meant.
int32_t CQuorvantix::ReadConfigurationValue(int16_t, const std::string& name, int16_t id) {
    const std::string keyword = ConfigurationPropertyName(id);
    if (keyword.empty()) return qxcUnknownPropertyError;
    const int32_t result = Command("GetProductConfigurationValue", {name, keyword});
    if (result != qxcOK) return result;
    const auto value = ParseReplyNumber(m_engine->GetResponseArg(1));
    if (!value) return protNonNumericErrorCode;
    if (id == qxcProductAngle) {
        // One turn is added to a negative angle, and the result is kept in thousandths of a
        // degree: -90 becomes 270 and is returned as 270000, 45.5 as 45500. This keeps such angles
        // apart from the negative codes on which ReadConfiguration stops.
        const double degrees = *value < 0 ? *value + 360.0 : *value;
        return ToInt32(degrees * 1000.0, "CQuorvantix.GetConfigurationValue");
    }
    return ToInt32(*value, "CQuorvantix.GetConfigurationValue");
}

int32_t CQuorvantix::GetConfigurationValue(const std::string& strConfigurationName, int16_t iParameterID) {
    // Tested ahead of WithServerOn, so an unknown id does not cause a switch of databases.
    if (ConfigurationPropertyName(iParameterID).empty()) return qxcUnknownPropertyError;
    const int16_t selector = m_iOnOfflineDB;
    return WithServerOn(selector, [&] { return ReadConfigurationValue(selector, strConfigurationName, iParameterID); });
}

int32_t CQuorvantix::ReadConfiguration(int16_t iOnOffline, const std::string& strConfigurationName) {
    const int32_t found = FindObject(iOnOffline, qxcConfiguration, strConfigurationName);
    if (found < 1) return found;
    return WithServerOn(iOnOffline, [&]() -> int32_t {
        // Values are stored one by one, so a failure midway leaves the earlier ids fresh and the
        // later ones as they were. The loop relies on the ids from qxcStartDelay to qxcStopTrigger
        // being consecutive.
        for (int16_t id = qxcStartDelay; id <= qxcStopTrigger; ++id) {
            const int32_t value = ReadConfigurationValue(iOnOffline, strConfigurationName, id);
            if (value < 0) return value;
            const int32_t index = FindObject(iOnOffline, qxcConfiguration, strConfigurationName);
            if (index < 1) return index;
            m_db[static_cast<std::size_t>(iOnOffline)].Configurations[static_cast<std::size_t>(index)]
                .lParameter[static_cast<std::size_t>(id)] = value;
        }
        return qxcOK;
    });
}

}  // namespace qx::client

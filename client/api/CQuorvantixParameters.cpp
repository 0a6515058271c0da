/*
 * Changes parameter sets, configurations and template adjustments on the server and mirrors some
 * of the changes in m_db. The value and link setters send the command first and update the cache
 * only after qxcOK, so the cache does not run ahead of the server. The create, delete and index
 * level methods only send; the records in m_db are not touched by them. Numbers go out as text
 * scaled by property, while the cache keeps the caller's integer.
 */
#include <cmath>
#include <cstdint>

#include "client/api/CQuorvantix.h"
#include "client/api/internal/KeywordTables.h"
#include "client/api/internal/ValueTexts.h"
#include "client/engine/AutomationError.h"
#include "client/engine/CEngine.h"

namespace qx::client {

namespace {

// Number given to AutomationError together with the text "Subscript out of range" by both value
// setters.
constexpr int32_t kErrIndexOutOfRange = 9;

}  // namespace

// An empty source name stands for the set called "Paper", so the command always carries a named
// source.
int32_t CQuorvantix::CreateParameterSet(const std::string& strParameterSetName, const std::string& strSourceParameterSetName) {
    return Command("CreateParameterSet",
                   {strParameterSetName, strSourceParameterSetName.empty() ? "Paper" : strSourceParameterSetName});
}

// Changes one property of one index level. Levels start at 0, unlike the object numbers, and run
// up to and including iNbIndices. An error after the command, whether a missing set or a missing
// level, does not undo the change on the server.
int32_t CQuorvantix::SetParameterValue(const std::string& strParameterSetName, int16_t iParameterIndex, int16_t iParameterID,
                                       int32_t lParameterValue) {
    // Guards the cast below: 70000 would otherwise wrap to 4464 and could name a wrong mode.
    // Outside the range the mode goes out as an empty text.
    const bool shortValue = lParameterValue >= INT16_MIN && lParameterValue <= INT16_MAX;
    const std::string value = iParameterID == qxcOperatingMode
                                  ? (shortValue ? OperatingModeName(static_cast<int16_t>(lParameterValue)) : std::string())
                              : iParameterID == qxcFPSCorrection || iParameterID == qxcGreyScale
                                  ? HundredthsText(lParameterValue)
                                  : IntegerText(lParameterValue);
    // A property without a keyword is refused here, before anything is sent.
    const std::string keyword = ParameterSetPropertyName(iParameterID);
    if (keyword.empty()) return qxcUnknownPropertyError;
    const int32_t result = Command("EditParameterSet", {strParameterSetName, IntegerText(iParameterIndex), keyword, value});
    if (result != qxcOK) return result;
    const int32_t index = FindObject(m_iOnOfflineDB, qxcParameterSet, strParameterSetName);
    if (index < 0) return index;
    ParameterType& set = m_db[static_cast<std::size_t>(m_iOnOfflineDB)].Parameters[static_cast<std::size_t>(index)];
    // The server has taken the value; a level the cache does not hold is the caller's error.
    if (iParameterIndex < 0 || iParameterIndex > set.iNbIndices || static_cast<std::size_t>(iParameterIndex) >= set.Indices.size())
        throw AutomationError(kErrIndexOutOfRange, "CQuorvantix.SetParameterValue", "Subscript out of range");
    // Stores the integer as passed in, not the scaled text that was sent.
    set.Indices[static_cast<std::size_t>(iParameterIndex)].lParameter[static_cast<std::size_t>(iParameterID)] = lParameterValue;
    return qxcOK;
}

int32_t CQuorvantix::DeleteParameterSet(const std::string& strParameterSetName) {
    return Command("DeleteParameterSet", {strParameterSetName});
}

// Links a template to a parameter set, both looked up in the current database's cache. If the set
// is missing there, its lookup code is returned after the server has already made the link, and
// the cached template keeps its old one.
int32_t CQuorvantix::SetTemplateParameterSet(const std::string& strTemplateName, const std::string& strParameterSetName) {
    const int32_t tplIndex = FindObject(m_iOnOfflineDB, qxcTemplate, strTemplateName);
    if (tplIndex < 0) return tplIndex;
    DBType& db = m_db[static_cast<std::size_t>(m_iOnOfflineDB)];
    // Nothing is sent when the cache already shows this link, so the result depends on the cache
    // being up to date. The comparison is case-sensitive.
    if (db.Templates[static_cast<std::size_t>(tplIndex)].strParameterSet == strParameterSetName) return qxcOK;
    const int32_t result = Command("SetParameterSet", {strTemplateName, strParameterSetName});
    if (result != qxcOK) return result;
    const int32_t index = FindObject(m_iOnOfflineDB, qxcParameterSet, strParameterSetName);
    if (index < 0) return index;
    TemplateType& tpl = db.Templates[static_cast<std::size_t>(tplIndex)];
    tpl.iParameterSetIdx = static_cast<int16_t>(index);
    tpl.strParameterSet = strParameterSetName;
    return qxcOK;
}

// Leaves the cached iNbIndices alone. SetParameterValue on a level above that number throws after
// sending, so the set has to be reread first.
int32_t CQuorvantix::CreateParameterIndex(const std::string& strParameterSetName, int16_t iSourceIndex) {
    return Command("AddIndexLevel", {strParameterSetName, IntegerText(iSourceIndex)});
}

int32_t CQuorvantix::GetParameterIndex(const std::string& strParameterSetName) {
    return Command("GetNumberIndexLevels", {strParameterSetName});
}

int32_t CQuorvantix::DeleteParameterIndex(const std::string& strParameterSetName) {
    return Command("DeleteIndexLevel", {strParameterSetName});
}

int32_t CQuorvantix::CreateConfiguration(const std::string& strConfigurationName) {
    return Command("CreateProductConfiguration", {strConfigurationName});
}

int32_t CQuorvantix::SetConfigurationValue(const std::string& strConfigurationName, int16_t iParameterID,
                                           int32_t lParameterValue) {
    // An unknown property goes out with an empty keyword, which the server refuses.
    const std::string keyword = ConfigurationPropertyName(iParameterID);
    // Only the product angle is sent in thousandths; the cache below still gets the unscaled
    // integer.
    const std::string value = iParameterID == qxcProductAngle ? ThousandthsText(lParameterValue) : IntegerText(lParameterValue);
    const int32_t result = Command("EditProductConfiguration", {strConfigurationName, keyword, value});
    if (result != qxcOK) return result;
    const int32_t index = FindObject(m_iOnOfflineDB, qxcConfiguration, strConfigurationName);
    if (index < 1) return index;
    ConfigurationType& configuration =
        m_db[static_cast<std::size_t>(m_iOnOfflineDB)].Configurations[static_cast<std::size_t>(index)];
    // Checked only after the server has accepted the value, so this exception means the cache has
    // no slot for the property, not that the command failed.
    if (iParameterID < 0 || static_cast<std::size_t>(iParameterID) >= configuration.lParameter.size())
        throw AutomationError(kErrIndexOutOfRange, "CQuorvantix.SetConfigurationValue", "Subscript out of range");
    configuration.lParameter[static_cast<std::size_t>(iParameterID)] = lParameterValue;
    return qxcOK;
}

int32_t CQuorvantix::DeleteConfiguration(const std::string& strConfigurationName) {
    return Command("DeleteProductConfiguration", {strConfigurationName});
}

// Works like SetTemplateParameterSet, with the same shortcut when the cached name already matches.
// Index and name are written together, because they describe one link.
int32_t CQuorvantix::SetTemplateConfiguration(const std::string& strTemplateName, const std::string& strConfigurationName) {
    const int32_t tplIndex = FindObject(m_iOnOfflineDB, qxcTemplate, strTemplateName);
    if (tplIndex < 0) return tplIndex;
    DBType& db = m_db[static_cast<std::size_t>(m_iOnOfflineDB)];
    if (db.Templates[static_cast<std::size_t>(tplIndex)].strConfiguration == strConfigurationName) return qxcOK;
    const int32_t result = Command("SetProductConfiguration", {strTemplateName, strConfigurationName});
    if (result != qxcOK) return result;
    const int32_t index = FindObject(m_iOnOfflineDB, qxcConfiguration, strConfigurationName);
    if (index < 0) return index;
    TemplateType& tpl = db.Templates[static_cast<std::size_t>(tplIndex)];
    tpl.iConfigurationIdx = static_cast<int16_t>(index);
    tpl.strConfiguration = strConfigurationName;
    return qxcOK;
}

// The server's numbers are ten-thousandths: 12500 becomes 1.25.
int32_t CQuorvantix::GetTemplateAdjust(const std::string& strTemplateName, double& dblX, double& dblY, double& dblAngle) {
    const int32_t result = Command("GetTemplateAdjust", {strTemplateName});
    // The reply keyword decides, not the result code, so the three outputs are assigned on every
    // return and are zero when no adjustment came back.
    if (m_engine->GetResponseArg(0) == "SendTemplateAdjust") {
        dblX = LeadingNumber(m_engine->GetResponseArg(1)) / 10000.0;
        dblY = LeadingNumber(m_engine->GetResponseArg(2)) / 10000.0;
        dblAngle = LeadingNumber(m_engine->GetResponseArg(3)) / 10000.0;
    } else {
        dblX = dblY = dblAngle = 0.0;
    }
    return result;
}

int32_t CQuorvantix::SetTemplateAdjust(const std::string& strTemplateName, double dblX, double dblY, double dblAngle) {
    constexpr const char* kSource = "CQuorvantix.SetTemplateAdjust";
    // All three texts are made before anything is sent.
    std::string x = AdjustText(dblX, kSource), y = AdjustText(dblY, kSource), angle = AdjustText(dblAngle, kSource);
    return Command("SetTemplateAdjust", {strTemplateName, std::move(x), std::move(y), std::move(angle)});
}

// A rotation about (dblRotX, dblRotY) and a shift, as the rotation about the origin and shift
// the server applies.
int32_t CQuorvantix::SetTemplateAdjustEx(const std::string& strTemplateName, double dblX, double dblY, double dblAngle,
                                         double dblRotX, double dblRotY) {
    constexpr const char* kSource = "CQuorvantix.SetTemplateAdjustEx";
    // Sine and cosine of the usual right angles are set exactly, because computing them from a
    // rounded pi leaves small remainders that the rotation centre would multiply. Other angles,
    // -180 and 270 among them, take the general branch.
    double s = 0.0, c = 1.0;
    if (dblAngle == -90.0) {
        s = -1.0, c = 0.0;
    } else if (dblAngle == 90.0) {
        s = 1.0, c = 0.0;
    } else if (dblAngle == 0.0) {
        s = 0.0, c = 1.0;
    } else if (dblAngle == 180.0) {
        s = 0.0, c = -1.0;
    } else {
        const double radians = dblAngle * 3.14159265358979 / 180.0;
        s = std::sin(radians);
        c = std::cos(radians);
    }
    // The shift is the wanted one plus the centre minus the rotated centre. With 90 degrees about
    // (10, 0) and no shift, x = 10 and y = -10: the server turns (10, 0) into (0, 10), and the
    // shift brings it back to (10, 0), so the centre stays put.
    const double x = (dblX + dblRotX) - c * dblRotX + s * dblRotY;
    const double y = (dblY + dblRotY) - s * dblRotX - c * dblRotY;
    std::string xText = AdjustText(x, kSource), yText = AdjustText(y, kSource), angle = AdjustText(dblAngle, kSource);
    return Command("SetTemplateAdjust", {strTemplateName, std::move(xText), std::move(yText), std::move(angle)});
}

}  // namespace qx::client

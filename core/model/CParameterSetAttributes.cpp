/*
 * Routes reads and writes by name: the set's own names come first, then the values of the
 * database's laser, and what remains goes to the parameter at the current level. "ActualIndex"
 * chooses that level, so it has to be set before parameter values are read or written. Some names
 * act as commands that resize the set, copy a level or renew identifiers. A write to an empty
 * level creates its parameter on demand.
 */
#include "core/model/CParameterSet.h"

#include "core/model/internal/LaserEntries.h"
#include "core/model/internal/ValueText.h"
#include "core/persist/Guid.h"

// The named values of a set: its own header values, the level bookkeeping, the
// laser's values, and everything else handed to the current level's parameter.

using namespace qx::model;

namespace {

// Values of the database's laser that a set answers, with the values used
// when the laser does not give them.
struct LaserValue {
    // The name under which the set answers.
    const char* attribute;
    // The laser entry looked up in the database.
    const char* key;
    // Chooses whether the entry is parsed and formatted as a float or as a whole number.
    bool isFloat;
    // Used when the entry is missing or its text does not parse.
    const char* fallback;
};

constexpr LaserValue kLaserValues[] = {
    {"DefaultQueueswitch", kLaserDefaultQueueswitch, true, "10"},
    {"MinLaserFrequency", kLaserMinFrequency, false, "10"},
    {"MaxLaserFrequency", kLaserMaxFrequency, false, "65000"},
    {"DefaultLaserFrequency", kLaserDefaultFrequency, false, "1000"},
    {"MinLaserPulseWidth", kLaserMinPulseWidth, false, "0"},
    {"MaxLaserPulseWidth", kLaserMaxPulseWidth, false, "0"},
};

// Parses a whole number within lowest and highest, both included. Null text fails, and out is
// written only on success.
bool ParseLevel(const char* text, int lowest, int highest, int& out)
{
    int32_t value = 0;
    if (text == nullptr || !qx::model::ParseInt(text, value) || value < lowest || value > highest)
        return false;
    out = value;
    return true;
}

}  // namespace

bool CParameterSet::GetLaserValue(std::string_view name, std::string& value) const
{
    for (const LaserValue& entry : kLaserValues) {
        if (name != entry.attribute)
            continue;
        // The fallback is set first and replaced only by an entry that parses. A maximum frequency
        // entry that is not a number thus still gives "65000". The result true says only that the
        // name is in the table, not that the laser supplied the value.
        value = entry.fallback;
        if (std::optional<std::string> text = GetLaserEntry(GetDatabase(), entry.key)) {
            float f = 0;
            int32_t i = 0;
            if (entry.isFloat && ParseFloat(*text, f))
                value = FormatFloat(f);
            else if (!entry.isFloat && qx::model::ParseInt(*text, i))
                value = FormatInt(i);
        }
        return true;
    }
    return false;
}

bool CParameterSet::GetAttribute(std::string_view name, std::string& value) const
{
    if (name == "ActualIndex") {
        value = FormatInt(m_iActualIndex);
    } else if (name == "MaxUsedIndex") {
        value = FormatInt(GetCount());
    } else if (name == "Comment") {
        value = m_comment;
    } else if (name == "LaserType") {
        value = m_laserType;
    } else if (name == "UUID") {
        if (!HasUuid())
            return false;
        value = GetUuid();
    } else if (name == "PARAMETER_UUID") {
        const PParameter* parameter = GetParameter(m_iActualIndex);
        // An empty level and a parameter without an identifier both count as having no value.
        if (parameter == nullptr || !parameter->HasUuid())
            return false;
        value = parameter->GetUuid();
    } else if (name == "ElementType") {
        value = m_parameterClass;
    } else if (name == "MaxIndex") {
        value = FormatInt(GetHighestIndex());
    } else if (name == "ManualMode") {
        value.assign(1, m_bManualMode ? '1' : '0');
    } else if (name == "NEW_UUID" || name == "AddIndexCopy") {
        // These two names are commands that can only be written. They are caught here so that they
        // do not fall through to the current parameter.
        return false;
    } else if (GetLaserValue(name, value)) {
        return true;
    } else {
        const PParameter* parameter = GetParameter(m_iActualIndex);
        return parameter != nullptr && parameter->GetAttribute(name, value);
    }
    return true;
}

bool CParameterSet::SetAttribute(std::string_view name, const char* text)
{
    int number = 0;
    if (name == "ActualIndex") {
        // The level may lie beyond GetCount(). Reads of parameter values then fail, and the first
        // accepted write creates the level.
        if (!ParseLevel(text, 1, kMaxLevels, number))
            return false;
        m_iActualIndex = number;
        return true;
    }
    if (name == "MaxUsedIndex")
        return ParseLevel(text, 0, kMaxLevels - 1, number) && ResizeTo(number);
    if (name == "AddIndexCopy")
        return ParseLevel(text, 1, kMaxLevels, number) && AddLevelCopy(number);
    if (name == "Comment" || name == "LaserType") {
        std::string value = text ? text : "";
        if (value.size() > kMaxText)
            return false;
        (name == "Comment" ? m_comment : m_laserType) = std::move(value);
        return true;
    }
    if (name == "UUID")
        return CSubject::SetAttribute(name, text);
    if (name == "NEW_UUID") {
        RenewUuids(text);
        return true;
    }
    if (name == "PARAMETER_UUID") {
        if (PParameter* parameter = GetParameter(m_iActualIndex)) {
            parameter->SetUuid(text);
            return true;
        }
        // The level is empty, so a default parameter is made to carry the identifier; SetParameter
        // fills any gap below it with empty slots.
        std::unique_ptr<PParameter> parameter = NewParameter();
        if (!parameter)
            return false;
        parameter->SetUuid(text);
        return SetParameter(std::move(parameter), m_iActualIndex);
    }
    if (name == "ManualMode") {
        SetManualMode(text == nullptr || std::string_view(text) != "0");
        return true;
    }
    std::string readOnly;
    // GetLaserValue serves here only as a test of the name; the text it delivers is not used.
    // Laser values belong to the database and cannot be written through the set.
    if (name == "ElementType" || name == "MaxIndex" || GetLaserValue(name, readOnly))
        return false;
    if (name == "PulseWidth" && text != nullptr) {
        // A laser with pulse-width limits takes only values between them.
        std::string low;
        std::string high;
        int32_t min = 0, max = 0, value = 0;
        GetLaserValue("MinLaserPulseWidth", low);
        GetLaserValue("MaxLaserPulseWidth", high);
        // Both limits must be nonzero for the check to apply; the fallback "0" therefore means no
        // limit. With limits 4 and 200, "200" passes on to the parameter and "250" is refused.
        if (qx::model::ParseInt(low, min) && qx::model::ParseInt(high, max) && min != 0 && max != 0) {
            if (!qx::model::ParseInt(text, value) || value < min || value > max)
                return false;
        }
    }
    return SetCurrentValue(name, text);
}

bool CParameterSet::SetCurrentValue(std::string_view name, const char* text)
{
    if (PParameter* parameter = GetParameter(m_iActualIndex))
        return parameter->SetAttribute(name, text);
    // Missing: a new parameter takes the value and is stored only if it did.
    std::unique_ptr<PParameter> parameter = NewParameter();
    // With one level and ActualIndex 3, an accepted value creates level 3 and leaves level 2
    // empty. A refused value leaves the count at 1, because the new parameter is dropped before it
    // is stored.
    if (!parameter || !parameter->SetAttribute(name, text))
        return false;
    return SetParameter(std::move(parameter), m_iActualIndex);
}

bool CParameterSet::ResizeTo(int count)
{
    if (count < 0 || count > kMaxLevels)
        return false;
    const int old = GetCount();
    if (count < old) {
        // Shrinking destroys the parameters above count; m_iActualIndex is not moved and may then
        // point past the end.
        m_parameters.resize(count);
        return true;
    }
    // Growing adds default parameters, not empty slots: from 2 to 4, levels 3 and 4 are created.
    // Empty slots at or below the old count stay empty.
    for (int level = old + 1; level <= count; ++level) {
        std::unique_ptr<PParameter> parameter = NewParameter();
        if (!parameter) {
            // Takes back the levels added so far, so a failed growth leaves the old count.
            m_parameters.resize(old);
            return false;
        }
        SetParameter(std::move(parameter), level);
    }
    return true;
}

bool CParameterSet::AddLevelCopy(int level)
{
    const PParameter* source = GetParameter(level);
    // An empty or absent level has nothing to copy, and a full set has no room for another.
    if (source == nullptr || GetCount() >= kMaxLevels)
        return false;
    // The copy goes to the end: with 3 levels, copying level 1 creates level 4, and SetParameter
    // gives it index 3.
    return SetParameter(source->Clone(), GetCount() + 1);
}

// The given identifier applies to the set alone, and null or empty text makes a new one for it.
// The parameters get new identifiers of their own in either case, so none of them shares the
// set's.
void CParameterSet::RenewUuids(const char* setUuid)
{
    if (setUuid != nullptr && *setUuid != '\0')
        SetUuid(setUuid);
    else
        SetUuid(NewGuidId());
    for (const auto& parameter : m_parameters) {
        if (parameter)
            parameter->SetUuid(NewGuidId());
    }
}

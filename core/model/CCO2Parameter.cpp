/*
 * Adds one integer percentage to the pulsed-laser parameter and makes it reachable by name. The
 * attribute overrides handle that one name themselves and pass other names to CNdYAGParameter,
 * whose values and rules stay in force. Checking and setting text share one parser, so a text that
 * passes the check is also one that can be set.
 */
#include "core/model/CCO2Parameter.h"

#include "core/model/internal/ValueText.h"

namespace {

constexpr const char* kPowerScale = "PowerScale";

std::unique_ptr<PPersistent> MakeCO2Parameter(CPerDatabase* database)
{
    return std::make_unique<CCO2Parameter>(database);
}

const char* const g_co2ParameterRegistered = PPersistent::RegisterClass(CCO2Parameter::kClassName, &MakeCO2Parameter);

bool ParsePowerScale(std::string_view text, int32_t& out)
{
    // Parsed into a local first, so a refused text such as "101" leaves out untouched;
    // SetOwnAttribute relies on this when it passes the member itself.
    int32_t value = 0;
    if (!qx::model::ParseInt(text, value) || value < 0 || value > 100)
        return false;
    out = value;
    return true;
}

}  // namespace

CCO2Parameter::CCO2Parameter(CPerDatabase* database, int, int) : CNdYAGParameter(database)
{
    (void)g_co2ParameterRegistered;
}

bool CCO2Parameter::SetValue30(int value)
{
    if (value < 0 || value > 100)
        return false;
    m_iPowerScale = value;
    return true;
}

std::unique_ptr<PParameter> CCO2Parameter::NewOfSameClass() const
{
    return std::make_unique<CCO2Parameter>(GetDatabase());
}

std::vector<std::string> CCO2Parameter::GetOwnNames() const
{
    std::vector<std::string> names = CNdYAGParameter::GetOwnNames();
    names.emplace_back(kPowerScale);
    return names;
}

int CCO2Parameter::CheckOwnValue(std::string_view name, std::string_view value) const
{
    if (name == kPowerScale) {
        // The parser needs somewhere to write; a throwaway value keeps this check from changing
        // the object.
        int32_t scratch = 0;
        return ParsePowerScale(value, scratch) ? kValid : kOutOfRange;
    }
    return CNdYAGParameter::CheckOwnValue(name, value);
}

bool CCO2Parameter::GetOwnAttribute(std::string_view name, std::string& value) const
{
    if (name == kPowerScale) {
        value = qx::model::FormatInt(m_iPowerScale);
        return true;
    }
    return CNdYAGParameter::GetOwnAttribute(name, value);
}

bool CCO2Parameter::SetOwnAttribute(std::string_view name, std::string_view value)
{
    if (name == kPowerScale)
        return ParsePowerScale(value, m_iPowerScale);
    return CNdYAGParameter::SetOwnAttribute(name, value);
}

/*
 * Adds one value of its own, "ValueKind", to the simple laser parameter and seeds new objects from
 * the database's laser entries. The typed setters turn numbers into text and go through
 * SetAttribute, so the range checks for text input apply to them too. The own-name methods at the
 * end answer for "ValueKind" and reject other names.
 */
#include "core/model/CNdYAGParameter.h"

#include "core/model/internal/LaserEntries.h"
#include "core/model/internal/ValueText.h"

#include <cmath>

namespace {

constexpr const char* kValueKind = "ValueKind";

std::unique_ptr<PPersistent> MakeNdYAGParameter(CPerDatabase* database)
{
    return std::make_unique<CNdYAGParameter>(database);
}

// Registered during static initialisation, so that the class can be created by its name.
const char* const g_ndYagParameterRegistered =
    PPersistent::RegisterClass(CNdYAGParameter::kClassName, &MakeNdYAGParameter);

// Accepts 0 to kKindAll; "4" is taken, "5" and "-1" are refused. out is written only on success.
bool ParseValueKind(std::string_view text, int32_t& out)
{
    int32_t value = 0;
    if (!qx::model::ParseInt(text, value) || value < 0 || value > CNdYAGParameter::kKindAll)
        return false;
    out = value;
    return true;
}

}  // namespace

CNdYAGParameter::CNdYAGParameter(CPerDatabase* database) : CSimpleParameter(database)
{
    (void)g_ndYagParameterRegistered;
    using namespace qx::model;
    // Defaults of the database's laser; an entry the record could not hold is skipped.
    static constexpr std::pair<const char*, const char*> kDefaults[] = {
        {kLaserDefaultFrequency, "LaserFrequency"},
        {kLaserDefaultQueueswitch, "Queueswitch"},
        {kLaserDefaultPulseWidth, "PulseWidth"},
    };
    // Runs in the constructor body, when the base part and the members already have their initial
    // values for these entries to override.
    for (const auto& [key, attribute] : kDefaults) {
        if (std::optional<std::string> text = GetLaserEntry(database, key))
            SetAttribute(attribute, text->c_str());
    }
}

bool CNdYAGParameter::SetPulseFrequency(float hertz)
{
    return std::isfinite(hertz) && SetAttribute("LaserFrequency", qx::model::FormatFloat(hertz).c_str());
}

bool CNdYAGParameter::SetMarkingIntensity(float percent)
{
    return std::isfinite(percent) && SetAttribute("MarkingIntensity", qx::model::FormatFloat(percent).c_str());
}

bool CNdYAGParameter::SetMarkSpeed(double millimetresPerSecond)
{
    // The bound comes before the cast because converting a NaN or a double too large for int64_t
    // is undefined. The narrower range of the record is left to SetAttribute. 2.5 becomes 3 and
    // -2.5 becomes -3.
    if (!std::isfinite(millimetresPerSecond) || std::fabs(millimetresPerSecond) > 1e9)
        return false;
    const auto speed = static_cast<int64_t>(std::round(millimetresPerSecond));
    return SetAttribute("vMark", qx::model::FormatInt(speed).c_str());
}

void CNdYAGParameter::SetValueKind(int kind)
{
    if (kind >= kKindNone && kind <= kKindAll)
        m_iValueKind = kind;
}

std::unique_ptr<PParameter> CNdYAGParameter::NewOfSameClass() const
{
    // Goes through the constructor, so the new object starts with the laser defaults of the same
    // database, not with this object's values.
    return std::make_unique<CNdYAGParameter>(GetDatabase());
}

std::vector<std::string> CNdYAGParameter::GetOwnNames() const
{
    return {kValueKind};
}

int CNdYAGParameter::CheckOwnValue(std::string_view name, std::string_view value) const
{
    if (name == kValueKind) {
        // A check must not alter the object, so the parsed number is thrown away.
        int32_t scratch = 0;
        return ParseValueKind(value, scratch) ? kValid : kOutOfRange;
    }
    return kUnknownName;
}

bool CNdYAGParameter::GetOwnAttribute(std::string_view name, std::string& value) const
{
    if (name != kValueKind)
        return false;
    value = qx::model::FormatInt(m_iValueKind);
    return true;
}

bool CNdYAGParameter::SetOwnAttribute(std::string_view name, std::string_view value)
{
    // Parsing straight into the member is fine here, as ParseValueKind leaves it alone when it
    // refuses the text.
    return name == kValueKind && ParseValueKind(value, m_iValueKind);
}

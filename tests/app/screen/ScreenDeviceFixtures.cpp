/*
 * Builds parameters whose attribute answers a test can script, while names without a script go to
 * the real parameter class.
 */
#include "tests/app/screen/ScreenDeviceFixtures.h"

namespace qx::test {

bool ScriptedParameter::GetAttribute(std::string_view name, std::string& value) const
{
    auto it = answers.find(std::string(name));
    if (it == answers.end())
        return CNdYAGParameter::GetAttribute(name, value);
    // An entry without a text reports failure and leaves value untouched, which differs from a
    // name with no entry at all.
    if (!it->second)
        return false;
    value = *it->second;
    return true;
}

std::unique_ptr<ScriptedParameter> MakeParameter(int lineWidth, std::optional<std::string> minVector,
                                                 std::optional<std::string> maxVector)
{
    auto parameter = std::make_unique<ScriptedParameter>();
    const std::string width = std::to_string(lineWidth);
    parameter->SetAttribute("LineWidth", width.c_str());
    parameter->answers["MinVector"] = std::move(minVector);
    parameter->answers["MaxVector"] = std::move(maxVector);
    return parameter;
}

}  // namespace qx::test

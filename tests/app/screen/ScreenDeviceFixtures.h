#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/model/CNdYAGParameter.h"
#include "core/model/CParameterSet.h"

namespace qx::test {

// A parameter whose "MinVector" and "MaxVector" answer given texts, or nothing.
class ScriptedParameter : public CNdYAGParameter {
public:
    std::map<std::string, std::optional<std::string>> answers;
    bool GetAttribute(std::string_view name, std::string& value) const override;
};

// A parameter of that line width (µm) with those vector limits (µm).
std::unique_ptr<ScriptedParameter> MakeParameter(int lineWidth, std::optional<std::string> minVector = "0",
                                                 std::optional<std::string> maxVector = "999999");

}  // namespace qx::test

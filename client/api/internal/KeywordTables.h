#pragma once
#include <cstdint>
#include <string>

namespace qx::client {

// The fixed tables between enumeration values and the keywords of the remote protocol and the
// XML views. Keywords compare exactly; a value without a keyword gives "", a text without a
// value the table's own not-found result.
std::string ConnectionTypeName(int16_t value);
int16_t ConnectionTypeIndex(const std::string& keyword);  // not found: qxcDatabaseNotFound
std::string ObjectTypeName(int16_t value);
int16_t ObjectTypeIndex(const std::string& keyword);  // not found: qxcUnknownObjectType
std::string VarTypeName(int16_t value);
int16_t VarTypeIndex(const std::string& keyword);  // not found: 0
std::string UnitName(int16_t value);
int16_t UnitIndex(const std::string& keyword);  // not found: qxcTypeError
std::string ParameterSetPropertyName(int16_t value);
int16_t ParameterSetPropertyIndex(const std::string& keyword);  // not found: qxcUnknownPropertyError
std::string ConfigurationPropertyName(int16_t value);
int16_t ConfigurationPropertyIndex(const std::string& keyword);  // not found: qxcUnknownPropertyError
std::string LayerSettingName(int16_t value);
int16_t LayerSettingIndex(const std::string& keyword);  // not found: qxcUnknownPropertyError
std::string TriggerModeName(int16_t value);
int16_t TriggerModeIndex(const std::string& keyword);  // not found: qxcUnknownPropertyError
std::string EncoderDirectionName(int16_t value);
int16_t EncoderDirectionIndex(const std::string& keyword);  // not found: qxcUnknownPropertyError
std::string OperatingModeName(int16_t value);
int16_t OperatingModeIndex(const std::string& keyword);  // not found: qxcUnknownPropertyError

}  // namespace qx::client

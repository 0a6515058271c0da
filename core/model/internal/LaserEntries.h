#pragma once
#include <optional>
#include <string>
#include <string_view>

class CPerDatabase;

// The database's laser description: category "Laser", a text entry per key of
// the laser's component file.
namespace qx::model {

inline constexpr const char* kLaserCategory = "Laser";
inline constexpr const char* kLaserName = "NAME";
inline constexpr const char* kLaserDefaultFrequency = "DEFAULT_LASER_FREQUENCY";
inline constexpr const char* kLaserMinFrequency = "MINIMUM_LASER_FREQUENCY";
inline constexpr const char* kLaserMaxFrequency = "MAXIMUM_LASER_FREQUENCY";
inline constexpr const char* kLaserDefaultQueueswitch = "DEFAULT_QUEUESWITCH";
inline constexpr const char* kLaserDefaultPulseWidth = "DEFAULT_PULSE_WIDTH";
inline constexpr const char* kLaserMinPulseWidth = "MINIMUM_LASER_PULSE_WIDTH";
inline constexpr const char* kLaserMaxPulseWidth = "MAXIMUM_LASER_PULSE_WIDTH";

// The text of ("Laser", key) without surrounding ASCII white space (component
// files keep the blank after ':' and a carriage return); none without a
// database, without the entry, or when the entry is no text.
std::optional<std::string> GetLaserEntry(const CPerDatabase* database, std::string_view key);

}  // namespace qx::model

/*
 * Translates between enumeration values and keywords by linear search through small constant
 * tables. Each public function merely picks a table, and in the keyword direction also the code
 * for "not found"; NameOf and IndexOf do the work. The tables are fixed at compile time and
 * private to the file, so the functions share no changing state and may be called in any order.
 * Supporting a new keyword means adding one row, which serves both directions.
 */
#include "client/api/internal/KeywordTables.h"

#include <span>
#include <string_view>

#include "client/api/QuorvantixTypes.h"

namespace qx::client {

namespace {

// The keyword views a literal, so the tables hold no allocated strings.
struct Pair {
    int16_t value;
    std::string_view keyword;
};

// Returns a copy of the keyword in the first row with this value.
std::string NameOf(std::span<const Pair> table, int16_t value) {
    for (const Pair& pair : table)
        if (pair.value == value) return std::string(pair.keyword);
    // The empty result is no keyword in any table, so passing it back to the matching Index
    // function gives that table's not-found code.
    return {};
}

// The first row from the top wins, so a keyword listed twice reads as its first value.
int16_t IndexOf(std::span<const Pair> table, const std::string& keyword, int32_t notFound) {
    // Case counts: "Queueswitch" is found in the parameter table, "QueueSwitch" is not.
    for (const Pair& pair : table)
        if (pair.keyword == keyword) return pair.value;
    // The code arrives as 32 bits and is cut to 16 here, so a not-found code has to fit int16_t to
    // reach the caller unchanged.
    return static_cast<int16_t>(notFound);
}

// These words also select a database, which is why an unknown one is reported as
// qxcDatabaseNotFound.
constexpr Pair kConnectionTypes[] = {{qxcOnline, "online"}, {qxcOffline, "offline"}, {qxcActual, "actual"}};

// The keyword for a parameter set is just "parameter".
constexpr Pair kObjectTypes[] = {{qxcTemplate, "template"},
                                 {qxcFont, "font"},
                                 {qxcLogo, "logo"},
                                 {qxcParameterSet, "parameter"},
                                 {qxcConfiguration, "configuration"}};

// An unknown type word gives 0 and not an error code; ParseVarList stores that 0 and reads on.
constexpr Pair kVarTypes[] = {
    {qxcSerialType, "Serial"}, {qxcPromptType, "Prompt"}, {qxcDateType, "DateOffset"}, {qxcTimeType, "TimeOffset"}};

// Weeks have no keyword of their own: they are written as days and "days" reads as days.
constexpr Pair kUnits[] = {{qxcDaysUnit, "days"},   {qxcWeeksUnit, "days"}, {qxcMonthsUnit, "months"},
                           {qxcYearsUnit, "years"}, {qxcSecondsUnit, "sec"}, {qxcMinutesUnit, "min"},
                           {qxcHoursUnit, "hours"}};

// The spelling is irregular, with a small first letter in "vMark" and "vJump" and a small s in
// "Queueswitch". Tidying it would stop those keywords from matching.
constexpr Pair kParameterSetProperties[] = {
    {qxcVMark, "vMark"},
    {qxcVJump, "vJump"},
    {qxcJumpDelay, "JumpDelay"},
    {qxcMarkDelay, "MarkDelay"},
    {qxcStrokeDelay, "StrokeDelay"},
    {qxcLaserOnDelay, "LaserOnDelay"},
    {qxcLaserOffDelay, "LaserOffDelay"},
    {qxcLaserFrequency, "LaserFrequency"},
    {qxcMarkingIntensity, "MarkingIntensity"},
    {qxcLineWidth, "LineWidth"},
    {qxcLineOverlap, "LineOverlap"},
    {qxcQueueSwitch, "Queueswitch"},
    {qxcOperatingMode, "OperatingMode"},
    {qxcFPSCorrection, "FPSCorrection"},
    {qxcMinVector, "MinVector"},
    {qxcMaxVector, "MaxVector"},
    {qxcGreyScale, "GreyScale"},
};

// Several keywords are much shorter than the constants, such as "Mode" for qxcProductMovement and
// "MarksU" for qxcEncoderPulsesPerRotation, so a keyword cannot be derived from the constant's
// name.
constexpr Pair kConfigurationProperties[] = {
    {qxcStartDelay, "StartDelay"},
    {qxcLockDelay, "LockDelay"},
    {qxcStopDelay, "StopDelay"},
    {qxcStartDist, "StartDist"},
    {qxcLockDist, "LockDist"},
    {qxcStopDist, "StopDist"},
    {qxcProductMovement, "Mode"},
    {qxcProductAngle, "Angle"},
    {qxcProductSpeed, "Speed"},
    {qxcEncoderPulsesPerRotation, "MarksU"},
    {qxcEncoderDistancePerRotation, "DistU"},
    {qxcEncoderRotationDirection, "Rotation"},
    {qxcStartTrigger, "StartTrigger"},
    {qxcConsTrigger, "ConsTrigger"},
    {qxcStopTrigger, "StopTrigger"},
};

// Words such as "Name" and "Delay" have a meaning only within this table; the caller must already
// know that it is dealing with a layer.
constexpr Pair kLayerSettings[] = {
    {qxcLayerName, "Name"},
    {qxcLayerRepeat, "Repeat"},
    {qxcLayerDelay, "Delay"},
    {qxcLayerStartScript, "StartScript"},
    {qxcLayerEndScript, "EndScript"},
    {qxcLayerVSeq, "VSeq"},
    {qxcLayerMSeq, "MSeq"},
    {qxcLayerVisible, "Visible"},
    {qxcLayerPrint, "Print"},
    {qxcLayerColor, "Color"},
    {qxcLayerTransparency, "Transparency"},
    {qxcLayerActive, "Active"},
    {qxcLayerLocked, "Locked"},
    {qxcLayerDefaultIndex, "DefaultIndex"},
};

// "none" is listed here and among the encoder directions, so the word alone does not tell which
// table applies.
constexpr Pair kTriggerModes[] = {
    {qxcTriggerModeNone, "none"},           {qxcTriggerModeAuto, "auto"},
    {qxcTriggerMode1Raise, "trigger1raise"}, {qxcTriggerMode1Fall, "trigger1fall"},
    {qxcTriggerMode2Raise, "trigger2raise"}, {qxcTriggerMode2Fall, "trigger2fall"},
    {qxcTriggerMode3Raise, "trigger3raise"}, {qxcTriggerMode3Fall, "trigger3fall"},
    {qxcTriggerModeProgram, "program"},
};

constexpr Pair kEncoderDirections[] = {{qxcEncoderNone, "none"}, {qxcEncoderLeft, "left"}, {qxcEncoderRight, "right"}};

// MapResponse also reads this table, for a ParameterValue reply whose field is not a number.
constexpr Pair kOperatingModes[] = {{qxcCWMode, "c"}, {qxcPulseMode, "q"}};

}  // namespace

// For each pair below, a listed value turned into its keyword and back gives the same value, with
// one exception: qxcWeeksUnit returns as qxcDaysUnit.
std::string ConnectionTypeName(int16_t value) { return NameOf(kConnectionTypes, value); }
int16_t ConnectionTypeIndex(const std::string& keyword) { return IndexOf(kConnectionTypes, keyword, qxcDatabaseNotFound); }
std::string ObjectTypeName(int16_t value) { return NameOf(kObjectTypes, value); }
int16_t ObjectTypeIndex(const std::string& keyword) { return IndexOf(kObjectTypes, keyword, qxcUnknownObjectType); }
std::string VarTypeName(int16_t value) { return NameOf(kVarTypes, value); }
int16_t VarTypeIndex(const std::string& keyword) { return IndexOf(kVarTypes, keyword, 0); }
// Only the unit word is translated; an amount given in weeks is not converted to days here.
std::string UnitName(int16_t value) { return NameOf(kUnits, value); }
int16_t UnitIndex(const std::string& keyword) { return IndexOf(kUnits, keyword, qxcTypeError); }
std::string ParameterSetPropertyName(int16_t value) { return NameOf(kParameterSetProperties, value); }
int16_t ParameterSetPropertyIndex(const std::string& keyword) {
    return IndexOf(kParameterSetProperties, keyword, qxcUnknownPropertyError);
}
std::string ConfigurationPropertyName(int16_t value) { return NameOf(kConfigurationProperties, value); }
int16_t ConfigurationPropertyIndex(const std::string& keyword) {
    return IndexOf(kConfigurationProperties, keyword, qxcUnknownPropertyError);
}
std::string LayerSettingName(int16_t value) { return NameOf(kLayerSettings, value); }
int16_t LayerSettingIndex(const std::string& keyword) { return IndexOf(kLayerSettings, keyword, qxcUnknownPropertyError); }
std::string TriggerModeName(int16_t value) { return NameOf(kTriggerModes, value); }
int16_t TriggerModeIndex(const std::string& keyword) { return IndexOf(kTriggerModes, keyword, qxcUnknownPropertyError); }
std::string EncoderDirectionName(int16_t value) { return NameOf(kEncoderDirections, value); }
int16_t EncoderDirectionIndex(const std::string& keyword) {
    return IndexOf(kEncoderDirections, keyword, qxcUnknownPropertyError);
}
std::string OperatingModeName(int16_t value) { return NameOf(kOperatingModes, value); }
int16_t OperatingModeIndex(const std::string& keyword) { return IndexOf(kOperatingModes, keyword, qxcUnknownPropertyError); }

}  // namespace qx::client

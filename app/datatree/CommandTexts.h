#pragma once
#include <optional>
#include <string>
#include <string_view>

// The one-value command documents: a fixed head, the value and a fixed tail,
//   <?xml version="1.0" encoding="UTF-8"?>\n<Commands>{separator}<Command Action="modify"
//   Location="{location}">\n<{element}>{value}</{element}>\n</Command>\n</Commands>
// The separators differ from document to document and are part of the texts.

namespace qx {

inline constexpr char kSeparatorA[] = "\n      ";
inline constexpr char kSeparatorB[] = "\n     ";
inline constexpr char kSeparatorC[] = "      \n ";
inline constexpr char kSeparatorD[] = "\n             ";

struct OneValueDocument {
    const char* location;   // a "Laser[1]" path; an attribute ends in "/@name"
    const char* separator;  // one of kSeparatorA..D
};

namespace valuedoc {
extern const OneValueDocument kSafetyCircuitState;
extern const OneValueDocument kSystemState;
extern const OneValueDocument kClock;
extern const OneValueDocument kAbsoluteOperatingHours;
extern const OneValueDocument kMarkingTimeLaser;
extern const OneValueDocument kVectorChannelStatus;
extern const OneValueDocument kVectorChannelPilotStatus;
extern const OneValueDocument kMove;
extern const OneValueDocument kDST;
}  // namespace valuedoc

// The element of a document: the location's last step without "@".
std::string_view ValueElementName(const OneValueDocument& document);

// Head + value + tail. '&', '<' and '>' in the value are escaped: values such as the
// clock text come from the controller and must not add markup. The fixed names of
// the tables below hold none of them, so their documents are unchanged.
std::string MakeValueDocument(const OneValueDocument& document, std::string_view value);

// Laser state numbers 0..26 and their names; 21, 24 and 26 share "LaserStatusUnknown".
inline constexpr int kSystemStateCount = 27;
// Null outside 0..26.
const char* SystemStateName(int state);
// None outside 0..26.
std::optional<std::string> MakeSystemStateDocument(int state);

// The daylight-saving document: "true" only for exactly "true", "false" otherwise
// (also for null).
std::string MakeDstDocument(const char* value);

// Value words of the other documents; null outside their ranges.
const char* SafetyCircuitStateName(int state);  // 0 "Normal", 1 "NotAvailable", 2 "EmergencyStop"
const char* GalvoMoveStateName(int state);      // 0 "Inhibit" .. 3 "MoveDone"
const char* VectorChannelStateName(bool busy);  // "Ready" / "Busy"

}  // namespace qx

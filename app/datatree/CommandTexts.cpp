/*
 * Builds small "modify" documents by joining strings, without an XML tree. A descriptor supplies
 * the path and the separator, the element name is cut from the path, and the value is escaped and
 * placed between the tags. State numbers are first turned into words through fixed tables. The
 * only shared data are constants, so the functions need no lock.
 */
#include "app/datatree/CommandTexts.h"

#include "app/datatree/LaserPaths.h"

namespace qx {

namespace valuedoc {
using namespace qx::treepath;
// The header's extern declarations give these constants external linkage; a const object at
// namespace scope is otherwise local to its source file. Each separator is part of the text sent,
// so swapping one changes the document.
const OneValueDocument kSafetyCircuitState{laser1::kOperationIOStatusSafetyCircuitState, kSeparatorA};
const OneValueDocument kSystemState{laser1::kOperationSystemState, kSeparatorB};
const OneValueDocument kClock{laser1::kOperationClock, kSeparatorB};
const OneValueDocument kAbsoluteOperatingHours{laser1::kOperationAbsoluteOperatingHours, kSeparatorB};
const OneValueDocument kMarkingTimeLaser{laser1::kOperationMarkingTimeLaser, kSeparatorC};
const OneValueDocument kVectorChannelStatus{laser1::kOperationVectorChannelStatus, kSeparatorC};
const OneValueDocument kVectorChannelPilotStatus{laser1::kOperationVectorChannelPilotStatus, kSeparatorC};
const OneValueDocument kMove{laser1::kOperationGalvoOperationAttrMove, kSeparatorC};
const OneValueDocument kDST{laser1::kOperationDST, kSeparatorD};
}  // namespace valuedoc

namespace {

// The position is the state number, so entries must not be reordered or dropped. One entry too
// many fails to compile, but one too few leaves a null at the end, and the last state would then
// yield no document.
const char* const kStateNames[kSystemStateCount] = {
    "LaserStatusInitialize",
    "LaserStatusKeySwitchOpen",
    "LaserStatusStartUp",
    "LaserStatusReady",
    "LaserStatusPrepareForMarking",
    "LaserStatusWaitForTrigger",
    "LaserStatusWaitForTriggerDelay",
    "LaserStatusMarking",
    "LaserStatusWaitForPause",
    "LaserStatusPause",
    "LaserStatusStandby",
    "LaserStatusBleeding",
    "LaserStatusInterlockOpen",
    "LaserStatusProtectedServiceMode",
    "LaserStatusServiceMode",
    "LaserStatusFatalError",
    "LaserStatusError1",
    "LaserStatusError2",
    "LaserStatusServiceLaserStartUp",
    "LaserStatusTimeoutInterlock",
    "LaserStatusTimeoutRelease",
    "LaserStatusUnknown",
    "LaserStatusShutdown",
    "LaserStatusConfigMode",
    "LaserStatusUnknown",
    "LaserStatusShutterlockOpen",
    "LaserStatusUnknown",
};

// The look-ups below test against the literal bounds 3 and 4; a word added here is reachable only
// when its bound grows too.
const char* const kSafetyNames[] = {"Normal", "NotAvailable", "EmergencyStop"};
const char* const kMoveNames[] = {"Inhibit", "ReadyToMove", "Busy", "MoveDone"};

// Quotes stay as they are, which XML allows in element text. The result is therefore not meant for
// attribute values.
void AppendEscaped(std::string& out, std::string_view value)
{
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
}

}  // namespace

std::string_view ValueElementName(const OneValueDocument& document)
{
    std::string_view location = document.location;
    // The step starts after the last slash: "a/b/@Move" gives "@Move" and then "Move". Without a
    // slash, rfind returns npos, adding 1 wraps to 0, and the whole path is the name.
    std::string_view name = location.substr(location.rfind('/') + 1);
    if (!name.empty() && name.front() == '@')
        name.remove_prefix(1);
    return name;
}

// Only the value is escaped. The path goes into a double-quoted attribute as it stands, so a
// descriptor's location must not hold a double quote, '&' or '<'.
std::string MakeValueDocument(const OneValueDocument& document, std::string_view value)
{
    const std::string_view element = ValueElementName(document);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Commands>";
    out += document.separator;
    out += "<Command Action=\"modify\" Location=\"";
    out += document.location;
    out += "\">\n<";
    out += element;
    out += ">";
    AppendEscaped(out, value);
    out += "</";
    out += element;
    out += ">\n</Command>\n</Commands>";
    return out;
}

const char* SystemStateName(int state)
{
    return state >= 0 && state < kSystemStateCount ? kStateNames[state] : nullptr;
}

// State 3 gives a document with "LaserStatusReady"; -1 and 27 give none, so no empty value is sent
// for an unknown number.
std::optional<std::string> MakeSystemStateDocument(int state)
{
    const char* name = SystemStateName(state);
    if (!name)
        return std::nullopt;
    return MakeValueDocument(valuedoc::kSystemState, name);
}

std::string MakeDstDocument(const char* value)
{
    // The match is exact and case-sensitive: "True" and "1" both give "false".
    const bool on = value && std::string_view(value) == "true";
    return MakeValueDocument(valuedoc::kDST, on ? "true" : "false");
}

const char* SafetyCircuitStateName(int state)
{
    return state >= 0 && state < 3 ? kSafetyNames[state] : nullptr;
}

const char* GalvoMoveStateName(int state)
{
    return state >= 0 && state < 4 ? kMoveNames[state] : nullptr;
}

const char* VectorChannelStateName(bool busy) { return busy ? "Busy" : "Ready"; }

}  // namespace qx

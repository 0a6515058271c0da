#pragma once

// Result codes of the XML command processor (0 is success). The tree look-up's own
// codes (45023, 1207) pass through unchanged.
namespace qx::xmlcode {

inline constexpr int kEarlierIndexDeleted = 1;     // an index other than a set's last was deleted
inline constexpr int kNotFound = 40000;            // node, object or template missing; no implementation
inline constexpr int kNoHandler = 40001;           // no handler for the command
inline constexpr int kLaserRefused = 40002;        // no database or no connection to the laser
inline constexpr int kNetworkStartRefused = 40003; // laser start over the network not allowed
inline constexpr int kParentMissing = 40005;       // an expected parent or ancestor is missing
inline constexpr int kNameMissing = 40006;         // element name, node path or "Name" missing
inline constexpr int kBadIndexElement = 40007;     // an index element without name or text
inline constexpr int kStartTrigger = 40008;        // the start trigger cannot be translated
inline constexpr int kValueRefused = 40010;        // a modify whose value the object cannot take
inline constexpr int kWrongParent = 40011;         // below an element the handler does not serve
inline constexpr int kLastLayer = 40014;           // the template would be left without layers
inline constexpr int kListWithoutId = 40017;       // template list, batch or sequence without "ID"
inline constexpr int kBadListElements = 40019;     // repeated or out-of-range select code, no elements
inline constexpr int kConsecutiveTrigger = 40043;  // the consecutive trigger cannot be translated
inline constexpr int kStopTrigger = 40044;         // the stop trigger cannot be translated
inline constexpr int kNoDatabase = 40101;          // no object database (also the executor's 3)
inline constexpr int kReferenceMissing = 40102;    // referenced order or template not found
inline constexpr int kTypeError = 40103;           // the executor's 14
inline constexpr int kNoSuchVariable = 40104;      // the executor's 15
inline constexpr int kJobParameterSet = 40105;     // assigning the parameter set to the job failed
inline constexpr int kJobConfiguration = 40106;    // assigning the configuration to the job failed
inline constexpr int kEntryMissing = 40107;        // parameter set or database entry not found
inline constexpr int kConfigurationMissing = 40108;
inline constexpr int kTooFewIndices = 40109;       // a set keeps at least one index
inline constexpr int kLastIndexMissing = 40110;
inline constexpr int kIndexCountNotStored = 40111;
inline constexpr int kInUse = 40112;               // referenced or observed
inline constexpr int kEraseFailed = 40113;
inline constexpr int kAlreadyExists = 40119;       // an object with this ID exists
inline constexpr int kTextLineChild = 40120;
inline constexpr int kTextFragmentChild = 40121;
inline constexpr int kActionRefused = 41001;       // the handler does not take this action
inline constexpr int kGraphObjectWithoutId = 41002;
inline constexpr int kIncomplete = 41003;          // missing children, wrong name, template without "Name"

}  // namespace qx::xmlcode

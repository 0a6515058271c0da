/*
 * Translates a configuration element into the attributes of a product configuration: movement
 * mode, the three triggers, and the angle, speed and encoder data. A table turns each trigger
 * source word into numbers, and some words are refused depending on the kind of trigger. The order
 * start, consecutive, stop matters, because the mode found for the consecutive trigger decides
 * which stop words are valid. Failures print a diagnostic in the trigger code and return a code or
 * false.
 */
#include <cstdio>
#include <cstring>

#include "app/datatree/CommandDocHelpers.h"
#include "app/datatree/XPathFragments.h"
#include "app/remoteexec/CXmlCommandQXProcessor.h"
#include "app/remoteexec/ProcessorCodes.h"
#include "app/remoteexec/internal/ProcessorTree.h"
#include "core/model/CProductConf.h"
#include "core/persist/NumberText.h"

using namespace qx::processor;
namespace code = qx::xmlcode;

namespace {

// Movement modes of a product configuration.
constexpr int kTimeBased = 0;
constexpr int kEncoder = 1;
// This value and kEncoder also appear as the literals "4" and "1" written to "Mode" below, so they
// have to change together.
constexpr int kFixedSpeed = 4;
// The consecutive trigger's mode "none", which lets the stop trigger be "auto" or "program".
constexpr int kConsecutiveNone = 2;

// Selects the rules for a source word and the function name shown in diagnostics.
enum class TriggerKind { Start, Consecutive, Stop };

// One accepted source word and the three numbers stored for it. Channels count from 0, so
// "trigger3fall" has channel 2 but needs 3 channels.
struct SourceWord {
    const char* word;
    int mode;
    int channel;
    int slope;
    int channelsNeeded;       // 0: any count
    const char* channelName;  // for the diagnostic
};

constexpr SourceWord kSourceWords[] = {
    {"auto", 0, 0, 0, 0, nullptr},
    {"trigger1fall", 5, 0, 0, 0, nullptr},
    {"trigger1raise", 5, 0, 1, 0, nullptr},
    {"trigger2fall", 1, 1, 0, 2, "XML_TRIGGER_TYPE_T2_FALL"},
    {"trigger2raise", 1, 1, 1, 2, "XML_TRIGGER_TYPE_T2_RAISE"},
    {"trigger3fall", 1, 2, 0, 3, "XML_TRIGGER_TYPE_T3_FALL"},
    {"trigger3raise", 1, 2, 1, 3, "XML_TRIGGER_TYPE_T3_RAISE"},
    {"program", 3, 0, 0, 0, nullptr},
    {"none", 2, 0, 0, 0, nullptr},
};

const char* TransformName(TriggerKind kind)
{
    switch (kind) {
    case TriggerKind::Start:
        return "TransformTriggerSourceStart";
    case TriggerKind::Consecutive:
        return "TransformTriggerSourceConsecutive";
    default:
        return "TransformTriggerSourceStop";
    }
}

// The format must contain exactly one %s. Flushing makes the line appear at once even when stdout
// is buffered.
void Diagnostic(const char* format, const char* text)
{
    std::printf(format, text);
    std::fflush(stdout);
}

// Writes mode, channel and slope only on success. With 3 channels "trigger3raise" gives mode 1,
// channel 2, slope 1; with 2 channels it is refused, because it needs 3.
bool TransformTriggerSource(TriggerKind kind, int& mode, int& channel, int& slope, const char* text, int channels,
                            int consecutiveMode)
{
    // Spaces inside or around the word do not matter, but letter case does, as strcmp compares
    // exactly.
    std::unique_ptr<char[]> word = RemoveWhitespace(text ? text : "");
    const SourceWord* found = nullptr;
    for (const SourceWord& entry : kSourceWords) {
        if (word && std::strcmp(word.get(), entry.word) == 0)
            found = &entry;
    }
    // The start trigger cannot be "none".
    if (found && kind == TriggerKind::Start && std::strcmp(found->word, "none") == 0)
        found = nullptr;
    if (!found) {
        std::printf("*** <Error> %s() pRawContent(%s)\r\n", TransformName(kind), text ? text : "");
        std::fflush(stdout);
        return false;
    }
    // Rows without a channelName need 0 channels, so they cannot get here, and hand a null to %s,
    // as long as the count is not negative.
    if (found->channelsNeeded > channels) {
        std::printf("*** <Error> %s() %s maxTriggerChannel(%d)\r\n", TransformName(kind), found->channelName, channels);
        std::fflush(stdout);
        return false;
    }
    const bool needsNoConsecutive = std::strcmp(found->word, "auto") == 0 || std::strcmp(found->word, "program") == 0;
    // With a consecutive source of "trigger1fall" the mode is 5, so a stop source of "auto" or
    // "program" is refused; with "none" it is 2 and both are accepted.
    if (kind == TriggerKind::Stop && needsNoConsecutive && consecutiveMode != kConsecutiveNone) {
        std::printf("*** <Error> TransformTriggerSourceStop() triggerMode(%d)\r\n", consecutiveMode);
        std::fflush(stdout);
        return false;
    }
    mode = found->mode;
    channel = found->channel;
    slope = found->slope;
    return true;
}

bool IsOneOf(const char* key, const char* first, const char* second)
{
    return key && (std::strcmp(key, first) == 0 || std::strcmp(key, second) == 0);
}

}  // namespace

// Passes 0 as the consecutive mode, which is examined for the stop trigger alone.
bool CXmlCommandQXProcessor::TransformTriggerSourceStart(int& mode, int& channel, int& slope, const char* text,
                                                         int channels)
{
    return TransformTriggerSource(TriggerKind::Start, mode, channel, slope, text, channels, 0);
}

bool CXmlCommandQXProcessor::TransformTriggerSourceConsecutive(int& mode, int& channel, int& slope, const char* text,
                                                               int channels)
{
    return TransformTriggerSource(TriggerKind::Consecutive, mode, channel, slope, text, channels, 0);
}

bool CXmlCommandQXProcessor::TransformTriggerSourceStop(int& mode, int& channel, int& slope, const char* text,
                                                        int channels, int consecutiveMode)
{
    return TransformTriggerSource(TriggerKind::Stop, mode, channel, slope, text, channels, consecutiveMode);
}

// Reads the value from the trigger's first child and the source word from its last. The kind
// follows from valueKey, and a key that is neither a start nor a lock key means stop. The four
// attributes are set only after source and value have both been accepted.
bool CXmlCommandQXProcessor::InsertTriggerNode(CProductConf* configuration, xmlNodePtr trigger, const char* modeKey,
                                               const char* channelKey, const char* slopeKey, const char* valueKey,
                                               int channels, int& consecutiveMode)
{
    xmlNodePtr valueNode = FirstElement(trigger);
    xmlNodePtr sourceNode = LastElement(trigger);
    if (!configuration || !valueNode || !sourceNode)
        return false;
    const std::string source = TextOf(sourceNode);
    int mode = 0;
    int channel = 0;
    int slope = 0;
    bool transformed = false;
    TriggerKind kind = TriggerKind::Stop;
    if (IsOneOf(valueKey, "StartDelay", "StartDist")) {
        kind = TriggerKind::Start;
        transformed = TransformTriggerSourceStart(mode, channel, slope, source.c_str(), channels);
    } else if (IsOneOf(valueKey, "LockDelay", "LockDist")) {
        kind = TriggerKind::Consecutive;
        transformed = TransformTriggerSourceConsecutive(mode, channel, slope, source.c_str(), channels);
        // Handed back to the caller, which passes it in again for the stop trigger.
        if (transformed)
            consecutiveMode = mode;
    } else {
        transformed = TransformTriggerSourceStop(mode, channel, slope, source.c_str(), channels, consecutiveMode);
    }
    if (!transformed) {
        Diagnostic("*** <Error> InsertTriggerNode(%s)\r\n", TransformName(kind));
        return false;
    }
    const std::string value = TextOf(valueNode);
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Only digits pass, so a sign or decimal point is refused: "12.5" fails at position 2.
        // Empty text passes and is stored as it is.
        if (value[i] < '0' || value[i] > '9') {
            std::printf("*** <Error> InsertTriggerNode content[%d] (%c)\r\n", static_cast<int>(i), value[i]);
            std::fflush(stdout);
            return false;
        }
    }
    configuration->SetAttribute(modeKey, qx::FormatInt(mode).c_str());
    configuration->SetAttribute(channelKey, qx::FormatInt(channel).c_str());
    configuration->SetAttribute(slopeKey, qx::FormatInt(slope).c_str());
    configuration->SetAttribute(valueKey, value.c_str());
    return true;
}

// Looks the children up through the configuration's ID in the tree, not below the node passed in,
// so the tree must contain that configuration.
int CXmlCommandQXProcessor::TranslateNodeToDBObject(xmlNodePtr node, CProductConf* configuration, StoreMode mode)
{
    if (!node || !configuration)
        return code::kParentMissing;
    const std::string id = Attribute(node, "ID").value_or(std::string());
    if (mode == StoreMode::Create)
        configuration->SetAttribute("UUID", id.c_str());
    // The configuration as the tree holds it; an ID that cannot be quoted selects nothing.
    const std::string base = qx::AnywhereByIdPath("Configuration", id).value_or(std::string());
    auto lookUp = [&](const char* child, int& result) -> xmlNodePtr {
        // Set beforehand so that an empty base still leaves a meaningful failure code.
        result = CXmlLibWrapper::kXPathFailed;
        return base.empty() ? nullptr : FindNode((base + "/" + child).c_str(), result);
    };
    int result = 0;
    xmlNodePtr motion = lookUp("MOTF_Configuration", result);
    const std::string type = TextOf(FirstElement(motion));
    int movement = kTimeBased;
    if (type == "Encoder") {
        movement = kEncoder;
    } else if (type == "FixedSpeed") {
        movement = kFixedSpeed;
    } else {
        // Any other type counts as time based and gets its "Mode" at once; the other two get
        // theirs below, after the elements they require have been found.
        configuration->SetAttribute("Mode", "0");
    }
    const bool byDistance = movement != kTimeBased;

    int consecutiveMode = 0;
    // The start trigger is mandatory: if it is missing, the look-up's code is returned.
    xmlNodePtr start = lookUp("StartTrigger", result);
    if (!start)
        return result;
    // The key chosen here does two jobs: it names the attribute for the value, and it tells
    // InsertTriggerNode which kind of trigger this is.
    if (!InsertTriggerNode(configuration, start, "AMode", "AInputChn", "ASlope",
                           byDistance ? "StartDist" : "StartDelay", 3, consecutiveMode)) {
        Diagnostic("*** <Error> TranslateNodeToDBObject(%s)\r\n", "InsertTriggerNode-Start");
        return code::kStartTrigger;
    }
    xmlNodePtr consecutive = lookUp("ConsecutiveTrigger", result);
    if (!consecutive)
        return 0;
    if (!InsertTriggerNode(configuration, consecutive, "BMode", "BInputChn", "BSlope",
                           byDistance ? "LockDist" : "LockDelay", 3, consecutiveMode)) {
        Diagnostic("*** <Error> TranslateNodeToDBObject(%s)\r\n", "InsertTriggerNode-consecutive");
        return code::kConsecutiveTrigger;
    }
    xmlNodePtr stop = lookUp("StopTrigger", result);
    if (!stop)
        return 0;
    if (!InsertTriggerNode(configuration, stop, "SMode", "SInputChn", "SSlope", byDistance ? "StopDist" : "StopDelay",
                           3, consecutiveMode)) {
        Diagnostic("*** <Error> TranslateNodeToDBObject(%s)\r\n", "InsertTriggerNode-stop");
        return code::kStopTrigger;
    }
    if (movement == kTimeBased)
        return 0;

    // The motion children are read by position: 0 type, 1 angle, 2 speed, 3 encoder data.
    xmlNodePtr angle = ChildElement(motion, 1);
    if (!angle)
        return code::kParentMissing;
    configuration->SetAttribute("Angle", TextOf(angle).c_str());
    xmlNodePtr speed = ChildElement(motion, 2);
    // Required for the encoder as well, though its text is stored for fixed speed only.
    if (!speed)
        return code::kParentMissing;
    if (movement == kFixedSpeed) {
        configuration->SetAttribute("Speed", TextOf(speed).c_str());
        configuration->SetAttribute("Mode", "4");
        return 0;
    }
    xmlNodePtr encoder = ChildElement(motion, 3);
    if (!encoder)
        return code::kParentMissing;
    configuration->SetAttribute("Mode", "1");
    // The order matches the encoder's children 0 and 1; child 2 is the direction.
    const char* const keys[] = {"DistU", "MarksU"};
    for (int i = 0; i < 2; ++i) {
        xmlNodePtr child = ChildElement(encoder, i);
        if (!child)
            return code::kParentMissing;
        configuration->SetAttribute(keys[i], TextOf(child).c_str());
    }
    xmlNodePtr direction = ChildElement(encoder, 2);
    if (!direction)
        return code::kParentMissing;
    const std::string word = TextOf(direction);
    // "none" gives 0, "left" gives 1, and any other word, an empty one included, gives 2.
    configuration->SetAttribute("Rotation", word == "none" ? "0" : word == "left" ? "1" : "2");
    return 0;
}

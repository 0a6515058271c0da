// The element of a product configuration: its three triggers and the marking on the
// fly.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <iostream>
#include <string>

#include "app/datatree/CXmlConfigToLineSetup.h"
#include "app/datatree/internal/BuilderText.h"
#include "core/model/CProductConf.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;

namespace {

// The attribute's text; null when the configuration does not answer it.
struct Attribute {
    bool answered = false;
    std::string text;
    // The pointer is into this object's own string and ends with it. Calls such as
    // Read(...).Text() inside an argument list work because the temporary lives until the full
    // expression is finished.
    const char* Text() const { return answered ? text.c_str() : nullptr; }
};

// Keeps "not answered" apart from "answered with empty text", which the bare string could not
// show.
Attribute Read(const CProductConf& configuration, const char* name)
{
    Attribute attribute;
    attribute.answered = configuration.GetAttribute(name, attribute.text);
    return attribute;
}

// One trigger's row: the first two fields name elements to write, the other five name attributes
// to read from the configuration.
struct TriggerPart {
    const char* element;
    const char* delayElement;
    const char* distanceAttribute;
    const char* delayAttribute;
    const char* mode;
    const char* channel;
    const char* slope;
};

// The rows set the order of the trigger elements. Element and attribute names differ in places:
// the consecutive trigger reads its delay from the "Lock" attributes.
constexpr TriggerPart kTriggers[] = {
    {"StartTrigger", "StartDelay", "StartDist", "StartDelay", "AMode", "AInputChn", "ASlope"},
    {"ConsecutiveTrigger", "ConsecutiveDelay", "LockDist", "LockDelay", "BMode", "BInputChn", "BSlope"},
    {"StopTrigger", "StopDelay", "StopDist", "StopDelay", "SMode", "SInputChn", "SSlope"},
};

// Only modes 1 and 4 have a type of their own. Any other mode is "None", even though a mode such
// as 2 still makes CreateNode use distances.
const char* MotfType(int mode)
{
    if (mode == 4)
        return "FixedSpeed";
    return mode == 1 ? "Encoder" : "None";
}

// Any value except 0 and 1 gives "right", negative ones included.
const char* DirectionText(int rotation)
{
    if (rotation == 0)
        return "none";
    return rotation == 1 ? "left" : "right";
}

}  // namespace

// Maps mode, channel and slope to a source name, or null for a combination without one. The number
// in the name is not the channel number: mode 5 with channel 0 is trigger 1, while mode 1 with
// channels 1 and 2 gives triggers 2 and 3. For example, mode 1, channel 2 and slope 0 give
// "trigger3fall". Channel and slope don't matter for modes 0, 2 and 3.
const char* CObjectNodeBuilder::GetTriggerSourceName(int mode, int inputChannel, int slope)
{
    const bool rising = slope != 0;
    switch (mode) {
    case 0:
        return "auto";
    case 1:
        if (inputChannel == 1)
            return rising ? "trigger2raise" : "trigger2fall";
        if (inputChannel == 2)
            return rising ? "trigger3raise" : "trigger3fall";
        return nullptr;
    case 2:
        return "none";
    case 3:
        return "program";
    case 5:
        if (inputChannel == 0)
            return rising ? "trigger1raise" : "trigger1fall";
        return nullptr;
    default:
        return nullptr;
    }
}

// Reads the three attributes by name and passes them on as numbers. An empty result stands for a
// null argument, a missing attribute or a combination without a name.
std::string CObjectNodeBuilder::GetTriggerSource(CProductConf* configuration, const char* modeName,
                                              const char* channelName, const char* slopeName)
{
    if (!configuration || !modeName || !channelName || !slopeName)
        return {};
    const Attribute mode = Read(*configuration, modeName);
    const Attribute channel = Read(*configuration, channelName);
    const Attribute slope = Read(*configuration, slopeName);
    // All three must be answered, even for a mode that ignores channel and slope. A missing mode
    // must not be read as a number, since 0 would mean "auto".
    if (!mode.answered || !channel.answered || !slope.answered)
        return {};
    const char* text = GetTriggerSourceName(b::ReadInt(mode.text), b::ReadInt(channel.text), b::ReadInt(slope.text));
    return text ? std::string(text) : std::string();
}

// Builds the triggers first and the marking on the fly after them, and touches the line setup only
// once the element is complete. A failure before that point leaves the line setup as it was.
xmlNodePtr CObjectNodeBuilder::CreateNode(const char* name, CProductConf* configuration, CPerDatabase* database,
                                       bool updateLineSetup)
{
    if (!name || !*name) {
        std::cout << "CXmlDomTreeCtrl::CreateNode CProductConf without name" << std::endl;
        return nullptr;
    }
    if (!configuration)
        return nullptr;
    const int mode = b::ReadInt(Read(*configuration, "Mode").text);
    // The escapes are the two UTF-8 bytes of the micro sign. The letters after them are no hex
    // digits, so each escape ends where it should.
    const char* unit = mode != 0 ? "\xC2\xB5m" : "\xC2\xB5s";

    b::OwnedElement element(W::NewNode("Configuration"));
    if (!element || !SetObjectAttributes(element.get(), configuration, name))
        return nullptr;
    for (const TriggerPart& part : kTriggers) {
        xmlNodePtr trigger = W::NewChild(element.get(), part.element);
        if (!trigger)
            return nullptr;
        // The mode chooses between distance and time, but the child keeps its delay name either
        // way, so "Unit" is what tells a reader which it is. With mode 1, "StartDelay" holds the
        // value of "StartDist" in micrometres; with mode 0 it holds the attribute "StartDelay" in
        // microseconds.
        const Attribute delay = Read(*configuration, mode != 0 ? part.distanceAttribute : part.delayAttribute);
        xmlNodePtr delayElement = W::NewChild(trigger, part.delayElement, delay.Text());
        if (!delayElement || !W::NewProp(delayElement, "Unit", unit))
            return nullptr;
        const std::string source = GetTriggerSource(configuration, part.mode, part.channel, part.slope);
        // The element is written without text when the source is unknown, so each trigger keeps
        // both of its children.
        if (!W::NewChild(trigger, "TriggerSource", source.empty() ? nullptr : source.c_str()))
            return nullptr;
    }

    xmlNodePtr motf = W::NewChild(element.get(), "MOTF_Configuration");
    xmlNodePtr encoder = nullptr;
    // The chain stops at the first failure, and its order is the order of the children. The
    // encoder node is created in the middle because the three calls after it need it as their
    // parent.
    const bool made = motf && b::AddText(motf, "Type", MotfType(mode)) &&
                      b::AddText(motf, "Angle", Read(*configuration, "Angle").Text()) &&
                      b::AddText(motf, "FixedSpeed", Read(*configuration, "Speed").Text()) &&
                      (encoder = W::NewChild(motf, "Encoder")) != nullptr &&
                      b::AddText(encoder, "DistancePerRotation", Read(*configuration, "DistU").Text()) &&
                      b::AddText(encoder, "PulsesPerRotation", Read(*configuration, "MarksU").Text()) &&
                      b::AddText(encoder, "Direction",
                                 DirectionText(b::ReadInt(Read(*configuration, "Rotation").text)));
    if (!made)
        return nullptr;

    // The line setup lives in the builder's tree; a failure there is reported by it and
    // does not spoil this element.
    if (updateLineSetup)
        CXmlConfigToLineSetup::ConfigToLineSetup(m_tree, configuration, name, false);
    return element.release();
}

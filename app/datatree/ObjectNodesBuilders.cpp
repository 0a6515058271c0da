// Identity attributes of object elements and the values of one laser parameter.
#include "app/datatree/CXmlDomTreeCtrl.h"
#include "app/datatree/ObjectNodeBuilder.h"

#include <cmath>
#include <limits>

#include "app/datatree/internal/BuilderText.h"
#include "core/model/PParameter.h"
#include "core/persist/PPersistent.h"

using W = CXmlLibWrapper;
namespace b = qx::builders;

namespace {

// Each entry serves twice, as the attribute asked of the parameter and as the name of the child
// element. The order here is the order of the children.
constexpr const char* kParameterValueNames[] = {
    "vMark",         "vJump",        "JumpDelay",   "MarkDelay",     "StrokeDelay", "LaserOnDelay",
    "LaserOffDelay", "LaserFrequency", "MarkingIntensity", "LineWidth", "LineOverlap", "Queueswitch",
    "OperatingMode", "FPSCorrection", "MinVector",  "MaxVector",     "GreyScale",   "PulseWidth",
};

// The frequency goes to the controller as whole hertz.
std::string WholeNumberText(const std::string& text)
{
    // Cuts the fraction off towards zero, so 20000.9 becomes "20000" and -0.5 becomes "0".
    const double value = b::ReadDouble(text);
    // NaN would pass both range checks below and reach the cast to int, which is undefined for it.
    if (!std::isfinite(value))
        return "0";
    const double whole = std::trunc(value);
    // The limits are tested before the cast because converting a double outside the range of int
    // is undefined.
    if (whole >= static_cast<double>(std::numeric_limits<int>::max()))
        return b::IntText(std::numeric_limits<int>::max());
    if (whole <= static_cast<double>(std::numeric_limits<int>::min()))
        return b::IntText(std::numeric_limits<int>::min());
    return b::IntText(static_cast<int>(whole));
}

}  // namespace

// Writes name, ID and time in that order and stops at the first failure. Attributes already set
// stay, so a caller that gets false must drop the element.
bool CObjectNodeBuilder::SetObjectAttributes(xmlNodePtr element, PPersistent* object, const char* name)
{
    if (!element || !object)
        return false;
    if (!W::NewProp(element, "Name", name ? qx::ToXmlText(name).c_str() : nullptr))
        return false;
    // An object without UUID gets an empty "ID".
    const std::string id = b::UuidText(object->GetUuid());
    if (!W::NewProp(element, "ID", id.c_str()))
        return false;
    return W::NewProp(element, "ModificationDateTime", b::DateTimeText(object->GetTimeStamp()).c_str()) != nullptr;
}

// Returns the element itself as a sign of success. On null, the children added so far remain on
// it.
xmlNodePtr CObjectNodeBuilder::AddParameterValues(xmlNodePtr element, PParameter* parameter)
{
    if (!element || !parameter)
        return nullptr;
    for (const char* name : kParameterValueNames) {
        std::string text;
        const bool answered = parameter->GetAttribute(name, text);
        // A frequency that is not answered skips the rounding and keeps its null text instead of
        // turning into "0".
        if (answered && std::string_view(name) == "LaserFrequency")
            text = WholeNumberText(text);
        // The child is created even without an answer, so each parameter has the same set of
        // children.
        if (!W::NewChild(element, name, answered ? text.c_str() : nullptr))
            return nullptr;
    }
    return element;
}

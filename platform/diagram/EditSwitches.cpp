/*
 * Reads and writes single switches in a list's edit property; reading accepts a plain flag or an
 * int of bits, writing stores the int form.
 */
#include "platform/diagram/EditSwitches.h"

#include <memory>

namespace qx::diagram {

bool GetEditSwitch(const PropertyList& properties, EditSwitch which)
{
    const Property* edit = properties.Find(kPropEdit);
    if (edit == nullptr)
        return true;
    // A flag answers for kEditSelect alone; kEditStretch then counts as on.
    if (const auto* flag = dynamic_cast<const BoolProperty*>(edit))
        return which != kEditSelect || flag->GetBool();
    if (const auto* bits = dynamic_cast<const IntProperty*>(edit))
        return (static_cast<std::uint32_t>(bits->GetInt()) & which) != 0;
    return true;
}

void SetEditSwitch(PropertyList& properties, EditSwitch which, bool on)
{
    // Every switch starts on; a plain flag keeps its value as the first switch.
    std::uint32_t bits = ~std::uint32_t{0};
    if (const Property* edit = properties.Find(kPropEdit)) {
        if (const auto* flag = dynamic_cast<const BoolProperty*>(edit))
            bits = flag->GetBool() ? bits : bits & ~std::uint32_t{kEditSelect};
        else if (const auto* old = dynamic_cast<const IntProperty*>(edit))
            bits = static_cast<std::uint32_t>(old->GetInt());
    }
    // With a flag that is off, turning kEditStretch off gives 0xFFFFFFFE & ~2 = 0xFFFFFFFC; bits
    // without a switch stay set.
    bits = on ? bits | which : bits & ~std::uint32_t{which};
    properties.Set(std::make_shared<IntProperty>(kPropEdit, static_cast<std::int32_t>(bits)));
}

}  // namespace qx::diagram

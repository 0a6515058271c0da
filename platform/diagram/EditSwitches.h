#pragma once
#include <cstdint>

#include "platform/diagram/PropertyList.h"

namespace qx::diagram {

// The switches of a node's edit property (kPropEdit, an int of bits): whether a double
// click may pick it for editing, and whether a resize may change its aspect ratio (off:
// the kit resizes it in proportion, as with Shift). A node without the property allows
// both; a plain on/off property (the page's) is its first switch.
enum EditSwitch : std::uint32_t {
    kEditSelect = 1,
    kEditStretch = 2,
};

bool GetEditSwitch(const PropertyList& properties, EditSwitch which);
void SetEditSwitch(PropertyList& properties, EditSwitch which, bool on);

}  // namespace qx::diagram

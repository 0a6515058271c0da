#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The component properties the property sheet lists, registered once per process by the
// component classes: the property id, its name from the text catalogue, the sheet's value
// kind and flags, and whether it offers a yes/no choice. The property host reads the list.

namespace qx::editor {

struct PropertyItem {
    std::uint32_t id = 0;
    int textId = 0;
    std::string name;
    int kind = 0;
    int flags = 0;
    bool yesNo = false;
};

// Adds the item unless one of that id is there; false then.
bool AddPropertyItem(std::uint32_t id, int textId, int kind, int flags, bool yesNo = false);
const std::vector<PropertyItem>& GetPropertyItems();

}  // namespace qx::editor

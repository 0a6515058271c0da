/*
 * Keeps one process-wide list of property items, in the order they were registered.
 */
#include "app/editorbase/PropertyItems.h"

#include <algorithm>
#include "app/ui/controls/ControlText.h"

namespace qx::editor {

namespace {

std::vector<PropertyItem>& Items()
{
    // Created on first use, so registration also works during static initialisation.
    static std::vector<PropertyItem> items;
    return items;
}

}  // namespace

bool AddPropertyItem(std::uint32_t id, int textId, int kind, int flags, bool yesNo)
{
    std::vector<PropertyItem>& items = Items();
    if (std::any_of(items.begin(), items.end(), [id](const PropertyItem& item) { return item.id == id; }))
        return false;
    // The name is looked up once, at registration.
    items.push_back({id, textId, qx::appui::LoadText(textId), kind, flags, yesNo});
    return true;
}

const std::vector<PropertyItem>& GetPropertyItems() { return Items(); }

}  // namespace qx::editor

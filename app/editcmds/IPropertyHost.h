#pragma once
#include <cstdint>

namespace qx::diagram {
class Property;
}
class CGraphBasePP;
class QWidget;

// The property container that hosts the components' property pages, as the pages of
// the commands layer see it: the property being edited, the change it sends as one
// undoable command, and its window. The host (one layer up) hands itself to each page it
// makes.

class IPropertyHost {
public:
    // The host's copy of the property with that id for the selection; null when the
    // selection has none.
    virtual qx::diagram::Property* GetProperty(std::uint32_t id) = 0;
    // Applies the changed values the mask names to the selection (undoable).
    virtual void ApplyProperty(const qx::diagram::Property& property, std::uint32_t mask) = 0;
    virtual QWidget* GetWindow() = 0;
    // The page shown now (the one an in-place text edit reports to); null when none.
    virtual CGraphBasePP* GetActivePage() { return nullptr; }

protected:
    ~IPropertyHost() = default;
};

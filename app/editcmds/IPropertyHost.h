#pragma once
#include <cstdint>

namespace qx::diagram {
class Node;
class Property;
}  // namespace qx::diagram
class CGraphController;
class CGraphModel;
class CGraphViewport;
class QWidget;

// The property container that hosts the components' property pages, as the pages of
// the commands layer see it: the component being edited, the model the pages execute
// their commands on, the viewport and controller their geometric edits go to, the
// proportion answers and the one-shot skip flag. The host (one layer up) hands itself to
// each page it makes; the pages never include it.

class IPropertyHost {
public:
    // The host's copy of the property with that id for the selection; null when the
    // selection has none.
    virtual qx::diagram::Property* GetProperty(std::uint32_t id) = 0;
    // Applies the changed values the mask names to the selection (undoable).
    virtual void ApplyProperty(const qx::diagram::Property& property, std::uint32_t mask) = 0;
    virtual QWidget* GetWindow() = 0;

    // The component the pages edit; null when none or several are selected.
    virtual qx::diagram::Node* GetComponent() const { return nullptr; }
    virtual CGraphModel* GetModel() const { return nullptr; }
    virtual CGraphViewport* GetViewport() const { return nullptr; }
    // The editor controller of the viewport (moves, scales, rotations, layers).
    virtual CGraphController* GetController() const { return nullptr; }
    virtual QWidget* GetActivePage() const { return nullptr; }
    // The panel's view factor; 1.0 without a panel.
    virtual void GetUnitFactor(double& factor) const { factor = 1.0; }
    virtual bool IsKeepRatio() const { return false; }
    virtual bool IsFreeResize() const { return true; }
    // Set to 1 after the view wrote live values into the active page; the next position
    // or size apply takes it back to 0 instead of applying.
    virtual int GetSkipNextApply() const { return 0; }
    virtual void SetSkipNextApply(int value) { (void)value; }

protected:
    ~IPropertyHost() = default;
};

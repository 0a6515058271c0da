#pragma once
#include <vector>

namespace qx::diagram {
class Node;
}

// The editor controller as the layer list reaches it: the components of one layer in
// the controller's model, and their undoable delete (the kit's delete command).

class ILayerComponents {
public:
    virtual std::vector<qx::diagram::Node*> CollectLayerComponents(int layerId) = 0;
    // Deletes the components through one undoable command; an empty list deletes nothing.
    virtual void DeleteComponents(const std::vector<qx::diagram::Node*>& components) = 0;

protected:
    ~ILayerComponents() = default;
};

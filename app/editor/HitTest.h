#pragma once
#include "platform/diagram/Region.h"

namespace qx::diagram {
class Node;
}

namespace qx::editor {

// Whether a point that lies in a node's region lies only in the empty inside of an unfilled
// shape (a rectangle, an ellipse or arc, a polyline or a polygon without fill), farther than
// the tolerance from its outline. Such a shape is hit on its outline alone: a click inside a
// frame goes to what lies inside it, or to the layout itself (a rubber band).
bool InHollowOf(const qx::diagram::Node& node, qx::diagram::IntPoint point, int tolerance);

}  // namespace qx::editor

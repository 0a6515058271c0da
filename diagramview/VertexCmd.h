#pragma once
#include <vector>

#include "platform/diagram/Command.h"
#include "platform/diagram/Node.h"

// Moves one vertex of a point node (kept as the whole point list before and after, so
// that undo restores it exactly).

namespace qx::diagram::view {

inline constexpr int kCmdVertex = 19;

class VertexCmd : public Command {
public:
    VertexCmd(Document& document, PointNode& node, int vertex, IntPoint model);
    std::string GetDescription() const override { return "Vertex Command"; }
    bool Execute() override;
    bool Revert() override;

private:
    PointNode& m_node;
    int m_vertex;
    IntPoint m_target;
    bool m_bDone = false;
    std::vector<IntPoint> m_before;
    std::vector<IntPoint> m_after;
};

}  // namespace qx::diagram::view

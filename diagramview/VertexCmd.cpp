/*
 * Changes one vertex and remembers the node's whole point list on both sides of the change. The
 * first Execute makes the change and records it, a later one replays the recorded result, and
 * Revert puts the old list back. The command holds a reference to the node, so the node must
 * outlive it.
 */
#include "diagramview/VertexCmd.h"

#include "platform/diagram/Document.h"

namespace qx::diagram::view {

VertexCmd::VertexCmd(Document& document, PointNode& node, int vertex, IntPoint model)
    : Command(document, kCmdVertex), m_node(node), m_vertex(vertex), m_target(model)
{
    AddNode(&node);
}

bool VertexCmd::Execute()
{
    if (!m_bDone) {
        m_before = m_node.GetPoints();
        // The sign is tested before the cast, which would turn -1 into a huge index. On failure
        // m_bDone stays false and no update is announced.
        if (m_vertex < 0 || !m_node.SetVertex(std::size_t(m_vertex), m_target))
            return false;
        m_after = m_node.GetPoints();
        m_bDone = true;
    } else {
        m_node.SetPoints(m_after);
    }
    GetDocument().AnnounceUpdate(UpdateKind::Changed, {&m_node}, this);
    return true;
}

bool VertexCmd::Revert()
{
    m_node.SetPoints(m_before);
    GetDocument().AnnounceUpdate(UpdateKind::Changed, {&m_node}, this);
    return true;
}

}  // namespace qx::diagram::view

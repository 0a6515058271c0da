/*
 * Implements what commands share: a node list without nulls or duplicates, process-wide serial
 * numbers from an atomic counter, and undo by executing an inverse command.
 */
#include "platform/diagram/Command.h"

#include <algorithm>
#include <atomic>

namespace qx::diagram {

namespace {
std::atomic<std::uint64_t> g_nextSerial{1};
}  // namespace

Command::Command(Document& document, int type) : m_document(document), m_type(type), m_serial(g_nextSerial++) {}

Command::~Command() = default;

void Command::AddNode(Node* node)
{
    if (node != nullptr && std::find(m_nodes.begin(), m_nodes.end(), node) == m_nodes.end())
        m_nodes.push_back(node);
}

void Command::AddNodes(const std::vector<Node*>& nodes)
{
    for (Node* node : nodes)
        AddNode(node);
}

std::string Command::GetDescription() const
{
    return "Command";
}

bool Command::Revert()
{
    std::unique_ptr<Command> inverse = MakeInverse();
    if (!inverse)
        return false;
    return inverse->Execute();
}

// Document, type and serial are left out: the copy's constructor sets them, so a copy has its own
// serial.
void Command::CopyBaseInto(Command& copy) const
{
    copy.m_nodes = m_nodes;
    copy.m_bUndoable = m_bUndoable;
    copy.m_updateCode = m_updateCode;
}

}  // namespace qx::diagram

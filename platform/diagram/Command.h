#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An undoable change of a document: the document, the nodes it works on, a type
// number, a description, whether it is undoable and the update code observers see.

namespace qx::diagram {

class Document;
class Node;

class Command {
public:
    Command(Document& document, int type);
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    Document& GetDocument() const { return m_document; }
    const std::vector<Node*>& GetNodes() const { return m_nodes; }
    void AddNode(Node* node);
    void AddNodes(const std::vector<Node*>& nodes);

    int GetType() const { return m_type; }
    // Unique in the process: tells a command from a later one made at the same address.
    std::uint64_t GetSerial() const { return m_serial; }
    virtual std::string GetDescription() const;
    bool IsUndoable() const { return m_bUndoable; }
    void SetUndoable(bool undoable) { m_bUndoable = undoable; }
    int GetUpdateCode() const { return m_updateCode; }
    void SetUpdateCode(int code) { m_updateCode = code; }

    virtual bool Execute() = 0;
    // By default: makes the inverse, executes it and deletes it; without an inverse
    // nothing happens (and the result is false).
    virtual bool Revert();
    virtual std::unique_ptr<Command> MakeInverse() const { return nullptr; }
    // A copy working on the same document and nodes; none for a command that cannot be copied.
    virtual std::unique_ptr<Command> Clone() const { return nullptr; }

protected:
    void CopyBaseInto(Command& copy) const;

private:
    Document& m_document;
    std::vector<Node*> m_nodes;
    int m_type;
    bool m_bUndoable = true;
    int m_updateCode = 0;
    std::uint64_t m_serial;
};

}  // namespace qx::diagram

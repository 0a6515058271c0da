#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram/Region.h"

class CGraphController;
namespace qx::diagram {
class Node;
}
namespace qx::platform {
class ClassFactory;
}

// Copy, cut and paste of the layout editor's components, and the rule for the uids of
// what comes in from the clipboard or a drop. It keeps where the next paste goes: copy
// sets it one grid step off the copied components, cut to the origin, each paste
// advances it one step. The controller owns one; the kit's clipboard reading and drops
// stay the controller's and ask this for the uid rule.
class CEditorClipboard {
public:
    CEditorClipboard(CGraphController& controller, const qx::platform::ClassFactory& classes);
    CEditorClipboard(const CEditorClipboard&) = delete;
    CEditorClipboard& operator=(const CEditorClipboard&) = delete;

    // Each goes to the floating text editor while it shows; none runs while editing is
    // disabled, paste none without an actual job.
    void OnCopy();
    void OnCut();
    void OnPaste();
    qx::diagram::IntPoint GetPastePosition() const { return m_ptPaste; }
    // Pasted components and those dragged with Ctrl (copies) get new uids; a plain move
    // keeps them.
    void UpdateUidRule();
    // A text field with plain text from another program, for the kit's paste.
    std::unique_ptr<qx::diagram::Node> MakeTextComponent(const std::string& text) const;

private:
    bool PasteNodes(std::vector<std::unique_ptr<qx::diagram::Node>> nodes);

    CGraphController& m_controller;
    const qx::platform::ClassFactory& m_classes;
    qx::diagram::IntPoint m_ptPaste{0, 0};
};

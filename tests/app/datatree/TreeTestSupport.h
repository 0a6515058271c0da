#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/datatree/CXmlConnectionList.h"
#include "app/datatree/CXmlDomTreeCtrl.h"

namespace qx::test {

// Keeps every document it is sent; answers `result`. The hook runs at each send,
// before the text is kept, so a test can look at the tree at that moment.
class RecordingConnectionList : public CXmlConnectionList {
public:
    int Send(const char* text) override
    {
        if (onSend)
            onSend(text);
        sent.emplace_back(text ? text : "<null>");
        return result;
    }

    std::vector<std::string> sent;
    int result = 0;
    std::function<void(const char*)> onSend;
};

// Replaces the tree's whole document content by the children of the given
// "<Root>...</Root>" text.
void LoadTree(CXmlDomTreeCtrl& tree, const std::string& rootXml);

// The whole document, unformatted.
std::string DumpTree(const CXmlDomTreeCtrl& tree);
// One node, unformatted; "<null>" for none.
std::string DumpNode(xmlNodePtr node);
// Text content of the node at the location; "<none>" when it is missing.
std::string TextAt(const CXmlDomTreeCtrl& tree, const char* location);

// The tree part with the laser's "Operation" children the writers need.
extern const char kOperationTree[];

}  // namespace qx::test

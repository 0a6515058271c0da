#pragma once
#include "core/persist/CXmlLibWrapper.h"

namespace qx {

// What the template-text writer needs from the data tree: its root element
// ("Root"). The data tree supplies it; core code never reaches the tree itself.
class ITemplateTree {
public:
    virtual ~ITemplateTree() = default;
    // Null when there is no tree.
    virtual xmlNodePtr GetRootElement() const = 0;
};

// A document as the tree (tests, tools). The document is not owned.
class DocTemplateTree final : public ITemplateTree {
public:
    explicit DocTemplateTree(xmlDocPtr doc) : m_pDoc(doc) {}
    xmlNodePtr GetRootElement() const override { return CXmlLibWrapper::GetRootElement(m_pDoc); }

private:
    xmlDocPtr m_pDoc;
};

// The tree a writer uses when it is made without one: the data tree registers
// itself here (null unregisters). The pointer is not owned.
void SetDefaultTemplateTree(const ITemplateTree* tree);
const ITemplateTree* GetDefaultTemplateTree();

}  // namespace qx

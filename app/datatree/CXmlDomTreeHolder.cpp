#include "app/datatree/CXmlDomTreeHolder.h"

CXmlDomTreeHolder::CXmlDomTreeHolder(CXmlConnectionList* connectionList)
{
    // The XML library starts with its first call, not here: a start that never looks at the
    // trees never touches most of its code.
    CXmlLibWrapper::CreateGlobalLock();
    m_pFirstTree = std::make_unique<CXmlDomTreeCtrl>(connectionList);
    m_pSecondTree = std::make_unique<CXmlDomTreeCtrl>(connectionList);
    m_pCurrentTree = m_pFirstTree.get();
    qx::SetDefaultTemplateTree(&m_templateTree);
}

CXmlDomTreeHolder::~CXmlDomTreeHolder()
{
    // Another tree may have registered meanwhile; only ours is taken back.
    if (qx::GetDefaultTemplateTree() == &m_templateTree)
        qx::SetDefaultTemplateTree(nullptr);
    m_pCurrentTree = nullptr;
    m_pFirstTree.reset();
    m_pSecondTree.reset();
    // The wrapper keeps libxml2 and its lock for the whole process (other users may
    // still parse); these calls leave both usable, so a new holder works again.
    CXmlLibWrapper::CleanupLibrary();
    CXmlLibWrapper::DeleteGlobalLock();
}

xmlNodePtr CXmlDomTreeHolder::CurrentTemplateTree::GetRootElement() const
{
    const CXmlDomTreeCtrl* tree = m_holder.GetTree();
    if (tree == nullptr || tree->GetDocument() == nullptr)
        return nullptr;
    return CXmlLibWrapper::GetRootElement(tree->GetDocument());
}

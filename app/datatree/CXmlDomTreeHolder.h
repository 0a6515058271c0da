#pragma once
#include <memory>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "core/templatetext/xml/ITemplateTree.h"

// The process-wide owner of the two data-tree mirrors. The first tree is current
// unless SelectTree says otherwise. Creating the holder starts the XML library.
class CXmlDomTreeHolder {
public:
    // The holder, created on first use with both trees.
    static CXmlDomTreeHolder* GetInstance();
    // Deletes the trees and the holder; harmless without one, and a later
    // GetInstance builds a new holder.
    static void ReleaseInstance();

    CXmlDomTreeCtrl* GetTree() const { return m_pCurrentTree; }
    CXmlDomTreeCtrl* GetFirstTree() const { return m_pFirstTree.get(); }
    CXmlDomTreeCtrl* GetSecondTree() const { return m_pSecondTree.get(); }
    void SelectTree(bool first) { m_pCurrentTree = first ? GetFirstTree() : GetSecondTree(); }

    CXmlDomTreeHolder(const CXmlDomTreeHolder&) = delete;
    CXmlDomTreeHolder& operator=(const CXmlDomTreeHolder&) = delete;
    ~CXmlDomTreeHolder();

private:
    // The current tree as the template-text writer sees it: registered as the
    // writer's default tree while the holder lives; follows SelectTree and a
    // tree's new document because it asks at each look-up.
    class CurrentTemplateTree final : public qx::ITemplateTree {
    public:
        explicit CurrentTemplateTree(const CXmlDomTreeHolder& holder) : m_holder(holder) {}
        xmlNodePtr GetRootElement() const override;

    private:
        const CXmlDomTreeHolder& m_holder;
    };

    CXmlDomTreeHolder();

    CXmlDomTreeCtrl* m_pCurrentTree = nullptr;
    std::unique_ptr<CXmlDomTreeCtrl> m_pFirstTree;
    std::unique_ptr<CXmlDomTreeCtrl> m_pSecondTree;
    CurrentTemplateTree m_templateTree{*this};
};

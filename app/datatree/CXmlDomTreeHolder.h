#pragma once
#include <memory>

#include "app/datatree/CXmlDomTreeCtrl.h"
#include "core/templatetext/xml/ITemplateTree.h"

class CXmlConnectionList;

// The owner of the two data-tree mirrors: the program makes one and hands it to the
// remote executor, which runs the XML command documents on its current tree. The first
// tree is current unless SelectTree says otherwise. While it lives, its current tree is the
// template-text writer's default tree.
class CXmlDomTreeHolder {
public:
    // Both trees send their change documents to the list (not owned; it outlives the
    // holder); null: they send nothing.
    explicit CXmlDomTreeHolder(CXmlConnectionList* connectionList);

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

    CXmlDomTreeCtrl* m_pCurrentTree = nullptr;
    std::unique_ptr<CXmlDomTreeCtrl> m_pFirstTree;
    std::unique_ptr<CXmlDomTreeCtrl> m_pSecondTree;
    CurrentTemplateTree m_templateTree{*this};
};

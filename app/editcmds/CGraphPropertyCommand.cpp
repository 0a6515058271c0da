#include "app/editcmds/CGraphPropertyCommand.h"

#include "app/editor/base/CGraphTemplateComponent.h"
#include "app/ui/controls/MessageBoxById.h"
#include "platform/diagram/Document.h"

using qx::diagram::Node;

namespace {

void CollectTemplateComponents(Node* node, std::vector<Node*>& out)
{
    if (dynamic_cast<CGraphTemplateComponent*>(node) != nullptr) {
        out.push_back(node);
        return;
    }
    for (const auto& child : node->GetChildren())
        CollectTemplateComponents(child.get(), out);
}

}  // namespace

CGraphPropertyCommand::CGraphPropertyCommand(qx::diagram::Document& model, std::shared_ptr<qx::diagram::Property> property,
                                             std::uint32_t mask)
    : PropertyCmd(model, std::move(property), mask)
{
}

void CGraphPropertyCommand::SetRect(int left, int top, int right, int bottom)
{
    m_rcLimit = {left, top, right, bottom};
    m_bLimitValid = true;
}

void CGraphPropertyCommand::AddComponents(const std::vector<Node*>& nodes)
{
    for (Node* node : nodes) {
        if (node == nullptr)
            continue;
        if (!m_bExpandGroups) {
            AddNode(node);
            continue;
        }
        std::vector<Node*> leaves;
        CollectTemplateComponents(node, leaves);
        AddNodes(leaves);
    }
}

bool CGraphPropertyCommand::FitsLimitRect() const
{
    for (Node* node : GetNodes()) {
        const qx::diagram::IntRect b = node->GetBounds();
        if (b.IsEmpty())
            continue;
        if (b.left < m_rcLimit.left || b.right > m_rcLimit.right || b.top < m_rcLimit.top || b.bottom > m_rcLimit.bottom)
            return false;
    }
    return true;
}

bool CGraphPropertyCommand::Execute()
{
    if (GetNodes().empty() || !PropertyCmd::Execute())
        return false;
    for (Node* node : GetNodes()) {
        const auto* component = dynamic_cast<const CGraphTemplateComponent*>(node);
        if (component != nullptr && !component->IsTemplateValid()) {
            Revert();
            return false;
        }
    }
    if (m_bLimitValid && !FitsLimitRect()) {
        Revert();
        UniMessageBox(u"Changes can not be applied because of limited cell size.", qx::ui::MB_OK);
        return false;
    }
    return true;
}

std::unique_ptr<qx::diagram::Command> CGraphPropertyCommand::Clone() const
{
    auto copy = std::make_unique<CGraphPropertyCommand>(GetDocument(),
                                                        std::shared_ptr<qx::diagram::Property>(GetProperty()->Clone()),
                                                        GetMask());
    copy->AddNodes(GetNodes());
    copy->m_rcLimit = m_rcLimit;
    copy->m_bLimitValid = m_bLimitValid;
    copy->m_bExpandGroups = m_bExpandGroups;
    return copy;
}

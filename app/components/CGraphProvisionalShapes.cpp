#include "app/components/CGraphBBSplineComponent.h"
#include "app/editor/base/CGraphFillProperties.h"

namespace {

CGraphFillProperties* FillOf(const qx::diagram::Node& node)
{
    return dynamic_cast<CGraphFillProperties*>(node.GetProperties().Find(CGraphTemplateComponent::kFillProperty));
}

}  // namespace

// ---------------------------------------------------------------- spline

CGraphBBSplineComponent::CGraphBBSplineComponent()
{
    GetProperties().Add(std::make_shared<qx::diagram::BoolProperty>(kClosedProperty, false));
    GetProperties().Add(std::make_shared<CGraphFillProperties>());
}

std::unique_ptr<qx::diagram::Node> CGraphBBSplineComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphBBSplineComponent(*this));
}

bool CGraphBBSplineComponent::IsClosed() const
{
    const qx::diagram::Property* p = GetProperties().Find(kClosedProperty);
    return p != nullptr && p->GetBool();
}

void CGraphBBSplineComponent::SetClosed(bool closed)
{
    if (qx::diagram::Property* p = GetProperties().Find(kClosedProperty))
        p->SetBool(closed);
}

CGraphFillProperties* CGraphBBSplineComponent::GetFill() const { return FillOf(*this); }


#include "app/components/CGraphBBSplineComponent.h"
#include "app/components/CGraphEllipseComponent.h"
#include "app/components/CGraphLogoComponent.h"
#include "app/editor/base/CGraphFillProperties.h"

namespace {

std::int32_t IntOf(const qx::diagram::Node& node, std::uint32_t id)
{
    const qx::diagram::Property* p = node.GetProperties().Find(id);
    return p != nullptr ? p->GetInt() : 0;
}

void SetIntOf(qx::diagram::Node& node, std::uint32_t id, std::int32_t value)
{
    if (qx::diagram::Property* p = node.GetProperties().Find(id))
        p->SetInt(value);
}

CGraphFillProperties* FillOf(const qx::diagram::Node& node)
{
    return dynamic_cast<CGraphFillProperties*>(node.GetProperties().Find(CGraphTemplateComponent::kFillProperty));
}

}  // namespace

// ---------------------------------------------------------------- ellipse

CGraphEllipseComponent::CGraphEllipseComponent()
{
    GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(kStartAngleProperty, 0));
    GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(kEndAngleProperty, 360));
    GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(kArcKindProperty, 3));
    GetProperties().Add(std::make_shared<CGraphFillProperties>());
}

std::unique_ptr<qx::diagram::Node> CGraphEllipseComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphEllipseComponent(*this));
}

int CGraphEllipseComponent::GetStartAngle() const { return IntOf(*this, kStartAngleProperty); }
int CGraphEllipseComponent::GetEndAngle() const { return IntOf(*this, kEndAngleProperty); }
int CGraphEllipseComponent::GetArcKind() const { return IntOf(*this, kArcKindProperty); }

void CGraphEllipseComponent::SetArc(int startAngle, int endAngle, int kind)
{
    SetIntOf(*this, kStartAngleProperty, startAngle);
    SetIntOf(*this, kEndAngleProperty, endAngle);
    SetIntOf(*this, kArcKindProperty, kind);
}

CGraphFillProperties* CGraphEllipseComponent::GetFill() const { return FillOf(*this); }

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

// ---------------------------------------------------------------- logo

CGraphLogoComponent::CGraphLogoComponent()
{
    GetProperties().Add(std::make_shared<qx::diagram::StringProperty>(kLogoNameProperty));
}

std::unique_ptr<qx::diagram::Node> CGraphLogoComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphLogoComponent(*this));
}

void CGraphLogoComponent::ClearLogo(std::size_t count) { SetPoints(std::vector<qx::diagram::IntPoint>(count)); }

std::string CGraphLogoComponent::GetLogoName() const
{
    const qx::diagram::Property* p = GetProperties().Find(kLogoNameProperty);
    return p != nullptr ? p->GetString() : std::string();
}

void CGraphLogoComponent::SetLogoName(const std::string& name)
{
    if (qx::diagram::Property* p = GetProperties().Find(kLogoNameProperty))
        p->SetString(name);
}

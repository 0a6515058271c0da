/*
 * Writes the template text of a spline from its points, its closed flag and its fill. The flag and
 * the fill live in the component's property list, so the accessors look them up there on each
 * call. A change of either one reaches OnPropertyChanged, which has the whole text written again.
 */
#include "app/components/CGraphBBSplineComponent.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "core/persist/NumberText.h"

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


bool CGraphBBSplineComponent::UpdateTemplateText()
{
    CheckParameterSetIndex();
    const std::vector<qx::diagram::IntPoint>& points = GetPoints();
    // Without points the method leaves before SetTemplateText and UpdateRegion, so neither the
    // text nor the region is set from here.
    if (points.empty())
        return false;
    std::string before;
    std::string after;
    GetParameterLines(before, after);
    std::string text = before;
    if (const CGraphFillProperties* fill = GetFill()) {
        std::string statement;
        CGraphTemplateTextGenerator().WriteFillParam(*fill, statement);
        text += statement;
    }
    const qx::diagram::Property* closed = GetProperties().Find(kClosedProperty);
    text += closed != nullptr && closed->GetBool() ? "BBSpline(C:" : "BBSpline(";
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0)
            text += ":";
        // The model counts 10000 units to the millimetre: a point (125000, 5000) is written as
        // "12.500,0.500", and a colon parts it from the point before.
        text += qx::FormatFixed(points[i].x / 10000.0, 3) + "," + qx::FormatFixed(points[i].y / 10000.0, 3);
    }
    text += ")";
    text += after;
    const bool built = SetTemplateText(text);
    // The region is brought up to date even when the text did not build; only the result tells the
    // caller.
    UpdateRegion();
    return built;
}

void CGraphBBSplineComponent::OnPropertyChanged(std::uint32_t id)
{
    CGraphTemplateComponent::OnPropertyChanged(id);
    if (id == kClosedProperty || id == kFillProperty)
        UpdateTemplateText();
}

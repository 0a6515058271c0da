/*
 * Keeps a named logo with its fill and optional placement, and writes them as one "Logo(" template
 * statement. UpdateTemplateText builds that text, passes it to the template if it changed, and
 * takes the outline points from the template's extent. UpdateRegion measures separately, by
 * drawing copies of the paths into a measuring device, and replaces the points with that box. The
 * two share m_bLoaded: loading sets it, rebuilding the text clears it, and the measurement leaves
 * out the fill outline while it is set.
 */
#include "app/components/CGraphLogoComponent.h"

#include <cstdio>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/PropertyItems.h"
#include "core/devices/CInfoDC.h"
#include "core/geometry/CTransMatrix.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/NumberText.h"
#include "core/templatetext/CTemplate.h"
#include "platform/sys/BinArchive.h"

using qx::diagram::IntPoint;

CGraphLogoComponent::CGraphLogoComponent()
{
    qx::editor::AddPropertyItem(kFillProperty, 16119, 0, 16);
    qx::editor::AddPropertyItem(kLogoNameProperty, 7357, 8, 1);
    GetProperties().Add(std::make_shared<CGraphFillProperties>());
    GetProperties().Add(std::make_shared<qx::diagram::StringProperty>(kLogoNameProperty));
}

std::unique_ptr<qx::diagram::Node> CGraphLogoComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphLogoComponent(*this));
}

void CGraphLogoComponent::Serialize(qx::platform::BinArchive& archive)
{
    // Set before the base class reads its record, so that a region update during loading already
    // sees it.
    if (!archive.IsStoring())
        m_bLoaded = 1;
    CGraphTemplateComponent::Serialize(archive);
    if (!archive.IsStoring())
        UpdatePromptText();
}

// Replaces the points with count default ones; a count of 0 empties the outline.
void CGraphLogoComponent::ClearLogo(std::size_t count) { SetPoints(std::vector<IntPoint>(count)); }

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

CGraphFillProperties* CGraphLogoComponent::GetFill() const
{
    return dynamic_cast<CGraphFillProperties*>(GetProperties().Find(kFillProperty));
}

// Writes the statement and refreshes the outline. False means the template did not accept the new
// text, and the outline points are then not refreshed from it.
bool CGraphLogoComponent::UpdateTemplateText()
{
    // From here on the object no longer counts as freshly loaded, so UpdateRegion includes the
    // fill outline again.
    m_bLoaded = 0;
    CheckParameterSetIndex();
    std::string before, after;
    GetParameterLines(before, after);
    std::string fill;
    if (const CGraphFillProperties* set = GetFill())
        CGraphTemplateTextGenerator().WriteFillParam(*set, fill);
    std::string text = before + fill + "Logo(" + GetUidNameText() + "\"" +
                       CGraphTemplateTextGenerator::DoubleQuotes(GetLogoName()) + "\"";
    if (!m_strDynamicName.empty())
        text += ",\"" + CGraphTemplateTextGenerator::DoubleQuotes(m_strDynamicName) + "\"";
    auto value = [](float v) { return "," + qx::FormatFixed(v, 6); };
    // A width, a width and a height, or two corners; only the corners take a layer number
    // after them (any other number would be read as a size).
    bool corners = false;
    // Each value is written only if those before it are set, because the statement tells them
    // apart by position. Left alone acts as a width, left and bottom as width and height; with all
    // four the order is left, bottom, right, top. If just one of right and top is set, neither is
    // written.
    if (m_fLeft != kNotSet) {
        text += value(m_fLeft);
        if (m_fBottom != kNotSet) {
            text += value(m_fBottom);
            corners = m_fTop != kNotSet && m_fRight != kNotSet;
            if (corners)
                text += value(m_fRight) + value(m_fTop);
        }
    }
    if (corners)
        text += "," + std::to_string(GetLayerId());
    text += ")" + after;
    // An unchanged text is not set again, but the outline below is still refreshed.
    if (text != GetTemplateText() && !SetTemplateText(text))
        return false;
    SetOutlineFromTemplate();
    return true;
}

void CGraphLogoComponent::SetOutlineFromTemplate()
{
    CTemplate* tmpl = GetTemplate();
    if (tmpl == nullptr)
        return;
    // The extent is calculated only when the template holds no valid one.
    if (!tmpl->IsExtentValid())
        tmpl->CalcExtent();
    std::int32_t x0 = 0, y0 = 0, x2 = 0, y2 = 0;
    tmpl->GetExtent(x0, y0, x2, y2);
    SetPoints({{x0, y0}, {x0, y2}, {x2, y2}, {x2, y0}});
}

void CGraphLogoComponent::UpdateRegion()
{
    CTemplate* tmpl = GetTemplate();
    // Without a template or text there is nothing to measure. The flag catches a call that comes
    // back through SetPoints below, which would otherwise measure again without end.
    if (m_bInRegion || tmpl == nullptr || GetTemplateText().empty()) {
        CGraphTemplateComponent::UpdateRegion();
        return;
    }
    // A logo the template cannot draw (not in the database) measures as nothing drawn:
    // it keeps a 1 mm outline to be found and selected by.
    const std::unique_ptr<qx::OwnedList<PPath>> paths = tmpl->ClonePaths();
    // The device is given a pointer to these options, so they are declared before it and outlive
    // the drawing.
    CDrawOptions options;
    options.m_bFillingActive = 1;
    // Right after a load the fill outline is left out of the measurement.
    if (m_bLoaded == 0) {
        if (const CGraphFillProperties* fill = GetFill()) {
            // The distance is the offset alone when the outline is on; when it is off, the outline
            // distance is added. An offset of 0.2 and a distance of 0.3 give 0.2 when on and 0.5
            // when off.
            options.m_fOutlineDist = fill->GetFloatValue(CGraphFillProperties::kOutlineOffset);
            if (fill->GetIntValue(CGraphFillProperties::kOutlineOn) == 0)
                options.m_fOutlineDist += fill->GetFloatValue(CGraphFillProperties::kOutlineDistance);
        }
    }
    CInfoDC info;
    info.Begin();
    info.SetDrawOptions(&options);
    CTransMatrix identity;
    if (paths) {
        for (auto& path : *paths)
            if (path)
                path->Draw(&info, &identity, true, true);
    }
    std::int32_t x0 = 0, y0 = 0, x2 = 0, y2 = 0;
    info.GetClippedExtent(x0, y0, x2, y2, kMinimumSize);
    m_bInRegion = true;
    SetPoints({{x0, y0}, {x0, y2}, {x2, y2}, {x2, y0}});
    m_bInRegion = false;
    CGraphTemplateComponent::UpdateRegion();
}

void CGraphLogoComponent::OnPropertyChanged(std::uint32_t id)
{
    // The base class handles the change first; only the name and the fill then cause a rewrite
    // here.
    CGraphTemplateComponent::OnPropertyChanged(id);
    if (id == kLogoNameProperty || id == kFillProperty)
        UpdateTemplateText();
}

bool CGraphLogoComponent::SetVertex(std::size_t index, IntPoint model)
{
    // A refused move ends here, before the statement is rewritten.
    if (!PointNode::SetVertex(index, model))
        return false;
    return UpdateTemplateText();
}

std::unique_ptr<CGraphTemplateComponent> CGraphLogoComponent::Duplicate(bool newUid) const
{
    auto copy = std::make_unique<CGraphLogoComponent>();
    copy->CopyCommonFrom(*this, newUid);
    // The points and placement values are not properties, so they are copied one by one; a new
    // member that affects the statement has to be added here too.
    copy->ClearLogo(0);
    copy->SetPoints(GetPoints());
    copy->m_strDynamicName = m_strDynamicName;
    copy->m_fLeft = m_fLeft;
    copy->m_fBottom = m_fBottom;
    copy->m_fRight = m_fRight;
    copy->m_fTop = m_fTop;
    for (std::uint32_t id : {kLogoNameProperty, kFillProperty}) {
        const qx::diagram::Property* own = GetProperties().Find(id);
        qx::diagram::Property* theirs = copy->GetProperties().Find(id);
        // Copies values only where both sides have the property.
        if (own != nullptr && theirs != nullptr)
            theirs->CopyValues(own, 0xffff);
    }
    // Runs after all the copying because it reads the name, fill and placement. Its result is not
    // checked, so the copy is returned even if its text is not accepted.
    copy->UpdateTemplateText();
    return copy;
}

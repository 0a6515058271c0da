/*
 * Keeps an ellipse or arc as points and properties and turns them into one "Arc(" template
 * statement. UpdateTemplateText is the centre: it reads the outline points, angles, kind and fill,
 * and hands the finished text to ApplyText. Changes of the relevant properties, moved vertices and
 * duplication all end there, so the statement follows the data. Loading instead lets the base
 * class read its record and then refreshes the prompt text.
 */
#include "app/components/CGraphEllipseComponent.h"

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/PropertyItems.h"
#include "core/persist/NumberText.h"

namespace {

// A missing property reads as 0, and SetIntOf below ignores one, so neither needs a check by its
// caller.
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

std::string ArcNumber(double value) { return qx::FormatFixed(value, 3); }

}  // namespace

CGraphEllipseComponent::CGraphEllipseComponent()
{
    qx::editor::AddPropertyItem(kFillProperty, 16119, 0, 16);
    qx::editor::AddPropertyItem(kStartAngleProperty, 7320, 3, 1);
    qx::editor::AddPropertyItem(kEndAngleProperty, 7319, 3, 1);
    qx::editor::AddPropertyItem(kArcKindProperty, 7318, 3, 1);
    GetProperties().Add(std::make_shared<CGraphFillProperties>());
    // The defaults describe a whole ellipse: 0 to 360 degrees, kind 0.
    GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(kStartAngleProperty, 0));
    GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(kEndAngleProperty, 360));
    GetProperties().Add(std::make_shared<qx::diagram::IntProperty>(kArcKindProperty, 0));
}

std::unique_ptr<qx::diagram::Node> CGraphEllipseComponent::Clone() const
{
    // The copy constructor is private, which std::make_unique could not reach; hence the plain
    // new.
    return std::unique_ptr<qx::diagram::Node>(new CGraphEllipseComponent(*this));
}

void CGraphEllipseComponent::Serialize(qx::platform::BinArchive& archive)
{
    // The base record has to be read first, as the prompt refresh works on the loaded data.
    CGraphTemplateComponent::Serialize(archive);
    if (!archive.IsStoring())
        UpdatePromptText();
}

int CGraphEllipseComponent::GetStartAngle() const { return IntOf(*this, kStartAngleProperty); }
int CGraphEllipseComponent::GetEndAngle() const { return IntOf(*this, kEndAngleProperty); }
int CGraphEllipseComponent::GetArcKind() const { return IntOf(*this, kArcKindProperty); }

// Stores the three values without calling UpdateTemplateText itself.
void CGraphEllipseComponent::SetArc(int startAngle, int endAngle, int kind)
{
    SetIntOf(*this, kStartAngleProperty, startAngle);
    SetIntOf(*this, kEndAngleProperty, endAngle);
    SetIntOf(*this, kArcKindProperty, kind);
}

CGraphFillProperties* CGraphEllipseComponent::GetFill() const
{
    return dynamic_cast<CGraphFillProperties*>(GetProperties().Find(kFillProperty));
}

bool CGraphEllipseComponent::UpdateTemplateText()
{
    CheckParameterSetIndex();
    std::string before, after;
    GetParameterLines(before, after);
    const int kind = GetArcKind();
    float start = static_cast<float>(GetStartAngle());
    float end = static_cast<float>(GetEndAngle());
    std::string fill;
    if (const CGraphFillProperties* set = GetFill())
        CGraphTemplateTextGenerator().WriteFillParam(*set, fill);
    // Serves both the closed ellipse and the chord kind; what tells them apart is the angles
    // written.
    const char* word = "ARC_CLOSE,";
    if (kind == 1) {
        word = "ARC_OPEN,";
    } else if (kind == 2) {
        word = "ARC_MID_CLOSE,";
    } else if (kind != kChordKind) {
        // Any other kind is written as a full turn. Only the local values change, so the stored
        // angles survive and count again when the kind is switched back.
        start = 0.0f;
        end = 360.0f;
    }
    const std::vector<qx::diagram::IntPoint>& p = GetPoints();
    double rx = 0.0, ry = 0.0, x0 = 0.0, y0 = 0.0;
    // Radii and centre come from points 0, 1 and 3. With p[0] = (100000, 200000), p[3].x = 300000
    // and p[1].y = 260000, rx is 10, ry is 3 and the centre is (20, 23). With fewer than four
    // points all of these stay 0.
    if (p.size() >= 4) {
        x0 = p[0].x / 10000.0;
        y0 = p[0].y / 10000.0;
        rx = (p[3].x / 10000.0 - x0) * 0.5;
        ry = (p[1].y / 10000.0 - y0) * 0.5;
    }
    const std::string text = before + fill + "Arc(" + GetUidNameText() + ArcNumber(rx) + "," + ArcNumber(ry) + "," +
                             ArcNumber(start) + "," + ArcNumber(end) + "," + word + ArcNumber(x0 + rx) + "," +
                             ArcNumber(y0 + ry) + "," + std::to_string(GetLayerId()) + ")" + after;
    return ApplyText(text);
}

void CGraphEllipseComponent::OnPropertyChanged(std::uint32_t id)
{
    CGraphTemplateComponent::OnPropertyChanged(id);
    if (id == kStartAngleProperty || id == kEndAngleProperty || id == kArcKindProperty || id == kComponentProperty ||
        id == kFillProperty)
        UpdateTemplateText();
}

bool CGraphEllipseComponent::SetVertex(std::size_t index, qx::diagram::IntPoint model)
{
    // A refused move leaves the statement alone; an accepted one can still return false if the new
    // text is not applied.
    if (!PointNode::SetVertex(index, model))
        return false;
    return UpdateTemplateText();
}

std::unique_ptr<CGraphTemplateComponent> CGraphEllipseComponent::Duplicate(bool newUid) const
{
    auto copy = std::make_unique<CGraphEllipseComponent>();
    copy->CopyCommonFrom(*this, newUid);
    for (std::uint32_t id : {kFillProperty, kStartAngleProperty, kEndAngleProperty, kArcKindProperty}) {
        const qx::diagram::Property* own = GetProperties().Find(id);
        qx::diagram::Property* theirs = copy->GetProperties().Find(id);
        if (own != nullptr && theirs != nullptr)
            theirs->CopyValues(own, 0xffff);
    }
    // Must come last, since the statement is built from the points and properties copied above.
    copy->UpdateTemplateText();
    return copy;
}

/*
 * Turns polygons, rectangles and ready-made statements into template text. A shape keeps its
 * geometry as points and its settings as properties; a changed closed flag, radius, fill or vertex
 * leads to UpdateTemplate, which joins the parameter lines, the fill text and the statement and
 * hands the result to ApplyText. Coordinates are integers of 1/10000 mm and are written in
 * millimetres. Duplicate builds a new component and copies values into it, whereas Clone goes
 * through the copy constructor.
 */
#include "app/editorbase/CGraphShapeComponents.h"

#include <algorithm>
#include <utility>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateTextGenerator.h"
#include "app/editorbase/PropertyItems.h"
#include "core/persist/NumberText.h"
#include "platform/sys/BinArchive.h"

namespace {

std::string Millimetres(std::int32_t units) { return qx::FormatFixed(static_cast<double>(units) / 10000.0, 3); }

void AddShapeProperties(qx::diagram::Node& shape, std::shared_ptr<qx::diagram::Property> own)
{
    // Each shape gets a fill set of its own, starting from the profile's defaults. Both properties
    // must be added here, as CopyProperty and the setters do not create a missing one.
    shape.GetProperties().Add(std::make_shared<CGraphFillProperties>());
    shape.GetProperties().Add(std::move(own));
}

void CopyProperty(qx::diagram::Node& target, const qx::diagram::Node& source, std::uint32_t id)
{
    const qx::diagram::Property* from = source.GetProperties().Find(id);
    qx::diagram::Property* to = target.GetProperties().Find(id);
    // Values go into the target's existing property, so nothing happens unless both nodes have it.
    // The full mask shares a bit with every fill sub-id, so the whole set is copied.
    if (from != nullptr && to != nullptr)
        to->CopyValues(from, 0xFFFFFFFFu);
}

}  // namespace

void CGraphPointWriter::ResetPoints(qx::diagram::PointNode& node, std::size_t count)
{
    // Rewinds the write position without clearing: points below count keep their old coordinates
    // until AddPointUnits overwrites them.
    m_uIndex = 0;
    std::vector<qx::diagram::IntPoint> points = node.GetPoints();
    points.resize(count);
    node.SetPoints(std::move(points));
}

void CGraphPointWriter::AddPoint(qx::diagram::PointNode& node, double x, double y)
{
    // The cast drops the fraction toward zero: 1.23456 mm is 12345.6 units and becomes 12345.
    AddPointUnits(node, {static_cast<std::int32_t>(x * 10000.0), static_cast<std::int32_t>(y * 10000.0)});
}

void CGraphPointWriter::AddPointUnits(qx::diagram::PointNode& node, qx::diagram::IntPoint point)
{
    std::vector<qx::diagram::IntPoint> points = node.GetPoints();
    // The slot at the write position is overwritten, and the list grows by one when that position
    // is past its end: after ResetPoints with 2, a third point makes the list 3 long.
    if (m_uIndex >= points.size())
        points.resize(m_uIndex + 1);
    points[m_uIndex++] = point;
    node.SetPoints(std::move(points));
}

// ---------------------------------------------------------------- polygon

CGraphPolygonComponent::CGraphPolygonComponent()
{
    qx::editor::AddPropertyItem(kClosedProperty, 7314, 11, 8, true);
    qx::editor::AddPropertyItem(kFillProperty, 16119, 0, 16);
    AddShapeProperties(*this, std::make_shared<qx::diagram::BoolProperty>(kClosedProperty, false));
}

CGraphFillProperties* CGraphPolygonComponent::GetFill() const
{
    return dynamic_cast<CGraphFillProperties*>(GetProperties().Find(kFillProperty));
}

bool CGraphPolygonComponent::IsClosed() const
{
    const qx::diagram::Property* p = GetProperties().Find(kClosedProperty);
    return p != nullptr && p->GetBool();
}

void CGraphPolygonComponent::SetClosed(bool closed)
{
    if (qx::diagram::Property* p = GetProperties().Find(kClosedProperty))
        p->SetBool(closed);
    // Sent even when the flag did not change; the override below turns it into a rebuild of the
    // text.
    OnPropertyChanged(kClosedProperty);
}

void CGraphPolygonComponent::Serialize(qx::platform::BinArchive& ar)
{
    CGraphTemplateComponent::Serialize(ar);
    if (ar.IsLoading())
        RenewUid();
}

std::unique_ptr<qx::diagram::Node> CGraphPolygonComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphPolygonComponent(*this));
}

void CGraphPolygonComponent::OnPropertyChanged(std::uint32_t id)
{
    CGraphTemplateComponent::OnPropertyChanged(id);
    if (id == kFillProperty || id == kClosedProperty)
        UpdateTemplate();
}

std::unique_ptr<CGraphTemplateComponent> CGraphPolygonComponent::Duplicate(bool newUid) const
{
    auto copy = std::make_unique<CGraphPolygonComponent>();
    copy->CopyCommonFrom(*this, newUid);
    CopyProperty(*copy, *this, kFillProperty);
    CopyProperty(*copy, *this, kClosedProperty);
    // Comes last, since the text is built from the values copied above.
    copy->UpdateTemplate();
    return copy;
}

bool CGraphPolygonComponent::UpdateTemplate()
{
    CGraphTemplateComponent::UpdateTemplate();
    std::string before;
    std::string after;
    GetParameterLines(before, after);
    std::string fill;
    if (const CGraphFillProperties* set = GetFill())
        CGraphTemplateTextGenerator().WriteFillParam(*set, fill);
    // An open shape with points (0, 0) and (100000, 50000) on layer 1 gives Line( and the uid
    // text, then 0.000,0.000:10.000,5.000,1). No separator is added here between the uid text and
    // the first coordinate.
    std::string statement = std::string(IsClosed() ? "Polygon(" : "Line(") + GetUidNameText();
    const auto& points = GetPoints();
    for (std::size_t i = 0; i < points.size(); ++i)
        statement += (i == 0 ? "" : ":") + Millimetres(points[i].x) + "," + Millimetres(points[i].y);
    statement += "," + std::to_string(GetLayerId()) + ")";
    return ApplyText(before + fill + statement + after);
}

bool CGraphPolygonComponent::MeasureFillOutline(qx::diagram::IntRect& extent) const
{
    // An open line has no fill outline, so false comes back without touching extent.
    return IsClosed() && CGraphTemplateComponent::MeasureFillOutline(extent);
}

void CGraphPolygonComponent::PlaceMeasuredExtent(std::vector<qx::diagram::IntPoint>& points,
                                                 const qx::diagram::IntRect& e) const
{
    if (points.empty())
        return;
    // The four indices can coincide, as in a triangle, and points that are not corners stay where
    // they are. e.top goes to the lower corners and e.bottom to the upper ones.
    const auto [lowerLeft, upperLeft, upperRight, lowerRight] = CornerIndices(points);
    // In this order, so that a point that is two corners at once ends as the last.
    points[lowerLeft] = {e.left, e.top};
    points[upperLeft] = {e.left, e.bottom};
    points[upperRight] = {e.right, e.bottom};
    points[lowerRight] = {e.right, e.top};
}

bool CGraphPolygonComponent::SetVertex(std::size_t index, qx::diagram::IntPoint model)
{
    if (!PointNode::SetVertex(index, model))
        return false;
    UpdateTemplate();
    return true;
}

// ---------------------------------------------------------------- rectangle

CGraphRectComponent::CGraphRectComponent()
{
    qx::editor::AddPropertyItem(kFillProperty, 16119, 0, 16);
    qx::editor::AddPropertyItem(kRadiusProperty, 7317, 3, 1);
    AddShapeProperties(*this, std::make_shared<qx::diagram::IntProperty>(kRadiusProperty, 0));
}

CGraphFillProperties* CGraphRectComponent::GetFill() const
{
    return dynamic_cast<CGraphFillProperties*>(GetProperties().Find(kFillProperty));
}

int CGraphRectComponent::GetRadius() const
{
    const qx::diagram::Property* p = GetProperties().Find(kRadiusProperty);
    return p != nullptr ? p->GetInt() : 0;
}

void CGraphRectComponent::SetRadius(int radius)
{
    if (qx::diagram::Property* p = GetProperties().Find(kRadiusProperty))
        p->SetInt(radius);
    OnPropertyChanged(kRadiusProperty);
}

void CGraphRectComponent::SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)
{
    // UpdateTemplate relies on this corner order: it takes the width from points 3 and 0 and the
    // height from points 1 and 0. With x 10000, y 20000, w 50000, h 30000 the corners are (10000,
    // 20000), (10000, 50000), (60000, 50000), (60000, 20000).
    SetPoints({{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}});
}

void CGraphRectComponent::Serialize(qx::platform::BinArchive& ar)
{
    CGraphTemplateComponent::Serialize(ar);
    if (ar.IsLoading())
        RenewUid();
}

std::unique_ptr<qx::diagram::Node> CGraphRectComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphRectComponent(*this));
}

void CGraphRectComponent::OnPropertyChanged(std::uint32_t id)
{
    CGraphTemplateComponent::OnPropertyChanged(id);
    if (id == kFillProperty || id == kRadiusProperty)
        UpdateTemplate();
}

std::unique_ptr<CGraphTemplateComponent> CGraphRectComponent::Duplicate(bool newUid) const
{
    auto copy = std::make_unique<CGraphRectComponent>();
    copy->CopyCommonFrom(*this, newUid);
    CopyProperty(*copy, *this, kFillProperty);
    CopyProperty(*copy, *this, kRadiusProperty);
    copy->UpdateTemplate();
    return copy;
}

bool CGraphRectComponent::UpdateTemplate()
{
    CGraphTemplateComponent::UpdateTemplate();
    std::string before;
    std::string after;
    GetParameterLines(before, after);
    std::string fill;
    if (const CGraphFillProperties* set = GetFill())
        CGraphTemplateTextGenerator().WriteFillParam(*set, fill);
    const auto& points = GetPoints();
    std::string statement = "Rect(" + GetUidNameText();
    // Without exactly four points the statement carries just the uid text and the layer. Point 2
    // is not used, and the radius is written as a plain integer, not in millimetres: the corners
    // from the SetRect example with radius 0 give 1.000,2.000:5.000:3.000:0.
    if (points.size() == 4) {
        const std::int32_t w = points[3].x - points[0].x;
        const std::int32_t h = points[1].y - points[0].y;
        statement += Millimetres(points[0].x) + "," + Millimetres(points[0].y) + ":" + Millimetres(w) + ":" +
                     Millimetres(h) + ":" + std::to_string(GetRadius());
    }
    statement += "," + std::to_string(GetLayerId()) + ")";
    return ApplyText(before + fill + statement + after);
}

bool CGraphRectComponent::SetVertex(std::size_t index, qx::diagram::IntPoint model)
{
    if (!PointNode::SetVertex(index, model))
        return false;
    UpdateTemplate();
    return true;
}

CGraphStatementComponent::CGraphStatementComponent(std::string statement, double size)
    : m_strStatement(std::move(statement))
{
    // size is the side of a square in millimetres, taken as at least 1, so half of it is size *
    // 5000 units: 10 mm puts the corners 50000 units either side of the origin.
    const auto half = static_cast<std::int32_t>(std::max(size, 1.0) * 5000.0);
    SetPoints({{-half, -half}, {-half, half}, {half, half}, {half, -half}});
}

void CGraphStatementComponent::Serialize(qx::platform::BinArchive& ar)
{
    // m_strStatement is neither written nor read by this method.
    CGraphTemplateComponent::Serialize(ar);
    if (ar.IsLoading())
        RenewUid();
}

std::unique_ptr<qx::diagram::Node> CGraphStatementComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphStatementComponent(*this));
}

std::unique_ptr<CGraphTemplateComponent> CGraphStatementComponent::Duplicate(bool newUid) const
{
    auto copy = std::make_unique<CGraphStatementComponent>();
    copy->CopyCommonFrom(*this, newUid);
    copy->m_strStatement = m_strStatement;
    // Needed for a component without a statement: UpdateTemplate then applies the template text
    // again, so the copy must have it first.
    copy->SetTemplateText(GetTemplateText());
    copy->UpdateTemplate();
    return copy;
}

bool CGraphStatementComponent::UpdateTemplate()
{
    CGraphTemplateComponent::UpdateTemplate();
    // With no statement the present text is applied as it stands, without the parameter lines
    // around it.
    if (m_strStatement.empty())
        return ApplyText(GetTemplateText());
    std::string before;
    std::string after;
    GetParameterLines(before, after);
    return ApplyText(before + m_strStatement + after);
}

#include "app/components/CGraphBarcodeComponent.h"

#include <cassert>

#include "app/components/CGraphBarcodeProperties.h"
#include "app/editor/base/CGraphTextProperties.h"
#include "app/editor/base/PropertyItems.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"

namespace {

constexpr int kBarcodeText = 7322;
constexpr int kFontText = 7306;

const CComponentClass g_pointComponentClass{"CODPointComponent", 1, nullptr};
const CComponentClass g_barcodeClass{"CGraphBarcodeComponent", CComponentClass::kVersionable | 1,
                                     &g_pointComponentClass};

}  // namespace

const CComponentClass& GetPointComponentClass() { return g_pointComponentClass; }

CGraphBarcodeComponent::CGraphBarcodeComponent()
{
    RegisterPropertyItems();
    m_bBarcode = 1;
    GetProperties().Add(std::make_shared<CGraphBarcodeProperties>(kSymbologyProperty));
    GetProperties().Add(std::make_shared<CGraphTextProperties>(kTextProperty));
}

CGraphBarcodeComponent::CGraphBarcodeComponent(const CGraphBarcodeComponent& source) : CGraphTemplateComponent()
{
    RegisterPropertyItems();
    CopyPointComponent(source);
    SetBarcodeText(source.m_Elements, false, false);
    m_bBarcode = 1;
}

CGraphBarcodeComponent::~CGraphBarcodeComponent()
{
    m_Elements.clear();
    m_ParseLists.ClearDrawingLists();
}

void CGraphBarcodeComponent::SetBarcodeText(const std::vector<std::unique_ptr<CDynamicFieldRef>>& items,
                                            bool rebuild, bool newUuid)
{
    std::vector<std::unique_ptr<CDynamicFieldRef>> copies;
    copies.reserve(items.size());
    for (const auto& item : items)
        if (item)
            copies.push_back(item->Clone(newUuid));
    m_Elements = std::move(copies);
    if (rebuild)
        UpdateTemplate();
}

void CGraphBarcodeComponent::UpdateDynamicPaths() {}

void CGraphBarcodeComponent::RegisterPropertyItems()
{
    qx::editor::AddPropertyItem(kSymbologyProperty, kBarcodeText, 0, 16);
    qx::editor::AddPropertyItem(kTextProperty, kFontText, 0, 16);
}

const CComponentClass& CGraphBarcodeComponent::GetThisClass() { return g_barcodeClass; }

CGraphBarcodeProperties* CGraphBarcodeComponent::GetSymbology() const
{
    return dynamic_cast<CGraphBarcodeProperties*>(GetProperties().Find(kSymbologyProperty));
}

CGraphBarcodeComponent& CGraphBarcodeComponent::CopyPointComponent(const qx::diagram::PointNode& source)
{
    if (&source == this)
        return *this;
    GetProperties().CopyFrom(source.GetProperties());
    SetTransform(source.GetTransform());
    SetPoints(source.GetPoints());
    return *this;
}

void CGraphBarcodeComponent::ResetPoints(std::size_t count)
{
    m_uPointIndex = 0;
    SetPoints(std::vector<qx::diagram::IntPoint>(count));
}

void CGraphBarcodeComponent::AddPointUnits(qx::diagram::IntPoint point)
{
    std::vector<qx::diagram::IntPoint> points = GetPoints();
    assert(m_uPointIndex < points.size() && "more points than ResetPoints made room for");
    if (m_uPointIndex >= points.size())
        return;
    points[m_uPointIndex++] = point;
    SetPoints(std::move(points));
}

std::unique_ptr<qx::diagram::Node> CGraphBarcodeComponent::Clone() const
{
    return std::unique_ptr<qx::diagram::Node>(new CGraphBarcodeComponent(*this));
}

std::unique_ptr<CGraphTemplateComponent> CGraphBarcodeComponent::Duplicate(bool newUid) const
{
    auto copy = std::make_unique<CGraphBarcodeComponent>();
    copy->CopyCommonFrom(*this, newUid);
    copy->ResetPoints(GetPoints().size());
    for (const qx::diagram::IntPoint& p : GetPoints())
        copy->AddPointUnits(p);
    for (std::uint32_t id : {kSymbologyProperty, kTextProperty}) {
        const qx::diagram::Property* own = GetProperties().Find(id);
        qx::diagram::Property* theirs = copy->GetProperties().Find(id);
        if (own != nullptr && theirs != nullptr)
            theirs->CopyValues(own, 0xffff);
    }
    copy->SetBarcodeText(m_Elements, false, newUid);
    copy->UpdateTemplate();
    return copy;
}

void CGraphBarcodeComponent::Serialize(qx::platform::BinArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<std::uint32_t>(GetThisClass().GetSchemaNumber());
    } else {
        std::uint32_t schema = 0;
        ar >> schema;
    }
    CGraphTemplateComponent::Serialize(ar);
}

namespace qx::components {

void RegisterComponentClasses(qx::platform::ClassFactory& factory)
{
    factory.Register(
        "CGraphBarcodeProperties", 0,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphBarcodeProperties()); }, true);
    factory.Register(
        std::string(CGraphBarcodeComponent::GetThisClass().name), CGraphBarcodeComponent::kSchema,
        [] { return std::unique_ptr<qx::platform::ArchiveObject>(new CGraphBarcodeComponent()); }, true);
}

}  // namespace qx::components

int CGraphBarcodeComponent::FreeScaleAnswer(bool strict) const
{
    const CGraphBarcodeProperties* set = GetSymbology();
    if ((set != nullptr && set->GetCodeType() == 20) || strict)
        return 0;
    return -1;
}

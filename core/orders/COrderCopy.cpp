// Private copies of an order: an independent order that carries its own copies
// of everything the prepared job consists of and never prepares or updates
// itself again (remote previews, the data tree's marking information).
//
// Lifetime: a copy owns clones of the parameter sets it draws with (the single
// set, or the combined set and every listed set with several sets), its own
// product configuration, fields, records, drawing paths and cell map. It
// observes nothing and points at nothing the database owns, so the live order
// and the database entries may change or go while the copy lives.
#include "core/barcode/CBarcode.h"
#include "core/barcode/CBarcodePath.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicLogo.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/CShift.h"
#include "core/templatetext/CTemplate.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/model/CParameterSet.h"
#include "core/model/CProductConf.h"
#include "core/model/PParameter.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderReal.h"

#include <map>

namespace {

// A new field of the same class made equal to the source; null for classes
// a copy does not take.
std::unique_ptr<PDynamic> CopyField(const PDynamic& source, CPerDatabase* database)
{
    if (const auto* logo = dynamic_cast<const CDynamicLogo*>(&source)) {
        auto copy = std::make_unique<CDynamicLogo>(database);
        *copy = *logo;
        return copy;
    }
    if (const auto* serial = dynamic_cast<const CSerial*>(&source)) {
        auto copy = std::make_unique<CSerial>();
        *copy = *serial;
        return copy;
    }
    if (const auto* prompt = dynamic_cast<const CPrompt*>(&source)) {
        auto copy = std::make_unique<CPrompt>();
        *copy = *prompt;
        return copy;
    }
    if (const auto* date = dynamic_cast<const CDate*>(&source)) {
        auto copy = std::make_unique<CDate>();
        *copy = *date;
        return copy;
    }
    if (const auto* shift = dynamic_cast<const CShift*>(&source)) {
        auto copy = std::make_unique<CShift>(shift->GetShiftCodes());
        *copy = *shift;
        return copy;
    }
    return nullptr;
}

std::unique_ptr<PDrawingPath> CopyDrawingPath(const PDrawingPath& source)
{
    switch (source.GetPathKind()) {
    case qx::PathKind::Line:
    case qx::PathKind::Circle:
    case qx::PathKind::Barcode:
    case qx::PathKind::IDMatrix:
        return source.CopyByKind();
    default:
        return nullptr;
    }
}

std::optional<std::string> WithSuffix(const std::optional<std::string>& name)
{
    if (!name)
        return std::nullopt;
    return *name + "Copy";
}

}  // namespace

std::unique_ptr<COrder> COrder::CreateCopy(CPerDatabase* database, int& assignResult, CSysFontPool* fontPool,
                                           PDC* device, bool keepPlacement)
{
    Lock();
    auto copy = std::make_unique<COrder>(database);
    SetFontPool(fontPool);
    if (device)
        PrimeDevice(device);
    assignResult = Assign(true, true, 0, !keepPlacement);
    // A job assigned only now (a template's export) has its parameter set only now: without
    // it the device would draw every line 0 wide.
    if (device)
        PrimeDevice(device);
    COrderReal* real = GetRealOrder();
    real->ReapplyMarkableCells();
    if (device)
        device->SetRotation(real->GetInfoDevice()->GetRotation());
    if (auto* fields = real->GetDynamicList())
        for (const auto& field : *fields)
            if (field)
                field->SetEndReached(false);
    copy->CopyFrom(*this);
    copy->SetSnapshot(true);
    Unlock();
    return copy;
}

void COrder::CopyFrom(const COrder& other)
{
    if (&other == this)
        return;
    m_pDatabase = other.GetDatabase();
    CopyOrderData(other);
    COrderReal* real = GetRealOrder();
    if (const COrderReal* source = other.FindRealOrder())
        real->CopyFrom(*source);
}

void COrderReal::CopyFrom(const COrderReal& source)
{
    m_bIsCopy = 1;
    if (&source == this)
        return;
    m_pDatabase = source.GetDatabase();
    CopyOrderData(source);

    m_pTemplateName = source.m_pTemplateName;
    m_pParameterName = source.m_bMultiParameterSetMode ? source.m_pParameterName : WithSuffix(source.m_pParameterName);
    m_pConfigName = WithSuffix(source.m_pConfigName);

    // Parameter sets: clones the copy owns (see the file comment).
    m_bMultiParameterSetMode = source.m_bMultiParameterSetMode;
    m_OwnParameterSets.clear();
    m_ParameterSets.clear();
    m_pCombinedSet.reset();
    m_pParameterSet = nullptr;
    if (m_bMultiParameterSetMode) {
        if (source.m_pCombinedSet)
            m_pCombinedSet = source.m_pCombinedSet->Clone();
        m_pParameterSet = m_pCombinedSet.get();
        for (CParameterSet* set : source.m_ParameterSets) {
            if (set == nullptr) {
                m_ParameterSets.push_back(nullptr);
                continue;
            }
            m_OwnParameterSets.push_back(set->Clone());
            m_ParameterSets.push_back(m_OwnParameterSets.back().get());
        }
    } else if (source.m_pParameterSet) {
        m_OwnParameterSets.push_back(source.m_pParameterSet->Clone());
        m_pParameterSet = m_OwnParameterSets.back().get();
    }
    m_ParameterSetIndices = source.m_ParameterSetIndices;
    if (source.m_pParameterSetNames && !source.m_pParameterSetNames->empty())
        m_pParameterSetNames = std::make_unique<std::vector<std::string>>(*source.m_pParameterSetNames);
    else
        m_pParameterSetNames.reset();

    m_iHeight = source.m_iHeight;
    m_fRotation = source.m_fRotation;
    m_fScaleX = source.m_fScaleX;
    m_fScaleY = source.m_fScaleY;
    m_Placement = source.m_Placement;
    m_iWidth = source.m_iWidth;
    m_bTemplateChanged = source.m_bTemplateChanged;
    m_iMarkingTime = source.m_iMarkingTime;
    m_iCurrentLayer = source.m_iCurrentLayer;
    m_iTemplateAngle = source.m_iTemplateAngle;
    m_iConveyorOff = source.m_iConveyorOff;
    m_iLayerDelaySum = source.m_iLayerDelaySum;
    m_InfoDevice.SetRotation(source.m_InfoDevice.GetRotation());

    m_pOwnProductConf.reset();
    if (source.m_pProductConf) {
        m_pOwnProductConf = std::make_unique<CProductConf>(m_pDatabase);
        *m_pOwnProductConf = *source.m_pProductConf;
    }
    m_pProductConf = m_pOwnProductConf.get();

    DeletePreparedLists();
    if (source.m_pDynamicList) {
        m_pDynamicList = std::make_unique<qx::OwnedList<PDynamic>>();
        for (const auto& field : *source.m_pDynamicList)
            if (field)
                if (auto copy = CopyField(*field, m_pDatabase))
                    m_pDynamicList->push_back(std::move(copy));
    }
    m_pPromptResults.reset();
    if (source.m_pPathList) {
        m_pPathList = std::make_unique<qx::OwnedList<PPath>>();
        m_pPathList->reserve(source.m_pPathList->size());
        m_pPathItems = std::make_unique<PPath::Copies>();  // the records of a glyph share its copy
        for (const auto& record : *source.m_pPathList) {
            auto copy = std::make_unique<PPath>();
            if (record)
                copy->AssignKept(*record, *m_pPathItems);
            m_pPathList->push_back(std::move(copy));
        }
    }
    if (source.m_pDrawingPathList) {
        m_pDrawingPathList = std::make_unique<qx::OwnedList<PDrawingPath>>();
        for (const auto& path : *source.m_pDrawingPathList)
            if (path)
                if (auto copy = CopyDrawingPath(*path))
                    m_pDrawingPathList->push_back(std::move(copy));
    }
    OwnParameterObjects();

    m_pTemplate = nullptr;
    if (source.m_pTemplate)
        m_TemplateId = source.m_pTemplate->GetUuid();
    else
        m_TemplateId = source.m_TemplateId;
    m_pJobCounter = source.m_pJobCounter ? std::make_unique<CJobCounter>(*source.m_pJobCounter) : nullptr;
    m_iX = source.m_iX;
    m_iY = source.m_iY;
    m_bRepeatMode = source.m_bRepeatMode;
    m_bSnapshot = source.m_bSnapshot;
    m_bBoundsMeasured = source.m_bBoundsMeasured;

    ClearCellMap();
    if (source.m_pCellMap)
        m_pCellMap = std::make_unique<qx::ComponentMap>(*source.m_pCellMap);
}

void COrderReal::OwnParameterObjects()
{
    // One clone per parameter object, shared by every record that named it.
    m_OwnParameters.clear();
    std::map<const PParameter*, PParameter*> clones;
    auto own = [&](ParamRef ref) {
        const PParameter* object = ref.GetObject();
        if (object == nullptr)
            return ref;
        auto [it, added] = clones.try_emplace(object, nullptr);
        if (added) {
            m_OwnParameters.push_back(object->Clone());
            it->second = m_OwnParameters.back().get();
        }
        return ParamRef::Object(it->second);
    };
    if (m_pPathList)
        for (auto& record : *m_pPathList)
            if (record)
                record->SetParameters(own(record->GetParameter()), own(record->GetSecondParameter()));
    if (m_pDrawingPathList)
        for (auto& path : *m_pDrawingPathList)
            if (path && path->GetPathKind() == qx::PathKind::Barcode)
                if (CBarcode* barcode = static_cast<CBarcodePath&>(*path).GetBarcode())
                    barcode->SetTextItem(own(barcode->GetParameter()));
}

/*
 * Keeps the running settings of a template text and settles who destroys the objects they point
 * to. A parameter object is held as a reference plus a separate owning pointer, and the setters
 * drop the owned object once the reference moves to another one. CopySettings takes over
 * references without ownership; Assign builds on it and puts clones in place of the projection,
 * parameter objects and fill record. A reader that destroys a parameter object itself has to call
 * ForgetParameterObject first.
 */
#include "core/templatetext/CParseContext.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/geometry/PProjection.h"
#include "core/model/PParameter.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CTextString.h"

CParseContext::CParseContext(CPerDatabase* database) : m_pDatabase(database)
{
    // The array counts from 0, so these are matrix values 20 and 21; the others start at 0.
    m_MatrixValues[19] = -1;
    m_MatrixValues[20] = -1;
    m_pFont = FindDefaultFont();
}

CParseContext::~CParseContext() = default;

CCFont* CParseContext::FindFont(const char* name) const
{
    if (m_pDatabase == nullptr || name == nullptr)
        return nullptr;
    return dynamic_cast<CCFont*>(m_pDatabase->GetEntry("Font", name));
}

CCFont* CParseContext::FindDefaultFont() const
{
    if (m_pDatabase == nullptr)
        return nullptr;
    if (auto* named = dynamic_cast<CTextString*>(m_pDatabase->GetEntry("Defaults", "Font"))) {
        if (CCFont* font = FindFont(named->GetText()))
            return font;
    }
    if (CCFont* font = FindFont("STAND-1L"))
        return font;
    return FindFont(m_pDatabase->GetFirstEntryName("Font"));
}

void CParseContext::SetParameter(ParamRef parameter)
{
    // Setting the owned object again keeps its ownership; a reference to something else destroys
    // it here.
    if (m_pOwnedParameter && parameter.GetObject() != m_pOwnedParameter.get())
        m_pOwnedParameter.reset();
    m_Parameter = parameter;
}

void CParseContext::SetSecondParameter(ParamRef parameter)
{
    if (m_pOwnedSecondParameter && parameter.GetObject() != m_pOwnedSecondParameter.get())
        m_pOwnedSecondParameter.reset();
    m_SecondParameter = parameter;
}

void CParseContext::OwnParameter(std::unique_ptr<PParameter> parameter)
{
    // The reference is taken first, because the pointer is null once moved. The move then destroys
    // an object owned before.
    m_Parameter = ParamRef::Object(parameter.get());
    m_pOwnedParameter = std::move(parameter);
}

void CParseContext::OwnSecondParameter(std::unique_ptr<PParameter> parameter)
{
    m_SecondParameter = ParamRef::Object(parameter.get());
    m_pOwnedSecondParameter = std::move(parameter);
}

// m_Parameter still points to the object afterwards, so the new owner must keep it alive while
// this context uses it.
std::unique_ptr<PParameter> CParseContext::ReleaseParameterOwnership() { return std::move(m_pOwnedParameter); }

std::unique_ptr<PParameter> CParseContext::ReleaseSecondParameterOwnership()
{
    return std::move(m_pOwnedSecondParameter);
}

void CParseContext::ForgetParameterObject(const PParameter* parameter)
{
    if (parameter == nullptr)
        return;
    if (m_Parameter.GetObject() == parameter) {
        if (m_pOwnedParameter.get() == parameter)
            (void)m_pOwnedParameter.release();  // the caller destroys it
        m_Parameter = ParamRef();
    }
    if (m_SecondParameter.GetObject() == parameter) {
        if (m_pOwnedSecondParameter.get() == parameter)
            (void)m_pOwnedSecondParameter.release();
        m_SecondParameter = ParamRef();
    }
}

bool CParseContext::IsIntMatrixValue(int k)
{
    return k == 1 || k == 2 || k == 13 || k == 16 || k == 17 || k == 20 || k == 21 || k == 22;
}

void CParseContext::SetMatrixValue(int k, double value)
{
    if (k < 1 || k > kMatrixValueCount)
        return;
    if (IsIntMatrixValue(k)) {
        // Written as a negated range test so that NaN enters too and becomes 0. 3e9 is held at
        // 2147483647, since converting a double beyond the int range is undefined; 2.9 passes and
        // is cut to 2.
        if (!(value > -2147483648.0 && value < 2147483648.0))
            value = value > 0 ? 2147483647.0 : (value < 0 ? -2147483648.0 : 0.0);
        m_MatrixValues[k - 1] = static_cast<double>(static_cast<std::int32_t>(value));
    } else {
        // Kept at float precision: 0.1 comes back as about 0.1000000015.
        m_MatrixValues[k - 1] = static_cast<double>(static_cast<float>(value));
    }
}

void CParseContext::CopySettings(const CParseContext& other)
{
    // Without this test a copy onto itself would lose its cell flags and component map below.
    if (&other == this)
        return;
    m_iAlignment = other.m_iAlignment;
    m_Extra.Refer(other.m_Extra.Get());
    m_fRingEndAngle = other.m_fRingEndAngle;
    m_pFont = other.m_pFont;
    m_iFontValue = other.m_iFontValue;
    m_fHeight = other.m_fHeight;
    m_fLineFeed = other.m_fLineFeed;
    m_RingCentre = other.m_RingCentre;
    m_FillRecord.Refer(other.m_FillRecord.Get());
    m_Projection.Refer(other.m_Projection.Get());
    SetParameter(other.m_Parameter);
    SetSecondParameter(other.m_SecondParameter);
    m_DrawingPath.Refer(other.m_DrawingPath.Get());
    m_iDrawingPathKind = other.m_iDrawingPathKind;
    m_fRingRadius = other.m_fRingRadius;
    m_iRingSide = other.m_iRingSide;
    m_fAngle = other.m_fAngle;
    m_fSpacing = other.m_fSpacing;
    m_fRingStartAngle = other.m_fRingStartAngle;
    m_Transform = other.m_Transform;
    m_fFieldWidth = other.m_fFieldWidth;
    m_fCurrentX = other.m_fCurrentX;
    m_fStartX = other.m_fStartX;
    m_fScaleX = other.m_fScaleX;
    m_fTranslationX = other.m_fTranslationX;
    m_fCurrentY = other.m_fCurrentY;
    m_fStartY = other.m_fStartY;
    m_fScaleY = other.m_fScaleY;
    m_fTranslationY = other.m_fTranslationY;
    m_pDatabase = other.m_pDatabase;
    m_pLayerRecord = other.m_pLayerRecord;
    m_pComponentBase = other.m_pComponentBase ? std::make_unique<CTransMatrix>(*other.m_pComponentBase) : nullptr;
    m_pGroupTransform = other.m_pGroupTransform ? std::make_unique<CTransMatrix>(*other.m_pGroupTransform) : nullptr;
    m_MatrixValues = other.m_MatrixValues;
    m_iZOffset = other.m_iZOffset;
    m_Uid = other.m_Uid;
    m_SecondText = other.m_SecondText;
    m_ComponentName = other.m_ComponentName;
    m_TemplateParams = other.m_TemplateParams;
    m_iCellFlag = other.m_iCellFlag;
    m_iCellIndex = other.m_iCellIndex;
    m_iCellCounter = other.m_iCellCounter;
    m_pCellFlags.reset();
    m_pComponentMap.reset();
    m_bFixedWidth = other.m_bFixedWidth;
    m_bCodePresent = other.m_bCodePresent;
    // The chain is shared with the other context, but m_uLineChainEnds is not copied and goes on
    // counting this context's own ends.
    m_pFirstLinePath = other.m_pFirstLinePath;
    m_pLastLinePath = other.m_pLastLinePath;
    m_Anchor = other.m_Anchor;
}

void CParseContext::EndLineChain()
{
    if (m_pFirstLinePath != nullptr)
        m_pFirstLinePath->EndReading();
    m_pFirstLinePath = nullptr;
    m_pLastLinePath = nullptr;
    // Counted even when no chain was open, so a changed count alone does not prove that lines were
    // read.
    ++m_uLineChainEnds;
}

void CParseContext::Assign(const CParseContext& other)
{
    if (&other == this)
        return;
    // Own objects go; CopySettings then only refers to the other's.
    m_DrawingPath.Reset();
    m_Projection.Reset();
    m_pOwnedParameter.reset();
    m_pOwnedSecondParameter.reset();
    m_FillRecord.Reset();
    m_Extra.Reset();
    CopySettings(other);
    // The copied references to the other's path and projection go again; the path stays empty and
    // the projection is cloned.
    m_DrawingPath.Reset();
    m_iDrawingPathKind = kLinePath;
    m_Projection.Reset();
    if (const PProjection* p = other.m_Projection.Get())
        m_Projection.Own(p->Clone());
    // When GetObject gives null nothing is cloned, and the reference CopySettings brought stays as
    // it is.
    if (const PParameter* p = other.m_Parameter.GetObject())
        OwnParameter(p->Clone());
    if (const PParameter* p = other.m_SecondParameter.GetObject())
        OwnSecondParameter(p->Clone());
    m_FillRecord.Reset();
    if (const CDrawOptions* f = other.m_FillRecord.Get())
        m_FillRecord.Own(std::make_unique<CDrawOptions>(*f));
    // The other's extra is not cloned, so this context ends without one.
    m_Extra.Reset();
}

void CParseContext::ReleaseObjects()
{
    m_DrawingPath.Reset();
    m_pOwnedParameter.reset();
    m_pOwnedSecondParameter.reset();
    // Object references are cleared whether owned or not; a reference by index depends on nothing
    // destroyed above and stays.
    if (m_Parameter.IsObject())
        m_Parameter = ParamRef();
    if (m_SecondParameter.IsObject())
        m_SecondParameter = ParamRef();
    m_Projection.Reset();
    m_FillRecord.Reset();
}

std::unique_ptr<qx::LayerRecord> CParseContext::CreateLayerRecord()
{
    auto record = std::make_unique<qx::LayerRecord>();
    // Only a plain pointer stays here, so the caller must keep the record alive while it is
    // current; CParser holds it in m_LayerRecords.
    m_pLayerRecord = record.get();
    return record;
}

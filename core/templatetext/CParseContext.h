#pragma once
#include "core/geometry/CPointF.h"
#include "core/geometry/CTransMatrix.h"
#include "core/model/ParamRef.h"
#include "core/persist/CIntPair.h"
#include "core/templatetext/LayerRecord.h"
#include "core/templatetext/MaybeOwned.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCFont;
class CLinePath;
class CPerDatabase;
class PDrawingPath;
class PParameter;
class PProjection;
struct CDrawOptions;

namespace qx {

// An object a derived reader hangs on the context; the context destroys it.
class ParseExtra {
public:
    virtual ~ParseExtra() = default;
};

// The values of TEMPLATEPARAM in the order read.
struct TemplateParams {
    std::array<float, 4> m_fBox{};        // four numbers
    std::array<std::uint8_t, 2> m_bFlags{};  // two ON/OFF words
    std::array<float, 2> m_fValues{};     // two numbers
    std::int32_t m_iValue = 0;            // the unsigned int
    std::int32_t m_iUnit = 0;             // 0 millimetres, else inch
    std::int32_t m_iExtra1 = 0;
    std::int32_t m_iExtra2 = 0;
};

// Cell flags of matrix components by component name.
using ComponentMap = std::map<std::string, std::vector<std::int32_t>>;

}  // namespace qx

// The running settings of a template text, carried from statement to statement:
// text settings, the running transform and projection, laser parameters, layer,
// matrix component and cell. Object references are held with their ownership:
// a context destroys only what it owns (see qx::MaybeOwned).
class CParseContext {
public:
    static constexpr int kMatrixValueCount = 22;
    // Drawing path kinds.
    static constexpr int kCirclePath = 0;
    static constexpr int kLinePath = 1;
    static constexpr int kBarcodePath = 2;
    static constexpr int kIDMatrixPath = 3;

    explicit CParseContext(CPerDatabase* database);
    CParseContext(const CParseContext&) = delete;
    CParseContext& operator=(const CParseContext&) = delete;
    ~CParseContext();

    // Every setting of the other context; object references are copied as
    // references (owning none of them), the component base and group transforms
    // duplicated; cell flags and component map become none.
    void CopySettings(const CParseContext& other);
    // A fresh start from the other context: own objects dropped, its settings
    // copied, then no drawing path (kind 1) and own clones of its projection,
    // parameter objects and fill record.
    void Assign(const CParseContext& other);
    // Ends the chain of text lines: the reading of its block ends (its lines
    // take their final layout) and the next line starts a new chain.
    void EndLineChain();
    // Counts the chain's ends (EndLineChain, and a code that starts none): a
    // rewriting reader tells by it where the plain reader's chains end.
    std::uint32_t m_uLineChainEnds = 0;
    // Destroys the owned drawing path, parameter objects, projection and fill
    // record and clears these references.
    void ReleaseObjects();
    // A new layer record with the defaults, made current; the caller keeps it.
    std::unique_ptr<qx::LayerRecord> CreateLayerRecord();

    // The context's default font: the font named by "Defaults"/"Font", else
    // "STAND-1L", else the first of the "Font" category; null without any.
    CCFont* FindDefaultFont() const;
    // The font of that name in the database's "Font" category, or null.
    CCFont* FindFont(const char* name) const;

    // Parameter references; an object set with its ownership is destroyed with
    // the context (or by ReleaseObjects).
    void SetParameter(ParamRef parameter);
    void SetSecondParameter(ParamRef parameter);
    void OwnParameter(std::unique_ptr<PParameter> parameter);
    void OwnSecondParameter(std::unique_ptr<PParameter> parameter);
    // Hands out owned parameter objects; the references stay.
    std::unique_ptr<PParameter> ReleaseParameterOwnership();
    std::unique_ptr<PParameter> ReleaseSecondParameterOwnership();
    // Clears a reference (either) to this object without destroying anything.
    void ForgetParameterObject(const PParameter* parameter);
    bool OwnsParameter() const { return m_pOwnedParameter != nullptr; }

    // Matrix values, 1-based as in the statement; the int values are 1, 2, 13,
    // 16, 17, 20, 21 and 22.
    static bool IsIntMatrixValue(int k);
    double GetMatrixValue(int k) const { return m_MatrixValues[k - 1]; }
    void SetMatrixValue(int k, double value);

    // --- settings (fields in the order of the record) ------------------------
    std::int32_t m_iAlignment = 1;
    qx::MaybeOwned<qx::ParseExtra> m_Extra;
    float m_fRingEndAngle = 0.0f;
    CCFont* m_pFont = nullptr;  // owned by the database or a font pool
    std::int32_t m_iFontValue = 0;
    float m_fHeight = 10.0f;
    float m_fLineFeed = 1.5f;
    CPointF m_RingCentre;
    qx::MaybeOwned<CDrawOptions> m_FillRecord;
    qx::MaybeOwned<PProjection> m_Projection;
    ParamRef m_Parameter = ParamRef::Index(1);
    ParamRef m_SecondParameter;
    qx::MaybeOwned<PDrawingPath> m_DrawingPath;
    std::int32_t m_iDrawingPathKind = kLinePath;
    float m_fRingRadius = 10.0f;
    std::int32_t m_iRingSide = 0;
    float m_fAngle = 0.0f;  // radians
    float m_fSpacing = 0.0f;
    float m_fRingStartAngle = 0.0f;
    CTransMatrix m_Transform;  // linear part scaled by 10000 once rebuilt
    float m_fFieldWidth = 0.0f;
    float m_fCurrentX = 0.0f;
    float m_fStartX = 0.0f;
    float m_fScaleX = 10000.0f;
    float m_fTranslationX = 0.0f;  // 0.0001 mm
    float m_fCurrentY = 0.0f;
    float m_fStartY = 0.0f;
    float m_fScaleY = 10000.0f;
    float m_fTranslationY = 0.0f;
    CPerDatabase* m_pDatabase = nullptr;
    qx::LayerRecord* m_pLayerRecord = nullptr;  // owned by the reader
    std::unique_ptr<CTransMatrix> m_pComponentBase;
    std::unique_ptr<CTransMatrix> m_pGroupTransform;
    std::int32_t m_iZOffset = 0;
    std::optional<std::string> m_Uid;
    std::optional<std::string> m_SecondText;
    std::optional<std::string> m_ComponentName;
    qx::TemplateParams m_TemplateParams;
    std::int32_t m_iCellFlag = 0;
    std::int32_t m_iCellIndex = 0;
    std::int32_t m_iCellCounter = 0;
    std::unique_ptr<std::vector<std::int32_t>> m_pCellFlags;
    std::unique_ptr<qx::ComponentMap> m_pComponentMap;
    std::uint8_t m_bFixedWidth = 0;
    std::uint8_t m_bCodePresent = 0;
    CLinePath* m_pFirstLinePath = nullptr;  // chain of the current component, not owned
    CLinePath* m_pLastLinePath = nullptr;
    CIntPair m_Anchor;  // text-block anchor (horizontal, vertical; 0 none)

private:
    std::array<double, kMatrixValueCount> m_MatrixValues{};
    std::unique_ptr<PParameter> m_pOwnedParameter;
    std::unique_ptr<PParameter> m_pOwnedSecondParameter;
};

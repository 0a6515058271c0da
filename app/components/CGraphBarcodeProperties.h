#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/diagram/Property.h"
#include "platform/diagram/PropertyContainer.h"

namespace qx::platform {
class TextCatalog;
}

// The symbology settings of a barcode or 2-D code component (property 65584): code
// type, module geometry, human-readable text, ratios, RSS and composite values, the
// bearer frame and the 2-D code settings. Pages and dialogs use the fields directly;
// the kit's generic access goes through the accessor table, one read and write
// accessor per sub-id. Several symbologies share the sub-ids 0x1000000 to 0x8000000,
// so later registrations of those replace earlier ones.
class CGraphBarcodeProperties : public qx::diagram::Property, public qx::diagram::PropertyContainer {
public:
    static constexpr std::uint32_t kPropertyId = 65584;
    // The id test answers for the own id up to this much above it.
    static constexpr std::uint32_t kIdRange = 0x4000;
    // Kit value types.
    static constexpr int kVtInt = 22;
    static constexpr int kVtR4 = 4;
    static constexpr int kVtBool = 11;
    // "Textposition" of a code of the EAN/UPC family or SCC14 whose text said "UP": their
    // page knows none and below only (1 is below there), but the reader marks it its own way.
    static constexpr int kTextAboveAsWritten = 3;

    // One entry of the accessor table: integer or float accessors of one field.
    struct Accessor {
        std::uint32_t subId = 0;
        int textId = 0;
        std::string name;
        int valueType = kVtInt;
        int flags = 1;
        int (CGraphBarcodeProperties::*getInt)() const = nullptr;
        void (CGraphBarcodeProperties::*setInt)(int) = nullptr;
        float (CGraphBarcodeProperties::*getFloat)() const = nullptr;
        void (CGraphBarcodeProperties::*setFloat)(float) = nullptr;
    };
    using AccessorTable = std::map<std::uint32_t, Accessor>;

    explicit CGraphBarcodeProperties(std::uint32_t id = kPropertyId);
    CGraphBarcodeProperties(const CGraphBarcodeProperties& source);
    // Every field, the id excepted.
    CGraphBarcodeProperties& operator=(const CGraphBarcodeProperties& source);

    std::string_view GetArchiveClassName() const override { return "CGraphBarcodeProperties"; }
    void Serialize(qx::platform::BinArchive& archive) override;
    bool CompareId(std::uint32_t id) const override;
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    // Fields whose sub-id shares a bit with mask (0xffff: all).
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;

    // Through the accessor table; a sub-id of the other kind throws PropertyConversionError.
    // The bits shared between codes (0x1000000 to 0x8000000) answer for the code type:
    // 7, 8 the QR fields, 9 DotCode gap and literal, 10 the bearer frame (whose switch is
    // not written this way), 11 PDF417 compaction and error correction, any other the
    // GP flag and the right quiet zone; a bit the code has no field for gives false.
    using Property::GetInt;
    using Property::SetInt;
    bool GetInt(std::uint32_t subId, std::int32_t& value) const override;
    bool SetInt(std::uint32_t subId, std::int32_t value) override;
    bool GetFloat(std::uint32_t subId, float& value) const override;
    bool SetFloat(std::uint32_t subId, float value) override;

    // Built by the first set constructed; when the first registration fails nothing is
    // registered and the next construction tries again.
    static const AccessorTable& GetAccessorTable();
    // One registration: skipped (false) when the catalogue has no text for textId; a
    // sub-id already in the table is replaced.
    static bool RegisterAccessor(AccessorTable& table, const Accessor& accessor, const qx::platform::TextCatalog& texts);

#define QX_BARCODE_FIELD(Type, Name, member)          \
    Type Get##Name() const { return member; }         \
    void Set##Name(Type value) { member = value; }
#define QX_BARCODE_FLAG(Name, member)                        \
    int Get##Name() const { return member; }                 \
    void Set##Name(int value) { member = value != 0 ? 1 : 0; }
    QX_BARCODE_FIELD(int, TextType, m_iTextType)
    QX_BARCODE_FIELD(int, CodeType, m_iCodeType)
    QX_BARCODE_FIELD(float, ModuleWidth, m_fModuleWidth)
    QX_BARCODE_FIELD(float, Height, m_fHeight)
    QX_BARCODE_FIELD(float, QuietZone, m_fQuietZone)
    QX_BARCODE_FIELD(int, Frame, m_iFrame)
    QX_BARCODE_FLAG(FrameTopBottomOnly, m_iFrameTopBottomOnly)
    QX_BARCODE_FLAG(FrameOwnLineWidth, m_iFrameOwnLineWidth)
    QX_BARCODE_FIELD(float, FrameLineWidth, m_fFrameLineWidth)
    QX_BARCODE_FIELD(int, Inverted, m_iInverted)
    QX_BARCODE_FIELD(int, TextPosition, m_iTextPosition)
    QX_BARCODE_FIELD(int, CheckDigit, m_iCheckDigit)
    QX_BARCODE_FIELD(float, ModuleGapRatio, m_fModuleGapRatio)
    QX_BARCODE_FIELD(float, WideNarrowRatio, m_fWideNarrowRatio)
    QX_BARCODE_FIELD(float, SeparatorRatio, m_fSeparatorRatio)
    QX_BARCODE_FIELD(int, Rows, m_iRows)
    QX_BARCODE_FIELD(int, Columns, m_iColumns)
    QX_BARCODE_FIELD(int, FillInverted, m_iFillInverted)
    QX_BARCODE_FIELD(int, FillScalable, m_iFillScalable)
    QX_BARCODE_FIELD(int, Representation, m_iRepresentation)
    QX_BARCODE_FIELD(int, IdMatrixType, m_iIdMatrixType)
    QX_BARCODE_FIELD(int, QrVersion, m_iQrVersion)
    QX_BARCODE_FIELD(int, QrLevel, m_iQrLevel)
    QX_BARCODE_FIELD(int, QrMode, m_iQrMode)
    QX_BARCODE_FLAG(QrCaseSensitive, m_bQrCaseSensitive)
    QX_BARCODE_FIELD(int, Bc128Mode, m_iBc128Mode)
    QX_BARCODE_FIELD(float, JumpDistance, m_fJumpDistance)
    QX_BARCODE_FIELD(float, LineDisplacement, m_fLineDisplacement)
    QX_BARCODE_FIELD(float, ExtraValue, m_fExtraValue)
    QX_BARCODE_FIELD(float, Gap, m_fGap)
    QX_BARCODE_FLAG(DotCodeLiteral, m_bDotCodeLiteral)
    QX_BARCODE_FLAG(DotCodeRowColModeFixed, m_bDotCodeRowColModeFixed)
    QX_BARCODE_FIELD(int, ErrorCorrection, m_iErrorCorrection)
    QX_BARCODE_FIELD(int, AztecLayers, m_iAztecLayers)
    QX_BARCODE_FIELD(int, AztecMode, m_iAztecMode)
    QX_BARCODE_FIELD(int, Compaction, m_iCompaction)
    QX_BARCODE_FLAG(GpFlag, m_bGpFlag)
#undef QX_BARCODE_FIELD
#undef QX_BARCODE_FLAG

    // The fields, in declaration order, with their defaults.
    int m_iTextType = 0;
    int m_iCodeType = 8;
    float m_fModuleWidth = 1.0f;
    float m_fHeight = 20.0f;
    float m_fQuietZone = 10.0f;
    int m_iFrame = 0;
    int m_iFrameTopBottomOnly = 0;
    int m_iFrameOwnLineWidth = 0;
    float m_fFrameLineWidth = 2.0f;
    int m_iInverted = 0;
    int m_iTextPosition = 2;
    int m_iCheckDigit = 1;
    float m_fModuleGapRatio = 2.0f;
    float m_fWideNarrowRatio = 2.0f;
    float m_fSeparatorRatio = 1.0f;
    int m_iRows = 0;
    int m_iColumns = 0;
    int m_iFillInverted = 0;
    int m_iFillScalable = 0;
    int m_iRepresentation = 0;
    int m_iIdMatrixType = 12;
    int m_iQrVersion = 0;
    int m_iQrLevel = 0;
    int m_iQrMode = -2;
    unsigned char m_bQrCaseSensitive = 0;
    int m_iBc128Mode = -1;
    float m_fJumpDistance = 0.0f;
    float m_fLineDisplacement = 0.0f;
    int m_iShowCheckDigit = 0;
    float m_fRssRowValue = 0.1f;
    int m_iRssSegments = 22;
    unsigned char m_bComposite = 0;
    float m_fSeparatorRowHeight = 1.0f;
    float m_fCompositeHeight = 2.0f;
    float m_fCompositeQuietZone = 1.0f;
    unsigned char m_bLinearPart = 1;
    unsigned char m_bGpFlag = 0;
    float m_fExtraValue = 10.0f;  // the right quiet zone of RSS Limited
    float m_fGap = 0.0f;
    unsigned char m_bDotCodeLiteral = 0;
    unsigned char m_bDotCodeRowColModeFixed = 0;
    int m_iErrorCorrection = 0;
    int m_iAztecLayers = 0;
    int m_iAztecMode = 0;
    int m_iCompaction = 0;

private:
    static void RegisterProperties();
    const Accessor* FindAccessor(std::uint32_t subId) const;
    static const Accessor* FindSharedAccessor(std::uint32_t subId, int codeType);
    void KeepFrame(int) {}
};

// BC and IDMATRIX: a linear barcode or a 2-D code on a drawing path of its own.
// The statement reads the code's settings and leaves the path open; the quoted
// texts and fields that follow are the code's data.
#include "core/templatetext/CParser.h"

#include "core/barcode/linear/CBC128.h"
#include "core/barcode/linear/CBC25Industry.h"
#include "core/barcode/linear/CBC25Interleave.h"
#include "core/barcode/linear/CBC39Standard.h"
#include "core/barcode/linear/CBCEAN13.h"
#include "core/barcode/linear/CBCPostnet.h"
#include "core/barcode/linear/CBCSCC14.h"
#include "core/barcode/linear/CBC_UPC_A.h"
#include "core/barcode/linear/CBarcode93.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/CBarcodeTextExt.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/linear/CPZN.h"
#include "core/barcode/databar/CRSS14.h"
#include "core/barcode/databar/CRSSExpanded.h"
#include "core/barcode/databar/CRSSLimited.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/AsciiChars.h"
#include "core/templatetext/internal/NumberRead.h"

#include <cmath>
#include <tuple>

namespace {

// Symbology words in the order of their numbers.
enum Symbology {
    kBC25,
    kBC25I,
    kBC39,
    kBC39E,
    kBC93,
    kPZN,
    kEAN8,
    kEAN13,
    kUPC_A,
    kUPC_E,
    kBC128,
    kEAN128,
    kPOSTNET,
    kSCC14,
    kRSS14,
    kRSS14S,
    kRSS14SO,
    kRSSLIM,
    kRSSEXP,
};

constexpr bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsRetail(int s) { return s == kEAN8 || s == kEAN13 || s == kUPC_A || s == kUPC_E || s == kSCC14; }
// The codes that place their human-readable text themselves, above or below.
bool DrawsTextAnySide(int s) { return s == kBC25I || s == kRSS14 || s == kRSS14S || s == kRSS14SO || s == kRSSLIM; }

// What the statement reads, before there is a barcode object to take it. The
// names in quotes are those of the template's XML form.
struct BarcodeSettings {
    float moduleWidth = 0.0f;          // "ModuleWidth", mm
    float height = 0.0f;               // "BCodeHeight", mm
    float quietZone = 0.0f;            // "QuietZone", modules
    std::uint8_t inverted = 0;         // "Inverted"
    std::uint8_t bearerBar = 0;        // "BearerBar"
    int bc128Mode = -1;                // "BC128Mode"
    int textDisplay = 0;               // "TextDisplay": 0 NONE, 1 UP, 2 DOWN
    std::uint8_t checkNumber = 0;      // "CheckNumber"
    bool displayCheckGiven = false;
    std::uint8_t displayCheck = 0;     // "DisplayCheckNumber"
    float moduleGap = 1.0f;            // "ModuleGap"
    std::uint8_t bearerOnTopBottom = 0;  // "BearerOnTopBottom"
    std::uint8_t bearerCustomThick = 0;  // "BearerCustomThick"
    float bearerThick = 0.0f;          // "BearerThick", mm
    float wideNarrow = 2.0f;           // "WideNarrow"
    float gapNarrow = 1.0f;            // "GapNarrow"
    float separatorHeight = 0.0f;      // "SeparatorLineHeight"
    int segmentNumber = 0;             // "SegmentNumber"
    std::uint8_t compositeEnabled = 0;  // "CCEnabled"
    float separationHeightCC = 0.0f;   // "SeparationHeightCC", modules
    float heightCC = 0.0f;             // "CCHeight", modules
    float quietZoneCC = 1.0f;          // "QuietZoneCC"
    std::uint8_t linearPart = 0;       // on: "LinearPartEnabled" false
    std::uint8_t rightQuietZoneOn = 0;
    float rightQuietZone = 0.0f;       // "QuietZoneRight"
};

std::unique_ptr<CBarcode> MakeBarcode(int symbology)
{
    switch (symbology) {
    case kBC25:
        return std::make_unique<CBC25Industry>();
    case kBC25I:
        return std::make_unique<CBC25Interleave>();
    case kBC39:
        return std::make_unique<CBC39Standard>();
    case kBC39E:
        return std::make_unique<CBC39Extended>();
    case kBC93:
        return std::make_unique<CBarcode93>();
    case kPZN:
        return std::make_unique<CPZN>();
    case kEAN8:
        return std::make_unique<CBCEAN8>();
    case kEAN13:
        return std::make_unique<CBCEAN13>();
    case kUPC_A:
        return std::make_unique<CBC_UPC_A>();
    case kUPC_E:
        return std::make_unique<CBC_UPC_E>();
    case kBC128:
    case kEAN128: {
        auto code = std::make_unique<CBC128>();
        code->SetGS1(symbology == kEAN128);
        return code;
    }
    case kPOSTNET:
        return std::make_unique<CBCPostnet>();
    case kSCC14:
        return std::make_unique<CBCSCC14>();
    case kRSS14:
        return std::make_unique<CRSS14Line>();
    case kRSS14S:
        return std::make_unique<CRSS14Stacked>();
    case kRSS14SO:
        return std::make_unique<CRSS14StackedOmni>();
    case kRSSLIM:
        return std::make_unique<CRSSLimited>();
    case kRSSEXP:
        return std::make_unique<CRSSExpanded>();
    default:
        return nullptr;
    }
}

}  // namespace

void CParser::ParseBc()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.m_pFirstLinePath = nullptr;
    ctx.m_pLastLinePath = nullptr;
    m_bPositionHold = 0;
    m_iHoldCounter = 1;
    CloseDrawingPath();
    ctx.m_iDrawingPathKind = CParseContext::kLinePath;
    if (!ReadParenthesis(0))
        return;
    const char* uid = ReadUid(true);
    if (!ctx.m_ComponentName && uid != nullptr)
        m_ComponentName = uid;
    (void)ReadName();

    const int symbology = ReadWord({"BC25", "BC25I", "BC39", "BC39E", "BC93", "PZN", "EAN8", "EAN13", "UPC_A",
                                    "UPC_E", "BC128", "EAN128", "POSTNET", "SCC14", "RSS14", "RSS14S", "RSS14SO",
                                    "RSSLIM", "RSSEXP"});
    if (symbology < 0)
        Error(kErrBarcodeType);
    if (IsRetail(symbology) || symbology == kBC25I)
        PreloadDigitGlyphs();

    // Reading positions to go back to (with the line count) when an optional
    // element turns out to be absent.
    const auto mark = [this] {
        SkipBlanks();
        return std::tuple(m_pCurrent, m_iLine, m_pLineStart);
    };
    const auto rewind = [this](const auto& at) { std::tie(m_pCurrent, m_iLine, m_pLineStart) = at; };

    auto comma = [this](int code) {
        if (!ReadComma())
            Error(code);
    };
    auto number = [this](float low, float high, bool lowExclusive = false) {
        float value = 0.0f;
        if (!ReadNumber(value))
            Error(kErrArgument);
        if (value < low || (lowExclusive && value == low))
            Error(kErrBelowMinimum);
        if (value > high)
            Error(kErrAboveMaximum);
        return value;
    };
    auto onOff = [this] {
        std::uint8_t value = 0;
        if (!ReadOnOff(value))
            Error(kErrArgument);
        return value;
    };
    // A comma followed directly by the layer letter is left for the layer reference.
    auto commaBeforeLayer = [&] {
        const auto before = mark();
        if (!ReadComma())
            return false;
        if (m_pCurrent < m_pEnd && *m_pCurrent == 'L') {
            rewind(before);
            return false;
        }
        return true;
    };
    constexpr float kNoLimit = 3.0e38f;

    BarcodeSettings s;
    comma(kErrComma);
    s.moduleWidth = number(0.01f, kNoLimit);
    comma(kErrComma);
    s.height = number(0.01f, kNoLimit);
    comma(kErrComma);
    s.quietZone = number(1.0f, 20.0f);
    comma(kErrComma);
    s.inverted = onOff();
    if (symbology == kSCC14) {
        comma(kErrComma);
        s.bearerBar = onOff();
    }
    if (symbology == kBC128) {
        // The mode is there when the element after the comma does not start
        // with a letter. It ends at the next comma, which must stand inside
        // this statement.
        const auto before = mark();
        if (ReadComma()) {
            SkipBlanks();
            if (m_pCurrent < m_pEnd && !IsLetter(*m_pCurrent)) {
                const char* p = m_pCurrent;
                bool negative = false;
                if (p < m_pEnd && (*p == '+' || *p == '-'))
                    negative = *p++ == '-';
                const char* digits = p;
                while (p < m_pEnd && qx::IsDigit(*p))
                    ++p;
                const int mode = qx::SaturateToInt(qx::ParseDecimal(digits, p));
                while (p < m_pEnd && *p != ',' && *p != ')')
                    ++p;
                if (p >= m_pEnd || *p != ',')
                    Error(kErrComma);
                s.bc128Mode = negative ? -mode : mode;
                m_pCurrent = p;
            } else {
                rewind(before);
            }
        }
    }
    comma(kErrComma);
    {
        const int display = ReadWord({"NONE", "UP", "DOWN"});
        if (display == -2)
            Error(kErrArgument);
        if (display < 0)
            Error(kErrStray);
        s.textDisplay = display;
    }
    comma(kErrArgument);
    s.checkNumber = onOff();
    comma(kErrArgument);
    if (DrawsTextAnySide(symbology)) {
        std::uint8_t value = 0;
        if (ReadOnOff(value)) {
            s.displayCheckGiven = true;
            s.displayCheck = value;
            comma(kErrComma);
        }
    }
    s.moduleGap = number(1.0f, 2.0f);

    // The composite component of the stacked and limited DataBar symbols.
    auto compositeElements = [&](bool withRightQuietZone) {
        if (commaBeforeLayer()) {
            s.compositeEnabled = onOff();
            if (s.compositeEnabled) {
                float* heights[] = {&s.separationHeightCC, &s.heightCC, &s.quietZoneCC};
                bool more = true;
                for (float* target : heights) {
                    if (!(more = commaBeforeLayer()))
                        break;
                    float value = 0.0f;
                    if (!ReadNumber(value))
                        Error(kErrArgument);
                    *target = value;
                }
                if (more && commaBeforeLayer())
                    s.linearPart = onOff();
            }
        }
        if (withRightQuietZone && commaBeforeLayer()) {
            s.rightQuietZoneOn = onOff();
            if (s.rightQuietZoneOn) {
                comma(kErrComma);
                float value = 0.0f;
                if (!ReadNumber(value))
                    Error(kErrArgument);
                s.rightQuietZone = value;
            }
        }
    };
    switch (symbology) {
    case kEAN8:
    case kEAN13:
    case kUPC_A:
    case kUPC_E:
    case kRSS14:
        break;
    case kSCC14: {
        const auto before = mark();
        comma(kErrComma);
        if (m_pCurrent < m_pEnd && *m_pCurrent == 'L') {
            rewind(before);
            break;
        }
        s.bearerOnTopBottom = onOff();
        comma(kErrComma);
        s.bearerCustomThick = onOff();
        comma(kErrComma);
        float thick = 0.0f;
        if (!ReadNumber(thick))
            Error(kErrArgument);
        s.bearerThick = thick;
        break;
    }
    case kRSSLIM:
        compositeElements(true);
        break;
    case kRSS14S:
    case kRSS14SO:
    case kRSSEXP:
        comma(kErrComma);
        s.separatorHeight = number(0.0f, 0.9f, true);
        if (symbology == kRSS14S) {
            compositeElements(false);
        } else if (symbology == kRSSEXP) {
            comma(kErrComma);
            s.segmentNumber = static_cast<int>(number(2.0f, 22.0f));
        }
        break;
    default:
        comma(kErrComma);
        s.wideNarrow = number(2.0f, 3.0f);
        if (commaBeforeLayer())
            s.gapNarrow = number(1.0f, 2.0f);
        break;
    }
    (void)ReadComma();
    SkipBlanks();
    if (m_pCurrent < m_pEnd && *m_pCurrent == 'L')
        (void)ReadLayerReference(false, true);
    RequireClose();

    std::unique_ptr<CBarcode> barcode = MakeBarcode(symbology);
    if (!barcode)
        Error(kErrBarcodeType);
    barcode->SetUuid(GetComponentName());
    barcode->SetSize(s.moduleWidth * 1000.0f, s.height * 1000.0f);
    barcode->SetQuietZone(s.quietZone);
    barcode->SetInverse(s.inverted != 0);
    barcode->SetCheckDigit(s.checkNumber != 0);
    barcode->SetSpaceFactor(s.moduleGap);
    barcode->SetWideRatio(s.wideNarrow);
    barcode->SetCharGap(s.gapNarrow);
    barcode->SetParameterSource(ctx.m_FillRecord.Get());
    if (auto* code128 = dynamic_cast<CBC128*>(barcode.get()))
        code128->SetCodeSet(s.bc128Mode);
    if (auto* stacked = dynamic_cast<CRSS14Stacked*>(barcode.get())) {
        stacked->SetSeparatorRatio(s.separatorHeight);
        stacked->SetComposite(s.compositeEnabled != 0);
        if (s.compositeEnabled) {
            // Module counts; the code keeps them times the module width set above.
            stacked->SetCompositeSeparatorHeight(s.separationHeightCC);
            stacked->SetCompositeHeight(s.heightCC);
            stacked->SetLinearHidden(s.linearPart != 0);
            // The composite's quiet zone: one composite module each side.
            stacked->SetCompositeModuleFactor(s.quietZoneCC);
        }
    }
    if (auto* limited = dynamic_cast<CRSSLimited*>(barcode.get())) {
        limited->SetComposite(s.compositeEnabled != 0);
        if (s.compositeEnabled) {
            limited->SetCompositeSeparatorHeight(s.separationHeightCC);
            limited->SetCompositeHeight(s.heightCC);
            limited->SetLinearHidden(s.linearPart != 0);
            limited->SetCompositeModuleFactor(s.quietZoneCC);
        }
        // The right quiet zone (modules) is the trailing one.
        limited->SetSeparateQuietZones(s.rightQuietZoneOn != 0);
        if (s.rightQuietZoneOn)
            limited->SetExtraElement(s.rightQuietZone);
    }
    if (auto* expanded = dynamic_cast<CRSSExpanded*>(barcode.get())) {
        expanded->SetSeparatorRatio(s.separatorHeight);
        expanded->SetSegmentsPerRow(s.segmentNumber);
    }
    if (auto* omni = dynamic_cast<CRSS14StackedOmni*>(barcode.get()))
        omni->SetSeparatorRatio(s.separatorHeight);
    if (auto* scc = dynamic_cast<CBCSCC14*>(barcode.get())) {
        scc->SetBearerBars(s.bearerBar != 0);
        scc->SetHorizontalBearersOnly(s.bearerOnTopBottom != 0);
        if (s.bearerCustomThick)
            scc->SetBearerWidth(s.bearerThick * 1000.0f);
        else
            scc->ClearBearerWidth();
    }

    // Human-readable text: drawn by the code, on a line of its own, or both.
    float textX = s.quietZone * s.moduleWidth + ctx.m_fCurrentX;
    float textY = s.textDisplay == 1 ? ctx.m_fLineFeed * ctx.m_fHeight + ctx.m_fCurrentY - ctx.m_fHeight + s.height
                                     : ctx.m_fCurrentY - ctx.m_fLineFeed * ctx.m_fHeight;
    if (s.compositeEnabled && s.textDisplay == 1)
        textY += s.moduleWidth * (s.heightCC + s.separationHeightCC);
    if (auto* withText = dynamic_cast<CBarcodeTextExt*>(barcode.get())) {
        withText->SetFont(ctx.m_pFont);
        float size = ctx.m_fScaleX * ctx.m_fHeight / 10.0f;
        float factor = ctx.m_fLineFeed;
        if (s.textDisplay == 0 || (s.textDisplay == 1 && IsRetail(symbology)))
            size = 0.0f;
        else if (s.textDisplay == 1)
            factor = -factor;
        withText->SetTextSize(size);
        withText->SetTextOffset(factor);
        if (s.displayCheckGiven)
            withText->SetShowCheckDigit(s.displayCheck != 0);
    }
    std::unique_ptr<PDrawingPath> textLine;
    if (s.textDisplay != 0 && !IsRetail(symbology)) {
        const CDrawOptions* fill = ctx.m_FillRecord.Get();
        textLine = std::make_unique<CLinePath>(ctx.m_fFieldWidth, ctx.m_bFixedWidth != 0, ctx.m_fHeight,
                                               ctx.m_fSpacing, CPointF(textX, textY), ctx.m_iAlignment, ctx.m_Anchor,
                                               ctx.m_Transform, fill ? fill->m_fOutlineDist : 0.0f, nullptr);
    }

    if (ctx.m_pLayerRecord == nullptr)
        NewLayerRecord();
    const qx::LayerRecord& layer = *ctx.m_pLayerRecord;
    barcode->SetRepeatCount(layer.m_iRepeat);
    barcode->SetLayer(layer.m_iMSeq);
    if (s.compositeEnabled)
        m_bPositionHold = 1;

    ctx.m_iDrawingPathKind = CParseContext::kBarcodePath;
    auto path = std::make_unique<CBarcodePath>(s.height, ctx.m_Transform, CPointF(ctx.m_fCurrentX, ctx.m_fCurrentY),
                                               ctx.m_fScaleX, std::move(barcode), std::move(textLine));
    path->SetOwnerObject(m_pOwnerObject);
    path->SetTextItem(ctx.m_Parameter);
    ctx.m_DrawingPath.Refer(path.get());
    m_LayerDrawingPaths[layer.m_iMSeq].push_back(std::move(path));
    ctx.m_bCodePresent = 1;
}

CParser::QrElements CParser::ReadQrElements(bool checkMode)
{
    // Four positional elements, each up to the next comma (or the end of the
    // statement); one without its letter keeps the default.
    QrElements qr;
    for (int k = 0; k < 4; ++k) {
        (void)ReadComma();
        SkipBlanks();
        const char* p = m_pCurrent;
        while (p < m_pEnd && *p != ',' && *p != ')')
            ++p;
        const std::string_view element(m_pCurrent, static_cast<std::size_t>(p - m_pCurrent));
        m_pCurrent = p;
        auto value = [&element] {
            std::size_t i = 1;
            bool negative = false;
            if (i < element.size() && (element[i] == '-' || element[i] == '+'))
                negative = element[i++] == '-';
            const std::size_t digits = i;
            while (i < element.size() && qx::IsDigit(element[i]))
                ++i;
            const int n = qx::SaturateToInt(qx::ParseDecimal(element.data() + digits, element.data() + i));
            return negative ? -n : n;
        };
        const char letter = element.empty() ? '\0' : element[0];
        if (k == 0 && letter == 'V') {
            qr.version = value();
        } else if (k == 1 && letter == 'L') {
            qr.level = value();
        } else if (k == 2 && letter == 'M') {
            qr.mode = value();
            if (checkMode && qr.mode != 2 && qr.mode != 3 && qr.mode != -2)
                Error(kErrAboveMaximum);
        } else if (k == 3) {
            qr.caseSensitive = letter == '1';
        }
    }
    return qr;
}

void CParser::ParseIdMatrix()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.m_pFirstLinePath = nullptr;
    ctx.m_pLastLinePath = nullptr;
    if (!ReadParenthesis(0)) {
        CloseDrawingPath();
        return;
    }
    const char* uid = ReadUid(true);
    if (!ctx.m_ComponentName && uid != nullptr)
        m_ComponentName = uid;
    (void)ReadName();

    const int type = ReadWord({"ECC000", "ECC050", "ECC080", "ECC100", "ECC140", "ECC200", "ECCplain", "QR",
                               "microQR", "DotCode", "Aztec", "PDF417"});
    if (type < 0)
        Error(kErrBarcodeType);
    const auto mark = [this] {
        SkipBlanks();
        return std::tuple(m_pCurrent, m_iLine, m_pLineStart);
    };
    const auto rewind = [this](const auto& at) { std::tie(m_pCurrent, m_iLine, m_pLineStart) = at; };

    // The XML form's names: "IDMatrixRows", "IDMatrixCols", "IDMQuietZone";
    // "QrVersion", "QrLevel", "QrMode", "QrCaseSensitive"; "DotCodeGap",
    // "DotCodeEncoding", "DotCodeFixedSize"; "AztecSizeMode", "AztecNbLayers",
    // "AztecCorrection"; "PDF417CompactionMode", "PDF417CorrectionLevel" (kept
    // in the Aztec correction).
    int rows = 0, columns = 0, quietZone = 1, encodation = 5;
    int qrVersion = 1, qrLevel = 0, qrMode = -2;
    bool caseSensitive = false;
    float dotGap = 0.0f;
    bool dotEncoding = false, dotFixedSize = false;
    int aztecMode = 0, aztecLayers = 0, correction = 0, compaction = 0;

    auto comma = [this](int code) {
        if (!ReadComma())
            Error(code);
    };
    auto whole = [this](int low, int high) {
        float value = 0.0f;
        if (!ReadNumber(value))
            Error(kErrArgument);
        const int n = qx::SaturateToInt(value);
        if (n < low)
            Error(kErrBelowMinimum);
        if (n > high)
            Error(kErrAboveMaximum);
        return n;
    };
    // A comma and the letter right behind it; otherwise nothing is read.
    auto letterAfterComma = [&](char letter) {
        const auto before = mark();
        if (ReadComma() && m_pCurrent < m_pEnd && *m_pCurrent == letter) {
            ++m_pCurrent;
            return true;
        }
        rewind(before);
        return false;
    };

    if (type <= CIDMatrix::kEcc200) {
        const auto before = mark();
        int format = -2;
        if (ReadComma())
            format = ReadWord({"NUM", "UPALPHA", "UPALPHANUMDOT", "UPALPHANUM", "ASCII128", "ASCII"});
        if (format >= 0)
            encodation = format;
        else
            rewind(before);  // not taken
    } else if (type == CIDMatrix::kQr || type == CIDMatrix::kMicroQr) {
        if (type == CIDMatrix::kMicroQr)
            m_bNewFeature = 1;
        const QrElements qr = ReadQrElements(true);
        qrVersion = qr.version;
        qrLevel = qr.level;
        qrMode = qr.mode;
        caseSensitive = qr.caseSensitive;
    } else if (type == CIDMatrix::kDotCode) {
        m_bNewFeature = 1;
        comma(kErrComma);
        if (!ReadUnsigned(rows))
            Error(kErrArgument);
        comma(kErrComma);
        if (!ReadUnsigned(columns))
            Error(kErrArgument);
        if ((columns == 0 && rows < 5) || (rows == 0 && columns < 7))
            Error(kErrBelowMinimum);
        if (rows > 124 || columns > 124)
            Error(kErrAboveMaximum);
        if (rows == columns)
            Error(kErrBelowMinimum);
        comma(kErrComma);
        if (!ReadNumber(dotGap))
            Error(kErrArgument);
        if (dotGap < 0.0f)
            Error(kErrBelowMinimum);
        if (letterAfterComma('I')) {
            dotEncoding = m_pCurrent < m_pEnd && *m_pCurrent == '1';
            if (m_pCurrent < m_pEnd && qx::IsDigit(*m_pCurrent))
                ++m_pCurrent;
        }
        if (letterAfterComma('F')) {
            dotFixedSize = m_pCurrent < m_pEnd && *m_pCurrent == '1';
            if (m_pCurrent < m_pEnd && qx::IsDigit(*m_pCurrent))
                ++m_pCurrent;
        }
    } else if (type == CIDMatrix::kAztec) {
        m_bNewFeature = 1;
        comma(kErrComma);
        aztecMode = whole(1, 3);
        comma(kErrComma);
        if (aztecMode == 1)
            aztecLayers = whole(1, 32);
        else if (aztecMode == 2)
            aztecLayers = whole(1, 4);
        else
            aztecLayers = whole(-2147483647 - 1, 2147483647);
        comma(kErrComma);
        correction = whole(5, 100);
    } else if (type == CIDMatrix::kPdf417) {
        m_bNewFeature = 1;
        comma(kErrComma);
        compaction = ReadWord({"NONE", "AUTO", "TEXT", "BYTE", "NUM"});
        if (compaction < 0)
            Error(kErrStray);
        comma(kErrComma);
        correction = whole(0, 8);
    }

    // The common tail: size, layer, quiet zone.
    auto layerLetterNext = [this] {
        SkipBlanks();
        return m_pCurrent < m_pEnd && *m_pCurrent == 'L';
    };
    (void)ReadComma();
    if (layerLetterNext()) {
        (void)ReadLayerReference(false, true);
    } else {
        float value = 0.0f;
        if (ReadNumber(value)) {
            auto size = [this, type](float v) {
                if (type != CIDMatrix::kEccPlain) {
                    if (v < 8.0f)
                        Error(kErrBelowMinimum);
                    if (v > 144.0f)
                        Error(kErrAboveMaximum);
                }
                return qx::SaturateToInt(v);
            };
            rows = size(value);
            comma(kErrComma);
            if (!ReadNumber(value))
                Error(kErrArgument);
            columns = size(value);
        }
        const auto before = mark();
        const bool comma = ReadComma() != 0;
        if (layerLetterNext())
            (void)ReadLayerReference(false, true);
        else if (comma)
            rewind(before);  // the quiet zone's comma
    }
    if (ReadComma()) {
        float value = 0.0f;
        if (!ReadNumber(value))
            Error(kErrArgument);
        const float least = type == CIDMatrix::kDotCode ? 3.0f : type == CIDMatrix::kAztec ? 0.0f : 1.0f;
        if (value < least)
            Error(kErrBelowMinimum);
        if (value > 20.0f)
            Error(kErrAboveMaximum);
        quietZone = qx::SaturateToInt(value);
    } else if (type == CIDMatrix::kQr) {
        quietZone = 2;
    }
    RequireClose();

    ctx.m_iDrawingPathKind = CParseContext::kIDMatrixPath;
    if (type == CIDMatrix::kEccPlain) {
        if (rows == 0)
            rows = 20;
        if (columns == 0)
            columns = 20;
    }
    auto code = std::make_unique<CIDMatrix>(ctx.m_pDatabase, type, encodation, rows, columns, quietZone, false,
                                            nullptr, m_bFlags != 0);
    code->SetDotSize(dotGap);
    code->SetRawFnc1(dotEncoding);
    code->SetFixedSize(dotFixedSize);
    code->SetQrVersion(qrVersion);
    code->SetLevel(qrLevel);
    code->SetQrMode(qrMode);
    code->SetCaseSensitive(caseSensitive);
    code->SetAztec(aztecMode, aztecLayers);
    code->SetErrorCorrection(correction);
    code->SetCompaction(compaction);

    CIDMatrix* item = code.get();
    auto path = std::make_unique<CIDMatrixPath>(ctx.m_fHeight, ctx.m_Transform,
                                                CPointF(ctx.m_fCurrentX, ctx.m_fCurrentY), ctx.m_fScaleX, item, nullptr);
    // The reader's item list owns the code from here on.
    PPath* record = EmitItem(code.release(), CTransMatrix(), false, false);
    path->AddPath(record);
    ctx.m_DrawingPath.Refer(path.get());
    m_LayerDrawingPaths[ctx.m_pLayerRecord->m_iMSeq].push_back(std::move(path));
    ctx.m_bCodePresent = 1;
}

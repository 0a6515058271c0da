// BC and IDMATRIX as "Barcode" and "IDMatrix" graph objects.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/persist/CDrawOptions.h"
#include "core/persist/AsciiChars.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

namespace {

enum Symbology {
    kBC25, kBC25I, kBC39, kBC39E, kBC93, kPZN, kEAN8, kEAN13, kUPC_A, kUPC_E,
    kBC128, kEAN128, kPOSTNET, kSCC14, kRSS14, kRSS14S, kRSS14SO, kRSSLIM, kRSSEXP,
};
const char* const kSymbologyWords[] = {"BC25",  "BC25I", "BC39",   "BC39E",   "BC93",    "PZN",     "EAN8",
                                       "EAN13", "UPC_A", "UPC_E",  "BC128",   "EAN128",  "POSTNET", "SCC14",
                                       "RSS14TR", "RSS14ST", "RSS14STO", "RSSLIM", "RSSEXP"};

bool DrawsTextAnySide(int s) { return s == kBC25I || s == kRSS14 || s == kRSS14S || s == kRSS14SO || s == kRSSLIM; }

// The elements of "Barcode" with the defaults of values the statement leaves out.
struct BarcodeValues {
    float moduleWidth = 1.0f, height = 10.0f, quietZone = 10.0f, rightQuietZone = 0.0f;
    float wideNarrow = 2.0f, moduleGap = 1.5f, gapNarrow = 1.0f;
    bool inverted = false, bearerBar = false, checkNumber = false, displayCheck = true;
    int bc128Mode = -1;
    float separatorHeight = 0.1f;
    int segmentNumber = 20;
    bool compositeEnabled = false;
    float separationHeightCC = 1.0f, heightCC = 2.0f, quietZoneCC = 1.0f;
    bool bearerOnTopBottom = false, bearerCustomThick = false;
    float bearerThick = 2.0f;
    bool linearPart = false;
    int textDisplay = 0;
};

const char* const kIdMatrixWords[] = {"ECC000", "ECC050", "ECC080",  "ECC100",  "ECC140", "ECC200",
                                      "ECCplain", "QR",   "microQR", "DotCode", "Aztec",  "PDF417"};
enum IdMatrixType { kEccPlain = 6, kQr = 7, kMicroQr = 8, kDotCode = 9, kAztec = 10, kPdf417 = 11 };

}  // namespace

void CXmlTemplateTextParser::ParseBc()
{
    m_iCodeTextCounter = 1;
    Rewind again(*this);
    CParser::ParseBc();
    again.Again();
    if (!again.Open())
        return;  // the base handler made no code either
    const std::string reread = again.Uid();
    const std::string uid = m_pContext->m_Uid ? *m_pContext->m_Uid : reread;
    const std::string name = again.Name();
    const int s = again.Word({"BC25", "BC25I", "BC39", "BC39E", "BC93", "PZN", "EAN8", "EAN13", "UPC_A", "UPC_E",
                              "BC128", "EAN128", "POSTNET", "SCC14", "RSS14", "RSS14S", "RSS14SO", "RSSLIM",
                              "RSSEXP"});
    if (s < 0)
        Error(kErrBarcodeType);

    BarcodeValues v;
    if (s == kEAN8 || s == kEAN13 || s == kRSS14 || s == kRSS14S || s == kRSS14SO || s == kRSSLIM || s == kRSSEXP)
        v.gapNarrow = 1.7f;
    auto onOff = [this](bool& out) {
        std::uint8_t value = 0;
        if (ReadOnOff(value))
            out = value != 0;
    };
    // A comma that is not the one before the layer letter.
    auto commaBeforeLayer = [&] {
        const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
        if (!again.Comma())
            return false;
        if (again.Peek() == 'L') {
            std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
            return false;
        }
        return true;
    };
    again.Comma();
    again.Number(v.moduleWidth);
    again.Comma();
    again.Number(v.height);
    again.Comma();
    again.Number(v.quietZone);
    again.Comma();
    onOff(v.inverted);
    if (s == kSCC14) {
        again.Comma();
        onOff(v.bearerBar);
    }
    if (s == kBC128) {
        const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
        float mode = 0.0f;
        if (again.Comma() && again.Number(mode))
            v.bc128Mode = qx::SaturateToInt(mode);
        else
            std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
    }
    again.Comma();
    const int display = again.Word({"NONE", "UP", "DOWN"});
    v.textDisplay = display < 0 ? 0 : display;
    again.Comma();
    onOff(v.checkNumber);
    again.Comma();
    if (DrawsTextAnySide(s)) {
        std::uint8_t value = 0;
        if (ReadOnOff(value)) {
            v.displayCheck = value != 0;
            again.Comma();
        }
    }
    again.Number(v.moduleGap);
    auto composite = [&](bool withRightQuietZone) {
        if (commaBeforeLayer()) {
            onOff(v.compositeEnabled);
            if (v.compositeEnabled) {
                float* heights[] = {&v.separationHeightCC, &v.heightCC, &v.quietZoneCC};
                bool more = true;
                for (float* target : heights) {
                    if (!(more = commaBeforeLayer()))
                        break;
                    again.Number(*target);
                }
                if (more && commaBeforeLayer())
                    onOff(v.linearPart);
            }
        }
        if (withRightQuietZone && commaBeforeLayer()) {
            bool on = false;
            onOff(on);
            if (on && again.Comma())
                again.Number(v.rightQuietZone);
        }
    };
    switch (s) {
    case kEAN8:
    case kEAN13:
    case kRSS14:
        break;
    case kSCC14:
        if (commaBeforeLayer()) {
            onOff(v.bearerOnTopBottom);
            again.Comma();
            onOff(v.bearerCustomThick);
            again.Comma();
            again.Number(v.bearerThick);
        }
        break;
    case kRSSLIM:
        composite(true);
        break;
    case kRSS14S:
    case kRSS14SO:
    case kRSSEXP:
        again.Comma();
        again.Number(v.separatorHeight);
        if (s == kRSS14S) {
            composite(false);
        } else if (s == kRSSEXP) {
            float segments = 0.0f;
            if (again.Comma() && again.Number(segments))
                v.segmentNumber = qx::SaturateToInt(segments);
        }
        break;
    default:  // UPC_A and UPC_E too: their text has neither value, both keep the defaults
        if (s == kUPC_A || s == kUPC_E)
            break;
        again.Comma();
        again.Number(v.wideNarrow);
        if (commaBeforeLayer())
            again.Number(v.gapNarrow);
        break;
    }

    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr code = Child(object, "Barcode");
    Child(code, "BCodeX", qx::Format4(m_fTextX));
    Child(code, "BCodeY", qx::Format4(m_fTextY));
    Child(code, "BarcodeTyp", kSymbologyWords[s]);
    Child(code, "BCodeHeight", qx::Format4(v.height));
    Child(code, "ModuleWidth", qx::Format4(v.moduleWidth));
    Child(code, "QuietZone", qx::Format4(v.quietZone));
    Child(code, "QuietZoneRight", qx::Format4(v.rightQuietZone));
    Child(code, "WideNarrow", qx::Format4(v.wideNarrow));
    Child(code, "ModuleGap", qx::Format4(v.moduleGap));
    Child(code, "GapNarrow", qx::Format4(v.gapNarrow));
    Child(code, "Inverted", qx::TrueFalse(v.inverted));
    Child(code, "BearerBar", qx::TrueFalse(v.bearerBar));
    Child(code, "BC128Mode", qx::FormatInt(v.bc128Mode));
    Child(code, "CheckNumber", qx::TrueFalse(v.checkNumber));
    Child(code, "DisplayCheckNumber", qx::TrueFalse(v.displayCheck));
    Child(code, "SeparatorLineHeight", qx::Format4(v.separatorHeight));
    Child(code, "SegmentNumber", qx::FormatInt(v.segmentNumber));
    Child(code, "CCEnabled", qx::TrueFalse(v.compositeEnabled));
    Child(code, "SeparationHeightCC", qx::Format4(v.separationHeightCC));
    Child(code, "CCHeight", qx::Format4(v.heightCC));
    Child(code, "QuietZoneCC", qx::Format4(v.quietZoneCC));
    Child(code, "BearerOnTopBottom", qx::TrueFalse(v.bearerOnTopBottom));
    Child(code, "BearerCustomThick", qx::TrueFalse(v.bearerCustomThick));
    Child(code, "BearerThick", qx::Format4(v.bearerThick));
    Child(code, "LinearPartEnabled", qx::TrueFalse(!v.linearPart));
    static const char* const kDisplay[] = {"None", "Top", "Bottom"};
    Child(code, "TextDisplay", kDisplay[v.textDisplay]);
    m_pObjectNode = code;
    m_pTextNode = nullptr;
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_iTextState = kStateBarcode;
}

void CXmlTemplateTextParser::ParseIdMatrix()
{
    Rewind again(*this);
    m_bInIdMatrix = 1;
    try {
        CParser::ParseIdMatrix();
    } catch (...) {
        m_bInIdMatrix = 0;
        throw;
    }
    m_bInIdMatrix = 0;
    again.Again();
    if (!again.Open())
        return;  // the base handler closed the open path only
    const std::string reread = again.Uid();
    const std::string uid = m_pContext->m_Uid ? *m_pContext->m_Uid : reread;
    const std::string name = again.Name();
    const int type = again.Word({"ECC000", "ECC050", "ECC080", "ECC100", "ECC140", "ECC200", "ECCplain", "QR",
                                 "microQR", "DotCode", "Aztec", "PDF417"});
    if (type < 0)
        Error(kErrBarcodeType);

    int rows = 0, columns = 0, quietZone = -1;
    int qrVersion = 1, qrLevel = 0, qrMode = -2;
    bool caseSensitive = false;
    float dotGap = 0.0f;
    int dotEncoding = 0, dotFixedSize = 0;
    int aztecMode = 3, aztecLayers = 0, correction = 0, compaction = 0;
    auto whole = [&](int& out) {
        float value = 0.0f;
        if (again.Number(value))
            out = qx::SaturateToInt(value);
    };
    auto letterAfterComma = [&](char letter) {
        const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
        if (again.Comma() && m_pCurrent < m_pEnd && *m_pCurrent == letter) {
            ++m_pCurrent;
            return true;
        }
        std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
        return false;
    };
    auto digit = [&] {
        int n = 0;
        if (m_pCurrent < m_pEnd && qx::IsDigit(*m_pCurrent))
            n = *m_pCurrent++ - '0';
        return n;
    };

    if (type <= kEccPlain - 1) {
        const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
        if (!again.Comma() ||
            again.Word({"NUM", "UPALPHA", "UPALPHANUMDOT", "UPALPHANUM", "ASCII128", "ASCII"}) < 0)
            std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
    } else if (type == kQr || type == kMicroQr) {
        const QrElements qr = ReadQrElements(false);  // checked by the base handler
        qrVersion = qr.version;
        qrLevel = qr.level;
        qrMode = qr.mode;
        caseSensitive = qr.caseSensitive;
    } else if (type == kDotCode) {
        again.Comma();
        whole(rows);
        again.Comma();
        whole(columns);
        again.Comma();
        again.Number(dotGap);
        if (letterAfterComma('I'))
            dotEncoding = digit();
        if (letterAfterComma('F'))
            dotFixedSize = digit();
    } else if (type == kAztec) {
        again.Comma();
        whole(aztecMode);
        again.Comma();
        whole(aztecLayers);
        again.Comma();
        whole(correction);
    } else if (type == kPdf417) {
        again.Comma();
        compaction = std::max(0, again.Word({"NONE", "AUTO", "TEXT", "BYTE", "NUM"}));
        again.Comma();
        whole(correction);
    }
    // The common tail: size, layer, quiet zone.
    again.Comma();
    if (again.Peek() == 'L') {
        ++m_pCurrent;
        int ignored = 0;
        ReadUnsigned(ignored);
    } else {
        float value = 0.0f;
        if (again.Number(value)) {
            rows = qx::SaturateToInt(value);
            again.Comma();
            if (again.Number(value))
                columns = qx::SaturateToInt(value);
        }
        const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
        const bool comma = again.Comma();
        if (again.Peek() == 'L') {
            ++m_pCurrent;
            int ignored = 0;
            ReadUnsigned(ignored);
        } else if (comma) {
            std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
        }
    }
    if (again.Comma())
        whole(quietZone);
    // The model's quiet zone when none is given: 2 for QR, 1 for all others.
    if (quietZone < 0)
        quietZone = type == kQr ? 2 : 1;

    const CDrawOptions* fill = m_pContext->m_FillRecord.Get();
    const CDrawOptions defaults;
    const CDrawOptions& record = fill != nullptr ? *fill : defaults;
    static const char* const kStyles[] = {"DOT", "GRID", "MEANDER", "SWIPE"};
    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr code = Child(object, "IDMatrix");
    Child(code, "IDMatrixX", qx::Format4(m_fTextX));
    Child(code, "IDMatrixY", qx::Format4(m_fTextY));
    Child(code, "IDMatrixType", kIdMatrixWords[type]);
    Child(code, "IDMatrixRows", qx::FormatInt(rows));
    Child(code, "IDMatrixCols", qx::FormatInt(columns));
    Child(code, "Representation", record.m_iStyle >= 0 && record.m_iStyle <= 3 ? kStyles[record.m_iStyle] : "GRID");
    Child(code, "SwipeJumpDistance", qx::FormatFixed(record.m_fSwipeJumpDistance, 6));
    Child(code, "SwipeLineDisplacement", qx::FormatFixed(record.m_fSwipeLineDisplacement, 6));
    Child(code, "Inverted", qx::TrueFalse(record.m_bInverted));
    Child(code, "IDMQuietZone", qx::FormatInt(quietZone));
    Child(code, "DotCodeGap", qx::FormatFixed(dotGap, 6));
    Child(code, "DotCodeEncoding", qx::FormatInt(dotEncoding));
    Child(code, "DotCodeFixedSize", qx::FormatInt(dotFixedSize));
    Child(code, "AztecSizeMode", aztecMode == 1 ? "Standard" : aztecMode == 2 ? "Compact" : "Auto");
    Child(code, "AztecNbLayers", qx::FormatInt(aztecLayers));
    Child(code, "AztecCorrection", qx::FormatInt(correction));
    Child(code, "QrVersion", qx::FormatInt(qrVersion));
    Child(code, "QrLevel", qx::FormatInt(qrLevel));
    Child(code, "QrMode", qx::FormatInt(qrMode));
    Child(code, "QrCaseSensitive", qx::TrueFalse(caseSensitive));
    Child(code, "PDF417CompactionMode", qx::FormatInt(compaction));
    Child(code, "PDF417CorrectionLevel", qx::FormatInt(correction));
    m_pObjectNode = code;
    m_pTextNode = nullptr;
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_iTextState = kStateIdMatrix;
}

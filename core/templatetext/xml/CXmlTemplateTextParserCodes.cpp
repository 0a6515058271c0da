// BC and IDMATRIX as "Barcode" and "IDMatrix" graph objects.
#include "core/templatetext/xml/CXmlTemplateTextParser.h"

#include "core/barcode/Symbology.h"
#include "core/persist/CDrawOptions.h"
#include "core/persist/AsciiChars.h"
#include "core/templatetext/xml/internal/XmlReaderSupport.h"

namespace {

// The elements' defaults of values the statement leaves out.
qx::BarcodeOptions ElementDefaults(const qx::Symbology& row)
{
    // What is set here stands until ParseBc reads a value over it. Members not named here keep
    // what BarcodeOptions itself starts with.
    qx::BarcodeOptions v;
    v.moduleWidth = 1.0f;
    v.height = 10.0f;
    v.quietZone = 10.0f;
    v.moduleGap = 1.5f;
    v.gapNarrow = row.treeGapNarrow;
    // Not given, the code shows no check digit: the element says so.
    v.displayCheck = false;
    v.separatorHeight = 0.1f;
    v.segmentNumber = 20;
    v.separationHeightCC = 1.0f;
    v.heightCC = 2.0f;
    v.bearerThick = 2.0f;
    return v;
}

// The order is fixed: ParseIdMatrix uses the index it gets from its own word list as the index
// here, so both lists must change together. "QR" is entry 7 in both, which is also kQr.
const char* const kIdMatrixWords[] = {"ECC000", "ECC050", "ECC080",  "ECC100",  "ECC140", "ECC200",
                                      "ECCplain", "QR",   "microQR", "DotCode", "Aztec",  "PDF417"};
// Positions in kIdMatrixWords. The six words before ECCplain, indexes 0 to 5, have no names here
// and are handled as one range.
enum IdMatrixType { kEccPlain = 6, kQr = 7, kMicroQr = 8, kDotCode = 9, kAztec = 10, kPdf417 = 11 };

}  // namespace

// The statement was read by the base handler already: what is there is
// well-formed, and a value left out keeps the element's default.
class CXmlTemplateTextParser::LenientBarcodeArgs : public qx::IBarcodeArgs {
public:
    // Both references are only borrowed, so the object must not outlive the parser or the Rewind.
    // ParseBc keeps all of them on its stack.
    LenientBarcodeArgs(CXmlTemplateTextParser& reader, Rewind& again) : r(reader), again(again) {}

    void Comma() override { again.Comma(); }
    // A comma that is not the one before the layer letter.
    bool CommaBeforeLayer(bool) override
    {
        // Pointer, line number and line start belong together. Putting back the pointer alone
        // would leave the line count wrong if the comma was found past a line end.
        const auto before = std::tuple(r.m_pCurrent, r.m_iLine, r.m_pLineStart);
        if (!again.Comma())
            return false;
        // With ",L2" the comma is given back and the answer is false, so a later read still finds
        // the comma and the layer. With ",5" the comma stays read and the answer is true.
        if (again.Peek() == 'L') {
            std::tie(r.m_pCurrent, r.m_iLine, r.m_pLineStart) = before;
            return false;
        }
        return true;
    }
    void Number(float& value) override { again.Number(value); }
    // The further arguments are ignored, so this second reading applies no limits of its own.
    void Number(float& value, float, float, bool) override { again.Number(value); }
    void OnOff(bool& value) override
    {
        // Read into a local first, so that a missing ON or OFF leaves the caller's default as it
        // was.
        std::uint8_t read = 0;
        if (r.ReadOnOff(read))
            value = read != 0;
    }
    // As the plain reader took it: an element left empty, or of no digits, is 0.
    void OptionalWhole(int& value) override { r.ReadOptionalWhole(value); }

private:
    CXmlTemplateTextParser& r;
    Rewind& again;
};

// Works in two passes over the same text. The base handler parses the statement with all its
// effects, then the Rewind goes back and the values are read again, this time for the element. The
// Rewind has to be made before the base call, while the reader still stands at the start.
void CXmlTemplateTextParser::ParseBc()
{
    Rewind again(*this);
    CParser::ParseBc();
    again.Again();
    if (!again.Open()) {
        EndCodeText();  // a bare BC closes the open code: what follows is free again
        return;
    }
    // The ID is read even when the context already has one, because the reading has to get past it
    // to reach the name. The context's ID wins.
    const std::string reread = again.Uid();
    const std::string uid = m_pContext->m_Uid ? *m_pContext->m_Uid : reread;
    const std::string name = again.Name();
    const qx::Symbology* row =
        ReadIdentifier() ? qx::FindSymbology(std::string_view(m_pTokenStart, m_uTokenLength)) : nullptr;
    const std::unique_ptr<CBarcode> barcode = row != nullptr ? row->make() : nullptr;
    // An unknown word and a row that makes no barcode end the same way. Everything below
    // dereferences row and barcode, so it relies on Error not returning.
    if (!barcode)
        Error(kErrBarcodeType);

    LenientBarcodeArgs args(*this, again);
    qx::BarcodeOptions v = ElementDefaults(*row);
    again.Comma();
    again.Number(v.moduleWidth);
    again.Comma();
    again.Number(v.height);
    again.Comma();
    again.Number(v.quietZone);
    again.Comma();
    args.OnOff(v.inverted);
    // The symbology reads its own options at three places: here, after the check number and at the
    // end. Each call moves the shared reading position, so the calls must stay in the order of the
    // statement.
    barcode->ReadOptions(qx::BarcodeSlot::kAfterInverted, args, v);
    again.Comma();
    // The index is stored as it is and later picks from kDisplay: UP is 1 and becomes "Top", DOWN
    // is 2 and becomes "Bottom". No word gives a negative index and counts as NONE.
    const int display = again.Word({"NONE", "UP", "DOWN"});
    v.textDisplay = display < 0 ? 0 : display;
    again.Comma();
    args.OnOff(v.checkNumber);
    barcode->ReadOptions(qx::BarcodeSlot::kAfterCheck, args, v);
    again.Comma();
    // The comma before this place is already read. If ON or OFF stands here, one more comma must
    // go before the module gap; if the number follows at once, as in ",1.5", nothing is taken and
    // the gap is read from the same spot.
    if (row->textSide == qx::BarcodeTextSide::kAnySide) {
        std::uint8_t value = 0;
        if (ReadOnOff(value)) {
            v.displayCheck = value != 0;
            again.Comma();
        }
    }
    again.Number(v.moduleGap);
    barcode->ReadOptions(qx::BarcodeSlot::kTail, args, v);
    WriteBarcodeElement(uid, name, *row, v);
}

void CXmlTemplateTextParser::WriteBarcodeElement(const std::string& uid, const std::string& name,
                                                 const qx::Symbology& row, const qx::BarcodeOptions& v)
{
    // The code starts at the pen (where an ABS put it, or where the text
    // before it ended).
    EndText();
    // Made only after EndText, so that text still open is finished before the new object begins.
    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr code = Child(object, "Barcode");
    Child(code, "BCodeX", qx::Format4(m_pContext->m_fCurrentX));
    Child(code, "BCodeY", qx::Format4(m_pContext->m_fCurrentY));
    Child(code, "BarcodeTyp", row.treeWord);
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
    // Same order as the words NONE, UP, DOWN in ParseBc.
    static const char* const kDisplay[] = {"None", "Top", "Bottom"};
    Child(code, "TextDisplay", kDisplay[v.textDisplay]);
    // From here on the parser counts as being inside an open code: the object and code nodes both
    // point at the new element, and the text position starts again from zero.
    m_pObjectNode = code;
    m_pTextNode = nullptr;
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_iTextState = kStateBarcode;
    m_pCodeNode = code;
    m_pCodeLine = nullptr;
    // This path marks the code as open. EndCodeText does nothing while it is null, and otherwise
    // clears it together with the code nodes.
    m_pCodePath = m_pContext->m_DrawingPath.Get();
    m_CodeSettings = TakeSettings(true);
}

// Reads the statement twice like ParseBc: first the base handler, then again for the element's
// values.
void CXmlTemplateTextParser::ParseIdMatrix()
{
    Rewind again(*this);
    // The flag holds only while the base handler runs. It is cleared on the exception path too, or
    // a failed statement would leave it set for the next one.
    m_bInIdMatrix = 1;
    try {
        CParser::ParseIdMatrix();
    } catch (...) {
        m_bInIdMatrix = 0;
        throw;
    }
    m_bInIdMatrix = 0;
    again.Again();
    if (!again.Open()) {
        EndCodeText();  // the base handler closed the open path only
        return;
    }
    // Both refusals come before a node is made, so a refused statement adds no element.
    RefuseUncarriedPixelFill();
    RefuseSecondParameterWithoutFill();
    const std::string reread = again.Uid();
    const std::string uid = m_pContext->m_Uid ? *m_pContext->m_Uid : reread;
    const std::string name = again.Name();
    const int type = again.Word({"ECC000", "ECC050", "ECC080", "ECC100", "ECC140", "ECC200", "ECCplain", "QR",
                                 "microQR", "DotCode", "Aztec", "PDF417"});
    if (type < 0)
        Error(kErrBarcodeType);

    // These values are written when the statement leaves a field out or the type has no such
    // field. The -1 of quietZone marks "not given" and is replaced before writing.
    int rows = 0, columns = 0, quietZone = -1;
    int qrVersion = 1, qrLevel = 0, qrMode = -2;
    bool caseSensitive = false;
    float dotGap = 0.0f;
    int dotEncoding = 0, dotFixedSize = 0;
    int aztecMode = 3, aztecLayers = 0, correction = 0, compaction = 0;
    // Leaves the variable alone when no number stands there, so the start values above survive
    // empty fields.
    auto whole = [&](int& out) {
        float value = 0.0f;
        if (again.Number(value))
            out = qx::SaturateToInt(value);
    };
    // Takes comma and letter together or neither. With ",F1", asking for 'I' fails and goes back
    // before the comma, so asking for 'F' then succeeds and leaves the reader on the 1.
    auto letterAfterComma = [&](char letter) {
        const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
        if (again.Comma() && m_pCurrent < m_pEnd && *m_pCurrent == letter) {
            ++m_pCurrent;
            return true;
        }
        std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
        return false;
    };
    // Reads one digit at most: "12" gives 1 and leaves the 2 unread. Without a digit the result is
    // 0.
    auto digit = [&] {
        int n = 0;
        if (m_pCurrent < m_pEnd && qx::IsDigit(*m_pCurrent))
            n = *m_pCurrent++ - '0';
        return n;
    };

    // Covers indexes 0 to 5, ECC000 to ECC200. ECCplain matches no branch and goes straight to the
    // common tail.
    if (type <= kEccPlain - 1) {
        // The character set may be left out. With ",10,10" no word matches, so the comma is given
        // back for the tail, which expects to read it before the size.
        const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
        const int characters =
            again.Comma() ? again.Word({"NUM", "UPALPHA", "UPALPHANUMDOT", "UPALPHANUM", "ASCII128", "ASCII"}) : -1;
        if (characters < 0)
            std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
        // The element has no place for the character set: written back, the code is ASCII.
        else if (characters != 5)
            Refuse(kRefuseCodeCharacters);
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
        // A missing word comes back negative and is raised to 0, the same as NONE.
        compaction = std::max(0, again.Word({"NONE", "AUTO", "TEXT", "BYTE", "NUM"}));
        again.Comma();
        whole(correction);
    }
    // The common tail: size, layer, quiet zone.
    again.Comma();
    // The layer may follow at once when no size is given. Its number has to be read past but is
    // not kept, as no child of the element holds it.
    if (again.Peek() == 'L') {
        ++m_pCurrent;
        int ignored = 0;
        ReadUnsigned(ignored);
    } else {
        float value = 0.0f;
        if (again.Number(value)) {
            // A size given here replaces rows and columns that the DotCode branch may have read.
            rows = qx::SaturateToInt(value);
            again.Comma();
            if (again.Number(value))
                columns = qx::SaturateToInt(value);
        }
        // The comma may lead to the layer or to the quiet zone. In ",10,12,L3,2" it is read along
        // with L3 and the next comma brings the 2. In ",10,12,2" it is put back, so that the quiet
        // zone's own comma is still there.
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
    // A named local, because record may refer to it until the last child is written.
    const CDrawOptions defaults;
    const CDrawOptions& record = fill != nullptr ? *fill : defaults;
    static const char* const kStyles[] = {"DOT", "GRID", "MEANDER", "SWIPE"};
    EndText();
    xmlNodePtr object = MakeGraphObject(uid, name);
    xmlNodePtr code = Child(object, "IDMatrix");
    // The children below are written for every type, with the start values where a type has no
    // such field.
    Child(code, "IDMatrixX", qx::Format4(m_pContext->m_fCurrentX));
    Child(code, "IDMatrixY", qx::Format4(m_pContext->m_fCurrentY));
    Child(code, "IDMatrixType", kIdMatrixWords[type]);
    Child(code, "IDMatrixRows", qx::FormatInt(rows));
    Child(code, "IDMatrixCols", qx::FormatInt(columns));
    // A style outside 0 to 3 is written as GRID and never used as an index.
    Child(code, "Representation", record.m_iStyle >= 0 && record.m_iStyle <= 3 ? kStyles[record.m_iStyle] : "GRID");
    Child(code, "SwipeJumpDistance", qx::FormatFixed(record.m_fSwipeJumpDistance, 6));
    Child(code, "SwipeLineDisplacement", qx::FormatFixed(record.m_fSwipeLineDisplacement, 6));
    Child(code, "Inverted", qx::TrueFalse(record.m_bInverted));
    Child(code, "IDMQuietZone", qx::FormatInt(quietZone));
    Child(code, "DotCodeGap", qx::FormatFixed(dotGap, 6));
    Child(code, "DotCodeEncoding", qx::FormatInt(dotEncoding));
    Child(code, "DotCodeFixedSize", qx::FormatInt(dotFixedSize));
    // Anything but 1 and 2 is Auto, including the start value 3.
    Child(code, "AztecSizeMode", aztecMode == 1 ? "Standard" : aztecMode == 2 ? "Compact" : "Auto");
    Child(code, "AztecNbLayers", qx::FormatInt(aztecLayers));
    // One variable serves both Aztec and PDF417, so the same number also appears as
    // PDF417CorrectionLevel.
    Child(code, "AztecCorrection", qx::FormatInt(correction));
    Child(code, "QrVersion", qx::FormatInt(qrVersion));
    Child(code, "QrLevel", qx::FormatInt(qrLevel));
    Child(code, "QrMode", qx::FormatInt(qrMode));
    Child(code, "QrCaseSensitive", qx::TrueFalse(caseSensitive));
    Child(code, "PDF417CompactionMode", qx::FormatInt(compaction));
    Child(code, "PDF417CorrectionLevel", qx::FormatInt(correction));
    // Opens the code for the text that follows, with the same fields as WriteBarcodeElement but
    // its own text state. A later bare statement closes it through EndCodeText.
    m_pObjectNode = code;
    m_pTextNode = nullptr;
    m_fTextX = 0.0f;
    m_fTextY = 0.0f;
    m_iTextState = kStateIdMatrix;
    m_pCodeNode = code;
    m_pCodeLine = nullptr;
    m_pCodePath = m_pContext->m_DrawingPath.Get();
    m_CodeSettings = TakeSettings(true);
}

// BC and IDMATRIX: a linear barcode or a 2-D code on a drawing path of its own.
// The statement reads the code's settings and leaves the path open; the quoted
// texts and fields that follow are the code's data.
#include "core/templatetext/CParser.h"

#include "core/barcode/BarcodeLimits.h"
#include "core/barcode/CBarcodePath.h"
#include "core/barcode/CBarcodeTextExt.h"
#include "core/barcode/matrix/CIDMatrix.h"
#include "core/barcode/Symbology.h"
#include "core/barcode/matrix/CIDMatrixPath.h"
#include "core/graphics/paths/CLinePath.h"
#include "core/persist/AsciiChars.h"
#include "core/templatetext/internal/LexerChars.h"
#include "core/templatetext/internal/NumberRead.h"

#include <cmath>
#include <string_view>
#include <tuple>

namespace {


// The human-readable text: drawn by the code, on a line of its own, or both.
// Returns the line, if there is one.
std::unique_ptr<PDrawingPath> PlaceCodeText(CParseContext& ctx, CBarcode& barcode, const qx::Symbology& row,
                                            const qx::BarcodeOptions& s)
{
    // Such a code has no text above its bars: with UP its text size becomes 0 and no separate line
    // is made.
    const bool belowOnly = row.textSide == qx::BarcodeTextSide::kBelow;
    // The quiet zone counts in modules. With 10 modules of 0.5 and a current x of 20 the text
    // starts at 25.
    float textX = s.quietZone * s.moduleWidth + ctx.m_fCurrentX;
    // A textDisplay of 1 (UP) puts the line above the bars, otherwise it goes below. With line
    // feed 1.2, text height 3, code height 10 and y at 0, that is 3.6 - 3 + 10 = 10.6 above, or
    // -3.6 below.
    float textY = s.textDisplay == 1 ? ctx.m_fLineFeed * ctx.m_fHeight + ctx.m_fCurrentY - ctx.m_fHeight + s.height
                                     : ctx.m_fCurrentY - ctx.m_fLineFeed * ctx.m_fHeight;
    // The composite part takes up room above the bars, so the text moves up by its height. Both
    // heights are in modules: 6 and 1 at a width of 0.5 add 3.5.
    if (s.compositeEnabled && s.textDisplay == 1)
        textY += s.moduleWidth * (s.heightCC + s.separationHeightCC);
    if (auto* withText = dynamic_cast<CBarcodeTextExt*>(&barcode)) {
        withText->SetFont(ctx.m_pFont);
        float size = ctx.m_fScaleX * ctx.m_fHeight / 10.0f;
        float factor = ctx.m_fLineFeed;
        // Size 0 stands for no text drawn by the code itself. For UP the offset changes its sign
        // to name the other side.
        if (s.textDisplay == 0 || (s.textDisplay == 1 && belowOnly))
            size = 0.0f;
        else if (s.textDisplay == 1)
            factor = -factor;
        withText->SetTextSize(size);
        withText->SetTextOffset(factor);
        // Without the element in the statement the code keeps its own setting.
        if (s.displayCheckGiven)
            withText->SetShowCheckDigit(s.displayCheck);
    }
    // Null means there is no separate line, either because no text is wanted or because the code
    // draws it alone.
    if (s.textDisplay == 0 || belowOnly)
        return nullptr;
    const CDrawOptions* fill = ctx.m_FillRecord.Get();
    return std::make_unique<CLinePath>(ctx.m_fFieldWidth, ctx.m_bFixedWidth != 0, ctx.m_fHeight, ctx.m_fSpacing,
                                       CPointF(textX, textY), ctx.m_iAlignment, ctx.m_Anchor, ctx.m_Transform,
                                       fill ? fill->m_fOutlineDist : 0.0f, nullptr);
}

}  // namespace

// The codes' own values of the statement, read with its checks and errors.
// Optional elements go back (with the line count) to where they started when
// they turn out to be absent.
class CParser::BarcodeArgs : public qx::IBarcodeArgs {
public:
    // It works on the parser's own reading position, so reads through it and direct reads by
    // ParseBc can be mixed freely.
    explicit BarcodeArgs(CParser& parser) : r(parser) {}

    void Comma() override
    {
        if (!r.ReadComma())
            r.Error(kErrComma);
    }
    // A comma followed directly by the layer letter is left for the layer reference.
    bool CommaBeforeLayer(bool required) override
    {
        // For ",L2" the comma is read, the L is seen and the comma is given back, so that ParseBc
        // can take both. This holds for a required comma too: a layer letter means that the value
        // is absent, which is no error.
        const auto before = Mark();
        if (!r.ReadComma()) {
            if (required)
                r.Error(kErrComma);
            return false;
        }
        if (r.m_pCurrent < r.m_pEnd && *r.m_pCurrent == 'L') {
            Rewind(before);
            return false;
        }
        return true;
    }
    // A code value without a bound of its own (millimetres or modules) still
    // stays within ten metres: beyond, the codes' micrometre and stroke counts
    // leave the int range.
    static constexpr float kLargestValue = 10000.0f;
    void Number(float& value) override { Number(value, -kLargestValue, kLargestValue, false); }
    // The general limit applies on top of the caller's bounds: the height in ParseBc is passed
    // with practically no upper bound, yet 10000 is taken and 10000.5 is an error. The value is
    // stored after the checks, so a refused number does not reach the options.
    void Number(float& value, float low, float high, bool lowExclusive) override
    {
        float read = 0.0f;
        if (!r.ReadNumber(read))
            r.Error(kErrArgument);
        if (read < low || (lowExclusive && read == low) || read < -kLargestValue)
            r.Error(kErrBelowMinimum);
        if (read > high || read > kLargestValue)
            r.Error(kErrAboveMaximum);
        value = read;
    }
    void OnOff(bool& value) override
    {
        std::uint8_t read = 0;
        if (!r.ReadOnOff(read))
            r.Error(kErrArgument);
        value = read != 0;
    }
    void OptionalWhole(int& value) override { r.ReadOptionalWhole(value); }

private:
    using Position = std::tuple<const char*, int, const char*>;
    // Blanks are skipped before the position is noted, so a rewind lands on the start of the next
    // element. The line start goes along to keep line and column in step with the position.
    Position Mark()
    {
        r.SkipBlanks();
        return Position(r.m_pCurrent, r.m_iLine, r.m_pLineStart);
    }
    void Rewind(const Position& at) { std::tie(r.m_pCurrent, r.m_iLine, r.m_pLineStart) = at; }

    CParser& r;
};

// The element ends at the next comma, which must stand inside this statement.
void CParser::ReadOptionalWhole(int& value)
{
    // An absent element leaves the value untouched, so the caller's default stands. From ",12," it
    // takes 12 and stops at the second comma, which belongs to the next element.
    SkipBlanks();
    const auto before = std::tuple(m_pCurrent, m_iLine, m_pLineStart);
    if (!ReadComma())
        return;
    SkipBlanks();
    // A letter after the comma starts something else, such as a layer reference, so the comma is
    // given back as well.
    if (m_pCurrent >= m_pEnd || qx::IsNameLetter(*m_pCurrent)) {
        std::tie(m_pCurrent, m_iLine, m_pLineStart) = before;
        return;
    }
    const char* p = m_pCurrent;
    bool negative = false;
    if (p < m_pEnd && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    const char* digits = p;
    while (p < m_pEnd && qx::IsDigit(*p))
        ++p;
    float number = 0.0f;
    // 2147483520 is the largest float below 2147483648, so the conversion to int below cannot
    // overflow, and neither can the change of sign.
    if (!qx::ParseFiniteDecimal(digits, p, number) || number > 2147483520.0f) {
        m_pCurrent = p;
        Error(negative ? kErrBelowMinimum : kErrAboveMaximum);
    }
    const int whole = static_cast<int>(number);
    // What stands between the digits and the comma is passed over, so "12.7," gives 12. Meeting
    // the closing parenthesis first is an error, since a further element has to follow.
    while (p < m_pEnd && *p != ',' && *p != ')')
        ++p;
    if (p >= m_pEnd || *p != ',')
        Error(kErrComma);
    value = negative ? -whole : whole;
    m_pCurrent = p;
}

// Reads the settings in their fixed order, with three slots where the code reads values of its
// own. The path is made and listed after the closing parenthesis, so an error in the settings
// leaves no half-made code in the layer lists.
void CParser::ParseBc()
{
    CParseContext& ctx = *m_pContext;
    // The chain of text lines ends here: with first and last line cleared, text after the code
    // does not join the lines before it.
    m_bFirstItem = 1;
    ctx.m_pFirstLinePath = nullptr;
    ctx.m_pLastLinePath = nullptr;
    ++ctx.m_uLineChainEnds;
    m_bPositionHold = 0;
    m_iHoldCounter = 1;
    // Finishes the path still open before the context is pointed at a new one. The kind stays at
    // line until all settings are read, so a statement without parenthesis leaves the line kind
    // set.
    CloseDrawingPath();
    ctx.m_iDrawingPathKind = CParseContext::kLinePath;
    if (!ReadParenthesis(0))
        return;
    const char* uid = ReadUid(true);
    // A component name already set in the context wins; the one in the statement is read but not
    // used.
    if (!ctx.m_ComponentName && uid != nullptr)
        m_ComponentName = uid;
    (void)ReadName();

    // A missing identifier and an unknown name both end as null and give the same error. The lines
    // below use row unchecked, so they rely on Error not returning.
    const qx::Symbology* row =
        ReadIdentifier() ? qx::FindSymbology(std::string_view(m_pTokenStart, m_uTokenLength)) : nullptr;
    if (row == nullptr)
        Error(kErrBarcodeType);
    if (row->digitGlyphs)
        PreloadDigitGlyphs();
    std::unique_ptr<CBarcode> barcode = row->make();
    if (!barcode)
        Error(kErrBarcodeType);

    constexpr float kNoLimit = 3.0e38f;
    BarcodeArgs checked(*this);
    qx::IBarcodeArgs& args = checked;
    // Like args.Comma, but the caller picks the error: after the text word a missing comma is
    // reported as a wrong argument.
    auto commaOr = [this](int code) {
        if (!ReadComma())
            Error(code);
    };
    qx::BarcodeOptions s;
    args.Comma();
    args.Number(s.moduleWidth, qx::kMinModuleWidth, qx::kMaxModuleWidth);
    args.Comma();
    args.Number(s.height, 0.01f, kNoLimit);
    args.Comma();
    // Given in modules; PlaceCodeText multiplies it by the module width.
    args.Number(s.quietZone, 1.0f, 20.0f);
    args.Comma();
    args.OnOff(s.inverted);
    // The code must read exactly its own elements with their commas here, because the next call
    // expects the comma in front of the text word.
    barcode->ReadOptions(qx::BarcodeSlot::kAfterInverted, args, s);
    args.Comma();
    {
        // The place in the list is the value: NONE is 0, UP 1 and DOWN 2. PlaceCodeText tests
        // these numbers, so the order must not change.
        const int display = ReadWord({"NONE", "UP", "DOWN"});
        if (display == -2)
            Error(kErrArgument);
        if (display < 0)
            Error(kErrStray);
        s.textDisplay = display;
    }
    commaOr(kErrArgument);
    args.OnOff(s.checkNumber);
    barcode->ReadOptions(qx::BarcodeSlot::kAfterCheck, args, s);
    commaOr(kErrArgument);
    if (row->textSide == qx::BarcodeTextSide::kAnySide) {
        std::uint8_t value = 0;
        // The switch is optional. If it is absent, the comma already read is the one before the
        // module gap, so another is asked for only when the switch was there.
        if (ReadOnOff(value)) {
            s.displayCheckGiven = true;
            s.displayCheck = value != 0;
            args.Comma();
        }
    }
    args.Number(s.moduleGap, 1.0f, 2.0f);
    barcode->ReadOptions(qx::BarcodeSlot::kTail, args, s);
    (void)ReadComma();
    // Takes the layer reference if there is one, including one whose comma CommaBeforeLayer gave
    // back during the tail slot.
    SkipBlanks();
    if (m_pCurrent < m_pEnd && *m_pCurrent == 'L')
        (void)ReadLayerReference(false, true);
    RequireClose();

    barcode->SetUuid(GetComponentName());
    barcode->ApplyOptions(s);
    barcode->SetParameterSource(ctx.m_FillRecord.Get());
    // Must come before the barcode is moved into its path, as it still sets the font and text size
    // on it.
    std::unique_ptr<PDrawingPath> textLine = PlaceCodeText(ctx, *barcode, *row, s);

    // The repeat count and sequence number below are read from this record, so one is made if none
    // exists yet.
    if (ctx.m_pLayerRecord == nullptr)
        NewLayerRecord();
    const qx::LayerRecord& layer = *ctx.m_pLayerRecord;
    barcode->SetRepeatCount(layer.m_iRepeat);
    barcode->SetLayer(layer.m_iMSeq);
    // The start of the statement cleared the hold, so it does not carry over from a composite code
    // to a plain one.
    if (s.compositeEnabled)
        m_bPositionHold = 1;

    ctx.m_iDrawingPathKind = CParseContext::kBarcodePath;
    auto path = std::make_unique<CBarcodePath>(s.height, ctx.m_Transform, CPointF(ctx.m_fCurrentX, ctx.m_fCurrentY),
                                               ctx.m_fScaleX, std::move(barcode), std::move(textLine));
    path->SetOwnerObject(m_pOwnerObject);
    path->SetTextItem(ctx.m_Parameter);
    // The context just refers to the path; the layer's list becomes its owner in the next line.
    // The order matters, because after the move this pointer would be null.
    ctx.m_DrawingPath.Refer(path.get());
    m_LayerDrawingPaths[layer.m_iMSeq].push_back(std::move(path));
    // CTemplate reads this flag: such a build does not count as plain, and Measure checks whether
    // the codes must be laid out again.
    ctx.m_bCodePresent = 1;
}

// From ",V5,L2,M3,1)" it reads version 5, level 2, mode 3 and case sensitivity on.
CParser::QrElements CParser::ReadQrElements(bool checkMode)
{
    // Four positional elements, each up to the next comma (or the end of the
    // statement); one without its letter keeps the default.
    QrElements qr;
    // The place decides as well as the letter: an L2 standing first is passed over. Once the
    // closing parenthesis is reached, the remaining elements are empty; the fourth then switches
    // case sensitivity off.
    for (int k = 0; k < 4; ++k) {
        (void)ReadComma();
        SkipBlanks();
        const char* p = m_pCurrent;
        while (p < m_pEnd && *p != ',' && *p != ')')
            ++p;
        const std::string_view element(m_pCurrent, static_cast<std::size_t>(p - m_pCurrent));
        m_pCurrent = p;
        // Reads the number behind the letter with an optional sign, so "V-3" gives -3. Characters
        // after the digits are ignored.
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
            // The check concerns a mode that was written; without the letter M the default stands
            // unchecked.
            if (checkMode && qr.mode != 2 && qr.mode != 3 && qr.mode != -2)
                Error(kErrAboveMaximum);
        } else if (k == 3) {
            qr.caseSensitive = letter == '1';
        }
    }
    return qr;
}

// The XML form's names: "IDMatrixRows", "IDMatrixCols", "IDMQuietZone";
// "QrVersion", "QrLevel", "QrMode", "QrCaseSensitive"; "DotCodeGap",
// "DotCodeEncoding", "DotCodeFixedSize"; "AztecSizeMode", "AztecNbLayers",
// "AztecCorrection"; "PDF417CompactionMode", "PDF417CorrectionLevel" (kept
// in the Aztec correction).
struct CParser::IdMatrixValues {
    // Each kind reads just some of these, yet ParseIdMatrix hands them all to the code, so the
    // defaults must suit the other kinds. Encodation 5 is ASCII in the word list of
    // ReadIdMatrixKind.
    int rows = 0, columns = 0, quietZone = 1, encodation = 5;
    int qrVersion = 1, qrLevel = 0, qrMode = -2;
    bool caseSensitive = false;
    float dotGap = 0.0f;
    bool dotEncoding = false, dotFixedSize = false;
    int aztecMode = 0, aztecLayers = 0, correction = 0, compaction = 0;
};

// Reads what stands between the type word and the common tail, with one branch for each family of
// codes. It stops before the comma of the tail, which ParseIdMatrix reads.
void CParser::ReadIdMatrixKind(int type, IdMatrixValues& values)
{
    const auto mark = [this] {
        SkipBlanks();
        return std::tuple(m_pCurrent, m_iLine, m_pLineStart);
    };
    const auto rewind = [this](const auto& at) { std::tie(m_pCurrent, m_iLine, m_pLineStart) = at; };
    auto comma = [this](int code) {
        if (!ReadComma())
            Error(code);
    };
    // Both bounds belong to the range: whole(1, 3) takes 1, 2 and 3.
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

    // The type is the place of its word in ParseIdMatrix, where ECC000 to ECC200 come first, so
    // one comparison covers them all.
    if (type <= CIDMatrix::kEcc200) {
        const auto before = mark();
        int format = -2;
        if (ReadComma())
            format = ReadWord({"NUM", "UPALPHA", "UPALPHANUMDOT", "UPALPHANUM", "ASCII128", "ASCII"});
        // The word is optional. For ",16,16" no word matches, and the comma is given back so that
        // the tail can read the size.
        if (format >= 0)
            values.encodation = format;
        else
            rewind(before);  // not taken
    } else if (type == CIDMatrix::kQr || type == CIDMatrix::kMicroQr) {
        if (type == CIDMatrix::kMicroQr)
            m_bNewFeature = 1;
        const QrElements qr = ReadQrElements(true);
        values.qrVersion = qr.version;
        values.qrLevel = qr.level;
        values.qrMode = qr.mode;
        values.caseSensitive = qr.caseSensitive;
    } else if (type == CIDMatrix::kDotCode) {
        m_bNewFeature = 1;
        comma(kErrComma);
        if (!ReadUnsigned(values.rows))
            Error(kErrArgument);
        comma(kErrComma);
        if (!ReadUnsigned(values.columns))
            Error(kErrArgument);
        // One of the two may be 0 if the other is large enough: 5,0 and 0,7 pass, while 0,0 and
        // 0,6 are errors.
        if ((values.columns == 0 && values.rows < 5) || (values.rows == 0 && values.columns < 7))
            Error(kErrBelowMinimum);
        if (values.rows > 124 || values.columns > 124)
            Error(kErrAboveMaximum);
        // Square sizes are refused, so 20,20 is an error while 20,21 passes.
        if (values.rows == values.columns)
            Error(kErrBelowMinimum);
        comma(kErrComma);
        if (!ReadNumber(values.dotGap))
            Error(kErrArgument);
        if (values.dotGap < 0.0f)
            Error(kErrBelowMinimum);
        if (letterAfterComma('I')) {
            values.dotEncoding = m_pCurrent < m_pEnd && *m_pCurrent == '1';
            if (m_pCurrent < m_pEnd && qx::IsDigit(*m_pCurrent))
                ++m_pCurrent;
        }
        if (letterAfterComma('F')) {
            values.dotFixedSize = m_pCurrent < m_pEnd && *m_pCurrent == '1';
            if (m_pCurrent < m_pEnd && qx::IsDigit(*m_pCurrent))
                ++m_pCurrent;
        }
    } else if (type == CIDMatrix::kAztec) {
        m_bNewFeature = 1;
        comma(kErrComma);
        values.aztecMode = whole(1, 3);
        comma(kErrComma);
        // The mode sets the bounds for the layers: up to 32 in mode 1 and up to 4 in mode 2. In
        // mode 3 the number must still be there, but may be any int. The lowest int is written as
        // a difference because its digits alone do not fit an int.
        if (values.aztecMode == 1)
            values.aztecLayers = whole(1, 32);
        else if (values.aztecMode == 2)
            values.aztecLayers = whole(1, 4);
        else
            values.aztecLayers = whole(-2147483647 - 1, 2147483647);
        comma(kErrComma);
        values.correction = whole(5, 100);
    } else if (type == CIDMatrix::kPdf417) {
        m_bNewFeature = 1;
        comma(kErrComma);
        // The place in the list is the value handed to the code, from NONE as 0 to NUM as 4.
        values.compaction = ReadWord({"NONE", "AUTO", "TEXT", "BYTE", "NUM"});
        if (values.compaction < 0)
            Error(kErrStray);
        comma(kErrComma);
        values.correction = whole(0, 8);
    }
}

// Reads the type, the elements of its kind and the common tail, then makes the code and its path.
// Unlike in ParseBc the path does not own the code: it goes to the reader's items and is drawn
// through a record.
void CParser::ParseIdMatrix()
{
    CParseContext& ctx = *m_pContext;
    m_bFirstItem = 1;
    ctx.m_pFirstLinePath = nullptr;
    ctx.m_pLastLinePath = nullptr;
    ++ctx.m_uLineChainEnds;
    if (!ReadParenthesis(0)) {
        CloseDrawingPath();
        return;
    }
    // A code still open (its data given, no position between) is finished
    // first: replaced unclosed, it would never be drawn. An open text line is
    // left to go on as before.
    if (const PDrawingPath* open = ctx.m_DrawingPath.Get();
        open != nullptr && (open->GetPathKind() == qx::PathKind::Barcode || open->GetPathKind() == qx::PathKind::IDMatrix))
        CloseDrawingPath();
    const char* uid = ReadUid(true);
    if (!ctx.m_ComponentName && uid != nullptr)
        m_ComponentName = uid;
    (void)ReadName();

    // The place in this list is the type and is compared with the constants of CIDMatrix, so both
    // must keep the same order.
    const int type = ReadWord({"ECC000", "ECC050", "ECC080", "ECC100", "ECC140", "ECC200", "ECCplain", "QR",
                               "microQR", "DotCode", "Aztec", "PDF417"});
    if (type < 0)
        Error(kErrBarcodeType);
    const auto mark = [this] {
        SkipBlanks();
        return std::tuple(m_pCurrent, m_iLine, m_pLineStart);
    };
    const auto rewind = [this](const auto& at) { std::tie(m_pCurrent, m_iLine, m_pLineStart) = at; };

    auto comma = [this](int code) {
        if (!ReadComma())
            Error(code);
    };
    IdMatrixValues values;
    ReadIdMatrixKind(type, values);

    // The common tail: size, layer, quiet zone.
    auto layerLetterNext = [this] {
        SkipBlanks();
        return m_pCurrent < m_pEnd && *m_pCurrent == 'L';
    };
    (void)ReadComma();
    // A tail that starts with the layer has no size. ",20,20,L1,2" gives 20 rows, 20 columns,
    // layer 1 and quiet zone 2; in ",20,20,2" the layer is left out.
    if (layerLetterNext()) {
        (void)ReadLayerReference(false, true);
    } else {
        float value = 0.0f;
        if (ReadNumber(value)) {
            // The limits of 8 and 144 hold for every type but ECCplain, where a 0 is replaced by
            // 20 further down.
            auto size = [this, type](float v) {
                if (type != CIDMatrix::kEccPlain) {
                    if (v < 8.0f)
                        Error(kErrBelowMinimum);
                    if (v > 144.0f)
                        Error(kErrAboveMaximum);
                }
                return qx::SaturateToInt(v);
            };
            values.rows = size(value);
            comma(kErrComma);
            if (!ReadNumber(value))
                Error(kErrArgument);
            values.columns = size(value);
        }
        const auto before = mark();
        // The comma may belong to the layer or to the quiet zone, which shows only after reading
        // it. Without the L it is given back for the quiet zone's own test.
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
        // The least quiet zone depends on the type: 3 for DotCode, 0 for Aztec and 1 for the
        // others. The upper limit of 20 is common to all.
        const float least = type == CIDMatrix::kDotCode ? 3.0f : type == CIDMatrix::kAztec ? 0.0f : 1.0f;
        if (value < least)
            Error(kErrBelowMinimum);
        if (value > 20.0f)
            Error(kErrAboveMaximum);
        values.quietZone = qx::SaturateToInt(value);
    } else if (type == CIDMatrix::kQr) {
        // Without the element a QR code gets 2, while the other types, microQR included, keep the
        // default of 1.
        values.quietZone = 2;
    }
    RequireClose();

    ctx.m_iDrawingPathKind = CParseContext::kIDMatrixPath;
    // A size left out arrives here as 0. ECCplain gets 20 for it, separately for rows and columns;
    // the other types pass the 0 on to CIDMatrix.
    if (type == CIDMatrix::kEccPlain) {
        if (values.rows == 0)
            values.rows = 20;
        if (values.columns == 0)
            values.columns = 20;
    }
    auto code = std::make_unique<CIDMatrix>(ctx.m_pDatabase, type, values.encodation, values.rows, values.columns,
                                            values.quietZone, false, nullptr, m_bFlags != 0);
    code->SetDotSize(values.dotGap);
    code->SetRawFnc1(values.dotEncoding);
    code->SetFixedSize(values.dotFixedSize);
    code->SetQrVersion(values.qrVersion);
    code->SetLevel(values.qrLevel);
    code->SetQrMode(values.qrMode);
    code->SetCaseSensitive(values.caseSensitive);
    code->SetAztec(values.aztecMode, values.aztecLayers);
    code->SetErrorCorrection(values.correction);
    code->SetCompaction(values.compaction);

    // Noted before EmitItem takes the code away. The path works with this plain pointer, so the
    // item has to outlive the path; CTemplate::DestroyProducts keeps to that by destroying drawing
    // paths before items.
    CIDMatrix* item = code.get();
    auto path = std::make_unique<CIDMatrixPath>(ctx.m_fHeight, ctx.m_Transform,
                                                CPointF(ctx.m_fCurrentX, ctx.m_fCurrentY), ctx.m_fScaleX, item, nullptr);
    // The reader's item list owns the code from here on.
    PPath* record = EmitItem(std::move(code), CTransMatrix(), false);
    path->AddPath(record);
    // As in ParseBc, the context must be given the pointer before the path moves into its layer's
    // list.
    ctx.m_DrawingPath.Refer(path.get());
    m_LayerDrawingPaths[ctx.m_pLayerRecord->m_iMSeq].push_back(std::move(path));
    ctx.m_bCodePresent = 1;
}

/*
 * Draws a 14-digit symbol in interleaved pairs, optionally framed by bearer bars, with the digits
 * set below in groups. Generate pads the data, adds the last digit, and draws left bearer, quiet
 * zone, start pattern, digit pairs and stop pattern in order of x; the text, the right bearer and
 * the horizontal bearers follow once the stop position is known. The bearer settings come in
 * through ApplyOptions, while ReadOptions and WriteOptions handle their text form.
 */
#include "core/barcode/linear/CBCSCC14.h"

#include "core/barcode/BarcodeLimits.h"
#include "core/barcode/linear/internal/TwoOfFivePatterns.h"

#include <algorithm>
#include <cstring>

namespace {

// The human-readable template: blanks between the groups 1 2 5 5 1.
bool IsTextSpace(int position)
{
    // The digits take positions 0, 2-3, 5-9, 11-15 and 17: 14 digits and 4 blanks over 18
    // positions.
    return position == 1 || position == 4 || position == 10 || position == 16;
}

}  // namespace

CBCSCC14::CBCSCC14(const char* text) : LinearBarcode(text) {}

// A clone draws what its source draws, bearer bars included.
CBCSCC14::CBCSCC14(const CBCSCC14& other)
    : LinearBarcode(other),
      m_bBearerBars(other.m_bBearerBars),
      m_bHorizontalOnly(other.m_bHorizontalOnly),
      m_bBearerWidthGiven(other.m_bBearerWidthGiven),
      m_fBearerWidth(other.m_fBearerWidth)
{
}

CBCSCC14::~CBCSCC14() = default;

void CBCSCC14::Assign(const CBCSCC14& other)
{
    if (&other == this)
        return;
    CBarcode::Assign(other);
    m_bBearerBars = other.m_bBearerBars;
    m_bHorizontalOnly = other.m_bHorizontalOnly;
    m_bBearerWidthGiven = other.m_bBearerWidthGiven;
    m_fBearerWidth = other.m_fBearerWidth;
}

std::unique_ptr<CBarcode> CBCSCC14::CopyByClass() const
{
    auto copy = std::make_unique<CBCSCC14>();
    copy->Assign(*this);
    return copy;
}

std::unique_ptr<CBarcode> CBCSCC14::Clone() const
{
    auto clone = std::make_unique<CBCSCC14>(*this);
    clone->CopyGenerationState(*this);
    clone->Generate(false);
    return clone;
}

bool CBCSCC14::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    // A missing text fails here, while an empty one passes and is padded with zeros by Generate.
    if (text == nullptr || std::strlen(text) > static_cast<std::size_t>(kDataDigits))
        return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!qx::IsAsciiDigit(*p))
            return false;
    }
    return true;
}

int CBCSCC14::CountDigits() const
{
    return CountBufferDigits();
}

std::string CBCSCC14::PaddedDigits() const
{
    return ScanBuffer(kDataDigits);
}

char CBCSCC14::CheckDigit() const
{
    return qx::Mod10CheckDigit(PaddedDigits());
}

float CBCSCC14::GetWidth(bool useParameter)
{
    const qx::ElementWidths e = EstimateWidths(useParameter);
    int c = CountDigits() + (m_bCheckDigit ? 1 : 0);
    // Digits are drawn in pairs, so an odd count takes the room of the next even one: 13 digits
    // and a check digit make 7 pairs, and 12 and a check digit make 7 as well.
    c += c % 2;
    // A pair has five bars and five spaces, two of each wide. After the pairs come the two narrow
    // bars and spaces of the start pattern, then the stop pattern.
    float width = static_cast<float>(c / 2) *
                      (2.0f * e.wideBar + 2.0f * e.wideSpace + 3.0f * e.narrowBar + 3.0f * e.narrowSpace) +
                  (2.0f * e.narrowBar + 2.0f * e.narrowSpace) + (e.wideBar + e.narrowSpace + m_fModuleWidth) +
                  e.quietZone;
    if (m_bBearerBars)
        width += 2.0f * (e.narrowSpace + m_fBearerWidth);
    return width;
}

void CBCSCC14::AddText(const std::string& digits, float width, float start)
{
    const float pitch = width / static_cast<float>(kTextPositions);
    SetTextPitch(pitch);
    const float y = -(GetTextOffset() * GetTextSize());
    float x = start;
    std::size_t next = 0;
    for (int position = 0; position < kTextPositions; ++position) {
        // The index moves on at digit positions alone, so digits[1] lands on position 2 and
        // digits[3] on position 5. A string that runs out leaves the remaining positions blank.
        if (!IsTextSpace(position) && next < digits.size())
            AddDigitGlyph(static_cast<unsigned char>(digits[next++]), CPointF(x, y), GetTextSize());
        x += pitch;
    }
}

void CBCSCC14::Generate(bool useParameter)
{
    // Runs before the data is checked. A missing or refused text then returns before the extent is
    // reset or the data text replaced.
    PrepareGeneration(useParameter, useParameter);
    if (GetDataText() == nullptr || !CheckData(true))
        return;
    ResetExtent();

    std::string digits = PaddedDigits();
    // The padded digits become the object's own data text, with the length set to match, so
    // drawing short data changes what is stored.
    ReplaceDataText(digits);
    m_iDataLength = kDataDigits;
    // A digit is added either way, as the pair loop below needs an even count; without the check
    // digit it is '0'.
    digits += m_bCheckDigit ? qx::Mod10CheckDigit(digits) : '0';

    NewSegment(0.0f);
    // Vertical bearers twice the narrow bar wide unless a width is given.
    const qx::StrokeLayout bearer = LayoutElement(m_bBearerWidthGiven ? m_fBearerWidth : 2.0f * m_fModuleWidth);
    // The stroke count serves both directions: b strokes side by side for a vertical bearer and b
    // lines stacked for a horizontal one.
    const int b = bearer.count;
    const float gap = bearer.gap;
    m_iBearerStrokes = b;
    const bool verticalBearers = m_bBearerBars && !m_bHorizontalOnly;

    float x = 0.0f;
    if (verticalBearers && b > 0)
        x = DrawLines(CPointF(0.0f, 0.0f), b, gap, m_fHeight, true);
    x = DrawElement(qx::BarElement::QuietZone, x, m_bInverse);
    // Past the left bearer, if drawn, and the quiet zone. The text is spread from here to the end
    // of the stop pattern, so its digits stay out of both quiet zones.
    const float textStart = x;
    for (int i = 0; i < 2; ++i) {
        x = DrawElement(qx::BarElement::NarrowBar, x, !m_bInverse);
        x = DrawElement(qx::BarElement::NarrowSpace, x, m_bInverse);
    }
    // For 14 digits i runs 0, 2, ... 12. In each pair the first digit is given by the bars and the
    // second by the spaces between them.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        x = DrawInterleavedPair(digits[i], digits[i + 1], x);
    NewSegment(x);
    x = DrawElement(qx::BarElement::WideBar, x, !m_bInverse);
    x = DrawElement(qx::BarElement::NarrowSpace, x, m_bInverse);
    x = DrawElement(qx::BarElement::NarrowBar, x, !m_bInverse);
    const float stopEnd = x;
    const qx::StrokeLayout& quiet = GetStrokeLayout(qx::BarElement::QuietZone);
    // The returned x is not needed: stopEnd has to stay at the last bar, and the quiet zone's
    // width is added separately below.
    if (m_bInverse && quiet.count != 0)
        DrawElement(qx::BarElement::QuietZone, x, true);

    if (GetTextSize() > 0.0f) {
        const int frameY = m_iFrameY;
        float lower = m_fLineWidth;
        // The text must also clear the lower bearer: with 4 strokes at a line width of 250 the
        // frame y drops by 250 + 1000 = 1250. It is put back afterwards because the bearers and
        // the extent are measured from it.
        if (m_bBearerBars)
            lower += static_cast<float>(b) * m_fLineWidth;
        m_iFrameY = frameY - static_cast<int>(lower);
        AddText(digits, stopEnd - textStart, textStart);
        m_iFrameY = frameY;
    }

    const float quietWidth = SegmentWidth(quiet.count, quiet.gap);
    if (m_bBearerBars) {
        const float right = stopEnd + quietWidth;
        // Without vertical bearers textStart is just the width of the leading quiet zone, so the
        // horizontal lines also cover an equal zone after the stop pattern.
        float end = stopEnd + textStart;
        if (verticalBearers && b > 0) {
            NewSegment(right);
            end = DrawLines(CPointF(right, 0.0f), b, gap, m_fHeight, true);
        }
        const float bottom = static_cast<float>(m_iFrameY);
        const float top = m_fHeight * m_fScale + bottom;
        // The lines go outward from the bars, one line width apart: with b = 3 and a line width of
        // 250 they lie 250, 500 and 750 below the bottom, and the extent below ends at the last
        // one.
        for (int k = 1; k <= b; ++k)
            AddHorizontalLine(CPointF(0.0f, bottom - static_cast<float>(k) * m_fLineWidth), end);
        for (int k = 1; k <= b; ++k)
            AddHorizontalLine(CPointF(0.0f, top + static_cast<float>(k) * m_fLineWidth), end);
        m_fExtentRight = end + static_cast<float>(m_iFrameX);
        m_fExtentBottom = bottom - static_cast<float>(b) * m_fLineWidth;
    } else {
        m_fExtentRight = static_cast<float>(m_iFrameX) + stopEnd + quietWidth;
        m_fExtentBottom = static_cast<float>(m_iFrameY);
    }
    // Comes last, once the bearers have added their segments.
    TrimSegments();
}

// The bearer switch after the inverse switch; the tail is the bearers' form
// (top and bottom only, own thickness, thickness in mm) instead of ratios.
void CBCSCC14::ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const
{
    if (slot == qx::BarcodeSlot::kAfterInverted) {
        in.Comma();
        in.OnOff(options.bearerBar);
    } else if (slot == qx::BarcodeSlot::kTail && in.CommaBeforeLayer(true)) {
        // The tail is optional: without it these three options keep the values they came with.
        // Their order must match the string WriteOptions appends.
        in.OnOff(options.bearerOnTopBottom);
        in.Comma();
        in.OnOff(options.bearerCustomThick);
        in.Comma();
        // Filled with strokes like a bar: no thicker than the widest module.
        in.Number(options.bearerThick, qx::kMinBearerThickness, qx::kMaxModuleWidth, false);
    }
}

// Trees without the bearers' form keep it out of the text.
bool CBCSCC14::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    if (slot == qx::BarcodeSlot::kAfterInverted) {
        out.OnOff("BearerBar");
    } else if (slot == qx::BarcodeSlot::kTail) {
        const std::string topBottom = out.Text("BearerOnTopBottom");
        const std::string custom = out.Text("BearerCustomThick");
        std::string thick;
        float value = 0.0f;
        // The three values go out together or not at all, since the reader takes them by position
        // and a gap would shift the rest.
        if (out.NumberText("BearerThick", thick) && !topBottom.empty() && !custom.empty()) {
            // A thickness the statement refuses is not written: the reader would refuse the code.
            if (!out.NumberValue("BearerThick", value) || !qx::BarcodeValueTaken("BearerThick", value))
                return false;
            out.Append(std::string(",") + out.OnOffWord(topBottom) + "," + out.OnOffWord(custom) + "," + thick);
        }
    }
    return true;
}

void CBCSCC14::ApplyOptions(const qx::BarcodeOptions& options)
{
    CBarcode::ApplyOptions(options);
    SetBearerBars(options.bearerBar);
    SetHorizontalBearersOnly(options.bearerOnTopBottom);
    // The option is in mm and the stored width in µm: 4.8 becomes 4800. The other branch matters
    // for an object that had a width before, which would otherwise keep it.
    if (options.bearerCustomThick)
        SetBearerWidth(options.bearerThick * 1000.0f);
    else
        ClearBearerWidth();
}

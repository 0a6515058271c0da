/*
 * Holds the steps that linear codes share: preparing a generation, reading the data buffer,
 * estimating widths and drawing bars and spaces. BeginGeneration comes first and decides whether
 * to draw; the drawing helpers then take an x and return the x after their element, so calls chain
 * from left to right. Before drawing, the byte helpers work out how much room a segment needs,
 * using the same conditions as the drawing itself. The template is instantiated for a base with
 * text and one without.
 */
#include "core/barcode/linear/LinearBarcode.h"

#include "core/barcode/CBarcodeStrokes.h"
#include "core/barcode/linear/internal/TwoOfFivePatterns.h"
#include "core/persist/AsciiChars.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace qx {

char Mod10CheckDigit(std::string_view text)
{
    int sum = 0;
    int weight = 3;
    // Counting from the right gives the last digit weight 3 whatever the length. Other characters
    // are skipped without using up a weight. "12345" sums to 15 + 4 + 9 + 2 + 3 = 33, so the
    // result is '7'.
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (!IsDigit(*it))
            continue;
        sum += (*it - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // The outer modulo turns a 10 into 0 when the sum is already a multiple of ten; a text without
    // digits gives '0'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

float GuardExtension(float textHeight, float barHeight)
{
    if (textHeight > 0.0f)
        return textHeight < barHeight ? textHeight / 2.0f : barHeight / 4.0f;
    return 0.2f * barHeight;
}

float TextBaseline(float textHeight, float barHeight)
{
    // Text of 4 under bars of 20 gives 2 - 5 = -3.
    return GuardExtension(textHeight, barHeight) - 1.25f * textHeight;
}

template <class Base>
void LinearBarcode<Base>::PrepareGeneration(bool useParameter, bool layout)
{
    this->StartSymbol();
    // Resolved at compile time, so the base without text needs no text counter.
    if constexpr (std::is_base_of_v<CBarcodeTextExt, Base>)
        this->ResetTextCounter();
    // Raises the module width to the parameter's line width but never lowers it, and the raised
    // value stays in the object. It must happen before the layout is computed from it.
    if (useParameter)
        this->m_fModuleWidth = std::max(this->m_fModuleWidth, this->GetParameterLineWidth());
    if (layout)
        this->ComputeLineLayout(useParameter);
}

template <class Base>
void LinearBarcode<Base>::ResetExtent()
{
    this->m_fExtentLeft = 0.0f;
    this->m_fExtentBottom = 0.0f;
    this->m_fExtentRight = 0.0f;
}

template <class Base>
bool LinearBarcode<Base>::BeginGeneration(bool useParameter, bool layout)
{
    PrepareGeneration(useParameter, layout);
    // The symbol is started and laid out before this check, so a refused text still leaves that
    // state changed, while the extent keeps its old values.
    if (this->GetDataText() == nullptr || !this->CheckData(true))
        return false;
    ResetExtent();
    return true;
}

// Gives a clone what Generate(false) needs to repeat the source's drawing. The data text is not
// copied here, only its length, so the object must already hold the same text, as it does after
// copy construction.
template <class Base>
void LinearBarcode<Base>::CopyGenerationState(const LinearBarcode& source)
{
    this->m_iFrameX = source.m_iFrameX;
    this->m_iFrameY = source.m_iFrameY;
    this->m_iFrameWidth = source.m_iFrameWidth;
    this->m_iFrameHeight = source.m_iFrameHeight;
    this->m_fScale = source.m_fScale;
    this->m_fModuleWidth = source.m_fModuleWidth;
    this->m_fHeight = source.m_fHeight;
    this->m_fWideRatio = source.m_fWideRatio;
    this->m_fSpaceFactor = source.m_fSpaceFactor;
    this->m_fCharGap = source.m_fCharGap;
    this->m_fQuietZone = source.m_fQuietZone;
    this->m_fExtra = source.m_fExtra;
    this->m_fLineWidth = source.m_fLineWidth;
    this->m_fLineWidthUm = source.m_fLineWidthUm;
    this->m_fOverlap = source.m_fOverlap;
    this->m_fPitch = source.m_fPitch;
    this->m_Layout = source.m_Layout;
    this->m_fExtentLeft = source.m_fExtentLeft;
    this->m_fExtentBottom = source.m_fExtentBottom;
    this->m_fExtentRight = source.m_fExtentRight;
    this->m_fExtentTop = source.m_fExtentTop;
    this->m_iSegmentCounter = source.m_iSegmentCounter;
    this->m_iDirection = source.m_iDirection;
    this->m_iDataLength = source.m_iDataLength;
    this->m_iRepeatCount = source.m_iRepeatCount;
    this->m_iLayerDelay = source.m_iLayerDelay;
    this->m_iLayer = source.m_iLayer;
    this->m_Matrix.TakeProjection();
    this->m_Matrix = source.m_Matrix;
    this->m_bCheckDigit = source.m_bCheckDigit;
    this->m_bInverse = source.m_bInverse;
    this->m_pOwner = source.m_pOwner;
    this->m_Parameter = source.m_Parameter;
}

template <class Base>
ElementWidths LinearBarcode<Base>::EstimateWidths(bool useParameter) const
{
    float lw = CBarcode::kDefaultLineWidth;
    if (useParameter) {
        const float parameterWidth = this->GetParameterLineWidth();
        // A parameter width of zero or less counts as not given and leaves the default.
        if (parameterWidth > 0.0f)
            lw = parameterWidth;
    }
    ElementWidths e;
    e.pitch = lw * this->m_fOverlap;
    const float W = this->m_fModuleWidth;
    const float R = this->m_fWideRatio;
    const float S = this->m_fSpaceFactor;
    // No element gets narrower than one stroke pitch, which can shrink the wide ratio: with pitch
    // 50, module width 40 and ratio 2.5 the bars come out as 50 and 100.
    e.narrowBar = std::max(e.pitch, W);
    e.wideBar = std::max(e.pitch, R * W);
    e.narrowSpace = std::max(e.pitch, W * S);
    e.wideSpace = std::max(e.pitch, R * W * S);
    e.gap = std::max(e.pitch, this->m_fCharGap * W);
    e.quietZone = std::max(e.pitch, this->m_fQuietZone * W);
    return e;
}

template <class Base>
std::string LinearBarcode<Base>::BufferText() const
{
    std::string text;
    if (!this->m_Data)
        return text;
    const std::string& data = *this->m_Data;
    // Limits the stored length to the actual data and treats a negative one as zero.
    const std::size_t n = std::min(data.size(), static_cast<std::size_t>(std::max(this->m_iDataLength, 0)));
    text.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (data[i] != '\0')
            text += data[i];
    }
    return text;
}

template <class Base>
std::string LinearBarcode<Base>::ScanBuffer(int count) const
{
    std::string text = BufferText();
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    // Cuts or fills to exactly count characters. Zero bytes are already gone, so later characters
    // have moved up: '1', '2', zero byte, '4' read with count 5 gives "12400".
    text.resize(n, '0');
    return text;
}

template <class Base>
int LinearBarcode<Base>::CountBufferDigits() const
{
    const std::string text = BufferText();
    return static_cast<int>(std::count_if(text.begin(), text.end(), IsDigit<char>));
}

// Returns the x after the element whether it is marked or not, so unmarked spaces still take their
// width. A negative length stands for the full bar height.
template <class Base>
float LinearBarcode<Base>::DrawElement(BarElement kind, float x, bool draw, float y, float length)
{
    const StrokeLayout& layout = this->GetStrokeLayout(kind);
    // Without strokes nothing is marked (DrawLines would still mark one).
    if (!draw || layout.count <= 0)
        return x + this->SegmentWidth(layout.count, layout.gap);
    return this->DrawLines(CPointF(x, y), layout.count, layout.gap, length < 0.0f ? this->m_fHeight : length, true);
}

template <class Base>
std::size_t LinearBarcode<Base>::ElementBytes(BarElement kind, bool draw) const
{
    const int count = this->GetStrokeLayout(kind).count;
    // Uses the same condition as DrawElement; if the two differ, the room reserved for a segment
    // no longer fits its strokes.
    return draw && count > 0 ? CBarcodeStrokes::BytesOfVerticals(count) : 0;
}

template <class Base>
std::size_t LinearBarcode<Base>::ModuleBytes(const char* modules, int count) const
{
    // One of the two sizes is zero, as either bars or spaces are marked: "100010100" counts three
    // bars normally and six spaces when inverse.
    const std::size_t bar = ElementBytes(BarElement::NarrowBar, !this->m_bInverse);
    const std::size_t space = ElementBytes(BarElement::NarrowSpace, this->m_bInverse);
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i)
        bytes += modules[i] == '1' ? bar : space;
    return bytes;
}

template <class Base>
float LinearBarcode<Base>::DrawInterleavedPair(char barDigit, char spaceDigit, float x)
{
    // An invalid digit on either side drops the whole pair, leaving an empty segment and x
    // unchanged.
    if (!IsAsciiDigit(barDigit) || !IsAsciiDigit(spaceDigit)) {
        this->NewSegmentWithRoom(x, 0);
        return x;
    }
    const char* bars = kTwoOfFivePatterns[barDigit - '0'];
    const char* spaces = kTwoOfFivePatterns[spaceDigit - '0'];
    const bool inverse = this->m_bInverse;
    // The first pass adds up the bytes and the second draws, with matching element choices,
    // because the segment's room is fixed before its first stroke.
    std::size_t bytes = 0;
    for (int i = 0; i < 5; ++i) {
        bytes += ElementBytes(bars[i] == 'W' ? BarElement::WideBar : BarElement::NarrowBar, !inverse);
        bytes += ElementBytes(spaces[i] == 'W' ? BarElement::WideSpace : BarElement::NarrowSpace, inverse);
    }
    this->NewSegmentWithRoom(x, bytes);
    for (int i = 0; i < 5; ++i) {
        x = DrawElement(bars[i] == 'W' ? BarElement::WideBar : BarElement::NarrowBar, x, !inverse);
        x = DrawElement(spaces[i] == 'W' ? BarElement::WideSpace : BarElement::NarrowSpace, x, inverse);
    }
    return x;
}

template <class Base>
float LinearBarcode<Base>::FillElement(float x, float y0, float width, float length, bool draw)
{
    // Lays out the given width on the spot instead of using a stored element layout, for widths
    // outside the four bar and space kinds.
    const StrokeLayout layout = this->LayoutElement(width);
    if (!draw || layout.count <= 0)
        return x + this->SegmentWidth(layout.count, layout.gap);
    return this->DrawLines(CPointF(x, y0), layout.count, layout.gap, length, true);
}

// The member definitions are in this source file, so another base class needs its own
// instantiation here to link.
template class LinearBarcode<CBarcode>;
template class LinearBarcode<CBarcodeTextExt>;

}  // namespace qx

/*
 * Draws the 42 data element widths of a digit text as strokes in three arrangements: one row, two
 * rows with one separator, and two rows with three separators. Generation encodes the digits into
 * m_Elements, places the check digit, then draws the bands, carrying along the x that a drawing
 * call returns. In the stacked forms elements 0 to 20 make the top row and 21 to 41 the bottom
 * row. Horizontal positions already include m_fScale, while heights stay unscaled until
 * m_fExtentTop is set.
 */
#include "core/barcode/databar/CRSS14.h"

#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/databar/internal/RssCopies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

// `flag` lifts the length limit: without it 13 digits pass and 14 fail. An empty text passes,
// since no character breaks the digit test, while a null text fails.
bool CRSS14Base::CheckData(bool flag) const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return false;
    const std::size_t n = std::strlen(text);
    if (!flag && n >= 14)
        return false;
    return std::all_of(text, text + n, [](char c) { return c >= '0' && c <= '9'; });
}

// Refreshes m_Elements for the width methods. It empties the list on failure, so their test for 42
// entries sends them to a nominal width. The Generate methods call EncodeWidths directly, which
// leaves the old elements in place when encoding fails.
void CRSS14Base::EncodeCurrentData(bool linkage)
{
    if (GetDataText() == nullptr || !CheckData(true) || !EncodeWidths(Digits13(), linkage))
        m_Elements.clear();
}

bool CRSS14Base::EncodeWidths(const std::string& digits, bool linkage)
{
    RssWidths widths{};
    if (EncodeRss14(digits, widths, linkage) == 0)
        return false;
    m_Elements.assign(widths.begin(), widths.end());
    return true;
}

// ---- CRSS14Line ----

float CRSS14Line::GetWidth(bool useParameter)
{
    // Without a valid encoding a nominal 96 modules stand in: at a module width of 250 that is
    // 24000 plus the quiet zones.
    EncodeCurrentData(false);
    if (m_Elements.size() != 42)
        return QuietWidth(useParameter) + 96.0f * m_fModuleWidth;
    return MeasuredWidth(useParameter, m_Elements, true);
}

std::unique_ptr<CBarcode> CRSS14Line::Clone() const
{
    return qx::rss::CloneOf(*this);
}

std::unique_ptr<CBarcode> CRSS14Line::CopyByClass() const
{
    return qx::rss::CopyOf(*this);
}

void CRSS14Line::Generate(bool useParameter)
{
    if (!StartGeneration(useParameter, false))
        return;
    m_fLeadingLight = -1.0f;
    const std::string digits = Digits13();
    if (!EncodeWidths(digits, false))
        return;
    PlaceCheckDigit(digits);
    float x = LeadingQuietZone(m_fQuietZone, m_fHeight, false);
    x = DrawRow(x, 0.0f, m_fHeight, m_Elements, false, true);
    m_fExtentTop = static_cast<float>(m_iFrameY) + m_fHeight * m_fScale;
    TrailingQuietZone(x, m_fQuietZone, m_fHeight, false);
}

// ---- CRSS14Stacked ----

void CRSS14Stacked::Assign(const CRSS14Stacked& other)
{
    if (&other == this)
        return;
    CRSSBase::Assign(other);
    m_fSeparatorRatio = other.m_fSeparatorRatio;
    AssignComposite(other);
}

float CRSS14Stacked::GetWidth(bool useParameter)
{
    // The linkage flag must match the one Generate passes, because it goes into the encoding and
    // so into the measured widths. The bottom row, elements 21 to 41, is taken as the symbol's
    // width.
    EncodeCurrentData(m_bComposite);
    if (m_Elements.size() != 42)
        return QuietWidth(useParameter) + 50.0f * m_fModuleWidth;
    return MeasuredWidth(useParameter, std::span<const int>(m_Elements).subspan(21, 21), true);
}

float CRSS14Stacked::GetHeight() const
{
    return WithComposite(m_fHeight);
}

std::unique_ptr<CBarcode> CRSS14Stacked::Clone() const
{
    return qx::rss::CloneOf(*this);
}

std::unique_ptr<CBarcode> CRSS14Stacked::CopyByClass() const
{
    return qx::rss::CopyOf(*this);
}

const char* CRSS14Stacked::GetData() const
{
    // The check digit, when shown, stands between the digits and the composite.
    std::string checkDigit;
    if (m_bComposite && m_Composite && GetShowCheckDigit()) {
        const std::string digits = Digits13();
        checkDigit.push_back(ComputeCheckDigit(digits.c_str(), 13));
    }
    const char* shown = DataWithComposite(checkDigit);
    return shown != nullptr ? shown : CBarcode::GetData();
}

int CRSS14Stacked::ExpandRowModules(uint8_t* target, const uint8_t* row, int first, int count, bool firstSet,
                                    bool reversed) const
{
    return ExpandElements(target, row, first, count, firstSet, reversed);
}

float CRSS14Stacked::DrawModuleColumn(float x, float y, const std::vector<const uint8_t*>& rows, int column,
                                      float rowHeight, int strokes, float gap, float module)
{
    return DrawColumnRuns(x, y, rows, column, rowHeight, strokes, gap, module);
}

// Draws what stands above the bars: a separator derived from the top row, then the composite rows.
// `guardEnd` lies two modules right of the row's start, so x0 steps back to that start and the
// composite begins one module in. With modules 250 wide at scale 1 and a row starting at 2000,
// guardEnd is 2500, the separator starts at 2000 and the composite at 2250. A missing text or a
// refused encoding leaves just the separator.
void CRSS14Stacked::DrawCompositePart(float guardEnd, float top)
{
    std::array<int, 64> sep{};
    const std::span<const int> topRow(m_Elements.data(), 21);
    const int count = BuildRowSeparator(topRow, sep, 21, true, false);
    const float lw = Lw();
    const float x0 = guardEnd - 2.0f * m_fModuleWidth * m_fScale;
    DrawSeparator(x0, top + lw / 2.0f, m_fCompositeSeparator - lw / 2.0f, std::span<const int>(sep.data(), count),
                  false, 0, !m_bLinearHidden);
    if (!m_Composite)
        return;
    CompositeRows rows{};
    const int n = EncodeComposite2(*m_Composite, rows);
    if (n <= 0)
        return;
    // rowPtrs point into these buffers, so they must stay allocated until the columns are drawn.
    // `width` keeps the last row's column count and serves for all rows.
    std::vector<std::vector<uint8_t>> modules(static_cast<std::size_t>(n), std::vector<uint8_t>(128, 0));
    std::vector<const uint8_t*> rowPtrs;
    int width = 0;
    for (int r = 0; r < n; ++r) {
        width = ExpandRowModules(modules[static_cast<std::size_t>(r)].data(), rows[static_cast<std::size_t>(r)].data(),
                                 1, 29, !m_bInverse, false);
        rowPtrs.push_back(modules[static_cast<std::size_t>(r)].data());
    }
    const float module = m_fCompositeModuleFactor * m_fModuleWidth;
    int strokes = 1;
    float gap = 0.0f;
    ColumnStrokes(module, strokes, gap);
    const float y = top + m_fCompositeSeparator;
    const float rowHeight = m_fCompositeHeight / static_cast<float>(n);
    float x = guardEnd - m_fModuleWidth * m_fScale;
    // Inverse marking adds a marked column, one composite module wide, on both sides. The first
    // lies left of x, so the data columns stay where they are in normal marking.
    if (m_bInverse) {
        NewSegment(x - module * m_fScale);
        DrawLines(CPointF(x - module * m_fScale, y), strokes, gap, m_fCompositeHeight - lw / 2.0f, true);
    }
    for (int c = 0; c < width; ++c)
        x = DrawModuleColumn(x, y, rowPtrs, c, rowHeight, strokes, gap, module);
    if (m_bInverse) {
        NewSegment(x);
        DrawLines(CPointF(x, y), strokes, gap, m_fCompositeHeight - lw / 2.0f, true);
    }
    m_fExtentTop = static_cast<float>(m_iFrameY) + (y + m_fCompositeHeight) * m_fScale;
}

void CRSS14Stacked::Generate(bool useParameter)
{
    if (!StartGeneration(useParameter, m_bComposite))
        return;
    const std::string digits = Digits13();
    if (!EncodeWidths(digits, m_bComposite))
        return;
    PlaceCheckDigit(digits);
    const bool draw = !m_bLinearHidden;
    const float lw = Lw();
    const float H = m_fHeight;
    // The separator takes its share of the height first and the rest splits 7 to 5. With H 8000,
    // ratio 0.1 and lw 100, sH is 800, bottom 4200 and upper 3000; the strokes then cover 0 to
    // 4150, 4250 to 4950 and 5050 to 7950, so neighbouring bands stay one lw apart.
    const float sH = m_fSeparatorRatio * H;
    const float bottom = 7.0f / 12.0f * (H - sH);
    const float upper = 5.0f / 12.0f * (H - sH);

    // A hidden linear part still runs through the drawing calls with `draw` false, because the
    // positions they return place the trailing quiet zone.
    const float x0 = LeadingQuietZone(m_fQuietZone, H, !draw);
    const std::span<const int> all(m_Elements);
    const float topEnd = DrawRow(x0, bottom + sH + lw / 2.0f, upper - lw, all.subspan(0, 21), false, draw);
    const float topGuardEnd = x0 + 2.0f * m_fModuleWidth * m_fScale;

    std::array<int, 64> sep{};
    RssWidths widths{};
    std::copy(m_Elements.begin(), m_Elements.end(), widths.begin());
    const int count = BuildStackedSeparator(widths, sep);
    const float sepEnd = DrawSeparator(x0, bottom + lw / 2.0f, sH - lw, std::span<const int>(sep.data(), count), false,
                                       8, draw);
    const float bottomEnd = DrawRow(x0, 0.0f, bottom - lw / 2.0f, all.subspan(21, 21), true, draw);

    const float end = std::max({topEnd, sepEnd, bottomEnd});
    if (m_bInverse) {
        // Light area up to the longest row's end.
        if (end - topEnd > 1.0f)
            DrawBar(CPointF(topEnd, bottom + sH + lw / 2.0f), end - topEnd, upper - lw, draw);
        if (end - sepEnd > 1.0f)
            DrawBar(CPointF(sepEnd, bottom + lw / 2.0f), end - sepEnd, sH - lw, draw);
        if (end - bottomEnd > 1.0f)
            DrawBar(CPointF(bottomEnd, 0.0f), end - bottomEnd, bottom - lw / 2.0f, draw);
    }
    // Set before the composite is drawn, because DrawCompositePart raises it to the composite's
    // top.
    m_fExtentTop = static_cast<float>(m_iFrameY) + H * m_fScale;
    if (m_bComposite)
        DrawCompositePart(topGuardEnd, H);
    TrailingQuietZone(end, m_fQuietZone, H, !draw);
}

// ---- CRSS14StackedOmni ----

void CRSS14StackedOmni::Assign(const CRSS14StackedOmni& other)
{
    if (&other == this)
        return;
    CRSSBase::Assign(other);
    m_fSeparatorRatio = other.m_fSeparatorRatio;
}

float CRSS14StackedOmni::GetWidth(bool useParameter)
{
    EncodeCurrentData(false);
    if (m_Elements.size() != 42)
        return QuietWidth(useParameter) + 50.0f * m_fModuleWidth;
    return MeasuredWidth(useParameter, std::span<const int>(m_Elements).subspan(21, 21), true);
}

std::unique_ptr<CBarcode> CRSS14StackedOmni::Clone() const
{
    return qx::rss::CloneOf(*this);
}

std::unique_ptr<CBarcode> CRSS14StackedOmni::CopyByClass() const
{
    return qx::rss::CopyOf(*this);
}

// In inverse marking the last element is handled apart and widened to reach `targetX`. With the
// earlier elements ending at 9800 and a natural end of 10000, a target of 10060 gives a distance
// of 260; a target of 9900 is ignored and 200 is kept, because the element is not shortened. An
// unmarked last element just moves the returned position.
float CRSS14StackedOmni::DrawElementsToEdge(const CPointF& origin, float length, const int* widths, int first,
                                            int count, bool firstMarked, float targetX, bool draw)
{
    if (!m_bInverse || count <= 0)
        return DrawElements(origin, length, widths, first, count, firstMarked, false, draw);
    const float before = DrawElements(origin, length, widths, first, count - 1, firstMarked, false, draw);
    const bool marked = (count - 1) % 2 == 0 ? firstMarked : !firstMarked;
    const float natural = before + SegmentWidth(LayoutModules(widths[first + count - 1], marked == m_bInverse).count,
                                                LayoutModules(widths[first + count - 1], marked == m_bInverse).gap);
    const float distance = std::max(natural, targetX) - before;
    if (!marked)
        return before + distance;
    // The strokes are laid out anew for the final distance, since the natural width's count and
    // gap would not fill a widened element.
    const qx::StrokeLayout layout = qx::LayoutStrokes(distance, m_fLineWidth, m_fPitch);
    DrawLines(CPointF(before, origin.y), layout.count, layout.gap, length, draw);
    return before + distance;
}

// The ratio test is a negated conjunction, so a NaN ratio is refused too, and it returns before a
// generation is started.
void CRSS14StackedOmni::Generate(bool useParameter)
{
    // Three separators of sH each leave no row height from s = 1/3 on.
    if (!(m_fSeparatorRatio > 0.0f && m_fSeparatorRatio * 3.0f < 1.0f))
        return;
    if (!StartGeneration(useParameter, false))
        return;
    const std::string digits = Digits13();
    if (!EncodeWidths(digits, false))
        return;
    PlaceCheckDigit(digits);
    const float lw = Lw();
    const float H = m_fHeight;
    const float sH = m_fSeparatorRatio * H;
    // Two equal rows and three separators fill the height: with H 8000 and ratio 0.1, sH is 800
    // and row 2800, so the bottom row starts at 0, the separators at 2800, 3600 and 4400, and the
    // top row at 5200, before the lw / 2 inset.
    const float row = (H - 3.0f * sH) / 2.0f;
    const std::span<const int> all(m_Elements);

    const float x0 = LeadingQuietZone(m_fQuietZone, H, false);
    const float topEnd = DrawRow(x0, row + 3.0f * sH + lw / 2.0f, std::max(row - lw, 0.0f), all.subspan(0, 21), false,
                                 true);

    std::array<int, 64> upper{};
    std::array<int, 64> lower{};
    const int upperCount = BuildRowSeparator(all.subspan(0, 21), upper, 21, true, false);
    const int lowerCount = BuildRowSeparator(all.subspan(21, 21), lower, 21, false, false);
    std::array<int, 43> middle{};
    // 5 + 41 x 1 + 4 gives 50 modules, the same as the nominal width in GetWidth.
    middle.fill(1);
    middle.front() = 5;
    middle.back() = 4;

    const float sepLength = std::max(sH - lw, 0.0f);
    auto separator = [&](const int* widths, int count, int band) {
        const float y = row + static_cast<float>(band) * sH + lw / 2.0f;
        float x = x0;
        int segments = 0;
        // i stays a multiple of 6 and so even, which gives each chunk the polarity of element 0.
        // The last chunk alone is stretched to the top row's end.
        for (int i = 0; i < count; i += 6, ++segments) {
            const int run = std::min(6, count - i);
            const bool marked = Marked(i % 2 != 0);
            if (i + run >= count)
                x = DrawElementsToEdge(CPointF(x, y), sepLength, widths, i, run, marked, topEnd, true);
            else
                x = DrawElements(CPointF(x, y), sepLength, widths, i, run, marked, false, true);
        }
        // Pads the band to a count of eight, which the 43-element middle band reaches by itself
        // with seven chunks of 6 and one of 1. A band of 21 elements takes four chunks and adds
        // four empty segments, so the count does not vary with the data.
        for (; segments < 8; ++segments)
            NewSegment(x);
        return x;
    };
    const float upperEnd = separator(upper.data(), upperCount, 2);
    const float middleEnd = separator(middle.data(), 43, 1);
    const float lowerEnd = separator(lower.data(), lowerCount, 0);

    const float bottomLength = std::max(row - lw / 2.0f, 0.0f);
    const float bottomEnd = DrawRow(x0, 0.0f, bottomLength, all.subspan(21, 21), true, true);
    const float end = std::max({topEnd, upperEnd, middleEnd, lowerEnd, bottomEnd});
    if (m_bInverse) {
        // Light area up to the longest band's end: with widened light
        // elements the bottom row may outrun the top row and the separators.
        struct Band {
            float end, y, length;
        };
        // Each entry repeats the y and length its band was drawn with above, so both places must
        // change together.
        const Band bands[] = {
            {bottomEnd, 0.0f, bottomLength},
            {lowerEnd, row + lw / 2.0f, sepLength},
            {middleEnd, row + sH + lw / 2.0f, sepLength},
            {upperEnd, row + 2.0f * sH + lw / 2.0f, sepLength},
            {topEnd, row + 3.0f * sH + lw / 2.0f, std::max(row - lw, 0.0f)},
        };
        for (const Band& b : bands)
            if (end - b.end > 1.0f)
                DrawBar(CPointF(b.end, b.y), end - b.end, b.length, true);
    }
    m_fExtentTop = static_cast<float>(m_iFrameY) + H * m_fScale;
    TrailingQuietZone(end, m_fQuietZone, H, false);
}

// Stacked: the separator height (below 0.9 modules, above 0), then the composite.
void CRSS14Stacked::ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return;
    in.Comma();
    in.Number(options.separatorHeight, 0.0f, 0.9f, true);
    ReadComposite(in, options);
}

bool CRSS14Stacked::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return true;
    // The order must match ReadOptions, number first and composite second; && skips the composite
    // once the sink reports failure.
    return out.Number("SeparatorLineHeight") && WriteComposite(out);
}

void CRSS14Stacked::ApplyOptions(const qx::BarcodeOptions& options)
{
    CBarcode::ApplyOptions(options);
    SetSeparatorRatio(options.separatorHeight);
    ApplyComposite(options);
}

void CRSS14StackedOmni::ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return;
    in.Comma();
    in.Number(options.separatorHeight, 0.0f, 0.9f, true);
}

bool CRSS14StackedOmni::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    // A slot other than the tail has nothing to write and counts as success.
    return slot != qx::BarcodeSlot::kTail || out.Number("SeparatorLineHeight");
}

void CRSS14StackedOmni::ApplyOptions(const qx::BarcodeOptions& options)
{
    CBarcode::ApplyOptions(options);
    SetSeparatorRatio(options.separatorHeight);
}

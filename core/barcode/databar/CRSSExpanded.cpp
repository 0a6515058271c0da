/*
 * Lays out and draws the expanded DataBar symbol, in one row or stacked with three separator rows
 * between neighbours. Encoded turns the text into element widths and caches them, and both
 * GetWidth and Generate take them from there. Generate stores the widths, the character count and
 * the row count before it calls PlanRow, which cuts one row out of m_Elements and settles its
 * direction and first colour. Rows and separators are then drawn from the top down, and the
 * trailing quiet zone starts at the longest one's end.
 */
#include "core/barcode/databar/CRSSExpanded.h"

#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/databar/internal/RssCopies.h"

#include <algorithm>
#include <array>
#include <span>

namespace {

constexpr int kExpandedGuard[2] = {1, 1};
// The left guard of a last row drawn forward one module to the right: its
// first (light) element takes the extra module.
constexpr int kShiftedGuard[2] = {2, 1};

}  // namespace

void CRSSExpanded::Assign(const CRSSExpanded& other)
{
    if (&other == this)
        return;
    // The base copies m_Elements; the character and row counts below describe those elements, so
    // they have to be copied with them.
    CRSSBase::Assign(other);
    m_fSeparatorRatio = other.m_fSeparatorRatio;
    m_iSegmentsPerRow = other.m_iSegmentsPerRow;
    m_iCharacters = other.m_iCharacters;
    m_iRows = other.m_iRows;
    m_Encoding = other.m_Encoding;
}

int CRSSExpanded::Segments() const
{
    return std::clamp(m_iSegmentsPerRow, 2, 22);
}

// Four guard modules, 49 for a pair of characters with its finder, and 32 for a single character
// with its finder. Four segments give 4 + 98 = 102 modules, five give 134.
int CRSSExpanded::RowModules(int segmentsPerRow)
{
    return 4 + 49 * (segmentsPerRow / 2) + (segmentsPerRow % 2 != 0 ? 32 : 0);
}

// Only the last row can be short: 10 characters at 4 per row make rows of 4, 4 and 2. The counts
// are those of the last generation.
int CRSSExpanded::GetRowCharacters(int row) const
{
    if (row < 0 || row >= m_iRows)
        return 0;
    const int g = Segments();
    return std::min(g, m_iCharacters - row * g);
}

// The result points into m_Encoding and is overwritten by the next encoding. Text and segment
// count are the cache key, since both go into the encoder.
const RssExpandedWidths* CRSSExpanded::Encoded()
{
    const char* text = GetDataText();
    if (text == nullptr || !CheckData(true))
        return nullptr;
    const int g = Segments();
    if (!m_Encoding.valid || m_Encoding.segments != g || m_Encoding.text != text) {
        // Set before the result is known, so a failed encoding is cached as well and the same text
        // is not encoded again on each call.
        m_Encoding.valid = true;
        m_Encoding.text = text;
        m_Encoding.segments = g;
        m_Encoding.characters = EncodeRssExpanded(m_Encoding.text, m_Encoding.widths, false, g);
    }
    return m_Encoding.characters > 0 ? &m_Encoding.widths : nullptr;
}

float CRSSExpanded::GetWidth(bool useParameter)
{
    // The width of the current data, so that the frame and the stroke layout
    // always fit the symbol that is drawn: the whole pair sequence as one row.
    if (const RssExpandedWidths* widths = Encoded()) {
        std::array<int, kStoredElements> all{};
        // Unused places stay 0 and add nothing to the measured width.
        std::copy(widths->begin(), widths->end(), all.begin());
        return MeasuredWidth(useParameter, all, true);
    }
    // Without an encoding, the elements of the last generation are measured; if there are none,
    // the width is estimated from the module count of one row.
    if (m_Elements.size() != static_cast<std::size_t>(kStoredElements)) {
        const int g = m_iCharacters > 0 ? std::min(Segments(), m_iCharacters) : Segments();
        return QuietWidth(useParameter) + static_cast<float>(RowModules(g)) * m_fModuleWidth;
    }
    return MeasuredWidth(useParameter, m_Elements, true);
}

// Null and empty text pass, so callers that need a text must test for null themselves, as Encoded
// does. A negative search result means that nothing was found.
bool CRSSExpanded::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    if (text == nullptr || *text == '\0')
        return true;
    const std::string_view data(text);
    return FindIllegalCharacter(data) < 0 && FindSymbolSeparator(data) < 0;
}

std::unique_ptr<CBarcode> CRSSExpanded::Clone() const
{
    return qx::rss::CloneOf(*this);
}

std::unique_ptr<CBarcode> CRSSExpanded::CopyByClass() const
{
    return qx::rss::CopyOf(*this);
}

// Needs m_Elements, m_iCharacters and m_iRows of the same generation. With an odd segment count a
// row can begin with a right character, for example k = 5 at 5 per row.
CRSSExpanded::RowPlan CRSSExpanded::PlanRow(int row) const
{
    RowPlan plan;
    const int g = Segments();
    const int first = row * g;
    const int count = GetRowCharacters(row);
    for (int k = first; k < first + count; ++k) {
        // A pair: left character and finder (13 elements), right character (8).
        const int base = (k / 2) * kRssPairElements + (k % 2 == 0 ? 0 : 13);
        const int n = k % 2 == 0 ? 13 : 8;
        plan.elements.insert(plan.elements.end(), m_Elements.begin() + base, m_Elements.begin() + base + n);
    }
    if (m_iRows < 2)
        return plan;
    // ISO/IEC 24724: with an even number of pairs per row the even-numbered
    // rows read right to left, except a last row with an odd number of
    // finders, which is read left to right one module further right.
    const bool evenRow = (row + 1) % 2 == 0;
    const bool evenPairs = g % 2 == 0 && (g / 2) % 2 == 0;
    const int finders = (count + 1) / 2;
    // With 6 characters at 4 per row, the second row is the last and holds 2 characters, so one
    // finder: it is shifted, not reversed, and starts light. With 8 characters it has two finders
    // and is reversed, starting dark.
    plan.shifted = row == m_iRows - 1 && evenRow && evenPairs && finders % 2 != 0;
    plan.reversed = evenRow && evenPairs && !plan.shifted;
    plan.firstDark = evenRow && !plan.shifted;
    if (plan.reversed)
        std::reverse(plan.elements.begin(), plan.elements.end());
    return plan;
}

void CRSSExpanded::Generate(bool useParameter)
{
    if (!StartGeneration(useParameter, false))
        return;
    const RssExpandedWidths* encoded = Encoded();
    if (encoded == nullptr)
        return;
    const RssExpandedWidths& widths = *encoded;
    const int g = Segments();
    const int characters = m_Encoding.characters;
    // Rounds up: 10 characters at 4 per row give 13 / 4 = 3 rows.
    const int rows = (characters + g - 1) / g;
    // Stacked rows need a separator ratio below 1, or they have no height.
    if (rows > 1 && !(m_fSeparatorRatio > 0.0f && m_fSeparatorRatio < 1.0f))
        return;
    // Replaced only after the checks above, so a refused symbol keeps the elements and counts of
    // the last one drawn.
    m_Elements.assign(static_cast<std::size_t>(kStoredElements), 0);
    std::copy(widths.begin(), widths.end(), m_Elements.begin());
    m_iCharacters = characters;
    m_iRows = rows;

    const float lw = Lw();
    const float H = m_fHeight;
    const float sH = rows > 1 ? m_fSeparatorRatio * H : 0.0f;
    // The separators take their share of H first. For H = 9000, a ratio of 0.3 and three rows, sH
    // is 2700, a row 2100 and each of the six separator rows 450: 6300 + 2700 = 9000.
    const float rowHeight = (H - sH) / static_cast<float>(rows);
    const float sepHeight = rows > 1 ? sH / (3.0f * static_cast<float>(rows - 1)) : 0.0f;

    const float x0 = LeadingQuietZone(m_fQuietZone, H, false);
    struct Band {
        float end, y, length;
    };
    // Collects where each row and separator ends, for the fill in inverse marking and the trailing
    // quiet zone.
    std::vector<Band> bands;
    auto drawRow = [&](const RowPlan& plan, float y, float length) {
        float x = DrawElements(CPointF(x0, y), length, plan.shifted ? kShiftedGuard : kExpandedGuard, 0, 2,
                               Marked(plan.firstDark), false, true);
        const int n = static_cast<int>(plan.elements.size());
        for (int i = 0; i < n; i += 6)
            x = DrawElements(CPointF(x, y), length, plan.elements.data(), i, std::min(6, n - i),
                             Marked(plan.firstDark == (i % 2 == 0)), false, true);
        const bool rightDark = n % 2 == 0 ? plan.firstDark : !plan.firstDark;
        x = DrawElements(CPointF(x, y), length, kExpandedGuard, 0, 2, Marked(rightDark), false, true);
        bands.push_back({x, y, length});
    };
    auto drawSeparator = [&](std::span<const int> elements, float y, float length) {
        bands.push_back({DrawSeparator(x0, y, length, elements, false, 0, true), y, length});
    };
    auto rowSeparator = [&](const RowPlan& plan, float bandBottom) {
        std::array<int, 1024> sep{};
        const int n = BuildRowSeparator(plan.elements, sep, static_cast<int>(plan.elements.size()),
                                        !plan.firstDark, plan.reversed);
        if (n <= 0)
            return;
        // Widens the first light element just as kShiftedGuard does, so the separator stays in
        // line with its shifted row.
        if (plan.shifted)
            sep[0] += 1;
        drawSeparator(std::span<const int>(sep.data(), static_cast<std::size_t>(n)), bandBottom + lw / 2.0f,
                      std::max(sepHeight - lw, 0.0f));
    };

    // The middle separator spans a full row: 5 light modules, alternating
    // single modules, then 4 or 5 light modules.
    const int modules = RowModules(g);
    // The choice of 4 or 5 makes the element count odd, so the pattern starts and ends light. For
    // 102 modules: 5, then 93 single modules, then 4, which is 95 elements.
    const int last = modules % 2 != 0 ? 5 : 4;
    std::vector<int> middle(static_cast<std::size_t>(std::max(modules - 5 - last, 0) + 2), 1);
    middle.front() = 5;
    middle.back() = last;

    RowPlan above;
    for (int r = 0; r < rows; ++r) {
        const RowPlan plan = PlanRow(r);
        const float top = H - static_cast<float>(r) * (rowHeight + 3.0f * sepHeight);
        if (r > 0) {
            // Between this row and the one above: the upper row's separator,
            // the middle separator and this row's separator, top down.
            const float gapTop = top + 3.0f * sepHeight;
            // With the numbers above, the second row has its top at 5550 and gapTop is 6900, the
            // lower edge of the first row. The three separators start at 6450, 6000 and 5550.
            rowSeparator(above, gapTop - sepHeight);
            drawSeparator(middle, gapTop - 2.0f * sepHeight + lw / 2.0f, std::max(sepHeight - lw, 0.0f));
            rowSeparator(plan, gapTop - 3.0f * sepHeight);
        }
        // Strokes start half a line width inside the band and are one line width shorter, so their
        // thickness stays within the row. A band thinner than a line gives length 0.
        drawRow(plan, top - rowHeight + lw / 2.0f, std::max(rowHeight - lw, 0.0f));
        above = plan;
    }

    float end = x0;
    for (const Band& b : bands)
        end = std::max(end, b.end);
    if (m_bInverse) {
        // Light area up to the longest row's end.
        for (const Band& b : bands)
            if (end - b.end > 1.0f)
                DrawBar(CPointF(b.end, b.y), end - b.end, b.length, true);
    }
    m_fExtentTop = static_cast<float>(m_iFrameY) + H * m_fScale;
    TrailingQuietZone(end, m_fQuietZone, H, false);
}

// The separator height, then the segments per row (2 to 22).
void CRSSExpanded::ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return;
    in.Comma();
    in.Number(options.separatorHeight, 0.0f, 0.9f, true);
    in.Comma();
    // Number works on a float, so the whole number goes through a local; the cast back drops any
    // fraction.
    auto segments = static_cast<float>(options.segmentNumber);
    in.Number(segments, 2.0f, 22.0f);
    options.segmentNumber = static_cast<int>(segments);
}

bool CRSSExpanded::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    // Having nothing to write in another slot counts as success. In the tail slot the order
    // matches ReadOptions, and a failed first write skips the second.
    if (slot != qx::BarcodeSlot::kTail)
        return true;
    return out.Number("SeparatorLineHeight") && out.Whole("SegmentNumber");
}

void CRSSExpanded::ApplyOptions(const qx::BarcodeOptions& options)
{
    CBarcode::ApplyOptions(options);
    SetSeparatorRatio(options.separatorHeight);
    SetSegmentsPerRow(options.segmentNumber);
}

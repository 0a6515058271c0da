/*
 * Turns a GS1 DataBar Limited number and its optional composite text into drawn strokes, and
 * measures, checks, reads and writes the same symbol. Generate encodes 13 digits into 42 element
 * widths and draws guard, data and guard while recording stroke count and gap of the row's
 * elements. The separator band is then drawn from those records, so the row has to be run through
 * first, even when it is hidden. The composite is encoded separately, expanded into modules and
 * drawn column by column above the band.
 */
#include "core/barcode/databar/CRSSLimited.h"

#include "core/barcode/databar/RssEncoders.h"
#include "core/barcode/databar/internal/RssCopies.h"
#include "core/persist/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

namespace {

constexpr int kGuard[2] = {1, 1};
constexpr long long kMaxLimitedValue = 1999999999999LL;

}  // namespace

void CRSSLimited::Assign(const CRSSLimited& other)
{
    if (&other == this)
        return;
    CRSSBase::Assign(other);
    AssignComposite(other);
    m_bSeparateQuietZones = other.m_bSeparateQuietZones;
}

float CRSSLimited::GetWidth(bool useParameter)
{
    // Measured from the data as it is now, never from the symbol drawn last.
    RssWidths widths{};
    // A text that fails the check or the encoder leaves m_Elements empty, which selects the fixed
    // 74-module width below instead of a measured one.
    if (GetDataText() != nullptr && CheckData(true) && EncodeRssLimited(Digits13(), widths, m_bComposite) != 0)
        m_Elements.assign(widths.begin(), widths.end());
    else
        m_Elements.clear();
    if (m_Elements.size() != 42)
        return QuietWidth(useParameter) + 74.0f * m_fModuleWidth;
    return MeasuredWidth(useParameter, m_Elements, true);
}

float CRSSLimited::GetHeight() const
{
    // The separator and composite heights count only when the vertical extent is at least the
    // horizontal one; equal extents take that path too.
    if (std::abs(m_fExtentTop - m_fExtentBottom) < std::abs(m_fExtentRight - m_fExtentLeft))
        return m_fHeight;
    return WithComposite(m_fHeight);
}

// An empty text passes with value 0, a null one fails. Fourteen digits pass only with a leading
// zero: 01999999999999 is accepted, 10000000000000 is too large.
bool CRSSLimited::CheckData(bool /*flag*/) const
{
    const char* text = GetDataText();
    if (text == nullptr)
        return false;
    const std::size_t n = std::strlen(text);
    // The length limit also keeps the sum below far inside the range of long long.
    if (n > 14)
        return false;
    long long value = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    // The length of the composite text is checked even while the composite is switched off.
    if (m_Composite && m_Composite->size() > kMaxCompositeText)
        return false;
    return value <= kMaxLimitedValue;
}

std::unique_ptr<CBarcode> CRSSLimited::Clone() const
{
    return qx::rss::CloneOf(*this);
}

std::unique_ptr<CBarcode> CRSSLimited::CopyByClass() const
{
    return qx::rss::CopyOf(*this);
}

const char* CRSSLimited::GetData() const
{
    // The joined text lives in a string of this object, so the pointer holds only until that
    // string is built again. Null means the composite is off or a text is missing, and the base's
    // data is returned.
    const char* shown = DataWithComposite(std::string());
    return shown != nullptr ? shown : CBarcode::GetData();
}

// DrawComposite adds the result to its write position, so an override must return the number of
// modules it wrote.
int CRSSLimited::ExpandRowModules(uint8_t* target, const uint8_t* row, int first, int count, bool firstSet,
                                  bool reversed) const
{
    return ExpandElements(target, row, first, count, firstSet, reversed);
}

float CRSSLimited::DrawModuleColumn(float x, float y, const std::vector<const uint8_t*>& rows, int column,
                                    float rowHeight, int strokes, float gap, float module)
{
    return DrawColumnRuns(x, y, rows, column, rowHeight, strokes, gap, module);
}

float CRSSLimited::DrawRecordedElements(const CPointF& origin, float length, const int* widths, int first, int count,
                                        bool firstMarked, bool record, bool draw)
{
    NewSegment(origin.x);
    float x = origin.x;
    bool marked = firstMarked;
    for (int i = 0; i < count; ++i) {
        ElementStrokes used;
        x = DrawOneElement(CPointF(x, origin.y), length, widths[first + i], marked, draw, &used);
        // Recording does not depend on `draw`, so a hidden row still fills the tables for the
        // separator band. The bound stops writes past the 46 entries.
        if (record && m_iRecorded < kRowElements) {
            const auto at = static_cast<std::size_t>(m_iRecorded++);
            m_RecordedStrokes[at] = marked ? used.count : -used.count;
            m_RecordedGaps[at] = used.gap;
        }
        marked = !marked;
    }
    return x;
}

void CRSSLimited::DrawSeparatorBand(float x, float y, float length)
{
    // The guards and their neighbours stay light; elsewhere the band is dark
    // where the row is light, in either marking.
    for (int e = 0; e < m_iRecorded; ++e) {
        // New segments start at elements 0, 2, 8, 14 and so on up to 44, the same places where
        // Generate starts them in the row, so the band stays aligned with it.
        if (e == 0 || (e >= 2 && (e - 2) % 6 == 0))
            NewSegment(x);
        const auto at = static_cast<std::size_t>(e);
        const int n = std::abs(m_RecordedStrokes[at]);
        // Elements 0 to 3 and 43 to 45 are the edges. Light means skipped in normal marking and
        // marked in inverse marking.
        const bool edge = e < 4 || e >= kRowElements - 3;
        const bool marked = edge ? m_bInverse : m_RecordedStrokes[at] < 0;
        if (marked)
            x = DrawLines(CPointF(x, y), n, m_RecordedGaps[at], length, true);
        else
            x += SegmentWidth(n, m_RecordedGaps[at]);
    }
}

void CRSSLimited::DrawComposite(float endX, float module)
{
    const float H = m_fHeight;
    // This top holds for a symbol without a drawable composite; the last line replaces it once the
    // rows are drawn.
    m_fExtentTop = static_cast<float>(m_iFrameY) + (m_fCompositeSeparator + H) * m_fScale;
    if (!m_Composite)
        return;
    CompositeRows rows{};
    const int n = EncodeComposite3(*m_Composite, rows);
    if (n <= 0 || n > kCompositeMaxRows)
        return;
    // CC-A rows (at most 8) have 39 elements, CC-B rows 45; the groups are
    // row address, codewords, row address and the stop element.
    static constexpr int kSmall[] = {8, 6, 8, 8, 6, 1};
    static constexpr int kLarge[] = {6, 8, 6, 8, 8, 6, 1};
    const bool small = n <= 8;
    const int elements = small ? 39 : 45;
    std::vector<std::vector<uint8_t>> modules(static_cast<std::size_t>(n), std::vector<uint8_t>(128, 0));
    std::vector<const uint8_t*> rowPtrs;
    int columns = 0;
    int total = 0;
    for (int r = 0; r < n; ++r) {
        const uint8_t* row = rows[static_cast<std::size_t>(r)].data();
        uint8_t* target = modules[static_cast<std::size_t>(r)].data();
        int at = 0;
        // Element 0 and the last element of the encoded row are not drawn: the small groups cover
        // elements 1 to 37 of 39, the large ones 1 to 43 of 45.
        int element = 1;
        bool set = !m_bInverse;
        for (const int group : small ? std::span<const int>(kSmall) : std::span<const int>(kLarge)) {
            at += ExpandRowModules(target + at, row, element, group, set, false);
            // An even group ends on the opposite colour, so the next one starts like it did; only
            // an odd group changes the starting colour.
            if (group % 2 != 0)
                set = !set;
            element += group;
        }
        columns = at;
        rowPtrs.push_back(target);
        // The first row's module total stands for all rows, which are equally wide.
        if (r == 0)
            for (int e = 0; e < elements; ++e)
                total += row[e];
    }
    const float lw = Lw();
    int strokes = 1;
    float gap = 0.0f;
    ColumnStrokes(m_fModuleWidth, strokes, gap);
    const float y = H + m_fCompositeSeparator + lw;
    // With a composite height of 2000, 8 rows and lw = 50 each row gets (2000 - 200) / 8 = 225.
    // Rows never go below 100, so many rows can exceed the height that was set.
    const float rowHeight =
        std::max(100.0f, (m_fCompositeHeight - static_cast<float>(n) * lw / 2.0f) / static_cast<float>(n));
    // `total` includes the two undrawn elements of one module each. Drawing total - 2 modules from
    // here ends one module to the right of endX.
    float x = endX - static_cast<float>(total - 3) * module;
    const float marginLength = std::max(m_fCompositeHeight - static_cast<float>(n) * lw / 2.0f, 0.0f);
    const float margin = m_fCompositeModuleFactor * m_fModuleWidth;
    int marginStrokes = 1;
    float marginGap = 0.0f;
    ColumnStrokes(margin, marginStrokes, marginGap);
    // In inverse marking the light surroundings are what gets marked, so the margins on both sides
    // must be drawn as strokes.
    if (m_bInverse) {
        NewSegment(x - margin * m_fScale);
        DrawLines(CPointF(x - margin * m_fScale, y), marginStrokes, marginGap, marginLength, true);
    }
    for (int c = 0; c < columns; ++c)
        x = DrawModuleColumn(x, y, rowPtrs, c, rowHeight, strokes, gap, m_fModuleWidth);
    if (m_bInverse) {
        NewSegment(x);
        DrawLines(CPointF(x, y), marginStrokes, marginGap, marginLength, true);
    }
    // Uses the row height actually drawn, which can differ from the configured composite height.
    m_fExtentTop = static_cast<float>(m_iFrameY) + (y + static_cast<float>(n) * rowHeight) * m_fScale;
}

void CRSSLimited::Generate(bool useParameter)
{
    if (!StartGeneration(useParameter, m_bComposite))
        return;
    const std::string digits = Digits13();
    RssWidths widths{};
    if (EncodeRssLimited(digits, widths, m_bComposite) == 0)
        return;
    m_Elements.assign(widths.begin(), widths.end());
    PlaceCheckDigit(digits);

    const bool draw = !m_bLinearHidden;
    const float lw = Lw();
    const float H = m_fHeight;
    const float length = std::max(H - lw, 0.0f);
    // With separate zones and Q = 10 the lead is 9 modules; the light first guard element supplies
    // the tenth.
    const float lead = m_bSeparateQuietZones ? m_fQuietZone - 1.0f : m_fQuietZone;
    const float trail = m_bSeparateQuietZones ? m_fExtra : m_fQuietZone;

    // Without this reset the tables would count as full after one generation and the band would
    // follow the old row.
    m_iRecorded = 0;
    const float x0 = LeadingQuietZone(lead, length, !draw);
    // Light guard element first; the 42 elements start light too.
    float x = DrawRecordedElements(CPointF(x0, 0.0f), length, kGuard, 0, 2, Marked(false), true, draw);
    // Seven segments of six elements; six is even, so each one starts light again.
    for (int i = 0; i < 42; i += 6)
        x = DrawRecordedElements(CPointF(x, 0.0f), length, m_Elements.data(), i, 6, Marked(false), true, draw);
    const float dataEnd = x;
    x = DrawRecordedElements(CPointF(x, 0.0f), length, kGuard, 0, 2, Marked(false), true, draw);
    m_fExtentTop = static_cast<float>(m_iFrameY) + H * m_fScale;
    if (m_bComposite) {
        // The band starts lw / 16 below the upper end of the row's strokes and is lw / 8 longer
        // than the separator, so it overlaps by lw / 16 at both ends.
        DrawSeparatorBand(x0, H - lw - lw / 16.0f, m_fCompositeSeparator + lw / 8.0f);
        DrawComposite(dataEnd, m_fModuleWidth * m_fScale);
    }
    TrailingQuietZone(x, trail, length, !draw);
}

// The composite, then the right quiet zone's switch and width (modules).
void CRSSLimited::ReadOptions(qx::BarcodeSlot slot, qx::IBarcodeArgs& in, qx::BarcodeOptions& options) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return;
    ReadComposite(in, options);
    // When the layer reference follows directly, the right quiet zone options stay as they were
    // passed in.
    if (!in.CommaBeforeLayer())
        return;
    in.OnOff(options.rightQuietZoneOn);
    if (options.rightQuietZoneOn) {
        in.Comma();
        in.Number(options.rightQuietZone);
    }
}

// A right quiet zone of 0 is none; others are kept within 5 to 20.
bool CRSSLimited::WriteOptions(qx::BarcodeSlot slot, qx::IBarcodeTextSink& out) const
{
    if (slot != qx::BarcodeSlot::kTail)
        return true;
    if (!WriteComposite(out))
        return false;
    float value = 0.0f;
    // A missing value is written as off, just like 0.
    if (!out.NumberValue("QuietZoneRight", value) || value == 0.0f) {
        out.Append(",off");
        return true;
    }
    // A value in range keeps its own text; 25 is replaced by 20, and 3 or a negative value by 5.
    std::string text = out.Text("QuietZoneRight");
    if (value > 20.0f)
        text = qx::FormatFixed(20.0, 4);
    else if (value < 5.0f)
        text = qx::FormatFixed(5.0, 4);
    out.Append(",on," + text);
    return true;
}

void CRSSLimited::ApplyOptions(const qx::BarcodeOptions& options)
{
    // The base goes first because ApplyComposite multiplies module counts by the current module
    // width.
    CBarcode::ApplyOptions(options);
    ApplyComposite(options);
    // The right quiet zone (modules) is the trailing one.
    SetSeparateQuietZones(options.rightQuietZoneOn);
    if (options.rightQuietZoneOn)
        SetExtraElement(options.rightQuietZone);
}

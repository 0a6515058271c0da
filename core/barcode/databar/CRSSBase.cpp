/*
 * Turns runs of element widths, counted in modules, into segments of marking strokes, and measures
 * such runs for the symbol width. A generation begins with StartGeneration, takes its first x from
 * LeadingQuietZone and hands the x returned by one drawing call to the next; rows and separators
 * both go through DrawElements to DrawOneElement. TrailingQuietZone has to come last, because it
 * sets the right and bottom extent and trims the segments. Drawing can also settle
 * m_fLeadingLight, which GetQuietZones adds on the left. Composite rows go another way: they are
 * expanded to one byte per module and drawn column by column.
 */
#include "core/barcode/databar/CRSSBase.h"

#include "core/graphics/paths/CLinePath.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <cmath>

CRSSBase::CRSSBase(const char* text) : LinearBarcode(text) {}

CRSSBase::CRSSBase(const CRSSBase& other)
    : LinearBarcode(other), m_Elements(other.m_Elements), m_fLeadingLight(other.m_fLeadingLight)
{
}

CRSSBase::~CRSSBase() = default;

void CRSSBase::Assign(const CRSSBase& other)
{
    if (&other == this)
        return;
    CBarcode::Assign(other);
    m_Elements = other.m_Elements;
    m_fLeadingLight = other.m_fLeadingLight;
}

void CRSSBase::SetPaths(std::unique_ptr<STLpIntVector> list)
{
    CBarcodeTextExt::SetPaths(std::move(list));
    if (m_pTextPath == nullptr || !GetShowCheckDigit() || !m_bCheckDigit)
        return;
    // The list was moved away above, so its records are read back through GetPaths; an empty list
    // has no last record to hand on.
    STLpIntVector* combined = GetPaths();
    if (combined == nullptr || combined->Count() == 0)
        return;
    // The check-digit glyph record is the last one; the text path draws it.
    m_pTextPath->AddPath(combined->GetPtrAt<PPath>(combined->Count() - 1));
}

int CRSSBase::ComputeFrame()
{
    const float above = std::max(HeightAboveBars(), 0.0f);
    if (above <= 0.0f || m_fHeight <= 0.0f)
        return CBarcode::ComputeFrame();
    const float width = GetWidth(true);
    const float total = m_fHeight + above;
    // k is frame units per µm, fitted to the longer side of the whole symbol. With a width of
    // 30000, H = 10000 and 5000 above, the total is 15000, so the width decides and k is
    // kFrameSize / 30000; the frame height then covers H alone, a third of kFrameSize.
    const float k = width / total > 1.0f ? static_cast<float>(kFrameSize) / width
                                         : static_cast<float>(kFrameSize) / total;
    const int totalUnits = static_cast<int>(total * k);
    m_iFrameHeight = std::max(1, static_cast<int>(m_fHeight * k));
    m_iFrameWidth = std::min(kFrameSize, static_cast<int>(width * k));
    m_iFrameX = -(m_iFrameWidth >> 1) - (m_iFrameWidth == kFrameSize ? 1 : 0);
    // The offset comes from the whole height, not from the frame height: in the example above
    // totalUnits is half of kFrameSize, so the bars start a quarter of kFrameSize below zero and
    // the composite has its room above them. A side that fills the frame moves one more unit.
    m_iFrameY = -(totalUnits >> 1) - (totalUnits >= kFrameSize ? 1 : 0);
    return width > total ? m_iFrameHeight : m_iFrameWidth;
}

void CRSSBase::GetQuietZones(float& left, float& right) const
{
    left = m_fQuietZone * m_fModuleWidth + m_fLeadingLight;
    right = m_fQuietZone * m_fModuleWidth;
}

// "12" is padded to eleven zeros, 1 and 2; the 1 has weight 1 and the 2 weight 3, so the sum is 7
// and the result '3'. Characters other than digits count as 0.
char CRSSBase::ComputeCheckDigit(const char* digits, int length)
{
    // Keeps the copy inside the 13-character buffer; of a longer text only the first 13 characters
    // count.
    length = std::clamp(length, 0, 13);
    char padded[13];
    std::fill(padded, padded + 13, '0');
    if (digits != nullptr)
        std::copy(digits, digits + length, padded + (13 - length));
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        const int d = padded[i] >= '0' && padded[i] <= '9' ? padded[i] - '0' : 0;
        sum += d * (i % 2 == 0 ? 3 : 1);
    }
    // The outer % 10 turns the 10 of a sum that is already a multiple of ten into '0'.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

CRSSBase::ElementStrokes CRSSBase::LayoutModules(int modules, bool light) const
{
    ElementStrokes e;
    float w = m_fModuleWidth * static_cast<float>(modules);
    if (light)
        w *= m_fSpaceFactor;
    e.width = w;
    const qx::StrokeLayout layout = LayoutElement(w);
    e.count = layout.count;
    e.gap = layout.gap;
    return e;
}

float CRSSBase::DrawOneElement(const CPointF& origin, float length, int modules, bool marked, bool draw,
                               ElementStrokes* used)
{
    // Inverts Marked(): strokes stand for dark elements in normal marking and for light ones in
    // inverse marking. Only light elements are scaled by the space factor.
    const bool light = marked == m_bInverse;
    const ElementStrokes e = LayoutModules(modules, light);
    if (used != nullptr)
        *used = e;
    float x = origin.x;
    if (marked) {
        x = DrawLines(origin, e.count, e.gap, length, draw);
    } else {
        x += SegmentWidth(e.count, e.gap);
        // -1 means not settled yet. The first element decides: an unmarked one stores its width, a
        // marked one makes the value 0 below, so later elements leave it alone.
        if (m_fLeadingLight == -1.0f)
            m_fLeadingLight = e.width;
    }
    if (m_fLeadingLight == -1.0f)
        m_fLeadingLight = 0.0f;
    return x;
}

float CRSSBase::DrawElements(const CPointF& origin, float length, const int* widths, int first, int count,
                             bool firstMarked, bool reversed, bool draw)
{
    NewSegment(origin.x);
    float x = origin.x;
    bool marked = firstMarked;
    for (int i = 0; i < count; ++i) {
        // Backwards, first = 6 and count = 3 give the elements 8, 7, 6; firstMarked still belongs
        // to the element drawn first, here 8.
        const int index = reversed ? first + count - 1 - i : first + i;
        x = DrawOneElement(CPointF(x, origin.y), length, widths[index], marked, draw);
        marked = !marked;
    }
    return x;
}

bool CRSSBase::StartGeneration(bool useParameter, bool composite)
{
    if (GetDataText() == nullptr || !CheckData(true))
        return false;
    // Counters and extent are reset only after the data check, so refused data leave them as they
    // were.
    m_iSegmentCounter = 0;
    ResetTextCounter();
    if (composite)
        m_fSpaceFactor = 1.0f;
    PrepareGeneration(useParameter);
    ResetExtent();
    return true;
}

std::string CRSSBase::Digits13() const
{
    std::string data = GetDataText() != nullptr ? std::string(GetDataText()) : std::string();
    if (data.size() > 13)
        data.resize(13);
    // The cut to 13 above keeps this subtraction from going below zero. Null data give 13 zeros.
    return std::string(13 - data.size(), '0') + data;
}

void CRSSBase::PlaceCheckDigit(const std::string& digits)
{
    if (!GetShowCheckDigit() || m_pTextPath == nullptr || GetFont() == nullptr)
        return;
    // Reads 13 characters, so `digits` must hold that many, as the result of Digits13 does.
    AddCheckDigitGlyph(ComputeCheckDigit(digits.c_str(), 13), m_iDataLength);
}

// Returns the x at which the bars start. A hidden zone in inverse marking still opens its segment
// and advances x, so the rest of the symbol keeps its place.
float CRSSBase::LeadingQuietZone(float modules, float length, bool hidden)
{
    const qx::StrokeLayout quiet = LayoutElement(std::max(modules, 0.0f) * m_fModuleWidth);
    if (m_bInverse && quiet.count > 0) {
        NewSegment(0.0f);
        m_fExtentLeft = (m_fPitch * 0.5f) * m_fScale + static_cast<float>(m_iFrameX);
        return DrawLines(CPointF(0.0f, 0.0f), quiet.count, quiet.gap, length, !hidden);
    }
    m_fExtentLeft = static_cast<float>(m_iFrameX);
    return quiet.count > 0 ? SegmentWidth(quiet.count, quiet.gap) : 0.0f;
}

void CRSSBase::TrailingQuietZone(float x, float modules, float length, bool hidden)
{
    const qx::StrokeLayout quiet = LayoutElement(std::max(modules, 0.0f) * m_fModuleWidth);
    if (m_bInverse && quiet.count > 0) {
        NewSegment(x);
        x = DrawLines(CPointF(x, 0.0f), quiet.count, quiet.gap, length, !hidden);
    } else if (quiet.count > 0) {
        x += SegmentWidth(quiet.count, quiet.gap);
    }
    m_fExtentRight = x + static_cast<float>(m_iFrameX);
    m_fExtentBottom = static_cast<float>(m_iFrameY);
    TrimSegments();
}

float CRSSBase::DrawRow(float x, float y, float length, std::span<const int> widths, bool firstDark, bool draw)
{
    static constexpr int kGuard[2] = {1, 1};
    const int n = static_cast<int>(widths.size());
    x = DrawElements(CPointF(x, y), length, kGuard, 0, 2, Marked(firstDark), false, draw);
    // Six is even, so each run starts in the colour of the first element. The right guard carries
    // on the alternation: 21 elements make runs of 6, 6, 6 and 3, and the odd count starts that
    // guard in the opposite colour.
    for (int i = 0; i < n; i += 6)
        x = DrawElements(CPointF(x, y), length, widths.data(), i, std::min(6, n - i), Marked(firstDark == (i % 2 == 0)),
                         false, draw);
    const bool rightDark = n % 2 == 0 ? firstDark : !firstDark;
    return DrawElements(CPointF(x, y), length, kGuard, 0, 2, Marked(rightDark), false, draw);
}

// Draws no guards. With 15 elements and minSegments = 5, three segments carry elements and two
// stay empty; more runs than minSegments are all drawn.
float CRSSBase::DrawSeparator(float x, float y, float length, std::span<const int> widths, bool firstDark,
                              int minSegments, bool draw)
{
    const int n = static_cast<int>(widths.size());
    int segments = 0;
    for (int i = 0; i < n; i += 6, ++segments)
        x = DrawElements(CPointF(x, y), length, widths.data(), i, std::min(6, n - i), Marked(firstDark == (i % 2 == 0)),
                         false, draw);
    // A fixed segment count whatever the data.
    for (; segments < minSegments; ++segments)
        NewSegment(x);
    return x;
}

float CRSSBase::QuietWidth(bool useParameter) const
{
    float p = kDefaultLineWidth;
    if (useParameter) {
        const float lw = GetParameterLineWidth();
        if (lw > 0.0f)
            p = lw;
    }
    const float m = p * m_fOverlap;
    return std::max(m_fQuietZone * m_fModuleWidth, m);
}

float CRSSBase::MeasuredWidth(bool useParameter, std::span<const int> elements, bool firstLight) const
{
    float p = kDefaultLineWidth;
    if (useParameter) {
        const float lw = GetParameterLineWidth();
        if (lw > 0.0f)
            p = lw;
    }
    const float m = p * m_fOverlap;
    // Neither module width may fall below m, the width one line takes up. The two dark and two
    // light modules added next are the guards on both sides.
    const float b = std::max(m_fModuleWidth, m);
    const float l = std::max(m_fModuleWidth * m_fSpaceFactor, m);
    float width = QuietWidth(useParameter) + 2.0f * b + 2.0f * l;
    bool light = firstLight;
    for (int modules : elements) {
        width += static_cast<float>(modules) * (light ? l : b);
        light = !light;
    }
    return width;
}

// Widths 2, 1, 3 with firstSet give 1 1 0 1 1 1 and return 6; reversed they give 1 1 1 0 1 1.
// `target` must have room for the sum of the widths.
int CRSSBase::ExpandElements(uint8_t* target, const uint8_t* row, int first, int count, bool firstSet, bool reversed)
{
    int modules = 0;
    bool set = firstSet;
    for (int i = 0; i < count; ++i) {
        const int index = reversed ? first + count - 1 - i : first + i;
        for (int m = 0; m < row[index]; ++m)
            target[modules++] = set ? 1 : 0;
        set = !set;
    }
    return modules;
}

float CRSSBase::DrawColumnRuns(float x, float y, const std::vector<const uint8_t*>& rows, int column,
                               float rowHeight, int strokes, float gap, float module)
{
    NewSegment(x);
    const int n = static_cast<int>(rows.size());
    int run = 0;
    // Goes one step past the top row, so that a run reaching the top is closed too. For a column
    // 1, 0, 1, 1 from the top down, r = 2 draws a run of two rows from y and r = 4 a run of one
    // row from y + 3 * rowHeight.
    for (int r = 0; r <= n; ++r) {
        const bool set = r < n && rows[static_cast<std::size_t>(n - 1 - r)][column] != 0;
        if (set) {
            ++run;
            continue;
        }
        if (run > 0) {
            const float y0 = y + static_cast<float>(r - run) * rowHeight;
            DrawLines(CPointF(x, y0), strokes, gap, static_cast<float>(run) * rowHeight, true);
        }
        run = 0;
    }
    // x is normalised but `module` is in µm, hence the scale.
    return x + module * m_fScale;
}

void CRSSBase::ColumnStrokes(float module, int& strokes, float& gap) const
{
    const qx::StrokeLayout layout = LayoutElement(module);
    strokes = layout.count;
    gap = layout.gap;
}

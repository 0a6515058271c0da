// Code 128: width and strokes of the symbol.
#include "core/barcode/linear/CBC128.h"

#include "core/barcode/CBarcodeStrokes.h"
#include "core/barcode/linear/internal/Code128Patterns.h"

#include <algorithm>
#include <cmath>

namespace {

// The stop pattern has a seventh element, a closing bar, so both the width sum and the drawing
// loop take their element count from here.
int ElementCount(int value)
{
    return value == CBC128::kStop ? 7 : 6;
}

}  // namespace

// Encode runs first because the sum below walks m_Symbols. A parameter line width of zero or less
// is ignored and the default stays.
float CBC128::GetWidth(bool useParameter)
{
    Encode();
    float lw = kDefaultLineWidth;
    if (useParameter) {
        const float parameterWidth = GetParameterLineWidth();
        if (parameterWidth > 0.0f)
            lw = parameterWidth;
    }
    // No module may come out narrower than one overlapped line. With a line width of 0.5 and an
    // overlap of 0.8 the floor is 0.4, so a module width of 0.3 is measured as 0.4.
    const float c = lw * m_fOverlap;
    const float barModule = std::max(c, m_fModuleWidth);
    const float spaceModule = std::max(c, m_fSpaceFactor * m_fModuleWidth);
    const float quietZone = std::max(c, m_fQuietZone * m_fModuleWidth);

    // Bars and spaces are summed apart because m_fSpaceFactor scales the spaces alone.
    int barModules = 0;
    int spaceModules = 0;
    for (uint8_t value : m_Symbols) {
        const char* pattern = qx::kCode128Patterns[value];
        for (int i = 0; i < ElementCount(value); ++i) {
            if (i % 2 == 0)
                barModules += pattern[i] - '0';
            else
                spaceModules += pattern[i] - '0';
        }
    }
    return static_cast<float>(barModules + 2) * barModule + static_cast<float>(spaceModules) * spaceModule +
           quietZone;
}

// The order matters: the module width is raised before the layout, which measures with it, and
// m_Symbols is filled by that measurement, so the drawing loop has to come last.
void CBC128::Generate(bool useParameter)
{
    if (!m_Data || !CheckData(true))
        return;
    StartSymbol();
    if (useParameter)
        m_fModuleWidth = std::max(m_fModuleWidth, GetParameterLineWidth());
    // The layout measures the width, which encodes the data.
    ComputeLineLayout(useParameter);
    m_fExtentLeft = m_fExtentRight = m_fExtentBottom = 0.0f;

    float x = DrawLeadingQuietZone();
    for (uint8_t value : m_Symbols)
        x = DrawSymbol(value, x);
    DrawTrailingQuietZone(x);
}

// Even elements are bars, odd ones spaces. The digit '3' with a module width of 2 and a space
// factor of 1.5 gives 6 as a bar and 9 as a space.
float CBC128::ElementWidth(const char* pattern, int i) const
{
    const float modules = static_cast<float>(pattern[i] - '0');
    return i % 2 == 0 ? modules * m_fModuleWidth : modules * m_fSpaceFactor * m_fModuleWidth;
}

float CBC128::DrawSymbol(int value, float x)
{
    // The negated comparison also turns away a NaN scale. No segment is started on this path and x
    // comes back unchanged.
    if (value < 0 || value >= qx::kCode128ValueCount || !(m_fScale > 0.0f))
        return x;
    const char* pattern = qx::kCode128Patterns[value];
    const int elements = ElementCount(value);
    // A new segment gets room for just the strokes it draws; a reused one keeps its
    // block, so a regeneration lays nothing out twice.
    std::size_t bytes = 0;
    // The loop visits the elements that get strokes: bars from index 0, or spaces from index 1
    // when inverse. It must pick the same elements as the drawing loop below, or the room will not
    // match the strokes.
    if (NextSegmentIsNew())
        for (int i = m_bInverse ? 1 : 0; i < elements; i += 2)
            bytes += CBarcodeStrokes::BytesOfVerticals(LayoutElement(ElementWidth(pattern, i)).count);
    NewSegmentWithRoom(x, bytes);
    for (int i = 0; i < elements; ++i) {
        const qx::StrokeLayout layout = LayoutElement(ElementWidth(pattern, i));
        const bool bar = i % 2 == 0;
        // An element without strokes still moves x by its full width, so the next one starts in
        // the right place.
        if (bar != m_bInverse)
            x = DrawLines(CPointF(x, 0.0f), layout.count, layout.gap, m_fHeight, true);
        else
            x += SegmentWidth(layout.count, layout.gap);
    }
    return x;
}

// Code 128: width and strokes of the symbol.
#include "core/barcode/linear/CBC128.h"

#include "core/barcode/CBarcodeStrokes.h"
#include "core/barcode/linear/internal/Code128Patterns.h"

#include <algorithm>
#include <cmath>

namespace {

int ElementCount(int value)
{
    return value == CBC128::kStop ? 7 : 6;
}

}  // namespace

float CBC128::GetWidth(bool useParameter)
{
    Encode();
    float lw = kDefaultLineWidth;
    if (useParameter) {
        const float parameterWidth = GetParameterLineWidth();
        if (parameterWidth > 0.0f)
            lw = parameterWidth;
    }
    const float c = lw * m_fOverlap;
    const float barModule = std::max(c, m_fModuleWidth);
    const float spaceModule = std::max(c, m_fSpaceFactor * m_fModuleWidth);
    const float quietZone = std::max(c, m_fQuietZone * m_fModuleWidth);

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

void CBC128::Generate(bool useParameter)
{
    if (!m_Data || !CheckData(true))
        return;
    m_iSegmentCounter = 0;
    if (useParameter)
        m_fModuleWidth = std::max(m_fModuleWidth, GetParameterLineWidth());
    // The layout measures the width, which encodes the data.
    ComputeLineLayout(useParameter);
    m_fExtentLeft = m_fExtentRight = m_fExtentBottom = 0.0f;
    // The widths as DrawSymbol computes them, so that the layouts are the same.
    for (int modules = 1; modules <= 4; ++modules) {
        const float m = static_cast<float>(modules);
        const int count =
            LayoutElement(m_bInverse ? m * m_fSpaceFactor * m_fModuleWidth : m * m_fModuleWidth).count;
        m_DrawnBytes[static_cast<std::size_t>(modules)] =
            static_cast<std::uint32_t>(CBarcodeStrokes::BytesOfVerticals(count));
    }

    float x = DrawLeadingQuietZone();
    for (uint8_t value : m_Symbols)
        x = DrawSymbol(value, x);
    DrawTrailingQuietZone(x);
}

float CBC128::DrawSymbol(int value, float x)
{
    if (value < 0 || value >= qx::kCode128ValueCount || !(m_fScale > 0.0f))
        return x;
    const char* pattern = qx::kCode128Patterns[value];
    const int elements = ElementCount(value);
    std::size_t bytes = 0;
    for (int i = m_bInverse ? 1 : 0; i < elements; i += 2)
        bytes += m_DrawnBytes[static_cast<std::size_t>(pattern[i] - '0')];
    NewSegmentWithRoom(x, bytes);
    for (int i = 0; i < elements; ++i) {
        const bool bar = i % 2 == 0;
        const float modules = static_cast<float>(pattern[i] - '0');
        const float width = bar ? modules * m_fModuleWidth : modules * m_fSpaceFactor * m_fModuleWidth;
        const qx::StrokeLayout layout = LayoutElement(width);
        if (bar != m_bInverse)
            x = DrawLines(CPointF(x, 0.0f), layout.count, layout.gap, m_fHeight, true);
        else
            x += SegmentWidth(layout.count, layout.gap);
    }
    return x;
}

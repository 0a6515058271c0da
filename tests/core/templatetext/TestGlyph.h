#pragma once
// The stroke glyph the text tests build their fonts from.
#include "core/graphics/polygroups/CPolygroup.h"

#include <memory>

namespace qx::test {

// Em 1000, advance 1000, ink x 100..900, y 0..700.
inline std::unique_ptr<CPolygroup> TestGlyph()
{
    auto glyph = std::make_unique<CPolygroup>(nullptr, 4);
    glyph->BeginContour(100, 0);
    glyph->AddPoint(900, 700);
    glyph->SetWidth(1000);
    glyph->SetHeight(1000);
    glyph->SetRefPoint(0, 0);
    return glyph;
}

}  // namespace qx::test

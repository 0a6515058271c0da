/*
 * Builds a small font in memory, so tests need no font file.
 */
#include "tests/app/shell/ShellFixtures.h"

#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/polygroups/CPolygroup.h"

namespace qx::test {

std::unique_ptr<CCFont> MakeStrokeFont()
{
    auto font = std::make_unique<CCFont>();
    auto glyph = std::make_unique<CPolygroup>();
    // One contour through three points gives both strokes, joined at (0, 1000).
    glyph->BeginContour(0, 0);
    glyph->AddPoint(0, 1000);
    glyph->AddPoint(150, 1000);
    glyph->SetWidth(200);
    font->SetElement('I', std::move(glyph), 200);
    font->SetLoaded(true);
    return font;
}

}  // namespace qx::test

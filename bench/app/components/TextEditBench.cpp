// The text edit control on the window-less surface, and the character table's page.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/components/textedit/CTextBufferSurface.h"
#include "app/editcmds/textedit/CGraphCharTable.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "tests/support/TestFonts.h"

namespace {

// Paste 5000 lines of 20 characters into an empty text.
void BM_PasteLines(benchmark::State& state)
{
    // Built once outside the timed loop: 5000 lines of 22 characters with the line end, 110,000 in
    // all.
    std::u16string text;
    for (int line = 0; line < 5000; ++line)
        text += u"abcdefghijklmnopqrst\r\n";
    for (auto _ : state) {
        // Each pass needs a new surface and control to start from an empty text, so their
        // construction and destruction are timed too. The surface is declared first because the
        // control is built on it.
        qx::components::CTextBufferSurface surface;
        CGraphTextEditCtrl ctrl(surface);
        ctrl.Rebuild();
        ctrl.PasteText(text);
        benchmark::DoNotOptimize(ctrl.GetElements().size());
    }
}
BENCHMARK(BM_PasteLines)->Unit(benchmark::kMillisecond);

// Type 2000 characters at the end of a text of 50 fields between runs.
void BM_TypeAmongFields(benchmark::State& state)
{
    // The list alternates 50 constant runs with 50 prompts named P0 to P49, 100 elements in all.
    CGraphTextEditCtrl::Elements elements;
    for (int i = 0; i < 50; ++i) {
        auto run = std::make_unique<CDynamicFieldRef>();
        run->SetField(CPrompt::MakeConstant("run "));
        elements.push_back(std::move(run));
        auto field = std::make_unique<CDynamicFieldRef>();
        std::unique_ptr<PDynamic> prompt = CPrompt::MakeConstant("value");
        // MakeConstant yields a constant, so the type is changed afterwards.
        prompt->SetType('P');
        prompt->SetName(("P" + std::to_string(i)).c_str());
        field->SetField(std::move(prompt));
        elements.push_back(std::move(field));
    }
    for (auto _ : state) {
        qx::components::CTextBufferSurface surface;
        CGraphTextEditCtrl ctrl(surface);
        // The list is not moved from, since the next pass sets it again.
        ctrl.SetElements(elements);
        ctrl.Rebuild();
        // The length is read after Rebuild, and the empty selection then puts the caret behind the
        // last element.
        const int end = surface.GetTextLength();
        surface.SetSel(end, end);
        for (int i = 0; i < 2000; ++i)
            ctrl.OnChar(static_cast<char16_t>(u'a' + i % 26));
        benchmark::DoNotOptimize(surface.GetTextLength());
    }
}
BENCHMARK(BM_TypeAmongFields)->Unit(benchmark::kMillisecond);

// Draw page 1 of a font of 500 glyphs.
void BM_RenderCharTablePage(benchmark::State& state)
{
    CCFont font;
    font.SetMetrics(1000, 800, 600);
    // Codes 33 to 532 give the 500 glyphs.
    for (int code = 33; code < 533; ++code)
        font.SetElement(code, qx::test::TickGlyph(code), 600);
    font.SetLoaded(true);
    CGraphCharTable table;
    table.SetFont(&font);
    for (auto _ : state) {
        // Font and table are set up once, so a pass times only Reset and the reading of the cell
        // count.
        table.Reset();
        benchmark::DoNotOptimize(table.GetCells().size());
    }
}
BENCHMARK(BM_RenderCharTablePage)->Unit(benchmark::kMillisecond);

}  // namespace

// One resize step of a text field as the editor drags a handle: a 20-line text with five
// dates, BeginScale, then a scaling about the lower left corner (the heights change, the
// text is written and measured again).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editor/CGraphModel.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"

namespace {

std::unique_ptr<CDynamicFieldRef> TextRun(std::unique_ptr<PDynamic> field)
{
    auto run = std::make_unique<CDynamicFieldRef>();
    run->m_strFontName = "STAND-1L";
    run->m_fHeight = 2.0f;
    run->m_strAlignment = "Left";
    run->SetField(std::move(field));
    return run;
}

void BM_TextScaleStep(benchmark::State& state)
{
    CPerDatabase db;
    qx::test::AddTickFont(db);
    // The components read their fonts through the editor's session: a model over services
    // of the benchmark's own, whose client has the database.
    qx::shell::AppServiceSet services;
    services.Database().SetDatabase(&db);
    CGraphModel model(services.Get());
    std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
    for (int line = 0; line < 20; ++line) {
        runs.push_back(TextRun(CPrompt::MakeConstant(("Line " + std::to_string(line) + " of the text").c_str())));
        if (line % 4 == 0) {
            auto date = std::make_unique<CDate>();
            int items[] = {1, 1, 34, 10, 10, 34, 14, 14};
            date->SetFormat(items, 8, {});
            date->SetType('D');
            date->SetName(("D" + std::to_string(line)).c_str());
            runs.push_back(TextRun(std::move(date)));
        }
        auto end = std::make_unique<CPrompt>();
        end->SetType('E');
        runs.push_back(TextRun(std::move(end)));
    }
    CGraphTextFieldComponent field;
    field.SetCharacterData(runs, true, false);
    bool grow = true;
    for (auto _ : state) {
        const qx::diagram::IntPoint anchor = field.GetHandle(0);
        field.BeginScale();
        const double f = grow ? 1.05 : 1.0 / 1.05;
        field.ScaleAbout(f, f, {static_cast<double>(anchor.x), static_cast<double>(anchor.y)});
        grow = !grow;
    }
    services.Database().SetDatabase(nullptr);
}
BENCHMARK(BM_TextScaleStep)->Unit(benchmark::kMillisecond);

}  // namespace

// Undo and redo of a matrix content command on a 50 x 50 matrix whose cells each hold a
// text with a serial field: every step copies and restores 2500 cells.
#include <benchmark/benchmark.h>

#include "app/shell/AppServices.h"
#include "app/editcmds/CGraphEditorCommandFactory.h"
#include "app/editor/CGraphModel.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CSerial.h"
#include "platform/diagram/Command.h"
#include "platform/diagram/History.h"

namespace {

// Builds from the inside out: the serial field goes into a run, the run into a text component, and
// the finished text is moved to its place by x and y.
std::unique_ptr<CGraphTextFieldComponent> SerialText(int x, int y)
{
    auto serial = std::make_unique<CSerial>();
    serial->SetParameters("1", "99", 1, 2, 2, true, '0', '9', true);
    serial->SetType('S');
    serial->SetName("SN");
    std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
    runs.push_back(std::make_unique<CDynamicFieldRef>());
    runs.back()->m_strFontName = "STAND-1L";
    runs.back()->m_fHeight = 1.0f;
    runs.back()->m_strAlignment = "Left";
    // The field is moved into the run, so `serial` is empty afterwards and must not be used again.
    runs.back()->SetField(std::move(serial));
    auto text = std::make_unique<CGraphTextFieldComponent>();
    text->SetCharacterData(runs, true, false);
    text->MoveBy(x, y);
    return text;
}

void BM_MatrixContentUndoRedo(benchmark::State& state)
{
    // The services are declared before the model that works on them, so they are destroyed after
    // it.
    qx::shell::AppServiceSet services;
    CGraphModel model(services.Get());
    auto made = std::make_unique<CGraphMatrixComponent>();
    // A side of 2000000 divided by 50 columns or rows gives cells of 40000, the step used below to
    // place the texts.
    made->InitFromRectangle(0, 0, 2000000, 2000000);
    made->GetMatrixProperties()->ResizeColumns(50);
    // The count is set in addition to the resize. Rows and columns together must match the 2500
    // cell lists handed over below.
    made->GetMatrixProperties()->nColumns = 50;
    made->GetMatrixProperties()->ResizeRows(50);
    made->GetMatrixProperties()->nRows = 50;
    std::vector<CGraphMatrixComponent::CellList> cells(2500);
    // Index 123 is column 23 and row 2, so its text is moved to x = 920000 and y = 80000.
    for (int i = 0; i < 2500; ++i)
        cells[static_cast<std::size_t>(i)].push_back(SerialText((i % 50) * 40000, (i / 50) * 40000));
    made->TakeCellContents(std::move(cells));
    // The model takes ownership with Append; the returned pointer is kept because the command
    // needs the matrix as its target.
    auto* matrix = static_cast<CGraphMatrixComponent*>(model.Append(std::move(made)));
    CGraphEditorCommandFactory factory(model);
    // A result other than nullptr means that the command was refused. Once done, it is the history
    // entry that the loop takes back and repeats.
    if (model.Do(factory.MakeMatrixContentCommand({matrix}, 1, {})) != nullptr) {
        state.SkipWithError("the clear was refused");
        return;
    }
    for (auto _ : state) {
        // Undo has to come first, as the command is already done. After the redo the model is in
        // the done state again, so each iteration starts alike.
        model.GetHistory().Undo();
        model.GetHistory().Redo();
    }
    // Undo and redo count as one item each.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_MatrixContentUndoRedo)->Unit(benchmark::kMillisecond);

}  // namespace

// A click into a large matrix (300 x 300 cells with groups and interleave: the hit test
// the editor runs per click), writing the block of a 100 x 100 matrix with one
// rectangle per cell (what storing the layout does), painting a 20 x 20 matrix with two
// components per cell into an image, and filling a 50 x 50 matrix from one cell of
// three components, one of them with a serial number made per cell.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <vector>

#include "app/editorbase/CGraphShapeComponents.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/IMatrixInsertModeChooser.h"
#include "app/shell/AppServices.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CSerial.h"
#include "core/persist/CPerDatabase.h"
#include "tests/support/TestFonts.h"
#include "uikit/DeviceContext.h"

namespace {

std::unique_ptr<CGraphMatrixComponent> Grid(int columns, int rows)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 19000000, 19000000);
    CGraphMatrixProperties& s = *matrix->GetMatrixProperties();
    s.SetInt(CGraphMatrixProperties::kColumns, columns);
    s.SetInt(CGraphMatrixProperties::kRows, rows);
    s.fCellWidth = 0.3f;
    s.fCellHeight = 0.25f;
    s.fOffsetCellToCellX = 0.1f;
    s.fOffsetCellToCellY = 0.05f;
    s.nGroupX = 7;
    s.nGroupY = 4;
    s.fOffsetGroupX = 0.7f;
    s.fOffsetGroupY = 0.3f;
    s.fInterleaveX = -0.2f;
    s.fInterleaveY = 0.15f;
    matrix->TakeCellContents({});
    matrix->RecomputeRegion(false);
    return matrix;
}

void BM_MatrixHitTest(benchmark::State& state)
{
    auto matrix = Grid(300, 300);
    // The last cell: the walk passes over every row before it.
    const auto [left, bottom, right, top] = matrix->GetCellRect(300 * 300 - 1);
    const qx::diagram::IntPoint at{(left + right) / 2, (bottom + top) / 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(matrix->HitTest(at));
}
BENCHMARK(BM_MatrixHitTest)->Unit(benchmark::kMicrosecond);

void BM_MatrixBlock(benchmark::State& state)
{
    auto matrix = Grid(100, 100);
    std::vector<CGraphMatrixComponent::CellList> cells(100 * 100);
    for (auto& cell : cells) {
        auto rect = std::make_unique<CGraphRectComponent>();
        rect->SetRect(0, 0, 2000, 1000);
        rect->UpdateTemplate();
        cell.push_back(std::move(rect));
    }
    matrix->TakeCellContents(std::move(cells));
    for (auto _ : state)
        benchmark::DoNotOptimize(matrix->GetTransMatrixText(matrix->GetLocalXform()));
}
BENCHMARK(BM_MatrixBlock)->Unit(benchmark::kMillisecond);

std::unique_ptr<CGraphRectComponent> Rect(int left, int bottom, int width, int height)
{
    auto rect = std::make_unique<CGraphRectComponent>();
    rect->SetRect(left, bottom, width, height);
    rect->UpdateTemplate();
    return rect;
}

void BM_MatrixPaint(benchmark::State& state)
{
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 1900000, 1900000);
    matrix->Geometry().SetColumnCount(20);
    matrix->Geometry().SetRowCount(20);
    std::vector<CGraphMatrixComponent::CellList> cells(400);
    for (int i = 0; i < 400; ++i) {
        const auto r = matrix->GetCellRect(i);
        cells[static_cast<std::size_t>(i)].push_back(Rect(r[0] + 1000, r[1] + 1000, 8000, 3000));
        cells[static_cast<std::size_t>(i)].push_back(Rect(r[0] + 1000, r[1] + 5000, 8000, 3000));
    }
    matrix->TakeCellContents(std::move(cells));
    matrix->SetActiveCell(5);
    QImage image(800, 800, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        qx::ui::DeviceContext dc(image);
        dc.SetMapMode(qx::ui::MM_ANISOTROPIC);
        dc.SetWindowOrg(0, 2000000);
        dc.SetWindowExt(1000000000, 1000000000);
        dc.SetViewportOrg(0, 0);
        dc.SetViewportExt(400000, -400000);
        matrix->Draw(dc);
    }
}
BENCHMARK(BM_MatrixPaint)->Unit(benchmark::kMillisecond);

// Serial start and step per cell position, names unchanged.
class PositionChooser final : public IMatrixInsertModeChooser {
public:
    bool Choose(char, const std::string&, bool, MatrixInsertChoice& choice) override
    {
        choice = {0x800 | 0x400 | 0x10, 1, false};
        return true;
    }
};

// The editor as the copies see it: it hands them the services, and with them the database
// whose font their texts are read with.
class BenchSession final : public IEditorSession {
public:
    explicit BenchSession(const qx::shell::AppServices& services) : m_services(services) {}
    bool IsDrawingSuspended() const override { return false; }
    const qx::shell::AppServices* GetServices() const override { return &m_services; }
    CSysFontPool* GetFontPool() override { return nullptr; }
    CLayerList* GetLayerList() override { return nullptr; }
    const CUnitSettings& GetUnitSettings() const override { return m_units; }
    bool IsLayerTransparencyOn() const override { return false; }
    bool IsLiveTemplate() const override { return false; }
    bool IsNumberingShown() const override { return false; }
    void Repaint(CGraphTemplateComponent*) override {}
    bool MayRenewUids() const override { return false; }

private:
    const qx::shell::AppServices& m_services;
    CUnitSettings m_units;
};

void BM_MatrixCopyCellToAll(benchmark::State& state)
{
    PositionChooser chooser;
    qx::matrix::SetInsertModeChooser(&chooser);
    // Each copy's text is read again, and that needs its font in the editor's database.
    CPerDatabase db;
    qx::test::AddTickFont(db);
    qx::shell::AppServiceSet services;
    services.Database().SetDatabase(&db);
    BenchSession session(services.Get());
    qx::editor::SetEditorSession(&session);
    auto matrix = std::make_unique<CGraphMatrixComponent>();
    matrix->InitFromRectangle(0, 0, 1900000, 1900000);
    matrix->Geometry().SetColumnCount(50);
    matrix->Geometry().SetRowCount(50);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CGraphMatrixComponent::CellList> cells(2500);
        cells[0].push_back(Rect(1000, 1890000, 2000, 1000));
        cells[0].push_back(Rect(1000, 1893000, 2000, 1000));
        auto serial = std::make_unique<CSerial>();
        serial->SetParameters("1", "9999999", 1, 1, 7, false, '0', '9', false);
        serial->SetType('S');
        std::vector<std::unique_ptr<CDynamicFieldRef>> runs;
        runs.push_back(std::make_unique<CDynamicFieldRef>());
        runs.back()->m_strFontName = CDatabaseClient::GetDefaultFontName();
        runs.back()->SetField(std::move(serial));
        auto text = std::make_unique<CGraphTextFieldComponent>();
        text->SetCharacterData(runs, false, false);
        cells[0].push_back(std::move(text));
        matrix->TakeCellContents(std::move(cells));
        state.ResumeTiming();
        benchmark::DoNotOptimize(matrix->Fill().CopyCellToAll(0, true));
    }
    qx::editor::SetEditorSession(nullptr);
    services.Database().SetDatabase(nullptr);
    qx::matrix::SetInsertModeChooser(nullptr);
}
BENCHMARK(BM_MatrixCopyCellToAll)->Unit(benchmark::kMillisecond);

}  // namespace

// The diagram view painting 2000 rectangles into a 1920 x 1080 image (grid and rulers on),
// and a rubber band selecting over 10 000 nodes.
#include <benchmark/benchmark.h>

#include <QImage>
#include <memory>
#include <vector>

#include "platform/diagram/Document.h"
#include "diagramview/Interaction.h"
#include "diagramview/View.h"
#include "uikit/DeviceContext.h"

namespace {

using namespace qx::diagram;

// Times the painting of a diagram view and its rubber band selection. The node type here draws its
// reference points as a polygon, which gives the view something to paint, and both benchmarks fill
// a document with such nodes before attaching a view to it. Setup stays outside the timed loops.
class RectNode : public PointNode {
public:
    using PointNode::PointNode;
    void Draw(qx::ui::DeviceContext& dc) override
    {
        std::vector<qx::ui::Point> points;
        for (IntPoint p : GetReferencePoints())
            points.push_back({p.x, p.y});
        dc.Polygon(points);
    }
};

// side x side rectangles of 4 x 3 mm, 5 mm apart, around the page centre.
void Fill(Document& doc, int side)
{
    doc.ResetPage();
    constexpr int kStep = 50000;
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col) {
            // Half the side is subtracted to centre the grid: with side 100, x runs from
            // -2,500,000 to 2,450,000.
            int x = (col - side / 2) * kStep, y = (row - side / 2) * kStep;
            doc.Append(std::make_unique<RectNode>(
                std::vector<IntPoint>{{x, y}, {x + 40000, y}, {x + 40000, y + 30000}, {x, y + 30000}}));
        }
}

void BM_Paint2000Rectangles(benchmark::State& state)
{
    Document doc;
    doc.ResetPage();
    constexpr int kStep = 50000;
    for (int i = 0; i < 2000; ++i) {
        // Lays the nodes out in 50 columns and 40 rows, with column offsets -25 to 24 and row
        // offsets -20 to 19.
        int x = (i % 50 - 25) * kStep, y = (i / 50 - 20) * kStep;
        doc.Append(std::make_unique<RectNode>(
            std::vector<IntPoint>{{x, y}, {x + 40000, y}, {x + 40000, y + 30000}, {x, y + 30000}}));
    }
    view::View v(doc);
    v.SetClientSize({1920, 1080});
    v.SetZoomPercent(50);
    v.SetGridVisible(true);
    v.SetRulersVisible(true);
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        v.PaintAll(image);
        // constBits() reads the pixels without the deep copy that bits() could trigger.
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Paint2000Rectangles)->Unit(benchmark::kMillisecond);

void BM_RubberBand10000(benchmark::State& state)
{
    Document doc;
    Fill(doc, 100);
    view::View v(doc);
    v.SetClientSize({1920, 1080});
    view::Interaction interaction(v);
    interaction.SetSelectionMode(1);
    for (auto _ : state) {
        // Starting from an empty selection gives each pass the same work.
        interaction.ClearSelection();
        // In the coordinates used by Fill(), 40 columns by 40 rows, or 1600 rectangles, lie wholly
        // within these limits.
        interaction.OnRubberBandEnd({-1000000, -1000000, 1000000, 1000000});
        benchmark::DoNotOptimize(v.GetSelection().size());
    }
    state.counters["selected"] = double(v.GetSelection().size());
}
BENCHMARK(BM_RubberBand10000)->Unit(benchmark::kMicrosecond);

}  // namespace

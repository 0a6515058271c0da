/*
 * Checks how cSVG gathers single line segments and writes them out. Segments are pushed with a
 * running number, where 1 starts a series, and AddTolvarPolyline then writes the series and
 * empties the buffer. Segments that follow on from one another, or that fit together into a closed
 * ring, come out as one polyline; the others come out as separate lines in the order pushed. All
 * output goes to a sink in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dexvelin/internal/cSVG.h"
#include "tests/dexvelin/DxfTestDrawings.h"
#include "tests/dexvelin/MemorySvgOutput.h"
#include "tests/dexvelin/cSVGPrivateAccess.h"

using qx::dexvelin::FloatArray;
using qx::test::CrLfLines;

namespace {

struct Seg {
    float x1, y1, x2, y2;
};

// Pushes the segments as one series (y down, box 0..10), writes them and returns the
// element texts.
std::vector<std::string> WriteSeries(const std::vector<Seg>& segments, bool* result = nullptr) {
    // The sink is declared before the writer and so outlives it, which matters because a writer
    // still ends its open file when it is destroyed.
    qx::test::SvgSink sink;
    cSVG svg;
    svg.SetOutputFactory(qx::test::MemoryOutputs(sink));
    svg.SetOriginTopLeft(true);
    svg.OpenSVG("a.svg", 12, 12, 0, 0, 10, 10, "", "", "cm", true);
    int16_t n = 0;
    // The count is raised before the push, since number 1 is what starts the series.
    for (const Seg& s : segments) svg.PushPolyLineVertices(++n, s.x1, s.y1, s.x2, s.y2);
    const bool written = svg.AddTolvarPolyline(0, 0);
    if (result) *result = written;
    EXPECT_EQ(cSVGPrivateAccess::PolySegCount(svg), 0);
    EXPECT_FALSE(cSVGPrivateAccess::fPolyChained(svg));
    // Each element's text up to its style part.
    std::vector<std::string> records;
    const auto lines = CrLfLines(sink.bytes);
    std::string element;
    // The five header records are skipped. An element may take more than one line, so lines are
    // collected until the style line ends it; the style itself is not kept.
    for (std::size_t i = 5; i < lines.size(); ++i) {
        if (lines[i].rfind("    style=", 0) == 0) {
            records.push_back(element);
            element.clear();
        } else {
            element += (element.empty() ? "" : "\r\n") + lines[i];
        }
    }
    return records;
}

}  // namespace

TEST(cSVGSegmentsTest, ChainsAndSeparateLines) {
    struct Row {
        const char* name;
        std::vector<Seg> segments;
        std::vector<std::string> expected;
    };
    // In the square the second and fourth segments are walked backwards: from 1,1 to 0,1, on to
    // 0,0, then 1,0 and back to 1,1. The open chain has matching ends too, but out of order and
    // without a ring it stays three lines.
    const std::vector<Row> rows = {
        {"in order", {{0, 0, 1, 0}, {1, 0, 2, 0}}, {"   <polyline points=\" 0, 0  1, 0  2, 0\""}},
        {"square shuffled, two reversed",
         {{1, 1, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 1, 0}},
         {"   <polyline points=\" 1, 1  0, 1  0, 0  1, 0 \r\n                      1, 1\""}},
        {"open chain out of order",
         {{0, 0, 1, 0}, {2, 0, 3, 0}, {1, 0, 2, 0}},
         {"   <line x1=\" 0\" y1=\" 0\" x2=\" 1\" y2=\" 0\"", "   <line x1=\" 2\" y1=\" 0\" x2=\" 3\" y2=\" 0\"",
          "   <line x1=\" 1\" y1=\" 0\" x2=\" 2\" y2=\" 0\""}},
        {"single segment", {{1, 2, 3, 4}}, {"   <polyline points=\" 1, 2  3, 4\""}},
        {"two chains", {{0, 0, 1, 0}, {5, 5, 6, 6}},
         {"   <line x1=\" 0\" y1=\" 0\" x2=\" 1\" y2=\" 0\"", "   <line x1=\" 5\" y1=\" 5\" x2=\" 6\" y2=\" 6\""}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool result = false;
        EXPECT_EQ(WriteSeries(row.segments, &result), row.expected);
        EXPECT_TRUE(result);
    }
}

TEST(cSVGSegmentsTest, BufferLifecycle) {
    qx::test::SvgSink sink;
    cSVG svg;
    svg.SetOutputFactory(qx::test::MemoryOutputs(sink));
    EXPECT_FALSE(svg.AddTolvarPolyline(0, 0));  // nothing pushed
    svg.PushPolyLineVertices(2, 0, 0, 1, 1);      // no series started: dropped
    EXPECT_EQ(cSVGPrivateAccess::PolySegCount(svg), 0);

    for (int16_t k = 1; k <= 501; ++k) svg.PushPolyLineVertices(k, k - 1.0f, 0, k, 0);
    // Segment 501 finds room for 1000 and segment 1200 room for 1500, which fits growth in steps
    // of 500.
    EXPECT_EQ(cSVGPrivateAccess::SegmentCapacity(svg), 1000);
    for (int16_t k = 502; k <= 1200; ++k) svg.PushPolyLineVertices(k, k - 1.0f, 0, k, 0);
    EXPECT_EQ(cSVGPrivateAccess::SegmentCapacity(svg), 1500);
    EXPECT_TRUE(cSVGPrivateAccess::fPolyChained(svg));
    EXPECT_FALSE(svg.AddTolvarPolyline(0, 0));  // no file open: written nowhere, emptied all the same
    EXPECT_EQ(cSVGPrivateAccess::SegmentCapacity(svg), 0);
    svg.PushPolyLineVertices(1, 0, 0, 1, 0);
    svg.PushPolyLineVertices(1, 5, 5, 6, 6);  // a new series drops the old one
    EXPECT_EQ(cSVGPrivateAccess::PolySegCount(svg), 1);

    // Element 0 is a filler here, so three values in each array describe two segments.
    const FloatArray x1(0, {0, 0, 2}), y1(0, {0, 0, 2}), x2(0, {0, 1, 3}), y2(0, {0, 1, 3});
    EXPECT_TRUE(svg.AddExternalLines(x1, y1, x2, y2, 0, 0));  // no file: true, nothing written
    EXPECT_TRUE(sink.bytes.empty());
    EXPECT_FALSE(svg.AddExternalLines(FloatArray(), FloatArray(), FloatArray(), FloatArray(), 0, 0));
    svg.SetOriginTopLeft(true);
    svg.OpenSVG("a.svg", 12, 12, 0, 0, 10, 10, "", "", "cm", true);
    EXPECT_TRUE(svg.AddExternalLines(x1, y1, x2, y2, 0, 0));
    const auto lines = CrLfLines(sink.bytes);
    EXPECT_EQ(lines.at(5), "   <line x1=\" 0\" y1=\" 0\" x2=\" 1\" y2=\" 1\"");
    EXPECT_EQ(lines.at(7), "   <line x1=\" 2\" y1=\" 2\" x2=\" 3\" y2=\" 3\"");
}

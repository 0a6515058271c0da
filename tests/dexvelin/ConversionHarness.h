#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "dexvelin/internal/DxfConversion.h"
#include "tests/dexvelin/MemorySvgOutput.h"
#include "tests/dexvelin/SvgProbe.h"
#include "tests/dexvelin/cSVGPrivateAccess.h"

namespace qx::test {

// Runs one conversion from DXF text into memory, as the public class does, and reads the
// result back in drawing units.
class ConversionHarness {
public:
    // Reads, measures when needed, writes; faults come out as RuntimeError (the output then
    // discarded, as the public class does).
    bool Run(const std::string& dxf, float widthCm = 12, float heightCm = 12) {
        return Convert([&] { conversion->ReadDxfText(dxf); }, widthCm, heightCm);
    }
    bool RunFile(const std::string& path, float widthCm = 12, float heightCm = 12) {
        return Convert([&] { conversion->ReadDxfFile(path); }, widthCm, heightCm);
    }

    template <class Read>
    bool Convert(Read&& read, float widthCm, float heightCm) {
        options.outputFactory = MemoryOutputs(sink);
        conversion = std::make_unique<qx::dexvelin::DxfConversion>(options);
        try {
            read();
            measured = !conversion->ExtentsKnown;
            if (measured) conversion->MeasureDrawing();
            const bool result = conversion->WriteSVG("out.svg", widthCm, heightCm);
            probe = ProbeSvg(sink.committed);
            return result;
        } catch (...) {
            conversion->Abandon();
            throw;
        }
    }

    std::array<double, 2> Back(double svgX, double svgY) const {
        std::array<double, 2> p{};
        cSVGPrivateAccess::ToDrawing(conversion->Writer(), svgX, svgY, p[0], p[1]);
        return p;
    }
    // The lines drawn, in drawing units: x1, y1, x2, y2.
    std::vector<std::array<double, 4>> Lines() const {
        std::vector<std::array<double, 4>> lines;
        for (const SvgElement* e : probe.Named("line")) {
            const auto a = Back(e->Number("x1"), e->Number("y1"));
            const auto b = Back(e->Number("x2"), e->Number("y2"));
            lines.push_back({a[0], a[1], b[0], b[1]});
        }
        return lines;
    }
    // The points of every polyline (or polygon), in drawing units.
    std::vector<std::vector<std::array<double, 2>>> Polylines(const std::string& name = "polyline") const {
        std::vector<std::vector<std::array<double, 2>>> result;
        for (const SvgElement* e : probe.Named(name)) {
            std::vector<std::array<double, 2>> points;
            for (const auto& [x, y] : SvgPoints(e->attributes.at("points"))) points.push_back(Back(x, y));
            result.push_back(points);
        }
        return result;
    }
    // The stroke (or fill) colour text of an element's style.
    static std::string StyleValue(const SvgElement& e, const std::string& key) {
        const std::string& style = e.attributes.at("style");
        const std::size_t at = style.find(key + ":");
        if (at == std::string::npos) return {};
        const std::size_t start = at + key.size() + 1;
        const std::size_t end = style.find(';', start);
        return style.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    qx::dexvelin::ConversionOptions options;  // limits and display; the output is the sink
    SvgSink sink;
    bool measured = false;  // the extents came from the drawing, not from its header
    std::unique_ptr<qx::dexvelin::DxfConversion> conversion;
    SvgProbe probe;
};

}  // namespace qx::test

/*
 * Implements the helpers the SVG tests share. ImportSvg writes a text to a temporary file and runs
 * the importer on it, after which the converter holds the result. DescribeLogo then turns a logo's
 * primitives into lines a test can compare, and CapturedErrors diverts the error sink while it
 * lives.
 */
#include "tests/app/filemanager/svg/SvgTestSupport.h"

#include <cmath>

#include "app/filemanager/svg/CSVGImporter.h"
#include "core/graphics/shapes/CGraphArc.h"
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"

namespace qx::test {

namespace {

// Rounding hides float noise and the sign of a negated zero: 999.9999 prints as 1000 and -0.0 as
// 0.
std::string Int(double value)
{
    return std::to_string(static_cast<long long>(std::llround(value)));
}

std::string Point(const CPointF& p)
{
    return Int(p.x) + "," + Int(p.y);
}

}  // namespace

// SetErrorSink hands back the previous sink, kept for the destructor. The new one refers to this
// object, so it must be gone before the object is.
CapturedErrors::CapturedErrors() : m_saved(qx::svg::SetErrorSink([this](std::string_view line) { text += line; })) {}

// Puts the earlier sink back; nested captures therefore have to end in reverse order.
CapturedErrors::~CapturedErrors()
{
    qx::svg::SetErrorSink(std::move(m_saved));
}

ImportOutcome ImportSvg(const std::string& svg, CSVG2QXDBItem& converter)
{
    TempDir dir;
    const std::string path = dir.file("drawing.svg");
    WriteAll(path, svg);
    ImportOutcome outcome;
    CSVGImporter importer(path);
    outcome.result = importer.Import(converter, outcome.error);
    return outcome;
}

std::vector<std::string> DescribeLogo(const CSVG2QXLogo& logo)
{
    std::vector<std::string> lines;
    const CGraphShape* shape = logo.GetShape();
    // A logo without a shape gives an empty list.
    for (int i = 0; shape && i < shape->GetPolygonCount(); ++i) {
        const CGraphPolygon* polygon = shape->GetPolygon(i);
        std::string line = polygon->m_bClosed ? "closed" : "open";
        for (int j = 0; j < polygon->GetPrimitiveCount(); ++j) {
            const CGraphPrimitive* primitive = polygon->GetPrimitive(j);
            if (const auto* v = dynamic_cast<const CGraphVector*>(primitive)) {
                line += " V(" + Int(v->X0()) + "," + Int(v->Y0()) + "," + Int(v->X1()) + "," + Int(v->Y1()) + ")";
            } else if (const auto* s = dynamic_cast<const CGraphSpline*>(primitive)) {
                line += " S(" + Point(s->GetPoint(0)) + " " + Point(s->GetPoint(1)) + " " + Point(s->GetPoint(2)) +
                        " " + Point(s->GetPoint(3)) + ")";
            } else if (const auto* a = dynamic_cast<const CGraphArc*>(primitive)) {
                line += " A(" + Int(a->Rx()) + "," + Int(a->Ry()) + "," + Point(a->Centre()) + ")";
            } else {
                // An unknown kind of primitive leaves a mark, so the comparison fails instead of
                // passing over it.
                line += " ?";
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// The body is inserted as it stands, so it must already be well-formed XML.
std::string Svg(const std::string& body)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>";
}

}  // namespace qx::test

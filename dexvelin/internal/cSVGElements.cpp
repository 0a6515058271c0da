/*
 * Turns drawing elements into SVG text and passes each one to WriteRecord. The shape methods share
 * one path: build the style text, stop if no file is open, then join indentation, tag, ID, mapped
 * positions and style into a record. Positions go through SVGx and SVGy, while widths, heights and
 * radii are written as given. Some elements are made from others: a point becomes a line, an arc
 * becomes a polyline, and text at an angle is wrapped in two transform groups. The ID text follows
 * the tag name directly, so it must bring its own leading blank.
 */
#include <cmath>
#include <string>

#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cSVG.h"

using qx::dexvelin::ErrorCode;
using qx::dexvelin::NumberText;
using qx::dexvelin::RuntimeError;

namespace {
// The widths line continued points up under the first one when there is no ID: <polyline points="
// is 18 characters long, and the polygon form is one shorter.
constexpr int kPolylineContinuation = 18;  // blanks after sIndent on a continued point list
constexpr int kPolygonContinuation = 17;
constexpr float kArcStepDegrees = 5.0f;
}  // namespace

bool cSVG::AddDescription(const std::string& sDescription) {
    if (iFileNo == 0) return false;
    // The description is not escaped here, so the caller must pass text that is already valid
    // inside an XML element.
    WriteRecord(sIndent + "<desc>" + sDescription + "</desc>");
    return true;
}

bool cSVG::AddRect(float xm, float ym, float Widthm, float Heightm, int32_t RGBFill,
                   int32_t RGBStroke, int16_t iStrokeWidth, float& rxm, float& rym,
                   const std::string& sID, const std::string& sStyle) {
    const std::string style = ShapeStyle(RGBFill, RGBStroke, iStrokeWidth, sStyle);
    if (iFileNo == 0) return false;
    // A single radius serves for both: 0 and 2 become 2 and 2. Both are references, so the
    // caller's variables change too, but only when a file is open.
    if (rxm == 0.0f) rxm = rym;
    if (rym == 0.0f) rym = rxm;
    // SVG rectangles extend downwards from y, so ym is the upper edge of the rectangle as seen in
    // the file; AddImage takes the lower edge instead.
    std::string record = sIndent + "<rect" + sID + " x=" + QuoteText(NumberText(SVGx(xm))) +
                         " y=" + QuoteText(NumberText(SVGy(ym))) +
                         " width=" + QuoteText(NumberText(Widthm)) +
                         " height=" + QuoteText(NumberText(Heightm));
    // After the two lines above, the radii are either both 0 or both set, so square corners get
    // neither attribute.
    if (rxm != 0.0f || rym != 0.0f)
        record += " rx=" + QuoteText(NumberText(rxm)) + " ry=" + QuoteText(NumberText(rym));
    WriteRecord(record + style + " />");
    return true;
}

bool cSVG::AddCircle(float xCm, float yCm, float rm, int32_t RGBFill, int32_t RGBStroke,
                     int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle) {
    const std::string style = ShapeStyle(RGBFill, RGBStroke, iStrokeWidth, sStyle);
    if (iFileNo == 0) return false;
    WriteRecord(sIndent + "<circle" + sID + " cx=" + QuoteText(NumberText(SVGx(xCm))) +
                " cy=" + QuoteText(NumberText(SVGy(yCm))) + " r=" + QuoteText(NumberText(rm)) +
                style + " />");
    return true;
}

bool cSVG::AddEllipse(float xCm, float yCm, float rxm, float rym, int32_t RGBFill,
                      int32_t RGBStroke, int16_t iStrokeWidth, const std::string& sID,
                      const std::string& sStyle) {
    const std::string style = ShapeStyle(RGBFill, RGBStroke, iStrokeWidth, sStyle);
    if (iFileNo == 0) return false;
    WriteRecord(sIndent + "<ellipse" + sID + " cx=" + QuoteText(NumberText(SVGx(xCm))) +
                " cy=" + QuoteText(NumberText(SVGy(yCm))) + " rx=" + QuoteText(NumberText(rxm)) +
                " ry=" + QuoteText(NumberText(rym)) + style + " />");
    return true;
}

bool cSVG::AddPoint(float x1m, float y1m, int32_t RGBStroke, int16_t iStrokeWidth,
                    const std::string& sID, const std::string& sStyle) {
    // SVG draws a line of no length only when its stroke-linecap is round or square, so the
    // visibility of a point depends on the style.
    return AddLine(x1m, y1m, x1m, y1m, RGBStroke, iStrokeWidth, sID, sStyle);
}

bool cSVG::AddLine(float x1m, float y1m, float x2m, float y2m, int32_t RGBStroke,
                   int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle) {
    // The -1 is the fill: a line has no area, so it is styled as a shape without fill colour.
    const std::string style = ShapeStyle(-1, RGBStroke, iStrokeWidth, sStyle);
    if (iFileNo == 0) return false;
    WriteRecord(sIndent + "<line" + sID + " x1=" + QuoteText(NumberText(SVGx(x1m))) +
                " y1=" + QuoteText(NumberText(SVGy(y1m))) +
                " x2=" + QuoteText(NumberText(SVGx(x2m))) +
                " y2=" + QuoteText(NumberText(SVGy(y2m))) + style + " />");
    return true;
}

bool cSVG::AddArc(float x1, float y1, float R1, float thetaS, float thetaE, int32_t RGBStroke,
                  int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle) {
    if (iFileNo == 0) return false;
    double end = thetaE;
    // The end is moved past the start by one turn: from 350 to 10 becomes 350 to 370, a span of 20
    // with points at 350, 355, 360, 365 and 370.
    if (thetaE < thetaS) end += 360.0;
    const double span = end - thetaS;
    if (span >= 365.0)
        throw RuntimeError(ErrorCode::InvalidCall, "An arc may span at most 364 degrees");

    // A point every 5 degrees from the start, counted rather than summed so that no angle
    // is lost to rounding, and the last one exactly at the end angle.
    const auto steps = static_cast<int32_t>(std::floor(span / kArcStepDegrees));
    FloatArray x, y;
    // There are steps + 1 step points, counting the start, and possibly a separate end point;
    // index 0 is not used.
    x.ReDim(0, steps + 2);
    y.ReDim(0, steps + 2);
    // Points are worked out in drawing coordinates. The mapping to the file happens later in
    // PointList, so it must not be applied here as well.
    auto pointAt = [&](int32_t index, double t) {
        float a = static_cast<float>(t);
        if (a > 360.0f) a -= 360.0f;
        x[index] = x1 + R1 * CosOfDegrees(a);
        y[index] = y1 + R1 * SinOfDegrees(a);
    };
    int32_t count = 0;
    double last = thetaS;
    for (int32_t k = 0; k <= steps; ++k) {
        last = static_cast<float>(thetaS + kArcStepDegrees * k);
        pointAt(++count, last);
    }
    if (end - last > 1e-4) ++count;  // otherwise the end replaces a step point just below it
    // From 0 to 12 the steps give 0, 5 and 10, and 12 becomes a fourth point. From 0 to 10 the
    // last step already lies on the end, so it is overwritten instead of doubled.
    pointAt(count, end);
    // Equal start and end angles leave a single point, so nothing is written; a full circle has to
    // be asked for as 0 to 360.
    if (count < 2) return false;
    // PointList takes the upper bound as the number of points, so a spare slot left at the end
    // would be written as an extra point.
    x.ReDimPreserve(count);
    y.ReDimPreserve(count);
    return AddPolyLine(x, y, RGBStroke, iStrokeWidth, sID, sStyle);
}

std::string cSVG::PointList(const FloatArray& x1m, const FloatArray& y1m, int blanks) const {
    // The x array alone sets the number of points, so y1m must reach at least as far. Points count
    // from 1.
    const int32_t n = ModGen::ArrayUBound(x1m);
    std::string list;
    list.reserve(static_cast<std::size_t>(n) * 20);
    for (int32_t j = 1; j <= n; ++j) {
        list += NumberText(SVGx(x1m[j]));
        list += ',';
        list += NumberText(SVGy(y1m[j]));
        list += ' ';
        // A new line starts after every fourth point unless it is the last: 8 points give one
        // break, 9 give two.
        if (j % 4 == 0 && j != n) {
            list += "\r\n";
            list += sIndent;
            list.append(static_cast<std::size_t>(blanks), ' ');
        }
    }
    while (!list.empty() && list.back() == ' ') list.pop_back();
    return list;
}

bool cSVG::AddPolyLine(const FloatArray& x1m, const FloatArray& y1m, int32_t RGBStroke,
                       int16_t iStrokeWidth, const std::string& sID, const std::string& sStyle) {
    const std::string style = LineStyle(RGBStroke, iStrokeWidth, sStyle);
    if (iFileNo == 0 || ModGen::ArrayUBound(x1m) == 0) return false;
    WriteRecord(sIndent + "<polyline" + sID + " points=" +
                QuoteText(PointList(x1m, y1m, kPolylineContinuation)) + style + " />");
    return true;
}

bool cSVG::AddPolygon(const FloatArray& x1m, const FloatArray& y1m, int32_t RGBFill,
                      int32_t RGBStroke, int16_t iStrokeWidth, const std::string& sID,
                      const std::string& sStyle) {
    // SVG joins the last point of a polygon to the first by itself, so the caller need not repeat
    // the first point.
    const std::string style = ShapeStyle(RGBFill, RGBStroke, iStrokeWidth, sStyle);
    if (iFileNo == 0 || ModGen::ArrayUBound(x1m) == 0) return false;
    WriteRecord(sIndent + "<polygon" + sID + " points=" +
                QuoteText(PointList(x1m, y1m, kPolygonContinuation)) + style + " />");
    return true;
}

bool cSVG::AddText(const std::u16string& sText, float xm, float ym, float& FontSizem, float Angle,
                   int32_t RGBFill, int16_t iStrokeWidth, const std::string& sID,
                   const std::string& sStyle) {
    // FontSizem is passed on by reference before the open check, so the caller's variable can
    // change even when the call returns false.
    const std::string style = TextStyle(FontSizem, RGBFill, sStyle);
    if (iFileNo == 0) return false;
    auto writeText = [&](const std::string& x, const std::string& y) {
        WriteRecord(sIndent + "<text" + sID + " x=" + QuoteText(x) + " y=" + QuoteText(y) + style +
                    ">\r\n" + sIndent + EscapeText(sText) + "\r\n" + sIndent + "</text>");
    };
    if (Angle != 0.0f) {
        // The outer group moves the origin to the anchor and the inner one turns about that
        // origin, so the text, written at 0,0, rotates about its own anchor. In the opposite order
        // the anchor itself would swing round the drawing's origin. SVG turns clockwise for
        // positive angles, hence the changed sign when y points up.
        BeginTransformTranslate(SVGx(xm), SVGy(ym));
        BeginTransformRotate(m_originTopLeft ? Angle : -Angle);
        writeText(NumberText(int32_t{0}), NumberText(int32_t{0}));
        EndTransform();
        EndTransform();
    } else {
        writeText(NumberText(SVGx(xm)), NumberText(SVGy(ym)));
    }
    return true;
}

bool cSVG::AddImage(float xCm, float yCm, float WidthCm, float HeightCm,
                    const std::string& sImageFile, const std::string& sID,
                    const std::string& sStyle) {
    if (iFileNo == 0) return false;
    // SVG places an image by its upper edge while yCm is the lower one, so the height is taken off
    // after mapping: a mapped y of 10 and a height of 4 give y = 6.
    WriteRecord(sIndent + "<image" + sID + " x=" + QuoteText(NumberText(SVGx(xCm))) +
                " y=" + QuoteText(NumberText(SVGy(yCm) - HeightCm)) +
                " width=" + QuoteText(NumberText(WidthCm)) +
                " height=" + QuoteText(NumberText(HeightCm)) +
                " xlink:href=" + QuoteText(sImageFile) + " />");
    return true;
}

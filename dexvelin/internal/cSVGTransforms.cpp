/*
 * Writes SVG group tags: the transform methods each compose one transform function as text and
 * hand it to BeginTransform, which writes the opening tag and leaves sIndent at six blanks for
 * what follows. EndTransform and EndG share EndGroup. Open groups are not counted, so callers must
 * pair every begin with one end. While iFileNo is 0, nothing is written and the methods return
 * false.
 */
#include <string>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cSVG.h"

using qx::dexvelin::NumberText;

namespace {
constexpr char kGroupIndent[] = "   ";
constexpr char kInsideGroupIndent[] = "      ";
}  // namespace

// Every group line is written with three blanks and what follows with six: the indentation
// marks "inside a group", not the depth.
bool cSVG::BeginTransform(const std::string& transform) {
    if (iFileNo == 0) return false;
    sIndent = kGroupIndent;
    WriteRecord(sIndent + "<g transform=" + QuoteText(transform) + ">");
    sIndent = kInsideGroupIndent;
    return true;
}

bool cSVG::EndGroup() {
    if (iFileNo == 0) return false;
    sIndent = kGroupIndent;
    WriteRecord(sIndent + "</g>");
    return true;
}

bool cSVG::BeginTransformMatrix(const FloatMatrix& mat3x3) {
    if (iFileNo == 0) return false;
    return BeginTransform("matrix(" + NumberText(mat3x3(1, 1)) + "," + NumberText(mat3x3(1, 2)) +
                          "," + NumberText(mat3x3(1, 3)) + "," + NumberText(mat3x3(2, 1)) + "," +
                          NumberText(mat3x3(2, 2)) + "," + NumberText(mat3x3(2, 3)) + ")");
}

bool cSVG::BeginTransformTranslate(float dx, float dy) {
    if (iFileNo == 0) return false;
    return BeginTransform("translate(" + NumberText(dx) + "," + NumberText(dy) + ")");
}

bool cSVG::BeginTransformScale(float& ScaleX, float& ScaleY) {
    if (iFileNo == 0) return false;
    // The order matters: a zero ScaleY copies ScaleX after its own repair, so (0, 0) becomes (1,
    // 1) and (2, 0) becomes (2, 2). The caller's variables receive the replacements.
    if (ScaleX == 0.0f) ScaleX = 1.0f;
    if (ScaleY == 0.0f) ScaleY = ScaleX;
    return BeginTransform("scale(" + NumberText(ScaleX) + "," + NumberText(ScaleY) + ")");
}

bool cSVG::BeginTransformRotate(float sAngle, std::optional<float> RotX, std::optional<float> RotY) {
    if (iFileNo == 0) return false;
    // Without a centre SVG rotates about the origin; if just one coordinate is given, the other
    // counts as 0.
    if (!RotX && !RotY) return BeginTransform("rotate(" + NumberText(sAngle) + ")");
    return BeginTransform("rotate(" + NumberText(sAngle) + "," + NumberText(RotX.value_or(0.0f)) +
                          "," + NumberText(RotY.value_or(0.0f)) + ")");
}

bool cSVG::BeginTransformSkewX(float sAngle) {
    if (iFileNo == 0) return false;
    return BeginTransform("skewX(" + NumberText(sAngle) + ")");
}

bool cSVG::BeginTransformSkewY(float sAngle) {
    if (iFileNo == 0) return false;
    return BeginTransform("skewY(" + NumberText(sAngle) + ")");
}

bool cSVG::EndTransform() { return EndGroup(); }

// sG goes into the tag as it stands, so it must already be complete, quoted attribute text.
bool cSVG::BeginG(const std::string& sG) {
    if (iFileNo == 0) return false;
    sIndent = kGroupIndent;
    WriteRecord(sIndent + "<g " + sG + ">");
    sIndent = kInsideGroupIndent;
    return true;
}

bool cSVG::EndG() { return EndGroup(); }

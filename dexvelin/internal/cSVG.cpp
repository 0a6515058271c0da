/*
 * Writes the frame of an SVG document and supplies the coordinates, styles and escaped text that
 * go into it. OpenSVG fixes the offsets, box and default stroke width, creates the output and
 * writes the opening records; CloseSVG writes the end tag and commits, while AbandonSVG drops the
 * file. A non-zero iFileNo marks a document as open. The coordinate and style methods use what
 * OpenSVG has set, so they belong between opening and closing.
 */
#include "dexvelin/internal/cSVG.h"

#include <cmath>
#include <utility>

#include "dexvelin/internal/ModGen.h"
#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"

using qx::dexvelin::Divide;
using qx::dexvelin::NumberText;
using qx::dexvelin::ToSingle;

namespace {

constexpr char kDtdSystemId[] =
    "http://www.w3.org/TR/2000/03/WD-SVG-20001102/DTD/svg-20001102-stylable.dtd";
constexpr char kCommentRecord[] = "<!-- Dexvelin 0.0.0.4: converted from DXF to SVG -->";
constexpr char kThreeBlanks[] = "   ";

bool IsBlank(char c) { return c == ' '; }

// The unit of the svg element's size: trimmed, lower case, one of the SVG length units;
// anything else is centimetres.
std::string UnitSuffix(const std::string& sUnit) {
    std::size_t first = 0, last = sUnit.size();
    while (first < last && IsBlank(sUnit[first])) ++first;
    while (last > first && IsBlank(sUnit[last - 1])) --last;
    std::string unit = sUnit.substr(first, last - first);
    // An empty unit stays empty and leaves the size a plain number; " MM " becomes "mm" and "feet"
    // becomes "cm".
    if (unit.empty()) return unit;
    for (char& c : unit)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* known : {"em", "ex", "px", "pt", "pc", "cm", "mm", "in"})
        if (unit == known) return unit;
    return "cm";
}

}  // namespace

cSVG::cSVG() : m_outputFactory(qx::dexvelin::CreateFileOutput) {}

cSVG::~cSVG() {
    if (iFileNo == 0) return;
    try {
        // Destroying the object with a document open still completes the file. A caller that wants
        // it dropped has to call AbandonSVG first.
        CloseSVG();
    } catch (...) {
        // An exception leaving a destructor would end the program, so a failed close turns into a
        // discard.
        AbandonSVG();
    }
}

// Takes effect at the next OpenSVG, which derives the default stroke width from this size.
void cSVG::SetDisplaySize(int32_t widthPx, int32_t heightPx) {
    m_displayWidthPx = widthPx;
    m_displayHeightPx = heightPx;
}

void cSVG::SetOutputFactory(qx::dexvelin::SvgOutputFactory factory) {
    // An empty factory brings back the file output, so OpenSVG has something to call.
    m_outputFactory = factory ? std::move(factory) : qx::dexvelin::CreateFileOutput;
}

bool cSVG::OpenSVG(const std::string& sSVGFile, float WidthCm, float HeightCm, float ViewBoxXmin,
                   float ViewBoxYmin, float ViewBoxXmax, float ViewBoxYmax, const std::string& sID,
                   const std::string& sEntities, const std::string& sUnit, bool fPanControls) {
    // Refused before any member changes, so a document that is already open stays as it was.
    if (WidthCm == 0.0f || HeightCm == 0.0f || sSVGFile.empty()) return false;
    SVGWidthCm = WidthCm;
    SVGHeightCm = HeightCm;
    // A drawing with y up keeps its own coordinates: x as drawn, y turned about 0 (SVG's y
    // points down), the viewBox where that puts the drawing. Shifted into positive numbers
    // and mirrored inside the box, as before, a reader that turns y about 0 (every SVG reader
    // of this program) brought a frame drawn at y 5..15 in at -15..-5.
    if (!m_originTopLeft) {
        OffsetX = 0.0f;
        OffsetY = 0.0f;
    } else {
        // With the origin at the top left, a box from -20 to 30 gets the offset 20 and becomes 0
        // to 50.
        if (ViewBoxXmin < 0.0f) OffsetX = std::fabs(ViewBoxXmin);
        if (ViewBoxYmin < 0.0f) OffsetY = std::fabs(ViewBoxYmin);
    }
    BoxXmin = ToSingle(ViewBoxXmin + OffsetX);
    BoxYmin = ToSingle(ViewBoxYmin + OffsetY);
    BoxXmax = ToSingle(ViewBoxXmax + OffsetX);
    BoxYmax = ToSingle(ViewBoxYmax + OffsetY);
    // Completes a document still open. The new box set above does not disturb it, as CloseSVG
    // writes just the end tag.
    if (iFileNo != 0) CloseSVG();

    const double w = m_displayWidthPx;
    const double h = m_displayHeightPx;
    const float diagonal = static_cast<float>(std::sqrt(w * w + h * h));
    if (diagonal != 0.0f) {
        const float extentX = ToSingle(BoxXmax - BoxXmin);
        const float extentY = ToSingle(BoxYmax - BoxYmin);
        const float extent = extentX > extentY ? extentX : extentY;
        // About 1.5 display pixels in drawing units: an extent of 1000 on a 600 by 800 display,
        // whose diagonal is 1000, gives 1.5.
        DefStrokeWidth = ToSingle(extent * 1.5 / diagonal);
    } else {
        DefStrokeWidth = 0.001f;
    }
    sIndent = kThreeBlanks;
    sUnitSuffix = UnitSuffix(sUnit);

    // If the factory throws, iFileNo is still 0 and the object does not count as open.
    m_output = m_outputFactory(sSVGFile);
    iFileNo = 1;

    // sID follows "<svg" directly, so it has to bring its own leading blank.
    std::string svg = "<svg" + sID + " width=" + QuoteText(NumberText(WidthCm) + sUnitSuffix) +
                      " height=" + QuoteText(NumberText(HeightCm) + sUnitSuffix);
    // Left out only when the box has no extent in either direction; a box flat in one direction is
    // still written.
    if (BoxXmin != BoxXmax || BoxYmin != BoxYmax) {
        // With y up the top edge is -BoxYmax: a drawing at y 5 to 15 gets a box starting at -15
        // with height 10, matching what SVGy returns.
        svg += " viewBox=" + QuoteText(NumberText(BoxXmin) + " " + NumberText(m_originTopLeft ? BoxYmin : -BoxYmax) + " " +
                                       NumberText(ToSingle(BoxXmax - BoxXmin)) + " " +
                                       NumberText(ToSingle(BoxYmax - BoxYmin)));
    }
    svg += " enableZoomAndPanControls=" + QuoteText(fPanControls ? "true" : "false") + ">";

    WriteRecord("<?xml version=" + QuoteText("1.0") + " standalone=" + QuoteText("no") + "?>");
    // The declaration stays open here; the next record adds the system id and sEntities and closes
    // it, so the two must stay together.
    WriteRecord("<!DOCTYPE svg PUBLIC " + QuoteText("-//W3C//DTD SVG 20001102 Stylable//EN"));
    WriteRecord(sIndent + QuoteText(kDtdSystemId) + sEntities + ">");
    WriteRecord(kCommentRecord);
    WriteRecord(svg);
    sUnitSuffix.clear();
    return true;
}

bool cSVG::CloseSVG() {
    if (iFileNo == 0) return false;
    WriteRecord("</svg>");
    WriteRecord("");
    // The output is taken over and iFileNo reset before Commit, so that after a failure the object
    // is closed and the destructor does not commit again.
    std::unique_ptr<qx::dexvelin::SvgOutput> output = std::move(m_output);
    iFileNo = 0;
    try {
        output->Commit();
    } catch (...) {
        output->Discard();  // a file that could not be completed does not stay
        throw;
    }
    return true;
}

void cSVG::AbandonSVG() noexcept {
    // With no document open there is no output, and the call just resets the state.
    if (m_output) m_output->Discard();
    m_output.reset();
    iFileNo = 0;
}

// Needs an open document, since m_output is used without a check.
void cSVG::WriteRecord(const std::string& record) {
    m_output->Write(record);
    m_output->Write("\r\n");
}

float cSVG::SVGx(float x) const { return OffsetX + x; }

float cSVG::SVGy(float y) const {
    if (m_originTopLeft) return OffsetY + y;
    return -y;
}

// Turning y over reverses the sense of rotation, so 30 degrees becomes -30.
float cSVG::SVGAngle(float a) const { return m_originTopLeft ? a : -a; }

// Expresses a width as a whole number of default strokes, scaled by the document size. With 10 by
// 10 cm, a box of 100 by 100 and DefStrokeWidth 0.1, a width of 10 gives 0.1414 * 10 / 0.15, about
// 9.43, and so 9. The style methods read a result of 0 as the default width.
int16_t cSVG::SVGStrokeWidth(float w) const {
    if (iFileNo == 0) return 0;
    const float extentX = BoxXmax - BoxXmin;
    const float extentY = BoxYmax - BoxYmin;
    // A flat box would make the divisions below run into zero.
    if (extentX == 0.0f || extentY == 0.0f) return 0;
    const float sx = ToSingle(SVGWidthCm / extentX);
    const float sy = ToSingle(SVGHeightCm / extentY);
    const double scale = std::sqrt(static_cast<double>(sx) * sx + static_cast<double>(sy) * sy);
    const double width = std::floor(Divide(scale * w, DefStrokeWidth * 1.5));
    // Written as a negated range so that not-a-number raises too.
    if (!(width >= -32768.0 && width <= 32767.0)) qx::dexvelin::ThrowOverflow();
    return static_cast<int16_t>(width);
}

// Adds the quotation marks and changes nothing inside, so the text must already be fit for an
// attribute value.
std::string cSVG::QuoteText(const std::string& text) { return "\"" + text + "\""; }

std::string cSVG::EscapeText(const std::u16string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size() * 8);
    for (const char16_t unit : text) {
        // Just the letters a to z go out as they are. Everything else becomes a numeric reference,
        // "A" for instance "&#x0041;", so markup characters cannot end the text.
        if (unit >= u'a' && unit <= u'z') {
            escaped.push_back(static_cast<char>(unit));
            continue;
        }
        std::string hex;
        // Puts the digits in front from the lowest up; the test for empty gives the value 0 one
        // digit.
        for (unsigned v = unit; v != 0 || hex.empty(); v >>= 4) hex.insert(hex.begin(), kHex[v & 15u]);
        // A 16-bit unit has at most four hex digits, so sZeroPad pads here and never cuts.
        escaped += "&#x" + ModGen::sZeroPad(4, hex) + ";";
    }
    return escaped;
}

std::string cSVG::StyleAttribute(const std::string& style) const {
    return "\r\n" + sIndent + " style=" + QuoteText(style);
}

std::string cSVG::ShapeStyle(int32_t RGBFill, int32_t RGBStroke, int16_t iStrokeWidth,
                             const std::string& sStyle) const {
    // A style from the caller replaces the whole generated one, colours and width included.
    if (!sStyle.empty()) return StyleAttribute(sStyle);
    // The width counts default strokes: 3 with DefStrokeWidth 0.5 gives 1.5.
    const float width = iStrokeWidth != 0 ? ToSingle(DefStrokeWidth * iStrokeWidth) : DefStrokeWidth;
    return StyleAttribute("fill:" + sSVGColor(RGBFill) + "; stroke:" + sSVGColor(RGBStroke) +
                          "; stroke-width:" + NumberText(width));
}

std::string cSVG::LineStyle(int32_t RGBStroke, int16_t iStrokeWidth,
                            const std::string& sStyle) const {
    if (!sStyle.empty()) return StyleAttribute(sStyle);
    // Unlike in ShapeStyle, a non-zero width is written as it stands, so 3 gives 3 whatever
    // DefStrokeWidth is.
    const float width = iStrokeWidth != 0 ? static_cast<float>(iStrokeWidth) : DefStrokeWidth;
    return StyleAttribute("fill:" + sSVGColor(-1) + "; stroke:" + sSVGColor(RGBStroke) +
                          "; stroke-width:" + NumberText(width));
}

std::string cSVG::TextStyle(float& FontSizem, int32_t RGBFill, const std::string& sStyle) const {
    if (!sStyle.empty()) return StyleAttribute(sStyle);
    // FontSizem is a reference, so the caller sees the 1 that replaces a 0, but not when sStyle
    // was given and the method has already returned.
    if (FontSizem == 0.0f) FontSizem = 1.0f;
    return StyleAttribute("font-family:Verdana; font-size:" + NumberText(FontSizem) +
                          "; fill:" + sSVGColor(RGBFill));
}

float cSVG::CosOfDegrees(float a) {
    // The work is done in double and narrowed at the end; 90 degrees gives a tiny value rather
    // than exactly 0, so do not compare the result with 0.
    return static_cast<float>(std::cos(a / 180.0 * 3.14159265358979));
}

float cSVG::SinOfDegrees(float a) {
    return static_cast<float>(std::sin(a / 180.0 * 3.14159265358979));
}

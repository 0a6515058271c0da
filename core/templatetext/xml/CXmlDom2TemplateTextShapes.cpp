// Fill record, lines, polygons, arcs, rectangles and logos.
#include "core/templatetext/xml/CXmlDom2TemplateText.h"

#include "core/persist/NumberText.h"

#include <charconv>
#include <iostream>

namespace {

// Turns the shape elements of the data tree into template statements, one text line per shape.
// Each writer takes its values from the shape's children, mostly by position, and checks them
// while it builds its text in local strings. A shape with a fill then calls WriteFillParam, so its
// FillParam line stands directly before its own statement. The output is appended to only once the
// checks have passed, so a false result leaves it unchanged, except in WriteLogo, which can write
// its lines and still return false.
const char* YesUnlessFalse(const std::string& text) { return text == "false" ? "NO" : "YES"; }
// Differs from YesUnlessFalse in text that is neither word: "1" gives NO here and YES there. Pick
// the one whose answer suits an unexpected value.
const char* YesIfTrue(const std::string& text) { return text == "true" ? "YES" : "NO"; }

// "x,y x,y ..." → "x,y:x,y:..."; false unless every pair is two numbers.
bool PointList(const std::string& text, std::string& points)
{
    points.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        const std::string_view pair =
            std::string_view(text).substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        // An empty pair has no comma, so empty text, a doubled blank and a trailing blank all fail
        // here.
        const std::size_t comma = pair.find(',');
        if (comma == std::string_view::npos || !CXmlDom2TemplateText::IsNumber(pair.substr(0, comma)) ||
            !CXmlDom2TemplateText::IsNumber(pair.substr(comma + 1)))
            return false;
        // The digits are copied as written, without reformatting. After a later bad pair the
        // string still holds the earlier ones, so use it only when the result is true.
        points.append(pair);
        if (blank == std::string::npos)
            return true;
        points += ':';
        start = blank + 1;
    }
}

// Ends with a comma and leaves the bracket open; the caller adds the remaining arguments and the
// closing bracket.
std::string Head(const char* keyword, const std::string& uid, const std::string& name)
{
    return std::string(keyword) + "(uid=" + CXmlDom2TemplateText::Quoted(uid) +
           ",name=" + CXmlDom2TemplateText::Quoted(name) + ",";
}

}  // namespace

// Also changes the tree: optional elements missing from the fill are inserted, and they stay there
// even if a bad number makes the call fail afterwards.
bool CXmlDom2TemplateText::WriteFillParam(xmlNodePtr fill, std::string& out, bool square, bool inverted)
{
    if (fill == nullptr)
        return false;
    // FillingActive, Outline, OverlappedLine, FillDirection, EdgeDist, LineSpace,
    // NumberFillCycles, FillAngle by position: without them the line cannot be made.
    static const char* const kNames[8] = {"FillingActive", "Outline",   "OverlappedLine",   "FillDirection",
                                          "EdgeDist",      "LineSpace", "NumberFillCycles", "FillAngle"};
    std::string v[8];
    xmlNodePtr fillAngle = nullptr;
    for (int i = 0; i < 8; ++i) {
        // Checked by name as well: without one of them the rest would shift.
        xmlNodePtr child = ElementAt(fill, i);
        if (!IsNamed(child, kNames[i]))
            return false;
        v[i] = TextOf(child);
        // After the loop this is the eighth child, the anchor behind which the first missing
        // optional element goes.
        fillAngle = child;
    }
    float lineSpace = 0.0f, edgeDist = 0.0f;
    // Only the two distances are parsed, because they are scaled below; the other three are
    // checked and then copied as text.
    if (!ParseNumber(v[5], lineSpace) || !ParseNumber(v[4], edgeDist) || !IsNumber(v[3]) || !IsNumber(v[6]) ||
        !IsNumber(v[7]))
        return false;

    // The named children, each ensured after the one before it; a missing one is
    // inserted only when that one exists.
    auto ensure = [](xmlNodePtr parent, xmlNodePtr after, const char* name, const char* value) {
        // An existing element is found even when its predecessor is null, so a break in the chain
        // stops insertions but not reading.
        xmlNodePtr node = FindElement(parent, name);
        if (node == nullptr && after != nullptr) {
            node = CXmlLibWrapper::NewNode(name);
            if (node != nullptr && *value != '\0')
                CXmlLibWrapper::SetContent(node, value);
            // A node that could not be linked belongs to no tree, so it has to be freed here.
            if (node != nullptr && CXmlLibWrapper::AddNextSibling(after, node) == nullptr) {
                CXmlLibWrapper::FreeNode(node);
                node = nullptr;
            }
        }
        return node;
    };
    // A number ×1000 with four decimals; a missing or empty element takes the default.
    bool numbersOk = true;
    auto thousandths = [&numbersOk](xmlNodePtr node) {
        std::string text;
        float value = 0.0f;
        // The lambda has to return text, so a bad number is only remembered here and rejected once
        // the line is built.
        if (GetText(node, text) && !ParseNumber(text, value))
            numbersOk = false;
        // An element holding 0.5 comes out as 500.0000, and a missing one as 0.0000.
        return qx::FormatFixed(static_cast<double>(value) * 1000.0, 4);
    };
    auto word = [](xmlNodePtr node, const char* fallback) {
        std::string text;
        return GetText(node, text) ? text : std::string(fallback);
    };

    // The index serves only as an anchor for the next element; its value does not go into the
    // FillParam line.
    xmlNodePtr parameterIndex = ensure(fill, fillAngle, "FillParameterIndex", "0");
    xmlNodePtr setId = ensure(fill, parameterIndex, "FillIndexPSetID", "");
    xmlNodePtr accBegin = ensure(fill, setId, "FillAccelerationCompBegin", "0.0");
    xmlNodePtr accEnd = ensure(fill, accBegin, "FillAccelerationCompEnd", "0.0");
    xmlNodePtr sort = ensure(fill, accEnd, "FillSort", "false");
    xmlNodePtr bidirectional = ensure(fill, sort, "FillBidirectional", "true");
    xmlNodePtr meander = ensure(fill, bidirectional, "FillMeander", "false");
    // A missing OutlineParameter is added only if FillIndexPSetID exists as well as FillMeander.
    xmlNodePtr outline = ensure(fill, setId != nullptr ? meander : nullptr, "OutlineParameter", "");
    xmlNodePtr outlineDist = FindElement(outline, "OutlineDist");
    if (outlineDist == nullptr && outline != nullptr)
        outlineDist = CXmlLibWrapper::NewChild(outline, "OutlineDist", "0");
    xmlNodePtr outlineBegin = ensure(outline, outlineDist, "AccelerationCompBegin", "0.0");
    xmlNodePtr outlineEnd = ensure(outline, outlineBegin, "AccelerationCompEnd", "0.0");

    std::string line = std::string("FillParam(") + (square ? "SQUARE" : "DOT") + ",NORMAL,YES," +
                       (inverted ? "YES" : "NO") + ",100.000000,";
    // Line space comes before edge distance, the reverse of the element order: EdgeDist 0 and
    // LineSpace 0.1 give "100.00,0.00,".
    line += qx::FormatFixed(static_cast<double>(lineSpace) * 1000.0, 2) + "," +
            qx::FormatFixed(static_cast<double>(edgeDist) * 1000.0, 2) + "," + v[3] + "," + v[6] + "," + v[7] + ",";
    line += std::string(YesUnlessFalse(v[0])) + "," + YesUnlessFalse(v[1]) + "," + YesUnlessFalse(v[2]);
    // The outline's three values come first, marked O, A and A; the fill's own two accelerations
    // follow without a letter.
    line += ",O" + thousandths(outlineDist) + ",A" + thousandths(outlineBegin) + ",A" + thousandths(outlineEnd) +
            "," + thousandths(accBegin) + "," + thousandths(accEnd);
    line += std::string(",B") + YesIfTrue(word(bidirectional, "true")) + ",S" + YesIfTrue(word(sort, "false")) +
            ",M" + YesIfTrue(word(meander, "false")) + ")\n";
    if (!numbersOk)
        return false;
    out += line;
    return true;
}

bool CXmlDom2TemplateText::WriteLine(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                     const std::string& name)
{
    std::string text, points;
    // The points are the first child, as a line has no fill and gets no FillParam line.
    if (!GetText(FirstElement(shape), text) || !PointList(text, points))
        return false;
    out += Head("Line", uid, name) + points + "," + qx::FormatInt(layer) + ")\n";
    return true;
}

bool CXmlDom2TemplateText::WritePolygon(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                        const std::string& name)
{
    xmlNodePtr fill = FirstElement(shape);
    std::string text, points;
    if (!GetText(NextElement(fill), text) || !PointList(text, points))
        return false;
    // Runs after the point check, since a failure there would otherwise leave a FillParam line
    // without its polygon.
    if (!WriteFillParam(fill, out, true, false))
        return false;
    out += Head("Polygon", uid, name) + points + "," + qx::FormatInt(layer) + ")\n";
    return true;
}

bool CXmlDom2TemplateText::WriteArc(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                    const std::string& name)
{
    // ArcX, ArcY, ArcFill, then rx, ry, StartAngle, EndAngle, ArcType.
    std::string x, y;
    if (!GetText(ElementAt(shape, 0), x) || !GetText(ElementAt(shape, 1), y) || !IsNumber(x) || !IsNumber(y))
        return false;
    xmlNodePtr fill = ElementAt(shape, 2);
    std::string line = Head("Arc", uid, name);
    // Four numbers and the closing word: what ARC reads before the centre.
    int count = 0;
    // Runs through all remaining siblings, so a sixth value fails the check instead of being
    // ignored.
    for (xmlNodePtr value = NextElement(fill); value != nullptr; value = NextElement(value), ++count) {
        std::string text;
        GetText(value, text);
        const bool ok = count < 4 ? IsNumber(text)
                                  : count == 4 && (text == "ARC_CLOSE" || text == "ARC_MID_CLOSE" || text == "ARC_OPEN");
        if (!ok)
            return false;
        line += text + ",";
    }
    if (count != 5)
        return false;
    if (!WriteFillParam(fill, out, true, false))
        return false;
    // The centre is read first but written after the arc type: radii, angles, type, x, y, layer.
    out += line + x + "," + y + "," + qx::FormatInt(layer) + ")\n";
    return true;
}

bool CXmlDom2TemplateText::WriteRect(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                     const std::string& name)
{
    // RectX, RectY, RectFill, then RectWidth, RectHeight, arc.
    std::string x, y;
    if (!GetText(ElementAt(shape, 0), x) || !GetText(ElementAt(shape, 1), y) || !IsNumber(x) || !IsNumber(y))
        return false;
    xmlNodePtr fill = ElementAt(shape, 2);
    std::string line = Head("Rect", uid, name) + x + "," + y;
    // RECT reads width and height together (and then the rounding): a tree that
    // lost one of them would shift the others.
    static const char* const kSizes[3] = {"RectWidth", "RectHeight", "arc"};
    int count = 0;
    for (xmlNodePtr value = NextElement(fill); value != nullptr; value = NextElement(value), ++count) {
        std::string text;
        // The count is tested first, which keeps a fourth element from indexing past the three
        // names.
        if (count >= 3 || !IsNamed(value, kSizes[count]) || !GetText(value, text) || !IsNumber(text))
            return false;
        // Sizes are joined by colons: position 1,2 with width 30 and height 10 gives "1,2:30:10".
        line += ":" + text;
    }
    // No sizes, two or all three are accepted; a width without its height is not.
    if (count == 1)
        return false;
    if (!WriteFillParam(fill, out, true, false))
        return false;
    out += line + "," + qx::FormatInt(layer) + ")\n";
    return true;
}

bool CXmlDom2TemplateText::WriteLogo(xmlNodePtr shape, std::string& out, int layer, const std::string& uid,
                                     const std::string& name)
{
    // A missing display setting makes the result false but does not stop the writing: DOT and not
    // inverted are used instead.
    bool result = true;
    bool square = false;
    bool inverted = false;
    if (xmlNodePtr node = FindElement(shape, "PixelRepresentation")) {
        square = TextOf(node) == "Grid";
    } else {
        std::cerr << "missing node " << "PixelRepresentation" << "\n";
        result = false;
    }
    if (xmlNodePtr node = FindElement(shape, "DisplayInverted")) {
        inverted = TextOf(node) == "1";
    } else {
        std::cerr << "missing node " << "DisplayInverted" << "\n";
        result = false;
    }
    // LogoIDREF, then the bounds LogoXMin, LogoYMin, LogoXMax, LogoYMax.
    std::string bounds[4];
    for (int i = 0; i < 4; ++i)
        if (!GetText(ElementAt(shape, i + 1), bounds[i]) || !IsNumber(bounds[i]))
            return false;
    xmlNodePtr logoName = FindElement(shape, "LogoName");
    if (logoName == nullptr)
        return false;
    // The fill is taken as the last child, so an element placed after it would be read as the fill
    // and fail the name check.
    if (!WriteFillParam(LastElement(shape), out, square, inverted))
        return false;
    out += Head("Logo", uid, name) + Quoted(TextOf(logoName)) + "," + bounds[0] + "," + bounds[1] + "," + bounds[2] +
           "," + bounds[3] + "," + qx::FormatInt(layer) + ")\n";
    // False here can mean that both lines were written with a default setting, so callers cannot
    // take it as nothing written.
    return result;
}

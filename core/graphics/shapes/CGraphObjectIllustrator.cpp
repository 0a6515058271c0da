/*
 * Builds the shapes of a graph object from a stream of path text. ReadIllustratorPaths first takes
 * size and origin from the header, then goes through the operator lines once. What must last from
 * line to line sits in ReaderState: the path being collected, the current point, the stroke and
 * fill levels, the current shape and the open groups. Path operators add primitives to one reused
 * polygon, and a painting operator copies it into a shape and empties it. Operator lines whose
 * numbers cannot be read leave that state as it was.
 */
#include "core/graphics/shapes/CGraphObject.h"

#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/Rounding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <string>
#include <string_view>
#include <vector>

// Reader of the path text of simplified Illustrator files, as converters write
// them ("pstoedit -f ps2ai"): a header up to "%%EndSetup" with the bounding box,
// then one operator per line. Only the operators of paths, grey and CMYK
// levels and groups are understood; every other line is ignored.

namespace {

// A point is 1/72 inch and an inch 25400 micrometres, so 72 points give 25400.
constexpr float kPointToMicrometre = 352.77777f;
constexpr std::size_t kMaxLine = 253;

// Reads one line: up to a line feed (removed) or kMaxLine characters. A
// carriage return before the line feed stays. False at the end of the input.
bool ReadLine(std::streambuf& in, std::string& line)
{
    line.clear();
    using Traits = std::streambuf::traits_type;
    for (;;) {
        // Tested before reading, so no character is lost: the remainder of a long line comes with
        // the next call as a line of its own. A line of exactly 253 characters is followed by an
        // empty one, which holds no operator.
        if (line.size() >= kMaxLine)
            return true;
        const Traits::int_type c = in.sbumpc();
        // A last line without a line feed still counts.
        if (Traits::eq_int_type(c, Traits::eof()))
            return !line.empty();
        if (Traits::to_char_type(c) == '\n')
            return true;
        line.push_back(Traits::to_char_type(c));
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Reads `count` numbers from the start of text, then requires (after blanks
// and tabs) a character of `terminators`; endOk also accepts the end of text.
// The C locale's number form, whatever the process locale.
bool ParseNumbers(std::string_view text, int count, float* values, std::string_view terminators,
                  bool endOk = false)
{
    std::size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        while (pos < text.size() && qx::IsSpace(text[pos]))
            ++pos;
        // std::from_chars does not take a leading plus sign, so it is stepped over.
        if (pos < text.size() && text[pos] == '+')
            ++pos;
        float v = 0.0f;
        const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v);
        // std::from_chars also accepts inf and nan, which must not become coordinates or levels.
        if (ec != std::errc() || !std::isfinite(v))
            return false;
        values[i] = v;
        pos = static_cast<std::size_t>(end - text.data());
        if (i + 1 < count) {
            if (pos >= text.size())
                return false;
            const char c = text[pos];
            // Numbers may touch if the next one shows its own start: 10-5 gives 10 and -5, while
            // 10,5 is refused.
            if (!qx::IsDigit(c) && !IsBlank(c) && c != '+' && c != '-' && c != '.')
                return false;
        }
    }
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    if (pos >= text.size())
        return endOk;
    return terminators.find(text[pos]) != std::string_view::npos;
}

// The four numbers after the first ':' of a comment line. Converters that
// write bare line feeds end the line with the fourth number, so the end of the
// line counts as well as a carriage return.
bool ParseBoxComment(std::string_view line, float* box)
{
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos)
        return false;
    return ParseNumbers(line.substr(colon + 1), 4, box, "\n\r", true);
}

// Rounds down to one of eight levels: darkness 0.5 gives 3.5 and so level 3, and level 7 needs
// full darkness.
int LevelOf(float darkness)
{
    const float level = std::floor(darkness * 7.0f);
    return static_cast<int>(std::clamp(level, 0.0f, 7.0f));
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

int GreyLevel(float grey) { return LevelOf(1.0f - Clamp01(grey)); }

int CmykLevel(const float* cmyk)
{
    const float c = Clamp01(cmyk[0]), m = Clamp01(cmyk[1]), y = Clamp01(cmyk[2]), k = Clamp01(cmyk[3]);
    if (c == 0.0f && m == 0.0f && y == 0.0f && k == 0.0f)
        return 0;
    // Black is added to each ink before the three are weighted. Cyan alone gives darkness 0.3 and
    // level 2; full black gives 1 and level 7.
    const float darkness = 1.0f - (0.3f * (1.0f - std::min(1.0f, c + k)) + 0.59f * (1.0f - std::min(1.0f, m + k)) +
                                   0.11f * (1.0f - std::min(1.0f, y + k)));
    return LevelOf(darkness);
}

bool StartsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The levels start at 7, the darkest, until a grey or CMYK line sets them. The polygon serves one
// path after another, so shapes must receive copies of it.
struct ReaderState {
    CPointF origin;
    CGraphPolygon polygon;
    bool inPath = false;
    CPointF current;
    int strokeLevel = 7;
    int fillLevel = 7;
    bool compound = false;
    CGraphShape* shape = nullptr;
    std::vector<CGraphShape*> groupStack;  // indexed by the group depth
    std::size_t depth = 0;

    CPointF Map(float x, float y) const
    {
        // With the origin at 100, 200 the point 172, 200 becomes about 25400, 0: shifting first
        // puts the lower left corner of the box at zero.
        return {kPointToMicrometre * (x - origin.x), kPointToMicrometre * (y - origin.y)};
    }
    // Coordinate pairs of an operator line; a point beyond the float range in
    // micrometres makes the line unreadable like a malformed number.
    bool ParsePoints(std::string_view line, int count, float* values, std::string_view terminators) const
    {
        if (!ParseNumbers(line, count, values, terminators))
            return false;
        for (int i = 0; i + 1 < count; i += 2) {
            const CPointF p = Map(values[i], values[i + 1]);
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
        }
        return true;
    }
    void EndPath()
    {
        polygon.DeletePrimitives();
        inPath = false;
    }
};

}  // namespace

// Existing shapes are deleted before anything is read. A stream without a buffer or without the
// end of the setup section returns true with no shapes, so callers that need content must count
// them as ReadPlot does. False means that something could not be added or memory ran out; shapes
// read until then stay in the object.
bool CGraphObject::ReadIllustratorPaths(std::istream& in)
{
    DeleteShapes();
    std::streambuf* buffer = in.rdbuf();
    if (!buffer)
        return true;
    std::string line;

    float hiRes[4] = {}, plain[4] = {};
    bool haveHiRes = false, havePlain = false, setupEnded = false;
    while (ReadLine(*buffer, line)) {
        if (StartsWith(line, "%%EndSetup")) {
            setupEnded = true;
            break;
        }
        float box[4];
        // A box comment without numbers, such as (atend), is ignored; of several readable ones the
        // last counts.
        if (StartsWith(line, "%%HiResBoundingBox:") && ParseBoxComment(line, box)) {
            std::copy(box, box + 4, hiRes);
            haveHiRes = true;
        } else if (StartsWith(line, "%%BoundingBox:") && ParseBoxComment(line, box)) {
            std::copy(box, box + 4, plain);
            havePlain = true;
        }
    }
    const float* box = haveHiRes ? hiRes : havePlain ? plain : nullptr;
    const float zero[4] = {};
    if (!box)
        box = zero;
    SetRefPoint(0, 0);
    SetOrigin(0, 0);
    // The absolute difference allows the corners in either order. A box of 0 0 72 144 is about
    // 25400 wide and 50800 high.
    SetHeight(qx::SaturateInt(std::fabs(box[3] - box[1]) * kPointToMicrometre));
    SetWidth(qx::SaturateInt(std::fabs(box[2] - box[0]) * kPointToMicrometre));
    if (!setupEnded)
        return true;

    ReaderState st;
    st.origin = {std::min(box[0], box[2]), std::min(box[1], box[3])};
    try {
        auto newShape = [&]() -> bool {
            auto* shape = new CGraphShape();
            if (!AddShape(shape))
                return false;
            st.shape = shape;
            return true;
        };
        auto addCopy = [&]() -> bool { return st.shape->AddPolygon(new CGraphPolygon(st.polygon), 4); };

        while (ReadLine(*buffer, line)) {
            // These lines also reach the operator search below, where their letter opens or closes
            // a group. That is how the fills of a compound path come to share one shape.
            if (StartsWith(line, "*u"))
                st.compound = true;
            else if (StartsWith(line, "*U"))
                st.compound = false;
            // Has to come before the skip of comment lines, as it starts with a percent sign
            // itself. An unreadable one falls through to that skip.
            if (StartsWith(line, "%%OriginalHiResBoundingBox:")) {
                float original[4];
                if (ParseBoxComment(line, original)) {
                    SetOrigin(RoundToInt(static_cast<double>(original[0] * kPointToMicrometre)),
                              RoundToInt(static_cast<double>(original[1] * kPointToMicrometre)));
                    continue;
                }
            }
            if (StartsWith(line, "%"))
                continue;
            // The first letter from this set picks the operator. Where numbers are expected, the
            // terminator check confirms that the letter directly follows them.
            const std::size_t at = line.find_first_of("mlLcCvVyYNnFfBbSsKkGgUu");
            if (at == std::string::npos)
                continue;
            const char op = line[at];
            float v[6];
            switch (op) {
            case 'm':
                if (st.ParsePoints(line, 2, v, "m")) {
                    st.current = st.Map(v[0], v[1]);
                    // A second move without painting in between adds another dot to the same
                    // polygon, so one path can hold several contours.
                    if (!st.polygon.AddPrimitive(new CGraphDot(st.current), 4))
                        return false;
                    st.inPath = true;
                }
                break;
            case 'l':
            case 'L':
                if (st.inPath && st.ParsePoints(line, 2, v, "lL")) {
                    const CPointF p = st.Map(v[0], v[1]);
                    if (!st.polygon.AddPrimitive(new CGraphVector(st.current, p), 4))
                        return false;
                    st.current = p;
                }
                break;
            case 'c':
            case 'C':
            case 'v':
            case 'V':
            case 'y':
            case 'Y': {
                // The short forms carry two points instead of three: v takes the current point as
                // first control point, y takes the end point as second.
                const bool full = op == 'c' || op == 'C';
                const char* terminators = full ? "cC" : (op == 'v' || op == 'V') ? "vV" : "yY";
                if (!st.inPath || !st.ParsePoints(line, full ? 6 : 4, v, terminators))
                    break;
                const CPointF p1 = st.Map(v[0], v[1]);
                const CPointF p2 = st.Map(v[2], v[3]);
                CPointF c1, c2, end;
                if (full) {
                    c1 = p1;
                    c2 = p2;
                    end = st.Map(v[4], v[5]);
                } else if (op == 'v' || op == 'V') {
                    c1 = st.current;
                    c2 = p1;
                    end = p2;
                } else {
                    c1 = p1;
                    c2 = p2;
                    end = p2;
                }
                if (!st.polygon.AddPrimitive(new CGraphSpline(st.current, c1, c2, end), 4))
                    return false;
                st.current = end;
                break;
            }
            case 'N':
            case 'n':
                if (st.inPath)
                    st.EndPath();
                break;
            case 'F':
            case 'f':
            case 'B':
            case 'b':
                if (!st.inPath)
                    break;
                // Filling closes the path even if its ends do not meet; B and b are stored as a
                // fill without stroke.
                st.polygon.m_bClosed = true;
                st.polygon.m_bDrawn = true;
                st.polygon.m_bStroke = false;
                // Inside a compound path the holes come from the inside rule of
                // the hatch, not from white.
                st.polygon.m_bWhite = st.fillLevel == 0 && !st.compound;
                st.polygon.m_iPen = st.strokeLevel;
                // Outside a group each fill opens a shape of its own. CollectIntersections looks
                // at later shapes too, so a later fill can cut the hatch of an earlier one. Inside
                // a group the fills gather in the current shape.
                if ((!st.shape || st.depth == 0) && !newShape())
                    return false;
                if (!addCopy())
                    return false;
                st.EndPath();
                break;
            case 'S':
            case 's':
                if (!st.inPath)
                    break;
                // A stroke of level 0 leaves no polygon, but its path is still ended. Unlike
                // fills, strokes join the current shape and open one only if there is none.
                if (st.strokeLevel != 0) {
                    if (op == 's')
                        st.polygon.m_bClosed = true;
                    st.polygon.m_bDrawn = true;
                    st.polygon.m_bStroke = true;
                    st.polygon.m_bWhite = st.fillLevel == 0;
                    st.polygon.m_iPen = st.strokeLevel;
                    if (!st.shape && !newShape())
                        return false;
                    if (!addCopy())
                        return false;
                }
                st.EndPath();
                break;
            case 'G':
            case 'g':
                // Capital letters set the stroke level, small ones the fill level.
                if (ParseNumbers(line, 1, v, "gG"))
                    (op == 'G' ? st.strokeLevel : st.fillLevel) = GreyLevel(v[0]);
                break;
            case 'K':
            case 'k':
                if (ParseNumbers(line, 4, v, "kK"))
                    (op == 'K' ? st.strokeLevel : st.fillLevel) = CmykLevel(v);
                break;
            case 'u':
                if (st.groupStack.size() <= st.depth)
                    st.groupStack.resize(st.depth + 1);
                // Keeps the shape to return to, which may be null; later groups of the same depth
                // reuse the slot.
                st.groupStack[st.depth] = st.shape;
                ++st.depth;
                if (!newShape())
                    return false;
                break;
            case 'U':
                // A closing without a matching opening is ignored.
                if (st.depth > 0) {
                    --st.depth;
                    st.shape = st.groupStack[st.depth];
                }
                break;
            default:
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CGraphObject::ReadPlot(std::istream& in)
{
    // An opened group counts as a shape here even if nothing was painted in it.
    return ReadIllustratorPaths(in) && GetShapeCount() > 0;
}

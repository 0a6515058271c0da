/*
 * Turns the text of an SVG path into polygons of lines and cubic splines inside the caller's
 * shape. One reader walks the text from front to back: a letter sets the command in force, and the
 * numbers after it are taken one group at a time, so a group without a letter repeats that
 * command. The current point, the subpath start, the last control points and the previous command
 * carry over from group to group, so groups must run in text order. A group is read completely
 * before anything is drawn, so an unreadable one adds no primitive.
 */
#include "core/graphics/shapes/CGraphPolygon.h"
#include "core/graphics/shapes/CGraphShape.h"
#include "core/graphics/shapes/CGraphSpline.h"
#include "core/graphics/shapes/CGraphVector.h"
#include "core/graphics/fonts/SvgFontImport.h"
#include "core/persist/AsciiChars.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsKnownCommand(char c)
{
    switch (Upper(c)) {
    case 'M': case 'Z': case 'L': case 'H': case 'V': case 'C': case 'S': case 'Q': case 'T':
        return true;
    default:
        return false;
    }
}

// The reader's state over one text.
class PathReader {
public:
    PathReader(std::string_view text, CGraphShape& shape, float baseline)
        : m_text(text), m_shape(shape), m_baseline(baseline)
    {
    }

    // Each pass either takes a letter, executes one group of numbers or skips at least one
    // character, so the loop ends for every input.
    void Run()
    {
        while (true) {
            SkipBlanks();
            if (m_pos >= m_text.size())
                return;
            const char c = m_text[m_pos];
            if (IsAsciiLetter(c)) {
                ++m_pos;
                m_command = c;
                if (!IsKnownCommand(c)) {
                    std::fprintf(stderr, "Unknown type '%c' found in path specification\n", c);
                    SkipToNextLetter();
                    // The skipped letter counts as the previous command, so an S or T after it
                    // starts from the current point instead of mirroring an older control point.
                    m_previous = c;
                    continue;
                }
                // Z takes no numbers, so it is finished here. Numbers that follow it belong to no
                // command and are skipped below.
                if (Upper(c) == 'Z') {
                    ClosePath();
                    m_previous = c;
                    continue;
                }
            }
            // Numbers for the command in force (also an implied repeat); what cannot
            // be read as such is passed over up to the next letter.
            if (Upper(m_command) == 'Z' || !IsKnownCommand(m_command) || !Execute()) {
                SkipToNextLetter();
                continue;
            }
            // Set only after a group was carried out: S, T and Z decide by the last command that
            // took effect, not by one whose numbers failed.
            m_previous = m_command;
        }
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size() && (qx::IsSpace(m_text[m_pos]) || m_text[m_pos] == ','))
            ++m_pos;
    }

    // Past at least one character, then up to the next letter that can start a
    // command (an exponent's 'e' cannot).
    void SkipToNextLetter()
    {
        if (m_pos < m_text.size() && !IsAsciiLetter(m_text[m_pos]))
            ++m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (IsAsciiLetter(c) && c != 'e' && c != 'E')
                return;
            ++m_pos;
        }
    }

    // A decimal number, then white space and at most one ','.
    bool ReadNumber(float& out)
    {
        // The scan works on a local position, so a failed read leaves both m_pos and out as they
        // were.
        std::size_t p = m_pos;
        while (p < m_text.size() && qx::IsSpace(m_text[p]))
            ++p;
        if (p < m_text.size() && m_text[p] == '+')
            ++p;  // from_chars takes only '-'
        const std::size_t start = p;
        std::size_t q = (p < m_text.size() && m_text[p] == '-') ? p + 1 : p;
        // A digit or a point and a digit: no "inf", "nan" or hex forms.
        if (q >= m_text.size())
            return false;
        if (!IsDigitChar(m_text[q]) && !(m_text[q] == '.' && q + 1 < m_text.size() && IsDigitChar(m_text[q + 1])))
            return false;
        float value = 0.0f;
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_text.size();
        // Reading stops at the first character that cannot continue the number, so no separator is
        // needed: "10-5" gives 10 and then -5, and "1.5.5" gives 1.5 and then .5.
        const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
        // A value outside the range of float, such as 1e99, counts as unreadable.
        if (ec != std::errc() || !std::isfinite(value))
            return false;
        out = value;
        m_pos = static_cast<std::size_t>(end - m_text.data());
        while (m_pos < m_text.size() && qx::IsSpace(m_text[m_pos]))
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == ',')
            ++m_pos;
        while (m_pos < m_text.size() && qx::IsSpace(m_text[m_pos]))
            ++m_pos;
        return true;
    }

    // A point of the command: relative to the current point, or absolute less the
    // baseline in y.
    bool ReadPoint(bool relative, CPointF& out)
    {
        float x = 0.0f;
        float y = 0.0f;
        if (!ReadNumber(x) || !ReadNumber(y))
            return false;
        // m_current stays put until the whole command is drawn, so all points of one relative
        // curve count from the same place: "c10 0 20 0 30 0" from x = 100 gives 110, 120 and 130.
        // A relative y needs no baseline, because the current point already has it taken off: with
        // baseline 50, an absolute y of 200 becomes 150, and a relative 10 after it 160.
        out = relative ? CPointF(m_current.x + x, m_current.y + y) : CPointF(x, y - m_baseline);
        return true;
    }

    void NewPolygon()
    {
        auto* polygon = new CGraphPolygon();
        // When the shape does not take the polygon, m_polygon is null and Append deletes the
        // primitives it is given.
        m_polygon = m_shape.AddPolygon(polygon) ? polygon : nullptr;
    }

    // Drawing commands start a polygon after Z or when there is none yet.
    void BeginDrawing()
    {
        // Without this the new primitives would go into the polygon that Z has closed.
        if (m_previous == 'Z' || m_previous == 'z') {
            NewPolygon();
            m_current = m_subpathStart;
        } else if (!m_polygon) {
            NewPolygon();
        }
    }

    void Append(CGraphPrimitive* primitive, const CPointF& end)
    {
        if (m_polygon)
            m_polygon->AddPrimitive(primitive);
        else
            delete primitive;
        // The point moves on even when the primitive was dropped, so that later relative commands
        // keep their place.
        m_current = end;
    }

    void ClosePath()
    {
        // A Z straight after a move has nothing to close, so the empty polygon stays open.
        if (Upper(m_previous) != 'M' && m_polygon)
            m_polygon->m_bClosed = true;
        // As in SVG: the next subpath, also a relative move, goes on from its start.
        m_current = m_subpathStart;
    }

    void AddCubic(const CPointF& c1, const CPointF& c2, const CPointF& end)
    {
        Append(new CGraphSpline(m_current, c1, c2, end), end);
    }

    void AddQuadratic(const CPointF& q, const CPointF& end)
    {
        // Each cubic control point lies two thirds of the way from an end point to the quadratic
        // one, which keeps the curve the same. From (0,0) over (30,60) to (60,0) they are (20,40)
        // and (40,40).
        const CPointF c1((2.0f * q.x + m_current.x) / 3.0f, (2.0f * q.y + m_current.y) / 3.0f);
        const CPointF c2((2.0f * q.x + end.x) / 3.0f, (2.0f * q.y + end.y) / 3.0f);
        m_lastQuadControl = q;
        AddCubic(c1, c2, end);
    }

    // The point mirrored about the current point.
    CPointF Reflect(const CPointF& p) const { return {2.0f * m_current.x - p.x, 2.0f * m_current.y - p.y}; }

    // Reads the numbers of one command and carries it out; false (nothing drawn)
    // when they cannot be read.
    bool Execute()
    {
        const bool relative = m_command >= 'a' && m_command <= 'z';
        const char kind = Upper(m_command);
        const char previous = Upper(m_previous);
        if (kind == 'M') {
            CPointF p;
            if (!ReadPoint(relative, p))
                return false;
            if (m_previous != m_command)
                NewPolygon();
            m_current = p;
            // Kept for Z, which returns the current point to this place.
            m_subpathStart = p;
            return true;
        }
        // Every number is read before anything changes.
        CPointF p1, p2, p3;
        float value = 0.0f;
        switch (kind) {
        case 'L': case 'T':
            if (!ReadPoint(relative, p1))
                return false;
            break;
        case 'H': case 'V':
            if (!ReadNumber(value))
                return false;
            break;
        case 'S': case 'Q':
            if (!ReadPoint(relative, p1) || !ReadPoint(relative, p2))
                return false;
            break;
        case 'C':
            if (!ReadPoint(relative, p1) || !ReadPoint(relative, p2) || !ReadPoint(relative, p3))
                return false;
            break;
        default:
            return false;
        }
        // The polygon has to exist before Append is called, which has nowhere else to put a
        // primitive.
        BeginDrawing();
        switch (kind) {
        case 'L':
            Append(new CGraphVector(m_current, p1), p1);
            break;
        case 'H': {
            const CPointF end(relative ? m_current.x + value : value, m_current.y);
            Append(new CGraphVector(m_current, end), end);
            break;
        }
        case 'V': {
            // An absolute y read as a single number loses the baseline here, as ReadPoint does it
            // for whole points; H has no y and needs none of this.
            const CPointF end(m_current.x, relative ? m_current.y + value : value - m_baseline);
            Append(new CGraphVector(m_current, end), end);
            break;
        }
        case 'C':
            m_lastCubicControl = p2;
            AddCubic(p1, p2, p3);
            break;
        case 'S': {
            const bool afterCubic = previous == 'C' || previous == 'S';
            // The first control point continues the last curve smoothly: with the current point
            // (100,0) and the last control point (80,20) it is (120,-20). It must be worked out
            // before m_lastCubicControl is overwritten below.
            const CPointF c1 = afterCubic ? Reflect(m_lastCubicControl) : m_current;
            m_lastCubicControl = p1;
            AddCubic(c1, p1, p2);
            break;
        }
        case 'Q':
            AddQuadratic(p1, p2);
            break;
        case 'T': {
            const bool afterQuadratic = previous == 'Q' || previous == 'T';
            // AddQuadratic stores the mirrored point as the new last control point, so a chain of
            // T commands keeps mirroring. Without a quadratic curve before it, the control point
            // is the current point and the piece is straight.
            AddQuadratic(afterQuadratic ? Reflect(m_lastQuadControl) : m_current, p1);
            break;
        }
        default:
            break;
        }
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    CGraphShape& m_shape;
    float m_baseline;
    // Text that begins with numbers is therefore read as an absolute move.
    char m_command = 'M';
    char m_previous = 0;
    CGraphPolygon* m_polygon = nullptr;  // owned by the shape
    CPointF m_current;
    CPointF m_subpathStart;
    CPointF m_lastCubicControl;
    CPointF m_lastQuadControl;
};

}  // namespace

void ParseSvgPathData(std::string_view text, CGraphShape& shape, float baseline)
{
    if (text.empty())
        return;
    PathReader(text, shape, baseline).Run();
}

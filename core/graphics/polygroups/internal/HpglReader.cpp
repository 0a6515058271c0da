/*
 * Walks HP-GL text once, reports pen-down lines, arcs and circles to a sink as contours and
 * returns the largest absolute coordinate met. Run alternates between reading a command and
 * reading the coordinate pairs after it; both move one shared text position, pen position and
 * open-contour flag. The sink only receives calls and never steers the parse, so a pass with a
 * null sink counts the same points as one that draws them.
 */
#include "core/graphics/polygroups/internal/HpglReader.h"

#include "core/persist/AsciiChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace qx {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class PassState {
public:
    PassState(std::string_view text, HpglSink* sink) : m_text(text), m_sink(sink) {}

    // A failed pair may leave m_pos where it was; the next round then reads a command, which takes
    // at least one character, so the loop ends.
    double Run()
    {
        bool pairs = false;
        while (m_pos < m_text.size()) {
            if (pairs)
                pairs = ReadPair();
            else
                pairs = ReadCommand();
        }
        return m_max;
    }

private:
    // A number after blanks and commas. A character that starts no number is
    // left in place; a number that is not finite is taken but unreadable.
    bool Number(double& value)
    {
        while (m_pos < m_text.size() && (qx::IsSpace(m_text[m_pos]) || m_text[m_pos] == ','))
            ++m_pos;
        std::size_t start = m_pos;
        // from_chars accepts no leading plus, so it is stepped over here. When no number follows,
        // m_pos still stands at the plus and ReadCommand skips it.
        if (start < m_text.size() && m_text[start] == '+')
            ++start;
        const char* first = m_text.data() + start;
        const char* last = m_text.data() + m_text.size();
        if (first == last || !((*first >= '0' && *first <= '9') || *first == '.' || *first == '-'))
            return false;
        double v = 0.0;
        const auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
        if (ptr == first)
            return false;
        m_pos = static_cast<std::size_t>(ptr - m_text.data());
        if (ec != std::errc() || !std::isfinite(v))
            return false;
        value = v;
        return true;
    }

    void Count(double x, double y) { m_max = std::max({m_max, std::fabs(x), std::fabs(y)}); }

    // Returns whether coordinate pairs follow.
    bool ReadCommand()
    {
        // The second character is only peeked at and is taken when the command matches: "XPU"
        // loses just the X, and PU is found on the next call.
        const char pair[2] = {Upper(m_text[m_pos++]), m_pos < m_text.size() ? Upper(m_text[m_pos]) : '\0'};
        const std::string_view command(pair, 2);
        const char c2 = pair[1];
        auto is = [&](const char* name) { return command == name; };
        if (is("IN")) {
            ++m_pos;
            m_absolute = true, m_penUp = true, m_open = false;
            return false;
        }
        if (is("PA") || is("PR")) {
            ++m_pos;
            m_absolute = c2 == 'A';
            return true;
        }
        if (is("PU")) {
            ++m_pos;
            m_penUp = true, m_open = false;
            return true;
        }
        if (is("PD")) {
            ++m_pos;
            m_penUp = false;
            return true;
        }
        if (is("AA") || is("AR")) {
            ++m_pos;
            double cx = 0, cy = 0, sweep = 0, chord = 5.0;
            if (!Number(cx) || !Number(cy) || !Number(sweep))
                return false;
            Number(chord);
            if (c2 == 'R')
                cx += m_x, cy += m_y;
            if (std::isfinite(cx) && std::isfinite(cy))
                Arc(cx, cy, sweep, chord);
            return false;
        }
        if (is("CI")) {
            ++m_pos;
            double r = 0, chord = 5.0;
            if (!Number(r))
                return false;
            Number(chord);
            // Arc starts from the current position, so that is moved to the rim at angle 0 for the
            // call and put back to the centre afterwards.
            const double cx = m_x, cy = m_y;
            m_x = cx + r;
            Arc(cx, cy, 360.0, chord);
            m_x = cx, m_y = cy, m_prevX = cx, m_prevY = cy;
            m_open = false;
            return false;
        }
        return false;
    }

    // Returns whether more pairs may follow.
    bool ReadPair()
    {
        double x = 0, y = 0;
        if (!Number(x) || !Number(y))
            return false;
        const double nx = m_absolute ? x : m_x + x;
        const double ny = m_absolute ? y : m_y + y;
        if (!std::isfinite(nx) || !std::isfinite(ny))
            return false;
        m_x = nx, m_y = ny;
        // For "PU0,0PD100,0,100,50" the first pen-down pair begins a contour at (0, 0) and adds
        // (100, 0), the second adds (100, 50). A pair equal to the previous position adds no
        // point, though it can begin a contour.
        if (!m_penUp) {
            if (!m_open) {
                if (m_sink)
                    m_sink->BeginContour(m_prevX, m_prevY);
                Count(m_prevX, m_prevY);
                m_open = true;
            }
            Count(m_x, m_y);
            if (m_sink && (m_x != m_prevX || m_y != m_prevY))
                m_sink->AddPoint(m_x, m_y);
        }
        m_prevX = m_x, m_prevY = m_y;
        return true;
    }

    void Arc(double cx, double cy, double sweep, double chord)
    {
        const double dx = m_x - cx, dy = m_y - cy;
        const double r = std::hypot(dx, dy);
        if (!std::isfinite(r) || r < HpglReader::kEpsilon)
            return;
        // A 90 degree sweep at chord 5 gives 18 chords and 19 points. The cap is compared as a
        // double, since a huge quotient would not fit the int conversion.
        const double steps = std::ceil(std::fabs(sweep) / std::max(0.5, std::fabs(chord)));
        const int n = steps > HpglReader::kMaxArcChords ? HpglReader::kMaxArcChords
                                                        : std::max(2, static_cast<int>(steps));
        if (m_arcPoints + n + 1 > HpglReader::kMaxArcPoints)
            return;
        m_arcPoints += n + 1;
        double start = std::acos(std::clamp(dx / r, -1.0, 1.0));
        // acos yields only 0 to pi, so a start below the centre is mirrored: straight below, pi/2
        // becomes 3 pi/2.
        if (dy < 0)
            start = 2.0 * std::numbers::pi - start;
        const double step = sweep / n * std::numbers::pi / 180.0;
        for (int i = 0; i <= n; ++i) {
            const double a = start + i * step;
            const double x = cx + r * std::cos(a);
            const double y = cy + r * std::sin(a);
            if (!std::isfinite(x) || !std::isfinite(y))
                break;  // beyond the range of doubles: the arc ends here
            Count(x, y);
            if (m_sink && !m_penUp) {
                if (i == 0)
                    m_sink->BeginContour(x, y);
                else
                    m_sink->AddPoint(x, y);
            }
            m_x = x, m_y = y;
        }
        m_prevX = m_x, m_prevY = m_y;
        // Pen-down pairs after the arc carry on its contour from the last point.
        if (!m_penUp)
            m_open = true;
    }

    std::string_view m_text;
    HpglSink* m_sink;
    std::size_t m_pos = 0;
    bool m_penUp = true;
    bool m_absolute = true;
    bool m_open = false;
    double m_x = 0, m_y = 0;
    double m_prevX = 0, m_prevY = 0;
    double m_max = 0;
    long m_arcPoints = 0;
};

}  // namespace

double HpglReader::Pass(std::string_view text, HpglSink* sink)
{
    return PassState(text, sink).Run();
}

}  // namespace qx

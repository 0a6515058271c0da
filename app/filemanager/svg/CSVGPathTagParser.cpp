/*
 * Turns the text of a path into LineTo, CurveTo, ClosePolygon and EndPath calls on the subclass.
 * Parse runs SVG++'s grammar with Events as its context, and Events passes the commands on to the
 * On methods. OnMove only stores its point; the others first perform a waiting move and check that
 * the path has started, then call the subclass. The current point, which the subclass moves on,
 * links one segment to the next. Failures inside these calls travel as exceptions up to Parse,
 * which turns them into m_error.
 */
#include "app/filemanager/svg/CSVGPathTagParser.h"

#include <boost/math/constants/constants.hpp>
#include <boost/range/iterator_range.hpp>
#include <svgpp/parser/path_data.hpp>
#include <svgpp/policy/error.hpp>
#include <svgpp/policy/path.hpp>
#include <svgpp/utility/arc_endpoint_to_center.hpp>
#include <svgpp/utility/arc_to_bezier.hpp>

#include <cmath>
#include <new>
#include <stdexcept>

#include "app/filemanager/svg/SvgErrorSink.h"

namespace {

// Absolute coordinates, H and V as lines, S and T written out, quadratic curves as
// cubics; the arcs come through as they are (see OnArc).
struct SvgPathPolicy {
    static const bool absolute_coordinates_only = true;
    static const bool no_ortho_line_to = true;
    static const bool no_quadratic_bezier_shorthand = true;
    static const bool no_cubic_bezier_shorthand = true;
    static const bool quadratic_bezier_as_cubic = true;
    // With this off the grammar calls path_elliptical_arc_to, so OnArc decides about zero radii,
    // the piece size and the exact end point.
    static const bool arc_as_cubic_bezier = false;
};

// A number that does not fit a float cannot be drawn.
float PathCoordinate(double value)
{
    // A value such as 1e39 lies beyond the float range and becomes infinite; Parse reports the
    // exception as kSyntax.
    const auto f = static_cast<float>(value);
    if (!std::isfinite(f))
        throw std::range_error("coordinate");
    return f;
}

}  // namespace

// The context SVG++ calls back into; the absolute tag in each signature matches the policy above,
// so relative commands arrive already converted.
struct CSVGPathTagParser::Events {
    CSVGPathTagParser& parser;

    void path_move_to(double x, double y, svgpp::tag::coordinate::absolute) { parser.OnMove(x, y); }
    void path_line_to(double x, double y, svgpp::tag::coordinate::absolute) { parser.OnLine(x, y); }
    void path_cubic_bezier_to(double x1, double y1, double x2, double y2, double x, double y,
                              svgpp::tag::coordinate::absolute)
    {
        parser.OnCubic(x1, y1, x2, y2, x, y);
    }
    void path_elliptical_arc_to(double rx, double ry, double rotation, bool large, bool sweep, double x, double y,
                                svgpp::tag::coordinate::absolute)
    {
        parser.OnArc(rx, ry, rotation, large, sweep, x, y);
    }
    void path_close_subpath() { parser.OnClose(); }
    // Also at a syntax error: the end is handled after the parse.
    void path_exit() {}
};

namespace {

// A syntax error is no exception: Parse reports it.
template <class Context>
struct QuietErrors {
    using context_type = Context;
    template <class AttributeTag, class AttributeValue>
    static bool parse_failed(context_type&, AttributeTag, const AttributeValue&)
    {
        // False makes the grammar's parse return false instead of throwing.
        return false;
    }
};

}  // namespace

const char* CSVGPathTagParser::ErrorLine(int error)
{
    // kSyntax and any number outside the enumeration get the default line.
    switch (error) {
    case kNotInitialised:
        return "SVG ERROR: Path not initialised\n";
    case kMemory:
        return "SVG ERROR: Memory allocation error\n";
    case kUnknownAttribute:
        return "SVG ERROR: Unknown attribute\n";
    default:
        return "SVG ERROR: Path syntax error\n";
    }
}

void CSVGPathTagParser::Fail(int error)
{
    // Parse catches this type, so Fail belongs only in code that runs during a Parse.
    throw Failure{error};
}

bool CSVGPathTagParser::Parse(std::string_view data)
{
    // The current point, m_bStarted and m_bClosable are not reset here and carry over from an
    // earlier Parse of the same object.
    m_error = 0;
    m_bMovePending = false;
    try {
        Events events{*this};
        const bool read =
            svgpp::value_parser<svgpp::tag::type::path_data, svgpp::path_policy<SvgPathPolicy>,
                                svgpp::error_policy<QuietErrors<Events>>>::parse(svgpp::tag::attribute::d(), events,
                                                                         boost::iterator_range<const char*>(
                                                                             data.data(), data.data() + data.size()),
                                                                         svgpp::tag::source::attribute());
        if (!read)
            m_error = kSyntax;
    } catch (const Failure& failure) {
        m_error = failure.error;
    } catch (const std::bad_alloc&) {
        m_error = kMemory;
    } catch (const std::range_error&) {
        m_error = kSyntax;
    }
    // A failure in EndPath replaces the error found before it, so kSyntax can become kMemory.
    if (m_error != kMemory) {
        try {
            EndPath();
        } catch (const Failure& failure) {
            m_error = failure.error;
        } catch (const std::bad_alloc&) {
            m_error = kMemory;
        }
    }
    if (m_error == 0)
        return true;
    qx::svg::WriteError(ErrorLine(m_error));
    return false;
}

void CSVGPathTagParser::OnMove(double x, double y)
{
    m_fStartX = PathCoordinate(x);
    m_fStartY = PathCoordinate(y);
    // A second move before any segment overwrites the first: "M1 1 M5 5 L9 9" performs only the
    // move to (5, 5).
    m_bMovePending = true;
}

void CSVGPathTagParser::PerformPendingMove()
{
    if (!m_bMovePending)
        return;
    m_bMovePending = false;
    MoveTo(m_fStartX, m_fStartY);
    // A new subpath: its Z closes it.
    m_bClosable = true;
}

void CSVGPathTagParser::OnLine(double x, double y)
{
    // Both numbers are checked before the waiting move is performed, so a bad coordinate hands
    // nothing of this segment to the subclass.
    const float px = PathCoordinate(x);
    const float py = PathCoordinate(y);
    PerformPendingMove();
    RequireStarted();
    LineTo(m_fCurrentX, m_fCurrentY, px, py, true);
}

void CSVGPathTagParser::OnCubic(double x1, double y1, double x2, double y2, double x3, double y3)
{
    const float p[6] = {PathCoordinate(x1), PathCoordinate(y1), PathCoordinate(x2), PathCoordinate(y2), PathCoordinate(x3), PathCoordinate(y3)};
    PerformPendingMove();
    RequireStarted();
    CurveTo(p[0], p[1], p[2], p[3], p[4], p[5], true);
}

void CSVGPathTagParser::OnArc(double rx, double ry, double rotation, bool large, bool sweep, double x, double y)
{
    const float ex = PathCoordinate(x);
    const float ey = PathCoordinate(y);
    // Called only for the range check; the calculation below keeps the double values.
    PathCoordinate(rx);
    PathCoordinate(ry);
    PathCoordinate(rotation);
    PerformPendingMove();
    RequireStarted();
    const double x0 = m_fCurrentX;
    const double y0 = m_fCurrentY;
    if (x0 == ex && y0 == ey)
        return;  // an arc back to its own start is left out
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0.0 || ry == 0.0) {
        LineTo(m_fCurrentX, m_fCurrentY, ex, ey, true);
        return;
    }
    // Whole turns are dropped before the change to radians: 765 degrees become 45, about 0.785.
    const double phi = std::fmod(rotation, 360.0) * boost::math::constants::degree<double>();
    double cx = 0.0, cy = 0.0, theta1 = 0.0, theta2 = 0.0;
    svgpp::arc_endpoint_to_center(x0, y0, double(ex), double(ey), rx, ry, phi, large, sweep, cx, cy, theta1, theta2);
    constexpr double kTurn = boost::math::constants::two_pi<double>();
    // Makes the angles run in the direction of the sweep flag: with sweep set, 3.0 to -3.0 becomes
    // 3.0 to about 3.283, a short arc across the half turn instead of one running backwards.
    if (sweep && theta2 < theta1)
        theta2 += kTurn;
    else if (!sweep && theta2 > theta1)
        theta2 -= kTurn;
    // Extreme radii can overflow the centre calculation; the arc is then drawn as a straight line
    // to its end.
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(theta1) || !std::isfinite(theta2)) {
        LineTo(m_fCurrentX, m_fCurrentY, ex, ey, true);
        return;
    }
    using Bezier = svgpp::arc_to_bezier<double>;
    const Bezier pieces(cx, cy, rx, ry, phi, Bezier::circle_angle_tag(), theta1, theta2, Bezier::max_angle_tag(),
                        boost::math::constants::half_pi<double>());
    // Counted down to recognise the last piece, whose computed end could differ from the given one
    // by rounding and shift the start of the next segment.
    int left = pieces.size();
    for (Bezier::iterator it(pieces); !it.eof(); it.advance()) {
        // The last piece ends exactly where the arc does.
        const bool last = --left == 0;
        CurveTo(PathCoordinate(it.p1x()), PathCoordinate(it.p1y()), PathCoordinate(it.p2x()), PathCoordinate(it.p2y()),
                last ? ex : PathCoordinate(it.p3x()), last ? ey : PathCoordinate(it.p3y()), true);
    }
}

void CSVGPathTagParser::OnClose()
{
    PerformPendingMove();
    RequireStarted();
    // Handed over even when the current point already is the start, as a line of zero length.
    LineTo(m_fCurrentX, m_fCurrentY, m_fStartX, m_fStartY, true);
    if (m_bClosable)
        ClosePolygon();
}

void CSVGPathTagParser::MoveTo(float x, float y)
{
    m_bStarted = true;
    // The subclass learns of a move through this undrawn segment, whose two ends are the same
    // point.
    LineTo(x, y, x, y, false);
    SetCurrentPoint(x, y);
}

void CSVGPathTagParser::RequireStarted() const
{
    if (!m_bStarted)
        Fail(kNotInitialised);
}

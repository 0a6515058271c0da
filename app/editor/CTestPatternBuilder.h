#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/diagram/Node.h"

struct MarkingFieldInput;

// The calibration patterns of the layout editor, made of ordinary components for the
// marking field of a head: "Standard Gitter" (a 1 mm grid with orientation marks) and
// "Markierfeld" (the field's outline, with or without rulers). Lengths are layout units
// (1/10000 mm); every component is rotated by the field's rotation.
class CTestPatternBuilder {
public:
    using NodeList = std::vector<std::unique_ptr<qx::diagram::Node>>;
    static constexpr double kMargin = 5000.0;

    // Takes the field: false (nothing can be built) when its clipping ellipse would
    // have no size (a field under 1 mm across).
    bool SetField(const MarkingFieldInput& field);

    void BuildStandardGrid();
    // margin in millimetres.
    void BuildMarkingField(double margin, bool withRulers);
    NodeList Take() { return std::move(m_list); }

    // The building blocks: a two-point open polygon, an elliptic arc (degrees) about the
    // origin, a text of the default font in the rectangle's width.
    void AddTestLine(double x1, double y1, double x2, double y2);
    void AddTestEllipse(double a, double b, int start, int end, bool closed);
    void AddTestText(double x1, double y1, double x2, double y2, float height, bool leftAligned, const std::string& text);

    // The magnitude rounded to the nearer whole number, ties towards zero: 2.5 → 2,
    // -2.5 → -2, 2.6 → 3.
    static double RoundHalfTowardZero(double value);
    // Where the edges x = rx and y = ry of a first-quadrant rectangle meet the ellipse
    // with semi-axes ex, ey: the number of crossings kept (0, 1 or 2; the first on the
    // vertical edge), or -1 when the ellipse lies wholly inside the rectangle.
    static int IntersectEllipseRect(double ex, double ey, double rx, double ry, std::array<qx::diagram::PointF, 2>& points);

private:
    // The clipped extent of a grid line at position p across the other axis.
    bool GridLineExtent(double p, bool vertical, double& low, double& high) const;
    void AddSquare(double x1, double y1, double x2, double y2);
    void AddRulers(double m);
    void AddOutline(double m);
    void Finish(qx::diagram::Node& node);

    double m_e = 0, m_f = 0;              // clipping ellipse
    double m_rectX = 0, m_rectY = 0;      // the head's rectangle half-sizes less the margin
    double m_left = 0, m_right = 0, m_bottom = 0, m_top = 0;  // pattern area
    double m_fieldE = 0, m_fieldF = 0;    // the field's ellipse
    int m_tenths = 0;
    NodeList m_list;
};

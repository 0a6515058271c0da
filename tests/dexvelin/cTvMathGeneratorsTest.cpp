/*
 * Exercises the functions that generate outlines (ellipse, circle, polygon, box, arc, triangle,
 * packed point lists) and the ones that place a single point. Generators write into 1-based arrays
 * passed by reference, so a test can reuse x, y and z from call to call, and ExpectVertices
 * compares length as well as coordinates to expose leftovers from an earlier shape. Bad input
 * mostly shows as a false return with the outputs left alone. Where an error is raised instead,
 * FaultOf turns the exception into a code that can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"
#include "tests/dexvelin/cTvMathPrivateAccess.h"
#include "tests/dexvelin/cTvMathTestArrays.h"

using qx::dexvelin::FloatArray;

namespace {

constexpr float kNear = 1e-5f;

struct Point {
    float x, y;
};

// Element 0 of the arrays is ignored, so UBound equals the vertex count and points[i] pairs with
// element i + 1. The length checks are fatal in order to end this helper before the loop reads
// past a short array; the calling test still continues. A tolerance of 0 demands exact equality.
void ExpectVertices(const FloatArray& xV, const FloatArray& yV, const std::vector<Point>& points,
                    float tolerance = kNear) {
    ASSERT_EQ(xV.UBound(), static_cast<int32_t>(points.size()));
    ASSERT_EQ(yV.UBound(), xV.UBound());
    for (size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i + 1);
        EXPECT_NEAR(xV[static_cast<int32_t>(i) + 1], points[i].x, tolerance);
        EXPECT_NEAR(yV[static_cast<int32_t>(i) + 1], points[i].y, tolerance);
    }
}

// The number of the run-time error that the call raises.
template <class F>
qx::dexvelin::ErrorCode FaultOf(F&& call) {
    // Catches just the library's error type, so any other exception still fails the test by
    // itself. Callers pass lambdas that capture by reference, which lets them inspect the outputs
    // after the fault.
    try {
        call();
    } catch (const qx::dexvelin::RuntimeError& e) {
        return e.Code();
    }
    ADD_FAILURE() << "no error";
    return qx::dexvelin::ErrorCode::InvalidCall;
}

// Expected point on the unit circle around the origin. The trigonometry runs in double and is
// rounded to float at the end, so 90 degrees gives an x that is tiny rather than exactly 0 and
// needs a tolerance when compared.
Point OnCircle(double degrees) {
    const double r = degrees / 180.0 * cTvMath::pi;
    return {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
}

}  // namespace

TEST(cTvMathGeneratorsTest, EllipseCircleBoxPolygon) {
    FloatArray x, y, z;
    int32_t nVert = 5;
    // Centre (1,2), half axes 3 and 2. Five vertices span the full turn in 360 / (5 - 1) = 90
    // degree steps, so the fifth already lies on the first; a closing copy is then added, which is
    // why nVert comes back as 6.
    ASSERT_TRUE(cTvMath::GetEllipseVertices(1, 2, 3, 2, nVert, x, y, z));
    EXPECT_EQ(nVert, 6);
    ExpectVertices(x, y, {{4, 2}, {1, 4}, {-2, 2}, {1, 0}, {4, 2}, {4, 2}});
    EXPECT_EQ(x[6], x[1]);  // an exact copy
    EXPECT_EQ(y[6], y[1]);
    EXPECT_EQ(z.UBound(), 6);
    EXPECT_EQ(z[3], 0.0f);

    // The single 9 is a marker: a refused call must leave both the output array and nVert as they
    // were. Three vertices are too few, and a zero radius is refused whatever the count.
    FloatArray keep = From1({9});
    nVert = 3;
    EXPECT_FALSE(cTvMath::GetEllipseVertices(0, 0, 1, 1, nVert, keep, y, z));
    EXPECT_EQ(nVert, 3);
    EXPECT_EQ(keep.UBound(), 1);
    nVert = 8;
    EXPECT_FALSE(cTvMath::GetEllipseVertices(0, 0, 0, 1, nVert, keep, y, z));
    EXPECT_FALSE(cTvMath::GetCircleVertices(0, 0, 0, nVert, keep, y, z));
    EXPECT_EQ(nVert, 8);
    EXPECT_EQ(keep[1], 9.0f);

    // The count here means corners, so 4 gives five vertices including the closing one. Two
    // corners or a zero radius make no polygon.
    ASSERT_TRUE(cTvMath::GetRegularPolygonVertices(0, 0, 1, 4, x, y, z));
    ExpectVertices(x, y, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}});
    EXPECT_FALSE(cTvMath::GetRegularPolygonVertices(0, 0, 1, 2, x, y, z));
    EXPECT_FALSE(cTvMath::GetRegularPolygonVertices(0, 0, 0, 6, x, y, z));

    EXPECT_FALSE(cTvMath::GetBoxVertices(0, 0, 0, 1, x, y, z));
    // A negative width is valid and extends the box to the left; only a zero size was refused
    // above. The outline goes along y first, then x, and the sums are exact in float, hence
    // tolerance 0.
    ASSERT_TRUE(cTvMath::GetBoxVertices(0, 0, -2, 1, x, y, z));
    ExpectVertices(x, y, {{0, 0}, {0, 1}, {-2, 1}, {-2, 0}, {0, 0}}, 0);
}

TEST(cTvMathGeneratorsTest, Arcs) {
    FloatArray x, y, z;
    float x1 = 1, y1 = 0, x2 = 0, y2 = 1;
    int32_t nVert = 4;
    // The quarter circle is cut into nVert = 4 steps of 90 / 4 = 22.5 degrees, which takes five
    // vertices. For an open arc nVert is therefore one less than the array length.
    ASSERT_TRUE(cTvMath::GetArcVertices(x1, y1, x2, y2, 0, 0, nVert, x, y, z, false));
    EXPECT_EQ(nVert, 4);
    ExpectVertices(x, y, {{1, 0}, OnCircle(22.5), OnCircle(45), OnCircle(67.5), {0, 1}});
    EXPECT_EQ(z.UBound(), 5);

    ASSERT_TRUE(cTvMath::GetArcVertices(x1, y1, x2, y2, 0, 0, nVert, x, y, z, true));
    EXPECT_EQ(nVert, 5);  // the step stays 22.5 degrees; the chord back closes it
    ExpectVertices(x, y,
                   {{1, 0}, OnCircle(22.5), OnCircle(45), OnCircle(67.5), {0, 1}, {1, 0}});

    // Counter-clockwise from (0,1) round to (1,0): three quarters at the same step.
    nVert = 4;
    // The step is taken from a quarter turn rather than from the whole sweep: 270 / 22.5 = 12
    // steps, so 13 vertices, while nVert stays 4. It had to be reset first because the closed arc
    // raised it to 5.
    ASSERT_TRUE(cTvMath::GetArcVertices(0, 1, 1, 0, 0, 0, nVert, x, y, z, false));
    EXPECT_EQ(nVert, 4);
    std::vector<Point> expected;
    for (int k = 0; k <= 12; ++k) expected.push_back(OnCircle(90 + 22.5 * k));
    ExpectVertices(x, y, expected);
    EXPECT_EQ(x[1], 0.0f);  // the exact start and end
    EXPECT_EQ(y[1], 1.0f);
    EXPECT_EQ(x[13], 1.0f);
    EXPECT_EQ(y[13], 0.0f);

    // Start and end in one direction: the full circle.
    FloatArray cx, cy, cz;
    int32_t n1 = 6, n2 = 6;
    // The end lies farther out than the start, yet the result matches a circle of radius 2: the
    // start sets the radius and the end contributes just its direction. Exact comparison requires
    // both functions to arrive at identical floats.
    ASSERT_TRUE(cTvMath::GetArcVertices(2, 0, 5, 0, 0, 0, n1, x, y, z, false));
    ASSERT_TRUE(cTvMath::GetCircleVertices(0, 0, 2, n2, cx, cy, cz));
    EXPECT_EQ(n1, n2);
    ASSERT_EQ(x.UBound(), cx.UBound());
    for (int32_t i = 1; i <= x.UBound(); ++i) {
        EXPECT_EQ(x[i], cx[i]);
        EXPECT_EQ(y[i], cy[i]);
    }

    nVert = 2;
    EXPECT_FALSE(cTvMath::GetArcVertices(1, 0, 0, 1, 0, 0, nVert, x, y, z, false));
    nVert = 4;
    EXPECT_FALSE(cTvMath::GetArcVertices(0, 0, 0, 1, 0, 0, nVert, x, y, z, false));  // R = 0
    // More than the 16-bit vertex counter holds: the overflow is trapped.
    nVert = 40000;
    EXPECT_FALSE(cTvMath::GetArcVertices(1, 0, 0, 1, 0, 0, nVert, x, y, z, false));
    nVert = 30000;
    // 30000 steps stay below the 32767 limit of a 16-bit counter, so this one passes. Whatever the
    // drift does to the number of vertices, the last one must be the given end exactly.
    EXPECT_TRUE(cTvMath::GetArcVertices(1, 0, 0, 1, 0, 0, nVert, x, y, z, false));
    EXPECT_NEAR(x.UBound(), 30001, 100);  // the float angle drifts over many small steps
    EXPECT_EQ(x[x.UBound()], 0.0f);
    EXPECT_EQ(y[x.UBound()], 1.0f);
}

TEST(cTvMathGeneratorsTest, ArcBuilderRestoresItsEnds) {
    FloatArray x, y, z;
    x.ReDim(0, 4);
    y.ReDim(0, 4);
    z.ReDim(0, 4);
    // (m, m) is the unit circle point at 225 degrees, halfway along the 270 degree sweep from 90
    // to 360. This mid point tells the builder which of the two possible arcs is meant.
    const float m = static_cast<float>(-std::sqrt(0.5));
    float x1 = 0, y1 = 1, x2 = 1, y2 = 0;  // start above the end: exchanged twice inside
    ASSERT_TRUE(Tv::BuildArcVertices(0, 0, 1, x1, y1, x2, y2, m, m, 4, x, y, z, false));
    // The ends are passed by reference and exchanged during the work, so a caller would see them
    // swapped if they were not put back. Comparing them as one vector shows the four values
    // together on failure.
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{0, 1, 1, 0}));
    EXPECT_EQ(x.UBound(), 13);
    // A step too small to move the float angle is a fault, not an endless loop; the ends
    // come back exchanged back all the same.
    const Point start = OnCircle(226), end = OnCircle(225), mid = OnCircle(225.5);
    x1 = start.x, y1 = start.y, x2 = end.x, y2 = end.y;
    x.ReDim(0, 4);
    // One degree split into 1e9 parts is about 1e-9 degrees, whereas neighbouring floats near 225
    // are roughly 1.5e-5 apart. Adding such a step returns the same angle, so a loop waiting for
    // the end angle would not finish.
    EXPECT_EQ(FaultOf([&] {
                  Tv::BuildArcVertices(0, 0, 1, x1, y1, x2, y2, mid.x, mid.y, 1e9f, x, y, z, false);
              }),
              qx::dexvelin::ErrorCode::Overflow);
    EXPECT_EQ(x.UBound(), 4);  // nothing emitted
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}),
              (std::vector<float>{start.x, start.y, end.x, end.y}));
    // The long way round with a tiny step overflows the 16-bit vertex counter.
    x1 = 1e4f, y1 = 0, x2 = 1e4f, y2 = 0.5f;
    // The ends are 0.5 apart at radius 1e4, about 5e-5 radians, and a quarter of that is the step.
    // The mid point at (0,-1e4) sends the arc round the far side, which would need some 500000
    // vertices.
    EXPECT_EQ(FaultOf([&] {
                  Tv::BuildArcVertices(0, 0, 1e4f, x1, y1, x2, y2, 0, -1e4f, 4, x, y, z, false);
              }),
              qx::dexvelin::ErrorCode::Overflow);
    // The arrays had grown to the largest 16-bit index before the trap and keep that size, so
    // after this fault the outputs are partly filled, unlike the case above.
    EXPECT_EQ(x.UBound(), 32767);
    EXPECT_EQ((std::vector<float>{x1, y1, x2, y2}), (std::vector<float>{1e4f, 0, 1e4f, 0.5f}));
}

TEST(cTvMathGeneratorsTest, Triangles) {
    FloatArray x, y, z;
    float a = 3, b = 4, c = 5;
    // The first side runs from the origin along the x axis, the second goes on from its end, and
    // the third returns to the origin: 3, then 4 upward, then 5 back.
    ASSERT_TRUE(cTvMath::GetTriangleVerticesABC(a, b, c, x, y, z, false));
    ExpectVertices(x, y, {{0, 0}, {3, 0}, {3, 4}, {0, 0}});
    a = 1, b = 1, c = 3;
    EXPECT_FALSE(cTvMath::GetTriangleVerticesABC(a, b, c, x, y, z, true));
    // The squares alone would fit, 9 + 16 = 25, so the sign has to be tested separately.
    a = -3, b = 4, c = 5;
    EXPECT_FALSE(cTvMath::GetTriangleVerticesABC(a, b, c, x, y, z, true));
    a = 1e20f, b = 1e20f, c = 1e20f;  // the product overflows: trapped
    EXPECT_FALSE(cTvMath::GetTriangleVerticesABC(a, b, c, x, y, z, true));

    float A1 = 3, C = 90, b1 = 4;
    // Takes two sides with the angle between them and overwrites the arguments with the three side
    // lengths: the 90 becomes 4 and the 4 becomes 5. A caller that still needs the angle must keep
    // its own copy.
    ASSERT_TRUE(cTvMath::GetTriangleVerticesAcB(A1, C, b1, x, y, z, false));
    EXPECT_EQ((std::vector<float>{A1, C, b1}), (std::vector<float>{3, 4, 5}));
    ExpectVertices(x, y, {{0, 0}, {3, 0}, {3, 4}, {0, 0}}, 1e-4f);

    float B = 60, side = 2, C2 = 60;
    // Here a side lies between two angles, and again the arguments return as side lengths. With
    // 60, 2, 60 the third corner sits at (1, sqrt(3)).
    ASSERT_TRUE(cTvMath::GetTriangleVerticesbAc(B, side, C2, x, y, z, false));
    EXPECT_NEAR(B, 2, kNear);  // equilateral
    EXPECT_NEAR(side, 2, kNear);
    EXPECT_NEAR(C2, 2, kNear);
    ExpectVertices(x, y, {{0, 0}, {2, 0}, {1, std::sqrt(3.0f)}, {0, 0}}, 1e-4f);
    B = 90, side = 2, C2 = 90;  // no third corner
    EXPECT_FALSE(cTvMath::GetTriangleVerticesbAc(B, side, C2, x, y, z, false));

    float angle = -1;
    int16_t error = 0;
    // The angle returned is the one opposite the first side: (9 + 16 - 25) / (2 * 3 * 4) = 0 is
    // its cosine, so 90 degrees. A zero side is reported through error rather than by an
    // exception.
    Tv::TriangleAngle(5, 3, 4, angle, error);
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(angle, 90, 1e-4f);
    Tv::TriangleAngle(0, 3, 4, angle, error);
    EXPECT_EQ(error, 1);
}

TEST(cTvMathGeneratorsTest, ShapeArrays) {
    FloatArray x, y, z;
    // The points are packed as x, y, z triples, so nine values make three points. The last differs
    // from the first, so a copy of the first is appended.
    const FloatArray open = From1({0, 0, 1, 4, 0, 2, 4, 3, 3});
    ASSERT_TRUE(cTvMath::GetTolvarShapeVertices(open, x, y, z));
    ExpectVertices(x, y, {{0, 0}, {4, 0}, {4, 3}, {0, 0}}, 0);
    EXPECT_EQ(z[4], 1.0f);  // z of the closing copy too
    EXPECT_EQ(z[3], 3.0f);
    const FloatArray closed = From1({0, 0, 0, 4, 0, 0, 4, 3, 0, 0, 0, 0});
    ASSERT_TRUE(cTvMath::GetTolvarShapeVertices(closed, x, y, z));
    EXPECT_EQ(x.UBound(), 4);  // already closed: nothing added
    // Eight values do not divide into triples, six give just two points, and an empty array gives
    // none; each is refused.
    EXPECT_FALSE(cTvMath::GetTolvarShapeVertices(From1({0, 0, 1, 4, 0, 2, 4, 3}), x, y, z));
    EXPECT_FALSE(cTvMath::GetTolvarShapeVertices(From1({0, 0, 1, 4, 0, 2}), x, y, z));
    EXPECT_FALSE(cTvMath::GetTolvarShapeVertices(FloatArray(), x, y, z));
    FloatArray big;
    // 98304 values are 32768 points, one more than a 16-bit counter can hold. This function lets
    // the error through, whereas GetArcVertices answers false for its oversized count.
    big.ReDim(0, 3 * 32768);
    EXPECT_EQ(FaultOf([&] { cTvMath::GetTolvarShapeVertices(big, x, y, z); }),
              qx::dexvelin::ErrorCode::Overflow);

    const Polygon square = Square(0, 0, 10);
    FloatArray xyz, zs;
    zs.ReDim(0, 5);
    zs[2] = 7;
    // The packed form leaves out the closing vertex: five vertices become four triples, 12 values.
    // Point 2 occupies elements 4 to 6, so its x is at 4 and its z, the 7 set above, at 6.
    ASSERT_TRUE(cTvMath::SetTolvarShapeVertices(square.x, square.y, zs, xyz));
    EXPECT_EQ(xyz.UBound(), 12);
    EXPECT_EQ(xyz[4], 10.0f);
    EXPECT_EQ(xyz[6], 7.0f);
    EXPECT_FALSE(cTvMath::SetTolvarShapeVertices(square.x, square.y, From1({0}), xyz));
    const Polygon openSquare = Square(0, 0, 10, false);
    // An outline that is already open loses nothing, so the four points also give 12 values, and
    // the z array needs four elements here.
    ASSERT_TRUE(cTvMath::SetTolvarShapeVertices(openSquare.x, openSquare.y, From1({0, 0, 0, 0}),
                                                xyz));
    EXPECT_EQ(xyz.UBound(), 12);
    // And back: closed again.
    ASSERT_TRUE(cTvMath::GetTolvarShapeVertices(xyz, x, y, z));
    ExpectVertices(x, y, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 0);
}

TEST(cTvMathGeneratorsTest, PointConstruction) {
    float nx = -1, ny = -1;
    // Starts at (1,1) and goes 2 units in the direction of 90 degrees, so only y changes: 1 + 2 =
    // 3.
    cTvMath::PolarPoint(1, 1, 2, 90, nx, ny);
    EXPECT_NEAR(nx, 1, kNear);
    EXPECT_NEAR(ny, 3, kNear);

    // Shared by both tables below; moved is the expected return value, false when the point was
    // already in place.
    struct Row {
        const char* name;
        float x, y;
        bool moved;
        float nx, ny;
    };
    // The axes cross at (0,0). The coordinate with the larger absolute offset is kept and the
    // other takes the value of the axis: (5,2) becomes (5,0), (-1,-6) becomes (0,-6).
    const std::vector<Row> ortho = {
        {"onto the horizontal", 5, 2, true, 5, 0},
        {"tie: onto the vertical", 2, 2, true, 0, 2},
        {"already on the vertical", 0, 7, false, 0, 7},
        {"onto the vertical", -1, -6, true, 0, -6},
    };
    for (const Row& row : ortho) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cTvMath::OrthoPoint(0, 0, row.x, row.y, nx, ny), row.moved);
        EXPECT_EQ(nx, row.nx);
        EXPECT_EQ(ny, row.ny);
    }

    // With a spacing of 10 each coordinate is rounded independently: 14 goes to 10, 15 to 20, -16
    // to -20. One coordinate off the grid is enough for a true result.
    const std::vector<Row> snap = {
        {"to the nearer lines; tie upward", 14, 15, true, 10, 20},
        {"on the grid", 20, 30, false, 20, 30},
        {"negative", -14, -16, true, -10, -20},
        {"one axis", 20, 31, true, 20, 30},
    };
    for (const Row& row : snap) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cTvMath::SnapPoint(10, 10, row.x, row.y, nx, ny), row.moved);
        EXPECT_EQ(nx, row.nx);
        EXPECT_EQ(ny, row.ny);
    }
    // A zero spacing cannot be divided by, so the call returns false, but it still copies the
    // input point to the outputs.
    EXPECT_FALSE(cTvMath::SnapPoint(0, 10, 14, 15, nx, ny));  // no grid
    EXPECT_EQ(nx, 14.0f);
    EXPECT_EQ(ny, 15.0f);
}

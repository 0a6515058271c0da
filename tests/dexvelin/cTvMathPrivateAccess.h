/*
 * Gives unit tests a way to call the private static helpers of cTvMath without widening that
 * class's own interface. Each function hands its arguments straight on, so in-out references
 * change the test's own variables and errors reach the test uncaught. The class holds no data, and
 * tests use it through the short alias Tv at the end. It compiles only while cTvMath grants this
 * class name access, so renaming it means changing both places.
 */
#pragma once
#include "dexvelin/internal/cTvMath.h"

// Reaches the private operations of the geometry class for the unit tests.
class cTvMathPrivateAccess {
public:
    // Rounds the caller's variable in place, so the original value has to be kept separately if it
    // is needed again.
    static void RoundSingle(float& v, float d) { cTvMath::RoundSingle(v, d); }
    static void RoundSingleInt(float& v) { cTvMath::RoundSingleInt(v); }
    // The value is a double but the number of decimals stays a float, as in the single version.
    static void RoundDouble(double& v, float d) { cTvMath::RoundDouble(v, d); }
    static void RoundDoubleInt(double& v) { cTvMath::RoundDoubleInt(v); }
    static void CeilDouble(double& v, float d) { cTvMath::CeilDouble(v, d); }
    static void CeilDoubleInt(double& v) { cTvMath::CeilDoubleInt(v); }
    // Takes float coordinates and returns double coefficients; the two line points must differ for
    // A and B to be usable.
    static void LineCoefficients(float x1, float y1, float x2, float y2, double& A, double& B,
                                 double& C) {
        cTvMath::LineCoefficients(x1, y1, x2, y2, A, B, C);
    }
    static void DistanceDbl(float x1, float y1, float x2, float y2, double& d) {
        cTvMath::DistanceDbl(x1, y1, x2, y2, d);
    }
    static float LineAngle(float x, float y, float xc, float yc) {
        // Expected angles are not negative, so a result of -1 means the call wrote nothing.
        float angle = -1.0f;
        cTvMath::LineAngle(x, y, xc, yc, angle);
        return angle;
    }
    static double FnSinDbl(double a) { return cTvMath::FnSinDbl(a); }
    static double FnCosDbl(double a) { return cTvMath::FnCosDbl(a); }
    // The three near-zero tests do not share a return type: two give a float and one an int16_t.
    // The wrappers keep those types so that no conversion hides what the class really returns.
    static float NearZero(double v) { return cTvMath::NearZero(v); }
    static float NearZeroFine(double v) { return cTvMath::NearZeroFine(v); }
    static int16_t NearZeroMid(double v) { return cTvMath::NearZeroMid(v); }
    static float SamePointFlag(float x1, float y1, float x2, float y2) {
        return cTvMath::SamePointFlag(x1, y1, x2, y2);
    }
    // Both arguments must have exactly the same type, since T is deduced from each of them; a
    // float and a double together will not compile.
    template <class T>
    static void ExchangeValues(T& p, T& q) {
        cTvMath::ExchangeValues(p, q);
    }
    // All four coordinates may be rewritten, so the test has to pass variables, not literals.
    static void OrderBox(float& x1, float& y1, float& x2, float& y2) {
        cTvMath::OrderBox(x1, y1, x2, y2);
    }
    // Both roots and the flag come back by reference; the coefficients are passed by value and
    // stay as they are.
    static void SolveQuadratic(double a, double b, double c, double& r1, double& r2,
                               int16_t& flag) {
        cTvMath::SolveQuadratic(a, b, c, r1, r2, flag);
    }
    template <class T>
    static int32_t VertexCount(const qx::dexvelin::Array<T>& a) {
        return cTvMath::VertexCount(a);
    }
    // Reads a member instead of calling an operation. Tests use it after a transform or a store to
    // see whether the work buffer was emptied.
    static bool ResultMatrixHasStorage(const cTvMath& m) { return m.ResultMatrix.HasStorage(); }

    using FloatArray = cTvMath::FloatArray;
    // The eight end coordinates go in by value, so finding the intersection cannot move either
    // line. Only the point and the flag dne come back.
    static void IntersectLinePair(float x1, float y1, float x2, float y2, float x3, float y3,
                                  float x4, float y4, float& xn, float& yn, int16_t& dne) {
        cTvMath::IntersectLinePair(x1, y1, x2, y2, x3, y3, x4, y4, xn, yn, dne);
    }
    // Here the roles are reversed: the ends are references and the target point is a value, so an
    // intersection found above can be passed on and stays intact.
    static void MoveNearerEnd(float& x1, float& y1, float& x2, float& y2, float xn, float yn) {
        cTvMath::MoveNearerEnd(x1, y1, x2, y2, xn, yn);
    }
    static void MovePickedEnd(float sel, float px, float py, float& x1, float& y1, float& x2,
                              float& y2, float xn, float yn) {
        cTvMath::MovePickedEnd(sel, px, py, x1, y1, x2, y2, xn, yn);
    }
    // The box is returned in the order Minx, Miny, Maxx, Maxy, which the box parameters of the
    // helpers below also follow, so the results can be passed on as they are.
    static bool VerticesExtents(const FloatArray& xV, const FloatArray& yV, float& Minx,
                                float& Miny, float& Maxx, float& Maxy) {
        return cTvMath::VerticesExtents(xV, yV, Minx, Miny, Maxx, Maxy);
    }
    static int16_t BoxesOverlap(float x1, float y1, float x2, float y2, float x3, float y3,
                                float x4, float y4) {
        return cTvMath::BoxesOverlap(x1, y1, x2, y2, x3, y3, x4, y4);
    }
    // True means outside, the opposite sense of PointInPolygon.
    static bool PointOutsideBox(float px, float py, float Minx, float Miny, float Maxx,
                                float Maxy) {
        return cTvMath::PointOutsideBox(px, py, Minx, Miny, Maxx, Maxy);
    }
    static bool ValueInRange(float v, float a, float b) { return cTvMath::ValueInRange(v, a, b); }
    // The box comes first and the point last, the other way round from PointOutsideBox. All six
    // are floats, so mixing up the order compiles without complaint.
    static int16_t OutCode(float Minx, float Miny, float Maxx, float Maxy, float x, float y) {
        return cTvMath::OutCode(Minx, Miny, Maxx, Maxy, x, y);
    }
    // Only the first end is a reference. To clip the other end, a caller passes the two ends
    // exchanged together with that end's code.
    static void ClipEndPoint(float Minx, float Miny, float Maxx, float Maxy, int16_t code,
                             float& x1, float& y1, float x2, float y2) {
        cTvMath::ClipEndPoint(Minx, Miny, Maxx, Maxy, code, x1, y1, x2, y2);
    }
    // Both ends can be changed by this call. The two leading flags have the same type, so the
    // compiler will not notice if they are exchanged.
    static int16_t ClipSegment(int16_t anyInside, int16_t wholeOnly, float Minx, float Miny,
                               float Maxx, float Maxy, float& x1, float& y1, float& x2,
                               float& y2) {
        return cTvMath::ClipSegment(anyInside, wholeOnly, Minx, Miny, Maxx, Maxy, x1, y1, x2, y2);
    }
    // The box must come from the caller, and yV has to be at least as long as xV, otherwise a
    // RuntimeError is thrown.
    static bool PointInPolygon(float px, float py, const FloatArray& xV, const FloatArray& yV,
                               float Minx, float Miny, float Maxx, float Maxy) {
        return cTvMath::PointInPolygon(px, py, xV, yV, Minx, Miny, Maxx, Maxy);
    }
    // Segments that merely share an end point do not count as crossing, but an end lying inside
    // the other segment does.
    static bool SegmentsCross(float x1, float y1, float x2, float y2, float x3, float y3,
                              float x4, float y4) {
        return cTvMath::SegmentsCross(x1, y1, x2, y2, x3, y3, x4, y4);
    }
    static bool EdgesCross(const FloatArray& xV, const FloatArray& yV) {
        return cTvMath::EdgesCross(xV, yV);
    }
    // Centroid, area and success come back together, with the success flag as a float and not a
    // bool.
    static void PolygonCentroid(const FloatArray& xV, const FloatArray& yV, float& cx, float& cy,
                                float& area, float& ok) {
        cTvMath::PolygonCentroid(xV, yV, cx, cy, area, ok);
    }
    // The verdict is split in two: found tells what was met, valid whether the input could be
    // examined at all, so found alone is not enough.
    static void CrossPolygonEdges(const FloatArray& xMainV, const FloatArray& yMainV,
                                  const FloatArray& xV1, const FloatArray& yV1, int16_t& found,
                                  bool& valid) {
        cTvMath::CrossPolygonEdges(xMainV, yMainV, xV1, yV1, found, valid);
    }
    static bool CountVerticesInPolygon(const FloatArray& xMainV, const FloatArray& yMainV,
                                       const FloatArray& xV1, const FloatArray& yV1,
                                       int32_t& iAns) {
        return cTvMath::CountVerticesInPolygon(xMainV, yMainV, xV1, yV1, iAns);
    }
    // The arc's two end points are references and may come back changed, while centre, radius and
    // the point (xm, ym) are values. The capacity is a float although it concerns array sizes.
    static bool BuildArcVertices(float xc, float yc, float R, float& x1, float& y1, float& x2,
                                 float& y2, float xm, float ym, float capacity, FloatArray& xV,
                                 FloatArray& yV, FloatArray& zV, bool fClosed) {
        return cTvMath::BuildArcVertices(xc, yc, R, x1, y1, x2, y2, xm, ym, capacity, xV, yV, zV,
                                         fClosed);
    }
    static void TriangleAngle(float a, float b, float c, float& angle, int16_t& errorFlag) {
        cTvMath::TriangleAngle(a, b, c, angle, errorFlag);
    }
    // The point is in-out and the two grid steps are values, so one pair of steps can serve
    // several points.
    static bool SnapToGrid(float SnapMdx, float SnapMdy, float& x, float& y) {
        return cTvMath::SnapToGrid(SnapMdx, SnapMdy, x, y);
    }
    // The segment marked j precedes the one marked i in the argument list; all eight are floats,
    // so the order needs care.
    static int32_t LineTouchingEnd(float xj1, float yj1, float xj2, float yj2, float xi1,
                                   float yi1, float xi2, float yi2) {
        return cTvMath::LineTouchingEnd(xj1, yj1, xj2, yj2, xi1, yi1, xi2, yi2);
    }
    // Taken from the class itself, so tests that use the limit follow it when it changes.
    static constexpr int kClipSegmentMaxPasses = cTvMath::kClipSegmentMaxPasses;
};

using Tv = cTvMathPrivateAccess;

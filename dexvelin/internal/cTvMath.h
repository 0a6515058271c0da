#pragma once
#include <cstdint>

#include "dexvelin/internal/Array.h"

// The converter's plane and space geometry. Angles are degrees, counter-clockwise with y up;
// coordinates, lengths and angles are 4-byte floats; plane matrices are 3 x 3 homogeneous
// with row vectors (p' = p x M, translation in row 3), read from subscript 1. Outputs that an
// operation does not reach keep the caller's values. Faults (a bad subscript, an overflow, an
// unguarded division by zero) raise qx::dexvelin::RuntimeError with the outputs written so far.
class cTvMath {
public:
    using FloatArray = qx::dexvelin::FloatArray;
    using FloatMatrix = qx::dexvelin::FloatMatrix;

    // The constant of every degree/radian conversion: degrees / 180 * pi, radians * 180 / pi.
    static constexpr double pi = 3.14159265358979;

    cTvMath() = default;
    cTvMath(const cTvMath&) = delete;
    cTvMath& operator=(const cTvMath&) = delete;

    // Points, lines and circles.
    static void TangetFromPointToCircle(float x, float y, float x0, float y0, float aR, float bR,
                                        float& NewX, float& NewY, int16_t& tangDn);
    static void QuadrantFromPointToEllipse(float x, float y, float x0, float y0, float aR,
                                           float bR, float& NewX, float& NewY, int16_t& QuadDn);
    static bool CircleFromThreePoints(float x1, float y1, float x2, float y2, float x3, float y3,
                                      float& Xc, float& Yc, float& R);
    static void VertFromPointToLine(float x0, float y0, float x1, float y1, float x2, float y2,
                                    float& xp, float& yp);
    static void LineCenter(float x1m, float y1m, float x2m, float y2m, float& xb, float& yb);
    static void LineEquation(float x1, float y1, float x2, float y2, float& A, float& B, float& C);
    static void OffsetLinePoint(float x1, float y1, float x2, float y2, float OffsetD,
                                float x1dist, float y1dist, float& x1d, float& y1d);
    static void CheckPointOnLine(float x1, float y1, float x2, float y2, float& x0, float& y0,
                                 float& ok);
    static void Distance(float x1, float y1, float x2, float y2, float& d);
    static void ParallelFromDistance(float x1, float y1, float x2, float y2, float OffsetD,
                                     float& PdistX, float& PdistY);

    // Transformation matrices. A product goes into ResultMatrix (MATmul) and from there into
    // a caller's matrix (MATputRes); done is 1 when ready, 0 while cleared, -1 after a
    // dimension mismatch, which turns every later MATmul of the chain into nothing.
    static bool Scale2dMat(float sclx, float scly, float px, float py, int16_t& done,
                           FloatMatrix& mat2d);
    static bool Move2dMat(float mvx, float mvy, int16_t& done, FloatMatrix& mat2d);
    static bool Rot2dMat(float theta, float RotX, float RotY, int16_t& done, FloatMatrix& mat2d);
    static bool Oblique3dMat(float alpha, float fz, int16_t& done, FloatMatrix& mat3d);
    bool Perspective3dMat(float l, float m, float n, float alphax, float alphay, float zc,
                          int16_t& done, FloatMatrix& mat3d);
    bool Axonometric3dMat(float alphax, float alphay, int16_t& done, FloatMatrix& mat3d);
    float TransformR(float R, const FloatMatrix& mat2);
    float TransformAngle(float sAngle, const FloatMatrix& mat2);
    void Transform2xy(float& x, float& y, const FloatMatrix& mat2);
    void MATmul(const FloatMatrix& A, const FloatMatrix& B, int16_t& done);
    static void MATidn(FloatMatrix& A);
    void MATputRes(FloatMatrix& A, int16_t done);

    // Trigonometry in degrees, inclination and planes.
    static float FnCos(float A);
    static float FnSin(float A);
    static float FnArcTan(float A);
    static float FnArcSin(float A);
    static float FnTan(float A);
    static void LineInclination(float x, float y, float Xc, float Yc, float& Angle);
    static void PlaneEquation(float x1, float y1, float z1, float x2, float y2, float z2, float x3,
                              float y3, float z3, float& A, float& B, float& C, float& d);
    static void Solve2x2(const FloatMatrix& A, FloatArray& x, int16_t& nosolve);
    static void IntersecLineAnd2Planes(float A1, float b1, float c1, float d1, float A2, float B2,
                                       float c2, float D2, float x1, float y1, float z1, float x2,
                                       float y2, float z2, float& Xc, float& Yc, float& zc,
                                       int16_t& okd);

    // Extents.
    static void FindMaxMin(float ax1, float& amaxx, float& aminx);
    static void FindMaxMinXY(float sx1, float sy1, float& MaxPx, float& MinPx, float& MaxPy,
                             float& MinPy);

    // Line intersections and segment editing. dne: 0 none, 1 the lines meet outside a
    // segment, 2 on both segments. Ans: -1 same line (or the second degenerate), 0 parallel,
    // 1 on the first segment only, 2 on the second only, 3 on both, 4 on neither, 5 on both
    // at an end point. The editing operations change a segment only when they return true.
    static bool InterSectLines(float xa1, float ya1, float xa2, float ya2, float xb1, float yb1,
                               float xb2, float yb2, float& xn, float& yn, int16_t& dne);
    static void InterSectLinesX(float x1, float y1, float x2, float y2, float x3, float y3,
                                float x4, float y4, float& xin, float& yin, int16_t& Ans);
    static bool ExtendLines(float& x1, float& y1, float& x2, float& y2, float ix1, float iy1,
                            float ix2, float iy2);
    static bool FilletLines(float& x11, float& y11, float& x12, float& y12, float etx1,
                            float ety1, float& x21, float& y21, float& x22, float& y22,
                            float etx2, float ety2);
    static bool TrimLines(float wx1, float wy1, float wx2, float wy2, float& x1, float& y1,
                          float& x2, float& y2, float px1, float py1);
    // On success (ok = 1.0): the marking arc's ends in (xa1, ya1) and (xa2, ya2), its centre
    // in (xb1, yb1) and its radius in xb2; yb2 is only read.
    static void Angle2Lines(float px, float py, float& xa1, float& ya1, float& xa2, float& ya2,
                            float& xb1, float& yb1, float& xb2, float yb2, float& Angle,
                            float& ok);
    // The reflection across the line through the two points; false (mat2d untouched) when the
    // points coincide.
    bool Mirror2dMat(float mirx1, float miry1, float mirx2, float miry2, int16_t& done,
                     FloatMatrix& mat2d);

    // Boxes and clipping; the box corners in any order. finWin true: the whole segment must
    // lie in the box. LineInBox is the quick rejection test only.
    static bool LineInBox(float Minx, float Miny, float Maxx, float Maxy, float x1, float y1,
                          float x2, float y2, bool finWin);
    static bool ClipLine(float Minx, float Miny, float Maxx, float Maxy, float& x1, float& y1,
                         float& x2, float& y2, bool finWin);

    // Shape measures (R of a regular polygon: centre to corner; nSides < 3 gives 0).
    static float EllipsePerimeter(float aR, float bR);
    static float EllipseArea(float aR, float bR);
    static float CirclePerimeter(float R);
    static float CircleArea(float R);
    static float RegularPolygonSideLength(float R, int32_t nSides);
    static float RegularPolygonPerimeter(float R, int32_t nSides);
    static float RegularPolygonArea(float R, int32_t nSides);

    // Vertex arrays: parallel float arrays with the points at 1 .. VertexCount; a polygon is
    // stored closed (its last point repeats the first). Arrays of different upper bounds make
    // these operations fail as each says.
    bool TransformVertices(const FloatMatrix& mat2d, FloatArray& xV, FloatArray& yV);
    static bool PointInVertices(float x, float y, const FloatArray& xV, const FloatArray& yV);
    static bool VerticesArea(const FloatArray& xV, const FloatArray& yV, float& Area);
    static bool VerticesPerimeter(const FloatArray& xV, const FloatArray& yV, float& Perimeter);
    static bool VerticesBorder(const FloatArray& xV, const FloatArray& yV, float& Minx,
                               float& Miny, float& Maxx, float& Maxy);
    static bool VerticesCenter(const FloatArray& xV, const FloatArray& yV, float& Xc, float& Yc);
    static bool CrossVertices(const FloatArray& xV, const FloatArray& yV);
    static bool IsSamePoint(float xa1, float ya1, float xb1, float yb1);
    // iAns: 1 inside the main polygon, 2 outside, 3 edges cross, 4 outside with touching extents.
    static bool ComparePolygons(const FloatArray& xMainV, const FloatArray& yMainV,
                                const FloatArray& xV1, const FloatArray& yV1, int32_t& iAns);

    // Vertex generators: they size xV, yV, zV anew (zV stays 0) and produce closed outlines.
    static bool GetEllipseVertices(float fx, float fy, float aR, float bR, int32_t& nVert,
                                   FloatArray& xV, FloatArray& yV, FloatArray& zV);
    static bool GetCircleVertices(float fx, float fy, float R, int32_t& nVert, FloatArray& xV,
                                  FloatArray& yV, FloatArray& zV);
    static bool GetBoxVertices(float x0, float y0, float Width, float Height, FloatArray& xV,
                               FloatArray& yV, FloatArray& zV);
    static bool GetRegularPolygonVertices(float fx, float fy, float R, int32_t nVert,
                                          FloatArray& xV, FloatArray& yV, FloatArray& zV);
    // Counter-clockwise from (x1, y1) to (x2, y2); fClosed adds the closing chord.
    static bool GetArcVertices(float x1, float y1, float x2, float y2, float xc1, float yc1,
                               int32_t& nVert, FloatArray& xV, FloatArray& yV, FloatArray& zV,
                               bool fClosed);
    // Triangles (always closed, fClosed is ignored); on success the three numbers hold the
    // side lengths |V1V2|, |V2V3|, |V1V3|.
    static bool GetTriangleVerticesABC(float& A1, float& b1, float& c1, FloatArray& xV,
                                       FloatArray& yV, FloatArray& zV, bool fClosed);
    static bool GetTriangleVerticesAcB(float& A1, float& C, float& b1, FloatArray& xV,
                                       FloatArray& yV, FloatArray& zV, bool fClosed);
    static bool GetTriangleVerticesbAc(float& B, float& A1, float& C, FloatArray& xV,
                                       FloatArray& yV, FloatArray& zV, bool fClosed);
    // Shape arrays: x, y, z triples from subscript 1, open.
    static bool GetTolvarShapeVertices(const FloatArray& xyz, FloatArray& xV, FloatArray& yV,
                                       FloatArray& zV);
    static bool SetTolvarShapeVertices(const FloatArray& xV, const FloatArray& yV,
                                       const FloatArray& zV, FloatArray& xyz);
    static void PolarPoint(float Xc, float Yc, float Dist, float Angle, float& xNew,
                           float& yNew);
    static bool OrthoPoint(float Xc, float Yc, float x, float y, float& NewX, float& NewY);
    static bool SnapPoint(float SnapMdx, float SnapMdy, float x, float y, float& NewX,
                          float& NewY);

    // Line arrays: line k runs from (x1(k), y1(k)) to (x2(k), y2(k)), k = 1 .. VertexCount of
    // the first array; the other arrays must be as long.
    static bool ClipArrayLines(float eselx1m, float esely1m, float eselx2m, float esely2m,
                               const FloatArray& ux1, const FloatArray& uy1,
                               const FloatArray& ux2, const FloatArray& uy2,
                               int32_t& lFoundClipLine, bool finWin);
    static bool SortArrayLines(FloatArray& x1, FloatArray& y1, FloatArray& z1, FloatArray& x2,
                               FloatArray& y2, FloatArray& z2);
    static bool GetArrayLinesBorder(const FloatArray& x1, const FloatArray& y1,
                                    const FloatArray& z1, const FloatArray& x2,
                                    const FloatArray& y2, const FloatArray& z2, float& xMin,
                                    float& yMin, float& zMin, float& xMax, float& yMax,
                                    float& zMax);
    static int32_t GetNearestArrayLineFromPoint(const FloatArray& ax1, const FloatArray& ay1,
                                                const FloatArray& ax2, const FloatArray& ay2,
                                                float x, float y);
    // Gauss-Jordan in place without pivot search; false with Mat as it was on a zero pivot.
    static bool InvertMatrix(FloatMatrix& Mat);

private:
    friend class cTvMathPrivateAccess;  // the unit tests reach the private operations through it

    // Rounding: halves go down (toward zero for the double forms); RoundSingle and CeilDouble
    // leave values <= 0 unchanged.
    static void RoundSingle(float& value, float decimals);
    static void RoundSingleInt(float& value);
    static void RoundDoubleInt(double& value);
    static void RoundDouble(double& value, float decimals);
    static void CeilDouble(double& value, float decimals);
    static void CeilDoubleInt(double& value);

    static void LineCoefficients(float x1, float y1, float x2, float y2, double& A, double& B,
                                 double& C);
    static void DistanceDbl(float x1, float y1, float x2, float y2, double& d);
    static void LineAngle(float x, float y, float xc, float yc, float& Angle);

    static double FnSinDbl(double A);
    static double FnCosDbl(double A);
    // Tolerance tests, strict: 1.0 (or 1) when abs(v) is below 0.0001, 0.00001, 0.0005.
    static float NearZero(double v);
    static float NearZeroFine(double v);
    static int16_t NearZeroMid(double v);
    static float SamePointFlag(float x1, float y1, float x2, float y2);
    template <class T>
    static void ExchangeValues(T& p, T& q) {
        T copy = q;
        q = p;
        p = copy;
    }
    static void OrderBox(float& x1, float& y1, float& x2, float& y2);
    static void SolveQuadratic(double a, double b, double c, double& r1, double& r2,
                               int16_t& flag);

    template <class T>
    static int32_t VertexCount(const qx::dexvelin::Array<T>& a) {
        return a.HasStorage() ? a.UBound() : 0;
    }

    // Intersection core: dne 0 none, 1 computed, 2 a shared end point.
    static void IntersectLinePair(float x1, float y1, float x2, float y2, float x3, float y3,
                                  float x4, float y4, float& xn, float& yn, int16_t& dne);
    static void MoveNearerEnd(float& x1, float& y1, float& x2, float& y2, float xn, float yn);
    // sel not 0: remove the part on the pick point's side of X; 0: keep it.
    static void MovePickedEnd(float sel, float px, float py, float& x1, float& y1, float& x2,
                              float& y2, float xn, float yn);

    // Boxes are given ordered (smallest x, smallest y, largest x, largest y) unless noted.
    static bool VerticesExtents(const FloatArray& xV, const FloatArray& yV, float& Minx,
                                float& Miny, float& Maxx, float& Maxy);
    // 1 when the two closed boxes (corners in any order) share a point, else 0.
    static int16_t BoxesOverlap(float x1, float y1, float x2, float y2, float x3, float y3,
                                float x4, float y4);
    static bool PointOutsideBox(float px, float py, float Minx, float Miny, float Maxx,
                                float Maxy);
    static bool ValueInRange(float v, float a, float b);  // bounds in either order
    // Region code: 1 left, 2 below, 4 right, 8 above; 0 inside or on an edge.
    static int16_t OutCode(float Minx, float Miny, float Maxx, float Maxy, float x, float y);
    static void ClipEndPoint(float Minx, float Miny, float Maxx, float Maxy, int16_t code,
                             float& x1, float& y1, float x2, float y2);
    // 1 in the box (after clipping), 2 rejected, 3 an end point inside (anyInside only).
    static int16_t ClipSegment(int16_t anyInside, int16_t wholeOnly, float Minx, float Miny,
                               float Maxx, float Maxy, float& x1, float& y1, float& x2,
                               float& y2);
    // ClipSegment rejects a segment still unsettled after this many passes (float rounding).
    static constexpr int kClipSegmentMaxPasses = 32;

    // Polygon tests.
    static bool PointInPolygon(float px, float py, const FloatArray& xV, const FloatArray& yV,
                               float Minx, float Miny, float Maxx, float Maxy);
    static bool SegmentsCross(float x1, float y1, float x2, float y2, float x3, float y3,
                              float x4, float y4);
    static bool EdgesCross(const FloatArray& xV, const FloatArray& yV);
    static void PolygonCentroid(const FloatArray& xV, const FloatArray& yV, float& cx, float& cy,
                                float& area, float& ok);
    static void CrossPolygonEdges(const FloatArray& xMainV, const FloatArray& yMainV,
                                  const FloatArray& xV1, const FloatArray& yV1, int16_t& found,
                                  bool& valid);
    static bool CountVerticesInPolygon(const FloatArray& xMainV, const FloatArray& yMainV,
                                       const FloatArray& xV1, const FloatArray& yV1,
                                       int32_t& iAns);

    // Generators.
    static bool ArcVerticesFromPoints(float xc, float yc, float x1, float y1, float x2, float y2,
                                      float xm, float ym, FloatArray& xV, FloatArray& yV,
                                      FloatArray& zV, bool fClosed);
    static bool BuildArcVertices(float xc, float yc, float R, float& x1, float& y1, float& x2,
                                 float& y2, float xm, float ym, float capacity, FloatArray& xV,
                                 FloatArray& yV, FloatArray& zV, bool fClosed);
    // BuildArcVertices gives up (overflow) after this many passes of its angle loop.
    static constexpr int32_t kArcMaxPasses = int32_t{1} << 22;
    static void TriangleAngle(float a, float b, float c, float& angle, int16_t& errorFlag);
    // mode 1: three sides; 2: side, angle, side; 3: angle, side, angle.
    static void BuildTriangleVertices(int16_t mode, float& first, float& second, float& third,
                                      FloatArray& xV, FloatArray& yV, FloatArray& zV,
                                      int16_t& errorFlag);
    static bool SnapToGrid(float SnapMdx, float SnapMdy, float& x, float& y);

    // Line arrays: 1 when line j's start, 2 when its end touches an end of line i, else 0.
    static int32_t LineTouchingEnd(float xj1, float yj1, float xj2, float yj2, float xi1,
                                   float yi1, float xi2, float yi2);

    // The last product of MATmul until MATputRes stores it; without storage in between.
    FloatMatrix ResultMatrix;
};

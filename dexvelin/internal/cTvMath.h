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

    // The last product of MATmul until MATputRes stores it; without storage in between.
    FloatMatrix ResultMatrix;
};

#pragma once
#include "dexvelin/internal/cTvMath.h"

// Reaches the private operations of the geometry class for the unit tests.
class cTvMathPrivateAccess {
public:
    static void RoundSingle(float& v, float d) { cTvMath::RoundSingle(v, d); }
    static void RoundSingleInt(float& v) { cTvMath::RoundSingleInt(v); }
    static void RoundDouble(double& v, float d) { cTvMath::RoundDouble(v, d); }
    static void RoundDoubleInt(double& v) { cTvMath::RoundDoubleInt(v); }
    static void CeilDouble(double& v, float d) { cTvMath::CeilDouble(v, d); }
    static void CeilDoubleInt(double& v) { cTvMath::CeilDoubleInt(v); }
    static void LineCoefficients(float x1, float y1, float x2, float y2, double& A, double& B,
                                 double& C) {
        cTvMath::LineCoefficients(x1, y1, x2, y2, A, B, C);
    }
    static void DistanceDbl(float x1, float y1, float x2, float y2, double& d) {
        cTvMath::DistanceDbl(x1, y1, x2, y2, d);
    }
    static float LineAngle(float x, float y, float xc, float yc) {
        float angle = -1.0f;
        cTvMath::LineAngle(x, y, xc, yc, angle);
        return angle;
    }
    static double FnSinDbl(double a) { return cTvMath::FnSinDbl(a); }
    static double FnCosDbl(double a) { return cTvMath::FnCosDbl(a); }
    static float NearZero(double v) { return cTvMath::NearZero(v); }
    static float NearZeroFine(double v) { return cTvMath::NearZeroFine(v); }
    static int16_t NearZeroMid(double v) { return cTvMath::NearZeroMid(v); }
    static float SamePointFlag(float x1, float y1, float x2, float y2) {
        return cTvMath::SamePointFlag(x1, y1, x2, y2);
    }
    template <class T>
    static void ExchangeValues(T& p, T& q) {
        cTvMath::ExchangeValues(p, q);
    }
    static void OrderBox(float& x1, float& y1, float& x2, float& y2) {
        cTvMath::OrderBox(x1, y1, x2, y2);
    }
    static void SolveQuadratic(double a, double b, double c, double& r1, double& r2,
                               int16_t& flag) {
        cTvMath::SolveQuadratic(a, b, c, r1, r2, flag);
    }
    template <class T>
    static int32_t VertexCount(const qx::dexvelin::Array<T>& a) {
        return cTvMath::VertexCount(a);
    }
    static bool ResultMatrixHasStorage(const cTvMath& m) { return m.ResultMatrix.HasStorage(); }
};

using Tv = cTvMathPrivateAccess;

/*
 * Builds a closed triangle outline from three sides, two sides and their angle, or one side and
 * its two end angles. Each public entry calls BuildTriangleVertices with a mode; that reduces the
 * input to three sides, gets one angle from TriangleAngle and places the corners. Trapped turns an
 * error flag or a RuntimeError into false.
 */
#include <cmath>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::RuntimeError;
using qx::dexvelin::ToSingle;

// Sets errorFlag on failure but never clears it, so the caller must start it at 0; angle is
// written only on success.
void cTvMath::TriangleAngle(float a, float b, float c, float& angle, int16_t& errorFlag) {
    // Half-angle formula for the angle opposite a.
    if (ToSingle(static_cast<double>(a) * b * c) == 0.0f) {
        errorFlag = 1;
        return;
    }
    const float s = ToSingle((static_cast<double>(a) + b + c) / 2.0);
    const float d = ToSingle((static_cast<double>(s) - a) * s);
    // Zero when a equals half the perimeter, that is a = b + c: the triangle is flat and t would
    // divide by zero.
    if (d == 0.0f) {
        errorFlag = 1;
        return;
    }
    const float t = ToSingle((static_cast<double>(s) - b) * (static_cast<double>(s) - c) / d);
    if (t < 0.0f) {  // no triangle with these sides
        errorFlag = 1;
        return;
    }
    // For a = 5, b = 3, c = 4: s = 6, d = 6 and t = 3 * 2 / 6 = 1, so the angle is 2 * 45 = 90
    // degrees.
    angle = ToSingle(2.0 * FnArcTan(ToSingle(std::sqrt(static_cast<double>(t)))));
}

void cTvMath::BuildTriangleVertices(int16_t mode, float& first, float& second, float& third,
                                    FloatArray& xV, FloatArray& yV, FloatArray& zV,
                                    int16_t& errorFlag) {
    xV.ReDim(0, 4);
    yV.ReDim(0, 4);
    zV.ReDim(0, 4);
    errorFlag = 0;
    if (mode == 1) {  // three sides
        if (first < 0.0f || second < 0.0f || third < 0.0f) {
            errorFlag = 1;
            return;
        }
    } else if (mode == 2) {  // side A1, angle C between the sides, side b1
        const double A = first, b = third;
        // Law of cosines: sides 3 and 4 with 90 degrees between them give 25, so the third side is
        // 5.
        const double radicand = A * A + b * b - 2.0 * A * b * FnCos(second);
        if (radicand < 0.0) {
            errorFlag = 1;
            return;
        }
        // The known side must move to second before third is overwritten. The caller's arguments
        // hold the three sides afterwards.
        second = third;
        third = ToSingle(std::sqrt(radicand));
    } else if (mode == 3) {  // angle B, side A1, angle C at the side's ends
        // Copies, because the references are overwritten with side lengths below.
        const float B = first, A1 = second, C = third;
        const float sinB = FnSin(B);
        const float sinA = FnSin(ToSingle(180.0 - B - C));
        if (sinB == 0.0f || sinA == 0.0f) {
            errorFlag = 1;
            return;
        }
        first = A1;
        // Law of sines: B = 90, A1 = 1, C = 45 give sides of about 1.414 and 1.
        second = ToSingle(static_cast<double>(A1) * sinB / sinA);
        third = ToSingle(static_cast<double>(FnSin(C)) * second / sinB);
    }
    float angle = 0;
    // This is the angle at vertex 1, opposite second. Sides 3, 4, 5 give about 53.13 degrees and
    // put vertex 3 at about (3, 4).
    TriangleAngle(second, third, first, angle, errorFlag);
    if (errorFlag != 0) return;
    xV[1] = 0.0f;
    yV[1] = 0.0f;
    xV[2] = first;
    yV[2] = 0.0f;
    xV[3] = ToSingle(static_cast<double>(third) * FnCos(angle));
    yV[3] = ToSingle(static_cast<double>(third) * FnSin(angle));
    xV[4] = 0.0f;
    yV[4] = 0.0f;
}

namespace {

template <class Build>
bool Trapped(Build&& build) {
    try {
        int16_t errorFlag = 0;
        build(errorFlag);
        return errorFlag == 0;
    } catch (const RuntimeError&) {
        return false;
    }
}

}  // namespace

bool cTvMath::GetTriangleVerticesABC(float& A1, float& b1, float& c1, FloatArray& xV,
                                     FloatArray& yV, FloatArray& zV, bool /*fClosed*/) {
    return Trapped([&](int16_t& e) { BuildTriangleVertices(1, A1, b1, c1, xV, yV, zV, e); });
}

bool cTvMath::GetTriangleVerticesAcB(float& A1, float& C, float& b1, FloatArray& xV,
                                     FloatArray& yV, FloatArray& zV, bool /*fClosed*/) {
    return Trapped([&](int16_t& e) { BuildTriangleVertices(2, A1, C, b1, xV, yV, zV, e); });
}

bool cTvMath::GetTriangleVerticesbAc(float& B, float& A1, float& C, FloatArray& xV,
                                     FloatArray& yV, FloatArray& zV, bool /*fClosed*/) {
    return Trapped([&](int16_t& e) { BuildTriangleVertices(3, B, A1, C, xV, yV, zV, e); });
}

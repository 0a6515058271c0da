/*
 * Converts between a flat x, y, z list and separate 1-based coordinate arrays, and derives single
 * points by angle, axis or grid. GetTolvarShapeVertices closes the outline by repeating its first
 * vertex, and SetTolvarShapeVertices drops that vertex again. The point helpers return or write
 * new coordinates in single precision.
 */
#include <cmath>
#include <cstdint>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::ThrowOverflow;
using qx::dexvelin::ToSingle;

bool cTvMath::GetTolvarShapeVertices(const FloatArray& xyz, FloatArray& xV, FloatArray& yV,
                                     FloatArray& zV) {
    const int32_t K = VertexCount(xyz);
    if (K == 0 || K % 3 != 0) return false;
    const int32_t N = K / 3;
    if (N <= 2) return false;
    if (N > INT16_MAX) ThrowOverflow();  // the vertex counter is 16-bit
    xV.ReDim(0, N);
    yV.ReDim(0, N);
    zV.ReDim(0, N);
    for (int32_t j = 1; j <= N; ++j) {
        // Vertex j takes entries 3j - 2 to 3j, so vertex 2 reads entries 4, 5 and 6.
        xV[j] = xyz[3 * j - 2];
        yV[j] = xyz[3 * j - 1];
        zV[j] = xyz[3 * j];
    }
    // Only x and y decide whether the outline is closed; z may differ.
    if (SamePointFlag(xV[1], yV[1], xV[N], yV[N]) == 1.0f) return true;
    if (N == INT16_MAX) ThrowOverflow();  // no room for the closing vertex
    xV.ReDimPreserve(N + 1);
    yV.ReDimPreserve(N + 1);
    zV.ReDimPreserve(N + 1);
    xV[N + 1] = xV[1];
    yV[N + 1] = yV[1];
    zV[N + 1] = zV[1];
    return true;
}

bool cTvMath::SetTolvarShapeVertices(const FloatArray& xV, const FloatArray& yV,
                                     const FloatArray& zV, FloatArray& xyz) {
    int32_t N = VertexCount(xV);
    if (VertexCount(yV) != N || VertexCount(zV) != N) return false;
    // A closed square of 5 vertices is written as 4 vertices, or 12 values.
    if (SamePointFlag(xV[1], yV[1], xV[N], yV[N]) == 1.0f) --N;  // shape arrays are open
    xyz.ReDim(0, 3 * N);
    for (int32_t j = 1; j <= N; ++j) {
        xyz[3 * j - 2] = xV[j];
        xyz[3 * j - 1] = yV[j];
        xyz[3 * j] = zV[j];
    }
    return true;
}

void cTvMath::PolarPoint(float Xc, float Yc, float Dist, float Angle, float& xNew,
                         float& yNew) {
    // Angle is in degrees: distance 2 at 90 degrees from the origin gives about (0, 2).
    xNew = ToSingle(static_cast<double>(FnCos(Angle)) * Dist + Xc);
    yNew = ToSingle(static_cast<double>(FnSin(Angle)) * Dist + Yc);
}

bool cTvMath::OrthoPoint(float Xc, float Yc, float x, float y, float& NewX, float& NewY) {
    NewX = x;
    NewY = y;
    // The smaller offset is dropped: seen from (0, 0), the point (5, 2) becomes (5, 0).
    if (std::fabs(x - Xc) > std::fabs(y - Yc)) NewY = Yc;  // onto the horizontal
    else NewX = Xc;                                        // onto the vertical, also on a tie
    return NewX != x || NewY != y;
}

bool cTvMath::SnapPoint(float SnapMdx, float SnapMdy, float x, float y, float& NewX,
                        float& NewY) {
    NewX = x;
    NewY = y;
    if (ToSingle(static_cast<double>(SnapMdx) * SnapMdy) == 0.0f) return false;  // no grid
    return SnapToGrid(SnapMdx, SnapMdy, NewX, NewY);
}

bool cTvMath::SnapToGrid(float SnapMdx, float SnapMdy, float& x, float& y) {
    // To the nearer of the two grid lines around the value; a tie goes to the upper one.
    auto snap = [](float& value, float spacing) {
        // With spacing 5, the value 7 lies between 5 and 10 and goes to 5, while 7.5 goes to 10.
        // Because floor rounds down, -7 lies between -10 and -5 and goes to -5.
        const float k = std::floor(ToSingle(static_cast<double>(value) / spacing));
        const float lo = ToSingle(static_cast<double>(k) * spacing);
        const float hi = ToSingle(static_cast<double>(k) * spacing + spacing);
        if (value == lo || value == hi) return false;
        value = std::fabs(value - hi) > std::fabs(value - lo) ? lo : hi;
        return true;
    };
    // Both axes are snapped before the results are combined; a direct || would skip y whenever x
    // moved.
    const bool movedX = snap(x, SnapMdx);
    const bool movedY = snap(y, SnapMdy);
    return movedX || movedY;
}

/*
 * Fills parallel vertex arrays with outlines, storing points from subscript 1 and using zV only
 * for its size. Ellipses, circles and regular polygons come from turning a running point by a
 * fixed step and copying the first point to the end. For arcs, GetArcVertices sizes the arrays and
 * finds a mid point that fixes the direction, then ArcVerticesFromPoints and BuildArcVertices walk
 * the angle. The ellipse and arc entries turn a RuntimeError into false, whereas the box and
 * polygon entries let it pass to the caller.
 */
#include <cstdint>
#include <limits>
#include <utility>

#include "dexvelin/internal/Numbers.h"
#include "dexvelin/internal/RuntimeError.h"
#include "dexvelin/internal/cTvMath.h"

using qx::dexvelin::RuntimeError;
using qx::dexvelin::ThrowOverflow;
using qx::dexvelin::ToSingle;

namespace {

// The upper bound doubles as the vertex count for the rest of the class, so it must equal the
// number of points stored; subscript 0 exists but stays unused.
void ReDimAll(cTvMath::FloatArray& xV, cTvMath::FloatArray& yV, cTvMath::FloatArray& zV,
              int32_t upper) {
    xV.ReDim(0, upper);
    yV.ReDim(0, upper);
    zV.ReDim(0, upper);
}

// nVert + 1 as the counts' 32-bit integers compute it.
int32_t OneMore(int32_t n) {
    // Tested before adding, because signed overflow is undefined in C++.
    if (n == std::numeric_limits<int32_t>::max()) ThrowOverflow();
    return n + 1;
}

float Add(float a, float b) { return ToSingle(static_cast<double>(a) + b); }
float Mul(float a, float b) { return ToSingle(static_cast<double>(a) * b); }

}  // namespace

bool cTvMath::GetEllipseVertices(float fx, float fy, float aR, float bR, int32_t& nVert,
                                 FloatArray& xV, FloatArray& yV, FloatArray& zV) {
    try {
        if (aR == 0.0f || bR == 0.0f || nVert < 4) return false;
        // The caller's nVert grows by one for the closing point, so 12 comes back as 13, also when
        // a later fault makes the result false.
        nVert = OneMore(nVert);
        ReDimAll(xV, yV, zV, nVert);
        // Rotating the point with the ellipse's scaled rotation keeps it on the ellipse.
        const float step = ToSingle(360.0 / (nVert - 2));
        const float c = FnCos(step);
        const float s = FnSin(step);
        // For a point (aR cos t, bR sin t), the sine terms need the axis ratios to stay on the
        // curve. With aR = 4 and bR = 2, a quarter turn has p = 2 and q = 0.5, taking (4, 0) to
        // (0, 2).
        const float p = Mul(ToSingle(static_cast<double>(aR) / bR), s);
        const float q = Mul(ToSingle(static_cast<double>(bR) / aR), s);
        float X = aR, Y = 0.0f;
        for (int32_t i = 2; i <= nVert; ++i) {
            xV[i - 1] = Add(fx, X);
            yV[i - 1] = Add(fy, Y);
            // Both new coordinates are computed from the old pair before either is replaced.
            const float Xn = ToSingle(static_cast<double>(X) * c - static_cast<double>(p) * Y);
            const float Yn = ToSingle(static_cast<double>(X) * q + static_cast<double>(c) * Y);
            X = Xn;
            Y = Yn;
        }
        // Copying the first point closes the outline exactly, whatever rounding the repeated turns
        // have gathered.
        xV[nVert] = xV[1];
        yV[nVert] = yV[1];
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

bool cTvMath::GetCircleVertices(float fx, float fy, float R, int32_t& nVert, FloatArray& xV,
                                FloatArray& yV, FloatArray& zV) {
    if (R == 0.0f) return false;
    // Equal axes make both ratios 1, which leaves a plain rotation; nVert is raised here as it is
    // for an ellipse.
    return GetEllipseVertices(fx, fy, R, R, nVert, xV, yV, zV);
}

bool cTvMath::GetBoxVertices(float x0, float y0, float Width, float Height, FloatArray& xV,
                             FloatArray& yV, FloatArray& zV) {
    // Only zero sizes are refused; a negative one puts the box on the other side of (x0, y0). With
    // positive sizes and y up, the corners run clockwise.
    if (Width == 0.0f || Height == 0.0f) return false;
    const float x1 = Add(x0, Width);
    const float y1 = Add(y0, Height);
    ReDimAll(xV, yV, zV, 5);
    const float xs[] = {x0, x0, x1, x1, x0};
    const float ys[] = {y0, y1, y1, y0, y0};
    for (int32_t i = 1; i <= 5; ++i) {
        xV[i] = xs[i - 1];
        yV[i] = ys[i - 1];
    }
    return true;
}

bool cTvMath::GetRegularPolygonVertices(float fx, float fy, float R, int32_t nVert,
                                        FloatArray& xV, FloatArray& yV, FloatArray& zV) {
    if (R == 0.0f || nVert < 3) return false;
    const int32_t last = OneMore(nVert);
    ReDimAll(xV, yV, zV, last);
    // The running point stays in double so that rounding does not build up at float precision over
    // many corners. For nVert = 4 the step is 90 degrees: corners 1 to 4 start at (fx + R, fy) and
    // run counter-clockwise, and point 5 repeats the first.
    const double step = 360.0 / nVert;
    const double c = FnCosDbl(step);
    const double s = FnSinDbl(step);
    double X = R, Y = 0.0;
    for (int32_t i = 2; i <= last; ++i) {
        xV[i - 1] = ToSingle(fx + X);
        yV[i - 1] = ToSingle(fy + Y);
        const double Xn = X * c - s * Y;
        const double Yn = X * s + c * Y;
        X = Xn;
        Y = Yn;
    }
    xV[last] = xV[1];
    yV[last] = yV[1];
    return true;
}

bool cTvMath::GetArcVertices(float x1, float y1, float x2, float y2, float xc1, float yc1,
                             int32_t& nVert, FloatArray& xV, FloatArray& yV, FloatArray& zV,
                             bool fClosed) {
    try {
        if (nVert < 3) return false;
        float R = 0;
        // The radius comes from the start point alone; of the end point only the direction is used
        // to shape the arc, though its coordinates are stored as given.
        Distance(x1, y1, xc1, yc1, R);
        if (R == 0.0f) return false;
        float a1 = 0, a2 = 0;
        LineAngle(x1, y1, xc1, yc1, a1);
        LineAngle(x2, y2, xc1, yc1, a2);
        // Equal directions mean a full circle, not an empty arc, and nVert is then raised by the
        // circle generator.
        if (a1 == a2) return GetCircleVertices(xc1, yc1, R, nVert, xV, yV, zV);
        // The closing chord needs one more place.
        if (fClosed) nVert = OneMore(nVert);
        ReDimAll(xV, yV, zV, nVert);
        // The middle of the counter-clockwise arc from the start to the end.
        const float am = a1 < a2 ? a1 + (a2 - a1) / 2.0f : a2 + (a1 - a2) / 2.0f + 180.0f;
        // The mid angle may reach or pass 360, which sine and cosine accept: from 300 to 60
        // degrees it is 60 + 120 + 180 = 360.
        const float xm = ToSingle(static_cast<double>(FnCos(am)) * R + xc1);
        const float ym = ToSingle(static_cast<double>(FnSin(am)) * R + yc1);
        return ArcVerticesFromPoints(xc1, yc1, x1, y1, x2, y2, xm, ym, xV, yV, zV, fClosed);
    } catch (const RuntimeError&) {
        return false;
    }
}

bool cTvMath::ArcVerticesFromPoints(float xc, float yc, float x1, float y1, float x2, float y2,
                                    float xm, float ym, FloatArray& xV, FloatArray& yV,
                                    FloatArray& zV, bool fClosed) {
    // The arrays must be sized before this call, since their upper bound sets how finely the arc
    // is divided.
    const float capacity = static_cast<float>(xV.UBound());
    if (capacity < 3.0f) return false;
    float R = 0;
    Distance(x1, y1, xc, yc, R);
    // The end points passed on by reference are this method's own copies, so exchanges made while
    // building never reach its caller.
    return BuildArcVertices(xc, yc, R, x1, y1, x2, y2, xm, ym, capacity, xV, yV, zV, fClosed);
}

bool cTvMath::BuildArcVertices(float xc, float yc, float R, float& x1, float& y1, float& x2,
                               float& y2, float xm, float ym, float capacity, FloatArray& xV,
                               FloatArray& yV, FloatArray& zV, bool fClosed) {
    if (capacity <= 1.0f) return false;
    float a1 = 0, a2 = 0, am = 0;
    LineAngle(x1, y1, xc, yc, a1);
    LineAngle(x2, y2, xc, yc, a2);
    LineAngle(xm, ym, xc, yc, am);
    // Equal angles would make the division for perTurn one by zero.
    if (a1 == a2) return false;
    // The start and end are exchanged while the arc is built, and exchanged back on every
    // path, also when a fault ends the work.
    struct Ends {
        float &x1, &y1, &x2, &y2;
        bool swapped = false;
        void Exchange() {
            std::swap(x1, x2);
            std::swap(y1, y2);
            swapped = !swapped;
        }
        ~Ends() {
            if (swapped) Exchange();
        }
    } ends{x1, y1, x2, y2};
    // Ordering the angles keeps their difference, and so the step, positive; the points move with
    // them so that (x1, y1) still belongs to a1.
    if (a1 > a2) {
        ends.Exchange();
        ExchangeValues(a1, a2);
    }
    // The result is the arc's angle divided by the number of steps: for 0 to 90 degrees and an
    // open capacity of 10, perTurn is 4, span 40 and step 9. A closed arc of capacity 11 gives up
    // one place for the chord and gets the same step.
    const float perTurn = ToSingle(360.0 / (static_cast<double>(a2) - a1));
    const float span = Mul(perTurn, fClosed ? capacity - 1.0f : capacity);
    const float step = ToSingle(360.0 / span);
    if (am > a2 || am < a1) {
        // The counter-clockwise path from a1 to a2 misses the mid point: go the other way
        // round, keeping the step.
        ends.Exchange();
        ExchangeValues(a1, a2);
        // Adding a full turn lets the loop keep counting upwards: 300 to 60 degrees is walked as
        // 300 to 420, and the loop takes 360 off larger angles before computing the point.
        a2 = Add(a2, 360.0f);
    }

    int16_t count = 0;
    float cap = capacity;
    auto emit = [&](float x, float y) {
        if (count == INT16_MAX) ThrowOverflow();  // the vertex counter is 16-bit
        ++count;
        // The capacity is an estimate, so the arrays grow one vertex at a time when more points
        // arrive.
        if (count > cap) {
            xV.ReDimPreserve(count);
            yV.ReDimPreserve(count);
            zV.ReDimPreserve(count);
            cap = count;
        }
        xV[count] = x;
        yV[count] = y;
    };
    float pendingX = 0, pendingY = 0;
    int32_t pass = 0;
    for (float angle = a1; angle <= a2;) {
        ++pass;
        const float w = angle > 360.0f ? angle - 360.0f : angle;
        const float px = ToSingle(static_cast<double>(FnCos(w)) * R + xc);
        const float py = ToSingle(static_cast<double>(FnSin(w)) * R + yc);
        // Each point is held back for one pass. At the second pass the held one is replaced by the
        // exact start, so the outline begins at the given coordinates and not at recomputed ones.
        if (pass == 2) {
            pendingX = x1;
            pendingY = y1;
        }
        // A held point equal to the new one is dropped, which merges repeats; the first is stored
        // regardless.
        if (pass >= 2 && (pendingX != px || pendingY != py || count == 0))
            emit(pendingX, pendingY);
        pendingX = px;
        pendingY = py;
        // A step too small to move the angle, or an endless walk, is a fault, not a hang.
        const float next = angle + step;
        // The negated comparison also catches a NaN, for which a plain next <= angle would be
        // false.
        if (!(next > angle) || pass == kArcMaxPasses) ThrowOverflow();
        angle = next;
    }
    xV[1] = x1;
    yV[1] = y1;
    // The loop leaves its last computed point unstored; the exact end goes in instead, unless it
    // is already there.
    if (count == 0 || xV[count] != x2 || yV[count] != y2) emit(x2, y2);
    if (fClosed) emit(x1, y1);  // the closing chord
    // The final bound is the number of points really stored, which can differ from the capacity.
    xV.ReDimPreserve(count);
    yV.ReDimPreserve(count);
    zV.ReDimPreserve(count);
    return count != 0;
}

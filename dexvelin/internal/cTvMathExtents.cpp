#include "dexvelin/internal/cTvMath.h"

void cTvMath::FindMaxMin(float ax1, float& amaxx, float& aminx) {
    // Both tests every time: extents started with max below min take the first value twice.
    if (ax1 > amaxx) amaxx = ax1;
    if (ax1 < aminx) aminx = ax1;
}

void cTvMath::FindMaxMinXY(float sx1, float sy1, float& MaxPx, float& MinPx, float& MaxPy,
                           float& MinPy) {
    FindMaxMin(sx1, MaxPx, MinPx);
    FindMaxMin(sy1, MaxPy, MinPy);
}

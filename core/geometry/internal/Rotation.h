#pragma once

namespace qx {

// Rotation of the projections from the sines and cosines of the angles about
// x, y and z, rows in order; used as it is, not orthonormalised.
inline void FillRotation(float rot[3][3], float sx, float cx, float sy, float cy, float sz,
                         float cz)
{
    rot[0][0] = cz * cy;
    rot[0][1] = -sz;
    rot[0][2] = sy;
    rot[1][0] = sz;
    rot[1][1] = cz * cx;
    rot[1][2] = -sx;
    rot[2][0] = -sy;
    rot[2][1] = sx;
    rot[2][2] = cy * cx;
}

}  // namespace qx

#pragma once
#include <initializer_list>

#include "dexvelin/internal/Array.h"

// Vertex and line arrays as the geometry class takes them: values from subscript 1.
inline qx::dexvelin::FloatArray From1(std::initializer_list<float> values) {
    qx::dexvelin::FloatArray a;
    a.ReDim(0, static_cast<int32_t>(values.size()));
    int32_t i = 1;
    for (float v : values) a[i++] = v;
    return a;
}

struct Polygon {
    qx::dexvelin::FloatArray x, y;
};

// The closed square (0,0), (10,0), (10,10), (0,10), (0,0) scaled and moved.
inline Polygon Square(float x0, float y0, float side, bool closed = true) {
    Polygon p;
    if (closed) {
        p.x = From1({x0, x0 + side, x0 + side, x0, x0});
        p.y = From1({y0, y0, y0 + side, y0 + side, y0});
    } else {
        p.x = From1({x0, x0 + side, x0 + side, x0});
        p.y = From1({y0, y0, y0 + side, y0 + side});
    }
    return p;
}

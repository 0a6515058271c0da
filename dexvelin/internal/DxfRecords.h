#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records the DXF reader fills and the two conversion passes walk.

// One point of a record; z is kept but never drawn.
struct DxfPoint {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

namespace qx::dexvelin {
// Record kinds, from the reader's state when the record was stored.
enum DxfKind : int16_t {
    kDxfNone = 0,
    kDxfLine = 1,
    kDxfSolid = 2,
    kDxfPolyline = 3,  // POLYLINE or SPLINE
    kDxfText = 4,
    kDxfCircle = 5,
    kDxfArc = 6,
    kDxfInsert = 7,  // INSERT or DIMENSION
    kDxfBlock = 8,
    kDxfLayer = 9,
};
}  // namespace qx::dexvelin

// One drawing element.
struct DxfEntity {
    int16_t kind = qx::dexvelin::kDxfNone;
    int16_t flags = 0;         // group 70 of a POLYLINE header; bit 0 closed
    std::string layer;         // group 8
    std::vector<DxfPoint> points;  // groups 10-39 in the order read
    int32_t last = -1;         // upper index of points
    int16_t colour = 0;        // DXF colour index, "by layer" already resolved
    std::string text;          // group 1, as read (undecoded)
    float angle = 0.0f;        // group 50, degrees
    float scaleX = 0.0f;       // group 41 (an INSERT without one: 1)
    float scaleY = 0.0f;       // group 42 (an INSERT without one: 1)
    float size = 0.0f;         // group 40
    std::string block;         // block definition the record was read in; empty at top level
    std::string insertName;    // group 2 of an INSERT or DIMENSION
    float endAngle = 0.0f;     // group 51, degrees
    float startWidth = 0.0f;   // POLYLINE header group 40
    float endWidth = 0.0f;     // POLYLINE header group 41
    bool dimension = false;    // kind 7 read from a DIMENSION
    std::optional<DxfPoint> dimensionInsert;  // a DIMENSION's group 12/22
};

struct DxfBlock {
    std::string name;
    float baseX = 0.0f;
    float baseY = 0.0f;
};

struct DxfLayer {
    std::string name;
    int16_t inUse = 0;
    int32_t colour = 0;
};

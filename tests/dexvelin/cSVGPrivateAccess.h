/*
 * Lets unit tests read state that cSVG keeps to itself, and undo its coordinate mapping, without
 * changing the writer.
 */
#pragma once
#include "dexvelin/internal/cSVG.h"

// Reads the SVG writer's private state for the unit tests.
class cSVGPrivateAccess {
public:
    static float OffsetX(const cSVG& s) { return s.OffsetX; }
    static float OffsetY(const cSVG& s) { return s.OffsetY; }
    static float BoxYmin(const cSVG& s) { return s.BoxYmin; }
    static float BoxYmax(const cSVG& s) { return s.BoxYmax; }
    static float DefStrokeWidth(const cSVG& s) { return s.DefStrokeWidth; }
    static const std::string& sIndent(const cSVG& s) { return s.sIndent; }
    static int16_t PolySegCount(const cSVG& s) { return s.PolySegCount; }
    static bool fPolyChained(const cSVG& s) { return s.fPolyChained; }
    static int32_t SegmentCapacity(const cSVG& s) {
        // HasStorage is asked before the bound, so 0 stands for a buffer that has no storage.
        return s.PolyVerts.HasStorage() ? s.PolyVerts.UBound(2) : 0;
    }
    static std::string EscapeText(const std::u16string& t) { return cSVG::EscapeText(t); }
    // A drawing-unit point back from SVG coordinates.
    static void ToDrawing(const cSVG& s, double svgX, double svgY, double& x, double& y) {
        x = svgX - s.OffsetX;
        // With y up the offset plays no part and y is only turned about 0: an SVG y of -40 is 40
        // in the drawing.
        y = s.OriginTopLeft() ? svgY - s.OffsetY : -svgY;
    }
};

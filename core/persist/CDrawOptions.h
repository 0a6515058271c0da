#pragma once
#include <cstdint>

// Fill, outline and bitmap options of the graphics that follow a FILLPARAM or
// BMPPARAM statement. Fields in the order of the statement text; the names follow
// the template's XML form where it has one. Lengths in 0.0001 mm unless noted,
// angles in radians.
struct CDrawOptions {
    std::int32_t m_iStyle = 1;              // "Representation": 0 dot, 1 square, 2 meander, 3 swipe
    std::int32_t m_iDithering = 0;          // bitmaps: 1 "FLOYD", 0 "NORMAL"
    std::uint8_t m_bScalable = 0;           // bitmaps: 0 snaps pixels to whole line widths
    std::uint8_t m_bInverted = 0;           // "Inverted" / "DisplayInverted"
    float m_fCurveStep = 1000.0f;           // curve resolution
    float m_fLineSpace = 10000.0f;          // "LineSpace": distance of the fill lines
    float m_fEdgeDist = 5000.0f;            // "EdgeDist": inset of the fill from the outline
    float m_fFillDirection = 0.0f;          // "FillDirection": angle of the first pass
    std::int32_t m_iFillCycles = 1;         // "NumberFillCycles": number of passes
    float m_fFillAngle = 0.785398f;         // "FillAngle": added for every further pass
    std::uint8_t m_bFillingActive = 1;      // "FillingActive"
    std::uint8_t m_bOutline = 1;            // "Outline"
    std::uint8_t m_bOverlappedLine = 0;     // "OverlappedLine": hidden outline parts left out
    float m_fSwipeJumpDistance = 0.0f;      // "SwipeJumpDistance"
    float m_fSwipeLineDisplacement = 0.0f;  // "SwipeLineDisplacement"
    float m_fOutlineDist = 0.0f;            // "OutlineDist", micrometres
    float m_fOutlineExtBegin = 0.0f;        // "AccelerationCompBegin", micrometres
    float m_fOutlineExtEnd = 0.0f;          // "AccelerationCompEnd", micrometres
    float m_fFillExtBegin = 0.0f;           // "FillAccelerationCompBegin", micrometres
    float m_fFillExtEnd = 0.0f;             // "FillAccelerationCompEnd", micrometres
    std::uint8_t m_bFillBidirectional = 1;  // "FillBidirectional"
    std::uint8_t m_bFillSort = 0;           // "FillSort"
    std::uint8_t m_bFillMeander = 0;        // "FillMeander": fill lines joined along contours
    std::int32_t m_iReserved = 1;           // set by no statement

    friend bool operator==(const CDrawOptions&, const CDrawOptions&) = default;
};

#pragma once
#include "core/devices/PDC.h"
#include "server/markview/IMarkViewPainter.h"

#include <cstdint>

// The device with which the mark view paints a recording: model points (1/10000 mm,
// y up) become canvas pixels X = (x + x offset) × zoom / 10000, Y = (y offset − y) ×
// zoom / 10000. Each parameter gets its own pen: red for none, otherwise a grey
// level of the parameter's index. The painter is borrowed and lives for one paint.
class CAtlDC : public PDC {
public:
    static constexpr int kUnitsPerPixel = 10000;

    explicit CAtlDC(IMarkViewPainter* target);
    ~CAtlDC() override;
    CAtlDC(const CAtlDC&) = delete;

    // Start of a polyline of pointCount points.
    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    // Stores the set and makes its parameter 1 current (with its pen).
    void SetParameterSet(const CParameterSet* set) override;
    // Draws the frame (when shown and not empty), then makes pen and brush.
    void SetParameter(ParamRef parameter) override;
    void AddPoints(int32_t count) override;
    void Begin() override {}
    void End() override {}

    // Pixels per 10000 units in each direction (the zoom factor).
    void SetScale(double xZoom, double yZoom);
    void SetOffset(int32_t x, int32_t y);
    void SetShowPoints(bool show) { m_bShowPoints = show; }
    void SetShowJumps(bool show) { m_bShowJumps = show; }
    void SetShowFrame(bool show) { m_bShowFrame = show; }
    void SetPointSize(int size) { m_iPointSize = size; }
    void SetColors(CViewColor point, CViewColor jump, CViewColor lastPoint);

    int32_t GetPointsLeft() const { return m_iPointsLeft; }
    CViewColor GetPenColor() const { return m_PenColor; }
    int GetPenWidth() const { return m_iPenWidth; }
    // Grey level of a parameter index: red for none (≤ 0), else (25 n − 25) mod 256.
    static CViewColor ColorOfIndex(int index);
    int ScreenX(int32_t x) const;
    int ScreenY(int32_t y) const;

private:
    void Square(int x, int y, CViewColor color);
    void JumpLine(int x, int y);
    // Last point, and the frame of the points drawn with the current parameter.
    void Remember(int x, int y);

    IMarkViewPainter* m_pTarget = nullptr;
    double m_dXZoom = 1.0;
    double m_dYZoom = 1.0;
    int32_t m_iXOffset = 2500000;
    int32_t m_iYOffset = 2500000;
    bool m_bShowPoints = false;
    bool m_bShowJumps = false;
    bool m_bShowFrame = false;
    int m_iPointSize = 1;
    int32_t m_iPointsLeft = 0;
    int m_iLastX = 0;
    int m_iLastY = 0;
    bool m_bFirstPoint = true;
    bool m_bFrameEmpty = true;
    int m_iFrameLeft = 0;
    int m_iFrameTop = 0;
    int m_iFrameRight = 0;
    int m_iFrameBottom = 0;
    CViewColor m_PenColor{255, 0, 0};
    int m_iPenWidth = 1;
    CViewColor m_PointColor{0, 0, 255};
    CViewColor m_JumpColor{0, 255, 0};
    CViewColor m_LastPointColor{255, 0, 255};
};

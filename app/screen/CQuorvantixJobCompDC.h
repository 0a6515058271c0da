#pragma once
#include <cstdint>

#include "app/screen/DeviceColours.h"
#include "core/devices/PDC.h"
#include "uikit/DeviceContext.h"

// The preview device of dialogs: fits an extent of device coordinates into a window or
// a rectangle of a device context, flips y so that the marking field's y points up, and
// paints each laser parameter in its colour from the profile ("View", "Index1".."Index10").
// On request it also shows the jumps between paths (lines with an arrow head), markers at
// each path's points with an arrow head along its last segment, and one outline per
// parameter group.
//
// The device's path calls are PDC's: MoveTo(x, y, n) starts a path of n points (a jump),
// LineTo(x, y) marks to the next point, JumpTo(x, y) moves without starting a path.
class CQuorvantixJobCompDC : public PDC {
public:
    // Fixed colours: vertex markers inside a path and the parameter groups' outlines.
    static constexpr qx::ui::COLORREF kVertexColour = qx::ui::RGB(0, 0, 255);
    static constexpr qx::ui::COLORREF kBoxColour = qx::ui::RGB(255, 128, 0);

    // Fits (x0, y0)–(x1, y1) into the whole window (the clip box when printing).
    CQuorvantixJobCompDC(qx::ui::DeviceContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         bool startMarkers = false, bool jumpLines = false, bool boxes = false);
    // Fits and centres (x0, y0)–(x1, y1) in the target, in logical units of the context.
    CQuorvantixJobCompDC(qx::ui::DeviceContext& dc, const qx::ui::Rect& target, int32_t x0, int32_t y0,
                         int32_t x1, int32_t y1, bool startMarkers = false, bool jumpLines = false,
                         bool boxes = false);
    // Outlines the last group (boxes on) and selects the context's own pen and brush again.
    ~CQuorvantixJobCompDC() override;
    CQuorvantixJobCompDC(const CQuorvantixJobCompDC&) = delete;

    // Starts a path of pointCount points: a start marker, the jump line from the current
    // point, a dot for a single point.
    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    // Marks to the point: the line with its end pixel, a vertex or end marker, the arrow
    // head at the path's last point.
    void LineTo(int32_t x, int32_t y) override;
    // Moves to the point (truncated, not rounded) without path bookkeeping; a jump line
    // without arrow head when jump lines are on.
    void JumpTo(int32_t x, int32_t y) override;
    // Outlines the group just ended (boxes on), then the pen and brush of the parameter.
    void SetParameter(ParamRef parameter) override;
    // Stores the set and makes index 1 current (PDC's), keeping the arrow heads in step.
    void SetParameterSet(const CParameterSet* set) override;
    // The next jump starts from its own point.
    void Begin() override { m_bFirstPoint = true; }
    void End() override {}
    void AddPoints(int32_t count) override;

    // From LoadColours: the colours; selects the first pen and brush.
    void TakeColours(const PreviewColours& colours);

    float GetScale() const { return m_fScaleX; }
    int32_t GetOriginX() const { return m_iOriginX; }
    int32_t GetOriginY() const { return m_iOriginY; }
    // The area drawn into, in device pixels.
    const qx::ui::Rect& GetOutput() const { return m_output; }
    int32_t GetMarkerSize() const { return m_iMarkerSize; }
    int32_t GetDotRadius() const { return m_iMarkerSize; }
    qx::ui::COLORREF GetIndexColour(int index) const;  // 1..10
    const PreviewColours& GetColours() const { return m_colours; }
    int32_t GetPointsLeft() const { return m_iPointsLeft; }
    qx::ui::Point GetCurrentPoint() const { return m_current; }
    // The running bounds of the group drawn since the last parameter change (inverted
    // while empty).
    const qx::ui::Rect& GetBox() const { return m_box; }
    // A device point on the context.
    qx::ui::Point Map(int32_t x, int32_t y) const;

private:
    void Select(const qx::ui::Pen& pen, const qx::ui::Brush& brush);
    void SelectCurrent();
    void MakeFixedPens();
    void Extend(qx::ui::Point p);
    void ResetBox();
    void DrawBox();
    void DrawMarker(qx::ui::Point p, const qx::ui::Pen& pen);
    // The filled triangle at `to` pointing along from → to; none for a zero-length segment.
    void DrawArrowHead(qx::ui::Point from, qx::ui::Point to);
    // The arrow head size K of the current parameter.
    int32_t ArrowSize() const;

    qx::ui::DeviceContext& m_dc;
    float m_fScaleX = 0.0f, m_fScaleY = 0.0f;
    int32_t m_iOriginX, m_iOriginY;
    int32_t m_iPointsLeft = 0;
    qx::ui::Point m_current;
    bool m_bStartMarkers = false;
    bool m_bJumpLines = false;
    bool m_bBoxes = false;
    qx::ui::Rect m_output;
    qx::ui::Rect m_box;
    PreviewColours m_colours;
    bool m_bFirstPoint = true;
    int32_t m_iMarkerSize = 1;

    qx::ui::Pen m_pen;
    qx::ui::Brush m_brush;
    qx::ui::Pen m_savedPen;
    qx::ui::Brush m_savedBrush;
    bool m_bSaved = false;
    // Made once per device (marker, jump and box pens depend on the scale only) or once
    // per parameter (the jump arrow's outline), never per point.
    qx::ui::Pen m_startPen, m_vertexPen, m_endPen, m_jumpPen, m_jumpArrowPen, m_boxPen;
    qx::ui::Brush m_jumpBrush;
};

#pragma once
#include <cstdint>

#include "core/devices/PDC.h"
#include "uikit/DeviceContext.h"

// The layout editor's screen device: paints what the marking device would mark into a
// window's device context. Marked vectors in the pen of their parameter, dots as small
// circles, and on request jumps with arrowheads, square markers at vector ends and an
// orange frame around the output of each parameter. The same vector length limits as
// the marking device; with the lens preview on, every point goes through the lens table.
// Colours are COLORREF values throughout.
class CWindowsDC : public PDC {
public:
    static constexpr qx::ui::COLORREF kJumpColour = 0xFF0000;
    static constexpr qx::ui::COLORREF kMarkerColour = 0x00FF00;
    static constexpr qx::ui::COLORREF kEndMarkerColour = 0x0000FF;
    static constexpr qx::ui::COLORREF kMarkColour = 0;
    static constexpr qx::ui::COLORREF kFrameColour = 0x0080FF;
    static constexpr qx::ui::COLORREF kObjectColour = 0x0000FF;

    CWindowsDC(qx::ui::DeviceContext& dc, const qx::ui::Rect& output, bool showMarkers, bool showJumps,
               bool drawFrame);
    ~CWindowsDC() override;
    CWindowsDC(const CWindowsDC&) = delete;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t x, int32_t y) override;
    void SetParameter(ParamRef parameter) override;
    void Begin() override { m_bFirstPointPending = true; }
    void End() override {}
    void SetDrawMode(int32_t mode) override { m_iDrawMode = mode; }
    float GetMinResolution() const override;
    float GetMinCurveResolution() const override;
    void AddPoints(int32_t count) override { m_iRemainingPoints += count; }
    // A screen shows few codes at a time and may show thousands over a session.
    bool DrawsRastersAgain() const override { return true; }
    // Where a repeat may be left out (see SetSkipRepeats), with a one-pixel pen, no lens
    // table, frame, markers or jumps: whether both map to one pixel row (column).
    bool DrawsAlikeAcross(int32_t from, int32_t to, bool upright) const override;
    bool ShowsAsOnePixel(int32_t left, int32_t top, int32_t right, int32_t bottom) const override;

    // Later parameter pens take this colour and opacity (0..255); a 1-pixel pen of it is
    // selected now. The opacity shows only while layer transparency is on.
    void SetCustomColour(qx::ui::COLORREF colour, int alpha);
    // Layers drawn with their transparency (on) or opaque (off, the default).
    void SetLayerTransparency(bool on);
    bool GetLayerTransparency() const { return m_bLayerTransparency; }

    // Zoom of the editor in percent; marker and arrowhead sizes are divided by it.
    float zoom = 100.0f;

    // For tests and callers that measure.
    int32_t GetLineWidth() const { return m_iLineWidth; }
    int32_t GetMinVectorLength() const { return m_iMinVector; }
    int32_t GetMaxVectorLength() const { return m_iMaxVector; }
    int32_t GetMarkerHalfSize() const;
    int32_t GetMarkerPenWidth() const;
    const qx::ui::Pen& GetMarkPen() const { return m_markPen; }
    // Whether a segment that covers the device pixels of one drawn before in this device
    // with the same opaque pen is left out (on by default; off draws every one, for tests
    // that compare the two).
    void SetSkipRepeats(bool on) { m_bSkipRepeats = on; }
    // Segments left out so far, and those handed to the context.
    std::int64_t GetSkippedSegments() const { return m_iSkipped; }
    std::int64_t GetDrawnSegments() const { return m_iDrawn; }

private:
    struct DevicePoint {
        int32_t x, y;
    };
    DevicePoint Map(int32_t x, int32_t y) const;
    DevicePoint Compensated(DevicePoint p) const;
    void Grow(DevicePoint p);
    void DrawMarker(DevicePoint p, qx::ui::COLORREF colour);
    void DrawSegment(DevicePoint p);
    void DrawFrame();
    void SetLast(DevicePoint p);
    // Whether a segment from the context's position to p draws pixels this
    // device drew before with the same pen (and notes it when not).
    bool DrawnBefore(DevicePoint p);
    // What was drawn before is forgotten (another colour may have gone over it).
    void ForgetDrawn();
    void SelectMarkPen(const qx::ui::Pen& pen, const qx::ui::Brush& brush);
    // The opacity of the custom colour as drawn now.
    int CustomAlpha() const;
    // The smaller side of one device pixel in logical units of the context.
    double LogicalPixel() const;

    qx::ui::DeviceContext& m_dc;
    float m_fScaleX = 1.0f, m_fScaleY = 1.0f;
    int32_t m_iOriginX = 0, m_iOriginY = 0;
    qx::ui::Rect m_output;
    qx::ui::Rect m_bounds;
    bool m_bShowMarkers, m_bShowJumps, m_bDrawFrame;
    DevicePoint m_last{0, 0};
    bool m_bFirstPointPending = true;
    int32_t m_iRemainingPoints = 0;
    int32_t m_iDrawMode = 0;
    int32_t m_iMaxVector = 999999;
    int32_t m_iMinVector = 0;
    int32_t m_iLineWidth = 100;
    int32_t m_iZoomLimit = 1000;
    qx::ui::COLORREF m_customColour = 0;
    bool m_bCustomColour = false;
    int m_iCustomAlpha = 255;
    bool m_bLayerTransparency = false;
    qx::ui::Pen m_markPen;
    qx::ui::Brush m_markBrush;
    qx::ui::Pen m_savedPen;
    qx::ui::Brush m_savedBrush;
    bool m_bSkipRepeats = true;
    // Whether the pen and the painter let a repeat be left out (see ForgetDrawn).
    bool m_bRepeatsSkippable = false;
    bool m_bThinPen = false;
    // The context position a segment last ended at, and its device pixel.
    bool m_bFromKnown = false;
    qx::ui::Point m_fromLogical{};
    qx::ui::Point m_fromDevice{};
    std::uint32_t m_uDrawnGeneration = 0;
    std::int64_t m_iSkipped = 0;
    std::int64_t m_iDrawn = 0;
};

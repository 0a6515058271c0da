#pragma once
#include <array>
#include <cstdint>

#include "core/devices/PDC.h"
#include "platform/ui/DeviceContext.h"

// The preview device of dialogs: fits an extent of device coordinates into a window or
// a rectangle of a device context, flips y so that the marking field's y points up, and
// paints each laser parameter in its colour from the profile ("View", "Index1".."Index10").
class CQuorvantixJobCompDC : public PDC {
public:
    // Fits (x0, y0)–(x1, y1) into the whole window (the clip box when printing).
    CQuorvantixJobCompDC(qx::ui::DeviceContext& dc, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    // Fits and centres (x0, y0)–(x1, y1) in the target, in logical units of the context.
    CQuorvantixJobCompDC(qx::ui::DeviceContext& dc, const qx::ui::Rect& target, int32_t x0, int32_t y0,
                         int32_t x1, int32_t y1);
    ~CQuorvantixJobCompDC() override;
    CQuorvantixJobCompDC(const CQuorvantixJobCompDC&) = delete;

    void MoveTo(int32_t x, int32_t y, int32_t pointCount) override;
    void LineTo(int32_t x, int32_t y) override;
    void JumpTo(int32_t, int32_t) override {}
    void SetParameter(ParamRef parameter) override;
    void Begin() override {}
    void End() override {}
    void AddPoints(int32_t) override {}

    // From LoadColours: the index colours; selects the first pen and brush.
    void TakeColours(const std::array<qx::ui::COLORREF, 10>& colours);

    float GetScale() const { return m_fScaleX; }
    int32_t GetOriginX() const { return m_iOriginX; }
    int32_t GetOriginY() const { return m_iOriginY; }
    const qx::ui::Rect& GetOutput() const { return m_output; }
    int32_t GetDotRadius() const { return m_iDotRadius; }
    qx::ui::COLORREF GetIndexColour(int index) const;  // 1..10
    // A device point on the context.
    qx::ui::Point Map(int32_t x, int32_t y) const;

private:
    void Select(const qx::ui::Pen& pen, const qx::ui::Brush& brush);

    qx::ui::DeviceContext& m_dc;
    float m_fScaleX = 0.0f, m_fScaleY = 0.0f;
    int32_t m_iOriginX, m_iOriginY;
    qx::ui::Rect m_output;
    std::array<qx::ui::COLORREF, 10> m_colours{};
    qx::ui::Pen m_pen;
    qx::ui::Brush m_brush;
    qx::ui::Pen m_savedPen;
    qx::ui::Brush m_savedBrush;
    bool m_bSaved = false;
    int32_t m_iDotRadius = 1;
};

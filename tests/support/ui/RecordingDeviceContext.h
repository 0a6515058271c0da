#pragma once
#include <string>
#include <vector>

#include "uikit/DeviceContext.h"

// A device context that paints nothing and notes every drawing call with the pen and
// brush in force, one line a call: "Rectangle(75,175,125,225) pen=0,5,00FF00 brush=null".
// Pens read style,width,colour and brushes colour (hex BBGGRR) or "null". Texts note the
// font in force: `TextOut(10,20,"50.00 mm") font=DejaVu Sans Mono,13,esc=900`.

namespace qx::test {

class RecordingDeviceContext : public qx::ui::DeviceContext {
public:
    RecordingDeviceContext() = default;
    explicit RecordingDeviceContext(qx::ui::Rect client) : m_client(client) {}

    std::vector<std::string> calls;
    // Only the calls whose text starts with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;

    qx::ui::Rect GetClientRect() const override { return m_client; }
    bool IsPrinting() const override { return m_bPrinting; }
    void SetPrinting(bool on) { m_bPrinting = on; }

    qx::ui::Point MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool Polygon(const std::vector<qx::ui::Point>& points) override;
    bool Rectangle(int left, int top, int right, int bottom) override;
    bool Ellipse(int left, int top, int right, int bottom) override;
    qx::ui::COLORREF SetPixel(int x, int y, qx::ui::COLORREF color) override;
    bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    bool FrameRect(const qx::ui::Rect& r, const qx::ui::Brush& brush) override;
    bool TextOut(int x, int y, std::string_view text) override;
    // Measuring (DT_CALCRECT) is left to the base and not noted.
    int DrawText(std::string_view text, qx::ui::Rect& r, unsigned format) override;

private:
    std::string State() const;
    std::string FontState() const;
    qx::ui::Rect m_client{0, 0, 1000, 1000};
    bool m_bPrinting = false;
};

std::string PenText(const qx::ui::Pen& pen);
std::string BrushText(const qx::ui::Brush& brush);
std::string FontText(const qx::ui::Font& font);

}  // namespace qx::test

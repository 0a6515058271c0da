#pragma once
#include <string>
#include <vector>

#include "platform/ui/DeviceContext.h"

// A device context that paints nothing and notes every drawing call with the pen and
// brush in force, one line a call: "Rectangle(75,175,125,225) pen=0,5,00FF00 brush=null".
// Pens read style,width,colour and brushes colour (hex BBGGRR) or "null".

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

private:
    std::string State() const;
    qx::ui::Rect m_client{0, 0, 1000, 1000};
    bool m_bPrinting = false;
};

std::string PenText(const qx::ui::Pen& pen);
std::string BrushText(const qx::ui::Brush& brush);

}  // namespace qx::test

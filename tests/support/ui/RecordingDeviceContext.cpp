/*
 * Records drawing calls as lines of text, so that a test can compare what was drawn without a
 * screen. Each drawing override appends one line to the shared list `calls`, in the order of the
 * calls. Pen, brush and font are read from the context at that moment, so a later selection leaves
 * earlier lines as they were. MoveTo, LineTo and DrawText then go on to the base class; the other
 * overrides draw nothing and report success.
 */
#include "tests/support/ui/RecordingDeviceContext.h"

#include <cstdio>

namespace qx::test {

using namespace qx::ui;

std::string PenText(const Pen& pen)
{
    if (pen.style == PS_NULL)
        return "null";
    char text[48];
    // The colour is the COLORREF's number in hex; in the Win32 layout red is the low byte, so
    // RGB(255,0,0) prints as 0000FF.
    std::snprintf(text, sizeof text, "%d,%d,%06X", pen.style, pen.width, unsigned(pen.color));
    return text;
}

std::string BrushText(const Brush& brush)
{
    if (brush.style == BS_NULL)
        return "null";
    char text[16];
    std::snprintf(text, sizeof text, "%06X", unsigned(brush.color));
    return text;
}

std::string FontText(const Font& font)
{
    // The face is the one MapFontFace returns, not the name the font was made with.
    return MapFontFace(font.face) + "," + std::to_string(font.height) + ",esc=" + std::to_string(font.escapement);
}

std::string RecordingDeviceContext::State() const
{
    return " pen=" + PenText(GetPen()) + " brush=" + BrushText(GetBrush());
}

std::vector<std::string> RecordingDeviceContext::Calls(const std::string& prefix) const
{
    std::vector<std::string> out;
    // rfind from position 0 can match only at the start, so a prefix inside a text argument does
    // not count.
    for (const std::string& call : calls)
        if (call.rfind(prefix, 0) == 0)
            out.push_back(call);
    return out;
}

Point RecordingDeviceContext::MoveTo(int x, int y)
{
    // No pen or brush here: a move paints nothing.
    calls.push_back("MoveTo(" + std::to_string(x) + ',' + std::to_string(y) + ')');
    return DeviceContext::MoveTo(x, y);
}

bool RecordingDeviceContext::LineTo(int x, int y)
{
    calls.push_back("LineTo(" + std::to_string(x) + ',' + std::to_string(y) + ')' + State());
    return DeviceContext::LineTo(x, y);
}

bool RecordingDeviceContext::Polygon(const std::vector<Point>& points)
{
    std::string text = "Polygon(";
    // Points are parted by spaces, coordinates by commas: "Polygon(0,0 10,0 10,5)".
    for (std::size_t i = 0; i < points.size(); ++i)
        text += (i ? " " : "") + std::to_string(points[i].x) + ',' + std::to_string(points[i].y);
    calls.push_back(text + ')' + State());
    return true;
}

bool RecordingDeviceContext::Rectangle(int left, int top, int right, int bottom)
{
    calls.push_back("Rectangle(" + std::to_string(left) + ',' + std::to_string(top) + ',' + std::to_string(right) +
                    ',' + std::to_string(bottom) + ')' + State());
    return true;
}

bool RecordingDeviceContext::Ellipse(int left, int top, int right, int bottom)
{
    calls.push_back("Ellipse(" + std::to_string(left) + ',' + std::to_string(top) + ',' + std::to_string(right) +
                    ',' + std::to_string(bottom) + ')' + State());
    return true;
}

COLORREF RecordingDeviceContext::SetPixel(int x, int y, COLORREF color)
{
    char text[64];
    std::snprintf(text, sizeof text, "SetPixel(%d,%d,%06X)", x, y, unsigned(color));
    calls.push_back(text);
    return color;
}

bool RecordingDeviceContext::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    std::string text = "Pie(";
    // Only the first number follows the bracket, so only it goes without a comma.
    for (int v : {left, top, right, bottom, x1, y1, x2, y2})
        text += (text.back() == '(' ? "" : ",") + std::to_string(v);
    calls.push_back(text + ')' + State());
    return true;
}

bool RecordingDeviceContext::FrameRect(const Rect& r, const Brush& brush)
{
    // Shows the brush passed in, not the selected one.
    calls.push_back("FrameRect(" + std::to_string(r.left) + ',' + std::to_string(r.top) + ',' +
                    std::to_string(r.right) + ',' + std::to_string(r.bottom) + ") brush=" + BrushText(brush));
    return true;
}

std::string RecordingDeviceContext::FontState() const
{
    return " font=" + FontText(GetFont());
}

bool RecordingDeviceContext::TextOut(int x, int y, std::string_view text)
{
    calls.push_back("TextOut(" + std::to_string(x) + ',' + std::to_string(y) + ",\"" + std::string(text) + "\")" +
                    FontState());
    return true;
}

int RecordingDeviceContext::DrawText(std::string_view text, Rect& r, unsigned format)
{
    // With DT_CALCRECT the text is only measured, so nothing is recorded. The line is written
    // before the base call because that call gets r by reference and may change it.
    if (!(format & DT_CALCRECT))
        calls.push_back("DrawText(\"" + std::string(text) + "\"," + std::to_string(r.left) + ',' +
                        std::to_string(r.top) + ',' + std::to_string(r.right) + ',' + std::to_string(r.bottom) +
                        ')' + FontState());
    return DeviceContext::DrawText(text, r, format);
}

}  // namespace qx::test

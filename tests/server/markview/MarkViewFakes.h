/*
 * Stands in for the three interfaces around CMarkView so that tests can read back what the view
 * asked for. The window answers size questions from plain fields and records scroll bars, scrolls
 * and repaints; the owner supplies limits and switches from fields a test may change between
 * calls; the painter turns drawing calls into text. Bar state feeds back into the client size when
 * shrink is set, so a view that shows a bar finds less room when it asks again.
 */
#pragma once
// A window, an owner and a painter for the mark view that remember what they were told.
#include "server/markview/CMarkView.h"
#include "server/markview/IMarkViewPainter.h"
#include "server/markview/IMarkViewWindow.h"

#include <string>
#include <vector>

namespace qx::test {

struct BarState {
    bool visible = false;
    int maximum = 0;
    int page = 0;
    int position = 0;
};

// A client area of a fixed size, unless shrink is set: then every visible bar takes
// that many pixels from it.
class FakeViewWindow : public IMarkViewWindow {
public:
    int width = 500;
    int height = 500;
    int shrink = 0;
    // Index 0 is the horizontal bar, 1 the vertical; SetScrollBar overwrites the entry, so just
    // the latest state can be read.
    BarState bars[2];
    std::vector<std::pair<int, int>> scrolls;
    int repaints = 0;
    // Stays -1 until Show is called, then holds 0 or 1, so a test can tell a hidden window from
    // one never told.
    int shown = -1;

    // The vertical bar stands at the side and so costs width; the horizontal one costs height.
    int GetClientWidth() const override { return width - (bars[1].visible ? shrink : 0); }
    int GetClientHeight() const override { return height - (bars[0].visible ? shrink : 0); }
    void SetScrollBar(MarkViewBar bar, bool visible, int maximum, int page, int position) override
    {
        bars[bar == MarkViewBar::kHorizontal ? 0 : 1] = {visible, maximum, page, position};
    }
    void ScrollContents(int dx, int dy) override { scrolls.emplace_back(dx, dy); }
    void Repaint() override { ++repaints; }
    void Show(bool visible) override { shown = visible ? 1 : 0; }
    void ViewGone() override { viewGone = true; }
    bool viewGone = false;
    const BarState& Bar(MarkViewBar bar) const { return bars[bar == MarkViewBar::kHorizontal ? 0 : 1]; }
};

class FakeViewOwner : public IMarkViewOwner {
public:
    float maxZoom = 100.0f;
    bool viewOutput = true;
    const CParameterSet* set = nullptr;
    float GetMaxZoom() const override { return maxZoom; }
    bool IsViewOutput() const override { return viewOutput; }
    const CParameterSet* GetViewParameterSet() const override { return set; }
};

// Each call as a line of text, e.g. "LineTo 3 4" or "SetPen 50,50,50 1".
class LogPainter : public IMarkViewPainter {
public:
    std::vector<std::string> calls;

    static std::string Color(CViewColor c)
    {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }
    void SetOrigin(int x, int y) override { Log("SetOrigin", {x, y}); }
    void FillRect(int l, int t, int r, int b, CViewColor c) override { Log("FillRect " + Color(c), {l, t, r, b}); }
    void SetPen(CViewColor c, int width) override { Log("SetPen " + Color(c), {width}); }
    void SetBrush(CViewColor c) override { calls.push_back("SetBrush " + Color(c)); }
    void MoveTo(int x, int y) override { Log("MoveTo", {x, y}); }
    void LineTo(int x, int y) override { Log("LineTo", {x, y}); }
    void SetPixel(int x, int y, CViewColor c) override { Log("SetPixel " + Color(c), {x, y}); }
    void FrameRect(int l, int t, int r, int b) override { Log("FrameRect", {l, t, r, b}); }
    void Ellipse(int l, int t, int r, int b) override { Log("Ellipse", {l, t, r, b}); }
    void DrawCenteredText(int l, int t, int r, int b, std::string_view text) override
    {
        Log("Text " + std::string(text), {l, t, r, b});
    }

private:
    // Numbers go after whatever the name already holds, so a fill's colour comes before its
    // corners: "FillRect 255,255,255 0 0 5 5".
    void Log(std::string name, std::initializer_list<int> values)
    {
        for (int v : values)
            name += " " + std::to_string(v);
        calls.push_back(std::move(name));
    }
};

}  // namespace qx::test

#pragma once
#include "core/geometry/CTransMatrix.h"
#include "core/model/ParamRef.h"
#include "server/markview/CViewRecording.h"
#include "server/markview/IMarkViewWindow.h"

#include <functional>
#include <optional>

class CParameterSet;
class COrder;
class CSysFontPool;
class IMarkViewPainter;
class PPersistent;

// What the mark control tells its view: the maximum zoom, whether view output is on
// and the parameter set the recording is painted with. Implemented by the mark
// control; a view without an owner zooms up to 100 and has no view output.
class IMarkViewOwner {
public:
    virtual ~IMarkViewOwner() = default;
    // Largest zoom factor allowed (100 = 10000 %).
    virtual float GetMaxZoom() const = 0;
    virtual bool IsViewOutput() const = 0;
    // The selected parameter set, still in the database; null when none.
    virtual const CParameterSet* GetViewParameterSet() const = 0;
};

// What a job needs to be drawn into the view (from the mark control's state).
struct CMarkViewJob {
    // Selected parameter set, dropped (null) when no longer in the database.
    const CParameterSet* pParameterSet = nullptr;
    // The running parse context's current parameter entry.
    ParamRef currentParameter;
    // Pool a template is built with; its next purge is suspended first.
    CSysFontPool* pFontPool = nullptr;
    // The running parse context's transform (sizes a template for fit-first).
    CTransMatrix transform;
    // Refreshes a named order's variables from the controller before drawing.
    std::function<void(COrder&)> refreshVariables;
};

// The mark control's view: the recording of everything drawn since the last Begin
// or ClearView, and the geometry of the window that shows it (zoom, content size,
// scroll positions). The content canvas is the marking field, 500 mm × 500 mm
// (5,000,000 units of 1/10000 mm each way) with the field's origin at its centre,
// one pixel a millimetre at zoom 1.
//
// All calls run on the window's thread. The window and the owner are borrowed; a window
// still attached when the view goes is told so.
class CMarkView {
public:
    // Internal units per pixel at zoom 1 (the pixel scale 1/10000 as an exact divisor).
    static constexpr int kUnitsPerPixel = 10000;
    // The field: 5,000,000 units, its centre at 2,500,000.
    static constexpr int kFieldSize = 5000000;
    static constexpr int kFieldCentre = 2500000;
    static constexpr int kLineStep = 5;
    // Maximum zoom without an owner.
    static constexpr float kDefaultMaxZoom = 100.0f;

    explicit CMarkView(IMarkViewOwner* owner = nullptr);
    ~CMarkView();
    CMarkView(const CMarkView&) = delete;
    CMarkView& operator=(const CMarkView&) = delete;

    void SetOwner(IMarkViewOwner* owner) { m_pOwner = owner; }
    // Null detaches; the geometry is kept.
    void SetWindow(IMarkViewWindow* window) { m_pWindow = window; }
    IMarkViewWindow* GetWindow() const { return m_pWindow; }

    // --- recording ---------------------------------------------------------------
    // False without a parameter set or without an owner; otherwise the recording is
    // detached, gets the set, is emptied and begun.
    bool Begin(const CParameterSet* parameterSet);
    // Detaches and ends the recording.
    void End();
    // Draws an order or a template into the recording, then repaints. False for
    // other objects or when building or drawing fails.
    bool Draw(PPersistent& object, const CMarkViewJob& job);
    // Forgets every recorded primitive.
    void Empty();
    CViewRecording& GetRecording() { return m_Recording; }
    // Extent of the recording in units (xMin, yMin, xMax, yMax); false when nothing
    // is recorded.
    bool GetRecordedExtent(int& xMin, int& yMin, int& xMax, int& yMax);

    // Fit-first: the maximum zoom that shows the object whole in the client area;
    // at most 100; nullopt when nothing is to change (no window, a size that is not
    // positive, an object that is neither order nor template).
    std::optional<float> FitZoomFor(PPersistent& object, const CMarkViewJob& job) const;

    // --- the control's view operations -----------------------------------------------
    void RedrawView();
    // With view output on: empties the recording, then repaints.
    void ClearView();
    // Brings the field point (x, y) in mm to the window's top-left corner.
    void ScrollToPosition(double x, double y);
    // With view output on and something recorded: zooms to the recording's extent.
    void Fit();
    // Zooms the window to the rectangle (mm); nothing unless left < right and
    // bottom < top.
    void Zoom(double left, double right, double top, double bottom);
    // Zoom factor in percent; nothing unless 0 < percent / 100 ≤ maximum zoom.
    void ZoomFactor(double percent);

    // --- window events -----------------------------------------------------------------
    // The window was created: content size from the zoom factor.
    void OnCreate();
    // The client area became width × height pixels: scroll bars shown or hidden,
    // positions kept or reset, contents scrolled by the change.
    void OnSize(int width, int height);
    // A scroll request of one bar; trackPosition for the thumb requests.
    void OnScroll(MarkViewBar bar, MarkViewScroll request, int trackPosition = 0);
    // Paints the field, its centre cross and the recording. In design mode only the
    // placeholder (the control's name centred in its rectangle).
    void Paint(IMarkViewPainter& painter, bool userMode);

    // "ShowScrollbars" "false": both bars stay hidden until allowed again.
    void SetHideScrollBars(bool hide) { m_bHideScrollBars = hide; }
    bool GetHideScrollBars() const { return m_bHideScrollBars; }

    double GetZoomFactor() const { return m_dZoom; }
    int GetContentWidth() const { return m_iContentWidth; }
    int GetContentHeight() const { return m_iContentHeight; }
    int GetScrollPosition(MarkViewBar bar) const;
    bool IsScrollBarVisible(MarkViewBar bar) const;
    float GetMaxZoom() const;

private:
    struct Bar {
        bool visible = false;
        int page = 0;
        int position = 0;
    };

    Bar& BarOf(MarkViewBar bar) { return bar == MarkViewBar::kHorizontal ? m_Horizontal : m_Vertical; }
    const Bar& BarOf(MarkViewBar bar) const { return bar == MarkViewBar::kHorizontal ? m_Horizontal : m_Vertical; }
    int ContentOf(MarkViewBar bar) const
    {
        return bar == MarkViewBar::kHorizontal ? m_iContentWidth : m_iContentHeight;
    }
    // Largest position of a bar (maximum − page + 1 while shown, else 0).
    int MaxPosition(MarkViewBar bar) const;
    int Clamp(MarkViewBar bar, int position) const;
    // Sets a bar's position (clamped) and tells the window.
    void SetPosition(MarkViewBar bar, int position);
    void UpdateBar(MarkViewBar bar, int clientSize);
    void Repaint();

    IMarkViewOwner* m_pOwner = nullptr;
    IMarkViewWindow* m_pWindow = nullptr;
    CViewRecording m_Recording;
    double m_dZoom = 1.0;
    int m_iContentWidth = 0;
    int m_iContentHeight = 0;
    Bar m_Horizontal;
    Bar m_Vertical;
    bool m_bHideScrollBars = false;
};

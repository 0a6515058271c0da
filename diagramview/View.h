#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "platform/diagram/Document.h"
#include "uikit/GdiTypes.h"

class QPainter;

// The kit's viewport: maps logical units (1/10000 mm, y up) to pixels of a client area,
// holds zoom, grid, rulers and the selection, and paints the document in layers into a
// buffer of its own, repainting only what was invalidated. It needs no widget: the
// canvas hands it its size and blits the buffer, tests paint it into an image.

namespace qx::ui {
class DeviceContext;
}

namespace qx::diagram::view {

// Pixels per millimetre at 100 % (96 dpi).
inline constexpr double kPixelsPerMm = 96.0 / 25.4;
inline constexpr double kUnitsPerMm = 10000.0;

enum class RulerUnit { Millimetre, Inch };

// A rubber shape of a gesture in progress, in logical units.
struct Tracking {
    enum class Kind { None, Rectangle, Ellipse, Line, Polyline, Polygon, Curve, Band, Outline };
    Kind kind = Kind::None;
    std::vector<IntPoint> points;  // rectangle-like kinds: two corners
};

class View {
public:
    explicit View(Document& document);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Document& GetDocument() const { return m_document; }

    // Client area in pixels; the first call with a non-empty size centres the page.
    void SetClientSize(QSize size);
    QSize GetClientSize() const { return m_client; }
    // Centres the page in the client area (the kit's initial update).
    void OnInitialUpdate();

    // Mapping.
    QPoint LPtoDP(IntPoint p) const;
    IntPoint DPtoLP(QPoint p) const;
    QPointF LPtoDPF(double x, double y) const;
    QRect LPtoDP(const IntRect& r) const;  // normalised
    IntRect DPtoLP(const QRect& r) const;  // normalised
    // Logical units per pixel, x and y (both positive).
    double UnitsPerPixelX() const;
    double UnitsPerPixelY() const;
    // The logical point at the client's top-left pixel.
    PointF GetOrigin() const { return m_origin; }
    void SetOrigin(PointF origin);
    // The page extent the scroll range covers, and the visible part of the logical plane.
    IntRect GetVirtualRect() const { return m_document.GetExtent(); }
    QSize GetVirtualSizePixels() const;
    QPoint GetScrollPosition() const;
    void SetScrollPosition(QPoint position);
    IntRect GetVisibleRect() const;

    // Zoom: magnification mx, my (logical per 100 % pixel steps; 100 / percent).
    double GetMagnificationX() const { return m_mx; }
    double GetMagnificationY() const { return m_my; }
    int GetZoomPercent() const;
    // Each percentage clamped into the limits first (0 too); keeps the client centre.
    void SetZoomPercent(int x, int y);
    void SetZoomPercent(int percent) { SetZoomPercent(percent, percent); }
    void SetZoomLimits(int minimum, int maximum);
    int GetMinZoom() const { return m_minZoom; }
    int GetMaxZoom() const { return m_maxZoom; }
    // The largest zoom (within limits) showing the rectangle, centred on it as far as
    // the visible area stays inside the page.
    void ZoomToRect(const IntRect& rect);
    // Scrolls so that the visible area lies inside the page (centred on an axis where the
    // page is the smaller).
    void KeepInsidePage();
    void CentreOn(PointF point);

    // Scrolling: by lines (line step in logical units) and pages.
    void SetLineStep(int units) { m_nLineStep = units > 0 ? units : m_nLineStep; }
    int GetLineStep() const { return m_nLineStep; }
    void ScrollLines(int dx, int dy);  // dy > 0: down
    void ScrollPages(int dx, int dy);
    void ScrollPixels(int dx, int dy);

    // Grid. The settings repaint the view only when they change its look (a dialog that
    // saves its page gives them again unchanged).
    void SetGridSpacing(int x, int y)
    {
        SetAndRepaint(m_gridX, x);
        SetAndRepaint(m_gridY, y);
    }
    int GetGridSpacingX() const { return m_gridX; }
    int GetGridSpacingY() const { return m_gridY; }
    void SetGridOrigin(IntPoint origin) { SetAndRepaint(m_gridOrigin, origin); }
    void SetGridColour(ui::COLORREF colour) { SetAndRepaint(m_gridColour, colour); }
    ui::COLORREF GetGridColour() const { return m_gridColour; }
    void SetGridCellLimits(int minPixels, int maxPixels);
    void SetGridVisible(bool visible) { SetAndRepaint(m_bGrid, visible); }
    bool IsGridVisible() const { return m_bGrid; }
    void SetSnapToGrid(bool snap) { m_bSnap = snap; }
    bool IsSnapOn() const { return m_bSnap; }
    // The nearest grid crossing; the point unchanged on an axis without a grid.
    IntPoint SnapToGrid(IntPoint p) const;
    // Snaps when snapping is on.
    IntPoint Snap(IntPoint p) const { return m_bSnap ? SnapToGrid(p) : p; }

    // Rulers.
    void SetRulersVisible(bool visible) { SetAndRepaint(m_bRulers, visible); }
    bool AreRulersVisible() const { return m_bRulers; }
    void SetRulerUnit(RulerUnit unit) { SetAndRepaint(m_rulerUnit, unit); }
    RulerUnit GetRulerUnit() const { return m_rulerUnit; }
    // Logical units one ruler unit stands for, and how many units a label step has.
    void SetRulerScale(double unitsPerMeasure, int labelEvery);
    // Where a ruler puts its ticks and its labels, in logical units: labels on whole
    // measures (1, 2, 5, 10, 20 ... of them) at least kRulerLabelPixels apart, ticks a
    // tenth (labelEvery), a fifth or a half of that where they stay 4 pixels apart.
    struct RulerSpacing {
        double tick = 0.0;
        double label = 0.0;
    };
    static constexpr int kRulerLabelPixels = 40;
    static RulerSpacing RulerSpacingFor(double unitsPerMeasure, double unitsPerPixel, int labelEvery);
    // Vertical ruler text angle (tenths of a degree; the font property 30).
    void SetRulerFontAngle(int tenths) { SetAndRepaint(m_rulerAngle, tenths); }
    int GetRulerFontAngle() const { return m_rulerAngle; }
    // Band size in pixels (property 301).
    void SetRulerSize(int pixels) { SetAndRepaint(m_rulerSize, pixels > 0 ? pixels : m_rulerSize); }
    int GetRulerSize() const { return m_bRulers ? m_rulerSize : 0; }

    // Selection.
    const std::vector<Node*>& GetSelection() const { return m_selection; }
    // Called after a document change took nodes out of the selection.
    void SetSelectionPrunedHandler(std::function<void()> handler) { m_onSelectionPruned = std::move(handler); }
    void SetSelection(std::vector<Node*> nodes);
    bool IsSelected(const Node* node) const;
    IntRect GetSelectionBounds() const;
    // Handle centres of the selection in pixels (0..7; as Node::GetHandle).
    QPoint GetHandlePoint(int handle) const;
    // The handle under the pixel, -1 for none.
    int HandleAt(QPoint point) const;
    void SetVertexHandles(bool on) { SetAndRepaint(m_bVertexHandles, on); }
    static constexpr int kHandleSize = 7;
    static constexpr ui::COLORREF kHandleColour = ui::RGB(0, 96, 192);
    // Pixels around a point that still hit a node.
    static constexpr int kHitTolerance = 3;
    // The ruler marks of a dragged move or resize.
    static constexpr ui::COLORREF kRulerTrackColour = ui::RGB(255, 0, 0);

    // The top node under the logical point (within kHitTolerance pixels), or none: what a
    // click selects. An editor may narrow what counts as a hit.
    virtual Node* HitTest(IntPoint point) const;
    // The node a double click edits; by default the one HitTest finds.
    virtual Node* PickForEditing(IntPoint point) const { return HitTest(point); }

    // Feedback of gestures: 0 refuses the step.
    virtual int OnMoveFeedback(IntPoint offset) { return 1; }
    virtual int OnResizeFeedback(double sx, double sy, int anchor) { return 1; }
    virtual void OnMagnificationChanged() {}

    void SetTracking(Tracking tracking);
    const Tracking& GetTracking() const { return m_tracking; }

    // Painting: marks device areas dirty, then Render brings the buffer up to date.
    void Invalidate(const QRect& device);
    void InvalidateLogical(const IntRect& rect);
    void InvalidateAll();
    const QRegion& GetDirtyRegion() const { return m_dirty; }
    // Called whenever something is marked dirty, so that the widget showing the view
    // repaints also after changes that came from neither its input nor the document (a
    // zoom page's buttons, a grid setting).
    void SetInvalidationHandler(std::function<void()> handler) { m_onInvalidated = std::move(handler); }
    // Repaints the dirty parts and returns the buffer.
    const QImage& Render();
    // Paints everything into a device of the client's size (an image, a printer).
    void PaintAll(QPaintDevice& device);

    // Colours.
    ui::COLORREF GetBackgroundColour() const { return m_background; }
    void SetBackgroundColour(ui::COLORREF colour) { SetAndRepaint(m_background, colour); }

protected:
    // A setting changed repaints the whole view; the same value again nothing.
    template <class T> void SetAndRepaint(T& setting, const T& value)
    {
        if (setting == value)
            return;
        setting = value;
        InvalidateAll();
    }
    // The layers, in this order; dc maps logical units to pixels on entry of each.
    virtual void PaintBackground(ui::DeviceContext& dc);
    virtual void PaintGrid(ui::DeviceContext& dc);
    virtual void PaintPageDecoration(ui::DeviceContext& dc);
    virtual void PaintComponents(ui::DeviceContext& dc);
    virtual void PaintTracking(ui::DeviceContext& dc);
    virtual void PaintRulers(ui::DeviceContext& dc);
    // Repaints the device areas of updated nodes.
    virtual void OnDocumentUpdate(const UpdateNotice& notice);
    // The pixel bounds a top-level node had when it was last painted; false when it has
    // not been painted since it came into the view.
    bool GetPaintedRect(const Node* node, QRect& rect) const;

    // Maps dc's logical units as this view does.
    void ApplyLogicalMapping(ui::DeviceContext& dc) const;
    static void ApplyPixelMapping(ui::DeviceContext& dc);

private:
    using Layer = void (View::*)(ui::DeviceContext&);
    void PaintLayers(QPaintDevice& device, const QRegion& clip, std::span<const Layer> layers);
    // Marks an area whose tracking or rulers changed: the layers below them stay as drawn.
    void InvalidateOverlay(const QRect& device);
    void PruneSelection();
    void Remap(PointF keepLogical, QPointF atPixel);
    double GridCellPixels(int spacing, double unitsPerPixel) const;
    void PaintRuler(ui::DeviceContext& dc, bool horizontal);
    QRect TrackingRect() const;

    Document& m_document;
    int m_observer = 0;
    QSize m_client;
    bool m_bInitialised = false;
    PointF m_origin;  // logical point at pixel (0, 0)
    double m_mx = 1, m_my = 1;
    int m_minZoom = 10, m_maxZoom = 1000;
    int m_nLineStep = 1000;
    int m_gridX = 50000, m_gridY = 50000;
    IntPoint m_gridOrigin;
    ui::COLORREF m_gridColour = ui::RGB(128, 128, 128);
    int m_minCell = 5, m_maxCell = 1000;
    bool m_bGrid = false;
    bool m_bSnap = false;
    bool m_bRulers = false;
    RulerUnit m_rulerUnit = RulerUnit::Millimetre;
    double m_rulerUnitsPerMeasure = 0;  // 0: from the unit
    int m_rulerLabelEvery = 10;
    int m_rulerAngle = 900;
    int m_rulerSize = 20;
    ui::COLORREF m_background = ui::RGB(255, 255, 255);
    ui::COLORREF m_pageOutside = ui::RGB(224, 224, 224);
    std::vector<Node*> m_selection;
    std::function<void()> m_onSelectionPruned;
    std::function<void()> m_onInvalidated;
    bool m_bVertexHandles = false;
    Tracking m_tracking;
    QImage m_buffer;
    QRegion m_dirty;
    // The layers below the tracking as last painted: a gesture's tracking and ruler marks
    // are painted over a copy of it instead of drawing every component under them again.
    QImage m_base;
    QRegion m_baseDirty;
    std::map<const Node*, QRect> m_painted;  // last painted pixel bounds per node
};

}  // namespace qx::diagram::view

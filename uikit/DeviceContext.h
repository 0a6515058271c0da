#pragma once
#include <QPoint>
#include <QSize>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "uikit/GdiTypes.h"
#include "uikit/Region.h"

class QColor;
class QFont;
class QPaintDevice;
class QPainter;
class QTransform;

// Drawing in the old graphics interface's terms over a QPainter, on a widget (inside its
// paint event), an image, a printer or a PDF writer. Coordinates are logical units,
// mapped to device pixels as the old mapping modes did (y may point up); colours are
// COLORREF values. Selecting a pen, brush or font returns the one it replaces. Lines
// leave out their end pixel; rectangles and ellipses leave out their right and bottom
// edges. The operations are virtual so that tests can record the calls of a drawer.

namespace qx::ui {

QColor ToQColor(COLORREF color);
// The Qt font a font of the old interface stands for: the mapped face, |height| pixels
// (times scaleY; 0 is 13), the weight clamped to Qt's range (100 to 900).
QFont ToQFont(const Font& font, double scaleY = 1.0);

class DeviceContext {
public:
    explicit DeviceContext(QPaintDevice& device);
    // On a painter that is already painting (an item delegate's): its state is saved now
    // and restored when the context goes.
    explicit DeviceContext(QPainter& painter);
    virtual ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    QPaintDevice* Device() const { return m_pDevice; }
    QPainter* Painter() const { return m_pPainter; }
    // A printer or a PDF writer.
    virtual bool IsPrinting() const;
    // The whole drawing area in device pixels.
    virtual Rect GetClientRect() const;

    // Objects and modes.
    virtual Pen SelectPen(const Pen& pen);
    virtual Brush SelectBrush(const Brush& brush);
    virtual Font SelectFont(const Font& font);
    // A stock pen or brush; the object replaced is not returned (as the old interface).
    void SelectStockObject(int object);
    const Pen& GetPen() const { return m_pen; }
    const Brush& GetBrush() const { return m_brush; }
    const Font& GetFont() const { return m_font; }
    virtual COLORREF SetTextColor(COLORREF color);
    virtual COLORREF SetBkColor(COLORREF color);
    virtual int SetBkMode(int mode);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBkColor() const { return m_bkColor; }
    int GetBkMode() const { return m_nBkMode; }
    virtual unsigned SetTextAlign(unsigned align);
    virtual int SetPolyFillMode(int mode);

    // Mapping: device = (logical − window origin) × viewport extent / window extent
    // + viewport origin. MM_TEXT: one unit a pixel; MM_LOMETRIC/MM_HIMETRIC: 0.1/0.01 mm,
    // y up; MM_ISOTROPIC keeps both axes at the same scale; MM_ANISOTROPIC as given.
    virtual int SetMapMode(int mode);
    int GetMapMode() const { return m_nMapMode; }
    virtual Point SetWindowOrg(int x, int y);
    virtual QSize SetWindowExt(int cx, int cy);
    virtual Point SetViewportOrg(int x, int y);
    virtual QSize SetViewportExt(int cx, int cy);
    Point LPtoDP(Point p) const;
    Point DPtoLP(Point p) const;
    Rect LPtoDP(const Rect& r) const;  // normalised: left < right, top < bottom
    Rect DPtoLP(const Rect& r) const;  // corners mapped as given
    // Exact (unrounded) mapping, for callers that measure.
    QPointF LPtoDPF(double x, double y) const;
    QPointF DPtoLPF(double x, double y) const;

    // Lines and shapes.
    virtual Point MoveTo(int x, int y);
    virtual bool LineTo(int x, int y);
    Point GetCurrentPosition() const { return m_position; }
    virtual bool Polyline(const std::vector<Point>& points);
    virtual bool Polygon(const std::vector<Point>& points);
    virtual bool Rectangle(int left, int top, int right, int bottom);
    virtual bool Ellipse(int left, int top, int right, int bottom);
    // A wedge of the ellipse in the rectangle, counter-clockwise (as seen on the device)
    // from the radial through (x1,y1) to the one through (x2,y2).
    virtual bool Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    virtual bool Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    virtual COLORREF SetPixel(int x, int y, COLORREF color);
    // Images only; CLR_INVALID elsewhere or outside.
    COLORREF GetPixel(int x, int y) const;
    virtual void FillSolidRect(const Rect& r, COLORREF color);
    virtual bool FillRect(const Rect& r, const Brush& brush);
    virtual bool FrameRect(const Rect& r, const Brush& brush);
    virtual bool FillRgn(const Region& region, const Brush& brush);

    // Clipping, in device pixels as the old interface had it; null selects no clipping.
    virtual int SelectClipRgn(const Region* region);
    virtual int IntersectClipRect(int left, int top, int right, int bottom);  // logical
    virtual Rect GetClipBox() const;                                           // logical

    // Text (UTF-8).
    virtual bool TextOut(int x, int y, std::string_view text);
    // One line in the rectangle: DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM,
    // DT_END_ELLIPSIS, DT_CALCRECT, DT_NOCLIP; '&' is never a prefix. Returns the height.
    virtual int DrawText(std::string_view text, Rect& r, unsigned format);
    virtual QSize GetTextExtent(std::string_view text) const;  // logical

protected:
    // For recording doubles: no device, nothing painted, the state still kept.
    DeviceContext();

private:
    void ApplyPen();
    void ApplyBrush();
    void UpdateScale();
    int DeviceWidth(int logicalWidth) const;
    void DrawSegment(Point from, Point to);  // device pixels
    bool DrawArcShape(int kind, int left, int top, int right, int bottom, int x1, int y1, int x2, int y2);
    QTransform Transform() const;

    QPaintDevice* m_pDevice = nullptr;
    std::unique_ptr<QPainter> m_pOwnPainter;
    QPainter* m_pPainter = nullptr;  // the own one or a borrowed one
    Pen m_pen = StockPen(BLACK_PEN);
    Brush m_brush = StockBrush(WHITE_BRUSH);
    Font m_font;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_nBkMode = OPAQUE;
    unsigned m_nTextAlign = TA_LEFT | TA_TOP;
    int m_nPolyFillMode = ALTERNATE;
    int m_nMapMode = MM_TEXT;
    Point m_windowOrg, m_viewportOrg;
    QSize m_windowExt{1, 1}, m_viewportExt{1, 1};
    double m_fScaleX = 1, m_fScaleY = 1;  // device units per logical unit, signed
    Point m_position;
    std::optional<QRegion> m_clip;  // device pixels
};

}  // namespace qx::ui

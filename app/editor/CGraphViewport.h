#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "diagramview/View.h"
#include "uikit/GdiTypes.h"

class CGraphModel;
class CHead;
class CTemplateDrawingCache;
class QWidget;

// What the marking field is computed from, read from the current head: the ellipse
// semi-axes and scanner half-sizes (1/10000 mm) for the head's own tube length and for
// the database's tube length, the user marking rectangle, the head's elliptic flag and
// its rotation (degrees, as the head holds it).
struct MarkingFieldInput {
    double e = 0, f = 0, x = 0, y = 0;
    double eDb = 0, fDb = 0, xDb = 0, yDb = 0;
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool bElliptic = false;
    double rotation = 0;
};

// The layout editor's view of the model: grid of dots, the marking field with its
// centre cross, the components, rulers, live position values for the property pages,
// and the measurement arrow.
class CGraphViewport : public qx::diagram::view::View {
public:
    static constexpr int kMinZoom = 8;
    static constexpr int kMaxZoom = 10001;
    static constexpr qx::ui::COLORREF kCrossColour = 14466710;  // RGB(150,190,220)
    static constexpr qx::ui::COLORREF kFieldOutlineColour = 0xFA0000;
    static constexpr qx::ui::COLORREF kMeasurementColour = 0xFF0000;
    // A feedback value that leaves its control alone.
    static constexpr double kUnchanged = 909090.0;

    explicit CGraphViewport(CGraphModel& model);
    ~CGraphViewport() override;

    CGraphModel& GetModel() const { return m_model; }

    // Units, zoom limits, ruler band 20, the page centred.
    void InitialUpdate();
    void ApplyUnitSettings();
    double GetUnitScale() const { return m_fUnitScale; }
    void SetGridSpacingX(double value);
    // Both spacings in the rulers' unit (millimetres or inches).
    void SetGridSpacingMeasure(double x, double y);
    // The grid spacing in the rulers' unit.
    double GetGridSpacingMeasure(bool x) const;
    // Moves the page origin onto the grid.
    void AlignPageToGrid();
    void SetZoomPercentXY(int x, int y) { SetZoomPercent(x, y); }
    // Fits the rectangle and centres it, the visible area kept inside the page.
    void ZoomToRect(const qx::diagram::IntRect& rect);
    void ZoomToComponents(const std::vector<qx::diagram::Node*>& list);
    // A measurement line with arrow heads in device pixels; false (nothing drawn) when a
    // point lies outside the view.
    bool DrawMeasurementArrow(qx::ui::DeviceContext& dc, int x1, int y1, int x2, int y2);
    // The grid point for a resize handle that never lies on the wrong side of (x, y).
    void SnapResizePoint(qx::diagram::IntPoint& out, int x, int y, int handle) const;
    // Paints the listed components (all when empty) into another context without point
    // markers, group members with their group's transform.
    void DrawComponentsTo(qx::ui::DeviceContext& dc, const std::vector<qx::diagram::Node*>* list);

    // Marking field.
    // The current head (database "Heads", the default head name) when it is a CHead.
    CHead* GetCurrentHead() const;
    // What the field is computed from (the head's, or the source's); false without a head.
    bool GetFieldInput(MarkingFieldInput& in) const { return ReadField(in); }
    // Replaces the head as the field's source (tests, a preview): false means no head.
    void SetFieldSource(std::function<bool(MarkingFieldInput&)> source) { m_fieldSource = std::move(source); }
    void UpdateFieldSizeElliptic();
    // The marking field's outline anew from the head, the view fitted to its bounds
    // (given in rect), and a redraw; false without a head.
    bool UpdateMarkingField(qx::diagram::IntRect& rect);
    void UpdateFieldSizeRect(int& x1, int& x2, int& y1, int& y2);
    void GetFieldSize(int& width, int& height) const;
    // The four corners, not rotated; false without a head.
    bool GetFieldCorners(std::array<qx::diagram::IntPoint, 4>& corners);
    // The bounds of the rotated outline, then zooms to them with a quarter of the field's
    // height free above and below; false (rect untouched) without a head or field.
    bool GetFieldExtent(qx::diagram::IntRect& rect);
    void PaintFieldArea(qx::ui::DeviceContext& dc);
    float GetFieldRotation() const { return m_fFieldRotation; }
    // The rotated outline: 4 rectangle corners inside the ellipse, else 48 points along
    // it; empty for a semi-axis of 0.
    static std::vector<qx::diagram::IntPoint> FieldOutline(double e, double f, double x, double y, double rotation);
    // The painted area: 598 ellipse points clipped into the rectangle, rotated.
    static std::vector<qx::diagram::IntPoint> FieldArea(double e, double f, const qx::diagram::IntRect& clip,
                                                        double rotation);

    // Live values on the property page.
    void SetFeedbackControls(QWidget* page);
    void ShowFeedbackValues(QWidget* page, double x, double y, double width, double height);
    void ShowMoveFeedback(QWidget* page, const qx::diagram::IntRect& rect, double dx, double dy);
    void ShowResizeFeedback(QWidget* page, const qx::diagram::IntRect& rect, double sx, double sy, int anchor);
    const std::array<int, 5>& GetFeedbackControls() const { return m_feedbackIds; }
    // The page the live values go to (the panel's active property page); none by default.
    void SetPageSource(std::function<QWidget*()> source) { m_pageSource = std::move(source); }
    // Told after live values were written into a page (the property container then lets
    // the page's next position or size apply pass); none by default.
    void SetFeedbackWritten(std::function<void()> hook) { m_feedbackWritten = std::move(hook); }
    // The drag that wrote the live values is over (the left button released): the hook hears
    // it; none by default.
    void SetFeedbackEnded(std::function<void()> hook) { m_feedbackEnded = std::move(hook); }
    void EndFeedback()
    {
        if (m_feedbackEnded)
            m_feedbackEnded();
    }
    // "%-8.5f" without trailing zeros (one decimal kept).
    static std::string FormatValue(double value);

    // The controller's checks of a dragged component's rectangle (moved by an offset,
    // scaled by factors about an anchor): a step that fails one is refused.
    using MoveCheck = std::function<bool(const qx::diagram::IntRect&, qx::diagram::IntPoint)>;
    using ResizeCheck = std::function<bool(const qx::diagram::IntRect&, double, double, int)>;
    void SetFeedbackChecks(MoveCheck move, ResizeCheck resize)
    {
        m_moveCheck = std::move(move);
        m_resizeCheck = std::move(resize);
    }
    int OnMoveFeedback(qx::diagram::IntPoint offset) override;
    int OnResizeFeedback(double sx, double sy, int anchor) override;
    qx::diagram::Node* PickForEditing(qx::diagram::IntPoint point) const override;
    // The topmost component the model finds there: an unfilled shape only on its outline.
    qx::diagram::Node* HitTest(qx::diagram::IntPoint point) const override;

    // The marking-order overlay: while the source gives a template text (the controller
    // shows the marking order), that text is drawn over the components with its jumps
    // and arrowheads, in the model's fonts. The text is read again only when it changes.
    using OverlaySource = std::function<bool(std::string&)>;
    void SetOverlaySource(OverlaySource source) { m_overlaySource = std::move(source); }
    // How often the overlay's text was built (tests, benchmarks).
    int GetOverlayBuildCount() const;

protected:
    void PaintBackground(qx::ui::DeviceContext& dc) override;
    void PaintGrid(qx::ui::DeviceContext& dc) override;
    void PaintComponents(qx::ui::DeviceContext& dc) override;
    void PaintGridDots(qx::ui::DeviceContext& dc);
    // With bounds at the line centre, a repainted component's area is widened by half
    // the line width (the line's outer half lies beyond its bounds).
    void OnDocumentUpdate(const qx::diagram::UpdateNotice& notice) override;
    void PaintCentreCross(qx::ui::DeviceContext& dc);
    void PaintOrderOverlay(qx::ui::DeviceContext& dc);

private:
    bool ReadField(MarkingFieldInput& in) const;
    void ClampToPage();

    CGraphModel& m_model;
    std::array<int, 5> m_feedbackIds{};  // x, y, width, height, matrix reference point
    int m_iFieldWidth = 0;
    int m_iFieldHeight = 0;
    float m_fFieldRotation = 0;
    double m_fUnitScale = 1.0;
    std::function<bool(MarkingFieldInput&)> m_fieldSource;
    std::function<QWidget*()> m_pageSource;
    std::function<void()> m_feedbackWritten;
    std::function<void()> m_feedbackEnded;
    MoveCheck m_moveCheck;
    ResizeCheck m_resizeCheck;
    OverlaySource m_overlaySource;
    std::unique_ptr<CTemplateDrawingCache> m_pOverlay;
};

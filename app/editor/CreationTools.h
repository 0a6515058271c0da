#pragma once
#include <QPoint>
#include <string>
#include <vector>

#include "platform/diagram/Region.h"

class CGraphController;
class CGraphTemplateComponent;
namespace qx::editor {
enum class ComponentKindId : int;
}

// The layout editor's creation tools: which tool is active, whether it stays ready after
// a component (Ctrl held on the tool bar), the logo the logo tool places, and the making
// of each tool's component with the defaults of its kind, inserted on the active layer
// (into the edited cell during a cell edit) as one undoable step. Also the calibration
// patterns. The controller owns one and hands the kit's drawing gestures to it.
class CCreationTools {
public:
    using IntRect = qx::diagram::IntRect;
    using IntPoint = qx::diagram::IntPoint;

    explicit CCreationTools(CGraphController& controller);
    CCreationTools(const CCreationTools&) = delete;
    CCreationTools& operator=(const CCreationTools&) = delete;

    // The active tool (CGraphController::ToolMode). Choosing a tool while measuring
    // ends the measurement first; SwitchMode only sets it (for the measure, zoom and
    // selection tools, which end or start the measurement themselves).
    void SetToolMode(int mode);
    // The tool bar command of a kind's creation tool: sets its mode and starts its
    // gesture (and cursor). False for any other command (the kit's or the controller's).
    bool StartTool(int command);
    void SwitchMode(int mode) { m_nToolMode = mode; }
    int GetToolMode() const { return m_nToolMode; }
    void SetStickyTool(bool on) { m_bStickyTool = on; }
    bool IsStickyTool() const { return m_bStickyTool; }
    void SetLogoName(std::string name) { m_strLogoName = std::move(name); }
    const std::string& GetLogoName() const { return m_strLogoName; }

    // The rectangle tools' creation (by the active tool), the tool's end and a new
    // text's edit; the ellipse tool's likewise.
    void CreateInRect(const IntRect& rect);
    void CreateEllipse(const IntRect& rect);
    // The rectangle a click of the tool makes at a point (logical units; y grows upwards),
    // within the edited cell; empty for a tool that draws no rectangle. A click places
    // the tool's component in this default size, as a drag of that size would.
    IntRect ClickRect(int toolMode, IntPoint at) const;
    void OnRectangleClick(IntPoint at);
    void OnEllipseClick(IntPoint at);
    void OnPolylineDoubleClick(const std::vector<IntPoint>& points);
    void OnCurveDoubleClick(const std::vector<IntPoint>& points);
    // The logo tool's click (tool 7) or right click (tool 9, the stored position).
    void OnPlaceClick(QPoint point);
    bool CreateTextComponent(const IntRect& rect);
    bool CreateRectComponent(const IntRect& rect);
    bool CreateBarcodeComponent(const IntRect& rect);
    bool CreateMatrixComponent(const IntRect& rect);
    // The stored position and size (mm) of a vector logo of the local database; false
    // without a database or such a logo.
    static bool GetLogoExtent(const std::string& name, int& x, int& y, int& width, int& height);

    // Calibration patterns for the current head's marking field, inserted as one
    // undoable step; false (nothing made) without a viewport field or head.
    bool CreateStandardGridPattern();
    // margin in millimetres; with or without the rulers.
    bool CreateMarkingFieldPattern(double margin, bool withRulers);

private:
    // The common finishing steps of a new component (point markers, marker scale, kit
    // type, uid), the end of a tool (stays ready when sticky) and the drawn size of a
    // logo (whole mm).
    void FinishNewComponent(CGraphTemplateComponent& component, qx::editor::ComponentKindId kind) const;
    void EndOfTool();
    void MeasureLogo(const std::string& name, int& width, int& height) const;

    CGraphController& m_controller;
    int m_nToolMode = 0;
    bool m_bStickyTool = false;
    std::string m_strLogoName;
};

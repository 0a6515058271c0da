#pragma once
#include <QPoint>
#include <Qt>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/diagram/Command.h"
#include "diagramview/View.h"
#include "platform/sys/ClassFactory.h"

class QDrag;
class QMimeData;

// The kit's controller: turns mouse and key input on a View into selection, gestures,
// rubber shapes and commands. Every step is a virtual hook named as the kit named it,
// defaulting to the kit's behaviour; the layout editor overrides them. Points given to
// the mouse hooks are client pixels.

namespace qx::diagram::view {

enum State : int {
    kStateSelect = 0,
    kStateRubberBand = 1,
    kStateResize = 2,
    kStateRotate = 3,
    kStateVertexDrag = 4,
    kStateZoomReady = 5,
    kStateZoomDrag = 6,
    kStateMove = 7,
    kStateLine = 8,
    kStatePolyline = 9,
    kStatePolygon = 10,
    kStateCurve = 11,
    kStateRectangle = 12,
    kStateEllipse = 13,
    kStatePlace = 14,
    kStateRotateReady = 15,
};

// Command ids of the kit's default handling.
enum KitCommandId : int {
    kIdClear = 57632,
    kIdCopy = 57634,
    kIdCut = 57635,
    kIdPaste = 57637,
    kIdUndo = 57643,
    kIdRedo = 57644,
    kIdGroup = 44536,
    kIdUngroup = 44550,
};

// The kit's own cursors (numbers beside uikit's standard ones); a program may
// register pictures for them, else they show as the cross.
enum KitCursor : int {
    kCursorLine = 32700,
    kCursorZoom = 32701,
};

// What the clipboard gave: kit components, or else a text (text option on).
struct ClipboardContent {
    std::vector<std::unique_ptr<Node>> nodes;
    std::optional<std::string> text;
};

class Interaction {
public:
    explicit Interaction(View& view, const platform::ClassFactory& factory = platform::ClassFactory::Global());
    virtual ~Interaction();
    Interaction(const Interaction&) = delete;
    Interaction& operator=(const Interaction&) = delete;

    View& GetView() const { return m_view; }
    Document& GetDocument() const { return m_view.GetDocument(); }
    int State() const { return m_state; }
    bool IsCaptured() const { return m_bCapture; }
    IntPoint GetPressPoint() const { return m_pressLogical; }

    // Tools: the state a tool starts in (kStateSelect, kStateZoomReady, kStateRotateReady
    // or a drawing state).
    void SetTool(int state);
    int GetTool() const { return m_tool; }
    // The cursor over the view, a number of uikit's Cursors: each tool loads its
    // own, the selection tool the size cursors over the handles. The canvas follows it.
    int GetCursor() const { return m_cursor; }
    void LoadCursor(int id);
    void SetCursorHandler(std::function<void(int)> handler) { m_onCursor = std::move(handler); }
    // 0: the rubber band takes nodes inside it; 1: also those it touches.
    void SetSelectionMode(int mode) { m_nSelectionMode = mode; }
    int GetSelectionMode() const { return m_nSelectionMode; }
    void SetProportionalLock(bool on) { m_bProportional = on; }
    void SetTextOption(bool on) { m_bTextOption = on; }
    bool GetTextOption() const { return m_bTextOption; }
    // Pixels from the client border where a drag scrolls the view.
    static constexpr int kAutoScrollMargin = 16;

    // Input routing (the canvas calls these).
    virtual void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnRButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) {}
    virtual void OnRButtonUp(Qt::KeyboardModifiers modifiers, QPoint point);
    virtual void OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint point);
    // True when the key was used.
    virtual bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers);
    virtual void OnContextMenu(QPoint point) {}
    // A scroll step of the wheel (positive: up).
    virtual void OnWheel(int steps, Qt::KeyboardModifiers modifiers);
    // A step of auto-scrolling while captured near the border; false when none.
    bool AutoScrollStep();

    // Commands.
    virtual bool OnCommand(int id);
    virtual bool IsCommandEnabled(int id) const;

    // Selection.
    void Select(std::vector<Node*> nodes);
    void ClearSelection() { Select({}); }
    virtual void OnSelectionChanged(const std::vector<Node*>& selection) {}
    virtual void OnSelectDoubleClick(QPoint point) {}

    // Runs a command through the active history; true when it ran.
    bool RunCommand(std::unique_ptr<Command> command);
    virtual void OnCommandExecuted(Command& command) {}

    // Gestures.
    virtual bool OnMoveStart() { return true; }
    virtual bool OnMoveDrag(IntPoint offset) { return true; }
    virtual bool OnResizeDrag(double sx, double sy, int anchor) { return true; }
    virtual bool OnResizeEnd(double sx, double sy, int anchor);
    virtual bool CanEditVertices() const { return false; }
    virtual bool OnVertexDrag(Node& node, int vertex, IntPoint point) { return true; }
    virtual bool OnVertexDrop(Node& node, int vertex, IntPoint point);
    virtual bool OnAutoScroll(QPoint delta);
    virtual void OnRubberBandEnd(const IntRect& rect);

    // Drawing tools: the drag hooks return false to swallow a step (the rubber shape stays).
    virtual bool OnLineDrag(IntPoint from, IntPoint to) { return true; }
    virtual void OnLineEnd(IntPoint from, IntPoint to) {}
    virtual bool OnPolylineDrag(const std::vector<IntPoint>& points) { return true; }
    virtual bool OnPolygonDrag(const std::vector<IntPoint>& points) { return true; }
    virtual bool OnCurveDrag(const std::vector<IntPoint>& points) { return true; }
    virtual bool OnRectangleDrag(const IntRect& rect) { return true; }
    virtual bool OnEllipseDrag(const IntRect& rect) { return true; }
    virtual void OnPolylineDoubleClick(const std::vector<IntPoint>& points) {}
    virtual void OnPolygonDoubleClick(const std::vector<IntPoint>& points) {}
    virtual void OnCurveDoubleClick(const std::vector<IntPoint>& points) {}
    virtual void OnRectangleDrawn(const IntRect& rect) {}
    virtual void OnEllipseDrawn(const IntRect& rect) {}
    // A click of the rectangle or ellipse tool (press and release without a drag) at a
    // snapped logical point.
    virtual void OnRectangleClick(IntPoint at) {}
    virtual void OnEllipseClick(IntPoint at) {}
    virtual void OnPlaceClick(QPoint point) {}
    // Zoom tool: a click zooms in at the point, a right click out, a drag to the rectangle.
    virtual void OnZoomDragEnd(IntPoint point);
    virtual void OnZoomRightClick(IntPoint point);
    virtual void OnZoomRectangle(const IntRect& rect);

    // Command factories: each makes and runs its command.
    virtual bool InsertComponent(std::unique_ptr<Node> node);
    virtual bool InsertComponents(std::vector<std::unique_ptr<Node>> nodes, int mode);
    virtual bool CreateGroupCommand();
    virtual bool CreateUngroupCommand();
    virtual bool CreateMoveCommand(double dx, double dy);
    virtual bool CreateRotateCommand(int tenths, PointF centre);
    virtual bool CreateScaleCommand(double sx, double sy, int referencePoint);

    // Clipboard and drag.
    bool CopySelection();
    bool CutSelection();
    bool ClearSelectionNodes();
    bool Paste();
    // ArchiveError when the kit format is damaged or foreign.
    virtual bool ReadClipboard(ClipboardContent& content);
    // The text component the editor makes of pasted text; none by default.
    virtual std::unique_ptr<Node> CreateTextComponent(const std::string& text) { return nullptr; }
    bool HoldsOwnData() const;
    IntPoint GetPastePosition() const { return m_pastePosition; }
    // The drag data of the selection (drag origin first) and the drag itself (started when a
    // move leaves the client area; the origin is the press point).
    std::unique_ptr<QMimeData> MakeDragData(IntPoint origin) const;
    virtual void StartDragDrop(QPoint point);
    // A drop at a client pixel; false (nothing inserted) for data of another kind or
    // damaged data.
    virtual bool Drop(const QMimeData& data, QPoint point);

protected:
    // Runs the drag loop; the platform's answer (tests give their own).
    virtual Qt::DropAction ExecDrag(QDrag& drag, Qt::DropActions actions);
    IntPoint ToLogical(QPoint point) const { return m_view.DPtoLP(point); }
    void EndGesture();

private:
    void BeginDrag(Qt::KeyboardModifiers modifiers, QPoint point);
    void DragStep(Qt::KeyboardModifiers modifiers, QPoint point);
    void FinishDrag(Qt::KeyboardModifiers modifiers, QPoint point);
    void ToolDown(QPoint point);
    void ToolMove(Qt::KeyboardModifiers modifiers, QPoint point);
    void ToolUp(Qt::KeyboardModifiers modifiers, QPoint point);
    void ResizeFactors(Qt::KeyboardModifiers modifiers, QPoint point, double& sx, double& sy) const;
    int RotateTenths(QPoint point) const;
    IntRect DragRect(Qt::KeyboardModifiers modifiers, QPoint point) const;
    std::vector<IntPoint> PointsWith(IntPoint last) const;
    void HoverCursor(QPoint point);

    View& m_view;
    const platform::ClassFactory& m_factory;
    int m_state = kStateSelect;
    int m_tool = kStateSelect;
    int m_nSelectionMode = 0;
    bool m_bProportional = false;
    bool m_bTextOption = true;
    bool m_bCapture = false;
    bool m_bDragged = false;
    QPoint m_pressDevice;
    IntPoint m_pressLogical;
    QPoint m_lastDevice;
    Qt::KeyboardModifiers m_lastModifiers;
    int m_handle = -1;
    int m_vertex = -1;
    IntRect m_startBounds;
    IntPoint m_lastOffset;
    double m_lastSx = 1, m_lastSy = 1;
    int m_lastTenths = 0;
    std::vector<IntPoint> m_points;  // polyline, polygon, curve
    IntPoint m_pastePosition;
    int m_cursor;
    std::function<void(int)> m_onCursor;
};

}  // namespace qx::diagram::view

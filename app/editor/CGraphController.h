#pragma once
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "app/editorbase/ILayerComponents.h"
#include "diagramview/Interaction.h"

class CContextMenus;
class CCreationTools;
class CDisplaySwitches;
class CEditCommands;
class CEditorClipboard;
class CGraphModel;
class CGraphViewport;
class CMatrixCellEdit;
class CMeasureTool;
class IEditorWindows;
class QWidget;

// The layout editor's controller: mouse, keyboard and command input on the editor
// window become undoable edits of the model; the property pages and tool windows follow
// the selection. It is the kit's controller, so the kit's gestures arrive here; what
// they lead to lives in parts it owns, one topic each: the matrix cell being edited
// and the rectangle every edit stays inside meanwhile (Cells), the edits as undoable
// commands (Commands), the creation tools with the program's active tool (Tools), the
// clipboard (Clipboard), the display switches of the layout (Display), the context
// menus (Menus) and the measure tool with the selection page's position fields
// (Measure). The frame and command table are in CGraphController.cpp, pointer,
// keyboard and selection in CGraphControllerInput.cpp.
class CGraphController : public qx::diagram::view::Interaction, public ILayerComponents {
public:
    using Node = qx::diagram::Node;
    using IntRect = qx::diagram::IntRect;
    using IntPoint = qx::diagram::IntPoint;
    using NodeList = std::vector<Node*>;

    // The program's tools.
    enum ToolMode : int {
        kToolSelect = 0,
        kToolMeasure = 1,
        kToolText = 2,
        kToolRectangle = 3,
        kToolEllipse = 4,
        kToolBarcode = 5,
        kToolIdMatrix = 6,
        kToolLogo = 7,
        kToolMatrix = 8,
        kToolLogoStored = 9,
    };
    // The program's cursors over the layout (pictures in cursors/): the zoom tool, the
    // logo tool's placement and the measure tool.
    enum Cursor : int {
        kCursorZoomTool = 1015,
        kCursorLogoTool = 1020,
        kCursorMeasureTool = 14110,
    };
    // Command ids the controller handles itself.
    enum CommandId : int {
        kIdCenterSelection = 48510,
        kIdMeasureToggle = 48516,
        kIdSelectAll = 48511,
        kIdProperties = 44546,
        kIdZoomTool = 44553,
        kIdPolylineTool = 44522,
        kIdSplineTool = 44520,  // greyed on the palette: no tool draws a spline
        kIdSelectTool = 44525,
        kIdMeasureTool = 48507,
        kIdTextTool = 44526,
        kIdRectangleTool = 44524,
        kIdEllipseTool = 44516,
        kIdBarcodeTool = 48500,
        kIdIdMatrixTool = 48501,
        kIdMatrixTool = 48506,
        kIdLogoTool = 48502,
        kIdIndexLevels = 48503,
        kIdTestDialog = 48504,
        kIdToolbarCtrlDown = 49016,
        kIdToolbarCtrlUp = 49017,
        kIdToFront = 44533,
        kIdToBack = 44507,
    };
    // Selection page controls the controller writes.
    enum PageControl : int {
        kCtrlX = 14906,
        kCtrlY = 14907,
        kCtrlWidth = 14908,
        kCtrlHeight = 14909,
        kCtrlDistance = 14910,
        kCtrlAngle = 14911,
    };
    static constexpr int kMsgCellTooSmall = 16232;
    static constexpr int kCtrlKey = 17;

    explicit CGraphController(CGraphViewport& viewport,
                              const qx::platform::ClassFactory& factory = EditorClasses());
    ~CGraphController() override;

    // The classes the editor's clipboard and drops may make: the kit's and the editor's
    // components and properties, nothing else.
    static const qx::platform::ClassFactory& EditorClasses();

    CGraphViewport& GetViewport() const { return m_viewport; }
    CGraphModel& GetModel() const { return m_model; }
    void SetPanel(IEditorWindows* panel) { m_pPanel = panel; }
    IEditorWindows* GetPanel() const { return m_pPanel; }

    // The parts the controller delegates to, one topic each.
    CMatrixCellEdit& Cells() const { return *m_pCells; }
    CEditCommands& Commands() const { return *m_pCommands; }
    CCreationTools& Tools() const { return *m_pTools; }
    CEditorClipboard& Clipboard() const { return *m_pClipboard; }
    CDisplaySwitches& Display() const { return *m_pDisplay; }
    CContextMenus& Menus() const { return *m_pMenus; }
    CMeasureTool& Measure() const { return *m_pMeasure; }

    // The surrounding windows: the tool bar (set by the tool bar when it is made) and the
    // page window whose data exchange runs after commands.
    void SetToolbar(QWidget* toolbar) { m_pToolbar = toolbar; }
    QWidget* GetToolbar() const { return m_pToolbar; }
    void SetPageWindow(QWidget* page) { m_pWndPage = page; }
    // Undo, redo, copy, cut and paste only run while the tool bar or the page window is
    // enabled (an editor without either window, as in a preview, always is).
    bool IsEditingEnabled() const;

    // Commands.
    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id) const override;
    // Runs the command through the model; the command, or null when it failed.
    qx::diagram::Command* Execute(std::unique_ptr<qx::diagram::Command> command);
    // Property pages, matrix dialog and focus after every selection change and edit.
    void UpdateEditorState();

    // State the other parts read and set.
    void SetPropertyContainerShow(int showCommand) { m_nPageShowCmd = showCommand; }
    bool HasSelection() const { return m_bHasSelection; }
    int GetLastKey() const { return m_nLastKey; }
    // The device point of the last press (a double click that opens a cell sets it too).
    QPoint GetLastDown() const { return m_ptLastDown; }
    void SetLastDown(QPoint point) { m_ptLastDown = point; }
    void EnableEditing(bool on);
    // A text's or a code's content is edited in place: the layout and the pages rest, and
    // the edit commands (undo, redo, cut, copy, paste) go to the content (IEditorWindows).
    void BeginInPlaceEdit();
    void EndInPlaceEdit();
    bool IsInPlaceEditing() const { return m_bInPlaceEdit; }
    static bool IsInPlaceCommand(int id);
    void MessageBoxWhileDisabled(const std::u16string& text);
    void SelectComponents(const NodeList& components);
    void SelectOnlyMatrix();
    // Deletes the selection (the floating text editor's selection while it shows).
    void DeleteSelection();
    NodeList GetComponentsOfLayer(int layerId, bool anyChild) const;
    int CountComponentsOnLayer(int layerId) const;

    // ILayerComponents
    NodeList CollectLayerComponents(int layerId) override;
    void DeleteComponents(const NodeList& components) override;

    // Pointer, keyboard and selection (CGraphControllerInput.cpp).
    bool GetDragRect(QPoint point, IntRect& rect);
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnRButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint point) override;
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void OnSelectDoubleClick(QPoint point) override;
    void StartZoomTool();
    void ZoomToSelection();
    void OnZoomDragEnd(IntPoint point) override;
    void OnZoomRightClick(IntPoint point) override;
    void OnZoomRectangle(const IntRect& rect) override;
    bool OnLineDrag(IntPoint from, IntPoint to) override;
    void OnLineEnd(IntPoint from, IntPoint to) override;
    bool OnAutoScroll(QPoint delta) override;
    bool OnPolylineDrag(const std::vector<IntPoint>& points) override;
    bool OnPolygonDrag(const std::vector<IntPoint>& points) override;
    bool OnCurveDrag(const std::vector<IntPoint>& points) override;
    bool OnRectangleDrag(const IntRect& rect) override;
    bool OnEllipseDrag(const IntRect& rect) override;
    bool OnVertexDrag(Node& node, int vertex, IntPoint point) override;
    bool OnVertexDrop(Node& node, int vertex, IntPoint point) override;
    bool CanEditVertices() const override;
    bool OnMoveDrag(IntPoint offset) override;
    bool OnResizeDrag(double sx, double sy, int anchor) override;
    bool OnResizeEnd(double sx, double sy, int anchor) override;
    void OnRubberBandEnd(const IntRect& rect) override;
    // Select all: in a cell its components only, as far as they may be selected.
    void OnSelectAll();
    void DeselectAll();
    void OnSelectionChanged(const NodeList& selection) override;

    // The kit's edits of the selection, group, ungroup and insertions: the edit commands'.
    bool CreateMoveCommand(double dx, double dy) override;
    bool CreateRotateCommand(int tenths, qx::diagram::PointF centre) override;
    bool CreateScaleCommand(double sx, double sy, int anchor) override;
    bool CreateGroupCommand() override;
    bool CreateUngroupCommand() override;
    bool InsertComponent(std::unique_ptr<Node> component) override;
    bool InsertComponents(std::vector<std::unique_ptr<Node>> components, int mode) override;

    // The kit's drawing gestures end in the creation tools. A drawing released outside
    // the edited cell ends at the last point inside it.
    void OnRectangleDrawn(const IntRect& rect) override;
    void OnEllipseDrawn(const IntRect& rect) override;
    void OnRectangleClick(IntPoint at) override;
    void OnEllipseClick(IntPoint at) override;
    void OnPolylineDoubleClick(const std::vector<IntPoint>& points) override;
    void OnCurveDoubleClick(const std::vector<IntPoint>& points) override;
    void OnPlaceClick(QPoint point) override;

    // The context menus.
    void OnContextMenu(QPoint point) override;

    // The kit's clipboard reading and drag and drop; they take the clipboard's uid rule.
    bool ReadClipboard(qx::diagram::view::ClipboardContent& content) override;
    std::unique_ptr<Node> CreateTextComponent(const std::string& text) override;
    void StartDragDrop(QPoint point) override;
    bool Drop(const QMimeData& data, QPoint point) override;

private:
    // Input helpers (CGraphControllerInput.cpp).
    void NudgeSelection(int key);
    bool ConfinedDrawStep();
    Qt::KeyboardModifiers WithPageProportions(Qt::KeyboardModifiers modifiers) const;

    // Controllers alive (the user-interface thread's): the reader's logo source is set
    // while there is one.

    CGraphViewport& m_viewport;
    CGraphModel& m_model;
    IEditorWindows* m_pPanel = nullptr;
    QWidget* m_pToolbar = nullptr;
    QWidget* m_pWndPage = nullptr;

    QPoint m_ptLastDown{-1, -1};
    int m_nLastKey = 0;
    QPoint m_ptLastInside{0, 0};
    int m_nPageShowCmd = 0;
    bool m_bHasSelection = false;
    bool m_bInPlaceEdit = false;

    QPoint m_ptMove;            // the last pointer position
    NodeList m_lastSelection;   // compared only, never used after its nodes left the model

    std::unique_ptr<CDisplaySwitches> m_pDisplay;
    std::unique_ptr<CMatrixCellEdit> m_pCells;
    std::unique_ptr<CEditCommands> m_pCommands;
    std::unique_ptr<CCreationTools> m_pTools;
    std::unique_ptr<CEditorClipboard> m_pClipboard;
    std::unique_ptr<CContextMenus> m_pMenus;
    std::unique_ptr<CMeasureTool> m_pMeasure;
};

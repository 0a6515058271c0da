#pragma once
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "app/editorbase/ILayerComponents.h"
#include "diagramview/Interaction.h"

class CDynamicFieldRef;
class CGraphMatrixComponent;
struct TextCommandRequest;
class CGraphTemplateComponent;
class CGraphModel;
class CGraphViewport;
class CLayerList;
class IEditorCommandFactory;
class IEditorWindows;
class QWidget;
namespace qx::ui {
class CommandMenu;
}

// The layout editor's controller: mouse, keyboard and command input on the editor
// window become undoable edits of the model; the property pages and tool windows follow
// the selection. Beside the kit's gestures it keeps the program's tool, the point
// markers and marker scale of new components, the matrix cell being edited and the
// rectangle every edit stays inside while a cell is edited.
//
// The behaviour is spread over four files: the frame and command table
// (CGraphController.cpp), pointer, keyboard and selection (CGraphControllerInput.cpp),
// the command factories (CGraphControllerEdit.cpp) and clipboard and drag
// (CGraphControllerClipboard.cpp).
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
    void SetCommandFactory(IEditorCommandFactory* factory) { m_pCommandFactory = factory; }

    // The surrounding windows: the tool bar (set by the tool bar when it is made), the
    // page window whose data exchange runs after commands, the floating matrix dialog.
    void SetToolbar(QWidget* toolbar) { m_pToolbar = toolbar; }
    QWidget* GetToolbar() const { return m_pToolbar; }
    void SetPageWindow(QWidget* page) { m_pWndPage = page; }
    QWidget* GetPageWindow() const { return m_pWndPage; }
    void SetMatrixPropDlg(QWidget* dialog) { m_pMatrixDlg = dialog; }
    QWidget* GetMatrixPropDlg() const { return m_pMatrixDlg; }
    void UpdateMatrixPropDlgUnits();

    // Tools.
    void SetToolMode(int mode);
    int GetToolMode() const { return m_nToolMode; }
    bool IsStickyTool() const { return m_bStickyTool; }
    void SetLogoName(std::string name) { m_strLogoName = std::move(name); }
    const std::string& GetLogoName() const { return m_strLogoName; }
    // Undo, redo, copy, cut and paste only run while the tool bar or the page window is
    // enabled (an editor without either window, as in a preview, always is).
    bool IsEditingEnabled() const;

    // Commands.
    bool OnCommand(int id) override;
    bool IsCommandEnabled(int id) const override;
    // Property pages, matrix dialog and focus after every selection change and edit.
    void UpdateEditorState();

    // State the other parts read and set.
    void SetPropertyContainerShow(int showCommand) { m_nPageShowCmd = showCommand; }
    bool HasSelection() const { return m_bHasSelection; }
    int GetLastKey() const { return m_nLastKey; }
    QPoint GetLastDown() const { return m_ptLastDown; }
    bool IsCellEditing() const { return m_bCellEdit; }
    std::vector<Node*>* GetActiveCell() const { return m_pActiveCell; }
    CGraphMatrixComponent* GetEditedMatrix() const { return m_pEditedMatrix; }
    bool HasConfinementRect() const { return m_bConfined; }
    const IntRect& GetConfinementRect() const { return m_rcConfine; }
    // Enters a cell edit: the matrix, the cell's component list and the cell's
    // rectangle, which confines every edit until EndCellEdit. Grid snapping is off
    // meanwhile.
    void BeginCellEdit(CGraphMatrixComponent* matrix, std::vector<Node*>* cell, const IntRect& confine);

    // Matrix cells (CGraphControllerCells.cpp). The hit component is the one the last
    // double click or right click found (the menus and the cell edit act on it).
    enum ContentMode : int {
        kContentClearAll = 1,
        kContentCopyKeeping = 2,
        kContentCopyReplacing = 3,
        kContentClearCell = 4,
        kContentStoreCell = 5,
    };
    Node* GetHitComponent() const { return LiveHitComponent(); }
    void SetHitComponent(Node* component) { m_pHitComponent = component; }
    // Opens the active cell of the hit matrix (cell 0 when none is active): its
    // components come into the layout, all others leave the hit test, undo covers the
    // cell only; nothing during a cell edit or for another component.
    void BeginCellEdit();
    // Closes the cell: its components go back into the matrix, as one content command
    // in the ordinary history when the cell was changed.
    void EndCellEdit();
    void OnSelectDoubleClick(QPoint point) override;
    void TogglePolygonClosed();
    void ToggleMatrixPropDlg();
    void UpdateMatrixPropDlg();
    void DeleteMatrixContents();
    void CopyCellToAllCells();
    void DeleteCellContents();
    // The marking flag of the cell: from the component menu the hit matrix's active cell
    // at its marking-order place, from the background menu the edited cell at its index.
    void SetCellFlag(bool fromComponentMenu, int value);
    // The flag; -1 when no cell is known.
    int GetCellFlag(bool fromComponentMenu) const;

    void SetNewMarkerScale(float scale);
    float GetNewMarkerScale() const { return m_fNewMarkerScale; }
    void SetNewDrawSwitch(unsigned char on);
    unsigned char GetNewDrawSwitch() const { return m_bNewDrawSwitch; }
    void SetShowNumbers(bool on);
    bool IsShowingNumbers() const { return m_bShowNumbers; }
    // The selection page's display switches: the jumps are the marking-order overlay,
    // the waypoints the point markers of every component.
    void SetShowJumps(bool on) { SetShowNumbers(on); }
    bool IsShowingJumps() const { return m_bShowNumbers; }
    void SetShowWaypoints(bool on) { SetNewDrawSwitch(on ? 1 : 0); }
    bool IsShowingWaypoints() const { return m_bNewDrawSwitch != 0; }
    void EnableEditing(bool on);
    void MessageBoxWhileDisabled(const std::u16string& text);
    void SelectComponents(const NodeList& components);
    void SelectOnlyMatrix();
    NodeList GetComponentsOfLayer(int layerId, bool anyChild) const;
    int CountComponentsOnLayer(int layerId) const;

    // ILayerComponents
    NodeList CollectLayerComponents(int layerId) override;
    void DeleteComponents(const NodeList& components) override;

    // Pointer, keyboard and selection.
    bool IsOutsideConfinement(QPoint point) const;
    bool GetDragRect(QPoint point, IntRect& rect);
    void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnRButtonUp(Qt::KeyboardModifiers modifiers, QPoint point) override;
    void OnMouseMove(Qt::KeyboardModifiers modifiers, QPoint point) override;
    bool OnKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void ToggleMeasurement();
    void StartMeasureTool();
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
    void OnSelectAll();
    void DeselectAll();
    // Whether a rubber band or select-all in a cell may take the component: its edit
    // switch and the model's allow selection.
    bool MaySelect(const Node& node) const;
    void OnSelectionChanged(const NodeList& selection) override;
    // The last device point of a drawing drag that lay inside the confinement.
    QPoint GetLastInside() const { return m_ptLastInside; }

    // Command factories; each runs its command (null or false: refused or failed).
    bool CreateMoveCommand(double dx, double dy) override;
    bool CreateRotateCommand(int tenths, qx::diagram::PointF centre) override;
    bool CreateScaleCommand(double sx, double sy, int anchor) override;
    qx::diagram::Command* CreateMoveCommand(const NodeList& components, double dx, double dy);
    qx::diagram::Command* CreateRotateCommand(const NodeList& components, int tenths, qx::diagram::PointF centre);
    qx::diagram::Command* CreateScaleCommand(const NodeList& components, double sx, double sy, int anchor);
    // The property pages' geometric edits of a component set (each null when refused):
    // a move in 1/10000 mm, a turn in tenths of a degree about the set's centre, a scale
    // about a handle of the set's bounds (0-7, 8 the centre).
    qx::diagram::Command* MoveComponents(const NodeList& components, double dx, double dy);
    qx::diagram::Command* RotateComponents(const NodeList& components, int tenths);
    qx::diagram::Command* ScaleComponents(const NodeList& components, double sx, double sy, int handle);
    // Whether the marking field is an ellipse (the editor's elliptic-field setting); the
    // pages then confine their property changes to the field's rectangle.
    bool IsEllipticField() const;
    // The marking field's rectangle (1/10000 mm, unrotated); empty without a head.
    void GetMarkingRect(IntRect& rect) const;
    bool CreateGroupCommand() override;
    bool CreateUngroupCommand() override;
    bool InsertComponent(std::unique_ptr<Node> component) override;
    bool InsertComponents(std::vector<std::unique_ptr<Node>> components, int mode) override;
    qx::diagram::Command* CreateLayerCommand(std::unique_ptr<CLayerList> layers);
    qx::diagram::Command* CreateSetLayerCommand(const NodeList& components, int layerId, bool flag);
    // The text and code pages' changes: content of a text field, content and text
    // settings of a code (both carry changed shared fields on, within the edited cell or
    // the whole layout), ring marking, and fixed width with the reference point. On
    // failure the reason's text id goes to *error (0: a conflicting shared field).
    using Runs = std::vector<std::unique_ptr<CDynamicFieldRef>>;
    qx::diagram::Command* CreateTextCommand(const NodeList& components, const Runs& items, int* error);
    qx::diagram::Command* CreateTextPropertyCommand(const NodeList& components, const Runs& items,
                                                    const qx::diagram::Property& textProperties, int* error);
    qx::diagram::Command* CreateTextFormatCommand(const NodeList& components, int ring, float radius, float startAngle,
                                                  float endAngle, int ringType, float centreX, float centreY);
    qx::diagram::Command* CreateTextPairCommand(const NodeList& components, int fixedWidth, float fieldWidth,
                                                int referenceX, int referenceY);
    // The matrix pages' changes: one grid setting (its flag as type; the marking order
    // 0x40000 and the reference point 1024 through CreateMatrixCommand), and the content
    // operations 1 to 5 with the edited cell's components for 5.
    qx::diagram::Command* CreateMatrixPropertyCommand(const NodeList& components, float value, std::uint32_t type);
    qx::diagram::Command* CreateMatrixCommand(const NodeList& components, float value, std::uint32_t type);
    qx::diagram::Command* CreateMatrixContentCommand(const NodeList& components, int operation,
                                                     const std::vector<std::vector<Node*>>& given);
    // Whether the rectangle scaled by (fx, fy) about the anchor (0-8) lies inside the
    // confinement rectangle.
    bool FitsScaledIntoConfinement(const IntRect& bounds, double fx, double fy, int anchor) const;
    // Moves and scales the component into the confinement rectangle when change is
    // allowed; whether it lies inside.
    bool FitIntoConfinement(Node* component, bool allowChange, bool keepProportion);
    // "_Copy" appended to the name, cut to at most 30 bytes on a character boundary;
    // group members each.
    static void RenameAsCopy(Node* component);
    static std::string CopyName(const std::string& name);
    void OnUndo();
    void OnRedo();
    void DeleteSelection();
    // The same for the property pages.
    void DeleteSelectionForPage() { DeleteSelection(); }
    void OnGroup();
    void OnUngroup();
    void OnBringToFront();
    void OnSendToBack();
    void OnMarkingOrderForward();
    void OnMarkingOrderBack();
    void OnCenterSelection();
    void OnProjectionDialog();
    void OnLayersDialog();
    void OnTemplateProperties();
    // Runs the command through the model; the command, or null when it failed.
    qx::diagram::Command* Execute(std::unique_ptr<qx::diagram::Command> command);

    // Creation tools (CGraphControllerTools.cpp): each handler builds the component of
    // its tool with the kind's defaults and inserts it as one undoable step.
    void OnRectangleDrawn(const IntRect& rect) override;
    void OnEllipseDrawn(const IntRect& rect) override;
    // A click places the tool's component in its default size, its top left corner at the
    // point, as a drag of that size would.
    void OnRectangleClick(IntPoint at) override;
    void OnEllipseClick(IntPoint at) override;
    // The rectangle a click of the tool makes at a point (logical units; y grows upwards),
    // within the edited cell; empty for a tool that draws no rectangle.
    IntRect ClickRect(int toolMode, IntPoint at) const;
    void OnPolylineDoubleClick(const std::vector<IntPoint>& points) override;
    void OnCurveDoubleClick(const std::vector<IntPoint>& points) override;
    void OnPlaceClick(QPoint point) override;
    bool CreateTextComponent(const IntRect& rect);
    bool CreateRectComponent(const IntRect& rect);
    bool CreateBarcodeComponent(const IntRect& rect);
    bool CreateMatrixComponent(const IntRect& rect);
    // The rectangle tools' creation, the tool's end and a new text's edit.
    void CreateInRect(const IntRect& rect);
    void CreateEllipse(const IntRect& rect);
    // The stored position and size (mm) of a vector logo of the local database; false
    // without a database or such a logo.
    static bool GetLogoExtent(const std::string& name, int& x, int& y, int& width, int& height);

    // Context menus (CGraphControllerMenus.cpp): the component menu when something is
    // selected, else the background menu; the chosen entry runs at once.
    static constexpr int kIdMarkCell = 49120;
    static constexpr int kIdUnmarkCell = 49121;
    void OnContextMenu(QPoint point) override;
    // Runs a menu entry; the two cell-flag entries name their cell as the menu does.
    void RunMenuCommand(int id, bool fromComponentMenu);
    // The two menus prepared for the present state, as OnContextMenu shows them.
    qx::ui::CommandMenu ComponentMenu() const;
    qx::ui::CommandMenu BackgroundMenu() const;

    // Calibration patterns for the current head's marking field, inserted as one
    // undoable step; false (nothing made) without a viewport field or head.
    bool CreateStandardGridPattern();
    // margin in millimetres; with or without the rulers.
    bool CreateMarkingFieldPattern(double margin, bool withRulers);

    // Clipboard and drag.
    void OnCopy();
    void OnCut();
    void OnPaste();
    bool ReadClipboard(qx::diagram::view::ClipboardContent& content) override;
    std::unique_ptr<Node> CreateTextComponent(const std::string& text) override;
    void StartDragDrop(QPoint point) override;
    bool Drop(const QMimeData& data, QPoint point) override;
    IntPoint GetPastePosition() const { return m_ptPaste; }

private:
    // Input helpers (CGraphControllerInput.cpp).
    void ShowMeasurement(QPoint point);
    void ClearMeasurement();
    void NudgeSelection(int key);
    bool ConfinedDrawStep();
    Qt::KeyboardModifiers WithPageProportions(Qt::KeyboardModifiers modifiers) const;
    void SetPageText(int control, const std::u16string& text);
    // Edit helpers (CGraphControllerEdit.cpp).
    bool RefusedByConfinement(const NodeList& components, double dx, double dy) const;
    void AssignActiveLayer(Node* component, bool withIndex);
    void OrderStep(int direction);
    void MoveToLayerEnd(bool front);
    qx::diagram::Command* ExecuteText(const NodeList& components, const TextCommandRequest& request, int* error);
    // After an undo or redo of a resize, each resized component's begin-scale hook.
    void AfterResize(const qx::diagram::Command& command);
    // Tool helpers (CGraphControllerTools.cpp): the common finishing steps of a new
    // component (point markers, marker scale, kit type, uid), the end of a tool (stays
    // ready when sticky) and the drawn size of a logo (whole mm).
    void FinishNewComponent(CGraphTemplateComponent& component, int typeText) const;
    void EndOfTool();
    void MeasureLogo(const std::string& name, int& width, int& height) const;
    // Menu helpers (CGraphControllerMenus.cpp).
    void SetCellFlagItems(qx::ui::CommandMenu& menu, int flag) const;
    // Cell helpers (CGraphControllerCells.cpp): the topmost component under a client
    // point that takes part in the hit test, and a content command run through the
    // commands layer's factory.
    Node* ComponentAt(QPoint point) const;
    // The hit component while it is still a top-level component of the layout.
    Node* LiveHitComponent() const;
    bool RunMatrixContentCommand(CGraphMatrixComponent& matrix, int mode, const std::vector<std::vector<Node*>>& given);
    // Clipboard helpers (CGraphControllerClipboard.cpp).
    void UpdateUidRule();
    bool PasteNodes(std::vector<std::unique_ptr<Node>> nodes);

    // Controllers alive (the user-interface thread's): the reader's logo source is set
    // while there is one.
    static inline int s_nControllers = 0;

    CGraphViewport& m_viewport;
    CGraphModel& m_model;
    const qx::platform::ClassFactory& m_classes;
    IEditorWindows* m_pPanel = nullptr;
    IEditorCommandFactory* m_pCommandFactory = nullptr;
    QWidget* m_pToolbar = nullptr;
    QWidget* m_pWndPage = nullptr;
    QWidget* m_pMatrixDlg = nullptr;

    QPoint m_ptLastDown{-1, -1};
    int m_nLastKey = 0;
    bool m_bShowNumbers = false;
    int m_nToolMode = kToolSelect;
    bool m_bStickyTool = false;
    unsigned char m_bNewDrawSwitch = 0;
    float m_fNewMarkerScale = 100.0f;
    std::string m_strLogoName;
    bool m_bMeasureShown = false;
    bool m_bCellEdit = false;
    bool m_bConfined = false;
    CGraphMatrixComponent* m_pEditedMatrix = nullptr;
    std::vector<Node*>* m_pActiveCell = nullptr;
    IntRect m_rcConfine{0, 0, 0, 0};
    QPoint m_ptLastInside{0, 0};
    bool m_bSnapSuspended = false;
    Node* m_pHitComponent = nullptr;
    std::vector<Node*> m_cellList;  // the open cell's components while they are in the layout
    int m_nPageShowCmd = 0;
    bool m_bHasSelection = false;

    QPoint m_ptMove;            // the last pointer position
    NodeList m_lastSelection;   // compared only, never used after its nodes left the model
    IntPoint m_ptPaste;         // where the next paste goes
};

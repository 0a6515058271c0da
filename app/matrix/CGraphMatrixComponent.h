#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editorbase/CGraphParseObjectLists.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"

class CDynamicFieldRef;
class PDynamic;

namespace qx::ui {
class DeviceContext;
struct Brush;
}

// A grid of cells repeating layout content: a four-point frame (lower-left,
// upper-left, upper-right, lower-right, local coordinates) divided by the settings of
// its property 0x10000 into rows and columns of equal cells, each owning its
// components. Layout units are 1/10000 mm with y up; row 0 is the upper row, column 0
// the left one, cell index = row x columns + column.
//
// Its own template is a filled rectangle over the frame; its statement is the matrix
// block with one section per cell in marking order.
class CGraphMatrixComponent : public CGraphTemplateComponent {
public:
    using CellList = std::vector<std::unique_ptr<qx::diagram::Node>>;
    // A cell's components as the caller holds them (not owned).
    using CellRefs = std::vector<qx::diagram::Node*>;
    using Rect4 = std::array<int, 4>;
    static constexpr std::uint32_t kSchema = 1;
    // Fills are split into tiles of at most this many layout units per side.
    static constexpr int kFillTile = 1000000;
    static constexpr int kNameText = 7411;
    // The editor's largest layout, mm.
    static constexpr float kMaxWidth = 2250.0f;
    static constexpr float kMaxHeight = 1500.0f;
    static constexpr float kMinCellSize = 0.01f;

    CGraphMatrixComponent();
    ~CGraphMatrixComponent() override;
    std::string_view GetArchiveClassName() const override { return "CGraphMatrixComponent"; }
    // A copy of frame, transform and settings; its cells are rows x columns empty ones
    // (the callers carry content over).
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    static std::unique_ptr<qx::platform::ArchiveObject> CreateObject();
    // The matrix property's entry in the shared property list; true once it is there.
    static bool RegisterProperties();
    // The base record, its text first regenerated from grid and cells, then the schema
    // word. Loading re-reads the text into the cells (empty cells when it does not read).
    void Serialize(qx::platform::BinArchive& archive) override;
    // Grey frame, white cells with their outlines, the active or open cell on top, the
    // cell content, then the base's own template.
    void Draw(qx::ui::DeviceContext& dc) override;
    // While the kit paints the matrix as a drag image only the base's drawing runs.
    void SetDrawnAsDragImage(bool on) { m_bDragImage = on; }
    // Fills the rectangle hanging from the origin along the axes turned by degrees;
    // areas over kFillTile units are filled in tiles. With exclude the open cell stays out.
    void FillRotatedRect(qx::ui::DeviceContext& dc, const qx::ui::Brush& brush, int x0, int y0, double width,
                         double height, double degrees, bool exclude) const;
    // Paints one cell component under the matrix transform; not on a hidden layer.
    void DrawCellComponent(qx::ui::DeviceContext& dc, CGraphTemplateComponent& component,
                           const CLayerList* layers) const;
    bool IsMatrix() const override { return true; }
    // Off a multiple of 90 degrees the cells would shear: it keeps its proportions.
    bool IsOrthogonal() const override { return GetScaledRotation(true, false) % 90 == 0; }
    void OnPropertyChanged(std::uint32_t id) override;
    void Rotate(int tenths, qx::diagram::PointF centre) override;
    bool UpdateTemplate() override { return RebuildTemplate(); }
    // The matrix block under the transform, framed by the transform statement.
    std::string GetTransMatrixText(const qx::diagram::Xform& transform) const override;
    // The common layer of all cell components; -1 when none, when one has none or when
    // they differ.
    int GetLayerId() const override;
    // Puts every cell component on the layer (the matrix's own layer stays).
    void SetLayerId(int id, bool notify) override { SetLayer(id, notify); }
    void SetLayer(int id, bool announce);
    CLayer* GetLayerRecord(const CLayerList* list) const;

    CGraphMatrixProperties* GetMatrixProperties() const;
    void SetNameText(const std::string& name) { m_strNameText = name; }
    const std::string& GetNameText() const { return m_strNameText; }

    // Geometry.
    void CreateEmptyCells();
    // A 3 x 3 matrix dividing the rectangle into 19 units per direction: margin 1,
    // three cells of 5, two gaps of 1.
    void InitFromRectangle(int left, int bottom, int right, int top);
    void SetFramePoints(int left, int bottom, int right, int top);
    void SetFrameRectangle(int left, int bottom, int right, int top);
    // Settings by their place in the matrix statement (1-based; 9..12 the frame),
    // alignments -1 and marking order 0 meaning the defaults.
    void SetStatementValues(const std::array<double, 22>& values);
    float GetTotalWidth() const;
    float GetTotalHeight() const;
    // A reference point of the rotated, visible frame as a point of the unrotated one.
    static int RotateReferencePoint(int point, double degrees);
    // Grows the unrotated frame by dx, dy (layout units) keeping the reference point.
    void AdjustFrame(int point, float dx, float dy, double degrees);
    static float RoundTo6(float value);
    qx::diagram::IntPoint GetReferencePosition() const;
    // Layout bounds: left, bottom, right, top.
    std::array<int, 4> GetLayoutBounds() const;

    // Cells.
    // Rows and columns from 1; -1, -1 for index -1.
    void GetRowColumn(int index, int& row, int& column) const;
    void GetActiveRowColumn(int& row, int& column) const { GetRowColumn(m_nActiveCell, row, column); }
    int GetCellIndex(int row, int column, int columns = -1) const;
    bool SetActiveCell(int index);
    void ResetActiveCell() { m_nActiveCell = -1; }
    int GetActiveCell() const { return m_nActiveCell; }
    bool ActiveCellHasContent() const;
    bool AnyCellHasContent(bool skipActive) const;
    const std::vector<CellList>& GetCells() const { return m_Cells; }
    int GetCellCount() const;
    // Copies of the given cells (rows x columns of them, missing ones empty); the
    // caller keeps its lists and components.
    void SetAllCellContents(const std::vector<CellRefs>& cells);
    // Takes the components into the cells, one list per cell index.
    void TakeCellContents(std::vector<CellList> cells);
    // New copies of every cell, in cell order.
    std::vector<CellList> GetCellComponentList() const;
    // Independent copies in source order; a component that cannot be copied is left out.
    static CellList CloneCell(const CellList& cell);
    static CellList CloneCell(const CellRefs& cell);
    static CellRefs Refs(const CellList& cell);
    void ClearActiveCell();
    void ClearAllCells();
    // A copy of the cell moved into model space (scale and translation of the matrix
    // transform; a turned matrix's content keeps its own turn); none for a bad index.
    std::optional<CellList> GetCellContentInModelSpace(int index) const;
    std::optional<CellList> GetOpenCellContent() const;
    // Replaces the cell by a copy of the content, brought back from model space with
    // convert; nothing for a bad index.
    void PutCellContent(int index, const CellRefs& content, bool convert);
    void PutOpenCellContent(const CellRefs& content);

    // Filling every cell from one (-1: the active cell), each copy moved to its cell and
    // its dynamic fields made per cell as chosen. 0 done, -1 cancelled (nothing changed).
    int CopyCellToAll(int source, bool clear);
    // Copy i of the component into target collection i (appended when missing), or
    // into group i; 0, or -1 when the user cancelled.
    int DistributeComponent(const CGraphTemplateComponent& component, std::vector<CellList>& targets, bool& first);
    int DistributeComponent(const CGraphTemplateComponent& component, CellList& groups, bool& first);
    int DistributeGroup(const qx::diagram::Node& group, CellList& groups, bool& first);
    int GetInsertModeAll() const { return m_nInsertModeAll; }
    int GetInsertParamAll() const { return m_nInsertParamAll; }

    // Setting changes: the frame grows or shrinks about the reference point and the
    // content stays where it belongs in its cell.
    void SetCellWidth(float value, bool adjust);
    void SetCellHeight(float value, bool adjust);
    void SetFrameOffsetX(float value);
    void SetFrameOffsetY(float value);
    void SetInterleaveX(float value);
    void SetInterleaveY(float value);
    void SetGroupX(int value);
    void SetGroupY(int value);
    void SetGroupOffsetX(float value);
    void SetGroupOffsetY(float value);
    void SetCellToCellOffsetX(float value);
    void SetCellToCellOffsetY(float value);
    void SetRowCount(int count);
    void SetColumnCount(int count);
    void MirrorColumns();
    void MirrorRows();
    // A negative size mirrors; reference -1 is the record's.
    void SetTotalWidth(float width, int reference, bool scaleContent);
    void SetTotalHeight(float height, int reference, bool scaleContent);
    // The kit's scale: the grid is resized, the frame keeps the edge at the anchor.
    void ScaleAbout(double sx, double sy, qx::diagram::PointF about) override;
    void ScaleAlongX(double factor, double anchor, float refHeight, float refWidth);
    void ScaleAlongY(double factor, double anchor, float refHeight, float refWidth);
    // Turns the content of every cell by degrees; quarter turns swap the cell size.
    void RotateCells(int degrees);
    bool IsScaling() const { return m_bScaling; }
    float GetScalePass() const { return m_fScalePass; }
    bool IsMirrored() const { return m_bMirrored; }
    CGraphParseObjectLists& GetParserLists() { return m_ParserLists; }

    // Layout and hit test (layout units, rectangles left, bottom, right, top).
    std::array<int, 4> GetCellRect(int index) const;
    int HitTest(qx::diagram::IntPoint point) const;
    bool SelectCellAt(qx::diagram::IntPoint point);
    // The cell under the point (layout units) becomes active, -1 when none; false then.
    bool SetActiveCellAt(qx::diagram::IntPoint point) { return SelectCellAt(point); }
    std::array<int, 4> BeginCellEdit();
    std::array<int, 4> EndCellEdit();
    bool IsCellOpen() const { return m_bCellOpen; }
    int GetOpenCell() const { return m_nOpenCell; }
    // Shrinks a component sticking out of the cell rectangle back into it.
    void FitIntoCell(qx::diagram::Node& component, const std::array<int, 4>& cell) const;
    bool CanSetCellWidth(float value) const;
    bool CanSetCellHeight(float value) const;
    bool CanSetFrameOffsetX(float value) const;
    bool CanSetFrameOffsetY(float value) const;
    bool CanSetCellOffsetX(float value) const;
    bool CanSetCellOffsetY(float value) const;
    bool CanSetGroupOffsetX(float value) const;
    bool CanSetGroupOffsetY(float value) const;
    bool CanSetInterleaveX(float value) const;
    bool CanSetInterleaveY(float value) const;
    bool CanSetGroupX(int value) const;
    bool CanSetGroupY(int value) const;
    bool CanSetColumns(int value) const;
    bool CanSetRows(int value) const;
    // Keeps the scaled cell size at 0.01 mm or more; a size of 0 leaves the factor.
    void ClampScaleFactors(double& fx, double& fy) const;
    void ScaleAboutHandle(double fx, double fy, int handle);
    // Frame, transform and settings, to be put back exactly where scaling back by the
    // inverse factors would round the frame (an undo). The cells are the caller's.
    struct Shape {
        std::vector<qx::diagram::IntPoint> points;
        std::optional<qx::diagram::Xform> transform;
        std::shared_ptr<const CGraphMatrixProperties> settings;
    };
    Shape GetShape() const;
    void SetShape(const Shape& shape);

    // Marking order.
    static int GetOrderPosition(int index, std::uint32_t order, int columns, int rows);
    int GetMarkingPosition(int index) const;
    // Entry p: the cell marked at position p.
    std::vector<int> BuildOrderTable() const;
    // Stores the order (0: the default); the flags move with their cells.
    void SetMarkingOrder(std::uint32_t order);
    // Start corner: 1 upper-left, 2 upper-right, 3 lower-right, 4 lower-left.
    std::optional<std::string> GetCopyName(std::uint32_t bits, int index, int corner) const;
    void GetCopyOffset(std::uint32_t bits, int index, int corner, int& value, int& count) const;

    // Template text.
    std::string GetFrameText() const;
    bool RebuildTemplate();
    // The block alone: the matrix statement, the cell sections, "Matrix()".
    std::string GetMatrixBlock() const;
    // A component's text as the layout writes it (a group with its members).
    static void AppendComponentText(const qx::diagram::Node& component, std::string& text);

    // Tree and editor.
    void NumberComponents(int& counter);
    int CountComponentsOnLayer(int layer) const;
    std::vector<CDynamicFieldRef*> GetDynamicElements() const;
    // Hands the fields to every component in the cells (group members too) and fits
    // each changed one back into its cell; an unrotated matrix is assumed meanwhile.
    // False after a component cleared ok.
    bool ApplyDynamicFields(const std::vector<std::unique_ptr<CDynamicFieldRef>>& fields, bool& ok) override;
    void SetZoom(float zoom);
    int SetViewFlag(int on);
    void RequestRebuild() { m_bResetScaleRef = true; }
    void SetScaling() { m_bScaling = true; }
    void SetAnchorByEdge(bool on) { m_bAnchorByEdge = on; }
    bool IsAnchorByEdge() const { return m_bAnchorByEdge; }
    bool IsResetScaleRefRequested() const { return m_bResetScaleRef; }

protected:
    std::string GetArchiveText() const override;
    void TakeNumber(int& counter) override { NumberComponents(counter); }
    // Off a multiple of 90 degrees a matrix keeps its proportions.
    int FreeScaleAnswer(bool) const override { return -1; }

private:
    friend class MatrixFill;  // the fill's copy maker
    CGraphMatrixComponent(const CGraphMatrixComponent& source);
    void InitOwnFields();
    CGraphMatrixProperties& EditSettings();
    // Cell rectangles of the unrotated frame in the matrix's own coordinates, by index.
    std::vector<Rect4> LocalCellRects() const;
    // Moves every cell's content by the move of its rectangle (rows and columns kept).
    void MoveContentWithCells(const std::vector<Rect4>& before, int beforeColumns, const std::vector<Rect4>& after,
                              int afterColumns);
    // Changes settings, grows the frame by the change of the totals about the
    // reference point and moves the content with its cells.
    template <class Change>
    void ChangeGrid(Change change);
    void FinishChange();
    void SetInterleave(bool x, float value);
    void SetCellSize(bool x, float value, bool adjust);
    void SetTotalSize(bool x, float size, int reference, bool scaleContent);
    void ScaleAlong(bool x, double factor, double anchor, float refHeight, float refWidth);
    // Turns the matrix back to 0 degrees about the lower-left bounds corner (and back).
    int BeginUnrotated(qx::diagram::PointF& corner);
    void EndUnrotated(int degrees, qx::diagram::PointF corner);
    const CGraphMatrixProperties& Settings() const;
    bool FitsX(const CGraphMatrixProperties& settings) const;
    bool FitsY(const CGraphMatrixProperties& settings) const;

    bool m_bCellOpen = false;
    std::array<int, 4> m_rcOpenCell{};
    int m_nOpenCell = -1;
    int m_nActiveCell = -1;
    std::vector<CellList> m_Cells;
    bool m_bResetScaleRef = false;
    float m_fRefWidth = 0.0f;
    float m_fRefHeight = 0.0f;
    int m_nInsertModeAll = 0;
    int m_nInsertParamAll = 0;
    CGraphParseObjectLists m_ParserLists;
    bool m_bScaling = false;
    float m_fScalePass = 0.0f;
    bool m_bAnchorByEdge = true;
    bool m_bMirrored = false;
    bool m_bDragImage = false;
    std::string m_strNameText;
};

#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/editor/base/CGraphParseObjectLists.h"
#include "app/editor/base/CGraphTemplateComponent.h"
#include "app/matrix/CGraphMatrixProperties.h"

class CDynamicFieldRef;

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
    static constexpr int kNameText = 7411;
    // The editor's largest layout, mm.
    static constexpr float kMaxWidth = 2250.0f;
    static constexpr float kMaxHeight = 1500.0f;
    static constexpr float kMinCellSize = 0.01f;

    CGraphMatrixComponent();
    ~CGraphMatrixComponent() override;
    std::string_view GetArchiveClassName() const override { return "CGraphMatrixComponent"; }
    // A copy of frame, transform and settings; its cells start empty (the callers carry
    // content over).
    std::unique_ptr<qx::diagram::Node> Clone() const override;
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
    // Puts the matrix and every cell component on the layer.
    void SetLayerId(int id, bool notify) override;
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
    // Copies of the given components into the cells (missing cells stay empty).
    void SetAllCellContents(const std::vector<std::vector<qx::diagram::Node*>>& cells);
    // Takes the components into the cells, one list per cell index.
    void TakeCellContents(std::vector<CellList> cells);
    // New copies of the components of every cell, in cell order.
    CellList GetCellComponentList() const;
    CGraphParseObjectLists& GetParserLists() { return m_ParserLists; }

    // Layout and hit test (layout units, rectangles left, bottom, right, top).
    std::array<int, 4> GetCellRect(int index) const;
    int HitTest(qx::diagram::IntPoint point) const;
    bool SelectCellAt(qx::diagram::IntPoint point);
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
    void TakeNumber(int& counter) override { NumberComponents(counter); }
    // Off a multiple of 90 degrees a matrix keeps its proportions.
    int FreeScaleAnswer(bool) const override { return -1; }

private:
    CGraphMatrixComponent(const CGraphMatrixComponent& source);
    void InitOwnFields();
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
    std::string m_strNameText;
};

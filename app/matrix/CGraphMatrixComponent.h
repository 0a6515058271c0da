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
#include "app/matrix/MatrixCells.h"
#include "app/matrix/MatrixFill.h"
#include "app/matrix/MatrixGeometry.h"
#include "app/matrix/MatrixLayout.h"
#include "app/matrix/MatrixOrder.h"
#include "app/matrix/MatrixPainter.h"
#include "app/matrix/MatrixText.h"

class CDynamicFieldRef;
class PDynamic;

namespace qx::ui {
class DeviceContext;
}

// A grid of cells repeating layout content: a four-point frame (lower-left,
// upper-left, upper-right, lower-right, local coordinates) divided by the settings of
// its property 0x10000 into rows and columns of equal cells, each owning its
// components. Layout units are 1/10000 mm with y up; row 0 is the upper row, column 0
// the left one, cell index = row x columns + column.
//
// Its own template is a filled rectangle over the frame; its statement is the matrix
// block with one section per cell in marking order.
//
// The matrix is what the editor, the commands and the reader know; each topic lives in
// a collaborator it owns, reached by the topic's name: the content of the cells and the
// active and open cell (Cells), where the cells lie and the size limits (Layout), the
// frame and the setting changes that keep the content in place (Geometry), the marking
// order (Order), filling every cell from one (Fill), the texts (Text) and the drawing
// (Painter). It keeps the operations the editor's cell editing, the scale and the
// content commands use, and what its base class asks of a component.
class CGraphMatrixComponent : public CGraphTemplateComponent {
public:
    using CellList = CMatrixCells::CellList;
    // A cell's components as the caller holds them (not owned).
    using CellRefs = CMatrixCells::CellRefs;
    using Rect4 = CMatrixLayout::Rect4;
    using Shape = CMatrixGeometry::Shape;
    static constexpr std::uint32_t kSchema = 1;
    static constexpr int kNameText = 7411;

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
    // cell content, then the base's own template (the painter's).
    void Draw(qx::ui::DeviceContext& dc) override { m_painter.Draw(dc); }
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
    // The settings; the defaults when the record is missing.
    const CGraphMatrixProperties& Settings() const;
    void SetNameText(const std::string& name) { m_strNameText = name; }
    const std::string& GetNameText() const { return m_strNameText; }
    CGraphParseObjectLists& GetParserLists() { return m_ParserLists; }

    // The collaborators, by topic.
    CMatrixCells& Cells() { return m_cells; }
    const CMatrixCells& Cells() const { return m_cells; }
    const CMatrixLayout& Layout() const { return m_layout; }
    CMatrixGeometry& Geometry() { return m_geometry; }
    const CMatrixGeometry& Geometry() const { return m_geometry; }
    CMatrixOrder& Order() { return m_order; }
    const CMatrixOrder& Order() const { return m_order; }
    CMatrixFill& Fill() { return m_fill; }
    const CMatrixText& Text() const { return m_text; }
    CMatrixPainter& Painter() { return m_painter; }
    const CMatrixPainter& Painter() const { return m_painter; }

    // A new matrix (the editor draws one, the reader reads one) and its size.
    void InitFromRectangle(int left, int bottom, int right, int top)
    {
        m_geometry.InitFromRectangle(left, bottom, right, top);
    }
    void SetStatementValues(const std::array<double, 22>& values) { m_geometry.SetStatementValues(values); }
    float GetTotalWidth() const { return m_geometry.GetTotalWidth(); }
    float GetTotalHeight() const { return m_geometry.GetTotalHeight(); }

    // The cells as the editor's cell editing and the commands use them.
    int GetCellCount() const { return m_cells.GetCellCount(); }
    const std::vector<CellList>& GetCells() const { return m_cells.GetCells(); }
    bool SetActiveCell(int index) { return m_cells.SetActiveCell(index); }
    void ResetActiveCell() { m_cells.ResetActiveCell(); }
    int GetActiveCell() const { return m_cells.GetActiveCell(); }
    // The cell under the point (layout units) becomes active, -1 when none; false then.
    bool SetActiveCellAt(qx::diagram::IntPoint point) { return m_cells.SelectCellAt(point); }
    int HitTest(qx::diagram::IntPoint point) const { return m_layout.HitTest(point); }
    Rect4 GetCellRect(int index) const { return m_layout.GetCellRect(index); }
    bool ActiveCellHasContent() const { return m_cells.ActiveCellHasContent(); }
    bool AnyCellHasContent(bool skipActive) const { return m_cells.AnyCellHasContent(skipActive); }
    Rect4 BeginCellEdit() { return m_cells.BeginCellEdit(); }
    Rect4 EndCellEdit() { return m_cells.EndCellEdit(); }
    bool IsCellOpen() const { return m_cells.IsCellOpen(); }
    int GetOpenCell() const { return m_cells.GetOpenCell(); }
    std::optional<CellList> GetOpenCellContent() const { return m_cells.GetOpenCellContent(); }
    // Copies of the given cells (rows x columns of them, missing ones empty); the
    // caller keeps its lists and components.
    void SetAllCellContents(const std::vector<CellRefs>& cells) { m_cells.SetAllCellContents(cells); }
    // Takes the components into the cells, one list per cell index.
    void TakeCellContents(std::vector<CellList> cells) { m_cells.TakeCellContents(std::move(cells)); }
    // New copies of every cell, in cell order.
    std::vector<CellList> GetCellComponentList() const { return m_cells.GetCellComponentList(); }
    int GetMarkingPosition(int index) const { return m_order.GetMarkingPosition(index); }
    // Stores the order (0: the default); the flags move with their cells.
    void SetMarkingOrder(std::uint32_t order) { m_order.SetMarkingOrder(order); }

    // The kit's scale: the grid is resized, the frame keeps the edge at the anchor.
    void ScaleAbout(double sx, double sy, qx::diagram::PointF about) override { m_geometry.ScaleAbout(sx, sy, about); }
    // The editor's scale about one of the kit's handles, the factors kept to the
    // smallest cell size.
    void ScaleAboutHandle(double fx, double fy, int handle);
    void RequestRebuild() { m_geometry.RequestRebuild(); }
    void SetScaling() { m_geometry.SetScaling(); }
    void SetAnchorByEdge(bool on) { m_geometry.SetAnchorByEdge(on); }
    bool RebuildTemplate();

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

protected:
    std::string GetArchiveText() const override;
    void TakeNumber(int& counter) override { NumberComponents(counter); }
    // Off a multiple of 90 degrees a matrix keeps its proportions.
    int FreeScaleAnswer(bool) const override { return -1; }

private:
    CGraphMatrixComponent(const CGraphMatrixComponent& source);

    // The collaborators keep a reference to this matrix: built with it, never copied.
    CMatrixCells m_cells{*this};
    CMatrixLayout m_layout{*this};
    CMatrixGeometry m_geometry{*this};
    CMatrixOrder m_order{*this};
    CMatrixFill m_fill{*this};
    CMatrixText m_text{*this};
    CMatrixPainter m_painter{*this};
    CGraphParseObjectLists m_ParserLists;
    std::string m_strNameText;
};

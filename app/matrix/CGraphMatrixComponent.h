#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/editor/base/CGraphTemplateComponent.h"
#include "platform/diagram/Property.h"

// The settings of a matrix component (property 0x10000): rows and columns with one
// marking flag per cell, and the other values of the MATRIX statement by their place
// in it (1-based; rows and columns are values 1 and 2, the frame 9 to 12).
class CGraphMatrixProperties : public qx::diagram::Property {
public:
    static constexpr std::uint32_t kPropertyId = 0x10000;
    static constexpr int kValueCount = 22;

    explicit CGraphMatrixProperties(std::uint32_t id = kPropertyId);
    std::string_view GetArchiveClassName() const override { return "CGraphMatrixProperties"; }
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    void CopyValues(const Property* source, std::uint32_t mask) override;
    bool IsEqual(const Property& other) const override;

    // Resize the cell flags to rows x columns; new cells are marked (1).
    void ResizeRows(int rows);
    void ResizeColumns(int columns);
    int GetRows() const { return m_iRows; }
    int GetColumns() const { return m_iColumns; }
    // 1 for a position outside the cells; setting one there is ignored.
    int GetCellFlag(int position) const;
    void SetCellFlag(int position, int flag);
    double GetValue(int k) const { return k >= 1 && k <= kValueCount ? m_Values[k - 1] : 0.0; }
    void SetValue(int k, double value);

private:
    void ResizeFlags();

    int m_iRows = 0;
    int m_iColumns = 0;
    std::vector<std::int32_t> m_CellFlags;
    std::array<double, kValueCount> m_Values{};
};

// A grid of cells repeating their components. The template reader fills it; its
// statement writer, cell editing and marking order come with the matrix tools, so it
// writes no text yet.
class CGraphMatrixComponent : public CGraphTemplateComponent {
public:
    using CellList = std::vector<std::unique_ptr<qx::diagram::Node>>;

    CGraphMatrixComponent();
    ~CGraphMatrixComponent() override;
    std::string_view GetArchiveClassName() const override { return "CGraphMatrixComponent"; }
    std::unique_ptr<qx::diagram::Node> Clone() const override;
    bool IsMatrix() const override { return true; }
    bool IsProvisional() const override { return true; }

    CGraphMatrixProperties* GetMatrixProperties() const;
    void SetNameText(const std::string& name) { m_strNameText = name; }
    const std::string& GetNameText() const { return m_strNameText; }
    // The frame (left, top, right, bottom); the cells follow rows x columns.
    void SetFrame(float left, float top, float right, float bottom);
    const std::array<float, 4>& GetFrame() const { return m_Frame; }
    // One list of cells per rows x columns: copies of the given components (missing
    // cells stay empty); the caller keeps its own.
    void SetAllCellContents(const std::vector<std::vector<qx::diagram::Node*>>& cells);
    const std::vector<CellList>& GetCells() const { return m_Cells; }
    // New copies of the components of every cell, in cell order.
    CellList GetCellComponentList() const;

private:
    CGraphMatrixComponent(const CGraphMatrixComponent& source);
    void UpdateCells();

    std::string m_strNameText;
    std::array<float, 4> m_Frame{};
    std::vector<CellList> m_Cells;
};

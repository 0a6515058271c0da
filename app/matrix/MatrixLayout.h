#pragma once
#include <array>
#include <vector>

#include "platform/diagram/Node.h"

class CGraphMatrixComponent;
class CGraphMatrixProperties;

// Where the cells of a matrix lie (MatrixLayout.cpp): the cell rectangles from the
// settings and the frame, the cell under a point, fitting a component back into its
// cell, and which settings keep the matrix within the editor's largest layout. Asks
// only: it reads the matrix's settings, frame and bounds and changes nothing.
//
// The matrix owns one; the drawing, the cells, the setting changes and the property
// pages ask it (rectangles left, bottom, right, top in layout units, y up).
class CMatrixLayout {
public:
    using Rect4 = std::array<int, 4>;
    // The editor's largest layout, mm.
    static constexpr float kMaxWidth = 2250.0f;
    static constexpr float kMaxHeight = 1500.0f;
    static constexpr float kMinCellSize = 0.01f;

    explicit CMatrixLayout(const CGraphMatrixComponent& matrix) : m_matrix(matrix) {}
    CMatrixLayout(const CMatrixLayout&) = delete;
    CMatrixLayout& operator=(const CMatrixLayout&) = delete;

    // The cell's rectangle in layout units; all zero for a bad index or a turned matrix.
    Rect4 GetCellRect(int index) const;
    // The cell under the point (layout units), -1 when none or the matrix is turned.
    int HitTest(qx::diagram::IntPoint point) const;
    // Cell rectangles of the unrotated frame in the matrix's own coordinates, by index.
    std::vector<Rect4> LocalCellRects() const;
    // Layout bounds: left, bottom, right, top.
    Rect4 GetLayoutBounds() const;
    qx::diagram::IntPoint GetReferencePosition() const;
    // Shrinks a component sticking out of the cell rectangle back into it.
    void FitIntoCell(qx::diagram::Node& component, const Rect4& cell) const;

    // Whether the value keeps the grid within the largest layout.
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

private:
    bool FitsX(const CGraphMatrixProperties& settings) const;
    bool FitsY(const CGraphMatrixProperties& settings) const;

    const CGraphMatrixComponent& m_matrix;
};

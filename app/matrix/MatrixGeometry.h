#pragma once
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/diagram/Node.h"

class CGraphMatrixComponent;
class CGraphMatrixProperties;

// The frame of a matrix and the changes of its grid (MatrixGeometry.cpp): a new frame
// from a drawn rectangle or a matrix statement, the total size, and every setting
// change that keeps the content in place: the frame grows or shrinks about the
// reference point by the change of the grid's total size and each cell's content moves
// with its cell. Lengths derived by scaling are rounded to six decimals. It holds the
// state of a running scale (the reference size, the pass, the mirror, the anchor).
//
// The matrix owns one; the matrix command, the scale command and the kit's scale
// (through the matrix) run its changes.
class CMatrixGeometry {
public:
    // Frame, transform and settings, to be put back exactly where scaling back by the
    // inverse factors would round the frame (an undo). The cells are the caller's.
    struct Shape {
        std::vector<qx::diagram::IntPoint> points;
        std::optional<qx::diagram::Xform> transform;
        std::shared_ptr<const CGraphMatrixProperties> settings;
    };

    explicit CMatrixGeometry(CGraphMatrixComponent& matrix) : m_matrix(matrix) {}
    CMatrixGeometry(const CMatrixGeometry&) = delete;
    CMatrixGeometry& operator=(const CMatrixGeometry&) = delete;

    // The frame.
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
    Shape GetShape() const;
    void SetShape(const Shape& shape);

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
    // A negative size mirrors; reference -1 is the record's.
    void SetTotalWidth(float width, int reference, bool scaleContent);
    void SetTotalHeight(float height, int reference, bool scaleContent);
    // Turns the content of every cell by degrees; quarter turns swap the cell size.
    void RotateCells(int degrees);

    // The kit's scale: the grid is resized, the frame keeps the edge at the anchor.
    void ScaleAbout(double sx, double sy, qx::diagram::PointF about);
    void ScaleAlongX(double factor, double anchor, float refHeight, float refWidth);
    void ScaleAlongY(double factor, double anchor, float refHeight, float refWidth);
    // The next scale takes the present size as its reference.
    void RequestRebuild() { m_bResetScaleRef = true; }
    void SetScaling() { m_bScaling = true; }
    void SetAnchorByEdge(bool on) { m_bAnchorByEdge = on; }
    bool IsAnchorByEdge() const { return m_bAnchorByEdge; }
    bool IsResetScaleRefRequested() const { return m_bResetScaleRef; }
    bool IsScaling() const { return m_bScaling; }
    float GetScalePass() const { return m_fScalePass; }
    bool IsMirrored() const { return m_bMirrored; }
    // No scale running and no reference size.
    void ResetScaling();

private:
    using Rect4 = std::array<int, 4>;

    CGraphMatrixProperties* EditSettings() const;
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

    CGraphMatrixComponent& m_matrix;
    bool m_bResetScaleRef = false;
    float m_fRefWidth = 0.0f;
    float m_fRefHeight = 0.0f;
    bool m_bScaling = false;
    float m_fScalePass = 0.0f;
    bool m_bAnchorByEdge = true;
    bool m_bMirrored = false;
};

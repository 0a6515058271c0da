#pragma once
#include <string>

class CGraphMatrixComponent;

namespace qx::diagram {
class Node;
}

// The two texts of a matrix (MatrixText.cpp): its own template, a filled rectangle
// over the frame, and the matrix block the layout is stored with (the matrix
// statement, one section per cell in marking order, "Matrix()"). Numbers in the C
// locale. Writes only: the reader of the block is the editor's component reader.
//
// The matrix owns one; its template rebuild and its text under a transform use it.
class CMatrixText {
public:
    explicit CMatrixText(const CGraphMatrixComponent& matrix) : m_matrix(matrix) {}
    CMatrixText(const CMatrixText&) = delete;
    CMatrixText& operator=(const CMatrixText&) = delete;

    std::string GetFrameText() const;
    // The block alone: the matrix statement, the cell sections, "Matrix()".
    std::string GetMatrixBlock() const;
    // A component's text as the layout writes it (a group with its members).
    static void AppendComponentText(const qx::diagram::Node& component, std::string& text);

private:
    const CGraphMatrixComponent& m_matrix;
};

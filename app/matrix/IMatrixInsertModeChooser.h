#pragma once
#include <cstdint>
#include <string>

// How the copies of one dynamic field differ per cell when a matrix is filled from
// one cell: the copy bits (0: identical copies), the start corner 1..4, and whether
// the choice is to hold for every further field of the fill.
struct MatrixInsertChoice {
    std::uint32_t mode = 0;
    int corner = 1;
    bool applyToAll = false;
};

// The variable-copy dialog as the matrix needs it; the matrix windows register theirs.
// Without one every field is copied unchanged.
class IMatrixInsertModeChooser {
public:
    // type: the field's type letter; offerApplyToAll: whether the "for all" box may be
    // used. False when the user cancelled.
    virtual bool Choose(char type, const std::string& name, bool offerApplyToAll, MatrixInsertChoice& choice) = 0;

protected:
    ~IMatrixInsertModeChooser() = default;
};

namespace qx::matrix {

IMatrixInsertModeChooser* GetInsertModeChooser();
void SetInsertModeChooser(IMatrixInsertModeChooser* chooser);

}  // namespace qx::matrix

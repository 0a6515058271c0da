#pragma once

namespace qx::program {

class SeamBook;

// Fills the seams of the layout editor's windows that reach a layer above their owner: the
// property bar's matrix page and the matrix fill's copy dialog. The panel makes its tool
// windows itself.
void InstallEditorToolWindows(SeamBook& seams);
// The same, every seam filled (tests that make the panel without the program).
void InstallEditorToolWindows();

}  // namespace qx::program

#pragma once

namespace qx::program {

class SeamBook;

// Hands the layout editor panel its floating tool windows as the program makes them
// (CLayoutEditGraphDialog::SetToolWindowsFactory): the property container with its pages
// and the matrix dialog.
void InstallEditorToolWindows(SeamBook& seams);
// The same, every seam filled (tests that make the panel without the program).
void InstallEditorToolWindows();

}  // namespace qx::program

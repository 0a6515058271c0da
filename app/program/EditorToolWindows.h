#pragma once

namespace qx::program {

// Hands the layout editor panel its floating tool windows as the program makes them
// (CLayoutEditGraphDialog::SetToolWindowsFactory): the property container with its pages
// and the matrix dialog.
void InstallEditorToolWindows();

}  // namespace qx::program

#pragma once

namespace qx::program {

// Hands the layout editor panel its floating tool windows as the program makes them
// (CLayoutEditGraphDialog::SetToolWindowsFactory): for now the matrix dialog.
void InstallEditorToolWindows();

}  // namespace qx::program

#pragma once

namespace qx::program {

// Hands the layout editor panel its floating windows as their layers make them: the
// property container with its pages (the other tool windows join as they land).
void RegisterEditorToolWindows();

}  // namespace qx::program

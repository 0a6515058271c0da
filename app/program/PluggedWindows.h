#pragma once

namespace qx::program {

// Windows built in one folder that plug into a host of another, made and registered by
// the program at start-up.

// The matrix property bar as page 11 of the property container.
void InstallMatrixBarPage();

}  // namespace qx::program

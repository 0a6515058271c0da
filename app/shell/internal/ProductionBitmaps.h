#pragma once

namespace qx::shell {

// The production panel's pictures (state lamps, lot toggle arrows, service button),
// drawn here and registered under their bitmap ids unless the program registered its own.
void RegisterProductionBitmaps();

}  // namespace qx::shell

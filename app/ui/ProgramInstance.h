#pragma once

// The program's one entry in the per-user instance registry (platform/instance), by which
// the start/stop manager finds it. The first call enters it and the entry is kept until
// the process ends; later calls do nothing. The password dialog and the main window call
// it when they open.

namespace qx::appui {

// Whether the process is entered; a call after a failed one tries again.
bool RegisterProgramInstance();

}  // namespace qx::appui

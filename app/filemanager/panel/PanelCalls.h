#pragma once
#include "app/shell/HostedControls.h"

namespace qx::filemanager {

// Whether the pane's database changed; false when the control refuses the call.
inline bool HasChangedQuietly(qx::shell::CActiveDatabaseControl& control)
{
    try {
        return control.HasChanged();
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// Saves the pane's database, blocking; false when it fails or the control refuses the call.
inline bool SaveQuietly(qx::shell::CActiveDatabaseControl& control)
{
    try {
        return control.SaveDatabase(true);
    } catch (const qx::DispatchException&) {
        return false;
    }
}

}  // namespace qx::filemanager

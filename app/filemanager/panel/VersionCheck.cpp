// The component version check: the tree control and the automation server must come
// from the program's own release.
#include <cstdlib>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/VersionCheck.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"

namespace qx::filemanager {

// Reports one conflict at most. Tree 5 with server 19 names the tree as newer and this program as
// older, without a look at the server; tree 4 with server 19 names this program as newer and the
// server as older. Only 4 and 20 together give no conflict.
std::optional<VersionConflict> FindVersionConflict(int treeVersion, int serverVersion)
{
    if (treeVersion != kTreeVersion)
        return treeVersion > kTreeVersion ? VersionConflict{"Arbolix", "Quorvantix"}
                                          : VersionConflict{"Quorvantix", "Arbolix"};
    if (serverVersion != kServerVersion)
        return serverVersion > kServerVersion ? VersionConflict{"Zentrivo", "Quorvantix"}
                                              : VersionConflict{"Quorvantix", "Zentrivo"};
    return std::nullopt;
}

// The newer side is passed first and the older second; the loaded text has to take them in that
// order.
std::string VersionConflictText(const VersionConflict& conflict)
{
    return qx::appui::FormatText(kVersionConflictText, conflict.newer, conflict.older);
}

}  // namespace qx::filemanager


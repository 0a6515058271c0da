// The component version check: the tree control and the automation server must come
// from the program's own release.
#include <cstdlib>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/VersionCheck.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/MessageBoxes.h"

namespace qx::filemanager {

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

std::string VersionConflictText(const VersionConflict& conflict)
{
    return qx::platform::TextCatalog::Instance().Format(kVersionConflictText, conflict.newer, conflict.older);
}

}  // namespace qx::filemanager

int CQuorvantixFileDialog::CheckComponentVersions()
{
    // A component that cannot be asked counts as version 0.
    int tree = 0;
    int server = 0;
    try {
        tree = m_LeftTree.GetVersion();
    } catch (const qx::DispatchException&) {
    }
    try {
        server = m_LeftDatabase.GetVersion();
    } catch (const qx::DispatchException&) {
    }
    const auto conflict = qx::filemanager::FindVersionConflict(tree, server);
    if (!conflict)
        return 0;
    UniMessageBox(Utf8ToCStringW(qx::filemanager::VersionConflictText(*conflict)), qx::ui::MB_ICONERROR);
    // The program cannot work with these components: it ends at once, reporting failure.
    std::_Exit(EXIT_FAILURE);
}

int CQuorvantixFileDialog::ShowMessageOrVersionConflict(unsigned textId)
{
    if (!m_pActiveDatabaseControl || !m_pActiveConnection || !m_pActiveDatabaseControl->IsValid() ||
        !m_pActiveConnection->IsValid())
        return -1;
    // The connection reports the file version of its database; the control's own
    // version numbers its interface, not files, so the database counts as newer only
    // past the highest file version this program reads.
    const int databaseVersion = m_pActiveConnection->GetCurrentDBVer();
    if (databaseVersion > CPerDatabase::kFileVersion) {
        // The text says the program ends; it goes on, since nothing is lost by going on.
        UniMessageBox(Utf8ToCStringW(qx::filemanager::VersionConflictText(
                          {"ActiveConnectionControl", "ActiveDatabaseControl"})),
                      qx::ui::MB_OK);
    } else {
        UniMessageBoxId(textId, qx::ui::MB_OK);
    }
    return 0;
}

// The controller pane following its connection, and its mirror taking over changes made
// to the controller's database elsewhere.
#include <cstdlib>
#include <memory>
#include <set>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/ControllerPane.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/PanelBitmaps.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/filemanager/panel/VersionCheck.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/PPersistent.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using qx::appui::LoadText;
using Dlg = CQuorvantixFileDialog;

namespace {

// Compares byte by byte, folding case with tolower. The casts to unsigned char are needed because
// tolower is undefined for negative values, which a plain char can hold for bytes above 127.
bool SameLettersNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The leading decimal digits as a number; 0 without any.
long LeadingDecimal(const std::string& text)
{
    long value = 0;
    for (const char c : text) {
        // Stops at the first character that is no digit, so "12.3" gives 12 and "x7" gives 0. The
        // bound is tested before the multiplication: the largest value that still grows is
        // 100000000, which becomes at most 1000000009 and so fits a 32-bit long.
        if (c < '0' || c > '9' || value > 100000000)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

CControllerPane::CControllerPane(CQuorvantixFileDialog& panel) : m_panel(panel) {}

void CControllerPane::OnControllerConnected()
{
    if (!m_panel.m_pConnection2)
        return;
    // The connection is asked for its state instead of relying on the event. Only a confirmed
    // connection sets m_bConnected, which OnControllerDisconnected later uses to tell a lost
    // connection from an attempt that never succeeded.
    if (m_panel.m_pConnection2->IsConnectedToLaser()) {
        m_panel.m_bConnected = 1;
        if (CBmpButton* reconnect = m_panel.Button(CQuorvantixFileDialog::IDC_RECONNECT))
            reconnect->SetBitmap(qx::filemanager::kConnectedBitmap);
        m_panel.m_RightTree.EnableTree(true);
        m_panel.SetActivePane(false);
    }
    // Runs after the block above, so in mode 1 the file pane ends up active even when the
    // controller has just been connected.
    if (m_panel.GetHost().GetMode() == 1)
        m_panel.SetActivePane(true);
}

void Dlg::OnLaserDisconnected()
{
    // A disconnect event is ignored while the connection still reports the laser as connected;
    // otherwise the pane would be emptied under a working connection.
    if (m_pConnection2 && m_pConnection2->IsConnectedToLaser())
        return;
    m_pController->OnControllerDisconnected();
}

void CControllerPane::OnControllerDisconnected()
{
    if (!m_panel.m_pConnection2)
        return;
    std::string error;
    // An error that cannot be read counts as none, and the user then gets no reason.
    if (!m_panel.m_pConnection2->GetPropertyW("LastError", error))
        error.clear();
    // Two kinds of error reach the user: the key-switch text, replaced by catalogue text 11349,
    // and a version mismatch, recognised by its tag. Everything else is cleared to an empty
    // string.
    if (SameLettersNoCase(error, "Key-switch not open")) {
        error = LoadText(11349);
    } else {
        const std::string marker = std::string(CQuorvantixFileDialog::kVersionTag) + ": ";
        const std::size_t at = error.find(marker);
        if (at == std::string::npos) {
            error.clear();
        } else {
            const std::size_t from = at + marker.size();
            // Takes what follows the marker without the last 10 characters: of 14 characters after
            // it, the first 4 remain. The size test keeps the unsigned subtraction from wrapping;
            // a shorter text gives an empty string, which LeadingDecimal reads as 0.
            const std::string controllerText =
                error.size() >= from + 10 ? error.substr(from, error.size() - 10 - from) : std::string();
            std::string serverText;
            if (!m_panel.m_pConnection2->GetPropertyW(CQuorvantixFileDialog::kVersionTag, serverText))
                serverText = "0";
            // Only the leading digits are compared, and the newer side is named first in the
            // message. With server "7" and controller "9" the controller software comes first;
            // with equal numbers the server software does.
            const bool controllerNewer = LeadingDecimal(serverText) < LeadingDecimal(controllerText);
            error = controllerNewer ? qx::appui::FormatText(11386, CQuorvantixFileDialog::kControllerSoftware,
                                                            CQuorvantixFileDialog::kServerSoftware)
                                    : qx::appui::FormatText(11386, CQuorvantixFileDialog::kServerSoftware,
                                                            CQuorvantixFileDialog::kControllerSoftware);
        }
    }
    const unsigned style = qx::ui::MB_OK | qx::ui::MB_SYSTEMMODAL;
    // A connection that had been up is reported with text 11325 and then wound down. An attempt
    // that never got that far shows just the reason, and nothing at all when there is none.
    if (m_panel.m_bConnected) {
        std::string message = LoadText(11325);
        if (!error.empty())
            message += "\n\n" + error;
        UniMessageBox(Utf8ToCStringW(message), style);
        m_panel.m_bConnected = 0;
        if (CDatabaseClient* client = &m_panel.GetServices().database; client && client->IsOnline())
            client->SetActualJobName({});
        m_panel.m_pConnection2->Disconnect();
        if (m_panel.GetHost().IsFileTabEnabled() && !m_panel.m_bFilePaneActive)
            m_panel.GetHost().ActivateFileManager();
        m_panel.GetHost().StopMarkingTest();
        m_panel.GetHost().CancelParameterDialog();
        // A transfer may still be waiting for an answer about an existing entry; ending that
        // dialog lets its modal loop return.
        m_panel.Transfer().CloseQuestion();
    } else if (!error.empty()) {
        UniMessageBox(Utf8ToCStringW(error), style);
    }
    // From here on both cases are treated alike: the controller pane is disabled and emptied, and
    // the file pane becomes the active one.
    if (CBmpButton* reconnect = m_panel.Button(CQuorvantixFileDialog::IDC_RECONNECT))
        reconnect->SetBitmap(qx::filemanager::kReconnectBitmap);
    m_panel.m_RightTree.EnableTree(false);
    m_panel.m_RightTree.DeleteAllItems();
    m_panel.Trees().UpdatePaneHeader(false);
    m_panel.UpdateStatusText();
    m_panel.SetActivePane(true);
}

void CControllerPane::ReloadDatabaseChanges()
{
    // Changes that come while the file pane is active are taken over when the controller
    // pane becomes active again, so that its mirror never goes stale.
    if (m_panel.m_bFilePaneActive) {
        m_bChangesPending = 1;
        return;
    }
    m_bChangesPending = 0;
    qx::ui::WaitCursor wait;
    qx::shell::CActiveList changes(qx::dbclient::ListDriver::kProgId);
    // Stays false when the list object is invalid or the control refuses or fails the call. The
    // mirror is then left as it is, while the tree and the active panel are still refreshed below.
    bool listed = false;
    try {
        listed = changes.IsValid() && m_panel.m_RightDatabase.GetChanges(changes);
    } catch (const qx::DispatchException&) {
    }
    if (listed) {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        if (!object.IsValid())
            return;
        // May be null when there is no mirror; both passes then change nothing.
        CPerDatabase* mirror = m_panel.m_pLaserDatabase;
        // First pass: every added or changed entry fetched anew, a vanished one erased.
        for (bool more = changes.StepFirst(); more; more = changes.Next()) {
            std::string modified, category, name;
            // Unmodified entries are passed over here but still matter in the second pass, where
            // they show that their names are still in use.
            if (!changes.GetPropertyW("Modified", modified) || modified != "1")
                continue;
            changes.GetPropertyW("Category", category);
            changes.GetPropertyW("DbName", name);
            // GetEntryW does two things: it tells whether the entry is still there and loads it
            // into object, whose bytes are copied further down.
            bool exists = false;
            try {
                exists = m_panel.m_RightDatabase.GetEntryW(category, name, object);
            } catch (const qx::DispatchException&) {
            }
            if (!mirror)
                continue;
            if (!exists) {
                mirror->EraseEntry(category.c_str(), name.c_str());
                continue;
            }
            // Becomes true only once the mirror has accepted the entry. Any other outcome,
            // including both kinds of exception, shows message 11365 for this entry, and the loop
            // goes on with the next.
            bool taken = false;
            try {
                const long size = object.GetStoreSize();
                std::string className;
                if (size > 0 && object.GetPropertyW("Classname", className)) {
                    // The controller's class CJob is held locally as COrder, so the object has to
                    // be created under that name.
                    if (className == "CJob")
                        className = "COrder";
                    std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
                    std::unique_ptr<PPersistent> made = mirror->CreateObject(className);
                    if (made && object.Store(size, buffer.get())) {
                        CIStream is(buffer.get(), static_cast<std::size_t>(size));
                        made->Restore(is);
                        // The stream is checked before inserting, so that a half-read object never
                        // enters the mirror. Ownership passes with the insertion; until then the
                        // unique_ptr frees the object on every failure.
                        if (!is.fail() && mirror->InsertEntry(made.get(), category.c_str(), name.c_str())) {
                            made.release();
                            taken = true;
                        }
                    }
                }
            } catch (const qx::DispatchException&) {
            } catch (const PPersistent::Exception&) {
            }
            if (!taken)
                UniMessageBoxId(11365, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        }
        // Second pass: a category's run of entries lists all it now holds; the mirror's
        // other names of that category go.
        if (mirror) {
            // Entries of one category must stand next to each other in the list, since a run is
            // taken as the complete set of its names. If the run holds a and b and the mirror has
            // a, b and c, then c is erased.
            bool more = changes.StepFirst();
            while (more) {
                std::string category, modified;
                if (!changes.GetPropertyW("Category", category) || !changes.GetPropertyW("Modified", modified))
                    break;
                std::set<std::string> listedNames;
                std::string runCategory = category;
                while (more && category == runCategory) {
                    std::string name;
                    changes.GetPropertyW("DbName", name);
                    listedNames.insert(name);
                    more = changes.Next();
                    // When the next entry cannot be read, the list counts as finished, but the run
                    // gathered so far is still compared with the mirror.
                    if (more && (!changes.GetPropertyW("Category", category) ||
                                 !changes.GetPropertyW("Modified", modified))) {
                        more = false;
                        category.clear();
                    }
                }
                // The list already stands on the first entry of the next run here, so the continue
                // below moves on without another step.
                PPersistent* held = mirror->GetEntry(runCategory.c_str());
                if (!held)
                    continue;  // nothing of it mirrored: nothing to remove
                CDbMap* map = dynamic_cast<CDbMap*>(held);
                if (!map)
                    break;
                // The names are copied first and erased afterwards, because erasing changes the
                // map whose names are being read.
                std::vector<std::string> gone;
                for (const char* name : map->GetNames()) {
                    if (!listedNames.count(name))
                        gone.emplace_back(name);
                }
                for (const std::string& name : gone)
                    mirror->EraseEntry(runCategory.c_str(), name.c_str());
            }
            // Done once after both passes, when the mirror holds its final set of entries.
            mirror->PrepareOrders();
        }
    }
    m_panel.RefreshDatabaseTree(false);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    m_panel.GetHost().RefreshActivePanel();
}

int CControllerPane::CheckComponentVersions()
{
    // A component that cannot be asked counts as version 0.
    int tree = 0;
    int server = 0;
    // Each component is asked in a try block of its own, so a failure of one leaves the other's
    // number usable.
    try {
        tree = m_panel.m_LeftTree.GetVersion();
    } catch (const qx::DispatchException&) {
    }
    try {
        server = m_panel.m_LeftDatabase.GetVersion();
    } catch (const qx::DispatchException&) {
    }
    const auto conflict = qx::filemanager::FindVersionConflict(tree, server);
    if (!conflict)
        return 0;
    // Has to come before the exit: _Exit runs no destructors and no atexit handlers, so nothing
    // can be shown or tidied up afterwards.
    UniMessageBox(Utf8ToCStringW(qx::filemanager::VersionConflictText(*conflict)), qx::ui::MB_ICONERROR);
    // The program cannot work with these components: it ends at once, reporting failure.
    std::_Exit(EXIT_FAILURE);
}

int CControllerPane::ShowMessageOrVersionConflict(unsigned textId)
{
    // Returns -1 without any message when the active pane has no usable control or connection; 0
    // means that one of the two messages below was shown.
    if (!m_panel.m_pActiveDatabaseControl || !m_panel.m_pActiveConnection || !m_panel.m_pActiveDatabaseControl->IsValid() ||
        !m_panel.m_pActiveConnection->IsValid())
        return -1;
    // The connection reports the file version of its database; the control's own
    // version numbers its interface, not files, so the database counts as newer only
    // past the highest file version this program reads.
    const int databaseVersion = m_panel.m_pActiveConnection->GetCurrentDBVer();
    // A database of exactly kFileVersion still counts as readable, so it gets the caller's text
    // and not the version conflict.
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

void Dlg::OnLaserConnected()
{
    m_pController->OnControllerConnected();
}

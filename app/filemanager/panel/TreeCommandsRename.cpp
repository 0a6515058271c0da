// Renaming the selected entry and duplicating the selected entries within the active
// pane's database.
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/EntryNames.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/RemoteRequests.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/remote/CQuorvantixCommands.h"
#include "app/shell/CPromptDialog.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/COrderMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;
using qx::appui::LoadText;

namespace {

void ShowRenameRefusal(int id, const std::string& value, unsigned style)
{
    UniMessageBox(Utf8ToCStringW(qx::filemanager::FormatLoadedText(id, {value})), style);
}

}  // namespace

// Asks for the new name, leaves the checks and the renaming to RenameEntryNamed and turns its code
// into a message. On success only the text of the selected item changes; the tree is not rebuilt.
void CTreeCommands::RenameSelectedEntry()
{
    if (!m_panel.m_pActiveTree)
        return;
    std::string category, name, count;
    m_panel.Trees().GetSelectedEntryEx(category, name, count);
    if (category.empty() || name.empty())
        return;
    // The type is looked up with the name as the tree gives it, so the suffix may come off only
    // afterwards.
    const std::uint16_t type = m_panel.m_pActiveTree->GetSubItemType(LoadText(qx::filemanager::kCaptionTemplates), name);
    if (type >= 6 && type <= 8)
        StripParenthesisSuffix(name);
    CPromptDialog prompt(Utf8ToCStringW(LoadText(11318)), name, &m_panel);
    if (prompt.DoModal() != qx::ui::IDOK)
        return;
    const std::string newName = prompt.GetValue();
    if (newName == name)
        return;
    qx::ui::WaitCursor wait;
    const unsigned ok = qx::ui::MB_OK;
    switch (RenameEntryNamed(category, name, newName)) {
    case 0:
        break;
    case CQuorvantixCommands::qxcCantDeleteDefaultConfiguration:
        return ShowRenameRefusal(11157, name, ok);
    case CQuorvantixCommands::qxcCantDeleteDefaultParameterSetError:
        return ShowRenameRefusal(11159, name, ok);
    case CQuorvantixCommands::qxcCantDeleteDefaultFontError:
        return ShowRenameRefusal(11155, name, ok);
    case CQuorvantixCommands::qxcCantDeleteActualTemplate:
        return void(UniMessageBoxId(11363, ok | qx::ui::MB_ICONEXCLAMATION));
    case CQuorvantixCommands::qxcInvalidName:
        return void(UniMessageBoxId(11360, ok | qx::ui::MB_ICONEXCLAMATION | qx::ui::MB_SYSTEMMODAL));
    case CQuorvantixCommands::qxcTemplateInUseError:
    case CQuorvantixCommands::qxcFontInUse:
    case CQuorvantixCommands::qxcLogoInUse:
    case CQuorvantixCommands::qxcParameterSetInUseError:
    case CQuorvantixCommands::qxcConfigurationInUse:
        return void(UniMessageBoxId(11364, ok));
    case CQuorvantixCommands::qxcObjectExistsError:
        return ShowRenameRefusal(11356, newName, ok);
    default:
        return void(UniMessageBoxId(11359, ok));
    }
    std::string text = newName;
    // Fonts are shown with a number in parentheses, so it is put back: Arial with count 3 becomes
    // "Arial (3)". atoi turns an empty or non-numeric count into 0.
    if (category == "Font")
        text += " (" + std::to_string(std::atoi(count.c_str())) + ")";
    m_panel.m_pActiveTree->SetSelectedItemText(text);
    m_panel.AutoSave(true);
}

// Returns 0 on success, otherwise one of the command codes. The refusals come first: a default
// entry, then the actual job, then a new name that is not allowed. After the rename come the
// places that hold the name outside the entry itself: the actual job name, the offline file, the
// job list and the OrderMap entry.
int CTreeCommands::RenameEntryNamed(const std::string& treeCategory, const std::string& name, const std::string& newName)
{
    using Codes = CQuorvantixCommands;
    // The database calls below take the tree's "Job" as "Order"; treeCategory stays unchanged for
    // choosing the error code.
    const std::string category = treeCategory == "Job" ? "Order" : treeCategory;
    if (category == "Product" && CDatabaseClient::IsChosenDefault("Product", name))
        return Codes::qxcCantDeleteDefaultConfiguration;
    if (category == "PSet" && CDatabaseClient::IsChosenDefault("PSet", name))
        return Codes::qxcCantDeleteDefaultParameterSetError;
    if (category == "Font" && CDatabaseClient::IsChosenDefault("Font", name))
        return Codes::qxcCantDeleteDefaultFontError;
    // Checked only while the file pane is not active. If the read throws before a value arrives,
    // actual stays empty, matches no entry name, and the rename goes on.
    if (category == "Order" && !m_panel.m_bFilePaneActive) {
        std::string actual;
        try {
            m_panel.m_LaserControl.GetPropertyW("ActualJob", actual);
        } catch (const qx::DispatchException&) {
        }
        if (actual == name)
            return Codes::qxcCantDeleteActualTemplate;
    }
    if (!qx::filemanager::IsAllowedEntryName(newName))
        return Codes::qxcInvalidName;
    CDatabaseClient* client = &m_panel.GetServices().database;
    if (!client)
        return Codes::qxcUndefinedError;
    // Preset so that an exception from RenameEntry ends in qxcUndefinedError below and not in a
    // success.
    int result = CDatabaseClient::kRenameFailed;
    try {
        result = client->RenameEntry(category, name, newName);
    } catch (const qx::DispatchException&) {
    }
    CPerDatabase* local = client->GetDatabase();
    if (result == CDatabaseClient::kRenameShared)
        return InUseCode(treeCategory);
    // One result covers two cases, and looking up the old name tells them apart: if it is still
    // there, the new name is taken to be the obstacle; if not, or without a local database, the
    // entry counts as not found.
    if (result == CDatabaseClient::kRenameBadName)
        return local && local->GetEntry(category.c_str(), name.c_str()) ? Codes::qxcObjectExistsError
                                                                         : NotFoundCode(treeCategory);
    if (result != CDatabaseClient::kRenameDone)
        return Codes::qxcUndefinedError;

    if (client->GetActualJobName() == name) {
        client->SetActualJobName(newName);
        qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 128);
    }
    if (m_panel.m_bFilePaneActive && (category == "Font" || category == "Logo") && local) {
        // The new file is written before the old one is deleted, and the old one stays if no entry
        // is found under the new name.
        if (PPersistent* renamed = local->GetEntry(category.c_str(), newName.c_str())) {
            m_panel.Transfer().WriteOfflineObjectFile(*renamed, category, newName);
            m_panel.Remote().DeleteOfflineFile(category, name);
        }
    }
    m_panel.GetHost().RefreshJobList();
    // The marking list names jobs only; other kinds leave it alone.
    if (category == "Order" && local) {
        // dynamic_cast also gives null for a missing entry or one of another type; the list is
        // then left alone.
        if (auto* list = dynamic_cast<COrderMap*>(local->GetEntry("Config", "OrderMap"))) {
            // Runs on after a match, so a job standing at several positions is renamed at each. A
            // position is first turned into an index, -1 is passed over, and the name is set by
            // index, not by position.
            for (int position = 0; position < list->GetJobCount(); ++position) {
                const std::int32_t index = list->GetIndexAt(position);
                if (index == -1)
                    continue;
                const char* job = list->GetJobName(index);
                if (job && name == job)
                    list->SetJobName(index, newName.c_str());
            }
        }
    }
    return 0;
}

// Takes "Job", "Order" and "Template" alike, so the tree's and the database's word for a job give
// the same code. A category not listed gets the general object code.
int CTreeCommands::NotFoundCode(const std::string& category)
{
    using Codes = CQuorvantixCommands;
    if (category == "Job" || category == "Order" || category == "Template")
        return Codes::qxcTemplateNotFound;
    if (category == "Logo")
        return Codes::qxcLogoNotFound;
    if (category == "Font")
        return Codes::qxcFontNotFound;
    if (category == "PSet")
        return Codes::qxcParameterSetNotFound;
    if (category == "Product")
        return Codes::qxcConfigurationNotFound;
    return Codes::qxcObjectNotFoundError;
}

// Has no row for jobs: "Job" falls through to the template code, as does any other category not
// listed.
int CTreeCommands::InUseCode(const std::string& category)
{
    using Codes = CQuorvantixCommands;
    if (category == "Font")
        return Codes::qxcFontInUse;
    if (category == "Logo")
        return Codes::qxcLogoInUse;
    if (category == "PSet")
        return Codes::qxcParameterSetInUseError;
    if (category == "Product")
        return Codes::qxcConfigurationInUse;
    return Codes::qxcTemplateInUseError;
}

// Works off the selection text taken at the start: each ParseSelectedItem call removes the front
// pair until none is left. The tree is refreshed once after the loop, not per entry.
void CTreeCommands::DuplicateSelectedEntries()
{
    m_panel.Transfer().m_bOverwriteAll = m_panel.Transfer().m_bSkipAll = 0;
    if (!m_panel.m_pActiveTree)
        return;
    std::string selection = m_panel.m_pActiveTree->GetSelectedItemsArrayW();
    qx::ui::WaitCursor wait;
    qx::shell::CActiveDatabaseControl* control = m_panel.m_pActiveDatabaseControl;
    if (!control)
        return;
    std::string category, name;
    while (qx::filemanager::ParseSelectedItem(selection, category, name)) {
        if (category.empty() && name.empty())
            continue;
        // DuplicateEntry shows a dialog, during which the active pane may change. The remaining
        // names belong to the first pane's database, so the loop stops.
        if (m_panel.m_pActiveDatabaseControl != control)
            break;
        DuplicateEntry(category, name, *control);
        m_panel.RememberExpandedGroup(category);
        if (m_panel.m_bFilePaneActive && category == "Job")
            qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 4);
    }
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    m_panel.AutoSave(true);
}

// A job is copied as two entries, job and template, other kinds as one. A cancelled prompt or a
// refused name ends this entry only; the caller goes on with the next.
void CTreeCommands::DuplicateEntry(const std::string& category, std::string name, qx::shell::CActiveDatabaseControl& control)
{
    std::string newName = LoadText(11379) + name;
    CPromptDialog prompt(Utf8ToCStringW(LoadText(11318)), newName, &m_panel);
    if (prompt.DoModal() != qx::ui::IDOK)
        return;
    newName = prompt.GetValue();
    if (!qx::filemanager::IsAllowedEntryName(newName)) {
        UniMessageBoxId(11360, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION | qx::ui::MB_SYSTEMMODAL);
        return;
    }
    // Reset for each entry, so that an answer meant for all parts of one duplicate does not carry
    // over to the next.
    m_panel.Transfer().m_bOverwriteAll = m_panel.Transfer().m_bSkipAll = m_panel.Transfer().m_bTransferCancelled = 0;
    try {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        if (!object.IsValid())
            return;
        if (category != "Job") {
            if (control.GetEntryW(category, name, object))
                m_panel.Transfer().CopySingleEntry(category, name, newName, control, control, true);
            return;
        }
        if (m_panel.m_pActiveTree) {
            const std::uint16_t type =
                m_panel.m_pActiveTree->GetSubItemType(LoadText(qx::filemanager::kCaptionTemplates), name);
            if (type >= 6 && type <= 8)
                StripParenthesisSuffix(name);
        }
        if (!control.GetEntryW("Job", name, object))
            return;
        // The copy draws a copy of the job's own template, whatever that one is named.
        std::string templateName;
        object.GetPropertyW("Template", templateName);
        // Without a Template value the template is taken to bear the job's own name.
        if (templateName.empty())
            templateName = name;
        std::string jobName = newName;
        // Job A with template T duplicated as B gives a job B and, copied from T, a template B.
        // The template follows only if the job was copied, so a failed job copy leaves no stray
        // template.
        if (m_panel.Transfer().CopySingleEntry("Job", name, jobName, control, control, true))
            m_panel.Transfer().CopySingleEntry("Template", templateName, jobName, control, control, true);
    } catch (const qx::DispatchException&) {
    }
}

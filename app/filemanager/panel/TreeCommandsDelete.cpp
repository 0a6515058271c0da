// Deleting the selected entries of the active pane: used entries and the last default of a
// kind stay, a deleted default hands over to the next entry of its group, what deleted jobs
// leave unused is offered, and what could not go is listed at the end.
#include <algorithm>
#include <cctype>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/RemoteRequests.h"
#include "app/filemanager/panel/TreeCommands.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/UiHooks.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileActionDialog.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;
using qx::appui::LoadText;

namespace {

// Compares byte by byte without regard to case, so "Arial" and "ARIAL" are one entry; strings of
// different length never match.
bool SameEntryText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast is needed because std::tolower is undefined for negative values other than EOF,
        // which the bytes of a UTF-8 umlaut would be where char is signed.
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// The operation ends at once (a server object could not be made or a control refused a call).
struct DeletionAbandoned {};

// Throws instead of returning 0 when the list object cannot be made, because the callers read a
// low count as leave to delete or offer the entry.
int CountEntryUsers(qx::shell::CActiveDatabaseControl& control, const std::string& category, const std::string& name)
{
    qx::shell::CActiveList users(qx::dbclient::ListDriver::kProgId);
    if (!users.IsValid())
        throw DeletionAbandoned{};
    control.GetObjectsDependOnW(category, name, users);
    return users.GetCount();
}

}  // namespace

bool CTreeCommands::ListsContainEntry(const EntryLists& lists, const std::string& category, const std::string& name)
{
    for (std::size_t i = 0; i < lists.categories.size() && i < lists.names.size(); ++i) {
        if (SameEntryText(lists.categories[i], category) && SameEntryText(lists.names[i], name))
            return true;
    }
    return false;
}

// Takes a group caption as well as a category, since CategoryFromCaption passes other text
// through. A pair already present is not added again, and both lists grow together so that one
// index names one entry.
void CTreeCommands::AddEntryToLists(EntryLists& lists, const std::string& caption, const std::string& name)
{
    const std::string category = qx::filemanager::CategoryFromCaption(caption);
    if (ListsContainEntry(lists, category, name))
        return;
    lists.categories.push_back(category);
    lists.names.push_back(name);
}

// Appends in tree order without clearing names first; that order later decides which entry takes
// over as default.
void CTreeCommands::CollectGroupEntries(const std::string& caption, std::vector<std::string>& names)
{
    if (!m_panel.m_pActiveTree)
        return;
    for (long i = 0;; ++i) {
        // The first empty text ends the walk. Item and parent both lose their suffix, so that they
        // compare with the bare caption and with the names in the selection.
        std::string text = m_panel.m_pActiveTree->GetItemTextW(i);
        StripParenthesisSuffix(text);
        if (text.empty())
            break;
        std::string parent = m_panel.m_pActiveTree->GetParentItemTextAtW(i);
        StripParenthesisSuffix(parent);
        if (parent == caption)
            names.push_back(text);
    }
}

// Works in rounds of two passes. The first refuses entries and moves defaults, the second erases
// and collects in unused what deleted jobs leave behind. What the user picks from that offer
// becomes the next round's remove list. Only DeleteJobOffering fills unused, so a round that
// deletes no job is the last one. Refusals gather across the rounds and are shown once.
void CTreeCommands::DeleteSelectedEntries()
{
    if (!m_panel.m_pActiveTree || !m_panel.m_pActiveDatabaseControl)
        return;
    const int level = qx::appui::GetAccessRights(m_panel.GetServices().uiHooks).GetLevel();
    qx::ui::WaitCursor wait;
    EntryLists remove, refused, unused;
    m_panel.Trees().CollectSelectedEntries(remove.categories, remove.names, m_panel.m_pActiveTree->GetSelectedItemsArrayW());
    if (UniMessageBoxId(11369, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return;
    m_panel.RememberExpandedGroup({});
    std::vector<std::string> fonts, parameterSets, products;
    // The three lists are read once and serve all rounds. handOver takes names out of them, so a
    // later hand-over cannot pick an entry already dealt with.
    CollectGroupEntries(LoadText(qx::filemanager::kCaptionFonts), fonts);
    CollectGroupEntries(LoadText(qx::filemanager::kCaptionParameters), parameterSets);
    CollectGroupEntries(LoadText(qx::filemanager::kCaptionProducts), products);
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* local = client ? client->GetDatabase() : nullptr;
    qx::shell::CActiveDatabaseControl& control = *m_panel.m_pActiveDatabaseControl;

    // A default being deleted hands over to the next name of its group; the last one stays.
    auto handOver = [&](std::size_t i, std::vector<std::string>& group, const std::string& defaultName) {
        const std::string& name = remove.names[i];
        const auto found = std::find(group.begin(), group.end(), name);
        // Example with fonts A, B, C all selected and A the default: B becomes the default and A
        // leaves the group, B then hands over to C, and C, now alone, is refused and stays. This
        // relies on the caller reading the default anew for each entry.
        if (name == defaultName) {
            if (group.size() <= 1) {
                // name refers into remove, so the refusal has to be recorded before the slot is
                // cleared.
                AddEntryToLists(refused, remove.categories[i], name);
                // The slot is emptied, not removed, to keep the indices of the other entries
                // steady; both passes skip a pair of empty strings.
                remove.categories[i].clear();
                remove.names[i].clear();
                return;
            }
            // A default missing from the group counts as standing last, so the wrap picks index 0.
            // With three names and the default at index 2, 3 < 3 fails and index 0 takes over;
            // from index 0 it would be index 1.
            std::size_t f = found == group.end() ? group.size() - 1 : static_cast<std::size_t>(found - group.begin());
            const std::size_t next = f + 1 < group.size() ? f + 1 : 0;
            // next was computed with the old default still in the group, so the erase has to come
            // after this call.
            m_panel.GetServices().database.SetDefault(remove.categories[i], group[next], true);
            if (found != group.end())
                group.erase(found);
        } else if (found != group.end()) {
            group.erase(found);
        }
    };

    try {
        for (;;) {
            // First pass: checks and hand-overs; nothing is erased.
            for (std::size_t i = 0; i < remove.names.size(); ++i) {
                const std::string c = remove.categories[i], n = remove.names[i];
                if (c.empty() && n.empty())
                    continue;
                // Counted while the jobs of this round still exist. Jobs themselves are left to
                // the second pass, which checks them right before deleting.
                if (c != "Job" && CountEntryUsers(control, c, n) > 1) {
                    AddEntryToLists(refused, c, n);
                    remove.categories[i].clear();
                    remove.names[i].clear();
                    continue;
                }
                if (c == "Font") {
                    handOver(i, fonts, CDatabaseClient::GetDefaultFontName());
                } else if (c == "Product" || c == "PSet") {
                    // At level 1 a single product or parameter set ends the whole command, not
                    // just this entry; no entry of this round has been erased yet.
                    if (level == 1) {
                        UniMessageBoxId(11401, qx::ui::MB_OK);
                        return;
                    }
                    if (c == "Product")
                        handOver(i, products, CDatabaseClient::GetDefaultConfigName());
                    else
                        handOver(i, parameterSets, CDatabaseClient::GetDefaultParameterSetName());
                }
            }
            // Second pass: erasing.
            for (std::size_t i = 0; i < remove.names.size(); ++i) {
                const std::string c = remove.categories[i], n = remove.names[i];
                if (c.empty() && n.empty())
                    continue;
                // Counted again, since jobs erased earlier in this pass can have changed the
                // number; for jobs it is the first check.
                if (CountEntryUsers(control, c, n) >= 2) {
                    AddEntryToLists(refused, c, n);
                } else if (c != "Job") {
                    if (control.EraseEntryW(c, n)) {
                        if (local)
                            local->EraseEntry(c.c_str(), n.c_str(), true);
                        if (m_panel.m_bFilePaneActive && (c == "Logo" || c == "Font"))
                            m_panel.Remote().DeleteOfflineFile(c, n);
                    } else {
                        AddEntryToLists(refused, c, n);
                    }
                } else {
                    DeleteJobOffering(n, remove, unused);
                }
                (m_panel.m_bFilePaneActive ? m_panel.m_strFileTemplate : m_panel.m_strLaserTemplate).clear();
                qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
            }
            m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
            m_panel.UpdateStatusText();
            if (unused.names.empty())
                break;
            CQuorvantixFileActionDialog offer(&m_panel);
            offer.SetMode(CQuorvantixFileActionDialog::kModeUnused);
            offer.SetItems(unused.categories, unused.names);
            if (offer.DoModal() != qx::ui::IDOK)
                break;
            EntryLists chosen;
            offer.GetItems(chosen.categories, chosen.names);
            bool any = false;
            for (std::size_t i = 0; i < chosen.names.size(); ++i)
                any = any || (!chosen.categories[i].empty() && !chosen.names[i].empty());
            if (!any)
                break;
            remove = std::move(chosen);
            unused = {};
        }
    } catch (const DeletionAbandoned&) {
        return;
    } catch (const qx::DispatchException&) {
        return;
    }
    m_panel.m_bSaveNeeded = 1;
    if (!refused.names.empty()) {
        CQuorvantixFileActionDialog list(&m_panel);
        list.SetMode(CQuorvantixFileActionDialog::kModeCannotDelete);
        list.SetItems(refused.categories, refused.names);
        list.DoModal();
    }
    m_panel.AutoSave(false);
}

// The order matters: what the job needs is read while the job still exists, then the job is
// deleted, and only then are the needed objects counted.
void CTreeCommands::DeleteJobOffering(const std::string& name, const EntryLists& remove, EntryLists& unused)
{
    qx::shell::CActiveDatabaseControl& control = *m_panel.m_pActiveDatabaseControl;
    qx::shell::CActiveList needed(qx::dbclient::ListDriver::kProgId);
    if (!needed.IsValid())
        throw DeletionAbandoned{};
    control.GetNeededObjectsW("Template", name, needed);
    qx::shell::CActiveDbObject job(qx::dbclient::DbObjectDriver::kProgId);
    if (!job.IsValid())
        throw DeletionAbandoned{};
    control.GetEntryW("Job", name, job);
    // A set or product configuration only this job uses is offered once the job is gone.
    const std::pair<const char*, std::string> owned[] = {
        {"Parameter", "PSet"},
        {"Config", "Product"},
    };
    for (const auto& [property, category] : owned) {
        std::string value;
        job.GetPropertyW(property, value);
        if (value.empty())
            continue;
        const std::string defaultName = category == "PSet" ? CDatabaseClient::GetDefaultParameterSetName()
                                                            : CDatabaseClient::GetDefaultConfigName();
        // The job still exists here, so the limit is 2 where the loop after the deletion uses 1: a
        // count of 2 is offered, 3 is not. Entries already in remove are not offered a second
        // time.
        if (CountEntryUsers(control, category, value) <= 2 && value != defaultName &&
            !ListsContainEntry(remove, category, value))
            AddEntryToLists(unused, category, value);
    }
    if (!m_panel.Remote().DeleteTemplateJob("Job", name))
        return;
    const std::string defaultFont = CDatabaseClient::GetDefaultFontName();
    for (bool more = needed.StepFirst(); more; more = needed.Next()) {
        std::string category, entry;
        needed.GetPropertyW("category", category);
        needed.GetPropertyW("name", entry);
        if (category == "Template" || entry.empty())
            continue;
        // Counted after the deletion, hence the limit of 1. The default font is not offered even
        // when nothing uses it.
        if (CountEntryUsers(control, category, entry) <= 1 && !(category == "Font" && entry == defaultFont) &&
            !ListsContainEntry(remove, category, entry))
            AddEntryToLists(unused, category, entry);
    }
}

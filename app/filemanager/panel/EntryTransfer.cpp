// Copying entries between the panes (and within one database): a job travels with
// everything it needs, existing entries are asked about, the target pane's local copy and
// the own files of fonts and logos follow.
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/EntryNames.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/shell/CPromptDialog.h"
#include "app/shell/CQuorvantixOleDataSource.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/CQuorvantixFileActionDialog.h"
#include "app/ui/dbclient/CQuorvantixFileTransferDialog.h"
#include "core/orders/COrder.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Guid.h"
#include "core/persist/OwnFiles.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "core/templatetext/CFixParser.h"
#include "core/templatetext/CTemplate.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;
using qx::appui::LoadText;
using DbControl = qx::shell::CActiveDatabaseControl;
using TransferDlg = CQuorvantixFileTransferDialog;

namespace {

std::string HandledKey(const std::string& category, const std::string& name)
{
    // The quotes delimit the key, so that a search for "Font:A" does not match inside "Font:AB" in
    // the list of handled entries.
    return "\"" + category + ":" + name + "\"";
}

// The caption of a kind of entry in the question.
std::string KindCaption(const std::string& category)
{
    // Jobs and templates share one caption, as they share one preset answer in PresetAnswerIndex.
    if (category == "Job" || category == "Template")
        return LoadText(16198);
    if (category == "Font")
        return LoadText(16042);
    if (category == "Logo")
        return LoadText(16041);
    if (category == "Product")
        return LoadText(16044);
    if (category == "PSet")
        return LoadText(16040);
    return category;
}

std::u16string QuestionText(const std::string& category, const std::string& name)
{
    return Utf8ToCStringW(qx::filemanager::FormatLoadedText(11372, {KindCaption(category), name}));
}

bool IsAskedCategory(const std::string& category)
{
    // Templates are missing on purpose of the check in CopySingleEntry: an existing template
    // raises no question there.
    return category == "Job" || category == "Font" || category == "Logo" || category == "Product" ||
           category == "PSet";
}

template <class Call>
auto TransferQuietly(Call call) -> decltype(call())
{
    // A refused call turns into the default value of its result, false for a test and 0 for a
    // number, so the callers can use it inside a condition without a try block of their own.
    try {
        return call();
    } catch (const qx::DispatchException&) {
        return {};
    }
}

}  // namespace

CEntryTransfer::CEntryTransfer(CQuorvantixFileDialog& panel) : m_panel(panel) {}

CEntryTransfer::~CEntryTransfer() = default;

void CEntryTransfer::ResetTransferFlags()
{
    // Has to precede a copy that is started outside TransferSelectedEntries: a leftover cancel
    // flag would make CopyEntryWithDependencies return at once, and a leftover skip flag would
    // leave out existing entries.
    m_bOverwriteAll = m_bSkipAll = m_bTransferCancelled = 0;
}

void CEntryTransfer::CloseQuestion()
{
    // The dialog exists only while AskTransferQuestion waits for it, so at any other time this
    // does nothing.
    if (m_pTransferDialog && m_pTransferDialog->isVisible())
        m_pTransferDialog->EndDialog(2);
}

int CEntryTransfer::PresetAnswerIndex(const std::string& category)
{
    // The result indexes m_nTransferAnswer. Callers must test for -1, the result for a category
    // without a preset, before they use it.
    if (category == "Job" || category == "Template")
        return 0;
    if (category == "PSet")
        return 1;
    if (category == "Product")
        return 2;
    if (category == "Font")
        return 3;
    if (category == "Logo")
        return 4;
    return -1;
}

bool CEntryTransfer::IsHandled(const std::string& category, const std::string& name) const
{
    return m_strHandledEntries.find(HandledKey(category, name)) != std::string::npos;
}

void CEntryTransfer::MarkHandled(const std::string& category, const std::string& name)
{
    m_strHandledEntries += HandledKey(category, name) + ",";
}

bool CEntryTransfer::AskNewName(std::string& name)
{
    // Asks until the name is acceptable or the prompt is cancelled. The caller's name is changed
    // only on success; after a refused entry the prompt starts again from the old name.
    for (;;) {
        CPromptDialog prompt(Utf8ToCStringW(LoadText(11318)), name, &m_panel);
        if (prompt.DoModal() != qx::ui::IDOK)
            return false;
        const std::string entered = prompt.GetValue();
        // The unchanged name would run into the same conflict again, so the prompt simply comes
        // back.
        if (entered == name)
            continue;
        if (!qx::filemanager::IsAllowedEntryName(entered)) {
            UniMessageBoxId(11360, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION | qx::ui::MB_SYSTEMMODAL);
            continue;
        }
        name = entered;
        return true;
    }
}

int CEntryTransfer::AskTransferQuestion(const std::string& category, const std::string& name)
{
    // Held in a member and not on the stack, so that CloseQuestion can end it from outside while
    // DoModal is running, for example when the controller disconnects.
    m_pTransferDialog = std::make_unique<TransferDlg>(QuestionText(category, name), &m_panel);
    const int answer = m_pTransferDialog->DoModal();
    m_pTransferDialog.reset();
    return answer;
}

// --- the transfer --------------------------------------------------------------------------------------------------

void CEntryTransfer::OnTransfer()
{
    qx::ui::LongWork work(m_panel.m_bFilePaneActive ? "Kopiere zum Markiersystem ..." : "Kopiere in die PC-Datenbank ...",
                          qx::ui::LongWork::kAtOnce);
    if (!m_panel.m_pActiveTree)
        return;
    const std::string selection = m_panel.m_pActiveTree->GetSelectedItemsArrayW();
    if (selection.empty())
        return;
    // The list of handled entries spans the whole selection: a font needed by two selected jobs is
    // asked about for the first one only.
    m_strHandledEntries.clear();
    TransferSelectedEntries(selection);
    // The flag is read again here, after TransferSelectedEntries has called SetActivePane for the
    // target's side, so these calls concern the pane that received the entries.
    m_panel.ReloadPane(m_panel.m_bFilePaneActive != 0, false);
    m_panel.AutoSaveDatabase(m_panel.m_bFilePaneActive ? 1 : 0, false);
    // Cleared once more, because copies started elsewhere, such as a template export, do not clear
    // the list and would take these entries as handled.
    m_strHandledEntries.clear();
}

void CEntryTransfer::TransferSelectedEntries(std::string selection)
{
    if (!m_panel.m_pActiveTree || !m_panel.m_pActiveDatabaseControl)
        return;
    // While this is set, FetchEntryIntoLocalDatabase updates the local copy of the pane opposite
    // the active one. It must be cleared again before any copy that is not a transfer between
    // panes.
    m_bCopyToOtherPane = 1;
    qx::ui::WaitCursor wait;
    // The direction is fixed here once, because the active pane changes before the function ends.
    const bool sourceLeft = m_panel.m_bFilePaneActive != 0;
    DbControl& source = m_panel.GetDatabaseControl(sourceLeft);
    DbControl& target = m_panel.GetDatabaseControl(!sourceLeft);
    m_bOverwriteAll = m_bSkipAll = m_bTransferCancelled = 0;
    m_uncheckedCategories.clear();
    m_uncheckedNames.clear();
    const std::string templates = LoadText(qx::filemanager::kCaptionTemplates);
    std::string category, name;
    while (qx::filemanager::ParseSelectedItem(selection, category, name)) {
        if (category.empty() && name.empty())
            continue;
        if (category == "Job") {
            const std::uint16_t type = TransferQuietly([&] { return m_panel.m_pActiveTree->GetSubItemType(templates, name); });
            // The tree shows these item types with a suffix in parentheses, which is not part of
            // the name the source database knows.
            if (type >= 6 && type <= 8)
                StripParenthesisSuffix(name);
        }
        CopyEntry(category, name, source, target, true, true);
        m_panel.RememberExpandedGroup(category);
        if (sourceLeft && category == "Job")
            qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 4);
    }
    // Answers given for all entries hold for this one transfer only.
    m_bOverwriteAll = m_bSkipAll = m_bTransferCancelled = 0;
    m_panel.RefreshDatabaseTree(!sourceLeft);
    m_panel.SetActivePane(!sourceLeft);
    m_bCopyToOtherPane = 0;
    // Entries whose state in the target could not be determined were left out; they are listed
    // together at the end, so that the copying is not interrupted for each of them.
    ShowUncheckedEntries();
}

void CEntryTransfer::ShowUncheckedEntries()
{
    if (m_uncheckedNames.empty())
        return;
    CQuorvantixFileActionDialog dialog(&m_panel);
    dialog.SetMode(CQuorvantixFileActionDialog::kModeCannotDelete);
    dialog.SetItems(m_uncheckedCategories, m_uncheckedNames);
    // The two lists go to the dialog and are emptied only after it has closed.
    dialog.DoModal();
    m_uncheckedCategories.clear();
    m_uncheckedNames.clear();
}

void CEntryTransfer::CopyEntry(const std::string& category, const std::string& name, DbControl& source,
                    DbControl& target, bool ask, bool templateIdentity)
{
    // Empty means that the entry keeps its name; the name it was finally stored under is not
    // passed on to the caller.
    std::string newName;
    CopyEntryWithDependencies(category, name, source, target, templateIdentity, ask, newName);
}

void CEntryTransfer::CopyEntryWithDependencies(const std::string& category, const std::string& name,
                                    DbControl& source, DbControl& target,
                                    bool templateIdentity, bool ask, std::string& newName)
{
    // After an abort the remaining selected entries still come through here and are dropped one by
    // one.
    if (m_bTransferCancelled)
        return;
    try {
        // Everything but a job is copied alone, once the source has confirmed that it holds the
        // entry.
        if (category != "Job") {
            qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
            if (!object.IsValid() || !source.GetEntryW(category, name, object))
                return;
            std::string targetName = newName.empty() ? name : newName;
            CopySingleEntry(category, name, targetName, source, target, ask);
            return;
        }
        qx::shell::CActiveDbObject job(qx::dbclient::DbObjectDriver::kProgId);
        if (!job.IsValid() || !source.GetEntryW("Job", name, job))
            return;
        qx::shell::CActiveList needed(qx::dbclient::ListDriver::kProgId);
        if (!needed.IsValid())
            return;
        // The job itself must be in this list too, since just the entries listed here become rows
        // and get copied.
        source.GetNeededObjectsW("Job", name, needed);
        struct Row {
            std::string category, name, target;
            int answer = -1;
        };
        std::vector<Row> rows;
        static const char* const kKinds[] = {"Font", "Logo", "PSet", "Product", "Template", "Job"};
        for (bool more = needed.StepLast(); more; more = needed.Prev()) {
            std::string entryName, entryCategory;
            needed.GetPropertyW("name", entryName);
            needed.GetPropertyW("category", entryCategory);
            // Objects of any other kind are left out without notice.
            if (std::find(std::begin(kKinds), std::end(kKinds), entryCategory) == std::end(kKinds))
                continue;
            Row row{entryCategory, entryName, entryName};
            // A requested new name applies to the job and to the template of the same name;
            // whatever else the job needs keeps its own name.
            if ((entryCategory == "Template" || entryCategory == "Job") && entryName == name && !newName.empty())
                row.target = newName;
            rows.push_back(row);
        }
        // Questions by kind; a template follows the answer given for the entry of its name
        // (its job), wherever the server lists the two.
        static const char* const kAskOrder[] = {"Font", "Logo", "PSet", "Product", "Job", "Template"};
        // All questions are asked before the first copy is made, so an abort leaves the target
        // without a half-copied job.
        for (const char* kind : kAskOrder) {
            for (Row& row : rows) {
                if (m_bTransferCancelled)
                    break;
                // While dragging, and for entries already handled in this transfer, nobody is
                // asked. The answer stays -1, which the copy passes below do not leave out.
                if (row.category != kind || m_panel.m_bDragging || IsHandled(row.category, row.name))
                    continue;
                if (row.category != "Template") {
                    // The target name is passed by reference and comes back changed when the user
                    // chose to rename.
                    int answer = ResolveNameConflict(row.category, row.target, source, target, ask);
                    // An answer for all entries is kept in a flag, which lets ResolveNameConflict
                    // settle the later rows without asking. The row itself gets the single form,
                    // so the copy passes need to test for skip and abort only.
                    if (answer == TransferDlg::kOverwriteAll)
                        m_bOverwriteAll = 1;
                    else if (answer == TransferDlg::kSkipAll)
                        m_bSkipAll = 1;
                    if (answer == TransferDlg::kAbort)
                        m_bTransferCancelled = 1;
                    else if (answer == TransferDlg::kSkipAll)
                        answer = TransferDlg::kSkip;
                    else if (answer == TransferDlg::kOverwriteAll)
                        answer = TransferDlg::kOverwrite;
                    if (answer == -1) {
                        // Whether the target holds it is unknown: it is not overwritten
                        // unasked, it is left out and reported.
                        NoteUnchecked(row.category, row.name);
                        answer = TransferDlg::kSkip;
                    }
                    row.answer = answer;
                    continue;
                }
                // If job A is to be stored as B, template A is stored as B as well, and if the job
                // is skipped so is its template. This works because templates come last in
                // kAskOrder. A template without such a partner keeps its own name and is copied.
                for (const Row& first : rows) {
                    if (first.name == row.name && first.category != "Template") {
                        row.answer = first.answer;
                        row.target = first.target;
                        break;
                    }
                }
            }
        }
        // Copies: what a job needs first, plain jobs before their templates, job lists last.
        struct Pass {
            const char* kind;
            bool orderPass;
        };
        // Job appears twice: the first time CopyDbObject takes plain jobs, the last time the other
        // ones, and it returns false for those that belong to the other pass. Moving a pass would
        // store an entry before the things it refers to.
        static const Pass kPasses[] = {{"Font", false}, {"Logo", false},     {"PSet", false}, {"Product", false},
                                       {"Job", false},  {"Template", false}, {"Job", true}};
        for (const Pass& pass : kPasses) {
            if (m_bTransferCancelled)
                break;
            for (const Row& row : rows) {
                if (row.category != pass.kind || row.answer == TransferDlg::kSkip ||
                    row.answer == TransferDlg::kAbort)
                    continue;
                std::string templateTarget = row.target;
                if (row.category == "Job") {
                    // The job names its template under the name that template is stored as.
                    std::string templateName;
                    // The template's name is read from the source job and looked up among the
                    // rows: if the job refers to T and T is stored as T2, the job is written with
                    // T2. If that template is not among the rows, the job's own target name is
                    // used.
                    if (source.GetEntryW("Job", row.name, m_panel.m_DbObject) &&
                        m_panel.m_DbObject.GetPropertyW("Template", templateName)) {
                        for (const Row& other : rows) {
                            if (other.category == "Template" && other.name == templateName) {
                                templateTarget = other.target;
                                break;
                            }
                        }
                    }
                }
                if (CopyDbObject(row.category, row.name, row.target, source, target, templateIdentity, pass.orderPass,
                                 templateTarget)) {
                    // Recorded under the source name, so that the entry is recognised when another
                    // selected job needs it, even if it was renamed.
                    MarkHandled(row.category, row.name);
                    // Tells the caller the name the requested job has in the target.
                    if (row.category == "Job" && row.name == name)
                        newName = row.target;
                }
            }
        }
    } catch (const qx::DispatchException&) {
        // A control refused a call: this entry is passed over.
    }
}

int CEntryTransfer::ResolveNameConflict(const std::string& category, std::string& targetName, DbControl& source,
                             DbControl& target, bool ask)
{
    // Without the shared object the target cannot be asked; the caller takes -1 as unknown and
    // reports the entry as left out.
    if (!m_panel.m_DbObject.GetDispatch())
        return -1;
    if (!TransferQuietly([&] { return target.GetEntryW(category, targetName, m_panel.m_DbObject); }))
        return 0;
    // Skipping wins over overwriting when both flags are set.
    if (m_bSkipAll)
        return TransferDlg::kSkipAll;
    // Without permission to ask, an existing entry is overwritten. The caller turns this answer
    // into m_bOverwriteAll, so it also holds for the rows that follow.
    if (m_bOverwriteAll || !ask)
        return TransferDlg::kOverwriteAll;
    const int preset = PresetAnswerIndex(category);
    // A preset of -1 means that the user is to be asked; any other value is the answer itself.
    if (preset >= 0 && m_nTransferAnswer[static_cast<std::size_t>(preset)] != -1)
        return m_nTransferAnswer[static_cast<std::size_t>(preset)];
    const int answer = AskTransferQuestion(category, targetName);
    if (answer == TransferDlg::kRename) {
        if (!AskNewName(targetName))
            return TransferDlg::kSkip;
        // The new name may be taken as well, so it goes through the same check: renaming A to an
        // existing B brings the question up again, now for B.
        return ResolveNameConflict(category, targetName, source, target, ask);
    }
    // Closing the question leaves out this one entry, while kAbort ends the whole transfer.
    if (answer == TransferDlg::kCancelled)
        return TransferDlg::kSkip;
    return answer;
}

bool CEntryTransfer::CopyDbObject(const std::string& category, const std::string& name, const std::string& targetName,
                       DbControl& source, DbControl& target, bool templateIdentity,
                       bool orderPass, const std::string& templateTarget)
{
    if (!m_panel.m_DbObject.GetDispatch())
        return false;
    try {
        // Loads the entry into the shared m_DbObject, which replaces whatever an earlier check
        // left there. The changes below are made to this object before it is inserted.
        if (!source.GetEntryW(category, name, m_panel.m_DbObject))
            return false;
        if (category == "Job") {
            std::string className;
            m_panel.m_DbObject.GetPropertyW("Classname", className);
            const bool plainJob = className == "CJob";
            // True in the two cases that belong to the other pass: a CJob when orderPass is set,
            // and any other class when it is not.
            if (plainJob == orderPass)
                return false;
            // The job must name its template as the target stores it, otherwise it would refer to
            // the old name after a rename.
            if (plainJob)
                m_panel.m_DbObject.SetPropertyW("Template", templateTarget.empty() ? targetName : templateTarget);
        }
        // Compared by address: both references lead to the same control when an entry is
        // duplicated within one database. The copy then stands beside its original and needs an
        // identity of its own.
        const bool sameDatabase = &source == &target;
        if (sameDatabase || m_panel.m_bDragging)
            GiveNewIdentity(category, name);
        std::string newId;
        if (category == "Template" && templateIdentity) {
            // The id is kept in a variable because the local copy fetched below must carry the
            // same one as the entry in the target.
            newId = NewGuidId();
            m_panel.m_DbObject.SetPropertyW("UUID", newId);
        }
        if (!target.InsertDbObjectW(m_panel.m_DbObject, category, targetName))
            return false;
        if (!m_panel.m_bDragging && &target != &m_panel.m_ThirdDatabase) {
            // Own files are written when the entry ends up on the PC side. With the file pane
            // active that is a copy within it or one from m_ThirdDatabase, but not one to the
            // controller; with the controller pane active it is a copy across, but not one within
            // the controller.
            const bool writeFiles = m_panel.m_bFilePaneActive ? (sameDatabase || &source == &m_panel.m_ThirdDatabase) : !sameDatabase;
            // Read back from the target under its new name, so the local copy matches what was
            // really stored. Its outcome does not change the result, which says whether the target
            // accepted the entry.
            FetchEntryIntoLocalDatabase(category, targetName, targetName, writeFiles, newId, &target);
        }
        return true;
    } catch (const qx::DispatchException&) {
        return false;
    }
}

void CEntryTransfer::GiveNewIdentity(const std::string& category, const std::string& name)
{
    // Parameter sets take their new id through a property of another name than the remaining
    // kinds.
    if (category == "PSet") {
        m_panel.m_DbObject.SetPropertyW("NEW_UUID", NewGuidId());
    } else if (category == "Product" || category == "Font" || category == "Logo") {
        m_panel.m_DbObject.SetPropertyW("UUID", NewGuidId());
    } else if (category == "Template") {
        std::string text;
        // A template gets new uids for its components through its text; if no stored template is
        // found, the text stays as it is. The id of the template itself is set in CopyDbObject.
        if (RenewTemplateText(name, text))
            m_panel.m_DbObject.SetPropertyFromPtr("TemplateString", text);
    }
}

bool CEntryTransfer::CopySingleEntry(const std::string& category, const std::string& name, std::string& targetName,
                          DbControl& source, DbControl& target, bool ask)
{
    // An entry already copied in this transfer counts as success and is not written a second time.
    if (IsHandled(category, name))
        return true;
    if (!m_panel.m_DbObject.GetDispatch())
        return false;
    // This check loads the target's entry into the shared object, so the source entry has to be
    // read again before the insertion below.
    const bool exists = TransferQuietly([&] { return target.GetEntryW(category, targetName, m_panel.m_DbObject); });
    if (exists && IsAskedCategory(category) && !m_bOverwriteAll && !m_bSkipAll && !m_bTransferCancelled && ask) {
        int preset = PresetAnswerIndex(category);
        int answer = preset >= 0 ? m_nTransferAnswer[static_cast<std::size_t>(preset)] : -1;
        if (answer == -1)
            answer = AskTransferQuestion(category, targetName);
        switch (answer) {
        case TransferDlg::kRename: {
            std::string other = targetName;
            if (!AskNewName(other))
                return false;
            // Handed back through the reference, so the caller learns the name finally used. The
            // call that follows checks the new name in the same way, since that may exist too.
            targetName = other;
            return CopySingleEntry(category, name, targetName, source, target, ask);
        }
        case TransferDlg::kOverwriteAll:
            m_bOverwriteAll = 1;
            break;
        case TransferDlg::kSkip:
            return false;
        case TransferDlg::kSkipAll:
            m_bSkipAll = 1;
            return false;
        case TransferDlg::kAbort:
            m_bTransferCancelled = 1;
            return false;
        case TransferDlg::kCancelled:
            return false;
        // A plain overwrite leaves the switch and goes on to the copy.
        default:
            break;
        }
    }
    // Also reached by entries that raised no question, such as templates. Those the target does
    // not hold yet are still copied.
    if (m_bSkipAll && exists)
        return false;
    if (m_bTransferCancelled)
        return false;
    try {
        if (!source.GetEntryW(category, name, m_panel.m_DbObject))
            return false;
        if (category == "Job") {
            std::string className;
            m_panel.m_DbObject.GetPropertyW("Classname", className);
            if (className == "CJob")
                m_panel.m_DbObject.SetPropertyW("Template", targetName);
        }
        if (&source == &target || m_panel.m_bDragging)
            GiveNewIdentity(category, name);
        if (!target.InsertDbObjectW(m_panel.m_DbObject, category, targetName))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    if (!m_panel.m_bDragging) {
        if (&target != &m_panel.m_ThirdDatabase) {
            const bool sameDatabase = &source == &target;
            // The same rule as in CopyDbObject: fonts and logos get their own files only when the
            // copy lands on the PC side.
            const bool writeFiles = m_panel.m_bFilePaneActive ? (sameDatabase || &source == &m_panel.m_ThirdDatabase) : !sameDatabase;
            FetchEntryIntoLocalDatabase(category, targetName, targetName, writeFiles, {}, &target);
        }
        // Marked under the source name, not the target name, because later jobs ask for it by the
        // name it has in the source.
        MarkHandled(category, name);
    }
    return true;
}

// --- the local copies -----------------------------------------------------------------------------------------------

bool CEntryTransfer::FetchEntryIntoLocalDatabase(const std::string& category, const std::string& name, std::string targetName,
                                      bool writeFiles, const std::string& newTemplateId, DbControl* from)
{
    if (targetName.empty())
        targetName = name;
    CDatabaseClient* client = &m_panel.GetServices().database;
    // During a transfer between panes the receiving pane is the one not active; in all other cases
    // the client's current local database is used.
    CPerDatabase* local = m_bCopyToOtherPane ? m_panel.GetLocalDatabase(!m_panel.m_bFilePaneActive) : (client ? client->GetDatabase() : nullptr);
    if (!local)
        return false;
    qx::dbclient::DatabaseControlDriver clientControl;
    qx::dbclient::DatabaseControlDriver* control = from;
    // Without a control from the caller, the entry is read through the client's own one, attached
    // to a driver that lives until the end of this function.
    if (!control) {
        if (!client || !client->GetDatabaseControl())
            return false;
        clientControl.AttachDispatch(client->GetDatabaseControl());
        control = &clientControl;
    }
    // The local database keeps jobs under "Order". This name is for local calls only; the control
    // is still asked for "Job".
    const std::string localCategory = category == "Job" ? "Order" : category;
    try {
        qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
        if (!object.IsValid() || !control->GetEntryW(category, name, object))
            return false;
        const long size = object.GetStoreSize();
        std::string className;
        if (size <= 0 || !object.GetPropertyW("Classname", className))
            return false;
        if (className == "CJob")
            className = "COrder";
        // The entry travels as its stored bytes: the control writes them into this buffer, and a
        // fresh local object of the same class reads them back. The buffer has to outlive the
        // stream that reads from it.
        std::unique_ptr<char[]> buffer(new char[static_cast<std::size_t>(size)]);
        std::unique_ptr<PPersistent> made = local->CreateObject(className);
        if (!made || !object.Store(size, buffer.get()))
            return false;
        CIStream is(buffer.get(), static_cast<std::size_t>(size));
        made->Restore(is);
        if (is.fail())
            return false;
        if (category == "Template" && !newTemplateId.empty())
            made->SetAttribute("UUID", newTemplateId.c_str());
        // Remembered because the unique_ptr gives the object up after the insertion, while its
        // file may still have to be written from it.
        PPersistent* kept = made.get();
        if (!local->InsertEntry(made.get(), localCategory.c_str(), targetName.c_str()))
            return false;
        // The database owns the object from here on; letting the unique_ptr delete it as well
        // would free it twice.
        made.release();
        if (category == "Template") {
            // The jobs drawing this template are prepared again with its new text.
            qx::shell::CActiveList users(qx::dbclient::ListDriver::kProgId);
            if (users.IsValid() && control->GetObjectsDependOnW("Template", targetName, users)) {
                for (bool more = users.StepFirst(); more; more = users.Next()) {
                    std::string userCategory, userName;
                    users.GetPropertyW("category", userCategory);
                    users.GetPropertyW("name", userName);
                    if (userCategory != "Job")
                        continue;
                    // The control lists the dependent entries as jobs, and their local
                    // counterparts are looked up under "Order". One that is missing locally, or
                    // cannot be prepared, does not hold up the others.
                    if (auto* order = dynamic_cast<COrder*>(local->GetEntry("Order", userName.c_str()))) {
                        try {
                            order->PrepareForDatabase(nullptr);
                        } catch (const PPersistent::Exception&) {
                        }
                    }
                }
            }
        }
        if (writeFiles && (category == "Font" || category == "Logo"))
            WriteOfflineObjectFile(*kept, category, targetName);
    } catch (const qx::DispatchException&) {
        return false;
    } catch (const PPersistent::Exception&) {
        return false;
    }
    if (client)
        client->RedrawPreview(m_panel.m_bFilePaneActive ? 0 : 1);
    return true;
}

bool CEntryTransfer::WriteOfflineObjectFile(PPersistent& object, const std::string& category, const std::string& name)
{
    if (!m_panel.m_pConnection1 || (category != "Font" && category != "Logo"))
        return false;
    std::string folder;
    // No folder for own files, or a refused call, means that nothing is written.
    if (!TransferQuietly([&] { return m_panel.m_pConnection1->GetPropertyW("OfflineDBPath", folder); }) || folder.empty())
        return false;
    COStream os;
    try {
        // The object is written to memory first, so a failure here happens before the existing
        // file is touched.
        object.Store(os);
    } catch (const std::exception&) {
        return false;
    }
    if (os.fail())
        return false;
    // The own-file writer refuses a name that would lead out of the folder.
    return qx::WriteOwnFile(folder, name, category == "Font" ? qx::OwnFileKind::Font : qx::OwnFileKind::Logo,
                            os.GetText());
}

bool CEntryTransfer::RenewTemplateText(const std::string& name, std::string& text)
{
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* local = client ? client->GetDatabase() : nullptr;
    if (name.empty() || !local)
        return false;
    // Looks in the client's local database, not in the source control, so a template unknown there
    // gives false and the caller leaves its text alone.
    auto* stored = dynamic_cast<CTemplate*>(local->GetEntry("Template", name.c_str()));
    if (!stored)
        return false;
    const char* storedText = stored->GetTemplateString();
    // Set before parsing, so that the stored text is what remains when the parser throws or yields
    // no result; the function returns true in that case too.
    text = storedText ? storedText : "";
    // Read ignoring the stored uids and written out again: every component gets a fresh
    // one. A text that does not read stays as stored.
    try {
        CFixParser reader(local, text.c_str(), static_cast<int>(text.size()));
        reader.ToggleIgnoreUids();
        reader.Parse();
        if (auto renewed = reader.TakeResult())
            text = std::move(*renewed);
    } catch (const CParser::Exception&) {
    } catch (const PPersistent::Exception&) {
    }
    return true;
}

// --- dragging entries out of a tree ----------------------------------------------------------------------------------

CQuorvantixOleDataSource* CEntryTransfer::MakeDragData(bool left)
{
    m_dragItems = {};
    // The data source writes the files into the program's temporary folder.
    std::string folder;
    GetTempDirectory(folder);
    std::error_code error;
    // An already existing folder is fine, and a failure is not reported here.
    std::filesystem::create_directories(std::filesystem::path(folder), error);
    qx::shell::CArbolix& tree = m_panel.GetTree(left);
    m_panel.Trees().CollectSelectedEntries(m_dragItems.categories, m_dragItems.names, tree.GetSelectedItemsArrayW());
    auto* data = new CQuorvantixOleDataSource;
    // The data source gets a pointer to this member, so the member must outlive it and must not be
    // refilled while a drag is in progress.
    data->SetItems(&m_dragItems);
    data->SetDatabaseControl(m_panel.GetDatabaseControl(left).GetDispatch());
    data->SetTemplateDatabaseControl(m_panel.m_ThirdDatabase.GetDispatch());
    data->SetDbObject(m_panel.m_DbObject.GetDispatch());
    data->SetFileManager(&m_panel);
    data->SetTemplateObject(m_panel.m_OwnConnection.GetDispatch());
    // A dragged job: the data source opens its template file on the panel's own connection,
    // the job goes in with all it needs (named as the file), the data source saves it.
    data->SetTemplateExport([this, left](const std::string& job, const std::string& path) {
        // A job dragged into ".../line1.tpl" is stored as "line1", the same naming that
        // WriteTemplateFile uses by default.
        std::string newName = std::filesystem::path(path).stem().string();
        // Clears an abort from an earlier transfer, which would otherwise leave the template file
        // without the job.
        ResetTransferFlags();
        // m_bDragging is set during a drag, so this copy asks nothing, gives the entries new
        // identities and leaves the local copies alone.
        CopyEntryWithDependencies("Job", job, m_panel.GetDatabaseControl(left), m_panel.m_ThirdDatabase, false, false, newName);
    });
    // The rectangle is in screen coordinates; a tree without a window leaves it unset.
    if (QWidget* window = tree.GetWindow())
        data->SetSourceRect(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    return data;
}

void CEntryTransfer::BeginDragEntries(bool left)
{
    // Set before the data source exists, because its export callback runs the copy code, which
    // depends on this flag.
    m_panel.m_bDragging = 1;
    m_panel.SetActivePane(left);
    CQuorvantixOleDataSource* data = MakeDragData(left);
    CQuorvantixOleDropSource drop(data);
    // Needs a widget as the origin of the drag; the panel stands in when the tree has no window.
    const Qt::DropAction action = drop.StartDrag(m_panel.GetTree(left).GetWindow() ? m_panel.GetTree(left).GetWindow() : &m_panel);
    // Only a drag that ended without a drop clears the flag here.
    if (action == Qt::IgnoreAction)
        m_panel.m_bDragging = 0;
}

// The database tree of a pane: its build, its header and the selection services.
#include <cstdio>

#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/JobColumns.h"
#include "app/filemanager/panel/PaneTrees.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CBanner.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fonts/CCFont.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/OleDate.h"

using qx::appui::LoadText;
using Dlg = CQuorvantixFileDialog;

namespace {

// The count goes on as display text, so the selection methods below take it off again with
// StripParenthesisSuffix before they use a caption or font name as a key.
std::string WithCount(std::string text, int count)
{
    std::u16string suffix;
    AppendCountColumn(suffix, count);
    return text + CStringWToUtf8(suffix);
}

// Failing reads of one entry leave it out or without columns; the build goes on.
template <class F>
auto Try(F&& call, decltype(call()) fallback = {}) -> decltype(call())
{
    try {
        return call();
    } catch (const qx::DispatchException&) {
        // Without a given fallback this is a value-initialised result, false for a bool, so a
        // refused call reads like one that answered no. Exceptions of other types pass through.
        return fallback;
    }
}

// "%Y:%m:%d %H:%M:%S" of an automation date; empty when it is none.
std::string FormatDate(qx::DATE date)
{
    qx::SYSTEMTIME t;
    if (!qx::VariantTimeToSystemTime(date, &t))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", unsigned(t.wYear), unsigned(t.wMonth),
                  unsigned(t.wDay), unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond));
    return text;
}

// Counts the jobs the tree shows: three entries of which one is "DirectTemplate" give 2. The walk
// moves the list's own cursor, so a caller in the middle of a walk would lose its place.
int CountJobEntries(qx::dbclient::ListDriver& list)
{
    int count = 0;
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        std::string name;
        list.GetPropertyW("name", name);
        if (name != "DirectTemplate")
            ++count;
    }
    // Puts the cursor back on the first entry instead of leaving it past the end.
    list.StepFirst();
    return count;
}

// Callers get only the text: it stays empty when the control throws before writing it, and the row
// is then shown without a time.
std::string GetItemModificationTime(qx::shell::CActiveDatabaseControl& control, std::string_view category,
                                    const std::string& name)
{
    std::string value;
    Try([&] { return control.GetItemModificationTimeW(category, name, value); });
    return value;
}

}  // namespace

CPaneTrees::CPaneTrees(CQuorvantixFileDialog& panel) : m_panel(panel) {}

// Adds one row for each readable job at position 0. The class of the stored object decides the
// row's type number, where its time is read and which helper fills its columns.
void CPaneTrees::InsertJobs(bool left, qx::shell::CActiveList& list)
{
    qx::shell::CActiveDatabaseControl& control = m_panel.GetDatabaseControl(left);
    qx::shell::CArbolix& tree = m_panel.GetTree(left);
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* local = client ? client->GetDatabase() : nullptr;
    if (!control.GetEntries("Job", list) || !list.StepFirst())
        return;
    // Counted before the walk because counting moves the same cursor. Each row is inserted under
    // this one caption, so the text must not change between rows.
    const std::string caption = WithCount(LoadText(qx::filemanager::kCaptionTemplates), CountJobEntries(list));
    for (bool more = list.StepFirst(); more; more = list.Next()) {
        std::string name;
        if (!Try([&] { return list.GetPropertyW("name", name); }))
            continue;
        // The shown text is kept apart from the name: the column helpers for maps and sequences
        // are handed itemText, while lookups and the "DirectTemplate" test go on using name.
        std::string itemText = name;
        qx::filemanager::JobColumns columns;
        std::string time;
        long type = 1;  // unknown or unreadable jobs show as plain jobs without time
        std::string className;
        // The order matters: m_DbObject is shared by the whole panel and still holds the previous
        // entry when GetEntryW fails. The && then skips the class read, which would otherwise
        // describe the wrong job.
        const bool loaded = Try([&] { return control.GetEntryW("Job", name, m_panel.m_DbObject); }) &&
                            Try([&] { return m_panel.m_DbObject.GetPropertyW("Classname", className); });
        if (loaded && className == "CJob") {
            columns = qx::filemanager::GetJobColumns(local, client ? client->GetActualOrder() : nullptr, name);
            time = GetItemModificationTime(control, "Template", name);
        } else if (loaded && className == "COrderMap") {
            // Maps and sequences have their time read under "Order", plain jobs under "Template".
            time = GetItemModificationTime(control, "Order", name);
            qx::filemanager::GetOrderMapColumns(local, itemText, columns);
            type = 7;
        } else if (loaded && className == "CSequentialOrder") {
            time = GetItemModificationTime(control, "Order", name);
            type = 8;
            // Type 8 stands when there is no local database or its entry is not a sequence. A
            // sequence found there turns it into 6 if GetMode is nonzero.
            if (auto* sequence = local ? dynamic_cast<CSequentialOrder*>(local->GetEntry("Order", name.c_str())) : nullptr)
                type = sequence->GetMode() ? 6 : 8;
            qx::filemanager::GetSequenceColumns(local, itemText, columns);
        }
        // Must match the name CountJobEntries leaves out, or the caption's count and the rows
        // would differ.
        if (name == "DirectTemplate")
            continue;
        tree.InsertItemW(caption, itemText, 0, 0, time, columns.vectors, columns.time, false, false, type);
    }
}

// Builds one group other than the jobs, walking the list from either end. The position, image and
// type numbers are handed to each row unchanged.
void CPaneTrees::FillGroup(bool left, qx::shell::CActiveList& list, std::string_view category, int captionId, long position,
                    long image, long type, const char* leftOut, bool reverse)
{
    qx::shell::CActiveDatabaseControl& control = m_panel.GetDatabaseControl(left);
    qx::shell::CArbolix& tree = m_panel.GetTree(left);
    if (!control.GetEntries(category, list))
        return;
    // Places the cursor on the starting entry, so the loop below begins with more set to true and
    // steps only after a row. An empty list ends here and adds no row.
    if (!(reverse ? list.StepLast() : list.StepFirst()))
        return;
    // This is the list's own count, taken whether or not leftOut skips an entry below.
    // UpdateParameterSetEntry and UpdateProductEntry count the same way.
    const std::string caption = WithCount(LoadText(captionId), list.GetCount());
    CDatabaseClient* client = &m_panel.GetServices().database;
    const bool fonts = category == "Font";
    for (bool more = true; more; more = reverse ? list.Prev() : list.Next()) {
        std::string name;
        if (!Try([&] { return list.GetPropertyW("name", name); }))
            continue;
        if (leftOut && name == leftOut)
            continue;
        std::string itemText = name;
        std::string time = GetItemModificationTime(control, category, name);
        // A font's row also shows its glyph count, 0 when the client does not find the font. The
        // time above is read with the bare name, and GetSelectedEntry strips the count again.
        if (fonts && client && client->GetDatabase()) {
            CCFont* font = client->FindFont(name);
            itemText = WithCount(name, font ? font->GetGlyphCount() : 0);
        }
        tree.InsertItemW(caption, itemText, position, image, time, {}, {}, false, false, type);
    }
}

// Needs the rows in place and the default names already read. Groups are addressed here by the
// bare caption, although their rows were inserted under one with a count.
void CPaneTrees::MarkDefaultEntries(qx::shell::CArbolix& tree)
{
    constexpr std::uint32_t kBold = 0x10;
    tree.SetItemStateW(LoadText(qx::filemanager::kCaptionFonts), CDatabaseClient::GetDefaultFontName(), kBold, 0xFF);
    tree.SetItemStateW(LoadText(qx::filemanager::kCaptionParameters), CDatabaseClient::GetDefaultParameterSetName(),
                       kBold, kBold);
    tree.SetItemStateW(LoadText(qx::filemanager::kCaptionProducts), CDatabaseClient::GetDefaultConfigName(), kBold,
                       kBold);
}

// Rebuilds a pane from nothing: clear, fill the groups, mark the defaults, expand, then the
// header. Later steps work on the rows of earlier ones, so the order must stay.
void Dlg::RefreshDatabaseTree(bool left)
{
    qx::shell::CArbolix& tree = GetTree(left);
    qx::shell::CActiveList& list = GetListControl(left);
    tree.DeleteAllItems();
    // Without a valid object or list the tree stays empty, but the default names, the expansion
    // and the header are still handled.
    if (m_DbObject.IsValid() && list.IsValid()) {
        m_pTrees->InsertJobs(left, list);
        // The three numbers are position, image and type. Fonts are the one group walked from the
        // last entry to the first.
        m_pTrees->FillGroup(left, list, "Font", qx::filemanager::kCaptionFonts, 1, 2, 2, nullptr, true);
        m_pTrees->FillGroup(left, list, "Logo", qx::filemanager::kCaptionLogos, 2, 3, 3, nullptr, false);
        // The numbers 3, 5, 4 here and 4, 4, 5 for products are repeated in
        // UpdateParameterSetEntry and UpdateProductEntry; change them together.
        m_pTrees->FillGroup(left, list, "PSet", qx::filemanager::kCaptionParameters, 3, 5, 4, "DirectPSet", false);
        m_pTrees->FillGroup(left, list, "Product", qx::filemanager::kCaptionProducts, 4, 4, 5, "DirectConfig", false);
    }
    // Read only: storing them here would mark a database changed by merely showing it.
    m_Services.database.ReadDefaultNames(false);
    m_pTrees->MarkDefaultEntries(tree);
    tree.ExpandSavedItems();
    // Comes last because it fills the same list control again, which would disturb a group still
    // being read from it.
    m_pTrees->UpdatePaneHeader(left);
}

// Sums the entries of all five groups and writes them to the pane's banner. It refills the pane's
// list category by category, so do not call it while walking that list.
void CPaneTrees::UpdatePaneHeader(bool left)
{
    qx::shell::CActiveDatabaseControl& control = m_panel.GetDatabaseControl(left);
    qx::shell::CActiveList& list = m_panel.GetListControl(left);
    std::string time;
    // The left pane alone shows a time; a failed read or a zero date leaves it empty.
    if (left) {
        qx::DATE date = 0;
        if (Try([&] { return control.GetModificationTime(date); }) && date != 0)
            time = FormatDate(date);
    }
    int total = 0;
    if (list.IsValid()) {
        // The total is captured by reference, so a refused call midway keeps what was summed so
        // far. Three jobs with "DirectTemplate" among them, two fonts and one logo give 2 + 2 + 1
        // = 5. The final return exists to give Try a result type.
        Try([&] {
            if (control.GetEntries("Job", list))
                total += CountJobEntries(list);
            for (const char* category : {"Font", "Logo", "PSet", "Product"}) {
                if (control.GetEntries(category, list))
                    total += list.GetCount();
            }
            return true;
        });
    }
    const std::string text = left ? qx::appui::FormatText(11366, total, time) : qx::appui::FormatText(11367, total);
    if (CBanner* header = m_panel.Header(left)) {
        header->SetTextW(Utf8ToCStringW(text));
        header->SetFontWeight(700);
        header->update();
    }
}

// Finds the category from the parent row's caption and the name from the selected row. Without an
// active tree both arguments keep their old values, so callers should set them first.
void CPaneTrees::GetSelectedEntry(std::string& category, std::string& name)
{
    if (!m_panel.m_pActiveTree)
        return;
    std::string parent = m_panel.m_pActiveTree->GetParentItemTextW();
    StripParenthesisSuffix(parent);
    category = qx::filemanager::CategoryFromCaption(parent);
    name = m_panel.m_pActiveTree->GetSelectedItemTextW();
    // FillGroup adds a count to font names alone; stripping other names could cut off parentheses
    // that belong to them.
    if (category == "Font")
        StripParenthesisSuffix(name);
}

// Also gives the glyph count of a selected font as text. For another category count is left as the
// caller passed it.
void CPaneTrees::GetSelectedEntryEx(std::string& category, std::string& name, std::string& count)
{
    if (!m_panel.m_pActiveTree)
        return;
    GetSelectedEntry(category, name);
    if (category != "Font")
        return;
    // Read again because GetSelectedEntry has already stripped the count from name. "F1 (95)"
    // yields "(95)" from the parenthesis on, then "95".
    const std::string text = m_panel.m_pActiveTree->GetSelectedItemTextW();
    const std::size_t open = text.find('(');
    // Cleared before the test, so a font row without a parenthesis gives an empty count and not an
    // old one.
    count.clear();
    if (open == std::string::npos)
        return;
    for (const char c : text.substr(open)) {
        if (c != '(' && c != ')')
            count.push_back(c);
    }
    count = std::string(qx::TrimSpace(std::string_view(count)));
}

// Here the selected row is itself the group, so its own text is turned into a category, not its
// parent's.
void CPaneTrees::GetSelectedGroup(std::string& category)
{
    if (!m_panel.m_pActiveTree)
        return;
    std::string text = m_panel.m_pActiveTree->GetSelectedItemTextW();
    StripParenthesisSuffix(text);
    category = qx::filemanager::CategoryFromCaption(text);
}

// Splits a selection into two parallel vectors, where the same index means the same entry. The
// selection is taken by value, so parsing works on a copy.
void CPaneTrees::CollectSelectedEntries(std::vector<std::string>& categories, std::vector<std::string>& names,
                                 std::string selection)
{
    const std::string templates = LoadText(qx::filemanager::kCaptionTemplates);
    std::string category, name;
    while (qx::filemanager::ParseSelectedItem(selection, category, name)) {
        // Looked up before any stripping, since the tree knows the row by its full text. Without
        // an active tree the type is 0 and entries simply keep their order.
        const std::uint16_t type = m_panel.m_pActiveTree ? m_panel.m_pActiveTree->GetSubItemType(templates, name) : 0;
        // These are the types InsertJobs gives sequences and maps. They go to the front, each
        // before the last: A, S (8), M (7), B comes out as M, S, A, B. Both inserts must stay
        // paired.
        if (type >= 6 && type <= 8) {
            if (category == "Job")
                StripParenthesisSuffix(name);
            categories.insert(categories.begin(), category);
            names.insert(names.begin(), name);
        } else {
            categories.push_back(category);
            names.push_back(name);
        }
    }
}

// --- tree updates for other panels -------------------------------------------------------------------

void CPaneTrees::UpdateTemplateEntry(const std::string& name)
{
    (m_panel.m_bFilePaneActive ? m_panel.m_strFileTemplate : m_panel.m_strLaserTemplate) = name;
    // The name is already stored for the active side by now, even when there is no tree to update.
    if (!m_panel.m_pActiveTree || !m_panel.m_pActiveDatabaseControl || !m_panel.m_pActiveList)
        return;
    // The bare caption serves to look up and change an existing row; the copy with a count is used
    // to insert a new one.
    const std::string templates = LoadText(qx::filemanager::kCaptionTemplates);
    std::string caption = templates;
    // Counted as the tree's build counts them: the controller's "DirectTemplate" is no job
    // the tree lists.
    if (m_panel.m_pActiveList->IsValid() && m_panel.m_pActiveDatabaseControl->GetEntries("Job", *m_panel.m_pActiveList))
        caption = WithCount(caption, CountJobEntries(*m_panel.m_pActiveList));
    const std::string time = GetItemModificationTime(*m_panel.m_pActiveDatabaseControl, "Template", name);
    CDatabaseClient* client = &m_panel.GetServices().database;
    const qx::filemanager::JobColumns columns = qx::filemanager::GetJobColumns(
        client ? client->GetDatabase() : nullptr, client ? client->GetActualOrder() : nullptr, name);
    // A job the tree lists already (one stored again under its name) keeps its one row.
    if (m_panel.m_pActiveTree->GetSubItemType(templates, name) != 0)
        m_panel.m_pActiveTree->SetItemInfo(templates, name, time, columns.vectors, columns.time);
    else
        m_panel.m_pActiveTree->InsertItemW(caption, name, 0, 0, time, columns.vectors, columns.time, true, true, 1);
    m_panel.UpdateStatusText();
    // The file pane is the left one, so this flag picks the header to refresh. It runs after the
    // job count above was taken, as it refills the pane's list.
    UpdatePaneHeader(m_panel.m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
}

namespace {

struct PlainEntry {
    const char* category;
    int captionId;
    long position, image, type;
};

}  // namespace

void CPaneTrees::UpdateParameterSetEntry(const std::string& name)
{
    if (!m_panel.m_pActiveTree || !m_panel.m_pActiveDatabaseControl || !m_panel.m_pActiveList)
        return;
    // Refreshing the header leaves another category in the pane's list, so it must not come
    // between GetEntries and GetCount below.
    UpdatePaneHeader(m_panel.m_bFilePaneActive != 0);
    std::string caption = LoadText(qx::filemanager::kCaptionParameters);
    if (m_panel.m_pActiveList->IsValid() && m_panel.m_pActiveDatabaseControl->GetEntries("PSet", *m_panel.m_pActiveList))
        caption = WithCount(caption, m_panel.m_pActiveList->GetCount());
    // Unlike a template, the entry is inserted without first asking the tree whether it is listed.
    m_panel.m_pActiveTree->InsertItemW(caption, name, 3, 5, GetItemModificationTime(*m_panel.m_pActiveDatabaseControl, "PSet", name),
                               {}, {}, true, true, 4);
    m_panel.UpdateStatusText();
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
}

void CPaneTrees::UpdateProductEntry(const std::string& name)
{
    if (!m_panel.m_pActiveTree || !m_panel.m_pActiveDatabaseControl || !m_panel.m_pActiveList)
        return;
    // Stays without a count when the list is invalid or the control gives no entries.
    std::string caption = LoadText(qx::filemanager::kCaptionProducts);
    if (m_panel.m_pActiveList->IsValid() && m_panel.m_pActiveDatabaseControl->GetEntries("Product", *m_panel.m_pActiveList))
        caption = WithCount(caption, m_panel.m_pActiveList->GetCount());
    m_panel.m_pActiveTree->InsertItemW(caption, name, 4, 4,
                               GetItemModificationTime(*m_panel.m_pActiveDatabaseControl, "Product", name), {}, {}, true, true,
                               5);
    m_panel.UpdateStatusText();
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    UpdatePaneHeader(m_panel.m_bFilePaneActive != 0);
}

void Dlg::UpdateTemplateItem(const std::string& name)
{
    m_pTrees->UpdateTemplateEntry(name);
}

void Dlg::UpdateParameterSetItem(const std::string& name)
{
    m_pTrees->UpdateParameterSetEntry(name);
}

void Dlg::UpdateProductItem(const std::string& name)
{
    m_pTrees->UpdateProductEntry(name);
}

// Refreshes a row without inserting one or recounting the group. A "Template" gets its time with
// both column texts empty; for other categories just the time is passed.
void Dlg::OnObjectChanged(const std::string& category, const std::string& name)
{
    if (!m_pActiveTree || !m_pActiveDatabaseControl)
        return;
    const std::string caption = qx::filemanager::CaptionOfObjectCategory(category);
    const std::string time = GetItemModificationTime(*m_pActiveDatabaseControl, category, name);
    if (category == "Template")
        m_pActiveTree->SetItemInfo(caption, name, time, {}, {});
    else
        m_pActiveTree->SetModificationTime(caption, name, time);
}

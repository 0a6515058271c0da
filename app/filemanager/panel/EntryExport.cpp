// Exporting the selected entries of the active pane into files: a job as a template file,
// SVG, MCL or XML; a parameter set or product configuration in its own format or as XML; a
// logo or font in its own format; or the whole database in a folder of its own. An existing
// target is replaced only once the new file is written whole.
#include <filesystem>

#include "app/datatree/ExportObjectAsXml.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/EntryExport.h"
#include "app/filemanager/panel/EntryNames.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/PanelCalls.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/controls/CUnicodeFileDialog.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/orders/TemplateExport.h"
#include "core/persist/CDBFile.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Database.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;
using qx::appui::LoadText;
namespace fs = std::filesystem;

namespace {

constexpr unsigned kHideReadOnly = 0x4;
constexpr unsigned kExtensionDifferent = 0x400;

std::string LowerAscii(std::string text)
{
    // Changes ASCII letters only, so UTF-8 bytes in a path pass through untouched and the result
    // does not depend on the locale.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The extension of the path's last component, without the dot.
std::string ExtensionOf(const std::string& path)
{
    // Only the last extension counts: "line1.tar.gz" gives "gz", and a name without a dot gives an
    // empty string.
    const std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ext : ext.substr(1);
}

CPerDatabase* ExportDatabase(const CDatabaseClient& client)
{
    // Falls back to the default database when the client has no local copy, so the SVG and MCL
    // exports get a database in either case.
    CPerDatabase* local = client.GetDatabase();
    return local ? local : &Database::GetDefault();
}

}  // namespace

CEntryExport::CEntryExport(CQuorvantixFileDialog& panel) : m_panel(panel) {}

std::string CEntryExport::ExportFilter(const std::string& category) const
{
    // The order of the filters is a contract with ExportSelectedEntries, which reads the dialog's
    // 1-based filter index. A job has template, whole database, SVG, MCL, XML; a parameter set or
    // product has its own format, XML, whole database; a logo or font has its own format, then
    // whole database. Any change here must be matched there.
    const std::string whole = LoadText(7377) + " " + LoadText(11625);
    if (category == "Job")
        return LoadText(7362) + " (*.tpl)|*.tpl|" + whole + LoadText(11385) + LoadText(11623) + LoadText(11624);
    if (category == "Logo")
        return LoadText(16041) + " (*.lgo)|*.lgo|" + whole;
    if (category == "PSet")
        return LoadText(16040) + " (*.par)|*.par|" + LoadText(11624) + whole;
    if (category == "Product")
        return LoadText(16044) + " (*.prd)|*.prd|" + LoadText(11624) + whole;
    if (category == "Font")
        return LoadText(16042) + " (*.fn)|*.fn|" + whole;
    return whole;
}

void CEntryExport::ExportSelectedEntries()
{
    if (!m_panel.m_pActiveTree || !m_panel.m_pActiveDatabaseControl)
        return;
    qx::ui::WaitCursor wait;
    std::string selection = m_panel.m_pActiveTree->GetSelectedItemsArrayW();
    // Without a parent text the selection is a group itself. Cancelling one dialog then ends the
    // whole export; with single entries selected it passes over just that entry.
    const bool group = m_panel.m_pActiveTree->GetParentItemTextW().empty();
    m_panel.Transfer().m_bTransferCancelled = 0;
    int handled = 0;
    const std::string templates = LoadText(qx::filemanager::kCaptionTemplates);
    std::string category, name;
    while (qx::filemanager::ParseSelectedItem(selection, category, name)) {
        if (category == "Job") {
            const std::uint16_t type = m_panel.m_pActiveTree->GetSubItemType(templates, name);
            // For these item types the tree's text carries a suffix in parentheses, which must go
            // before the name serves as a database key and as the proposed file name.
            if (type >= 6 && type <= 8)
                StripParenthesisSuffix(name);
        }
        const std::string filter = ExportFilter(category);
        const std::string fileName = qx::filemanager::ExportFileName(name);
        if (category == "Job") {
            CUnicodeFileDialog dialog(false, "*.tpl", fileName,
                                      kHideReadOnly | CUnicodeFileDialog::OFN_OVERWRITEPROMPT | kExtensionDifferent,
                                      filter, &m_panel, Utf8ToCStringW(filter));
            if (dialog.DoModal() != qx::ui::IDOK) {
                if (group)
                    return;
                ++handled;
                continue;
            }
            m_panel.Transfer().m_bOverwriteAll = 1;
            m_panel.Transfer().m_bSkipAll = 0;
            std::string path = dialog.GetPathName();
            const int index = dialog.GetFilterIndex();
            // The second filter stands for the whole database. That already contains the other
            // selected entries, so the loop ends here.
            if (index == 2) {
                SaveDatabaseToFolder(path);
                return;
            }
            static const char* const kEndings[] = {"tpl", "", "svg", "mcl", "xml"};
            // The filter index starts at 1, so index 3 picks "svg". An index outside 1 to 5 falls
            // back to "tpl"; the empty second ending is not reached, because index 2 has returned
            // above.
            const std::string ending = index >= 1 && index <= 5 ? kEndings[index - 1] : "tpl";
            // The ending is appended, not exchanged: with the template filter "a.TPL" stays as it
            // is, while "a.txt" becomes "a.txt.tpl".
            if (LowerAscii(ExtensionOf(path)) != ending)
                path += "." + ending;
            if (index == 3 || index == 4) {
                CPerDatabase* database = ExportDatabase(m_panel.GetServices().database);
                const bool written = index == 3 ? qx::ExportTemplateToSvg(database, name, path)
                                                : qx::ExportTemplateToMcl(database, name, path);
                if (!written)
                    UniMessageBoxId(16035, qx::ui::MB_OK);
                continue;
            }
            if (index == 5) {
                ExportObjectAsXml("Template", name, path);
                continue;
            }
            if (!WriteTemplateFile(name, path))
                UniMessageBoxId(16035, qx::ui::MB_OK);
            ++handled;
            continue;
        }
        if (category.empty()) {
            UniMessageBoxId(11355, qx::ui::MB_OK);
            return;
        }
        const std::string ownEnding = category == "Logo"   ? "lgo"
                                      : category == "PSet" ? "par"
                                      : category == "Product" ? "prd"
                                                              : "fn";
        CUnicodeFileDialog dialog(false, "*." + ownEnding, fileName,
                                  kHideReadOnly | CUnicodeFileDialog::OFN_OVERWRITEPROMPT, filter, &m_panel,
                                  Utf8ToCStringW(filter));
        if (dialog.DoModal() != qx::ui::IDOK) {
            if (group)
                return;
            ++handled;
            continue;
        }
        const std::string path = dialog.GetPathName();
        const int index = dialog.GetFilterIndex();
        // Logos and fonts have no XML filter, so index 2 means XML for a parameter set or product
        // but the whole database for a logo or font.
        const bool xmlIndex = (category == "PSet" || category == "Product") && index == 2;
        const bool wholeIndex = ((category == "PSet" || category == "Product") && index == 3) ||
                                ((category == "Logo" || category == "Font") && index == 2);
        // Typing a name that ends in .gz asks for the whole database as well, whichever filter is
        // chosen.
        if (LowerAscii(ExtensionOf(path)) == "gz" || wholeIndex) {
            SaveDatabaseToFolder(path);
            return;
        }
        if (name.empty()) {
            // Taken by position: the entry the export has come to.
            qx::shell::CActiveList list(qx::dbclient::ListDriver::kProgId);
            if (!list.IsValid())
                return;
            try {
                m_panel.m_pActiveDatabaseControl->GetEntries(category, list);
                // Steps on from the first entry as many times as handled says: with handled at 2
                // the third name is taken.
                bool more = list.StepFirst();
                for (int i = 0; more && i < handled; ++i)
                    more = list.Next();
                list.GetPropertyW("name", name);
            } catch (const qx::DispatchException&) {
            }
        }
        // XML is written from the client's local copy, while an entry's own format is fetched from
        // the active pane's control into the shared m_DbObject and exported from there.
        if (xmlIndex) {
            ExportObjectAsXml(category, name, path);
        } else if (m_panel.m_DbObject.GetDispatch()) {
            try {
                if (m_panel.m_pActiveDatabaseControl->GetEntryW(category, name, m_panel.m_DbObject))
                    m_panel.m_DbObject.ExportW(path);
            } catch (const qx::DispatchException&) {
            }
        }
        ++handled;
    }
}

bool CEntryExport::WriteTemplateFile(const std::string& job, const std::string& path, const std::string& name)
{
    if (!m_panel.m_pActiveDatabaseControl)
        return false;
    // The template database is made beside the target and renamed over it once saved.
    const fs::path target(path);
    // For D/line1.tpl this is D/.line1.tpl.new. Being in the same folder, it can be renamed
    // without crossing file systems, and a failed export leaves the old target as it was.
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".new");
    std::error_code error;
    // Removes what an interrupted export may have left, so that the new database does not start
    // with old entries. Having nothing to remove is no failure, hence the error is not looked at.
    fs::remove(temporary, error);
    bool saved = false;
    try {
        // The order matters: connect to the temporary file, copy into m_ThirdDatabase, save, then
        // disconnect, and only afterwards rename the file.
        m_panel.m_OwnConnection.ConnectW("Template", temporary.string());
        std::string newName = name.empty() ? target.stem().string() : name;
        // A cancel flag left from an earlier transfer would make the copy return at once without
        // copying anything.
        m_panel.Transfer().ResetTransferFlags();
        // Called without asking, so name conflicts are settled by overwriting. Job and template
        // get newName, which is the target's stem if the caller gave none: D/line1.tpl makes
        // "line1".
        m_panel.Transfer().CopyEntryWithDependencies("Job", job, *m_panel.m_pActiveDatabaseControl, m_panel.m_ThirdDatabase, false, false, newName);
        m_panel.ReloadPane(m_panel.m_bFilePaneActive != 0, false);
        saved = qx::filemanager::SaveQuietly(m_panel.m_ThirdDatabase) && fs::exists(temporary, error);
        m_panel.m_OwnConnection.Disconnect();
    } catch (const qx::DispatchException&) {
        saved = false;
    }
    if (saved) {
        // Replaces an existing target. If it fails, the temporary file is removed below and the
        // caller gets false.
        fs::rename(temporary, target, error);
        saved = !error;
    }
    if (!saved)
        fs::remove(temporary, error);
    return saved;
}

bool CEntryExport::SaveDatabaseToFolder(const std::string& path)
{
    // The folder is named by the chosen file's stem, beside it: D/line1.gz → D/line1/line1.gz.
    const fs::path chosen(path);
    const std::string stem = chosen.stem().string();
    // Such a stem would make the new folder the chosen directory itself or its parent: "D/..gz"
    // has the stem ".".
    if (stem.empty() || stem == "." || stem == "..")
        return false;
    const fs::path folder = chosen.parent_path() / stem;
    std::error_code error;
    fs::create_directories(folder, error);
    // An existing folder is accepted and used again; a plain file of the same name is refused.
    if (error || !fs::is_directory(folder, error))
        return false;
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* local = client ? client->GetDatabase() : nullptr;
    // Unlike ExportDatabase this does not fall back to the default database: without a local copy
    // nothing is written and no message appears.
    if (!local)
        return false;
    std::string why;
    if (!CDBFile::WriteDatabase(*local, (folder / (stem + ".gz")).string(), false, &why)) {
        UniMessageBoxId(16035, qx::ui::MB_OK);
        return false;
    }
    return true;
}

bool CEntryExport::ExportObjectAsXml(const std::string& category, const std::string& name, const std::string& path)
{
    CDatabaseClient* client = &m_panel.GetServices().database;
    CPerDatabase* local = client ? client->GetDatabase() : nullptr;
    if (!local)
        return false;
    // The leading :: is needed, since inside the class the member of the same name hides the free
    // function.
    if (!::ExportObjectAsXml(local, category.c_str(), name.c_str(), path.c_str())) {
        UniMessageBoxId(16035, qx::ui::MB_OK);
        return false;
    }
    return true;
}

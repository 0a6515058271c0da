// The import run and its dispatcher: the import button with its dialog, dropped files, one
// file after another into the active pane, the database and template files, name prompts
// and the take-over of what the server read into the pane's local copy.
#include "app/filemanager/import/CFileImporter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/configbase/correction/CCorrectionMatrixSet.h"
#include "app/filemanager/import/CAiImportDialog.h"
#include "app/filemanager/import/CPreviewFileDlg.h"
#include "app/filemanager/import/ImportNames.h"
#include "app/filemanager/import/SvgPlacement.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/PaneSaving.h"
#include "app/filemanager/panel/ControllerPane.h"
#include "app/filemanager/panel/PaneSources.h"
#include "app/filemanager/panel/RemoteRequests.h"
#include "app/filemanager/panel/EntryTransfer.h"
#include "app/filemanager/panel/EntryNames.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/filemanager/svg/CSVG2QXLang.h"
#include "app/filemanager/svg/CSVGImporter.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CPromptDialog.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fonts/FontImport.h"
#include "core/graphics/fonts/SvgFontImport.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CIStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/Faults.h"
#include "platform/sys/BoundedFile.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/CommandMenu.h"
#include "uikit/FileChooser.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;
using qx::appui::LoadText;

namespace {

// Text numbers for LoadText and UniMessageBoxId. kUnknownError is also what a drawing's error
// starts with, so it is shown when a conversion fails without naming a reason.
constexpr unsigned kUnknownError = 11320;
constexpr unsigned kCannotOpen = 11317;
constexpr unsigned kEmptyFile = 11378;
constexpr unsigned kReplaceObject = 11321;
constexpr unsigned kNamePrompt = 11318;
constexpr unsigned kReplaceDatabase = 11335;
constexpr unsigned kExtendedContents = 7811;
constexpr unsigned kTemplateUnreadable = 7378;
constexpr unsigned kDatabaseUnreadable = 16034;
constexpr unsigned kCentreQuestion = 11395;
constexpr unsigned kUnreadParts = 11399;

bool IsOneOf(const std::string& extension, std::initializer_list<const char*> list)
{
    for (const char* item : list)
        if (qx::filemanager::SameExtension(extension, item))
            return true;
    return false;
}

// "Datei läßt sich nicht öffnen." and the path on the next line.
void ShowCannotOpen(const std::string& path)
{
    UniMessageBox(Utf8ToCStringW(LoadText(int(kCannotOpen)) + "\n" + path), qx::ui::MB_OK | qx::ui::MB_ICONERROR);
}

// The result is empty when there is no temporary folder; callers test for that before they touch a
// file, since a bare name would point into the working directory.
std::string TempFolderPath(const char* name)
{
    std::string temp;
    return GetTempDirectory(temp) ? temp + "/" + name : std::string();
}

// The category's entries of the local copy as the server names them.
const char* LocalCategory(const std::string& category)
{
    // The pointer may lead into the argument, so it is good only while that string lives and is
    // unchanged.
    return category == "Job" ? "Order" : category.c_str();
}

}  // namespace

bool CFileImporter::PreviewOpenDialog(const OpenRequest& request, std::vector<std::string>& paths, int& chosen)
{
    CPreviewFileDlg chooser(true, {}, {}, CUnicodeFileDialog::OFN_ALLOWMULTISELECT, request.filter, request.parent);
    chooser.SetFontDatabase(request.database);
    // A request index of 0 means that no kind is preset; the filters count from 1, so the first
    // one is taken.
    chooser.SetFilterIndex(request.initialIndex > 0 ? request.initialIndex : 1);
    if (chooser.DoModal() != 1)
        return false;
    paths = chooser.GetPathNames();
    chosen = chooser.GetFilterIndex();
    // An OK that brings no path counts as a cancel, so the run can rely on at least one file.
    return !paths.empty();
}

// An empty OpenDialog selects the preview chooser; a caller can pass its own function to supply
// paths without that window.
CFileImporter::CFileImporter(CQuorvantixFileDialog& panel, OpenDialog openDialog)
    : m_panel(panel), m_OpenDialog(openDialog ? std::move(openDialog) : OpenDialog(PreviewOpenDialog))
{
}

CFileImporter::~CFileImporter() = default;

// The folder is made at first use and then kept in m_pFolder, so all later copies and conversions
// share it. The path can be empty, which callers must test before building a file name on it.
const std::string& CFileImporter::Folder()
{
    if (!m_pFolder)
        m_pFolder = std::make_unique<qx::filemanager::PrivateTempFolder>();
    return m_pFolder->Path();
}

qx::shell::CActiveDatabaseControl* CFileImporter::ActiveControl() const
{
    return m_panel.m_pActiveDatabaseControl;
}

// --- the run --------------------------------------------------------------------------------

void CFileImporter::OnImport(const std::string& presetCategory)
{
    // A preset category skips the menu and goes straight to the file chooser with a filter for
    // that category.
    const bool preset = !presetCategory.empty();
    if (!preset) {
        qx::ui::CommandMenu menu;
        menu.Add(LoadText(Dlg::kCmdImportTrueType), Dlg::kCmdImportTrueType);
        menu.Add(LoadText(Dlg::kCmdImportFile), Dlg::kCmdImportFile);
        QWidget* button = m_panel.GetDlgItem(Dlg::IDC_IMPORT);
        const QPoint corner = button ? button->mapToGlobal(QPoint(0, button->height())) : QPoint();
        const int command = menu.Track(corner, &m_panel);
        // The menu held the pointer as it left the button: the button heard no leave and kept
        // its lit frame (it looked pressed) through the import that follows.
        if (button != nullptr && !button->rect().contains(button->mapFromGlobal(QCursor::pos()))) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
        if (command == Dlg::kCmdImportTrueType) {
            ImportTrueTypeFont();
            return;
        }
        if (command != Dlg::kCmdImportFile)
            return;
    }
    {
        // The wait cursor belongs to this inner block, so it is gone again before AutoSave runs at
        // the end.
        qx::ui::WaitCursor wait;
        auto& profile = GetAppProfile();
        const bool maintenance = m_panel.GetServices().maintenance;
        CCorrectionMatrixSet* corrections = m_panel.Transfer().GetCorrectionMatrices();
        if (maintenance && corrections == nullptr) {
            // A panel made on its own has nowhere to put the correction files.
            qx::platform::ReportUnfilledSeam("CEntryTransfer::SetCorrectionMatrices");
            return;
        }
        // With a preset the filter list holds a single entry, so its index says nothing about the
        // kind; this value takes its place after the chooser closes. For "PSet" and "Product" it
        // stays 0, and the file's extension decides alone.
        int forced = 0;
        std::string filter;
        // Joins a label and its pattern text with a space. No separator is added here, so the
        // loaded texts have to bring their own.
        auto entry = [](int label, int filterText) { return LoadText(label) + " " + LoadText(filterText); };
        if (maintenance) {
            filter = kMaintenanceFilter;
        } else if (preset) {
            if (presetCategory.find("Job") != std::string::npos) {
                filter = entry(7362, 11615);
                forced = kTemplate;
            } else if (presetCategory.find("PSet") != std::string::npos) {
                filter = entry(16040, 11616);
            } else if (presetCategory.find("Logo") != std::string::npos) {
                filter = entry(16041, 11617);
                forced = kLogo;
            } else if (presetCategory.find("Font") != std::string::npos) {
                filter = entry(16042, 11618);
                forced = kFont;
            } else if (presetCategory.find("Product") != std::string::npos) {
                filter = entry(16044, 11619);
            }
        } else {
            // The position of an entry in this list, counted from 1, is what the chooser returns
            // and what is stored as "Filetype". ImportFileByType compares that number with the
            // kind constants, so the order here must match them.
            filter = entry(7362, 11615) + entry(16040, 11616) + entry(16041, 11617) + entry(16042, 11618) +
                     entry(16044, 11619) + entry(7377, 11614) + " (*.*) |*.*||";
        }
        // The preview dialog writes the code table when one is picked; none from before.
        if (const std::string table = TempFolderPath(kCodeTable); !table.empty())
            std::remove(table.c_str());
        // What a cancelled copy left must not stop the files of this run.
        m_panel.Transfer().m_bTransferCancelled = 0;
        // The list opens at "Vorlage", not at the kind of the import before: a DXF or an SVG is
        // a template and a logo alike, and one meant as a template became a logo when the
        // chooser kept "Logo" unnoticed. The kind chosen is still what the run goes by.
        const int initial = preset ? forced : maintenance ? 0 : int(kTemplate);
        OpenRequest request{&m_panel, filter, initial, m_panel.GetServices().database.GetDatabase()};
        std::vector<std::string> paths;
        int chosen = 0;
        const bool ok = m_OpenDialog(request, paths, chosen);
        if (ok) {
            m_panel.Transfer().ResetTransferFlags();
            if (preset)
                chosen = forced;
            // Must be written before the loop, because ImportFileByType reads the kind back from
            // the profile instead of getting it as an argument. OnDropFiles writes nothing here,
            // so dropped files go by the kind of the last import from the chooser.
            profile.WriteProfileInt("File", "Filetype", chosen);
            bool refreshed = false;
            for (const std::string& path : paths) {
                // Cleared around each file, so that entries handled for one file are not taken as
                // handled for the next.
                m_panel.Transfer().m_strHandledEntries.clear();
                if (maintenance)
                    corrections->LoadFile(path);
                else
                    ImportFile(path, refreshed);
                m_panel.Transfer().m_strHandledEntries.clear();
            }
            m_panel.Transfer().ResetTransferFlags();
            // ImportFile reports through this flag that the tree has been redrawn already, which
            // spares a second refresh here.
            if (!refreshed)
                m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
            // The files are all loaded first and the set is applied once at the end.
            if (maintenance)
                corrections->Apply();
        }
    }
    // Reached after a cancelled chooser too; the early returns above, such as a dismissed menu,
    // skip it.
    m_panel.AutoSave(false);
}

void CFileImporter::OnDropFiles(QPoint point, const std::vector<std::string>& files)
{
    // The drop point is in the panel's coordinates, so the tree's rectangle is mapped to the panel
    // before the test. A hidden tree takes no drops.
    auto inside = [&](bool left) {
        QWidget* tree = m_panel.GetTree(left).GetWindow();
        return tree && tree->isVisible() && QRect(tree->mapTo(&m_panel, QPoint(0, 0)), tree->size()).contains(point);
    };
    bool left;
    // The file pane needs an open database and the other pane a connection; a drop anywhere else
    // is ignored without a message.
    if (inside(true) && m_panel.HasFileDatabase())
        left = true;
    else if (inside(false) && m_panel.m_bConnected)
        left = false;
    else
        return;
    // The pane is made active before any file is read, because the import steps below take their
    // target from m_bFilePaneActive.
    m_panel.SetActivePane(left);
    qx::ui::LongWork work("Import läuft ...", qx::ui::LongWork::kAtOnce);
    m_panel.Transfer().ResetTransferFlags();
    bool refreshNeeded = false;
    for (const std::string& path : files) {
        m_panel.Transfer().m_strHandledEntries.clear();
        // On the file pane a database file is opened as the pane's own database. On the other pane
        // it goes through ImportFile, which asks before it replaces the contents there.
        if (path.find(".ydb") != std::string::npos && m_panel.m_bFilePaneActive) {
            m_panel.Saving().OpenFileDatabase(path);
            refreshNeeded = true;
        } else {
            bool refreshed = false;
            if (ImportFile(path, refreshed))
                refreshNeeded = !refreshed;
        }
        m_panel.Transfer().m_strHandledEntries.clear();
    }
    m_panel.Transfer().ResetTransferFlags();
    if (refreshNeeded)
        m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
}

// Takes one file from check to clean-up: a private copy where the kind needs one, the glyph
// question, the import by type, then the reload of the pane. True does not prove that something
// was stored, as declining the name prompt of a drawing also ends in true; false stands for a
// refusal or a failure.
bool CFileImporter::ImportFile(const std::string& path, bool& refreshed)
{
    const std::string extension = qx::filemanager::FileExtension(path);
    const bool database = IsOneOf(extension, {"ydb", "gz"});
    // Only a regular file: a named pipe or a device would hold the program in its reader.
    if (qx::CheckOutsideFile(path) != qx::OutsideFileError::None) {
        ShowCannotOpen(path);
        return false;
    }
    std::string file = path;
    std::string copy;
    // Databases and the kinds listed here are read where they lie; for these copy stays empty, and
    // the clean-up below then has nothing to remove.
    if (!database && !IsOneOf(extension, {"tpl", "lgo", "par", "prd", "dbf", "fn", "fb"})) {
        // A copy of its own: what the user picked may change or go while it is read.
        if (Folder().empty() || qx::filemanager::MakeTempCopyOfFile(path, Folder(), copy) != 0) {
            if (Folder().empty())
                std::fprintf(stderr, "CQuorvantixFileDialog::MakeTempCopyOfFile() failed. No temporary folder\n");
            UniMessageBoxId(kUnknownError, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
            return false;
        }
        file = copy;
    }
    // The two paths let ShownPath translate the copy's name back, so that messages name the file
    // the user picked. They hold for this one import and are cleared at its end.
    m_strSourcePath = path;
    m_strCopyPath = copy;
    bool result = false;
    if (ConfirmGlyphCount(file)) {
        result = ImportFileByType(file, refreshed);
        // The pane is reloaded whatever the import returned. The second argument is true only for
        // a database file that goes to the server's pane.
        m_panel.ReloadPane(m_panel.m_bFilePaneActive != 0, database && !m_panel.m_bFilePaneActive);
    }
    if (!copy.empty()) {
        // The error_code form keeps a failed removal from throwing; the result of the import
        // stands regardless.
        std::error_code error;
        std::filesystem::remove(copy, error);
    }
    m_strSourcePath.clear();
    m_strCopyPath.clear();
    return result;
}

// Any path other than the current copy comes back unchanged, so files read in place can be passed
// through as well.
std::string CFileImporter::ShownPath(const std::string& path) const
{
    return !m_strCopyPath.empty() && path == m_strCopyPath ? m_strSourcePath : path;
}

bool CFileImporter::ConfirmGlyphCount(const std::string& path)
{
    const std::string extension = qx::filemanager::FileExtension(path);
    // Only these kinds are counted; any other file passes without a question.
    if (!IsOneOf(extension, {"ttf", "otf", "svg", "pfb"}))
        return true;
    const int count = CountImportableGlyphs(path);
    // A count equal to the limit already asks. Answering no makes ImportFile return false without
    // touching the database.
    if (count < kGlyphQuestionLimit)
        return true;
    const std::string question = "Do you want to import " + std::to_string(count) + " glyphs?";
    return UniMessageBox(Utf8ToCStringW(question), qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES;
}

// Sorts the file by extension and by the kind last stored in the profile. The order matters:
// databases and templates leave first, then drawings converted here, then images, and whatever
// remains goes to the server.
bool CFileImporter::ImportFileByType(const std::string& path, bool& refreshed)
{
    const int type = GetAppProfile().GetProfileInt("File", "Filetype", 0);
    const std::string extension = qx::filemanager::FileExtension(path);
    if (IsOneOf(extension, {"ydb", "gz"})) {
        // The contents of the active database are about to be replaced, so this comes before
        // anything is read; all but OK leaves them as they were.
        if (UniMessageBoxId(kReplaceDatabase, qx::ui::MB_OKCANCEL | qx::ui::MB_ICONWARNING) != qx::ui::IDOK)
            return false;
        ImportDatabaseFile(path);
        qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
        if (m_panel.m_bFilePaneActive)
            m_panel.Sources().OnFileSelectionChanged();
        return true;
    }
    // Only a suggestion taken from the file's name; AskImportName replaces it with what the user
    // enters.
    std::string name = qx::filemanager::ObjectNameOfFile(path);
    if (IsOneOf(extension, {"tpl"}))
        return ImportTemplateFile(path);

    // Drawings the program converts itself: a logo or a template with its job.
    int result = -2;
    // Stays in force when a converter fails without giving its own reason. The result above keeps
    // -2 while no converter has taken the file, and that value alone sends it on to the images and
    // the server.
    int error = int(kUnknownError);
    // The list belongs to one file; without this, the parts left out of an earlier drawing would
    // be reported for this one.
    m_strUnread.clear();
    const bool svg = IsOneOf(extension, {"svg"});
    const bool cad = IsOneOf(extension, {"dxf", "dwg"});
    const bool pdf = IsOneOf(extension, {"pdf"});
    // The same file can go two ways: a DXF becomes a logo under kLogo or kAllFiles and a template
    // under kTemplate. An SVG becomes a logo under kLogo, is left to the server under kFont, and
    // becomes a template under any other kind. A PDF under kTemplate meets neither branch and is
    // also read by the server.
    if ((svg && type == kLogo) || ((cad || pdf) && (type == kLogo || type == kAllFiles))) {
        // Declining is no failure, so it returns true and no error message follows.
        if (!AskImportName(name, "Logo"))
            return true;
        qx::ui::WaitCursor wait;
        result = svg ? ImportSvgAsLogo(path, name, error) : ImportFileAsLogo(path, name, error);
    } else if ((svg && type != kLogo && type != kFont) || (cad && type == kTemplate)) {
        if (!AskImportName(name, "Template"))
            return true;
        qx::ui::WaitCursor wait;
        result = svg ? ImportSvgAsTemplate(path, name, error) : ImportFileAsTemplate(path, name, error);
    }
    if (result != -2) {
        // What the drawing held that could not be read, named in the window.
        const std::string unread =
            m_strUnread.empty() ? std::string() : "\n\n" + LoadText(int(kUnreadParts)) + "\n" + m_strUnread;
        // The reason and the list of unread parts are put into one message, so the user does not
        // have to confirm two boxes.
        if (result != 0) {
            if (unread.empty())
                UniMessageBoxId(unsigned(error), qx::ui::MB_OK | qx::ui::MB_ICONERROR);
            else
                UniMessageBox(Utf8ToCStringW(LoadText(error) + unread), qx::ui::MB_OK | qx::ui::MB_ICONERROR);
            return false;
        }
        // The drawing is stored although parts of it are missing, hence a warning and a result of
        // true.
        if (!unread.empty())
            UniMessageBox(Utf8ToCStringW(LoadText(int(kUnreadParts)) + "\n" + m_strUnread),
                          qx::ui::MB_OK | qx::ui::MB_ICONWARNING);
        return true;
    }

    if (IsOneOf(extension, {"bmp", "jpg", "jpeg", "gif"})) {
        bool done;
        if (IsOneOf(extension, {"bmp"}))
            done = ImportBmp(path, refreshed);
        else if (IsOneOf(extension, {"gif"}))
            done = ImportGif(path);
        else
            done = ImportJpeg(path, refreshed);
        if (!done) {
            UniMessageBoxId(kUnknownError, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
            return false;
        }
        return true;
    }
    return ReadByServer(path, extension);
}

// Steps 10 to 15: the automation server reads the file into the database object.
bool CFileImporter::ReadByServer(const std::string& path, const std::string& extension)
{
    // This is the panel's shared object, not a local one: ImportW fills it here and
    // StoreServerObject later inserts the same object into the database. It must not be reused for
    // anything else in between.
    qx::shell::CActiveDbObject& object = m_panel.GetDbObjectControl();
    if (!object.FetchDispatch())
        return true;
    if (IsOneOf(extension, {"ai"})) {
        // The dialog has to be finished before ImportW below, because the converter takes the
        // options from the file that the dialog leaves. A cancel ends the import quietly.
        CAiImportDialog options(&m_panel);
        if (options.DoModal() != 1)
            return true;
    }
    // An empty drawing is refused before the server sees it.
    const bool logo = IsOneOf(extension, {"lgo", "pdf", "mcl", "ps", "ai", "dxf", "dwg", "eps"});
    if (logo) {
        std::error_code error;
        // A file that cannot be examined comes back through error and not as size 0, so it gets a
        // different message from an empty one.
        const auto size = std::filesystem::file_size(path, error);
        if (error) {
            ShowCannotOpen(ShownPath(path));
            return false;
        }
        if (size == 0) {
            UniMessageBox(Utf8ToCStringW(qx::filemanager::FormatLoadedText(int(kEmptyFile), {ShownPath(path)})),
                          qx::ui::MB_OK | qx::ui::MB_ICONERROR);
            return false;
        }
    }
    // What an earlier import left behind must never pass for this object.
    RemoveImportDump();
    // The server can refuse by returning false or by raising an exception; both end in the same
    // message.
    bool read = false;
    try {
        read = object.ImportW(extension, path);
    } catch (const qx::DispatchException&) {
        read = false;
    }
    if (!read) {
        ShowCannotOpen(ShownPath(path));
        return false;
    }
    std::string category;
    if (logo) {
        category = "Logo";
    } else if (IsOneOf(extension, {"fn", "fnt", "ttf", "otf", "pfb", "pfa"})) {
        category = "Font";
    } else if (IsOneOf(extension, {"svg"})) {
        // ImportFileByType leaves an SVG to this path only when fonts are being imported, so a
        // plain drawing is refused here instead of being stored as a font.
        if (!IsSvgFontFile(path)) {
            ShowCannotOpen(ShownPath(path));
            return false;
        }
        category = "Font";
    } else if (IsOneOf(extension, {"par"})) {
        category = "PSet";
    } else if (IsOneOf(extension, {"prd"})) {
        category = "Product";
    } else {
        // An object file of any other kind names its own place.
        std::string name;
        // The object itself supplies its category and name, so there is no name prompt and no
        // question about replacing on this path.
        qx::shell::CActiveDatabaseControl* control = ActiveControl();
        bool stored = false;
        try {
            // The order of the tests matters: the insert is reached only with a control, both
            // properties read and a category that is not empty.
            stored = control && object.GetPropertyW("Category", category) && object.GetPropertyW("DbName", name) &&
                     !category.empty() && control->InsertDbObjectEx(object, category, name, true, false, true);
        } catch (const qx::DispatchException&) {
            stored = false;
        }
        if (!stored) {
            ShowCannotOpen(ShownPath(path));
            return false;
        }
        TakeOverImportedObject(category, name);
        qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
        return true;
    }
    // Of the files that get this far, those with a category known from the extension are stored
    // under a name the user confirms, starting from the file's name.
    return StoreServerObject(path, category, qx::filemanager::ObjectNameOfFile(path));
}

bool CFileImporter::StoreServerObject(const std::string&, const std::string& category, std::string name)
{
    // A cancelled prompt leaves the database untouched and counts as done, not as failed.
    if (!AskName(name))
        return true;
    qx::ui::LongWork work("Importiere " + name + " ...", qx::ui::LongWork::kAtOnce);
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    if (!control)
        return false;
    try {
        // Parameter sets and products are looked up on the server and simply overwritten after a
        // yes. The other categories are looked up in the local copy, and the old entry is erased
        // first.
        if (category == "PSet" || category == "Product") {
            qx::shell::CActiveDbObject existing(qx::dbclient::DbObjectDriver::kProgId);
            if (existing.IsValid() && control->GetEntryW(category, name, existing) &&
                UniMessageBoxId(kReplaceObject, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
                return true;
        } else if (const std::string existing = FindLocalName(category, name); !existing.empty()) {
            // The name found may differ in case from the one entered. Erasing it under its stored
            // spelling keeps "Label" and "LABEL" from standing side by side after the insert.
            if (!ReplaceExisting(category, existing))
                return true;
        }
        // Its result is not looked at: the take-over finds nothing when it failed.
        control->InsertDbObjectEx(m_panel.GetDbObjectControl(), category, name, true, false, true);
    } catch (const qx::DispatchException&) {
    }
    m_panel.RememberExpandedGroup(category);
    // The insert above stored the object on the server; this brings the same object into the
    // pane's local copy, so the tree and preview can show it.
    TakeOverImportedObject(category, name);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    return true;
}

// The caller's name changes only on OK; after a cancel it still holds the suggestion.
bool CFileImporter::AskName(std::string& name)
{
    CPromptDialog prompt(Utf8ToCStringW(LoadText(int(kNamePrompt))), name, &m_panel);
    if (prompt.DoModal() != qx::ui::IDOK)
        return false;
    name = prompt.GetValue();
    return true;
}

// Returns the name as stored, not as asked for, because the erase needs the exact spelling; an
// empty result means there is none. The comparison goes through QString so that letters outside
// ASCII match too: "über" finds a stored "Über".
std::string CFileImporter::FindLocalName(const std::string& category, const std::string& name) const
{
    CPerDatabase* local = m_panel.GetLocalDatabase(m_panel.m_bFilePaneActive != 0);
    const CDbMap* map = local ? local->GetCategory(LocalCategory(category)) : nullptr;
    if (!map)
        return {};
    const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    for (const std::string& stored : map->GetKeys())
        if (QString::fromUtf8(stored.data(), qsizetype(stored.size())).compare(wanted, Qt::CaseInsensitive) == 0)
            return stored;
    return {};
}

// The server comes first: the local entry and the offline file go only after it has agreed, so a
// refusal leaves them in step with the server.
bool CFileImporter::EraseEverywhere(const std::string& category, const std::string& existing)
{
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    bool erased = false;
    try {
        erased = control && control->EraseEntryW(category, existing);
    } catch (const qx::DispatchException&) {
        erased = false;
    }
    if (!erased)
        return false;
    if (CPerDatabase* local = m_panel.GetLocalDatabase(m_panel.m_bFilePaneActive != 0))
        local->EraseEntry(LocalCategory(category), existing.c_str());
    m_panel.Remote().DeleteOfflineFile(category, existing);
    return true;
}

// False means that the user wants to keep the old object. AskImportName is stricter, as it goes on
// only after an erase that worked.
bool CFileImporter::ReplaceExisting(const std::string& category, const std::string& existing)
{
    if (UniMessageBoxId(kReplaceObject, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return false;
    // A failed erase leaves the old object; the insert with overwrite replaces it then.
    EraseEverywhere(category, existing);
    return true;
}

// Repeats until the name is free, the old entry has been erased, or the user gives up. A failed
// erase leads back to the prompt. The caller's name is written only on success.
bool CFileImporter::AskImportName(std::string& name, const std::string& category)
{
    const std::string first = name;
    for (;;) {
        // Each round offers the file's own name again, not the one typed last.
        std::string entered = first;
        if (!AskName(entered))
            return false;
        const std::string existing = FindLocalName(category, entered);
        if (existing.empty()) {
            name = entered;
            return true;
        }
        if (UniMessageBoxId(kReplaceObject, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
            return false;
        if (EraseEverywhere(category, existing)) {
            name = entered;
            return true;
        }
    }
}

// A dump that does not exist is no error, so the result of the removal is not looked at.
void CFileImporter::RemoveImportDump()
{
    if (const std::string dump = TempFolderPath(kImportDump); !dump.empty())
        std::remove(dump.c_str());
}

// Reads the dump, rebuilds the object from it and files it in the local copy of the active pane.
// There is no result: when a step fails, the local copy simply stays without the object.
void CFileImporter::TakeOverImportedObject(const std::string& category, const std::string& name)
{
    const std::string dump = TempFolderPath(kImportDump);
    CPerDatabase* local = m_panel.GetLocalDatabase(m_panel.m_bFilePaneActive != 0);
    if (dump.empty() || !local)
        return;
    std::ifstream in(dump, std::ios::binary);
    if (!in)
        return;
    std::string className;
    // The header is a class name closed by a colon. For "COrder:" the loop takes six characters
    // and consumes the colon, so the stream then stands at the start of the record. At 50
    // characters without a colon it stops, and the test below creates no object.
    for (char c; className.size() < 50 && in.get(c) && c != ':';)
        className += c;
    std::unique_ptr<PPersistent> object = className.size() < 50 ? local->CreateObject(className) : nullptr;
    if (!object)
        return;
    // The rest is read in binary as one block. The stream below works on this buffer by pointer
    // and length, so the string has to stay alive and unchanged until Restore is done.
    std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the removal at the end, since some platforms do not delete a file that is
    // still open.
    in.close();
    CIStream is(record.data(), record.size());
    bool restored = true;
    // A damaged record can show itself by an exception or by a failed stream; in both cases the
    // half-filled object is dropped and not inserted.
    try {
        object->Restore(is);
        restored = !is.fail();
    } catch (const std::exception&) {
        restored = false;
    }
    if (restored) {
        // Remembers the object past the release below, because the offline file is written from it
        // afterwards.
        PPersistent* kept = object.get();
        // The database owns the object only once the insert has succeeded, so the pointer is
        // released after that and not before. When the insert fails, the unique_ptr still frees
        // it.
        if (local->InsertEntry(object.get(), LocalCategory(category), name.c_str())) {
            object.release();
            if (CDatabaseClient* client = &m_panel.GetServices().database)
                client->RedrawPreview(!m_panel.m_bFilePaneActive);
            // Only logos and fonts of the file pane get an offline file; objects of the server's
            // pane are left without one here.
            if (m_panel.m_bFilePaneActive && (category == "Logo" || category == "Font"))
                m_panel.Transfer().WriteOfflineObjectFile(*kept, category, name);
        }
    }
    std::remove(dump.c_str());
}

// --- database and template files ---------------------------------------------------------------

void CFileImporter::ImportDatabaseFile(const std::string& path)
{
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    if (!control)
        return;
    const CQxConfig* config = &m_panel.GetServices().config;
    // The two flags start from the configuration: filling is on unless the classic fillings dialog
    // is used, and idMatrix is on unless the code types are limited. They also choose the message
    // when the import fails: if either is set, it speaks of extended contents.
    bool filling = !(config && config->UseClassicFillingsDialog());
    bool idMatrix = !(config && config->IsLimitedCodeTypes());
    bool imported = false;
    try {
        imported = control->ImportExW(path, true, filling, idMatrix);
    } catch (const qx::DispatchException&) {
        imported = false;
    }
    const bool left = m_panel.m_bFilePaneActive != 0;
    if (imported) {
        // The job list has a try of its own, so an error in it does not turn a finished import
        // into a failed one; the pane is reloaded either way.
        try {
            if (m_panel.m_pActiveList)
                control->GetEntries("Job", *m_panel.m_pActiveList);
        } catch (const qx::DispatchException&) {
        }
        m_panel.ReloadPane(left, !left);
        m_panel.RefreshDatabaseTree(left);
    } else {
        UniMessageBoxId(filling || idMatrix ? kExtendedContents : kDatabaseUnreadable, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
        // The contents may have changed before the failure, so the pane is reloaded here as well.
        m_panel.ReloadPane(left, false);
    }
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
}

bool CFileImporter::ImportTemplateFile(const std::string& path)
{
    // Both start as false and are handed to ConnectExW, so a true one after a refused connection
    // came from that call. That is how extended contents are told apart from an unreadable file.
    bool filling = false, idMatrix = false;
    bool connected = false;
    std::error_code error;
    // A path that is not a regular file is never passed to the connection and ends in the message
    // for an unreadable template.
    if (std::filesystem::is_regular_file(path, error)) {
        try {
            connected = m_panel.m_OwnConnection.ConnectExW("Template", path, filling, idMatrix);
        } catch (const qx::DispatchException&) {
            connected = false;
        }
    }
    if (!connected) {
        if (filling || idMatrix)
            UniMessageBoxId(kExtendedContents, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
        else
            m_panel.Controller().ShowMessageOrVersionConflict(kTemplateUnreadable);
        return false;
    }
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    qx::shell::CActiveList jobs(qx::dbclient::ListDriver::kProgId);
    if (!control || !jobs.IsValid())
        return true;
    // The sorted list where the server offers it, else its own order.
    bool listed = false;
    try {
        listed = m_panel.m_ThirdDatabase.GetEntriesEx("Job", true, jobs);
    } catch (const qx::DispatchException&) {
        listed = false;
    }
    // An exception ends the loop, but jobs copied before it stay in the database.
    try {
        // The plain listing is tried only when the sorted one was refused or raised an exception.
        if (!listed && !m_panel.m_ThirdDatabase.GetEntries("Job", jobs))
            return true;
        // Last first, as the list is walked backwards.
        for (bool more = jobs.StepLast(); more; more = jobs.Prev()) {
            std::string job;
            if (!jobs.GetPropertyW("name", job) || job.empty())
                continue;
            std::string newName;
            // Copies the job together with what it depends on. When the copy is stored under
            // another name, that name comes back in newName; the fetches below need it, or they
            // would ask for the wrong entry.
            m_panel.Transfer().CopyEntryWithDependencies("Job", job, m_panel.m_ThirdDatabase, *control, true, true, newName);
            const std::string stored = newName.empty() ? job : newName;
            m_panel.RememberExpandedGroup("Job");
            // The job and its template share one name, and both are needed in the local copy.
            m_panel.Transfer().FetchEntryIntoLocalDatabase("Job", stored, stored, false, {}, control);
            m_panel.Transfer().FetchEntryIntoLocalDatabase("Template", stored, stored, false, {}, control);
            m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
            qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
        }
    } catch (const qx::DispatchException&) {
    }
    return true;
}

// --- drawings as templates ------------------------------------------------------------------------

void CFileImporter::EditorFieldSize(long& width, long& height) const
{
    width = height = 0;
    const auto& field = m_panel.GetOtherPanels().editorField;
    // A missing callback, a refusal and a side of zero or less all lead to the same square field.
    // Its 1000000 units stand for 100 mm, so one unit is a ten-thousandth of a millimetre.
    if (!field || !field(width, height) || width <= 0 || height <= 0) {
        // Without the layout editor: the field of the marking heads' usual 100 mm lens.
        width = height = 1000000;
    }
}

// Converts the drawing to SVG first and then takes the same way as an SVG file, so placement and
// storing exist only once.
int CFileImporter::ImportFileAsTemplate(const std::string& path, const std::string& name, int& error)
{
    std::string converted;
    if (ConvertToSvg(path, converted) != 0) {
        // A drawing of nothing the converter draws: say what it held.
        AddSkippedEntities(path);
        // The empty-drawing message is used only when there is something to name; otherwise the
        // error set by the caller stands.
        if (!m_strUnread.empty())
            error = CSVG2QXDBItem::kEmptyDrawing;
        return -1;
    }
    const int result = ImportSvgAsTemplate(converted, name, error);
    // Must come after the import, because ImportSvgAsTemplate overwrites m_strUnread with its own
    // list.
    AddSkippedEntities(path);
    return result;
}

void CFileImporter::AddSkippedEntities(const std::string& source)
{
    // The converter's SVG elements named as the CAD drawing names them ("<text>" told its
    // author nothing).
    if (IsOneOf(qx::filemanager::FileExtension(source), {"dxf", "dwg"}))
        m_strUnread = qx::filemanager::NameAsDxfEntities(m_strUnread);
    if (Folder().empty())
        return;
    // The entities of a CAD drawing that its conversion left out come first.
    const std::string skipped = qx::ReadImportSkippedReport(m_pFolder->Path() + "/" + kSvgConversion);
    // Nothing was reported as skipped, so the converter's own list stays as it is.
    if (skipped.empty())
        return;
    // Puts the two lists together with a line break between them, and without a stray blank line
    // when the second one is empty.
    m_strUnread = m_strUnread.empty() ? skipped : skipped + "\n" + m_strUnread;
}

// Runs the reader once to learn the extent of the drawing and, if the user wants it centred, a
// second time with an offset and a scale. Returns 0 on success and the error number otherwise.
int CFileImporter::ImportSvgAsTemplate(const std::string& path, const std::string& name, int& error)
{
    CSVGImporter reader(path);
    CSVG2QXLang converter(m_panel.GetServices().database, name);
    const bool imported = reader.Import(converter, error);
    // The second run below reads the same file again: the first names what was not read.
    m_strUnread = converter.DescribeUnread();
    if (!imported)
        return error;
    long fieldWidth = 0, fieldHeight = 0;
    EditorFieldSize(fieldWidth, fieldHeight);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The extents are known only after a complete run, which is why the placement cannot be worked
    // out beforehand.
    converter.GetExtents(minX, minY, maxX, maxY);
    const qx::filemanager::SvgPlacement placement =
        qx::filemanager::PlaceTemplate(minX, minY, maxX, maxY, fieldWidth, fieldHeight);
    // A drawing that lies in the field stays where it was drawn; only one beyond it is
    // offered the centre.
    if (placement.outside &&
        UniMessageBoxId(kCentreQuestion, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES) {
        // Without this the texts gathered in the first run would still be there when the second
        // run adds them again.
        converter.ClearTexts();
        converter.SetPlacement(float(placement.offsetX), float(placement.offsetY), placement.scale);
        if (!reader.Import(converter, error))
            return error;
    }
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    m_panel.RememberExpandedGroup("Job");
    // The entries are fetched under the name the converter was given, so this must come after the
    // last run of the reader; an earlier fetch would bring the uncentred drawing into the local
    // copy.
    m_panel.Transfer().FetchEntryIntoLocalDatabase("Job", name, name, false, {}, control);
    m_panel.Transfer().FetchEntryIntoLocalDatabase("Template", name, name, false, {}, control);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    return 0;
}

#pragma once
#include <QPoint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/filemanager/import/TempCopy.h"

class CPerDatabase;
class CQuorvantixFileDialog;
class QWidget;
namespace qx::shell {
class CActiveDatabaseControl;
}

// Files of the PC into the active pane's database: the file manager's import button, the
// trees' import commands and dropped files. One dispatcher decides from the extension and
// the chosen file type what a file becomes: the whole database, the jobs of a template
// file, a job drawn from a drawing, a logo (vector, SVG, bitmap), a font, a parameter set,
// a product configuration, or whatever the automation server reads itself. The panel's
// controls do the database work; each import ends with the new object in the pane's local
// copy, its tree rebuilt and every panel's change flag 2 set.
//
// Files from outside are read by the server or our own readers only; their copies live
// in a folder of the import's own (mkdtemp), and no path reaches a shell.
class CFileImporter {
public:
    // File types of the import dialog's filter list (the profile's "File"/"Filetype").
    enum FileType : int { kNone = 0, kTemplate = 1, kParameterSet = 2, kLogo = 3, kFont = 4, kProduct = 5,
                          kDatabase = 6, kAllFiles = 7 };
    static constexpr int kImportMenu = 11503;  // "FILE_MENU_IMPORTIEREN"
    static constexpr int kGlyphQuestionLimit = 2000;
    static constexpr const char* kSvgConversion = "__svgtmp.svg";
    static constexpr const char* kTracedBitmap = "__bmptmp.ai";
    static constexpr const char* kCodeTable = "_system.ccl";
    static constexpr const char* kImportDump = "~import";
    static constexpr const char* kMaintenanceFilter = "Stützstellen/Matrix Dateien (*.xml)|*.xml|";

    // The open dialog of the import: the filter list in the class library's form and the
    // index to start on (1-based); true on OK with the paths in the order chosen and the
    // index of the filter chosen.
    struct OpenRequest {
        QWidget* parent = nullptr;
        std::string filter;
        int initialIndex = 0;
        // The local copy a previewed font is read into (the panel's database client's).
        CPerDatabase* database = nullptr;
    };
    using OpenDialog = std::function<bool(const OpenRequest& request, std::vector<std::string>& paths, int& chosenIndex)>;
    // The program's open dialog: the font preview dialog (CPreviewFileDlg), several files at once.
    static bool PreviewOpenDialog(const OpenRequest& request, std::vector<std::string>& paths, int& chosenIndex);

    // The first frame of a picture file (the image loader by default; tests fail it).
    using PictureReader = std::function<bool(const std::string& path, const std::string& bmpCopy)>;
    static void SetPictureReader(PictureReader reader);

    explicit CFileImporter(CQuorvantixFileDialog& panel, OpenDialog openDialog = PreviewOpenDialog);
    ~CFileImporter();
    CFileImporter(const CFileImporter&) = delete;
    CFileImporter& operator=(const CFileImporter&) = delete;

    // --- the run -------------------------------------------------------------------------
    // Button 11106 (no category: the import menu first) and the trees' import command with
    // the category of the group ("Job", "PSet", "Logo", "Font", "Product").
    void OnImport(const std::string& presetCategory = {});
    // Files dropped at a point of the panel (its own coordinates).
    void OnDropFiles(QPoint point, const std::vector<std::string>& files);
    // One file into the active pane.
    bool ImportFile(const std::string& path, bool& refreshed);
    // True when the font file is to be read: a question from kGlyphQuestionLimit characters.
    bool ConfirmGlyphCount(const std::string& path);
    // The dispatcher: true when the import ended or the user declined it, false after a
    // reported failure or a declined database replacement.
    bool ImportFileByType(const std::string& path, bool& refreshed);
    // The name prompt with the overwrite question; false when declined.
    bool AskImportName(std::string& name, const std::string& category);
    // Replaces the active pane's database by the database file.
    void ImportDatabaseFile(const std::string& path);
    // The object the server left in "~import" into the pane's local copy.
    void TakeOverImportedObject(const std::string& category, const std::string& name);
    // 0, or the catalogue number of the failure. Both SVG imports leave what the drawing
    // held that could not be read in GetUnread.
    int ImportSvgAsTemplate(const std::string& path, const std::string& name, int& error);
    int ImportFileAsTemplate(const std::string& path, const std::string& name, int& error);

    // --- logos ---------------------------------------------------------------------------
    bool StoreLogo(const std::string& name, const std::string& file);
    bool StoreScaledBitmap(const std::string& name, const std::string& file, const std::string& intensity,
                           const std::string& reserved);
    bool StoreBitmapLogo(const std::string& file, const std::string& name, int intensity);
    bool ImportBitmapFile(const std::string& name, const std::string& file, const std::string& intensity,
                          const std::string& reserved);
    // An uncompressed 24-bit BMP of the picture's first frame in the import's folder.
    bool CopyBitmapToTemp(const std::string& file, std::string& copy);
    bool ImportBmp(const std::string& file, bool& refreshed);
    bool ImportJpeg(const std::string& file, bool& refreshed);
    bool ImportGif(const std::string& file);
    // centre: whether the drawing goes to the field's centre; asked when not given.
    int ImportSvgAsLogo(const std::string& file, const std::string& name, int& error,
                        std::optional<bool> centre = std::nullopt);
    int ImportFileAsLogo(const std::string& file, const std::string& name, int& error);
    // 0 and converted = the SVG made of the drawing; -1 when no converter made one.
    int ConvertToSvg(const std::string& file, std::string& converted);

    // --- fonts ---------------------------------------------------------------------------
    // Command 50506: the TrueType import sheet, then the name, then the server reads the face.
    void ImportTrueTypeFont();
    // The installed face (or a font file) of that style as the font "name" of the active
    // pane; the codes come from "_system.ccl". Asks nothing: a font of that name is replaced.
    bool StoreTrueTypeFont(const std::string& name, const std::string& face, const std::string& style,
                           const std::string& range);
    // True when that many characters are to be imported: a question above kGlyphQuestionLimit.
    bool ConfirmCharacterCount(int count);
    // Command 50522: the logo becomes one glyph of a new or existing font.
    void ConvertLogoToGlyph(const std::string& logoName);
    // "Glyph:<c>:<left>:<right>:<baseline>" with two decimals each.
    static std::string GlyphRecordName(char16_t character, float left, float right, float baseline);

    // What the last SVG import could not read, one kind a line ("<rect>: 2"); empty when
    // it read everything.
    const std::string& GetUnread() const { return m_strUnread; }

    // The stored name that equals name but for case in the category of the pane's local
    // copy; empty when none.
    std::string FindLocalName(const std::string& category, const std::string& name) const;
    // The import's own folder ("" when it cannot be made).
    const std::string& Folder();

private:
    bool ImportTemplateFile(const std::string& path);
    // Asks 11321 for an existing name; false on No. Yes erases the old entry.
    bool ReplaceExisting(const std::string& category, const std::string& existing);
    bool EraseEverywhere(const std::string& category, const std::string& existing);
    bool ReadByServer(const std::string& path, const std::string& extension);
    bool StoreServerObject(const std::string& path, const std::string& category, std::string name);
    bool AskName(std::string& name);
    void RemoveImportDump();
    // The field the logo import uses: the default head's, else the editor's.
    void LogoField(long& width, long& height) const;
    void EditorFieldSize(long& width, long& height) const;
    qx::shell::CActiveDatabaseControl* ActiveControl() const;
    bool ImportPicture(const std::string& file, bool& refreshed, bool fromJpeg);

    // Puts the pre-processor's report of the entities a CAD drawing's conversion did not
    // draw (beside its output in the import's folder) before what GetUnread names; the
    // elements a DXF's conversion drew named by their entities.
    void AddSkippedEntities(const std::string& source);

    // The path the user sees for a file: the chosen file, not its private copy.
    std::string ShownPath(const std::string& path) const;

    CQuorvantixFileDialog& m_panel;
    const OpenDialog m_OpenDialog;
    std::unique_ptr<qx::filemanager::PrivateTempFolder> m_pFolder;
    std::string m_strSourcePath, m_strCopyPath;
    std::string m_strUnread;
};

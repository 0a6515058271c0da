/*
 * Imports logos, drawings, pictures, fonts and traced images on remote request. Inside HandOver a
 * method prepares its input where needed, lets one of the executor's Store calls put it into the
 * database, and on success refreshes the file lists and the active panel. Temporary changes on
 * disk belong to scope objects: one removes a scratch folder, the other puts the density file
 * back, whichever return is taken. They therefore have to live until the Store call has read the
 * files.
 */
#include "app/remoteexec/CImportOperations.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/filemanager/import/PictureCopy.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/ShellMessages.h"
#include "core/graphics/fonts/CodeTable.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/PathHelpers.h"

namespace {

// Looked for in the data root first and then, as a starting copy, in the program folder.
constexpr char kImportParameterFile[] = "ImportParameter.xml";
constexpr int kDefaultDensity = 1200;
constexpr int kConvertTimeoutMs = 60000;

// Reads in binary mode, so line ends survive and a later restore writes the same bytes. A file
// that cannot be opened gives nullopt, while an empty file gives an empty string; ImportAi relies
// on that to tell a missing file from an existing one.
std::optional<std::string> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

// Writes a temporary file beside the target and renames it over the target.
bool ReplaceFile(const std::string& path, const std::string& bytes)
{
    // Beside the target means on the same file system, which rename needs. Until the rename the
    // target keeps its old content, so a failed write does no harm to it.
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream before the rename. The flush brings out write errors
        // that buffering would otherwise hide until then.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// Goes on behind the inserted text. When "\n" becomes "\r\n" in "a\nb", the hit is at 1 and the
// search resumes at 3; resuming at 1 would find the new line feed again without end. The searched
// text must not be empty, for the same reason.
std::string Replace(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Folds A to Z alone and independently of the locale; other bytes, such as those of UTF-8 letters,
// have to match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// A fresh folder of its own below the temporary folder: other imports' files and the
// launcher's threshold.ini stay untouched.
class ScratchFolder {
public:
    // A failure leaves m_Path empty, which the imports test before they use the folder.
    ScratchFolder()
    {
        std::string temp;
        if (!GetTempDirectory(temp))
            return;
        std::string pattern = temp + "/remote-XXXXXX";
        // mkdtemp creates the folder and writes the unique ending over the six X in place, so it
        // needs the string's own writable buffer.
        if (::mkdtemp(pattern.data()))
            m_Path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code error;
        // Skips the folder that was not created. The error_code overload keeps a failed removal
        // from throwing out of the destructor.
        if (!m_Path.empty())
            std::filesystem::remove_all(m_Path, error);
    }
    // A copy would remove the folder while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return m_Path; }
    // The folder's name below the temporary folder.
    std::string Name() const { return std::filesystem::path(m_Path).filename().string(); }

private:
    std::string m_Path;
};

// Puts ImportParameter.xml of the data root back as it was (or removes the copy made).
class ImportParameterRestore {
public:
    // An original without value means that the file did not exist before, and makes the destructor
    // remove it instead of writing it back.
    ImportParameterRestore(std::string path, std::optional<std::string> original)
        : m_Path(std::move(path)), m_Original(std::move(original))
    {
    }
    ~ImportParameterRestore()
    {
        if (m_Original)
            ReplaceFile(m_Path, *m_Original);
        else
            std::remove(m_Path.c_str());
    }
    ImportParameterRestore(const ImportParameterRestore&) = delete;
    ImportParameterRestore& operator=(const ImportParameterRestore&) = delete;

private:
    std::string m_Path;
    std::optional<std::string> m_Original;
};

}  // namespace

// --- helpers ---------------------------------------------------------------------------------------

// Only the density element's text changes; the tail behind the root element is dropped,
// line ends are written as CR LF.
bool CImportOperations::WriteImportParameter(const std::string& directory, int density)
{
    const std::string path = directory + "/" + kImportParameterFile;
    const auto bytes = ReadBytes(path);
    if (!bytes)
        return false;
    // Line ends are brought to a bare line feed first; otherwise the last step would turn an
    // existing CR LF into CR CR LF.
    std::string text = Replace(*bytes, "\r\n", "\n");
    const std::size_t close = text.find("</ImportParameter>");
    if (close == std::string::npos || close == 0)
        return false;
    // Cut before the density is searched, so an element behind the root's end cannot be taken for
    // it.
    text.resize(close + std::string_view("</ImportParameter>").size());
    const std::size_t open = text.find("<density>");
    if (open == std::string::npos || open == 0)
        return false;
    const std::size_t value = open + std::string_view("<density>").size();
    const std::size_t end = text.find("</density>", value);
    if (end == std::string::npos)
        return false;
    // Replaces what stands between the tags: with density 600, "<density>1200</density>" becomes
    // "<density>600</density>". An empty element works too, as end then equals value.
    text.replace(value, end - value, std::to_string(density));
    return ReplaceFile(path, Replace(text, "\n", "\r\n"));
}

// Takes the first range whose name matches without regard to case. An unknown name is no error but
// gives the default range.
int CImportOperations::GlyphSetIndex(const std::string& name)
{
    for (int i = 0; i < qx::kCodeRangeCount; ++i) {
        const qx::CodeRange* range = qx::GetCodeRange(i);
        if (range && range->name && EqualsNoCase(range->name, name))
            return i;
    }
    return qx::kDefaultCodeRange;
}

std::string CImportOperations::CopyBitmapToFolder(const std::string& path, const std::string& folder)
{
    // The copy keeps the file name of the source. A path that ends in a separator has none, so
    // "tmp.bmp" steps in. An empty return value tells the caller that the picture could not be
    // written.
    const std::string name = std::filesystem::path(qx::NormalizePath(path)).filename().string();
    const std::string copy = folder + "/" + (name.empty() ? std::string("tmp.bmp") : name);
    // The file manager's picture copy: one reader for the remote and the interactive import.
    return qx::filemanager::WritePictureAsBmp(path, copy) ? copy : std::string();
}

// --- imports ------------------------------------------------------------------------------------------

int CImportOperations::ImportAi(const std::string& name, const std::string& options, const std::string& path,
                                int density)
{
    return m_Executor.HandOver([&] {
        // Declared outside the if so that it lives to the end of the lambda: the file goes back
        // after StoreLogo has run, not before.
        std::optional<ImportParameterRestore> restore;
        // -1 leaves the parameter file alone, and restore stays empty.
        if (density != -1) {
            const std::string root = qx::GetDataRoot();
            const std::string target = root + "/" + kImportParameterFile;
            std::optional<std::string> original = ReadBytes(target);
            // Two values on purpose: original records whether the data root had the file, start is
            // the content to work from. Taking the program's copy as original would leave that
            // copy behind after the import.
            std::optional<std::string> start = original;
            if (!start) {
                std::string program;
                if (GetProgramDirectory(program))
                    start = ReadBytes(program + "/" + kImportParameterFile);
            }
            // Without a parameter file the density cannot be set: reported as a failed store.
            if (!start || !EnsureDirectoryExists(root))
                return static_cast<int>(qxcConnectionError);
            if (!original && !ReplaceFile(target, *start))
                return static_cast<int>(qxcConnectionError);
            // Set up before the density is written, so that from here on each way out puts the
            // file back.
            restore.emplace(target, original);
            WriteImportParameter(root, density);
        }
        if (!m_Executor.StoreLogo(name, path, options))
            return static_cast<int>(qxcConnectionError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// The same store as ImportAi with empty options and without touching the density.
int CImportOperations::ImportLogoFile(const std::string& name, const std::string& path)
{
    return m_Executor.HandOver([&] {
        if (!m_Executor.StoreLogo(name, path, std::string()))
            return static_cast<int>(qxcConnectionError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CImportOperations::ImportSVG(const std::string& name, const std::string& path)
{
    return m_Executor.HandOver([&] {
        // A file that is no SVG drawing, or one of which nothing was read, is refused and
        // stores nothing; without the file manager nothing can be stored.
        const int result = m_Executor.StoreSvgLogo(name, path);
        // A negative result means that nothing could be stored, a positive one that the drawing
        // was refused; the caller gets a different code for each.
        if (result < 0)
            return static_cast<int>(qxcConnectionError);
        if (result != 0)
            return static_cast<int>(qxcImportError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CImportOperations::ImportBmp(const std::string& name, const std::string& path, const std::string& intensity,
                                 const std::string& mode)
{
    return m_Executor.HandOver([&] {
        // Has to outlive StoreScaledBitmap, which gets the path of a copy inside this folder.
        ScratchFolder scratch;
        if (scratch.Path().empty())
            return static_cast<int>(qxcUndefinedError);
        const std::string copy = CopyBitmapToFolder(path, scratch.Path());
        if (copy.empty())
            return static_cast<int>(qxcUndefinedError);
        // atoi turns text that is no number into 0, so the intensity is not refused here.
        if (!m_Executor.StoreScaledBitmap(name, copy, std::atoi(intensity.c_str()), mode))
            return static_cast<int>(qxcConnectionError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CImportOperations::ImportGif(const std::string& name, const std::string& path, const std::string& intensity,
                                 const std::string& mode)
{
    return m_Executor.HandOver([&] {
        // The GIF goes to the store from its own path, without the BMP copy ImportBmp makes.
        if (!m_Executor.StoreGif(name, path, std::atoi(intensity.c_str()), mode))
            return static_cast<int>(qxcConnectionError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CImportOperations::ImportTTF(const std::string& name, const std::string& path, std::string& style,
                                 std::string& glyphSet)
{
    // Both are references, so the caller sees the defaults that were filled in.
    if (style.empty())
        style = "Regular";
    if (glyphSet.empty())
        glyphSet = "All glyphs";
    return m_Executor.HandOver([&] {
        const std::string selection = qx::GetDefaultCodeTablePath();
        // The glyph range is written to the code table file before the font is stored, so the
        // import finds the selection in place. A missing path or a failed write stops the import
        // with the font's error code.
        if (selection.empty() || WriteCodeTableRange(selection, GlyphSetIndex(glyphSet)) != 0)
            return static_cast<int>(qxcFontImportError);
        if (!m_Executor.StoreTrueTypeFont(name, path, style, glyphSet))
            return static_cast<int>(qxcFontImportError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

int CImportOperations::ImportTrace(const std::string& name, const std::string& options, const std::string& path)
{
    return m_Executor.HandOver([&] {
        ScratchFolder scratch;
        if (scratch.Path().empty())
            return static_cast<int>(qxcUndefinedError);
        // Goes in as the picture's path and is handed to StoreLogo after the conversion, so the
        // converter can change it to the file it made.
        std::string output = path;
        // The target is named relative to the temporary folder, such as
        // "remote-ab12cd/__bmptmp.ai", hence Name() and not Path(). The scratch folder has to
        // exist until StoreLogo is done.
        if (m_Executor.RunTraceConverter(output, scratch.Name() + "/__bmptmp.ai", options) != 0)
            return static_cast<int>(qxcUndefinedError);
        if (!m_Executor.StoreLogo(name, output, std::string()))
            return static_cast<int>(qxcUndefinedError);
        m_Executor.SendTo(m_Executor.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS);
        m_Executor.SendTo(m_Executor.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL);
        return static_cast<int>(qxcOk);
    });
}

// Logos from files: vector files the server reads, SVG drawings placed in the marking field,
// DXF, DWG and PDF drawings through SVG, and pictures as scalable bitmaps or traced.
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/filemanager/import/CFileImporter.h"
#include "app/filemanager/import/ImportNames.h"
#include "app/filemanager/import/PictureCopy.h"
#include "app/filemanager/import/SvgPlacement.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/filemanager/svg/CSVG2QXLogo.h"
#include "app/filemanager/svg/CSVGImporter.h"
#include "app/shell/CPromptDialog.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dialogs/CBitmapDialog.h"
#include "app/ui/dialogs/ImageFrames.h"
#include "core/model/CHead.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/ImportConverter.h"
#include "core/persist/NumberText.h"
#include "core/persist/PathHelpers.h"
#include "core/persist/TextHelpers.h"
#include "platform/process/Process.h"
#include "platform/sys/BoundedFile.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

using Dlg = CQuorvantixFileDialog;
using qx::appui::LoadText;

namespace {

constexpr unsigned kLogoUnknownError = 11320;
constexpr unsigned kLogoEmpty = 11394;  // "Das Logo ist leer. Import abgebrochen!"
constexpr unsigned kLogoCannotOpen = 11317;
constexpr unsigned kLogoReplace = 11321;
constexpr unsigned kLogoNamePrompt = 11318;
constexpr unsigned kLogoStoreFailed = 16125;
constexpr unsigned kLogoCentreQuestion = 11395;
// A conversion that runs longer counts as failed.
constexpr std::chrono::seconds kPictureConvertTimeout{60};

void ShowPictureUnreadable(const std::string& path)
{
    UniMessageBox(Utf8ToCStringW(LoadText(int(kLogoCannotOpen)) + "\n" + path), qx::ui::MB_OK | qx::ui::MB_ICONERROR);
}

// The picture's first frame as an uncompressed 24-bit BMP: Qt's readers, ImageMagick for
// what they do not take (its input a copy under a fixed name, its arguments a vector).
bool ReadPictureAsBmp(const std::string& path, const std::string& bmpCopy)
{
    QImage image = qx::appui::ReadImageFile(path);
    if (image.isNull())
        return false;
    return qx::appui::SaveBmpFile(image, bmpCopy);
}

bool ConvertPictureWithImageMagick(const std::string& path, const std::string& bmpCopy)
{
    // Fallback for pictures the first reader did not take. It works on a copy beside the target
    // and reports false when the program is not found, the file is refused or the run fails.
    const std::string program = qx::platform::FindInPath("convert");
    if (program.empty() || qx::CheckOutsideFile(path) != qx::OutsideFileError::None)
        return false;  // no pipe or device is copied
    std::error_code error;
    // A fixed name with the file's own extension, by which ImageMagick knows the format.
    std::string extension;
    // Only ASCII letters and digits are kept: an extension "t-if" gives the copy the name
    // "source.tif".
    for (const char c : qx::filemanager::FileExtension(path))
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            extension += c;
    const std::string source =
        std::filesystem::path(bmpCopy).parent_path().string() + "/source" + (extension.empty() ? "" : "." + extension);
    if (!std::filesystem::copy_file(path, source, std::filesystem::copy_options::overwrite_existing, error))
        return false;
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), std::begin(qx::appui::kImageMagickLimits), std::end(qx::appui::kImageMagickLimits));
    // "[0]" picks the first frame, and the "BMP3:" prefix sets the output format whatever
    // extension the target has. The limits stand before the input because ImageMagick handles its
    // arguments in order.
    argv.insert(argv.end(), {source + "[0]", "BMP3:" + bmpCopy});
    const qx::platform::RunResult run = qx::platform::RunAndWait(argv, kPictureConvertTimeout);
    // The copy is removed before the result is looked at, so it goes after a failed run too.
    std::filesystem::remove(source, error);
    if (!run.started || run.timedOut || run.exitCode != 0)
        return false;
    // Read back and written again: the server reads only what Qt wrote as a plain BMP.
    QImage image = qx::appui::ReadImageFile(bmpCopy);
    return qx::appui::SaveBmpFile(image, bmpCopy);
}

CFileImporter::PictureReader& PictureReaderHook()
{
    // One reader for the whole process, empty until SetPictureReader fills it.
    static CFileImporter::PictureReader hook;
    return hook;
}

// The name a picture offers: its title up to the last '.', whole when that is the first.
std::string OfferedName(const std::string& path)
{
    const std::string title = std::filesystem::path(path).filename().string();
    // "photo.old.png" offers "photo.old" and ".png" stays ".png". ObjectNameOfFile differs: it
    // cuts at the first dot.
    const std::size_t dot = title.rfind('.');
    return dot == std::string::npos || dot == 0 ? title : title.substr(0, dot);
}

}  // namespace

void CFileImporter::SetPictureReader(PictureReader reader)
{
    PictureReaderHook() = std::move(reader);
}

bool qx::filemanager::WritePictureAsBmp(const std::string& path, const std::string& target)
{
    // An installed reader replaces only the Qt step; ImageMagick is still tried when that reader
    // fails.
    const CFileImporter::PictureReader& reader = PictureReaderHook();
    const bool read = reader ? reader(path, target) : ReadPictureAsBmp(path, target);
    if (read || ConvertPictureWithImageMagick(path, target))
        return true;
    // A failed attempt may have left part of a file under the target name, so it is removed.
    std::error_code error;
    std::filesystem::remove(target, error);
    return false;
}

bool CFileImporter::StoreLogo(const std::string& name, const std::string& file)
{
    // The extension chooses the import format, so a file without one is refused before anything is
    // touched.
    const std::string format = qx::filemanager::FileExtension(file);
    qx::shell::CActiveDbObject& object = m_panel.GetDbObjectControl();
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    if (format.empty() || !control || !object.FetchDispatch())
        return false;
    RemoveImportDump();
    try {
        if (!object.ImportW(format, file) || !control->InsertDbObjectEx(object, "Logo", name, true, false, true))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    // Reached only once the object is in the database; each failure above returns before it, a
    // dispatch exception included.
    TakeOverImportedObject("Logo", name);
    return true;
}

bool CFileImporter::StoreScaledBitmap(const std::string& name, const std::string& file, const std::string& intensity,
                                      const std::string&)
{
    qx::shell::CActiveDbObject& object = m_panel.GetDbObjectControl();
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    if (!control)
        return false;
    RemoveImportDump();
    try {
        // The order matters: the bitmap object is created first, then gets its intensity, then the
        // picture, and is inserted last. The first step that fails ends the chain, so nothing
        // incomplete is inserted.
        if (!object.CreateDbObject("CScaleBitmap") || !object.SetPropertyW("Intensity", intensity) ||
            !object.ImportW("bmp", file) || !object.FetchDispatch() ||
            !control->InsertDbObjectEx(object, "Logo", name, true, false, true))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    TakeOverImportedObject("Logo", name);
    return true;
}

bool CFileImporter::StoreBitmapLogo(const std::string& file, const std::string& name, int intensity)
{
    // Keeping the existing logo is the user's choice and not a failure, so it returns true without
    // a message. Only a failed store reports an error and returns false.
    if (const std::string existing = FindLocalName("Logo", name); !existing.empty() && !ReplaceExisting("Logo", existing))
        return true;
    m_panel.RememberExpandedGroup("Logo");
    if (StoreScaledBitmap(name, file, std::to_string(intensity), {})) {
        qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
        return true;
    }
    UniMessageBoxId(kLogoUnknownError, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
    return false;
}

bool CFileImporter::ImportBitmapFile(const std::string& name, const std::string& file, const std::string& intensity,
                                     const std::string& reserved)
{
    // Stores under the given name without looking for an existing logo here, unlike
    // StoreBitmapLogo. The temporary copy is removed whether or not storing worked.
    std::string frame;
    if (!CopyBitmapToTemp(file, frame))
        return false;
    const bool stored = StoreScaledBitmap(name, frame, intensity, reserved);
    std::error_code error;
    std::filesystem::remove(frame, error);
    return stored;
}

bool CFileImporter::CopyBitmapToTemp(const std::string& file, std::string& copy)
{
    // The result stays empty on every failure and is set only after the BMP has been written.
    copy.clear();
    if (Folder().empty())
        return false;
    // The bitmap work has a folder of its own: emptying it leaves the import's other files.
    const std::string folder = Folder() + "/bitmap";
    if (!EnsureDirectoryExists(folder))
        return false;
    // Each call empties the folder, so a copy from an earlier call is gone after the next one.
    // Only one picture can be worked on at a time.
    DeleteDirectoryContents(folder);
    // The copy keeps the file's own title, so "photo.png" holds BMP data under that name. A title
    // that is empty or names a folder is replaced, as it would not give a file inside this one.
    std::string name = std::filesystem::path(qx::NormalizePath(file)).filename().string();
    if (name.empty() || name == "." || name == "..")
        name = "tmp.bmp";
    const std::string target = folder + "/" + name;
    if (!qx::filemanager::WritePictureAsBmp(file, target))
        return false;
    copy = target;
    return true;
}

bool CFileImporter::ImportBmp(const std::string& file, bool& refreshed)
{
    // True does not mean that a logo was stored: it also covers a cancelled dialog, name or
    // replacement and a picture already reported as unreadable. Only refreshed tells these apart;
    // it is set after a successful store and otherwise left as the caller passed it.
    std::string copy;
    if (!CopyBitmapToTemp(file, copy))
        return false;
    auto dropCopy = [&] {
        std::error_code error;
        std::filesystem::remove(copy, error);
    };
    CBitmapDialog dialog(m_panel.GetServices().database, &m_panel);
    if (!dialog.LoadDib(copy)) {
        ShowPictureUnreadable(ShownPath(file));
        dropCopy();
        return true;
    }
    if (dialog.DoModal() != qx::ui::IDOK) {
        dropCopy();
        return true;
    }
    qx::ui::WaitCursor wait;
    std::string traced;
    const bool isTraced = dialog.GetTracedFile(traced);
    std::error_code error;
    // The copy is looked for again because the dialog may have been open for long, and storing
    // reads the file only now. If it is gone there is nothing to drop.
    if (!std::filesystem::is_regular_file(copy, error)) {
        ShowPictureUnreadable(ShownPath(file));
        return true;
    }
    int intensity = 127;
    dialog.GetThreshold(intensity);
    // Values from 0 to 255 are kept, the ends included; 300 or -1 falls back to 127.
    if (intensity < 0 || intensity > 255)
        intensity = 127;
    CPerDatabase* local = m_panel.GetLocalDatabase(m_panel.m_bFilePaneActive != 0);
    // Checked before the name is asked for, so the user is not questioned about an import that has
    // nowhere to go.
    if (!local || !ActiveControl()) {
        dropCopy();
        return false;
    }
    std::string name = OfferedName(file);
    if (!AskName(name)) {
        dropCopy();
        return true;
    }
    if (const std::string existing = FindLocalName("Logo", name); !existing.empty() && !ReplaceExisting("Logo", existing)) {
        dropCopy();
        return true;
    }
    m_panel.RememberExpandedGroup("Logo");
    // A traced picture is stored as a vector file in the format its extension names; otherwise the
    // bitmap goes in with the chosen intensity.
    const bool stored = isTraced ? StoreLogo(name, traced) : StoreScaledBitmap(name, copy, std::to_string(intensity), {});
    dropCopy();
    if (!stored) {
        UniMessageBoxId(kLogoStoreFailed, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
        return false;
    }
    // The side is read once, so the tree refresh and the pane reload act on the same pane.
    const bool left = m_panel.m_bFilePaneActive != 0;
    m_panel.RefreshDatabaseTree(left);
    refreshed = true;
    m_panel.ReloadPane(left, false);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    return true;
}

bool CFileImporter::ImportJpeg(const std::string& file, bool& refreshed)
{
    // The picture becomes a BMP under the file's own title; the BMP import goes on from there.
    return ImportBmp(file, refreshed);
}

bool CFileImporter::ImportGif(const std::string& file)
{
    // Each frame marked for insertion becomes a logo of its own. False comes back only when there
    // is no local database or active control; a frame that cannot be stored does not change the
    // result.
    CBitmapDialog dialog(m_panel.GetServices().database, &m_panel);
    std::string first = file;
    if (!dialog.LoadImageFrames(first)) {
        ShowPictureUnreadable(ShownPath(file));
        return true;
    }
    if (dialog.DoModal() != qx::ui::IDOK)
        return true;
    qx::ui::WaitCursor wait;
    CPerDatabase* local = m_panel.GetLocalDatabase(m_panel.m_bFilePaneActive != 0);
    if (!local || !ActiveControl())
        return false;
    std::string name = OfferedName(file);
    if (!AskName(name))
        return true;
    std::string traced;
    const bool isTraced = dialog.GetTracedFile(traced);
    const CBitmapDialog::Frame* frames = dialog.GetFrames();
    const int count = dialog.GetFrameCount();
    for (int i = 0; frames && i < count; ++i) {
        if (!frames[i].nInsert)
            continue;
        // The number is the frame's place in the picture, not among the inserted ones: with the
        // second of three frames left out, "anim" gives "anim_1" and "anim_3".
        const std::string frameName = count == 1 ? name : name + "_" + std::to_string(i + 1);
        std::string frameFile;
        dialog.GetFrameFileName(frameFile, i);
        if (isTraced) {
            // Declining a replacement here ends the import with the frames still to come; frames
            // stored earlier remain. In the untraced branch StoreBitmapLogo asks, and the loop
            // goes on after a refusal.
            if (const std::string existing = FindLocalName("Logo", frameName);
                !existing.empty() && !ReplaceExisting("Logo", existing))
                return true;
            std::string output = frameFile;
            // Sizes carry two decimals: 50 by 20 becomes "-f PIXELTRACE -size 50.00 20.00".
            const std::string options = "-f PIXELTRACE -size " + qx::FormatFixed(dialog.GetSizeX(), 2) + " " +
                                        qx::FormatFixed(dialog.GetSizeY(), 2);
            const std::string outName = Folder().empty() ? std::string(kTracedBitmap) : m_pFolder->Name() + "/" + kTracedBitmap;
            if (RunImportConverterScript(output, outName, options) == 0 && StoreLogo(frameName, output))
                qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
        } else {
            StoreBitmapLogo(frameFile, frameName, frames[i].nThreshold);
        }
    }
    return true;
}

// --- drawings as logos ----------------------------------------------------------------------------

void CFileImporter::LogoField(long& width, long& height) const
{
    // The size comes from the default head's marking rectangle: x1 = -50 and x2 = 50 give a width
    // of 100. Without a head, or when either side is zero, both values are taken from
    // EditorFieldSize.
    width = height = 0;
    CPerDatabase* local = m_panel.GetLocalDatabase(m_panel.m_bFilePaneActive != 0);
    const std::string head = CDatabaseClient::GetDefaultHeadName();
    if (local && !head.empty()) {
        if (const auto* found = dynamic_cast<const CHead*>(local->GetEntry("Heads", head.c_str()))) {
            const MarkingRect& field = found->GetUserMarkingRect();
            width = long(field.x2) - field.x1;
            height = long(field.y2) - field.y1;
        }
    }
    if (width == 0 || height == 0)
        EditorFieldSize(width, height);
}

int CFileImporter::ImportSvgAsLogo(const std::string& file, const std::string& name, int& error,
                                   std::optional<bool> centreGiven)
{
    // The same reader runs twice. The extents of the whole drawing are known only after the first
    // pass, and the offset and scale of the second depend on them.
    CSVGImporter reader(file);
    std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    {
        // The first pass measures; its logo is stored and replaced by the second.
        CSVG2QXLogo measure(&m_panel.GetServices().database, name);
        const bool imported = reader.Import(measure, error);
        // Taken before the result is checked, so the list of unread elements is there after a
        // failed import too.
        m_strUnread = measure.DescribeUnread();
        // A failure that left no code is returned as kUnknown, so the caller does not mistake it
        // for the 0 of success.
        if (!imported)
            return error != 0 ? error : CSVGImporter::kUnknown;
        minX = measure.GetMinX();
        minY = measure.GetMinY();
        maxX = measure.GetMaxX();
        maxY = measure.GetMaxY();
    }
    long fieldWidth = 0, fieldHeight = 0;
    LogoField(fieldWidth, fieldHeight);
    const qx::filemanager::SvgPlacement placement =
        qx::filemanager::PlaceLogo(minX, minY, maxX, maxY, fieldWidth, fieldHeight);
    // A drawing that lies in the field stays where it was drawn; only one beyond it is
    // offered the centre.
    const bool centre = centreGiven ? *centreGiven
                        : placement.outside
                            ? UniMessageBoxId(kLogoCentreQuestion, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES
                            : false;
    CSVG2QXLogo placed(&m_panel.GetServices().database, name);
    // The scale applies in either case; declining the centre only sets the offsets to zero. A
    // decision given by the caller is used without asking.
    placed.SetPlacement(centre ? placement.offsetX : 0, centre ? placement.offsetY : 0, placement.scale);
    RemoveImportDump();
    if (!reader.Import(placed, error))
        return error != 0 ? error : CSVGImporter::kUnknown;
    m_panel.RememberExpandedGroup("Logo");
    TakeOverImportedObject("Logo", name);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    return 0;
}

int CFileImporter::ConvertToSvg(const std::string& file, std::string& converted)
{
    // Names the original file unless the conversion succeeds: without a folder it stays so, and
    // after a failed run it is set back. The result is 0 on success, -1 without a folder, else the
    // converter's own code.
    converted = file;
    if (Folder().empty())
        return -1;
    // Into the import's own folder: the conversion's name is fixed, its folder is not.
    const int result = RunImportConverter(converted, m_pFolder->Name() + "/" + kSvgConversion);
    if (result != 0)
        converted = file;
    return result;
}

int CFileImporter::ImportFileAsLogo(const std::string& file, const std::string& name, int& error)
{
    std::string converted;
    if (ConvertToSvg(file, converted) != 0) {
        // A drawing of nothing the converter draws: say what it held.
        AddSkippedEntities(file);
        // The empty-logo message is chosen only if the drawing held something that was skipped;
        // otherwise error keeps the value it came in with.
        if (!m_strUnread.empty())
            error = int(kLogoEmpty);
        return -1;
    }
    const int result = ImportSvgAsLogo(converted, name, error);
    // This has to follow the import, which overwrites m_strUnread with the SVG's own list. It is
    // given the original drawing, not the conversion, and runs after a failed import as well.
    AddSkippedEntities(file);
    return result;
}

// Fonts into the active pane: an installed TrueType face chosen in the import sheet, and a
// logo of the database turned into one glyph of a new or existing font.
#include <QString>
#include <memory>
#include <string>

#include "app/filemanager/import/CFileImporter.h"
#include "app/filemanager/import/CLogoToGlyphDlg.h"
#include "app/filemanager/import/CTTFImportSheet.h"
#include "app/filemanager/panel/CQuorvantixFileDialog.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/shell/CPromptDialog.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/ServerDrivers.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/Dispatch.h"
#include "platform/sys/Utf16.h"
#include "uikit/MessageBoxes.h"
#include "uikit/WaitCursor.h"

namespace {

constexpr unsigned kFontUnknownError = 11320;
constexpr unsigned kFontNamePrompt = 11318;
constexpr unsigned kReplaceFont = 11321;
constexpr unsigned kManyCharacters = 11400;  // "Möchten Sie %d Zeichen importieren?"
constexpr unsigned kNameTooLong = 7426;
constexpr unsigned kInvalidName = 7391;
// Compared with the size of a UTF-8 string, so it counts bytes: 29 pass, 30 are refused, and an
// "ü" takes two of them.
constexpr std::size_t kLongestName = 29;

// "%d" of the catalogue text replaced by the number.
std::u16string WithNumber(unsigned textId, int number)
{
    std::string text = qx::appui::LoadText(int(textId));
    const std::size_t at = text.find("%d");
    // Only the first "%d" is replaced; a catalogue text without one is shown unchanged.
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(number));
    return qx::platform::Utf8ToUtf16(text);
}

}  // namespace

bool CFileImporter::ConfirmCharacterCount(int count)
{
    // A count equal to the limit still passes without a question.
    if (count <= kGlyphQuestionLimit)
        return true;
    return UniMessageBox(WithNumber(kManyCharacters, count), qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) ==
           qx::ui::IDYES;
}

// Runs from the sheet through the character question, the name prompt and the replace question to
// StoreTrueTypeFont. Each cancelled or refused step returns before this method erases or stores
// anything, so new checks belong ahead of EraseEverywhere.
void CFileImporter::ImportTrueTypeFont()
{
    CTTFImportSheet sheet(m_panel.GetServices().database, &m_panel);
    if (sheet.DoModal() != qx::ui::IDOK)
        return;
    CTTFImportDlg& page = sheet.GetFontPage();
    if (!ConfirmCharacterCount(page.GetSelectedCount()))
        return;
    if (!page.GetFont())
        return;
    const std::string face = qx::platform::Utf16ToUtf8(page.GetFaceName());
    const std::string style = CTTFImportDlg::GetStyleName();
    const std::string range = CTTFImportDlg::GetRangeText();
    // The pane's local database is needed to look for a font of the same name and the active
    // control to store the new one, so both are checked before the user is asked for a name.
    CPerDatabase* local = m_panel.GetLocalDatabase(m_panel.m_bFilePaneActive != 0);
    if (!local || !ActiveControl())
        return;

    CPromptDialog prompt(qx::platform::Utf8ToUtf16(qx::appui::LoadText(int(kFontNamePrompt))), face, &m_panel);
    if (prompt.DoModal() != qx::ui::IDOK)
        return;
    const std::string name = prompt.GetValue();
    // The name ends the server's request text and becomes file names: none of the
    // characters those refuse.
    if (name.size() > kLongestName) {
        UniMessageBoxId(kNameTooLong, qx::ui::MB_OK | qx::ui::MB_ICONHAND);
        return;
    }
    if (name.empty() || HasInvalidFileNameChar(name)) {
        UniMessageBoxId(kInvalidName, qx::ui::MB_OK | qx::ui::MB_ICONHAND);
        return;
    }

    // The same name, case included, as the user's locale compares.
    const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (const CDbMap* fonts = local->GetCategory("Font")) {
        for (const std::string& stored : fonts->GetKeys()) {
            // Names that differ in their bytes can still compare as equal in the user's locale.
            // The erase below therefore uses the stored spelling and not the one typed.
            if (QString::localeAwareCompare(QString::fromUtf8(stored.data(), qsizetype(stored.size())), wanted) != 0)
                continue;
            if (UniMessageBoxId(kReplaceFont, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
                return;
            EraseEverywhere("Font", stored);
            // The search ends at the first match, so at most one font is asked about and erased.
            break;
        }
    }
    // Done before RefreshDatabaseTree, while the tree still shows the state that is to be
    // remembered.
    m_panel.RememberExpandedGroup("Font");
    // Shown only once the name is settled: not over the questions that wait for the user.
    qx::ui::LongWork work("Schriftart wird importiert ...", qx::ui::LongWork::kAtOnce);
    if (StoreTrueTypeFont(name, face, style, range)) {
        m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
        qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
        m_panel.AutoSave(false);
    } else {
        UniMessageBoxId(kFontUnknownError, qx::ui::MB_OK | qx::ui::MB_ICONERROR);
    }
}

// Creates a font in the panel's shared object control, lets it import the face and inserts it into
// the active database. A refused step or a dispatch exception gives false, for which the caller
// shows the message.
bool CFileImporter::StoreTrueTypeFont(const std::string& name, const std::string& face, const std::string& style,
                                      const std::string& range)
{
    qx::shell::CActiveDbObject& object = m_panel.GetDbObjectControl();
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    if (!object.IsValid() || !control)
        return false;
    RemoveImportDump();
    try {
        if (!object.CreateDbObject("CFont"))
            return false;
        // The request joins face, style, range and name with colons, in that order: face Arial and
        // name Plate give a text that starts with "Arial:" and ends with ":Plate".
        if (!object.ImportW("ttf", face + ":" + style + ":" + range + ":" + name))
            return false;
        if (!control->InsertDbObjectEx(object, "Font", name, true, false, true))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    // Reached only after the insert succeeded, so there is an object under this name to take over.
    TakeOverImportedObject("Font", name);
    return true;
}

// The record name carries the glyph's metrics itself: for the character A it starts with
// "Glyph:A:", followed by left edge, right edge and baseline. Changing the order or the separators
// changes what is stored in the font.
std::string CFileImporter::GlyphRecordName(char16_t character, float left, float right, float baseline)
{
    const std::string text = qx::platform::Utf16ToUtf8(std::u16string_view(&character, 1));
    return "Glyph:" + text + ":" + qx::FormatFixed(left, 2) + ":" + qx::FormatFixed(right, 2) + ":" +
           qx::FormatFixed(baseline, 2);
}

// Copies the logo's stored bytes into a font as one glyph record. The dialog supplies font,
// character and metrics; the logo is fetched and serialised first, then the font is fetched or
// created, given the record and inserted. Each failure returns without a message and before the
// tree is refreshed or saved.
void CFileImporter::ConvertLogoToGlyph(const std::string& logoName)
{
    CLogoToGlyphDlg dialog(m_panel.GetServices().database, &m_panel);
    if (dialog.DoModal() != qx::ui::IDOK)
        return;
    qx::ui::WaitCursor wait;
    std::string fontName;
    std::u16string character;
    float left = 0.0f, right = 0.0f, baseline = 0.0f;
    dialog.GetResult(fontName, character, left, right, baseline);
    // The record name uses character.front(), which needs at least one element.
    if (character.empty())
        return;
    const std::string recordName = GlyphRecordName(character.front(), left, right, baseline);
    qx::shell::CActiveDatabaseControl* control = ActiveControl();
    if (!control)
        return;

    // The logo's record.
    std::string bytes;
    // The logo object lives only inside this block; what goes on to the font is the byte string.
    try {
        qx::shell::CActiveDbObject logo(qx::dbclient::DbObjectDriver::kProgId);
        if (!logo.IsValid() || !control->GetEntryW("Logo", logoName, logo))
            return;
        const long size = logo.GetStoreSize();
        // A negative size would turn into a huge number in the unsigned conversion for resize.
        if (size <= 0)
            return;
        // Store writes straight into the string, so it must have its full length beforehand.
        bytes.resize(static_cast<std::size_t>(size));
        if (!logo.Store(size, bytes.data()))
            return;
    } catch (const qx::DispatchException&) {
        return;
    }

    RemoveImportDump();
    bool inserted = false;
    try {
        // Decides between adding to a font and making one: an empty result means that the local
        // database has no font of this name.
        const std::string existing = FindLocalName("Font", fontName);
        if (!existing.empty()) {
            qx::shell::CActiveDbObject font(qx::dbclient::DbObjectDriver::kProgId);
            if (!font.IsValid() || !control->GetEntryW("Font", existing, font) ||
                !font.SetPropertyFromPtr(recordName, bytes))
                return;
            // The stored spelling replaces the dialog's, so the insert and the take-over below
            // address the font that was fetched.
            fontName = existing;
            inserted = control->InsertDbObjectEx(font, "Font", fontName, true, false, true);
        } else {
            // A new font is built in the panel's shared object control, as in StoreTrueTypeFont,
            // whereas an existing one is fetched into an object of its own.
            qx::shell::CActiveDbObject& font = m_panel.GetDbObjectControl();
            if (!font.IsValid() || !font.CreateDbObject("CFont") || !font.SetPropertyFromPtr(recordName, bytes))
                return;
            inserted = control->InsertDbObjectEx(font, "Font", fontName, true, false, true);
        }
    } catch (const qx::DispatchException&) {
        return;
    }
    // Without an insert there is nothing to take over, refresh or save.
    if (!inserted)
        return;
    TakeOverImportedObject("Font", fontName);
    m_panel.RefreshDatabaseTree(m_panel.m_bFilePaneActive != 0);
    qx::MarkAllDirtyFlags(m_panel.GetServices().uiHooks, 2);
    m_panel.AutoSave(true);
}

/*
 * Puts the program's own filter texts, starting name and save-name checks on top of FileChooser,
 * and turns the name field's text into one file name or a list of full paths. ReadChoice does that
 * conversion, both on each name change and once more after DoModal ends with OK. The names are
 * stored as read; the getters add the extension and remove doubled separators at each call, so
 * they depend on the last ReadChoice or SetSelectedFiles.
 */
#include "app/ui/controls/CUnicodeFileDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <stdexcept>

#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/TextHelpers.h"

namespace {

// "/d" and "a" give "/d/a", "/" and "a" give "/a", and an empty folder gives the name alone.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The names of a list "a" "b" …; none when nothing is quoted.
std::vector<std::string> QuotedNames(std::string_view text)
{
    std::vector<std::string> names;
    std::size_t open = text.find('"');
    while (open != std::string_view::npos) {
        // Quotes pair up strictly from left to right; an opening quote without a partner ends the
        // list and its text is dropped.
        const std::size_t close = text.find('"', open + 1);
        if (close == std::string_view::npos)
            break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
        open = text.find('"', close + 1);
    }
    return names;
}

// The entries the user sees: the wide filter's texts over the 8-bit filter's patterns.
std::vector<qx::ui::FileFilter> CombinedFilters(std::vector<qx::ui::FileFilter> filters, std::u16string_view wide)
{
    // With "A|*.x|B|*.y||" the first two entries become "A" and "B", and the empty text at the
    // last bar ends the loop. Entries beyond the wide texts keep their own descriptions, and the
    // patterns are never touched.
    std::size_t entry = 0;
    std::size_t start = 0;
    while (entry < filters.size() && start < wide.size()) {
        std::size_t bar = wide.find(u'|', start);
        if (bar == std::u16string_view::npos)
            bar = wide.size();
        const std::u16string_view text = wide.substr(start, bar - start);
        if (text.empty())
            break;  // the end of the list
        filters[entry++].description = CStringWToUtf8(text);
        // Over the pattern field to the next text.
        start = wide.find(u'|', bar + 1);
        if (start == std::u16string_view::npos)
            break;
        ++start;
    }
    return filters;
}

}  // namespace

CUnicodeFileDialog::CUnicodeFileDialog(bool openFileDialog, std::string defaultExt, std::string fileName,
                                       unsigned flags, std::string filter, QWidget* parent, std::u16string wideFilter,
                                       unsigned, bool)
    : FileChooser(openFileDialog, std::move(defaultExt), fileName, std::move(filter), parent),
      m_strFileName(fileName),
      m_strPendingName(fileName),
      m_wideFilter(std::move(wideFilter))
{
    // The base has already split the 8-bit filter, so its entries can be read back and given the
    // wide texts.
    SetFilters(CombinedFilters(GetFilters(), m_wideFilter));
    SetMultiSelect((flags & OFN_ALLOWMULTISELECT) != 0);
    SetConfirmOverwrite((flags & OFN_OVERWRITEPROMPT) != 0);
}

CUnicodeFileDialog::~CUnicodeFileDialog() = default;

int CUnicodeFileDialog::DoModal()
{
    const int result = FileChooser::DoModal();
    // Reads the final name text again, which replaces the name OnFileNameOK stored. After Cancel
    // the last values read stay as they are.
    if (result == 1)
        ReadChoice(GetNameText(), GetFolder());
    return result;
}

void CUnicodeFileDialog::OnInitDone(QFileDialog& dialog)
{
    // A name with a folder is shown by the chooser itself (folder and name apart).
    if (!m_strPendingName.empty() && m_strPendingName.find('/') == std::string::npos)
        WriteNameField(m_strPendingName);
    // Cleared so that the starting name is written at most once.
    m_strPendingName.clear();
    if (!IsPreviewDialog())
        return;
    auto* grid = dynamic_cast<QGridLayout*>(dialog.layout());
    // The panel takes a new column after the last one and spans all rows: with columns 0 to 2 it
    // goes into column 3. Without a grid layout no panel is created.
    if (QWidget* panel = grid ? CreatePreviewPanel(&dialog) : nullptr)
        grid->addWidget(panel, 0, grid->columnCount(), grid->rowCount(), 1);
}

void CUnicodeFileDialog::OnFileNameChange()
{
    ReadChoice(ReadNameField(), ReadFolder());
}

void CUnicodeFileDialog::ReadChoice(const std::string& nameText, const std::string& folder)
{
    m_strFolder = folder;
    m_selectedFiles.clear();
    const std::vector<std::string> names = QuotedNames(nameText);
    // No quotes means the whole text is the name, and one quoted name stands alone; both leave the
    // list empty. With two or more, only the list is filled and m_strFileName keeps its old value.
    if (names.size() < 2) {
        m_strFileName = names.size() == 1 ? names.front() : nameText;
        return;
    }
    for (const std::string& name : names)
        m_selectedFiles.push_back(name.starts_with('/') ? name : Join(folder, name));
}

// Returning true refuses the name, after a message and with the focus back in the name field;
// otherwise the base decides.
bool CUnicodeFileDialog::OnFileNameOK()
{
    m_strFileName = ReadNameField();
    if (!IsOpenDialog() && HasInvalidFileNameChar(m_strFileName)) {
        UniMessageBoxId(kInvalidCharsText, qx::ui::MB_ICONEXCLAMATION);
        FocusNameField();
        return true;
    }
    m_strFileName = RemoveDoubledSeparators(m_strFileName);
    if (IsOpenDialog())
        return FileChooser::OnFileNameOK();
    // The database folder and its file.
    const std::string fullPath =
        Join(ReadFolder(), m_strFileName) + "/" + m_strFileName + ".gz";
    // Counted in UTF-16 units, not UTF-8 bytes, and exactly 260 still passes. Folder "/db" and
    // name "a" give "/db/a/a.gz", 10 units.
    if (Utf8ToCStringW(fullPath).size() <= kMaxPathLength)
        return FileChooser::OnFileNameOK();
    UniMessageBoxId(kNameTooLongText, qx::ui::MB_ICONEXCLAMATION);
    FocusNameField();
    return true;
}

std::string CUnicodeFileDialog::RemoveDoubledSeparators(std::string name)
{
    // Searching from 1 spares a leading pair. The search resumes at the same place after each
    // erase, so "a///b" shrinks to "a//b" and then to "a/b".
    for (std::size_t pair = name.find("//", 1); pair != std::string::npos; pair = name.find("//", pair))
        name.erase(pair, 1);
    return name;
}

std::string CUnicodeFileDialog::EnsureExtension(std::string name) const
{
    const std::string ext = GetFileExt();
    if (ext.empty())
        return name;
    // Only the part after the last dot counts: with the extension "gz", "a.v2" becomes "a.v2.gz"
    // and "a.gz" stays.
    const std::size_t dot = name.find_last_of('.');
    const std::string own = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (own != ext)
        name += "." + ext;
    return name;
}

std::string CUnicodeFileDialog::GetFileName() const
{
    return RemoveDoubledSeparators(EnsureExtension(m_strFileName));
}

std::string CUnicodeFileDialog::GetPathName() const
{
    const std::string name = GetFileName();
    if (name.starts_with('/'))
        return name;
    return Join(m_strFolder, name);
}

std::string CUnicodeFileDialog::GetFileExt() const
{
    return FileChooser::GetFileExt();
}

int CUnicodeFileDialog::GetStartPosition() const
{
    return m_selectedFiles.empty() ? 0 : 1;
}

std::string CUnicodeFileDialog::GetNextPathName(int& position) const
{
    const int count = static_cast<int>(m_selectedFiles.size());
    if (position < 1 || position > count)
        throw std::invalid_argument("GetNextPathName: no name at position " + std::to_string(position));
    std::string path = RemoveDoubledSeparators(m_selectedFiles[static_cast<std::size_t>(position - 1)]);
    // With two names, position goes from 1 to 2 and then to 0, which ends the walk; passing that 0
    // back in throws.
    position = position + 1 > count ? 0 : position + 1;
    return path;
}

void CUnicodeFileDialog::SetSelectedFiles(std::string_view names)
{
    m_selectedFiles = QuotedNames(names);
    // The extension added here is found again by GetFileName and not doubled. With no name or
    // several, m_strFileName stays as it was.
    if (m_selectedFiles.size() == 1)
        m_strFileName = EnsureExtension(m_selectedFiles.front());
}

/*
 * Adapts a UTF-8 file chooser to callers that work in UTF-16 and address controls by number. The
 * constructor converts its arguments for the base, and DoModal copies the result back into the
 * members after OK. The getters first ask whether a dialog exists: if so they read its live
 * fields, otherwise the stored members or the base's path list. Changes to controls go through
 * Control, which finds the widget in the running dialog, so they have no effect before or after it
 * is shown.
 */
#include "app/shell/CQXFileDialog.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <algorithm>
#include <stdexcept>

#include "core/persist/TextHelpers.h"
#include "uikit/QtText.h"

namespace {

std::u16string NameOf(std::u16string_view path)
{
    const std::size_t slash = path.find_last_of(u'/');
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

// "a.tar.gz" gives "gz"; a name ending in a dot gives an empty text, just like one without a dot.
std::u16string ExtensionOf(std::u16string_view name)
{
    const std::size_t dot = name.find_last_of(u'.');
    return dot == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(dot + 1));
}

// The shown dialog's controls by the old dialog's ids.
struct ControlName {
    int id;
    const char* name;
};
// These are the object names inside Qt's own file dialog, so a lookup finds a widget only where Qt
// draws the dialog itself and not the platform.
constexpr ControlName kControls[] = {
    {CQXFileDialog::stc2, "fileTypeLabel"}, {CQXFileDialog::stc3, "fileNameLabel"},
    {CQXFileDialog::stc4, "lookInLabel"},   {CQXFileDialog::lst1, "listView"},
    {CQXFileDialog::cmb1, "fileTypeCombo"}, {CQXFileDialog::cmb2, "lookInCombo"},
    {CQXFileDialog::edt1, "fileNameEdit"},
};

// The initial name as the old 260-character buffer held it, never ending in half a
// surrogate pair.
std::u16string InitialName(std::u16string_view name)
{
    // One of the 260 places is kept for the closing zero. If the 259th unit is the first half of a
    // pair, the cut moves back to 258 units.
    std::size_t n = std::min(name.size(), CQXFileDialog::kFileNameSize - 1);
    if (n < name.size() && n > 0 && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF)
        --n;
    return std::u16string(name.substr(0, n));
}

}  // namespace

CQXFileDialog::CQXFileDialog(bool openFileDialog, std::u16string_view defaultExt, std::u16string_view fileName,
                             unsigned flags, std::u16string_view filter, QWidget* parent, unsigned)
    : FileChooser(openFileDialog, CStringWToUtf8(defaultExt), CStringWToUtf8(InitialName(fileName)),
                  CStringWToUtf8(filter), parent),
      m_bOpenFileDialog(openFileDialog),
      m_szFileName(InitialName(fileName)),
      m_strFilter(filter)
{
    // Only this copy gets zero characters; the base has already received the filter with its bars.
    std::replace(m_strFilter.begin(), m_strFilter.end(), u'|', u'\0');
    SetMultiSelect(openFileDialog && (flags & OFN_ALLOWMULTISELECT) != 0);
    SetConfirmOverwrite((flags & OFN_OVERWRITEPROMPT) != 0);
}

CQXFileDialog::~CQXFileDialog() = default;

int CQXFileDialog::DoModal()
{
    const int result = FileChooser::DoModal();
    // After a cancel both members keep what they held before.
    if (result == 1) {
        m_szFileName = Utf8ToCStringW(FileChooser::GetPathName());
        m_szFileTitle = Utf8ToCStringW(FileChooser::GetFileName());
    }
    return result;
}

std::u16string CQXFileDialog::GetPathName() const
{
    if (GetDialog() == nullptr)
        return m_szFileName;
    const std::u16string name = Utf8ToCStringW(ReadNameField());
    // A typed absolute path stands alone; otherwise the folder goes in front, so "/tmp" and
    // "a.txt" give "/tmp/a.txt", and the root folder "/" gets no second slash.
    if (name.empty() || name.front() == u'/')
        return name;
    std::u16string folder = Utf8ToCStringW(ReadFolder());
    if (!folder.empty() && folder.back() != u'/')
        folder += u'/';
    return folder + name;
}

std::u16string CQXFileDialog::GetFileName() const
{
    if (GetDialog() != nullptr)
        return Utf8ToCStringW(ReadNameField());
    // Until a file has been chosen the title is empty, and the name is taken from the initial
    // path.
    return m_szFileTitle.empty() ? NameOf(m_szFileName) : m_szFileTitle;
}

std::u16string CQXFileDialog::GetFileExt() const
{
    return ExtensionOf(GetFileName());
}

std::u16string CQXFileDialog::GetFileTitle() const
{
    const std::u16string name = GetFileName();
    const std::size_t dot = name.find_last_of(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

int CQXFileDialog::GetStartPosition() const
{
    return GetPathNames().empty() ? 0 : 1;
}

std::u16string CQXFileDialog::GetNextPathName(int& position) const
{
    const auto& paths = GetPathNames();
    const int count = static_cast<int>(paths.size());
    // Positions start at 1 so that 0 can mean the end: with two paths, position goes from 1 to 2
    // to 0. A bad position throws before it is changed.
    if (position < 1 || position > count)
        throw std::invalid_argument("GetNextPathName: no path at position " + std::to_string(position));
    std::u16string path = Utf8ToCStringW(paths[static_cast<std::size_t>(position - 1)]);
    position = position < count ? position + 1 : 0;
    return path;
}

std::u16string CQXFileDialog::GetFolderPath() const
{
    return Utf8ToCStringW(ReadFolder());
}

QWidget* CQXFileDialog::Control(int id) const
{
    QFileDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return nullptr;
    // OK and Cancel are found by their role in the button box, as kControls has no entry for them.
    if (id == IDOK || id == IDCANCEL) {
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        if (buttons == nullptr)
            return nullptr;
        const QList<QAbstractButton*> all = buttons->buttons();
        for (QAbstractButton* button : all)
            if (buttons->buttonRole(button) == (id == IDOK ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole))
                return button;
        return nullptr;
    }
    for (const ControlName& control : kControls)
        if (control.id == id)
            return dialog->findChild<QWidget*>(QLatin1String(control.name));
    return nullptr;
}

bool CQXFileDialog::SetControlText(int id, std::u16string_view text)
{
    QWidget* control = Control(id);
    const QString value = qx::ui::ToQString(text);
    // A missing control is null, fails both casts and the edt1 test, and so ends in false. The
    // combo boxes and the list also end there, since they take no single text.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(value);
    else if (id == edt1 && control != nullptr)
        WriteNameField(CStringWToUtf8(text));
    else
        return false;
    return true;
}

bool CQXFileDialog::HideControl(int id)
{
    QWidget* control = Control(id);
    if (control == nullptr)
        return false;
    control->hide();
    return true;
}

bool CQXFileDialog::SetDefExt(std::u16string_view extension)
{
    QFileDialog* dialog = GetDialog();
    if (dialog == nullptr)
        return false;
    dialog->setDefaultSuffix(qx::ui::ToQString(extension));
    return true;
}

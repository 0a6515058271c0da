/*
 * Shows the names and addresses held in a connection file and lets the user add, rename, delete
 * and reset them, with the connection control doing the reading and writing of entries.
 * OnInitDialog takes over the control's present file, then Reload and Refresh list its entries
 * into m_List and the name box, and ShowEntry copies the current one into the edit fields. OnApply
 * and OnDelete send a change to the control inside WithDialogFile and list again, so m_List is
 * just a copy of the last listing. m_bNewEntry is set by OnNew, cleared by Refresh, and makes OnOK
 * apply the pending entry first.
 */
#include "app/config/pages/CConfigConnectionsDlg.h"

#include "app/config/pages/CIpAddressCtrl.h"
#include "app/shell/CQXFileDialog.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "server/connection/IActiveConnectionControl.h"

#include <QComboBox>
#include <QLineEdit>

#include <filesystem>
#include <fstream>
#include <iostream>

using qx::Variant;
using qx::appui::DialogItem;

namespace {

constexpr int kNamesGroup = 11180;
constexpr int kEditGroup = 11170;
constexpr int kAddressLabel = 11174;
constexpr int kFileGroup = 11181;
constexpr unsigned kTextEmptyName = 11397;
constexpr unsigned kTextNotApplied = 11398;
constexpr unsigned kTextBadName = 7391;
constexpr unsigned kTextFilterName = 11323;
constexpr unsigned kTextCreateFile = 11324;

QWidget* MakeNameEdit(QWidget*)
{
    auto* edit = new QLineEdit;
    edit->setMaxLength(CConfigConnectionsDlg::kMaxNameLength);
    return edit;
}

// The field is disabled because the path changes through OnBrowse, which also has to reread the
// entries; typing here would change the text without changing m_strConfigFile.
QWidget* MakeFileEdit(QWidget*)
{
    auto* edit = new QLineEdit;
    edit->setEnabled(false);
    return edit;
}

// Each row gives x, y, width and height before the last value. The columns line up by these
// numbers: New starts at 154 and is 45 wide, so it ends at 199, and Delete runs from 202 to 247,
// the right edge that Apply, Reset and Browse share.
constexpr DialogItem kItems[] = {
    {kNamesGroup, qx::appui::kGroupBox, 7, 4, 246, 34, kNamesGroup},
    {CConfigConnectionsDlg::IDC_NAMES, qx::appui::kComboBox, 14, 16, 134, 14, 0},
    {CConfigConnectionsDlg::IDC_NEW, qx::appui::kPushButton, 154, 16, 45, 14, CConfigConnectionsDlg::IDC_NEW},
    {CConfigConnectionsDlg::IDC_DELETE, qx::appui::kPushButton, 202, 16, 45, 14, CConfigConnectionsDlg::IDC_DELETE},
    {kEditGroup, qx::appui::kGroupBox, 7, 42, 246, 56, kEditGroup},
    {CConfigConnectionsDlg::IDC_NAME, MakeNameEdit, 14, 56, 134, 13, 0},
    {kAddressLabel, qx::appui::kStatic, 14, 77, 48, 10, kAddressLabel},
    {CConfigConnectionsDlg::IDC_ADDRESS, qx::appui::MakeControl<CIpAddressCtrl>, 64, 75, 84, 13, 0},
    {CConfigConnectionsDlg::IDC_APPLY, qx::appui::kPushButton, 154, 55, 93, 14, CConfigConnectionsDlg::IDC_APPLY},
    {CConfigConnectionsDlg::IDC_RESET, qx::appui::kPushButton, 154, 74, 93, 14, CConfigConnectionsDlg::IDC_RESET},
    {kFileGroup, qx::appui::kGroupBox, 7, 102, 246, 34, kFileGroup},
    {CConfigConnectionsDlg::IDC_FILE, MakeFileEdit, 14, 116, 160, 13, 0},
    {CConfigConnectionsDlg::IDC_BROWSE, qx::appui::kPushButton, 179, 115, 68, 14, CConfigConnectionsDlg::IDC_BROWSE},
    {1, qx::appui::kPushButton, 146, 143, 50, 14, 1},
    {2, qx::appui::kPushButton, 203, 143, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kTemplate{CConfigConnectionsDlg::kTemplateId, 260, 164, kItems, "MS Shell Dlg",
                                              8};

// One folder for all instances of the dialog, held as UTF-8 with its trailing "/". It is written
// at the first opening and after each confirmed file choice.
std::string& RememberedFolder()
{
    static std::string folder;
    return folder;
}
// A flag of its own is needed because an empty folder is also a valid remembered value: a path
// without "/" yields one, and it must not be replaced at the next opening.
bool& FolderRemembered()
{
    static bool remembered = false;
    return remembered;
}

// The folder part of a path, with its last "/".
std::string FolderOf(const std::string& path)
{
    // "/data/cfg/a.txt" gives "/data/cfg/", while "a.txt" gives an empty string.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::u16string Wide(const std::string& utf8)
{
    std::u16string wide;
    qx::dbclient::ToWide(utf8, wide);
    return wide;
}

// ':' separates the fields of the connection file and a line break its entries.
bool IsStorableName(const std::string& name)
{
    // "Line:1" is refused. An empty name passes this test, which is why OnApply checks for
    // emptiness separately and first.
    return name.find_first_of(":\r\n") == std::string::npos;
}

// A control that refuses a call ends the step; the dialog stays usable.
template <class Step>
void Guarded(Step step)
{
    // Just DispatchException is caught; other exceptions travel on to the caller. Whatever the
    // step did before the throw stays done, so a step must leave the widgets usable at each
    // control call.
    try {
        step();
    } catch (const qx::DispatchException& error) {
        std::cerr << "connections dialog: " << error.what() << '\n';
    }
}

}  // namespace

CConfigConnectionsDlg::CConfigConnectionsDlg(qx::DispatchDriver& connectionControl, QWidget* parent)
    : CUnicodeDialog(kTemplate, parent, true), m_Control(connectionControl), m_List(qx::dbclient::ListDriver::kProgId)
{
}

CConfigConnectionsDlg::~CConfigConnectionsDlg() = default;

const std::string& CConfigConnectionsDlg::GetRememberedFolder()
{
    return RememberedFolder();
}

// Text and flag go together; with the flag left set, the next opening would not take the folder
// from the control's file again.
void CConfigConnectionsDlg::ResetRememberedFolder()
{
    RememberedFolder().clear();
    FolderRemembered() = false;
}

bool CConfigConnectionsDlg::OnInitDialog()
{
    // The base comes first, as the Item lookups below need the controls to exist.
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    m_pNames = Item<QComboBox>(IDC_NAMES);
    m_pName = Item<QLineEdit>(IDC_NAME);
    m_pAddress = Item<CIpAddressCtrl>(IDC_ADDRESS);
    // The control ids double as the ids of their texts, so a new labelled control needs a text
    // under the same number. 1 and 2 are the Windows ids of OK and Cancel.
    for (const int id : {kNamesGroup, IDC_NEW, IDC_DELETE, kEditGroup, kAddressLabel, IDC_APPLY, IDC_RESET, kFileGroup,
                         IDC_BROWSE, 1, 2})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));

    // activated also fires when the user picks the entry that is already current, which brings its
    // stored values back; currentIndexChanged alone would miss that.
    connect(m_pNames, &QComboBox::activated, this, [this] { ShowEntry(); });
    connect(m_pNames, &QComboBox::currentIndexChanged, this, [this] { ShowEntry(); });
    // textEdited reports typing by the user but not setText, so filling the field in ShowEntry
    // does not switch the buttons on.
    connect(m_pName, &QLineEdit::textEdited, this, [this] { EnableEditButtons(true); });
    m_pAddress->SetOnChange([this] { EnableEditButtons(true); });

    Guarded([this] {
        std::string present;
        // When the control's file cannot be read, m_strConfigFile stays as it was, empty at this
        // point, and the dialog still opens. The folder is taken from the file once per run, so a
        // later opening keeps the folder last browsed.
        if (GetControlFile(present)) {
            m_strConfigFile = present;
            if (!FolderRemembered()) {
                RememberedFolder() = FolderOf(present);
                FolderRemembered() = true;
            }
        }
        Reload();
    });
    return true;
}

bool CConfigConnectionsDlg::GetControlFile(std::string& path)
{
    // Cleared before the call, so a failed read leaves an empty path and not the caller's old one.
    path.clear();
    std::u16string value;
    if (!m_Control.CallBool(IActiveConnectionControl::GetPropertyW,
                            {Variant(qx::dbclient::AsciiText("ConfigFile")), Variant::Ref(&value)}))
        return false;
    path = CStringWToUtf8(value);
    return true;
}

bool CConfigConnectionsDlg::SetControlFile(const std::string& path)
{
    std::u16string value = Wide(path);
    return m_Control.CallBool(IActiveConnectionControl::SetPropertyW,
                              {Variant(qx::dbclient::AsciiText("ConfigFile")), Variant::Ref(&value)});
}

bool CConfigConnectionsDlg::WithDialogFile(const std::function<void()>& step)
{
    // The old value is read before anything is changed: without it the control could not be
    // pointed back, so the step is not run at all.
    std::string previous;
    if (!GetControlFile(previous))
        return false;
    SetControlFile(m_strConfigFile);
    try {
        step();
    } catch (...) {
        // The catch takes every exception type, restores the control's file and passes the
        // exception on, so Guarded in the caller still reports it.
        SetControlFile(previous);
        throw;
    }
    SetControlFile(previous);
    return true;
}

void CConfigConnectionsDlg::Reload()
{
    SetControlFile(m_strConfigFile);
    SetDlgItemText(IDC_FILE, m_strConfigFile);
    Refresh();
}

void CConfigConnectionsDlg::Refresh()
{
    {
        // Clearing changes the current index; unblocked, that would run ShowEntry in the middle of
        // the rebuild.
        const QSignalBlocker blocker(m_pNames);
        m_pNames->clear();
    }
    ShowNameList(true);
    m_bNewEntry = false;
    WithDialogFile([this] {
        // The control gets the present list object by reference and may put another one in its
        // place. Attaching happens just in that case; the loop below then walks whichever object
        // holds the answer.
        qx::DispatchPtr target = m_List.GetDispatch();
        if (!m_Control.CallBool(IActiveConnectionControl::GetAllConnections, {Variant::Ref(&target)}))
            return;
        if (target != m_List.GetDispatch())
            m_List.AttachDispatch(target);
        // The first addItem into an empty box makes it current and signals this. ShowEntry would
        // then call FindEntry, which walks the same m_List and would move the position this loop
        // depends on.
        const QSignalBlocker blocker(m_pNames);
        for (bool more = m_List.StepFirst(); more; more = m_List.Next()) {
            std::string name;
            if (m_List.GetPropertyW("Name", name))
                m_pNames->addItem(QString::fromStdString(name));
        }
    });
    // The first entry is chosen silently, and the single ShowEntry at the end fills the fields; it
    // also handles an empty list, where the index is -1.
    if (m_pNames->count() > 0) {
        const QSignalBlocker blocker(m_pNames);
        m_pNames->setCurrentIndex(0);
    }
    GetDlgItem(IDC_DELETE)->setEnabled(m_pNames->count() > 0);
    ShowEntry();
}

// Walks the list of the last Refresh without asking the control again. The comparison is exact,
// including case, and the first match wins. address may be null when the caller just wants to know
// whether the name exists; on no match it is left untouched.
bool CConfigConnectionsDlg::FindEntry(const std::string& name, std::string* address)
{
    for (bool more = m_List.StepFirst(); more; more = m_List.Next()) {
        std::string entry;
        if (m_List.GetPropertyW("Name", entry) && entry == name) {
            if (address)
                m_List.GetPropertyW("IP", *address);
            return true;
        }
    }
    return false;
}

void CConfigConnectionsDlg::ShowEntry()
{
    const int index = m_pNames->currentIndex();
    if (index >= 0) {
        const std::string name = m_pNames->itemText(index).toStdString();
        m_pName->setText(QString::fromStdString(name));
        std::string address;
        Guarded([&] {
            // A name missing from the list, such as the blank item of OnNew, and an address the
            // field refuses both end at 0.0.0.0.
            if (!FindEntry(name, &address) || !m_pAddress->SetAddress(address))
                m_pAddress->SetAddress("0.0.0.0");
        });
    } else {
        m_pAddress->SetAddress("0.0.0.0");
        if (m_pName->hasSelectedText())
            m_pName->del();
    }
    // Done last, after both fields are filled, because the fields now show the stored state and
    // there is nothing to apply or reset.
    EnableEditButtons(false);
}

void CConfigConnectionsDlg::EnableEditButtons(bool enable)
{
    GetDlgItem(IDC_APPLY)->setEnabled(enable);
    GetDlgItem(IDC_RESET)->setEnabled(enable);
}

// Delete acts on the entry chosen in the list, so the two are shown and hidden together.
void CConfigConnectionsDlg::ShowNameList(bool show)
{
    m_pNames->setVisible(show);
    GetDlgItem(IDC_DELETE)->setVisible(show);
}

void CConfigConnectionsDlg::SelectName(const std::string& name)
{
    const int index = m_pNames->findText(QString::fromStdString(name), Qt::MatchExactly);
    if (index < 0)
        return;
    {
        // The signal is blocked and ShowEntry called directly, so the fields are filled once, and
        // also when the index was already the wanted one.
        const QSignalBlocker blocker(m_pNames);
        m_pNames->setCurrentIndex(index);
    }
    ShowEntry();
}

bool CConfigConnectionsDlg::OnCommand(int id)
{
    switch (id) {
    // OnNew runs without a guard here, since the entry lookup it triggers in ShowEntry has its
    // own.
    case IDC_NEW:
        OnNew();
        return true;
    case IDC_DELETE:
        Guarded([this] { OnDelete(); });
        return true;
    case IDC_RESET:
        Guarded([this] { OnReset(); });
        return true;
    case IDC_APPLY:
        Guarded([this] { OnApply(); });
        return true;
    case IDC_BROWSE:
        Guarded([this] { OnBrowse(); });
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void CConfigConnectionsDlg::OnNew()
{
    // The new entry is a blank item made current while the list is hidden. OnApply then reads an
    // empty selected name and so removes nothing after adding.
    m_bNewEntry = true;
    ShowNameList(false);
    m_pNames->addItem(QString());
    m_pNames->setCurrentIndex(m_pNames->count() - 1);
    ShowEntry();
    m_pName->setFocus(Qt::OtherFocusReason);
}

void CConfigConnectionsDlg::OnDelete()
{
    const int index = m_pNames->currentIndex();
    if (index < 0)
        return;
    std::u16string name = Wide(m_pNames->itemText(index).toStdString());
    const std::string utf8 = CStringWToUtf8(name);
    // A name that was not in the last listing is not sent to the control, so the blank item of a
    // new entry cannot be deleted this way.
    if (!FindEntry(utf8, nullptr))
        return;
    WithDialogFile(
        [&] { m_Control.CallBool(IActiveConnectionControl::RemoveConnectionW, {Variant::Ref(&name)}); });
    Refresh();
}

void CConfigConnectionsDlg::OnReset()
{
    ShowNameList(true);
    // The name is saved before Reload empties the box. For a new entry it is empty, and the first
    // stored entry chosen by Refresh stays current.
    const int index = m_pNames->currentIndex();
    const std::string selected = index >= 0 ? m_pNames->itemText(index).toStdString() : std::string();
    Reload();
    if (!selected.empty())
        SelectName(selected);
}

// False means that the name was rejected before the control was asked for anything. A refused
// entry gets its message inside the step, and the method still returns true.
bool CConfigConnectionsDlg::OnApply()
{
    const std::string name = m_pName->text().toStdString();
    const std::string address = m_pAddress->GetAddress();
    if (name.empty()) {
        UniMessageBoxId(kTextEmptyName, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        m_pName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!IsStorableName(name)) {
        UniMessageBoxId(kTextBadName, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        m_pName->setFocus(Qt::OtherFocusReason);
        return false;
    }
    WithDialogFile([&] {
        const int index = m_pNames->currentIndex();
        const std::string selected = index >= 0 ? m_pNames->itemText(index).toStdString() : std::string();
        if (index >= 0)
            ShowNameList(true);
        // The new entry is stored first and the old name removed only then, so a refused
        // entry never costs the one it was to replace.
        std::u16string wideName = Wide(name);
        // The control reports a refused entry through its result, separately from the exceptions
        // that Guarded handles.
        const bool added = m_Control.CallBool(
            IActiveConnectionControl::AddConnectionW,
            {Variant::Ref(&wideName), Variant(std::u16string(u"Ethernet")), Variant(Wide(address)),
             Variant(static_cast<int32_t>(kPort))});
        if (!added) {
            UniMessageBoxId(kTextNotApplied, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        } else if (!selected.empty() && selected != name) {
            std::u16string old = Wide(selected);
            m_Control.CallBool(IActiveConnectionControl::RemoveConnectionW, {Variant::Ref(&old)});
        }
    });
    // The list is rebuilt from the control. If the entry was refused, SelectName finds no such
    // name and the first entry remains current.
    Reload();
    SelectName(name);
    return true;
}

void CConfigConnectionsDlg::OnOK()
{
    // A new entry is applied by OK itself, while edits to an existing one take effect through
    // Apply. applied stays false when the name is rejected or the control throws, and the dialog
    // then stays open.
    if (m_bNewEntry) {
        bool applied = false;
        Guarded([&] { applied = OnApply(); });
        if (!applied)
            return;
    }
    EndDialog(qx::ui::IDOK);
}

void CConfigConnectionsDlg::OnBrowse()
{
    ShowNameList(true);
    std::u16string filter = u"%s (*.txt)|*.txt|(*.*)|*.*|";
    // Replaces the two characters "%s" at the start, so the placeholder has to stay at position 0
    // of the filter.
    filter.replace(0, 2, qx::appui::LoadTextW(kTextFilterName));
    CQXFileDialog dialog(true, u"txt", {}, CQXFileDialog::OFN_OVERWRITEPROMPT, filter, this);
    dialog.SetFolder(RememberedFolder());
    if (dialog.DoModal() != qx::ui::IDOK)
        return;
    const std::string path = CStringWToUtf8(dialog.GetPathName());
    // Remembered as soon as a file is chosen, even if the user then declines to create it.
    RememberedFolder() = FolderOf(path);
    FolderRemembered() = true;
    std::error_code error;
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // missing and leads to the question.
    if (!std::filesystem::exists(path, error)) {
        if (UniMessageBoxId(kTextCreateFile, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
            return;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "0\n";
        // Flushed before the test so that a failed write shows up in the stream state; the dialog
        // then keeps its previous file.
        out.flush();
        if (!out)
            return;
    }
    m_strConfigFile = path;
    SetDlgItemText(IDC_FILE, m_strConfigFile);
    // Refresh is enough here: WithDialogFile points the control at the new file for the listing
    // and back afterwards.
    Refresh();
}

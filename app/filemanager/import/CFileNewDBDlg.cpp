/*
 * Fills a database with a laser, head and lens, taken either from component files on the PC or
 * from the connected controller, and adds a head, product configuration and parameter set. The
 * source chosen in OnInitDialog or by the radio buttons decides which branch runs. For the PC, the
 * lists form a chain: the selected laser limits the heads, and the selected head limits the
 * lenses. Each list item carries the text that filters the next list. OnOK passes the choices to
 * CreateDefaultComponents, which does all database work and returns a message number on failure.
 */
#include "app/filemanager/import/CFileNewDBDlg.h"

#include <QComboBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/shell/ControlHost.h"
#include "app/shell/HostedControls.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/controls/OwnerDraw.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CKeyValueFile.h"
#include "core/model/DeliveredParameterSet.h"
#include "core/persist/PathHelpers.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using Dlg = CFileNewDBDlg;
namespace fs = std::filesystem;

namespace {

// All three channels are equal, so the byte order of the colour value makes no difference here.
constexpr qx::ui::COLORREF kBackground = 0xEAEAEA;  // red, green and blue 234

// Ids 1 and 2 are the standard OK and Cancel ids; OnInitDialog hides the second.
constexpr DialogItem kItems[] = {
    {Dlg::IDC_FROM_CONTROLLER, qx::appui::kRadioButton, 10, 8, 200, 10, Dlg::IDC_FROM_CONTROLLER},
    {Dlg::IDC_FROM_PC, qx::appui::kRadioButton, 10, 22, 200, 10, Dlg::IDC_FROM_PC},
    {Dlg::IDC_COMPS_GROUP, qx::appui::kGroupBox, 7, 36, 206, 82, Dlg::IDC_COMPS_GROUP},
    {Dlg::IDC_LASER_LABEL, qx::appui::kStatic, 14, 52, 52, 10, Dlg::IDC_LASER_LABEL},
    {Dlg::IDC_LASER, qx::appui::kComboBox, 68, 50, 138, 13, 0},
    {Dlg::IDC_HEAD_LABEL, qx::appui::kStatic, 14, 72, 52, 10, Dlg::IDC_HEAD_LABEL},
    {Dlg::IDC_HEAD, qx::appui::kComboBox, 68, 70, 138, 13, 0},
    {Dlg::IDC_LENS_LABEL, qx::appui::kStatic, 14, 92, 52, 10, Dlg::IDC_LENS_LABEL},
    {Dlg::IDC_LENS, qx::appui::kComboBox, 68, 90, 138, 13, 0},
    {1, qx::appui::kPushButton, 163, 126, 50, 14, 1},
    {2, qx::appui::kPushButton, 107, 126, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kTemplate{Dlg::kTemplateId, 220, 147, kItems, "MS Shell Dlg", 8};

// One process-wide value, created on first use. It is returned by reference so that the setter and
// the getter work on the same string.
std::string& StartDirectory()
{
    static std::string folder;
    return folder;
}

// Kept apart from the start directory: component files are looked up there, the defaults file
// here.
std::string& ProgramDirectory()
{
    static std::string folder;
    return folder;
}

// The "NAME", and the text under key (or nothing), of each component file of the kind, in
// the order the folder lists them.
struct Component {
    std::string name;
    // Empty when the file has no such key; the head and lens filters then let the component
    // through.
    std::string productNumber;
    // For a laser the list of allowed heads, for a head the list of allowed lenses. Empty means no
    // restriction on the next list.
    std::string attached;
};

// Reads the folder afresh on each call. A folder that cannot be opened gives an end iterator
// through the error code, so the result is simply empty. The order of the entries is unspecified,
// which is why callers insert through AddSorted.
std::vector<Component> ReadComponents(const std::string& extension, const char* attachedKey)
{
    std::vector<Component> found;
    std::error_code error;
    const fs::path folder = fs::path(Dlg::GetStartDirectory()) / "comps";
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        // The extension is compared with its dot and with case, so ".LAS" does not match ".las".
        if (entry.path().extension() != extension || !entry.is_regular_file(error))
            continue;
        CKeyValueFile file;
        if (!file.Read(entry.path().c_str()))
            continue;
        const std::optional<std::string> name = file.GetValue("NAME");
        // The name is both the list text and the key used later to fetch the entry, so a file
        // without one cannot be offered.
        if (!name || name->empty())
            continue;
        Component component{*name, file.GetValue("PRODUCT_NUMBER").value_or(""),
                            attachedKey ? file.GetValue(attachedKey).value_or("") : std::string()};
        found.push_back(std::move(component));
    }
    return found;
}

// Adds the item with its attached text unless the list holds the name; the list stays
// sorted.
void AddSorted(QComboBox& list, const std::string& name, const std::string& attached)
{
    const QString text = QString::fromStdString(name);
    // The first component of a name wins together with its attached text; later duplicates are
    // dropped. Names that differ only in case count as different.
    if (list.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
        return;
    // Finds the first item that does not sort before the new text. With "A" and "C" in the list,
    // "B" passes "A", stops at "C" and is inserted at index 1.
    int at = 0;
    while (at < list.count() && list.itemText(at).localeAwareCompare(text) < 0)
        ++at;
    list.insertItem(at, text, QString::fromStdString(attached));
}

}  // namespace

// Both databases are held by reference and must outlive the dialog. Either connection may be null:
// without the right one the controller cannot be chosen as the source, without the left one no
// working directory is set.
Dlg::CFileNewDBDlg(qx::shell::CActiveDatabaseControl& fileDatabase, qx::shell::CActiveDatabaseControl& controllerDatabase,
                   qx::shell::CActiveConnectionControl* leftConnection,
                   qx::shell::CActiveConnectionControl* rightConnection, QWidget* parent)
    : CUnicodeDialog(kTemplate, parent, true),
      m_FileDatabase(fileDatabase),
      m_ControllerDatabase(controllerDatabase),
      m_pLeftConnection(leftConnection),
      m_pRightConnection(rightConnection)
{
}

Dlg::~CFileNewDBDlg() = default;

void Dlg::SetStartDirectory(std::string folder)
{
    StartDirectory() = std::move(folder);
}

std::string Dlg::GetStartDirectory()
{
    // An empty setting falls back to the module's folder, so setting an empty string restores the
    // default.
    return StartDirectory().empty() ? GetModuleDirectory() : StartDirectory();
}

void Dlg::SetProgramDirectory(std::string folder)
{
    ProgramDirectory() = std::move(folder);
}

std::string Dlg::GetProgramDirectory()
{
    return ProgramDirectory().empty() ? GetModuleDirectory() : ProgramDirectory();
}

bool Dlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    if (m_pLeftConnection)
        m_pLeftConnection->SetPropertyW("WorkingDirectory", GetStartDirectory());
    const bool connected = m_pRightConnection && m_pRightConnection->IsConnectedToLaser();
    // 0 takes the components from the controller, 1 from the PC's files. Without a connected laser
    // the start value is 1, and the disabled button below keeps it from becoming 0.
    m_nSource = connected ? 0 : 1;
    FillLasers();
    if (auto* fromController = Item<QRadioButton>(IDC_FROM_CONTROLLER)) {
        fromController->setChecked(m_nSource == 0);
        fromController->setEnabled(connected);
        // The clicked signal comes from the user's action and not from setChecked, so the initial
        // state set above does not run this handler.
        connect(fromController, &QRadioButton::clicked, this, [this] {
            m_nSource = 0;
            ApplySourceChoice();
        });
    }
    if (auto* fromPc = Item<QRadioButton>(IDC_FROM_PC)) {
        fromPc->setChecked(m_nSource == 1);
        connect(fromPc, &QRadioButton::clicked, this, [this] {
            m_nSource = 1;
            ApplySourceChoice();
        });
    }
    // Connected after the first fill. Later refills block the signals of their list, so these
    // handlers run for real selections only.
    if (auto* lasers = Item<QComboBox>(IDC_LASER))
        connect(lasers, &QComboBox::currentIndexChanged, this, [this](int) { OnLaserSelected(); });
    if (auto* heads = Item<QComboBox>(IDC_HEAD))
        connect(heads, &QComboBox::currentIndexChanged, this, [this](int) { OnHeadSelected(); });
    if (QWidget* cancel = GetDlgItem(2))
        cancel->hide();
    // Brings the enabled state of the lists in line with the initial source.
    ApplySourceChoice();
    return true;
}

bool Dlg::OnCommand(int id)
{
    return CUnicodeDialog::OnCommand(id);
}

bool Dlg::OnControlNotify(int id, int code)
{
    return CUnicodeDialog::OnControlNotify(id, code);
}

qx::ui::Brush Dlg::OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind)
{
    if (kind != qx::appui::CTLCOLOR_DLG || (control && control != this))
        return CUnicodeDialog::OnCtlColor(dc, control, kind);
    // Called for its effect on the device context; its brush is dropped. The null brush returned
    // below keeps the background just filled from being painted over.
    CUnicodeDialog::OnCtlColor(dc, control, kind);
    dc->SetBkColor(kBackground);
    dc->FillSolidRect(qx::ui::Rect{0, 0, width(), height()}, kBackground);
    return qx::ui::StockBrush(qx::ui::NULL_BRUSH);
}

void Dlg::ApplySourceChoice()
{
    const bool fromPc = m_nSource == 1;
    for (const int id : {IDC_LASER, IDC_HEAD, IDC_LENS}) {
        if (QWidget* list = GetDlgItem(id))
            list->setEnabled(fromPc);
    }
    // Going back to the PC source rebuilds the heads for the laser still selected, so an earlier
    // head or lens choice is not kept. With no laser selected nothing happens.
    if (fromPc)
        OnLaserSelected();
}

void Dlg::FillLasers()
{
    auto* lasers = Item<QComboBox>(IDC_LASER);
    if (!lasers)
        return;
    // Clearing and inserting change the current index; without the blocker each change could start
    // the chain on a half-filled list.
    const QSignalBlocker block(lasers);
    lasers->clear();
    for (const Component& laser : ReadComponents(".las", "ALLOWED_MARKING_HEADS"))
        AddSorted(*lasers, laser.name, laser.attached);
    // Inserting into an empty combo box can select the first item by itself; this makes the user
    // choose a laser explicitly.
    lasers->setCurrentIndex(-1);
}

void Dlg::OnLaserSelected()
{
    auto* lasers = Item<QComboBox>(IDC_LASER);
    if (!lasers || lasers->currentIndex() < 0)
        return;
    FillHeads(lasers->currentData().toString().toStdString());
    // FillHeads blocks the list's signals, so a head it preselects would not reach the lens list
    // without this direct call.
    OnHeadSelected();
}

void Dlg::FillHeads(const std::string& allowedHeads)
{
    auto* heads = Item<QComboBox>(IDC_HEAD);
    if (!heads)
        return;
    // Blocks the head handler while the list is rebuilt; OnLaserSelected calls it once afterwards.
    const QSignalBlocker block(heads);
    heads->clear();
    for (const Component& head : ReadComponents(".hd", "ALLOWED_OBJECTIVES")) {
        // A head with a product number must be named (anywhere) in the laser's list.
        if (!allowedHeads.empty() && !head.productNumber.empty() &&
            allowedHeads.find(head.productNumber) == std::string::npos)
            continue;
        AddSorted(*heads, head.name, head.attached);
    }
    int selected = -1;
    // A single head is selected outright. Otherwise the first name beginning with the default
    // head's name is taken: for "A 1", "B 1", "B 2" and default "B" that is index 1. An empty
    // default is excluded because every text starts with it. Without a match nothing is selected.
    if (heads->count() == 1) {
        selected = 0;
    } else {
        const QString defaultHead = QString::fromStdString(CDatabaseClient::GetDefaultHeadName());
        for (int i = 0; i < heads->count() && !defaultHead.isEmpty(); ++i) {
            if (heads->itemText(i).startsWith(defaultHead)) {
                selected = i;
                break;
            }
        }
    }
    heads->setCurrentIndex(selected);
}

void Dlg::OnHeadSelected()
{
    auto* heads = Item<QComboBox>(IDC_HEAD);
    if (!heads || heads->currentIndex() < 0)
        return;
    FillLenses(heads->currentData().toString().toStdString());
}

void Dlg::FillLenses(const std::string& allowedLenses)
{
    auto* lenses = Item<QComboBox>(IDC_LENS);
    if (!lenses)
        return;
    const QSignalBlocker block(lenses);
    lenses->clear();
    for (const Component& lens : ReadComponents(".obj", nullptr)) {
        // A lens's product number must stand in the head's list as a whole last part:
        // followed by ";" or ending the text.
        if (!allowedLenses.empty() && !lens.productNumber.empty()) {
            // With the list "100;205", "100" ends at 3 before ";" and "205" ends at 7, the text's
            // length, so both pass; "20" ends at 6 before "5" and is skipped. When nothing is
            // found, end has no meaning, so the npos test must come first.
            const std::size_t at = allowedLenses.find(lens.productNumber);
            const std::size_t end = at + lens.productNumber.size();
            if (at == std::string::npos || (end != allowedLenses.size() && allowedLenses[end] != ';'))
                continue;
        }
        AddSorted(*lenses, lens.name, {});
    }
    // No lens is preselected, not even a single one; confirming without a choice gives message
    // 11334.
    lenses->setCurrentIndex(-1);
}

// An empty result stands for a missing list or no selection, and CreateDefaultComponents reports
// it as a missing choice.
std::string Dlg::ChosenText(int id) const
{
    const auto* list = Item<QComboBox>(id);
    return list && list->currentIndex() >= 0 ? list->currentText().toStdString() : std::string();
}

void Dlg::OnOK()
{
    std::string laser, head, lens;
    // For the controller source the names stay empty, since they are read from the controller's
    // own entries.
    if (m_nSource == 1) {
        laser = ChosenText(IDC_LASER);
        head = ChosenText(IDC_HEAD);
        lens = ChosenText(IDC_LENS);
    }
    int error = 0;
    // The dialog closes on success only; after the message the user can correct the choice and
    // confirm again.
    if (CreateDefaultComponents(laser, head, lens, m_nSource == 1, error))
        EndDialog(qx::ui::IDOK);
    else
        UniMessageBoxId(static_cast<unsigned>(error), qx::ui::MB_OK);
}

// On success error is 0, otherwise it holds the number of the message to show. The names matter
// for the PC source; the controller branch replaces them with what it reads. SaveDatabase comes
// last, so a reported failure returns before it.
bool Dlg::CreateDefaultComponents(const std::string& laser, const std::string& head, const std::string& lens,
                                  bool fromPc, int& error)
{
    // Set here as well, so that the method does not depend on OnInitDialog having run.
    if (m_pLeftConnection)
        m_pLeftConnection->SetPropertyW("WorkingDirectory", GetStartDirectory());
    error = 0;
    // One object carries each entry from source to target: a Get call fills it and the next Insert
    // call writes it. Each pair must therefore stay together and in this order.
    qx::shell::CActiveDbObject object(qx::dbclient::DbObjectDriver::kProgId);
    if (!object.IsValid()) {
        error = 11329;
        return false;
    }
    // Working copies, because the controller branch overwrites them and the common part below
    // needs the final names for either source.
    std::string laserName = laser, headName = head, lensName = lens;
    auto fail = [&error](int number) {
        error = number;
        return false;
    };
    try {
        if (fromPc) {
            // All three choices are checked before the first read, so a missing one leaves the
            // database untouched.
            if (laser.empty())
                return fail(11333);
            if (head.empty())
                return fail(11332);
            if (lens.empty())
                return fail(11334);
            // The laser becomes the whole "Laser" category, whereas lens and head are stored as
            // single entries under their chosen names.
            if (!m_FileDatabase.GetEntryW("CDbMap", laser, object) || !m_FileDatabase.InsertCategoryW(object, "Laser"))
                return fail(11329);
            if (!m_FileDatabase.GetEntryW("CLens", lens, object) || !m_FileDatabase.InsertDbObjectW(object, "Lenses", lens))
                return fail(11331);
            if (!m_FileDatabase.GetEntryW("CScanner", head, object) ||
                !m_FileDatabase.InsertDbObjectW(object, "Scanner", head))
                return fail(11330);
        } else {
            if (!m_ControllerDatabase.GetCategoryW("Laser", object) || !m_FileDatabase.InsertCategoryW(object, "Laser"))
                return fail(11329);
            // Optional: when the entry cannot be read, laserName keeps the value passed in and the
            // run goes on.
            if (m_ControllerDatabase.GetEntryW("Laser", "NAME", object))
                object.GetPropertyW("Text", laserName);
            // The text is read after the insert from the same object, and headName is then the key
            // for the "Scanner" entry below.
            if (!m_ControllerDatabase.GetEntryW("Config", "HeadName", object) ||
                !m_FileDatabase.InsertDbObjectW(object, "Config", "HeadName") || !object.GetPropertyW("Text", headName))
                return fail(11330);
            if (!m_ControllerDatabase.GetEntryW("Config", "LensName", object) ||
                !m_FileDatabase.InsertDbObjectW(object, "Config", "LensName") || !object.GetPropertyW("Text", lensName))
                return fail(11331);
            if (!m_ControllerDatabase.GetEntryW("Scanner", headName, object) ||
                !m_FileDatabase.InsertDbObjectW(object, "Scanner", headName))
                return fail(11330);
            // A lens read from a component file keeps its name under the file's key "NAME".
            std::string lensFile;
            // Follows a chain: the text of "LENS_OBJECTIV" plus ".obj" is the key of the lens
            // entry, so "L1" leads to "L1.obj". The lens's own name, tried as "Name" and then as
            // "NAME", replaces the one read from "Config". It is the key under "Lenses" and goes
            // into the head created below.
            if (!m_ControllerDatabase.GetEntryW("EEPROM", "LENS_OBJECTIV", object) ||
                !object.GetPropertyW("Text", lensFile) ||
                !m_ControllerDatabase.GetEntryW("CLens", lensFile + ".obj", object) ||
                !(object.GetPropertyW("Name", lensName) || object.GetPropertyW("NAME", lensName)) ||
                !m_FileDatabase.InsertDbObjectW(object, "Lenses", lensName))
                return fail(11331);
        }
        // The common part: what every database needs; their results are not looked at.
        qx::shell::CActiveDbObject part(qx::dbclient::DbObjectDriver::kProgId);
        // Links the head and lens by name, so it has to follow both branches, where these names
        // get their final values.
        if (part.CreateDbObject("CHead")) {
            part.SetPropertyW("HeadName", headName);
            part.SetPropertyW("LensName", lensName);
            m_FileDatabase.InsertDbObjectW(part, "Heads", "Ostvalen");
        }
        if (part.CreateDbObject("CProductConf"))
            m_FileDatabase.InsertDbObjectW(part, "Product", "Ostvalen");
        // From the connected laser: the controller's own "Paper", as the plant keeps it.
        // Otherwise (or when it has none) the delivered set: one index level (a set without
        // levels marks nothing) with a plant's starting values, not the class's.
        // The set names the laser the database is made for, as a new one does.
        const bool copied = !fromPc && m_ControllerDatabase.GetEntryW("PSet", "Paper", part) &&
                            part.SetPropertyW("LaserType", laserName) &&
                            m_FileDatabase.InsertDbObjectW(part, "PSet", "Paper");
        if (!copied && part.CreateDbObject("CNdYagPSet")) {
            part.SetPropertyW("LaserType", laserName);
            part.SetPropertyW("MaxUsedIndex", "1");
            for (const qx::model::DeliveredValue& v : qx::model::kDeliveredPaperLevel)
                part.SetPropertyW(v.name, std::string(v.value));
            m_FileDatabase.InsertDbObjectW(part, "PSet", "Paper");
        }
        // The renames below take their new names from CDatabaseClient, so the defaults file is
        // loaded before them.
        CDatabaseClient::LoadDefaults((fs::path(GetProgramDirectory()) / CDatabaseClient::kDefaultsFileName).string());
        // The renames need the fixed names used by the inserts above, so they come after them. The
        // "Heads" entry keeps its fixed name.
        m_FileDatabase.RenameW("Font", "STAND-1L", CDatabaseClient::GetDefaultFontName());
        m_FileDatabase.RenameW("PSet", "Paper", CDatabaseClient::GetDefaultParameterSetName());
        m_FileDatabase.RenameW("Product", "Ostvalen", CDatabaseClient::GetDefaultConfigName());
        m_FileDatabase.SaveDatabase(true);
    } catch (const qx::DispatchException&) {
        // An exception bypasses fail, so error is still 0 at that point and becomes the general
        // number 11329; a number already set would be kept.
        if (error == 0)
            error = 11329;
        return false;
    }
    return true;
}

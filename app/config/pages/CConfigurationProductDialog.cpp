/*
 * Edits one product configuration: its triggers, its delays or distances, and how the product
 * moves. LoadProduct() copies the properties of the database object m_Object into the working copy
 * m_Values and on into the controls. Exchange() moves the number fields between m_Values and the
 * edits, and StoreProduct() writes everything back to the object and the database. showEvent()
 * connects and fills the lists when the page's flags ask for it. While m_bQuiet is set, the text
 * fields' signals are ignored, so that the page's own writes don't pass for user edits.
 */
#include "app/config/pages/CConfigurationProductDialog.h"

#include "app/configbase/CApplyWarningDialog.h"
#include "app/config/pages/CNewProductDlg.h"
#include "app/config/pages/HeadRules.h"
#include "app/config/pages/PlaceholderBitmaps.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/PictureResources.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/model/CProductConf.h"
#include "core/model/CXmlValidator.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/NumberText.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/GdiTypes.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"
#include "uikit/WaitCursor.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>

#include <algorithm>
#include <charconv>
#include <cstdlib>

using qx::appui::DialogItem;
using qx::config::TriggerEntry;
using qx::config::TriggerList;
using qx::config::TriggerTexts;
using Page = CConfigurationProductDialog;

namespace {

// Each group box uses its id as its text id too, as the last column of kProductItems shows. The
// three unit labels below have text 0 there and get their text from SetMovementLabels().
constexpr int kNameGroup = 6169, kTriggerGroup = 6134, kStartGroup = 6130, kFollowGroup = 6131, kStopGroup = 6132;
constexpr int kStartDistGroup = 6174, kLockGroup = 6175, kStopDistGroup = 6189;
constexpr int kStartUnit = 6159, kLockUnit = 6160, kStopUnit = 6161;
constexpr int kMovementGroup = 6171, kSpeedGroup = 6180, kSpeedUnit = 6176, kDistULabel = 6177, kMarksULabel = 6178,
              kDistUUnit = 6164, kRotationGroup = 6147, kAngleGroup = 6181, kAngleUnit = 6182, kChangesGroup = 6195;
constexpr int kPictureA = 6173, kPictureB = 6190, kPictureAngle = 6138;
// In the order of the radio buttons they stand beside: none, 1, 2.
constexpr int kRotationPictures[] = {6183, 6184, 6185};

constexpr unsigned kTextDiscard = 6303;
constexpr unsigned kTextSaveChanges = 6300;
constexpr unsigned kTextBadTriggerMode = 6304;
constexpr unsigned kTextTriggerReplaced = 6321;
constexpr unsigned kTextNewName = 6310;
constexpr unsigned kTextExists = 16047;
constexpr unsigned kTextProductConfig = 16044;
// Captions in pairs, delay and distance; SetMovementLabels() picks one of each pair by
// m_bMovement.
constexpr unsigned kTextStartDelay = 6305, kTextStartDist = 6306, kTextLockDelay = 6307, kTextLockDist = 6308;
constexpr unsigned kTextSpeed = 6326, kTextEncoder = 6322;
constexpr unsigned kTextMm = 16185, kTextIn = 16186, kTextMs = 9301, kTextMmS = 12301, kTextInS = 12302;
constexpr int kTriggerBitmap = 6500;

// The edit is returned without a parent, so whoever builds the dialog has to take it over. The
// keypad is switched off here; the marks and angle fields come from MakeProductKeypadEdit(), which
// leaves the edit's default.
QWidget* MakeProductEdit(QWidget*)
{
    auto* edit = new CSKPEdit;
    edit->EnableOnScreenKeypad(false);
    return edit;
}
QWidget* MakeProductKeypadEdit(QWidget*)
{
    return new CSKPEdit;
}
// An illustration: the bitmap of the control's id, drawn to the size the page gives it.
class ProductPicture : public QLabel {
public:
    ProductPicture() { setAlignment(Qt::AlignCenter); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Render();
    }
    void showEvent(QShowEvent* event) override
    {
        QLabel::showEvent(event);
        Render();
    }

private:
    // Loads the bitmap anew for the present size instead of stretching an old pixmap. The id is
    // read from the object name, which is not there yet in the constructor, so drawing waits for a
    // resize or show event. Without a numeric name, or without room, nothing is drawn.
    void Render()
    {
        bool named = false;
        const int id = objectName().toInt(&named);
        if (named && !contentsRect().isEmpty())
            setPixmap(QPixmap::fromImage(qx::appui::LoadBitmapResource(id, contentsRect().size())));
    }
};

QWidget* MakeProductPicture(QWidget*)
{
    return new ProductPicture;
}

// Id, factory, x, y, width, height and text id. Some places are used twice: the speed edit, the
// encoder fields and the "no movement" text all lie within the area of kSpeedGroup.
// ShowMovementControls() sees to it that only one of these sets is visible, so a control added
// there has to be switched there as well.
constexpr DialogItem kProductItems[] = {
    {kNameGroup, qx::appui::kGroupBox, 7, 3, 200, 32, kNameGroup},
    {Page::IDC_NAMES, qx::appui::MakeControl<CUnicodeComboboxEx>, 14, 15, 130, 14, 0},
    {Page::IDC_NEW, qx::appui::kPushButton, 150, 15, 50, 14, Page::IDC_NEW},
    {kTriggerGroup, qx::appui::kGroupBox, 7, 38, 200, 124, kTriggerGroup},
    {kStartGroup, qx::appui::kGroupBox, 13, 49, 188, 34, kStartGroup},
    {Page::IDC_START_TRIGGER, qx::appui::MakeControl<CUnicodeComboboxEx>, 19, 62, 176, 14, 0},
    {kFollowGroup, qx::appui::kGroupBox, 13, 86, 188, 34, kFollowGroup},
    {Page::IDC_FOLLOW_TRIGGER, qx::appui::MakeControl<CUnicodeComboboxEx>, 19, 99, 176, 14, 0},
    {kStopGroup, qx::appui::kGroupBox, 13, 123, 188, 34, kStopGroup},
    {Page::IDC_STOP_TRIGGER, qx::appui::MakeControl<CUnicodeComboboxEx>, 19, 136, 176, 14, 0},
    {kStartDistGroup, qx::appui::kGroupBox, 7, 165, 64, 32, kStartDistGroup},
    {Page::IDC_START, MakeProductEdit, 12, 178, 38, 13, 0},
    {kStartUnit, qx::appui::kStatic, 52, 180, 17, 10, 0},
    {kLockGroup, qx::appui::kGroupBox, 75, 165, 64, 32, kLockGroup},
    {Page::IDC_LOCK, MakeProductEdit, 80, 178, 38, 13, 0},
    {kLockUnit, qx::appui::kStatic, 120, 180, 17, 10, 0},
    {kStopDistGroup, qx::appui::kGroupBox, 143, 165, 64, 32, kStopDistGroup},
    {Page::IDC_STOP, MakeProductEdit, 148, 178, 38, 13, 0},
    {kStopUnit, qx::appui::kStatic, 188, 180, 17, 10, 0},
    {kPictureA, MakeProductPicture, 7, 200, 97, 26, 0},
    {kPictureB, MakeProductPicture, 110, 200, 97, 26, 0},
    {kMovementGroup, qx::appui::kGroupBox, 215, 3, 201, 32, kMovementGroup},
    {Page::IDC_MOVEMENT, qx::appui::MakeControl<CUnicodeComboboxEx>, 222, 15, 187, 14, 0},
    {Page::IDC_NO_MOVEMENT, qx::appui::kStatic, 215, 60, 201, 60, Page::IDC_NO_MOVEMENT},
    {kSpeedGroup, qx::appui::kGroupBox, 215, 38, 201, 96, kSpeedGroup},
    {Page::IDC_SPEED, MakeProductEdit, 222, 52, 60, 13, 0},
    {kSpeedUnit, qx::appui::kStatic, 286, 54, 30, 10, kSpeedUnit},
    {kDistULabel, qx::appui::kStatic, 222, 54, 50, 10, kDistULabel},
    {Page::IDC_DIST_U, MakeProductEdit, 275, 52, 60, 13, 0},
    {kDistUUnit, qx::appui::kStatic, 339, 54, 20, 10, kDistUUnit},
    {kMarksULabel, qx::appui::kStatic, 222, 72, 50, 10, kMarksULabel},
    {Page::IDC_MARKS_U, MakeProductKeypadEdit, 275, 70, 60, 13, 0},
    {kRotationGroup, qx::appui::kGroupBox, 222, 88, 187, 42, kRotationGroup},
    {Page::IDC_ROTATION_NONE, qx::appui::kRadioButton, 230, 106, 12, 10, 0},
    {kRotationPictures[0], MakeProductPicture, 244, 99, 40, 24, 0},
    {Page::IDC_ROTATION_1, qx::appui::kRadioButton, 290, 106, 12, 10, 0},
    {kRotationPictures[1], MakeProductPicture, 304, 99, 40, 24, 0},
    {Page::IDC_ROTATION_2, qx::appui::kRadioButton, 350, 106, 12, 10, 0},
    {kRotationPictures[2], MakeProductPicture, 364, 99, 40, 24, 0},
    {kAngleGroup, qx::appui::kGroupBox, 215, 137, 201, 38, kAngleGroup},
    {Page::IDC_ANGLE, MakeProductKeypadEdit, 222, 154, 50, 13, 0},
    {kAngleUnit, qx::appui::kStatic, 275, 156, 10, 10, kAngleUnit},
    {kPictureAngle, MakeProductPicture, 300, 147, 100, 25, 0},
    {kChangesGroup, qx::appui::kGroupBox, 215, 178, 201, 32, kChangesGroup},
    {Page::IDC_APPLY, qx::appui::kPushButton, 222, 191, 90, 14, Page::IDC_APPLY},
    {Page::IDC_RESET, qx::appui::kPushButton, 318, 191, 90, 14, Page::IDC_RESET},
};
// The right column ends at 215 + 201 = 416, which leaves the same margin of 7 as on the left.
constexpr qx::appui::DialogTemplate kProductTemplate{0, 423, 230, kProductItems, "MS Shell Dlg", 8};

// The number fields. The constructor, HasChanges(), IsNumberField() and the writing half of
// Exchange() all go by this list. A field added here also needs a case in ShownText(), or it is
// always written empty, and a read in Exchange(), or its input never reaches m_Values.
constexpr int kEdits[] = {Page::IDC_ANGLE, Page::IDC_START, Page::IDC_LOCK, Page::IDC_STOP,
                          Page::IDC_SPEED, Page::IDC_DIST_U, Page::IDC_MARKS_U};

bool IsNumberField(int id)
{
    return std::find(std::begin(kEdits), std::end(kEdits), id) != std::end(kEdits);
}

// Seven significant digits, as the range message writes its bounds.
std::string Significant7(double value)
{
    // The general format drops trailing zeros and always writes a decimal point, whatever the
    // locale: 16000 gives "16000", and 16000 / 25.4 gives "629.9213".
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

// The bounds come in the unit the user sees, as Exchange() has already divided them by the factor.
void RangeMessage(double minimum, double maximum)
{
    qx::ui::MessageBoxes::Show("Geben Sie eine Zahl zwischen " + Significant7(minimum) + " und " +
                                   Significant7(maximum) + " ein.",
                               qx::ui::MessageBoxes::DefaultCaption(), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

qx::IFileManager* FileManager(const CDatabaseClient& client)
{
    return client.GetFileManager();
}

}  // namespace

// Depends on the order of kBoards: the entry at index 2 is the one for which Connect() offers
// inputs 2 and 3.
const char* CConfigurationProductDialog::ExtendedBoard()
{
    return CXmlValidator::kBoards[2];
}

CConfigurationProductDialog::CConfigurationProductDialog(const qx::shell::AppServices& services)
    : CConfigurationPage(kTemplateId, kProductTemplate), m_Services(services)
{
    qx::config::RegisterPlaceholderBitmaps();
    // The combo boxes get a bare pointer to this list, so the page keeps it as a member for as
    // long as they use it.
    m_pImages = std::make_unique<CImageList>();
    m_pImages->Create(qx::appui::LoadBitmapResource(kTriggerBitmap), 16, 1, 0xFFFFFF);
    for (const int id : {IDC_START_TRIGGER, IDC_FOLLOW_TRIGGER, IDC_STOP_TRIGGER})
        if (auto* combo = Item<CUnicodeComboboxEx>(id))
            combo->SetImageList(m_pImages.get());
    // The order matters, since the index is the movement entry used throughout the page: 0 no
    // movement, 1 a speed, 2 an encoder.
    if (auto* movement = Item<CUnicodeComboboxEx>(IDC_MOVEMENT)) {
        for (const unsigned id : {6319u, 6320u, 6322u})
            movement->AddTextW(qx::appui::LoadTextW(id));
        movement->setCurrentIndex(0);
    }
    if (auto* none = Item<QLabel>(IDC_NO_MOVEMENT)) {
        QFont font(QString::fromStdString(qx::ui::MapFontFace("Arial Unicode MS")));
        font.setPixelSize(28);
        font.setBold(true);
        none->setFont(font);
        none->setWordWrap(true);
        none->setAlignment(Qt::AlignCenter);
        none->setEnabled(false);
    }

    // What the user does; changes the page makes itself are quiet.
    for (const int id : kEdits) {
        auto* edit = Item<QLineEdit>(id);
        // textChanged also fires on setText(), hence the test of m_bQuiet; without it, filling the
        // fields would count as typing.
        connect(edit, &QLineEdit::textChanged, this, [this, id] {
            if (!m_bQuiet)
                OnFieldChanged(id);
        });
        // A field left empty gets its number back from the working copy. The buttons are set
        // afterwards, because the empty text had counted as a change until then.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            if (!m_bQuiet && edit->text().trimmed().isEmpty()) {
                Exchange(false, false);
                EnableButtons(HasChanges());
            }
        });
    }
    // clicked and activated are emitted for user actions only, not by setChecked() or
    // setCurrentIndex(), so these handlers need no test of m_bQuiet.
    for (const int id : {IDC_ROTATION_NONE, IDC_ROTATION_1, IDC_ROTATION_2})
        connect(Item<QRadioButton>(id), &QRadioButton::clicked, this, [this, id] { OnFieldChanged(id); });
    connect(Item<QComboBox>(IDC_START_TRIGGER), &QComboBox::activated, this,
            [this] { OnFieldChanged(IDC_START_TRIGGER); });
    connect(Item<QComboBox>(IDC_FOLLOW_TRIGGER), &QComboBox::activated, this, [this] { OnFollowTriggerChosen(true); });
    connect(Item<QComboBox>(IDC_STOP_TRIGGER), &QComboBox::activated, this, [this] { OnStopTriggerChosen(true); });
    connect(Item<QComboBox>(IDC_NAMES), &QComboBox::activated, this, [this] { OnNameChosen(); });
    connect(Item<QComboBox>(IDC_MOVEMENT), &QComboBox::activated, this, [this] { OnMovementChosen(); });

    // The registry gets the address of a member, which is why the destructor has to unregister it.
    m_Services.dirtyFlags.Register(&m_Flags);
    // Puts the page in the state of entry 0, "no movement", until a product is loaded. The unit
    // comes first, because SetMovementLabels() uses m_bInch and rewrites the fields.
    SetUnitLabels();
    ShowMovementControls(0);
    SetMovementLabels();
    m_bChanged = false;
    EnableButtons(false);
}

CConfigurationProductDialog::~CConfigurationProductDialog()
{
    // Set first, so that a field signal raised during the teardown does not start a handler.
    m_bQuiet = true;
    Disconnect();
    m_Services.dirtyFlags.Unregister(&m_Flags);
}

int CConfigurationProductDialog::CheckProductAttribute(const CQxConfig& config, std::string_view name,
                                                       const std::string& value, const CProductConf* conf)
{
    return qx::config::CheckProductAttributeValue(config, name, value, conf);
}

// --- connection and lists ----------------------------------------------------------------------

void CConfigurationProductDialog::Disconnect()
{
    // Drops both drivers and m_bConnected together; only the end of Connect() sets the flag again.
    m_List.ReleaseDispatch();
    m_Object.ReleaseDispatch();
    m_bConnected = false;
}

void CConfigurationProductDialog::Connect()
{
    CDatabaseClient* client = &m_Services.database;
    if (!client)
        return;
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(client->GetDatabaseControl());
    // The board of the laser decides whether inputs 2 and 3 are offered, so it has to be known
    // before the trigger lists are filled.
    const std::string laser = client->GetText("Laser", "NAME");
    m_bInputs2And3 = CXmlValidator::GetControllerBoard(laser.c_str()) == ExtendedBoard();
    m_bQuiet = true;
    // Filled before the drivers are created, so the trigger lists have their entries even when
    // connecting fails below.
    FillTriggerList(IDC_START_TRIGGER, TriggerList::Start);
    FillTriggerList(IDC_FOLLOW_TRIGGER, TriggerList::Follow);
    FillTriggerList(IDC_STOP_TRIGGER, TriggerList::Stop);
    m_bQuiet = false;
    if (!m_List.CreateDispatch(qx::dbclient::ListDriver::kProgId) ||
        !m_Object.CreateDispatch(qx::dbclient::DbObjectDriver::kProgId)) {
        Disconnect();
        return;
    }
    try {
        // When this throws, m_bConnected stays false, and showEvent() then fills no names and
        // loads no product.
        control.GetEntries("Product", m_List);
    } catch (const qx::DispatchException&) {
        return;
    }
    m_bConnected = true;
}

void CConfigurationProductDialog::FillTriggerList(int id, TriggerList list)
{
    auto* combo = Item<CUnicodeComboboxEx>(id);
    combo->clear();
    for (const TriggerEntry entry : qx::config::TriggerListEntries(list, m_bInputs2And3)) {
        qx::appui::ComboBoxExItemW item;
        item.mask = qx::appui::CBEIF_TEXT | qx::appui::CBEIF_IMAGE | qx::appui::CBEIF_SELECTEDIMAGE |
                    qx::appui::CBEIF_LPARAM;
        item.text = qx::appui::LoadTextW(qx::config::TriggerTextId(entry));
        item.iImage = item.iSelectedImage = qx::config::TriggerPicture(entry);
        // The entry itself travels as the item's data. ChosenTrigger() reads it back and
        // ShowTrigger() searches for it, so neither depends on the position in the list, which may
        // differ with the board.
        item.lParam = static_cast<std::intptr_t>(entry);
        combo->InsertItemW(item);
    }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void CConfigurationProductDialog::FillNames()
{
    auto* names = Item<CUnicodeComboboxEx>(IDC_NAMES);
    m_bQuiet = true;
    names->clear();
    // An exception ends the loop but keeps the names read so far. An entry without a readable name
    // is skipped.
    try {
        if (m_List.StepFirst()) {
            // StepFirst() already stands on an entry, so that one is read before the first Next().
            do {
                std::string name;
                if (m_List.GetPropertyW("name", name))
                    names->AddTextUtf8(name);
            } while (m_List.Next());
        }
    } catch (const qx::DispatchException&) {
    }
    names->setCurrentIndex(names->count() > 0 ? 0 : -1);
    m_bQuiet = false;
}

void CConfigurationProductDialog::OnNameChosen()
{
    Exchange(true, false);
    auto* names = Item<CUnicodeComboboxEx>(IDC_NAMES);
    const int index = names->currentIndex();
    std::string name;
    // Without a usable name the shown product and m_strName stay as they are.
    if (index < 0 || !names->GetItemTextUtf8(index, name) || name.empty())
        return;
    m_strName = name;
    CDatabaseClient* client = &m_Services.database;
    if (!client)
        return;
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(client->GetDatabaseControl());
    try {
        control.GetEntryW("Product", name, m_Object);
    } catch (const qx::DispatchException&) {
    }
    m_bChanged = false;
    // LoadProduct() sets m_bChanged again when it had to replace a trigger. The buttons are
    // therefore set from HasChanges() and not simply switched off: such a product can be applied
    // at once.
    LoadProduct();
    EnableButtons(HasChanges());
}

bool CConfigurationProductDialog::SelectProduct(const std::string& name)
{
    // Only an entry whose text equals the name exactly is taken; any looser match of
    // FindStringUtf8() gives false, and the current product stays.
    auto* names = Item<CUnicodeComboboxEx>(IDC_NAMES);
    const int index = names->FindStringUtf8(-1, name);
    std::string found;
    if (index < 0 || !names->GetItemTextUtf8(index, found) || found != name)
        return false;
    m_bQuiet = true;
    names->setCurrentIndex(index);
    m_bQuiet = false;
    // setCurrentIndex() does not emit activated, so the product has to be loaded by a direct call.
    OnNameChosen();
    return true;
}

// --- triggers ----------------------------------------------------------------------------------

std::optional<TriggerEntry> CConfigurationProductDialog::ChosenTrigger(int id) const
{
    // Gives no value when nothing is selected. That differs from TriggerEntry::None, which is an
    // entry of its own, though both switch the follow and stop parts off.
    const auto* combo = Item<QComboBox>(id);
    const int index = combo->currentIndex();
    if (index < 0)
        return std::nullopt;
    return static_cast<TriggerEntry>(combo->itemData(index).toLongLong());
}

bool CConfigurationProductDialog::ShowTrigger(int id, const TriggerTexts& texts)
{
    auto* combo = Item<QComboBox>(id);
    // Selects the list entry that matches the stored texts and returns true when Auto had to be
    // put in its place. KeepChoice leaves the list untouched and counts as not replaced.
    const qx::config::TriggerChoice choice = qx::config::TriggerFromTexts(texts);
    if (choice.kind == qx::config::TriggerChoice::KeepChoice)
        return false;
    const auto find = [combo](TriggerEntry entry) {
        return combo->findData(QVariant::fromValue<qlonglong>(static_cast<qlonglong>(entry)));
    };
    // -1 stands for "not in the list". That happens for a bad mode, which gets its own message
    // first, and for an entry this list doesn't hold, such as an input that was not offered for
    // the board.
    int index = choice.kind == qx::config::TriggerChoice::Entry ? find(choice.entry) : -1;
    if (choice.kind == qx::config::TriggerChoice::BadMode)
        UniMessageBoxId(kTextBadTriggerMode, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
    const bool replaced = index < 0;
    if (replaced) {
        index = find(TriggerEntry::Auto);
        UniMessageBoxId(kTextTriggerReplaced, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
    }
    m_bQuiet = true;
    combo->setCurrentIndex(index);
    m_bQuiet = false;
    return replaced;
}

void CConfigurationProductDialog::OnFollowTriggerChosen(bool markChanged)
{
    // LoadProduct() passes false, since showing a stored trigger is no user edit.
    if (markChanged)
        OnFieldChanged(IDC_FOLLOW_TRIGGER);
    const std::optional<TriggerEntry> entry = ChosenTrigger(IDC_FOLLOW_TRIGGER);
    m_bFollow = entry && *entry != TriggerEntry::None;
    // Without a follow trigger the lock field is only disabled, while the whole stop part is
    // hidden. Hidden fields keep their text, and Exchange() still reads them.
    GetDlgItem(IDC_LOCK)->setEnabled(m_bFollow);
    for (const int id : {IDC_STOP_TRIGGER, IDC_STOP, kStopDistGroup, kStopGroup, kStopUnit})
        GetDlgItem(id)->setVisible(m_bFollow);
}

void CConfigurationProductDialog::OnStopTriggerChosen(bool markChanged)
{
    if (markChanged)
        OnFieldChanged(IDC_STOP_TRIGGER);
    // Only the field for the stop delay or distance depends on this choice; whether it can be seen
    // is up to OnFollowTriggerChosen().
    const std::optional<TriggerEntry> entry = ChosenTrigger(IDC_STOP_TRIGGER);
    m_bStop = entry && *entry != TriggerEntry::None;
    GetDlgItem(IDC_STOP)->setEnabled(m_bStop);
}

// --- changes -----------------------------------------------------------------------------------

void CConfigurationProductDialog::EnableButtons(bool enable)
{
    GetDlgItem(IDC_APPLY)->setEnabled(enable);
    GetDlgItem(IDC_RESET)->setEnabled(enable);
}

bool CConfigurationProductDialog::HasChanges() const
{
    // m_bChanged stands for the lists, the radio buttons, the movement and a trigger replaced on
    // loading. The number fields set no flag but are compared afresh each time, so typing the old
    // number back takes the change away again.
    if (m_bChanged)
        return true;
    // A number field counts as changed while its text reads as another number than the
    // working copy's (a refused text is restored to it, and so is no change).
    for (const int id : kEdits) {
        const std::string text = qx::ui::ToUtf8(Item<QLineEdit>(id)->text());
        const std::string shown = ShownText(id);
        double typed = 0, stored = 0;
        // Equal texts need no parsing. Texts that differ are still no change if both read as the
        // same number, but a text that can't be read as a number counts as one.
        if (text != shown && !(qx::config::ParseEditNumber(text, typed) &&
                               qx::config::ParseEditNumber(shown, stored) && typed == stored))
            return true;
    }
    return false;
}

void CConfigurationProductDialog::OnFieldChanged(int id)
{
    if (!IsNumberField(id))
        m_bChanged = true;  // a list, a radio button or the movement
    // Has to run before HasChanges(), because it may put a refused text back, and the field must
    // be judged after that.
    CheckFocusedEdit(id);
    EnableButtons(HasChanges());
}

void CConfigurationProductDialog::CheckFocusedEdit(int id)
{
    // Checks the edit that has the focus. If that is not an edit of this page, the one that raised
    // the change is checked, and for a list or radio button there is none.
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (!edit || !isAncestorOf(edit))
        edit = IsNumberField(id) ? Item<QLineEdit>(id) : nullptr;
    if (!edit)
        return;
    const std::string text = qx::ui::ToUtf8(edit->text());
    const bool signedField = edit == Item<QLineEdit>(IDC_ANGLE);
    // The angle may be negative, so an empty text and a lone minus have to pass: "-45" begins as
    // "-", and refusing that would put the old value back before the first digit.
    const bool ok = signedField ? (text.empty() || text == "-" || IsSignedNumber(text)) : IsUnsignedNumber(text);
    if (!ok)
        WriteEdit(edit->objectName().toInt());  // the edit's own value, not another's
}

std::string CConfigurationProductDialog::ShownText(int id) const
{
    // The working copy holds lengths and speed in the unit they are stored in; dividing by the
    // factor gives the shown one. With a factor of 25.4, a startDist of 50.8 is shown as 2.
    // Delays, marks and the angle are not scaled.
    const double factor = Factor();
    switch (id) {
    case IDC_START:
        // The same three edits show distances with movement and delays without it. m_bMovement
        // must therefore be right before they are written or read.
        return qx::config::ShownNumber(m_bMovement ? m_Values.startDist / factor : m_Values.startDelay, 5);
    case IDC_LOCK:
        return qx::config::ShownNumber(m_bMovement ? m_Values.lockDist / factor : m_Values.lockDelay, 5);
    case IDC_STOP:
        return qx::config::ShownNumber(m_bMovement ? m_Values.stopDist / factor : m_Values.stopDelay, 5);
    case IDC_SPEED:
        return qx::config::ShownNumber(m_Values.speed / factor, 5);
    case IDC_DIST_U:
        return qx::config::ShownNumber(m_Values.distU / factor, 5);
    case IDC_MARKS_U:
        return qx::FormatInt(m_Values.marksU);
    case IDC_ANGLE:
        return qx::config::ShownNumber(m_Values.angle, 5);
    default:
        return {};
    }
}

void CConfigurationProductDialog::WriteEdit(int id)
{
    if (!IsNumberField(id))
        return;
    const std::string text = ShownText(id);
    // The former state is put back rather than false, so a call from within a quiet stretch
    // doesn't end it early.
    const bool quiet = m_bQuiet;
    m_bQuiet = true;
    Item<QLineEdit>(id)->setText(qx::ui::ToQString(text));
    m_bQuiet = quiet;
}

bool CConfigurationProductDialog::Exchange(bool save, bool report)
{
    // With save false the controls are filled from m_Values, which can't fail. With save true the
    // edits are read into m_Values; report decides whether a refused field brings up a message and
    // gets the focus.
    if (!save) {
        for (const int id : kEdits)
            WriteEdit(id);
        SetRotationRadios(m_Values.rotation);
        return true;
    }
    const double factor = Factor();
    // Reads into a copy that replaces m_Values only at the very end. One refused field thus leaves
    // the whole working copy as it was.
    qx::config::ProductValues values = m_Values;
    // Reads one edit; a text that is no number or out of range fails.
    const auto read = [&](int id, double& value, double minimum, double maximum, double scale) {
        double number = 0;
        auto* edit = Item<QLineEdit>(id);
        // The limits are compared in the shown unit, before scaling. With a factor of 25.4 a
        // distance may be at most 16000 / 25.4, about 629.92, and an input of 2 is stored as 50.8.
        if (!qx::config::ParseEditNumber(qx::ui::ToUtf8(edit->text()), number) || number < minimum || number > maximum) {
            if (report) {
                RangeMessage(minimum, maximum);
                edit->setFocus();
                edit->selectAll();
            }
            return false;
        }
        value = number * scale;
        return true;
    };
    // Only the set on show is read, either the distances or the delays; the other keeps its values
    // in the copy.
    if (m_bMovement) {
        if (!read(IDC_START, values.startDist, 0, 16000 / factor, factor) ||
            !read(IDC_LOCK, values.lockDist, 0, 16000 / factor, factor) ||
            !read(IDC_STOP, values.stopDist, 0, 16000 / factor, factor))
            return false;
    } else if (!read(IDC_START, values.startDelay, 0, 16000, 1) || !read(IDC_LOCK, values.lockDelay, 0, 16000, 1) ||
               !read(IDC_STOP, values.stopDelay, 0, 16000, 1)) {
        return false;
    }
    // These are read whatever the movement is, even while their controls are hidden, so their
    // texts must be valid at all times.
    if (!read(IDC_DIST_U, values.distU, 0, 9999 / factor, factor) ||
        !read(IDC_SPEED, values.speed, 0, 20000 / factor, factor) || !read(IDC_ANGLE, values.angle, -360, 360, 1))
        return false;
    double marks = 0;
    const int maxPulses = m_Services.config.GetMaxPulsesPerRotation();
    if (!read(IDC_MARKS_U, marks, 0, maxPulses, 1))
        return false;
    // Marks must be whole: 12.5 is cut to 12, differs and is refused. The range check above keeps
    // the value within 0 to maxPulses, so the cast can't overflow.
    if (marks != static_cast<int>(marks)) {
        if (report)
            RangeMessage(0, maxPulses);
        return false;
    }
    values.marksU = static_cast<int>(marks);
    values.rotation = ChosenRotation();
    m_Values = values;
    return true;
}

int CConfigurationProductDialog::ChosenRotation() const
{
    // With no button checked the result is 0, the same as for "none".
    if (Item<QRadioButton>(IDC_ROTATION_2)->isChecked())
        return 2;
    if (Item<QRadioButton>(IDC_ROTATION_1)->isChecked())
        return 1;
    return 0;
}

void CConfigurationProductDialog::SetRotationRadios(int rotation)
{
    // Any value other than 1 and 2 checks "none".
    const int on = rotation == 1 ? IDC_ROTATION_1 : rotation == 2 ? IDC_ROTATION_2 : IDC_ROTATION_NONE;
    for (const int id : {IDC_ROTATION_NONE, IDC_ROTATION_1, IDC_ROTATION_2})
        Item<QRadioButton>(id)->setChecked(id == on);
}

// --- movement ----------------------------------------------------------------------------------

void CConfigurationProductDialog::OnMovementChosen()
{
    auto* movement = Item<QComboBox>(IDC_MOVEMENT);
    const int entry = movement->currentIndex();
    // The fields must be taken over while m_bMovement still has its old value, since it says
    // whether they hold delays or distances. If one is refused, the list goes back to the movement
    // in force and nothing else changes.
    if (!Exchange(true, true)) {
        m_bQuiet = true;
        movement->setCurrentIndex(m_nMovement);
        m_bQuiet = false;
        return;
    }
    OnFieldChanged(IDC_MOVEMENT);
    m_nMovement = entry;
    // Both the speed and the encoder entry work with distances; only entry 0 uses delays.
    m_bMovement = entry == 1 || entry == 2;
    ShowMovementControls(entry);
    SetMovementLabels();
}

void CConfigurationProductDialog::ShowMovementControls(int entry)
{
    if (entry < 0 || entry > 2)
        return;  // no entry: the controls keep their state
    const auto show = [this](std::initializer_list<int> ids, bool visible) {
        for (const int id : ids)
            GetDlgItem(id)->setVisible(visible);
    };
    const std::initializer_list<int> encoder = {kRotationGroup, kDistULabel, kMarksULabel, kDistUUnit,
                                                IDC_DIST_U,     IDC_MARKS_U, IDC_ROTATION_NONE, IDC_ROTATION_1,
                                                IDC_ROTATION_2, kRotationPictures[0], kRotationPictures[1],
                                                kRotationPictures[2]};
    const std::initializer_list<int> angle = {kAngleGroup, IDC_ANGLE, kPictureAngle, kAngleUnit};
    // Entry 0 shows only the "no movement" text, entry 1 the speed and the angle, entry 2 the
    // encoder fields and the angle. Each control is switched by its own id, the frame kSpeedGroup
    // serving both 1 and 2 with a changed caption.
    GetDlgItem(IDC_NO_MOVEMENT)->setVisible(entry == 0);
    show({kSpeedGroup}, entry != 0);
    show({IDC_SPEED, kSpeedUnit}, entry == 1);
    show(encoder, entry == 2);
    show(angle, entry != 0);
    if (entry != 0)
        qx::appui::SetWindowTextW(*GetDlgItem(kSpeedGroup), qx::appui::LoadTextW(entry == 1 ? kTextSpeed : kTextEncoder));
    // Makes sure one button is checked when the encoder fields appear; ChosenRotation() gives 0
    // for "none" and for no button alike.
    if (entry == 2 && ChosenRotation() == 0)
        Item<QRadioButton>(IDC_ROTATION_NONE)->setChecked(true);
}

void CConfigurationProductDialog::SetMovementLabels()
{
    const bool movement = m_bMovement;
    qx::appui::SetWindowTextW(*GetDlgItem(kStartDistGroup),
                              qx::appui::LoadTextW(movement ? kTextStartDist : kTextStartDelay));
    qx::appui::SetWindowTextW(*GetDlgItem(kLockGroup), qx::appui::LoadTextW(movement ? kTextLockDist : kTextLockDelay));
    // Delays are in ms whatever the length unit; only distances follow m_bInch.
    const unsigned unit = movement ? (m_bInch ? kTextIn : kTextMm) : kTextMs;
    for (const int id : {kStartUnit, kLockUnit, kStopUnit})
        qx::appui::SetWindowTextW(*GetDlgItem(id), qx::appui::LoadTextW(unit));
    GetDlgItem(kPictureA)->setVisible(movement);
    GetDlgItem(kPictureB)->setVisible(movement);
    // The captions now speak of another quantity or unit, so the numbers are written anew from
    // m_Values. Text typed but not yet taken over by Exchange(true, ...) is lost here.
    Exchange(false, false);
}

void CConfigurationProductDialog::SetUnitLabels()
{
    // Read from the profile on each call, as the setting may change while the page lives.
    // SetMovementLabels() has to follow, since the units of the distances and the shown numbers
    // depend on m_bInch.
    m_bInch = GetAppProfile().GetProfileInt("Unit", "Unit", 0) == 1;
    qx::appui::SetWindowTextW(*GetDlgItem(kSpeedUnit), qx::appui::LoadTextW(m_bInch ? kTextInS : kTextMmS));
    qx::appui::SetWindowTextW(*GetDlgItem(kDistUUnit), qx::appui::LoadTextW(m_bInch ? kTextIn : kTextMm));
}

// --- loading and storing -----------------------------------------------------------------------

void CConfigurationProductDialog::LoadProduct()
{
    // Starts from the defaults, so nothing of the product shown before survives where a property
    // is missing.
    m_Values = qx::config::ProductValues();
    // A property that is missing, empty or throws leaves the value as it was, so one bad property
    // does not stop the loading.
    const auto get = [this](const char* property, std::string& value) {
        std::string answer;
        try {
            if (m_Object.GetPropertyW(property, answer) && !answer.empty())
                value = answer;
        } catch (const qx::DispatchException&) {
        }
    };
    const auto number = [&](const char* property, double fallback) {
        std::string text;
        get(property, text);
        // The fallback is for a missing text only; a text that doesn't begin with a number gives 0
        // from atof().
        return text.empty() ? fallback : std::atof(text.c_str());
    };
    bool replaced = false;
    get("AMode", m_Values.start.mode);
    get("AInputChn", m_Values.start.input);
    get("ASlope", m_Values.start.slope);
    // The call stands before "|| replaced" on purpose: the other way round, one replaced trigger
    // would keep the next ones from being shown at all.
    replaced = ShowTrigger(IDC_START_TRIGGER, m_Values.start) || replaced;
    get("BMode", m_Values.follow.mode);
    get("BInputChn", m_Values.follow.input);
    get("BSlope", m_Values.follow.slope);
    replaced = ShowTrigger(IDC_FOLLOW_TRIGGER, m_Values.follow) || replaced;
    OnFollowTriggerChosen(false);
    get("SMode", m_Values.stop.mode);
    get("SInputChn", m_Values.stop.input);
    get("SSlope", m_Values.stop.slope);
    replaced = ShowTrigger(IDC_STOP_TRIGGER, m_Values.stop) || replaced;
    OnStopTriggerChosen(false);

    qx::config::ProductValues& v = m_Values;
    // These properties are stored as thousandths: "2500" is loaded as 2.5. The default is
    // multiplied by 1000 first, so that the division brings it back unchanged when the property is
    // missing.
    v.startDelay = number("StartDelay", v.startDelay * 1000) / 1000;
    v.startDist = number("StartDist", v.startDist * 1000) / 1000;
    v.lockDelay = number("LockDelay", v.lockDelay * 1000) / 1000;
    v.lockDist = number("LockDist", v.lockDist * 1000) / 1000;
    v.stopDelay = number("StopDelay", v.stopDelay * 1000) / 1000;
    v.stopDist = number("StopDist", v.stopDist * 1000) / 1000;
    v.angle = number("Angle", v.angle);
    v.speed = number("Speed", v.speed * 1000) / 1000;
    v.mode = static_cast<int>(number("Mode", v.mode));
    // Marks, distance and rotation are read for modes 1 and 8 only, slip and vmax for 8 only; in
    // other modes they keep their defaults.
    if (v.mode == 1 || v.mode == 8) {
        v.marksU = static_cast<int>(number("MarksU", v.marksU));
        v.distU = number("DistU", v.distU * 1000) / 1000;
        v.rotation = static_cast<int>(number("Rotation", v.rotation));
    }
    if (v.mode == 8) {
        v.slip = number("Slip", v.slip);
        v.vmax = number("VMax", v.vmax);
    }
    // The mode is turned into an entry of the movement list before any number is shown, because
    // ShownText() chooses between delays and distances by m_bMovement.
    m_nMovement = qx::config::MovementEntryForMode(v.mode);
    if (m_nMovement != qx::config::kNoMovementEntry)
        m_bMovement = m_nMovement != 0;
    else
        m_bMovement = true;  // an encoder mode the list cannot name: distances
    m_bQuiet = true;
    Item<QComboBox>(IDC_MOVEMENT)->setCurrentIndex(m_nMovement);
    m_bQuiet = false;
    SetRotationRadios(v.rotation);
    Exchange(false, false);
    ShowMovementControls(m_nMovement);
    SetMovementLabels();
    // A replaced trigger no longer matches what is stored, so the product counts as changed right
    // after loading. Otherwise this clears the flag.
    m_bChanged = replaced;
}

bool CConfigurationProductDialog::StoreProduct()
{
    CDatabaseClient* client = &m_Services.database;
    if (!client || !client->GetDatabase())
        return false;
    // A refused field drops the edits: the page goes back to the values of m_Object, and the
    // caller learns of it by false.
    if (!Exchange(true, true)) {
        LoadProduct();
        return false;
    }
    // Has to come after Exchange(), which fills m_Values, and before NumberAttributes(), which
    // turns them into texts.
    qx::config::PrepareForStore(m_Values, m_nMovement, ChosenRotation());
    // The triggers are not part of Exchange(); they are taken from the lists only here. Until then
    // m_Values holds the texts that were loaded.
    m_Values.start = qx::config::TriggerToTexts(ChosenTrigger(IDC_START_TRIGGER));
    m_Values.follow = qx::config::TriggerToTexts(ChosenTrigger(IDC_FOLLOW_TRIGGER));
    m_Values.stop = qx::config::TriggerToTexts(ChosenTrigger(IDC_STOP_TRIGGER));

    auto* names = Item<CUnicodeComboboxEx>(IDC_NAMES);
    std::string name;
    // The selected name finds the entry in the database, with m_strName as the substitute. The
    // object is inserted under m_strName, with the selected name as the substitute there. OnNew()
    // therefore sets both before it stores.
    if (names->currentIndex() >= 0)
        names->GetItemTextUtf8(names->currentIndex(), name);
    if (name.empty())
        name = m_strName;
    auto* conf = dynamic_cast<CProductConf*>(client->GetDatabase()->GetEntry("Product", name.c_str()));
    try {
        // Writes each property twice, to the object that is inserted below and to the entry in
        // memory, so that the two agree.
        const auto set = [&](const std::string& property, const std::string& text) {
            m_Object.SetPropertyW(property, text);
            if (conf)
                conf->SetAttribute(property, text.c_str());
        };
        // Without a product entry of that name, conf is null: no property is set, and the object
        // is inserted as it stands.
        if (conf) {
            for (const auto& [property, text] : qx::config::NumberAttributes(m_Values))
                set(property, text);
            for (const auto& [prefix, texts] :
                 {std::pair<const char*, const TriggerTexts*>{"A", &m_Values.start}, {"B", &m_Values.follow},
                  {"S", &m_Values.stop}}) {
                set(std::string(prefix) + "Mode", texts->mode);
                set(std::string(prefix) + "InputChn", texts->input);
                set(std::string(prefix) + "Slope", texts->slope);
            }
        }
        qx::dbclient::DatabaseControlDriver control;
        control.AttachDispatch(client->GetDatabaseControl());
        control.InsertDbObjectW(m_Object, "Product", m_strName.empty() ? name : m_strName);
    } catch (const qx::DispatchException&) {
        return false;
    }
    // Reported only after the insert has succeeded; an exception has already returned false, with
    // m_bChanged left as it was.
    if (qx::IFileManager* fileManager = FileManager(m_Services.database))
        fileManager->OnObjectChanged("Product", m_strName.empty() ? name : m_strName);
    // 0x40 shares no bit with the 1 | 2 that showEvent() tests on this page's own flags.
    m_Services.dirtyFlags.MarkAll(0x40);
    if (qx::IFileManager* fileManager = FileManager(m_Services.database))
        fileManager->AutoSave(false);
    m_bChanged = false;
    return true;
}

// --- buttons -----------------------------------------------------------------------------------

bool CConfigurationProductDialog::ApplyWarningAllows()
{
    CDatabaseClient* client = &m_Services.database;
    // The user is asked only if three things hold: the database is online, the laser is marking,
    // and the job being marked uses this very product. In all other cases the change may go ahead.
    if (!client || !client->IsOnline())
        return true;
    CLaserStatus* status = &m_Services.laserStatus;
    std::string job;
    // When the status gives no job name, the database's own record of the actual job is used.
    if (!status->GetActualJob(job))
        job = client->GetActualJobName();
    if (!status->IsMarkingActive() || client->GetJobConfig(job) != m_strName)
        return true;
    CApplyWarningDialog warning(this);
    if (warning.DoModal() != qx::ui::IDOK)
        return false;
    // Marking is stopped as soon as the user agrees, before the caller stores anything.
    status->StopLaser();
    return true;
}

void CConfigurationProductDialog::OnApply()
{
    if (!ApplyWarningAllows()) {
        // Tells hideEvent() that the edits were not dealt with, so it has to put the stored values
        // back.
        m_bApplied = false;
        return;
    }
    {
        qx::ui::WaitCursor wait;
        // Checked before storing, so a refused field gets its message here and StoreProduct() is
        // not reached; the page then returns to the stored values.
        if (Exchange(true, true)) {
            CDatabaseClient* client = &m_Services.database;
            if (client && client->GetDatabaseControl())
                StoreProduct();
            EnableButtons(false);
            m_bChanged = false;
        } else {
            LoadProduct();
            Exchange(false, false);
        }
    }
    // Also set after refused input, since the edits have been replaced by then. False means only
    // that the user declined the warning.
    m_bApplied = true;
}

void CConfigurationProductDialog::OnReset()
{
    if (UniMessageBoxId(kTextDiscard, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return;
    // Reads from m_Object, which is still held, so no new query to the database is made.
    // HasChanges() can be true afterwards if a trigger had to be replaced again.
    LoadProduct();
    EnableButtons(HasChanges());
}

void CConfigurationProductDialog::OnNew()
{
    if (HasChanges()) {
        if (UniMessageBoxId(kTextSaveChanges, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES) {
            // Declining the warning or failing to store ends the whole command, so the edits are
            // not lost to the new product. Answering No goes on without them.
            if (!ApplyWarningAllows())
                return;
            if (!StoreProduct())
                return;
            m_bChanged = false;
        }
    }
    auto* names = Item<CUnicodeComboboxEx>(IDC_NAMES);
    std::vector<std::string> present;
    // The names already in the list are passed to ProposeProductName() for its proposal.
    for (int i = 0; i < names->count(); ++i) {
        std::string name;
        if (names->GetItemTextUtf8(i, name))
            present.push_back(name);
    }
    CNewProductDlg dialog(m_Services.uiHooks,
                          qx::config::ProposeProductName(qx::appui::LoadText(kTextNewName), present), this);
    if (dialog.DoModal() != qx::ui::IDOK)
        return;
    Exchange(true, false);
    CDatabaseClient* client = &m_Services.database;
    if (!client || !client->GetDatabase() || !client->GetDatabaseControl())
        return;
    const std::string name = dialog.GetName();
    // Has to be found out before CreateProductConfig(). It decides whether to ask now and whether
    // to store at the end.
    const bool existed = client->GetDatabase()->GetEntry("Product", name.c_str()) != nullptr;
    if (existed) {
        std::string question = qx::appui::LoadText(kTextExists);
        const std::string parts[] = {qx::appui::LoadText(kTextProductConfig), name};
        for (const std::string& part : parts) {
            // Each part takes the first "%s" still left, so the kind of entry fills the first and
            // the name the second. A text with fewer placeholders just leaves a part out.
            const std::size_t at = question.find("%s");
            if (at != std::string::npos)
                question.replace(at, 2, part);
        }
        if (UniMessageBox(qx::ui::ToU16(qx::ui::ToQString(question)), qx::ui::MB_OKCANCEL | qx::ui::MB_ICONQUESTION) !=
            qx::ui::IDOK)
            return;
    }
    if (client->CreateProductConfig(name)) {
        m_bQuiet = true;
        // Adds the name only if no entry equals it exactly, so confirming an existing product does
        // not list it twice.
        int index = names->FindStringUtf8(-1, name);
        std::string found;
        if (index < 0 || !names->GetItemTextUtf8(index, found) || found != name)
            index = names->AddTextUtf8(name);
        names->setCurrentIndex(index);
        m_bQuiet = false;
        m_strName = name;
        qx::dbclient::DatabaseControlDriver control;
        control.AttachDispatch(client->GetDatabaseControl());
        try {
            control.GetEntryW("Product", name, m_Object);
        } catch (const qx::DispatchException&) {
        }
        // Must come before StoreProduct(), which writes what the controls and m_Values hold.
        // Without it the values of the product shown before would be stored under the new name.
        LoadProduct();
        // Only a product that was not there before is announced and stored; for an existing one
        // the loaded values are just shown.
        if (!existed) {
            client->NotifyProductChanged(name);
            StoreProduct();
        }
    }
    m_bChanged = false;
}

bool CConfigurationProductDialog::OnCommand(int id)
{
    // True means the command was handled; ids that are not a button of this page go to the base
    // class.
    switch (id) {
    case IDC_APPLY:
        OnApply();
        return true;
    case IDC_RESET:
        OnReset();
        return true;
    case IDC_NEW:
        OnNew();
        return true;
    default:
        return CConfigurationPage::OnCommand(id);
    }
}

void CConfigurationProductDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click of the right button with Ctrl, and no other modifier, stores the product
    // directly, without the question of ApplyWarningAllows(). Other double clicks go to the base
    // class.
    if (event->button() == Qt::RightButton && event->modifiers() == Qt::ControlModifier) {
        qx::ui::WaitCursor wait;
        Exchange(true, true);
        CDatabaseClient* client = &m_Services.database;
        if (client && client->GetDatabaseControl())
            StoreProduct();
        EnableButtons(false);
        return;
    }
    CConfigurationPage::mouseDoubleClickEvent(event);
}

// --- showing and hiding ------------------------------------------------------------------------

void CConfigurationProductDialog::showEvent(QShowEvent* event)
{
    CConfigurationPage::showEvent(event);
    // The lists and the product are loaded again only if one of these flags is set; a plain return
    // to the page keeps what it has. Flags are cleared before the work, so a mark made during it
    // is not wiped out.
    if (m_Flags.Test(1 | 2)) {
        m_Flags.Clear(1 | 2);
        Disconnect();
        Connect();
        if (m_bConnected) {
            FillNames();
            // The default configuration is selected if the list has exactly that name; otherwise
            // the first entry, chosen by FillNames(), stays.
            const std::string preferred = CDatabaseClient::GetDefaultConfigName();
            if (!preferred.empty()) {
                auto* names = Item<CUnicodeComboboxEx>(IDC_NAMES);
                const int index = names->FindStringUtf8(-1, preferred);
                std::string found;
                if (index >= 0 && names->GetItemTextUtf8(index, found) && found == preferred) {
                    m_bQuiet = true;
                    names->setCurrentIndex(index);
                    m_bQuiet = false;
                }
            }
            // FillNames() and setCurrentIndex() only select a name; this call loads the product
            // that belongs to it.
            OnNameChosen();
        }
    }
    // Done on every show, with or without a reload, since the unit in the profile may have changed
    // while the page was hidden.
    SetUnitLabels();
    SetMovementLabels();
}

void CConfigurationProductDialog::hideEvent(QHideEvent* event)
{
    if (HasChanges()) {
        // Cleared first, so that it can be true below only if OnApply() has run through. Answering
        // No and declining the warning both leave it false, and the stored values are put back, so
        // no pending edits are left on a hidden page.
        m_bApplied = false;
        if (UniMessageBoxId(kTextSaveChanges, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES)
            OnApply();
        if (!m_bApplied) {
            LoadProduct();
            EnableButtons(false);
            m_bChanged = false;
        }
    }
    // Comes after the changes are settled, because SetMovementLabels() rewrites the fields from
    // m_Values and would otherwise wipe out typed numbers before they could be saved.
    SetUnitLabels();
    SetMovementLabels();
    CConfigurationPage::hideEvent(event);
}

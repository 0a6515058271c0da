/*
 * Runs a settings page for a laser controller: identity and network addresses, clock, language,
 * delays, aging value and the choice of laser. Load reads the entries of the open database into
 * m_Values and ShowFields puts them into the controls; ReadFields takes them back and Save writes
 * them, with clock and time zone also sent as commands. IsOnline parts the two modes: the
 * controller's own database, or a file whose laser can be exchanged for one from the program
 * folder. User edits end in MarkChanged, which enables Apply and Reset, while m_bFilling mutes
 * handlers when code sets the controls. Showing the page reloads it, and hiding it with open
 * changes asks first.
 */
#include "app/config/pages/CConfigurationPropertiesDialog.h"

#include "app/config/pages/CIpAddressCtrl.h"
#include "app/shell/COperationBaseDialog.h"
#include "app/shell/COperationControlDialog.h"
#include "app/shell/CLaserStatus.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CKeyValueFile.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/CTextString.h"
#include "core/persist/DbStreams.h"
#include "core/persist/NumberText.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"
#include "uikit/WaitCursor.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

using qx::appui::DialogItem;
using Props = CConfigurationPropertiesDialog;

namespace {

// The limit of 20 characters holds for loaded names as well as typed ones, because QLineEdit also
// cuts text given to setText.
QWidget* MakePropsNameEdit(QWidget*)
{
    auto* edit = new QLineEdit;
    edit->setMaxLength(20);
    return edit;
}
// Shows the time part only, but the control holds a full date and time like its counterpart from
// MakeDatePicker. Storing takes time() from this one and date() from the other.
QWidget* MakeTimePicker(QWidget*)
{
    auto* picker = new QDateTimeEdit;
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}
QWidget* MakeDatePicker(QWidget*)
{
    auto* picker = new QDateTimeEdit;
    picker->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return picker;
}
// One step stands for a hundredth of the aging value, so 0 to 100 covers 0.00 to 1.00. The
// handlers convert with the same factor of 100; a change of the range has to be made there too.
QWidget* MakeTrackBar(QWidget*)
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    return slider;
}
QWidget* MakePropsSeconds(QWidget*)
{
    return new QLabel(QStringLiteral("s"));
}
// Used for a value that is shown but not edited: ReadFields does not take the interlock text back
// into m_Values.
QWidget* MakeDisabledEdit(QWidget*)
{
    auto* edit = new QLineEdit;
    edit->setEnabled(false);
    return edit;
}
QWidget* MakeDisabledCombo(QWidget*)
{
    auto* combo = new QComboBox;
    combo->setEnabled(false);
    return combo;
}

// Most of these ids stand twice in a template row, as control id and as text id, so changing one
// changes the caption as well.
constexpr int kNameLabel = 13148, kIpLabel = 13149, kMaskLabel = 13150, kIoebIpLabel = 13154, kIoebMaskLabel = 13158,
              kIoebGroup = 13240, kTimeLabel = 13151, kDateLabel = 13152, kZoneLabel = 13153, kLanguageGroup = 13115,
              kSystemGroup = 13120, kLaserNameLabel = 13227, kLaserTypeLabel = 13122, kPropsPilotGroup = 13135,
              kPowerChangeLabel = 13141, kStandbyLabel = 13142, kInterlockLabel = 13229, kAgingGroup = 13136,
              kAgingZero = 13217, kAgingOne = 13218, kRfGroup = 13228, kHoursGroup = 13234, kLaserHoursLabel = 13235,
              kPumpHoursLabel = 13231, kPropsChangesGroup = 13226;
// The three unit labels get their "s" from MakePropsSeconds and have no text id; they need ids of
// their own just to be distinct in the template.
constexpr int kUnitPowerChange = 13990, kUnitStandby = 13991, kUnitInterlock = 13992;

// Each row gives control id, factory, x, y, width and height in dialog units, and a text id, with
// 0 where the control gets its content elsewhere. IDC_LASER_NAME and IDC_LASERS share one place,
// and Load shows one of them at a time. PlaceAddressFields reads the x and y of the address rows
// again at run time, so those rows must stay in this table.
constexpr DialogItem kPropsItems[] = {
    {kSystemGroup, qx::appui::kGroupBox, 7, 3, 190, 96, kSystemGroup},
    {kNameLabel, qx::appui::kStatic, 14, 16, 44, 10, kNameLabel},
    {Props::IDC_NAME, MakePropsNameEdit, 60, 14, 130, 12, 0},
    {kIpLabel, qx::appui::kStatic, 14, 32, 44, 10, kIpLabel},
    {Props::IDC_IP, qx::appui::MakeControl<CIpAddressCtrl>, 60, 30, 94, 13, 0},
    {kMaskLabel, qx::appui::kStatic, 14, 48, 44, 10, kMaskLabel},
    {Props::IDC_MASK, qx::appui::MakeControl<CIpAddressCtrl>, 60, 46, 94, 13, 0},
    {kLaserNameLabel, qx::appui::kStatic, 14, 66, 44, 10, kLaserNameLabel},
    {Props::IDC_LASER_NAME, qx::appui::kStatic, 60, 66, 130, 10, 0},
    {Props::IDC_LASERS, qx::appui::kComboBox, 60, 64, 130, 14, 0},
    {kLaserTypeLabel, qx::appui::kStatic, 14, 82, 44, 10, kLaserTypeLabel},
    {Props::IDC_LASER_TYPE, qx::appui::kStatic, 60, 82, 130, 10, 0},
    {kIoebGroup, qx::appui::kGroupBox, 7, 102, 190, 46, kIoebGroup},
    {kIoebIpLabel, qx::appui::kStatic, 14, 115, 44, 10, kIoebIpLabel},
    {Props::IDC_IOEB_IP, qx::appui::MakeControl<CIpAddressCtrl>, 60, 113, 94, 13, 0},
    {kIoebMaskLabel, qx::appui::kStatic, 14, 131, 44, 10, kIoebMaskLabel},
    {Props::IDC_IOEB_MASK, qx::appui::MakeControl<CIpAddressCtrl>, 60, 129, 94, 13, 0},
    {kPropsPilotGroup, qx::appui::kGroupBox, 7, 151, 190, 26, kPropsPilotGroup},
    {Props::IDC_PILOT, qx::appui::kCheckBox, 14, 162, 170, 10, Props::IDC_PILOT},
    {kPowerChangeLabel, qx::appui::kStatic, 14, 181, 80, 10, kPowerChangeLabel},
    {Props::IDC_POWER_CHANGE, qx::appui::kEdit, 96, 179, 60, 12, 0},
    {kUnitPowerChange, MakePropsSeconds, 160, 181, 12, 10, 0},
    {kStandbyLabel, qx::appui::kStatic, 14, 195, 80, 10, kStandbyLabel},
    {Props::IDC_STANDBY, qx::appui::kEdit, 96, 193, 60, 12, 0},
    {kUnitStandby, MakePropsSeconds, 160, 195, 12, 10, 0},
    {kInterlockLabel, qx::appui::kStatic, 14, 209, 80, 10, kInterlockLabel},
    {Props::IDC_INTERLOCK, MakeDisabledEdit, 96, 207, 60, 12, 0},
    {kUnitInterlock, MakePropsSeconds, 160, 209, 12, 10, 0},
    {kPropsChangesGroup, qx::appui::kGroupBox, 7, 226, 190, 26, kPropsChangesGroup},
    {Props::IDC_APPLY, qx::appui::kPushButton, 14, 235, 85, 14, Props::IDC_APPLY},
    {Props::IDC_RESET, qx::appui::kPushButton, 105, 235, 85, 14, Props::IDC_RESET},

    {kTimeLabel, qx::appui::kStatic, 212, 8, 50, 10, kTimeLabel},
    {Props::IDC_TIME, MakeTimePicker, 264, 6, 70, 13, 0},
    {Props::IDC_PC_TIME, qx::appui::kPushButton, 340, 6, 56, 14, Props::IDC_PC_TIME},
    {kDateLabel, qx::appui::kStatic, 212, 24, 50, 10, kDateLabel},
    {Props::IDC_DATE, MakeDatePicker, 264, 22, 70, 13, 0},
    {kZoneLabel, qx::appui::kStatic, 212, 40, 50, 10, kZoneLabel},
    {Props::IDC_TIME_ZONE, qx::appui::kComboBox, 264, 38, 132, 14, 0},
    {Props::IDC_DAYLIGHT, qx::appui::kStatic, 212, 55, 184, 10, 0},
    {kLanguageGroup, qx::appui::kGroupBox, 205, 67, 193, 30, kLanguageGroup},
    {Props::IDC_LANGUAGE, qx::appui::kComboBox, 212, 79, 178, 14, 0},
    {kAgingGroup, qx::appui::kGroupBox, 205, 100, 193, 34, kAgingGroup},
    {kAgingZero, qx::appui::kStatic, 212, 115, 8, 10, kAgingZero},
    {Props::IDC_AGING_SLIDER, MakeTrackBar, 220, 112, 110, 15, 0},
    {kAgingOne, qx::appui::kStatic, 332, 115, 8, 10, kAgingOne},
    {Props::IDC_AGING, qx::appui::kEdit, 346, 113, 44, 12, 0},
    {kRfGroup, qx::appui::kGroupBox, 205, 137, 193, 30, kRfGroup},
    {Props::IDC_RF_CURVE, MakeDisabledCombo, 212, 149, 178, 14, 0},
    {kHoursGroup, qx::appui::kGroupBox, 205, 170, 193, 82, kHoursGroup},
    {kLaserHoursLabel, qx::appui::kStatic, 212, 184, 76, 10, kLaserHoursLabel},
    {Props::IDC_LASER_HOURS, qx::appui::kStatic, 290, 184, 100, 10, 0},
    {kPumpHoursLabel, qx::appui::kStatic, 212, 200, 76, 10, kPumpHoursLabel},
    {Props::IDC_PUMP_HOURS, qx::appui::kStatic, 290, 200, 100, 10, 0},
    {Props::IDC_RESET_COUNTER, qx::appui::kPushButton, 212, 232, 85, 14, Props::IDC_RESET_COUNTER},
};
constexpr qx::appui::DialogTemplate kPropsTemplate{0, 405, 254, kPropsItems, "MS Shell Dlg", 8};

constexpr unsigned kPropsKeySwitch = 6325, kPropsDiscard = 6303, kPropsLaserFileMissing = 13316,
                   kPropsLaserNotInserted = 11329, kPropsNameEmpty = 11397, kPropsNoDatabase = 13301,
                   kPropsBadIp = 13317, kPropsBadMask = 13318, kPropsAskApply = 13321, kPropsLanguageRestart = 13322,
                   kPropsNetworkRestart = 13331, kPropsDisconnected = 13334, kPropsSummerTime = 13336,
                   kPropsWinterTime = 13335, kPropsNoMemory = 13237;
// Stands in for an unknown laser type and, without the controller, for both operating hour
// counters.
constexpr const char* kPropsNoType = "- - -";

// Controls that UpdateVisibility shows or hides together, depending on IsYag. A new control of
// this group belongs in this list, or it stays visible for the other lasers.
constexpr int kAgingControls[] = {Props::IDC_AGING_SLIDER, Props::IDC_AGING, kAgingGroup, kAgingZero, kAgingOne,
                                  kRfGroup, Props::IDC_RF_CURVE};
// Shown only when the configuration reports an IOEB for the current laser name; see IsIoebShown.
constexpr int kIoebControls[] = {kIoebGroup, kIoebIpLabel, kIoebMaskLabel, Props::IDC_IOEB_IP, Props::IDC_IOEB_MASK};
// Fields that are cleared and connected in the constructor and positioned by PlaceAddressFields
// instead of keeping their template size.
constexpr int kAddressFields[] = {Props::IDC_IP, Props::IDC_MASK, Props::IDC_IOEB_IP, Props::IDC_IOEB_MASK};


void PropsWarn(unsigned id)
{
    UniMessageBoxId(id, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

// Accepts a text only if the whole of it is one number, apart from blanks around it. from_chars
// knows no leading plus sign, so that is removed first: " +2.5 " gives 2.5, while "2.5s" and an
// empty text are refused. The decimal sign is a point whatever the locale.
bool PropsParseDouble(std::string_view text, double& value)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "%f" / "%d" of a stored text: its leading number; fallback when there is none.
double PropsLeadingDouble(std::string_view text, double fallback)
{
    // Trailing text is ignored: "12.5 s" gives 12.5. A text without a number at its start, an
    // empty one and a number too large for a double all give the fallback.
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end != text.data() ? value : fallback;
}

// Changes the letters a to z only, independent of the locale. Bytes of multi-byte UTF-8 characters
// pass unchanged, so the text stays valid.
std::string PropsUpper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return text;
}

}  // namespace

// The program folder is taken from the current directory once, here, so a later change of
// directory does not move the place where FillLaserList looks for laser files.
CConfigurationPropertiesDialog::CConfigurationPropertiesDialog(const qx::shell::AppServices& services)
    : CConfigurationPage(kTemplateId, kPropsTemplate),
      m_Services(services),
      m_strProgramFolder(std::filesystem::current_path().string()),
      m_Laser(qx::dbclient::DbObjectDriver::kProgId)
{
    // An unusable laser object is reported but does not stop the page; ChooseLaser and
    // InsertLaserObject test IsValid again before they use it.
    if (!m_Laser.IsValid())
        PropsWarn(kPropsNoMemory);
    // Entries are added in table order, so the list index is also the index into kTimeZones which
    // TimeZoneIndex and TimeZoneCode work with. Sorting the list would store a wrong zone.
    auto* zones = Item<QComboBox>(IDC_TIME_ZONE);
    for (const auto& zone : qx::config::kTimeZones)
        zones->addItem(QString::fromStdU16String(qx::appui::LoadTextW(zone.textId)));
    // The index again equals the table position, here in kControllerLanguages.
    auto* languages = Item<QComboBox>(IDC_LANGUAGE);
    for (const auto& language : qx::config::kControllerLanguages)
        languages->addItem(QString::fromStdU16String(qx::appui::LoadTextW(language.textId)));
    // Done before SetOnChange is called below, so clearing the fields cannot mark the page as
    // changed.
    for (const int id : kAddressFields)
        Item<CIpAddressCtrl>(id)->ClearAddress();
    const QDateTime start(QDate(2012, 1, 1), QTime(12, 0, 0));
    Item<QDateTimeEdit>(IDC_TIME)->setDateTime(start);
    auto* date = Item<QDateTimeEdit>(IDC_DATE);
    // The years 2013 to 2037 are also written out in ValidateDelay; both places have to agree.
    date->setDateTimeRange(QDateTime(QDate(2013, 1, 1), QTime(12, 0, 0)),
                           QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59)));
    date->setDateTime(start);
    m_bHasDatabase = m_Services.database.GetDatabase() != nullptr;
    GetDlgItem(IDC_RESET_COUNTER)->hide();
    SetChangeButtons(false);

    // textEdited comes from typing and not from setText, so filling the field does not count as a
    // change.
    connect(Item<QLineEdit>(IDC_NAME), &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    connect(Item<QLineEdit>(IDC_NAME), &QLineEdit::editingFinished, this, [this] { OnNameLeft(); });
    for (const int id : kAddressFields)
        Item<CIpAddressCtrl>(id)->SetOnChange([this] {
            if (!m_bFilling)
                MarkChanged();
        });
    // Each address control consists of four line edits, and each of them reports the end of
    // editing by itself. OnAddressLeft sorts out whether the whole field was left.
    for (const int id : {IDC_IP, IDC_MASK})
        for (int part = 0; part < 4; ++part)
            connect(Item<CIpAddressCtrl>(id)->Part(part), &QLineEdit::editingFinished, this,
                    [this, id] { OnAddressLeft(id); });
    connect(Item<QCheckBox>(IDC_PILOT), &QCheckBox::clicked, this, [this] { MarkChanged(); });
    // activated is emitted for a choice by the user, not for setCurrentIndex. The zone has a flag
    // of its own because storing it takes a command to the controller besides the database entry.
    connect(zones, &QComboBox::activated, this, [this] {
        m_bZoneChanged = true;
        MarkChanged();
    });
    connect(languages, &QComboBox::activated, this, [this] {
        UniMessageBoxId(kPropsLanguageRestart, qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
        MarkChanged();
    });
    connect(Item<QComboBox>(IDC_LASERS), &QComboBox::activated, this,
            [this](int index) { ChooseLaser(qx::ui::ToUtf8(Item<QComboBox>(IDC_LASERS)->itemText(index))); });
    // dateTimeChanged is also emitted when code sets the value, so code that fills the pickers
    // must set m_bFilling, which OnTimeChanged tests.
    for (const int id : {IDC_TIME, IDC_DATE})
        connect(Item<QDateTimeEdit>(id), &QDateTimeEdit::dateTimeChanged, this, [this] { OnTimeChanged(); });
    // Typing is checked quietly at each keystroke; the message box with the valid range waits
    // until the field is left.
    for (const int id : {IDC_POWER_CHANGE, IDC_STANDBY}) {
        connect(Item<QLineEdit>(id), &QLineEdit::textEdited, this, [this, id] { OnDelayTyped(id); });
        connect(Item<QLineEdit>(id), &QLineEdit::editingFinished, this, [this, id] {
            if (!m_bFilling)
                ValidateDelay(id, true);
        });
    }
    // valueChanged also follows setValue. Without the test, typing "0.5" would move the slider,
    // whose handler would rewrite the text to "0.50" under the cursor.
    connect(Item<QSlider>(IDC_AGING_SLIDER), &QSlider::valueChanged, this, [this](int position) {
        if (!m_bFilling)
            OnAgingSlider(position);
    });
    connect(Item<QLineEdit>(IDC_AGING), &QLineEdit::textEdited, this, [this] { OnAgingTyped(); });
    // A pointer to a member is handed over, so the destructor has to take it back before m_Flags
    // is destroyed.
    m_Services.dirtyFlags.Register(&m_Flags);
    ApplyAccessRights();
}

CConfigurationPropertiesDialog::~CConfigurationPropertiesDialog()
{
    // Set and not reset, so handlers that test it do nothing if a control still emits a signal
    // while the page is being taken down.
    m_bFilling = true;
    m_Services.dirtyFlags.Unregister(&m_Flags);
}

bool CConfigurationPropertiesDialog::IsOnline() const
{
    CDatabaseClient* client = &m_Services.database;
    return client && client->IsOnline();
}

// Lets the user's rights decide on the editable identity fields. Code that enables these fields
// must run this afterwards, as the online branch of Load does, or its setEnabled would override
// the rights.
void CConfigurationPropertiesDialog::ApplyAccessRights()
{
    const CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    for (const int id : {IDC_NAME, IDC_IP, IDC_MASK, IDC_IOEB_IP, IDC_IOEB_MASK, IDC_LANGUAGE, IDC_PILOT})
        rights.EnableDlgItem(this, id);
}

std::string CConfigurationPropertiesDialog::ReadEntry(const char* category, const char* name) const
{
    CDatabaseClient* client = &m_Services.database;
    return client ? client->GetText(category, name) : std::string();
}

void CConfigurationPropertiesDialog::WriteEntry(const char* category, const char* name, const std::string& text)
{
    if (CDatabaseClient* client = &m_Services.database)
        client->CreateTextEntry(category, name, text);
}

// Drops both the answer and the success of the call. Code that depends on either, such as
// ReadClock, calls SendToController itself.
void CConfigurationPropertiesDialog::SendCommand(const std::string& command)
{
    std::string answer;
    SendToController(command, answer);
}

void CConfigurationPropertiesDialog::SetChangeButtons(bool enabled)
{
    GetDlgItem(IDC_APPLY)->setEnabled(enabled);
    GetDlgItem(IDC_RESET)->setEnabled(enabled);
}

// Common end of the edit handlers. Calls made while the page fills its own controls are ignored,
// so loading leaves Apply and Reset disabled.
void CConfigurationPropertiesDialog::MarkChanged()
{
    if (m_bFilling)
        return;
    m_bChanged = true;
    SetChangeButtons(true);
}

// --- loading -------------------------------------------------------------------------------------

void CConfigurationPropertiesDialog::Load()
{
    // The list is made on the first load and again once the client has another database.
    if (m_Flags.Test(1) || !m_bLaserListFilled) {
        m_bLaserListFilled = true;
        CDatabaseClient* client = &m_Services.database;
        m_bHasDatabase = client && client->GetDatabase();
        // The summer or winter time text is known only after ReadClock; the text of the former
        // database must not stay in case no clock can be read from the new one.
        SetDlgItemText(IDC_DAYLIGHT, "");
        FillLaserList();
        m_Flags.Clear(1);
    }
    ReadCounters();
    Values& v = m_Values;
    // An absent entry leaves both the address and the enabled state as they were. An entry that
    // cannot be parsed keeps the old address, but the field is enabled so that it can be
    // corrected.
    const auto readAddress = [this](const char* name, qx::config::Address& target, int id) {
        const std::string text = ReadEntry("EEPROM", name);
        if (text.empty())
            return;
        if (const auto address = qx::config::ParseAddress(text))
            target = *address;
        GetDlgItem(id)->setEnabled(true);
    };
    if (IsOnline()) {
        m_bTimeChanged = m_bDateChanged = false;
        for (const int id : {IDC_NAME, IDC_TIME, IDC_DATE, IDC_LANGUAGE, IDC_TIME_ZONE, IDC_AGING, IDC_AGING_SLIDER})
            GetDlgItem(id)->setEnabled(true);
        // With the controller the laser is given and appears as plain text; without it the list
        // takes the same place and offers the laser files.
        GetDlgItem(IDC_LASER_NAME)->show();
        GetDlgItem(IDC_LASERS)->hide();
        if (const std::string name = ReadEntry("EEPROM", "NAME"); !name.empty())
            v.name = name;
        readAddress("IP_ADDR", v.ip, IDC_IP);
        readAddress("SUBNET_MASK", v.mask, IDC_MASK);
        readAddress("IP_ADDR_IOEB", v.ioebIp, IDC_IOEB_IP);
        readAddress("SUBNET_MASK_IOEB", v.ioebMask, IDC_IOEB_MASK);
        // Kept for Save, which compares against them to decide whether the notice about the
        // network restart is due.
        m_strReadIp = qx::config::FormatAddress(v.ip);
        m_strReadMask = qx::config::FormatAddress(v.mask);
        // The current value is passed as the fallback, so a missing or unreadable entry leaves the
        // aging value unchanged.
        v.aging = PropsLeadingDouble(ReadEntry("EEPROM", "AGING_CONTROL"), v.aging);
        GetDlgItem(IDC_PILOT)->setEnabled(true);
        v.pilot = ReadEntry("EEPROM", "PILOTLASER") == "1";
        v.interlock = ReadEntry("EEPROM", "INTERLOCK RELEASE TIME");
        GetDlgItem(IDC_PC_TIME)->show();
        // Puts the controller's time straight into the pickers. Date and time are not part of
        // m_Values, and ShowFields does not touch them.
        ReadClock();
        // Has to come after the setEnabled calls above, which enable fields without regard to the
        // user's rights.
        ApplyAccessRights();
    } else {
        // A blank for display only: Save writes the name just for the controller's database, so
        // the blank does not reach a file.
        v.name = " ";
        for (const int id : {IDC_NAME, IDC_IP, IDC_MASK, IDC_IOEB_IP, IDC_IOEB_MASK, IDC_TIME, IDC_DATE, IDC_LANGUAGE,
                             IDC_TIME_ZONE, IDC_AGING, IDC_AGING_SLIDER})
            GetDlgItem(id)->setEnabled(false);
        GetDlgItem(IDC_LASERS)->show();
        GetDlgItem(IDC_LASER_NAME)->hide();
        v.laserType = kPropsNoType;
        v.aging = PropsLeadingDouble(ReadEntry("EEPROM", "AGING_CONTROL"), v.aging);
        v.pilot = false;
        GetDlgItem(IDC_PILOT)->setEnabled(false);
        // Used further down when the database has no delays of its own. With neither a default nor
        // an own entry the page shows 10 for the power change and 600 for standby.
        v.defaultPowerChangeDelay = PropsLeadingDouble(ReadEntry("Laser", "DEFAULT_POWER_CHANGE_DELAY"), 10.0);
        v.defaultStandbyDelay =
            static_cast<long long>(PropsLeadingDouble(ReadEntry("Laser", "DEFAULT_STANDBY_DELAY"), 600.0));
        GetDlgItem(IDC_RESET_COUNTER)->hide();
        GetDlgItem(IDC_PC_TIME)->hide();
    }
    const std::string type = PropsUpper(ReadEntry("Laser", "TYPE"));
    v.laserType = type.empty() ? kPropsNoType : type;
    if (const std::string laser = ReadEntry("Laser", "NAME"); !laser.empty())
        v.laserName = laser;
    // Needs the laser name and type read just before, because IsIoebShown asks the configuration
    // with that name.
    UpdateVisibility();
    // An empty entry means that the laser's default counts. An entry without a leading number
    // keeps the value the page had before.
    const std::string powerChange = ReadEntry("Config", "POWER_CHANGE_DELAY");
    v.powerChangeDelay = powerChange.empty() ? v.defaultPowerChangeDelay : PropsLeadingDouble(powerChange, v.powerChangeDelay);
    const std::string standby = ReadEntry("Config", "STANDBY_DELAY");
    v.standbyDelay = standby.empty() ? v.defaultStandbyDelay
                                     : static_cast<long long>(PropsLeadingDouble(standby, static_cast<double>(v.standbyDelay)));
    v.timeZone = qx::config::TimeZoneIndex(ReadEntry("EEPROM", "TIMEZONE"));
    v.language = qx::config::ControllerLanguageIndex(ReadEntry("EEPROM", "LANGUAGE"));
    // The values now come from the database, so a laser picked but not yet saved is forgotten and
    // its map freed; otherwise the next Save would still insert it.
    m_bLaserChosen = false;
    m_pLaserMap.reset();
    m_bChanged = m_bZoneChanged = false;
    ShowFields();
    UpdateDelayEditsEnabled();
}

void CConfigurationPropertiesDialog::ShowFields()
{
    // Setting slider and addresses raises change signals, so m_bFilling is set meanwhile. The
    // former state is restored instead of false, which keeps a caller's own filling phase intact.
    const Values& v = m_Values;
    const bool filling = m_bFilling;
    m_bFilling = true;
    Item<QLineEdit>(IDC_NAME)->setText(qx::ui::ToQString(v.name));
    Item<CIpAddressCtrl>(IDC_IP)->SetAddress(qx::config::FormatAddress(v.ip));
    Item<CIpAddressCtrl>(IDC_MASK)->SetAddress(qx::config::FormatAddress(v.mask));
    Item<CIpAddressCtrl>(IDC_IOEB_IP)->SetAddress(qx::config::FormatAddress(v.ioebIp));
    Item<CIpAddressCtrl>(IDC_IOEB_MASK)->SetAddress(qx::config::FormatAddress(v.ioebMask));
    Item<QLineEdit>(IDC_AGING)->setText(qx::ui::ToQString(qx::FormatFixed(v.aging, 2)));
    // Rounded because the product can fall just below the whole number: 0.29 * 100 is
    // 28.999999999999996 in a double, which a plain cast would turn into 28 instead of 29.
    Item<QSlider>(IDC_AGING_SLIDER)->setValue(static_cast<int>(std::lround(v.aging * 100)));
    Item<QCheckBox>(IDC_PILOT)->setChecked(v.pilot);
    Item<QLineEdit>(IDC_INTERLOCK)->setText(qx::ui::ToQString(v.interlock));
    Item<QComboBox>(IDC_TIME_ZONE)->setCurrentIndex(v.timeZone);
    Item<QComboBox>(IDC_LANGUAGE)->setCurrentIndex(v.language);
    Item<QLineEdit>(IDC_POWER_CHANGE)->setText(qx::ui::ToQString(qx::FormatFixed(v.powerChangeDelay, 3)));
    Item<QLineEdit>(IDC_STANDBY)->setText(qx::ui::ToQString(qx::FormatInt(v.standbyDelay)));
    SetDlgItemText(IDC_LASER_TYPE, v.laserType.empty() ? kPropsNoType : v.laserType);
    SetDlgItemText(IDC_LASER_NAME, v.laserName);
    auto* lasers = Item<QComboBox>(IDC_LASERS);
    // With the controller the list holds just the current laser. Without it the entries made by
    // FillLaserList stay, since they carry the file paths that ChooseLaser needs.
    if (IsOnline()) {
        lasers->clear();
        if (!v.laserName.empty())
            lasers->addItem(qx::ui::ToQString(v.laserName));
    }
    // findText gives -1 for a name that is not in the list, and setCurrentIndex(-1) then leaves
    // the list without a selection.
    const int index = lasers->findText(qx::ui::ToQString(v.laserName));
    lasers->setCurrentIndex(index);
    m_bFilling = filling;
}

bool CConfigurationPropertiesDialog::ReadFields()
{
    // Both checks come before the first assignment, so a refused delay leaves m_Values untouched.
    if (!ValidateDelay(IDC_POWER_CHANGE, true) || !ValidateDelay(IDC_STANDBY, true))
        return false;
    Values& v = m_Values;
    v.name = qx::ui::ToUtf8(Item<QLineEdit>(IDC_NAME)->text());
    // Incomplete input does not parse and keeps the former address; whether an address is
    // acceptable is tested in Apply.
    const auto address = [this](int id, qx::config::Address& target) {
        if (const auto parsed = qx::config::ParseAddress(Item<CIpAddressCtrl>(id)->GetAddress()))
            target = *parsed;
    };
    address(IDC_IP, v.ip);
    address(IDC_MASK, v.mask);
    address(IDC_IOEB_IP, v.ioebIp);
    address(IDC_IOEB_MASK, v.ioebMask);
    // Text that is no number, or one outside 0 to 1, is passed over and the former value stays.
    double aging = 0;
    if (PropsParseDouble(qx::ui::ToUtf8(Item<QLineEdit>(IDC_AGING)->text()), aging) && aging >= 0 && aging <= 1)
        v.aging = aging;
    v.pilot = Item<QCheckBox>(IDC_PILOT)->isChecked();
    // Without a selection currentIndex is -1; the zone then becomes the first entry of the table.
    v.timeZone = std::max(0, Item<QComboBox>(IDC_TIME_ZONE)->currentIndex());
    v.language = Item<QComboBox>(IDC_LANGUAGE)->currentIndex();
    double powerChange = 0;
    PropsParseDouble(qx::ui::ToUtf8(Item<QLineEdit>(IDC_POWER_CHANGE)->text()), powerChange);
    v.powerChangeDelay = powerChange;
    double standby = 0;
    PropsParseDouble(qx::ui::ToUtf8(Item<QLineEdit>(IDC_STANDBY)->text()), standby);
    v.standbyDelay = static_cast<long long>(standby);
    return true;
}

// --- checks --------------------------------------------------------------------------------------

bool CConfigurationPropertiesDialog::ValidateDelay(int id, bool message)
{
    // Checks one delay field and returns the result; with message set it also shows the permitted
    // range and puts the focus back into the field. The fields differ in their rule: power change
    // may have decimals, standby must be a whole number from 1 up to the configured maximum.
    auto* edit = Item<QLineEdit>(id);
    const std::string text = qx::ui::ToUtf8(edit->text());
    double value = 0;
    const bool number = PropsParseDouble(text, value);
    bool valid = false;
    std::string warning;
    if (id == IDC_POWER_CHANGE) {
        valid = number && qx::config::IsPowerChangeDelayValid(value);
        warning = "Geben Sie eine Zahl zwischen 0 und 2147.483647 ein.";
    } else {
        const long long maximum = m_Services.config.GetMaxStandbyDelay();
        // Comparing with floor refuses fractions before the cast would silently cut them off: 600
        // passes on to the range check, 600.5 does not.
        valid = number && value == std::floor(value) &&
                qx::config::IsStandbyDelayValid(static_cast<long long>(value), maximum);
        warning = "Geben Sie eine ganze Zahl zwischen 1 und " + qx::FormatInt(maximum) + " ein.";
    }
    auto* date = Item<QDateTimeEdit>(IDC_DATE);
    // The year is looked at only when the delay itself is valid, so at most one warning results. A
    // disabled or hidden date does not count, as the user could not correct it.
    if (valid && date->isEnabled() && date->isVisible()) {
        const int year = date->date().year();
        if (year < 2013 || year > 2037) {
            valid = false;
            warning = "Geben Sie ein Jahr zwischen 2013 und 2037 ein.";
        }
    }
    if (!valid && message) {
        qx::ui::MessageBoxes::Show(warning, qx::ui::MessageBoxes::DefaultCaption(),
                                   qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        edit->setFocus();
    }
    return valid;
}

void CConfigurationPropertiesDialog::OnDelayTyped(int id)
{
    // While the typed delay is out of range, the date and the aging slider are locked and the page
    // is not marked as changed. Standby "0" locks them, and going on to a number in range releases
    // them again, provided that the page is online or the laser is one with aging control.
    const std::string text = qx::ui::ToUtf8(Item<QLineEdit>(id)->text());
    double value = 0;
    bool inRange = IsSignedNumber(text) && PropsParseDouble(text, value);
    if (inRange)
        inRange = id == IDC_POWER_CHANGE ? value >= 0 && value <= qx::config::kMaxPowerChangeTyping
                                         : value >= 1 && value <= m_Services.config.GetMaxStandbyDelay();
    GetDlgItem(IDC_DATE)->setEnabled(inRange && IsOnline());
    GetDlgItem(IDC_AGING_SLIDER)->setEnabled(inRange && IsYag());
    if (inRange)
        MarkChanged();
}

void CConfigurationPropertiesDialog::OnAgingSlider(int position)
{
    m_bFilling = true;
    // Position 37 becomes the text "0.37". The text is what ReadFields evaluates; the slider
    // itself is not read.
    Item<QLineEdit>(IDC_AGING)->setText(qx::ui::ToQString(qx::FormatFixed(position / 100.0, 2)));
    m_bFilling = false;
    MarkChanged();
}

void CConfigurationPropertiesDialog::OnAgingTyped()
{
    if (m_bFilling)
        return;
    double value = 0;
    // Half-typed or negative input is ignored without a message, so the slider rests at its last
    // valid position while the user is typing.
    if (!PropsParseDouble(qx::ui::ToUtf8(Item<QLineEdit>(IDC_AGING)->text()), value) || value < 0)
        return;
    const double hundredths = value * 100;
    if (hundredths > 100)
        return;
    // Keeps the slider's handler from writing its formatted text over what is being typed.
    m_bFilling = true;
    Item<QSlider>(IDC_AGING_SLIDER)->setValue(static_cast<int>(hundredths));
    m_bFilling = false;
    MarkChanged();
}

void CConfigurationPropertiesDialog::OnTimeChanged()
{
    if (m_bFilling)
        return;
    // Both flags are set together, since the controller is given date and time in a single
    // command.
    m_bTimeChanged = m_bDateChanged = true;
    MarkChanged();
}

// Only fills the pickers; the controller receives the time when the page is stored. The flags are
// set by hand because OnTimeChanged does nothing while m_bFilling is set.
void CConfigurationPropertiesDialog::OnPcTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_bFilling = true;
    Item<QDateTimeEdit>(IDC_TIME)->setDateTime(now);
    Item<QDateTimeEdit>(IDC_DATE)->setDateTime(now);
    m_bFilling = false;
    m_bTimeChanged = m_bDateChanged = true;
    MarkChanged();
}

void CConfigurationPropertiesDialog::OnNameLeft()
{
    // Editing also ends when the page is hidden and the field loses the focus; the visibility test
    // avoids a warning, and a focus call, for a page that is no longer shown.
    if (m_bFilling || !IsControllerConnected() || !isVisible())
        return;
    auto* edit = Item<QLineEdit>(IDC_NAME);
    if (edit->text().trimmed().isEmpty()) {
        PropsWarn(kPropsNameEmpty);
        edit->setFocus();
    }
}

void CConfigurationPropertiesDialog::OnAddressLeft(int id)
{
    if (m_bFilling || !IsControllerConnected())
        return;
    auto* field = Item<CIpAddressCtrl>(id);
    // Going from one of the four parts to the next ends the editing of that part, yet the focus is
    // still within the same address.
    if (field->isAncestorOf(QApplication::focusWidget()))
        return;  // still inside the field
    // Writes the address back through the control. The flag keeps this from counting as an edit,
    // so merely passing through the field does not enable Apply.
    m_bFilling = true;
    field->SetAddress(field->GetAddress());
    m_bFilling = false;
}

// --- the controller's clock and counters --------------------------------------------------------

void CConfigurationPropertiesDialog::ReadClock()
{
    // Asks the controller for its time and shows it in both pickers. If the command fails or the
    // answer cannot be parsed, pickers and daylight text stay as they are.
    std::string answer;
    if (!SendToController("GetDSTCustomTime:", answer))
        return;
    const auto reading = qx::config::ParseClockAnswer(answer);
    if (!reading)
        return;
    const QDateTime time(QDate(reading->year, reading->month, reading->day),
                         QTime(reading->hour, reading->minute, reading->second));
    m_bFilling = true;
    Item<QDateTimeEdit>(IDC_TIME)->setDateTime(time);
    Item<QDateTimeEdit>(IDC_DATE)->setDateTime(time);
    m_bFilling = false;
    qx::appui::SetWindowTextW(*GetDlgItem(IDC_DAYLIGHT),
                              qx::appui::LoadTextW(reading->daylightSaving ? kPropsSummerTime : kPropsWinterTime));
}

void CConfigurationPropertiesDialog::ReadCounters()
{
    if (!IsOnline()) {
        SetDlgItemText(IDC_LASER_HOURS, kPropsNoType);
        SetDlgItemText(IDC_PUMP_HOURS, kPropsNoType);
        return;
    }
    // The two commands answer in different units, so each row carries its own divisor for
    // OperatingHoursText. A command that cannot be sent shows "Error" for its counter, and the
    // other is still read.
    struct Counter {
        int id;
        const char* command;
        long long divisor;
    };
    for (const Counter& counter : {Counter{IDC_LASER_HOURS, "OTAbs:", 10}, Counter{IDC_PUMP_HOURS, "OTRel:", 3600}}) {
        std::string answer;
        const bool sent = SendToController(counter.command, answer);
        SetDlgItemText(counter.id, sent ? qx::config::OperatingHoursText(answer, counter.command, counter.divisor)
                                        : std::string("Error"));
    }
}

void CConfigurationPropertiesDialog::OnResetCounter()
{
    // Without any connection object nothing happens; with one that is currently not connected the
    // user is told. The counters are read again only after the controller has accepted the reset.
    if (!ControllerConnection())
        return;
    if (!IsControllerConnected()) {
        PropsWarn(kPropsDisconnected);
        return;
    }
    std::string answer;
    if (!SendToController("OTReset:", answer) || !qx::config::IsResetAnswerAccepted(answer))
        return;
    ReadCounters();
}

// --- the laser -----------------------------------------------------------------------------------

void CConfigurationPropertiesDialog::FillLaserList()
{
    auto* lasers = Item<QComboBox>(IDC_LASERS);
    lasers->clear();
    if (IsOnline()) {
        if (!m_Values.laserName.empty())
            lasers->addItem(qx::ui::ToQString(m_Values.laserName));
        return;
    }
    std::vector<std::filesystem::path> files;
    // With the error code a missing folder gives an empty iteration instead of an exception, and
    // the user gets the warning about missing laser files below.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_strProgramFolder + "/comps", ec))
        if (entry.path().extension() == ".las" && entry.is_regular_file(ec))
            files.push_back(entry.path());
    // The order of a directory iteration is unspecified. Sorting makes the list stable and settles
    // which file counts when two hold the same laser name: the first by path.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        CKeyValueFile file;
        if (!file.Read(path.c_str()))
            continue;
        const auto name = file.GetValue("NAME");
        if (!name || name->empty() || lasers->findText(qx::ui::ToQString(*name)) >= 0)
            continue;
        // The path travels as item data; ChooseLaser uses it to find the file for the chosen name.
        lasers->addItem(qx::ui::ToQString(*name), qx::ui::ToQString(path.string()));
    }
    if (lasers->count() == 0)
        PropsWarn(kPropsLaserFileMissing);
    lasers->setCurrentIndex(lasers->findText(qx::ui::ToQString(m_Values.laserName)));
}

// Puts the object held by m_Laser into the open database. False means that there is no database
// control, that the object is unusable or that the call failed. ChooseLaser and Save both use it.
bool CConfigurationPropertiesDialog::InsertLaserObject()
{
    CDatabaseClient* client = &m_Services.database;
    if (!client || !client->GetDatabaseControl() || !m_Laser.IsValid())
        return false;
    qx::DispatchDriver control;
    control.AttachDispatch(client->GetDatabaseControl());
    // The laser's map takes the place of the whole "Laser" category.
    std::u16string noName;
    try {
        return control.CallBool(IActiveDatabaseControl::InsertDbObjectW,
                                {qx::Variant(m_Laser.GetDispatch()), qx::Variant(qx::dbclient::AsciiText("Laser")),
                                 qx::Variant::Ref(&noName), qx::Variant::FromBool(true), qx::Variant::FromBool(false),
                                 qx::Variant::FromBool(true)});
    } catch (const qx::DispatchException&) {
        return false;
    }
}

// Loads the laser file into m_Laser, inserts that object into the open database and makes a copy
// as a CDbMap for this page. Choosing the laser already shown does nothing, so its file is not
// loaded again.
void CConfigurationPropertiesDialog::ChooseLaser(const std::string& name)
{
    if (name == m_Values.laserName)
        return;
    auto* lasers = Item<QComboBox>(IDC_LASERS);
    const int index = lasers->findText(qx::ui::ToQString(name));
    // Entries added without a path give an empty one here, which is treated below like a file that
    // cannot be loaded.
    const std::string path = index >= 0 ? qx::ui::ToUtf8(lasers->itemData(index).toString()) : std::string();
    CDatabaseClient* client = &m_Services.database;
    qx::dbclient::DatabaseControlDriver control;
    if (client)
        control.AttachDispatch(client->GetDatabaseControl());
    bool found = false;
    try {
        found = !path.empty() && m_Laser.IsValid() && control.GetEntryW("CDbMap", path, m_Laser);
    } catch (const qx::DispatchException&) {
        found = false;
    }
    if (!found) {
        // The choice is dropped: a later save must not put a stale laser in place of the
        // controller's.
        PropsWarn(kPropsLaserNotInserted);
        // Sets the list back to the laser still in use; m_Values and m_bLaserChosen have not been
        // touched at this point.
        m_bFilling = true;
        lasers->setCurrentIndex(lasers->findText(qx::ui::ToQString(m_Values.laserName)));
        m_bFilling = false;
        return;
    }
    m_bLaserChosen = true;
    m_Values.laserName = name;
    if (InsertLaserObject()) {
        // The copy is made by serialising: the object stores itself into a buffer of the size it
        // reports, and the map restores itself from that buffer. A size of 0 or less skips the
        // step.
        const long size = m_Laser.GetStoreSize();
        std::vector<char> buffer(static_cast<std::size_t>(std::max(0L, size)));
        if (size > 0 && m_Laser.Store(size, buffer.data()) && client && client->GetDatabase()) {
            auto map = std::make_unique<CDbMap>(client->GetDatabase());
            try {
                DbIStream is(buffer.data(), buffer.size());
                map->Restore(is);
                // A stream that failed means an incomplete map; it is then freed at the end of the
                // block and not offered to Save.
                if (!is.fail()) {
                    m_pLaserMap = std::move(map);
                    // The cast gives null when the entry is absent or is no text, and the type is
                    // then shown as unknown.
                    const auto* type = dynamic_cast<const CTextString*>(m_pLaserMap->Lookup("TYPE"));
                    const std::string text = type && type->GetText() ? PropsUpper(type->GetText()) : std::string();
                    m_Values.laserType = text.empty() ? kPropsNoType : text;
                    // The new laser may differ in aging control and IOEB, so the groups are shown
                    // or hidden at once, not only after saving.
                    UpdateVisibility();
                }
            } catch (const PPersistent::Exception&) {
            }
        }
    }
    m_bChanged = true;
    SetChangeButtons(true);
    ShowFields();
}

// --- visibility ----------------------------------------------------------------------------------

bool CConfigurationPropertiesDialog::IsIoebShown() const
{
    return m_Services.config.HasIOEB(m_Values.laserName);
}

void CConfigurationPropertiesDialog::UpdateVisibility()
{
    const bool yag = IsYag();
    for (const int id : kAgingControls)
        GetDlgItem(id)->setVisible(yag);
    GetDlgItem(IDC_RESET_COUNTER)->setVisible(yag && IsControllerConnected());
    const bool ioeb = IsIoebShown();
    for (const int id : kIoebControls)
        GetDlgItem(id)->setVisible(ioeb);
    PlaceAddressFields();
}

void CConfigurationPropertiesDialog::PlaceAddressFields()
{
    // The position follows the page while the size stays fixed. On a page 1.5 times as wide as the
    // template, sx is 1.5 and a field at x = 60 moves to DluX(60) * 1.5, still 140 pixels wide.
    for (const auto& item : kPropsItems) {
        if (std::find(std::begin(kAddressFields), std::end(kAddressFields), item.id) == std::end(kAddressFields))
            continue;
        // Their template places in the page's present scale, 140 × 20 pixels.
        const double sx = static_cast<double>(width()) / DluX(kPropsTemplate.cx);
        const double sy = static_cast<double>(height()) / DluY(kPropsTemplate.cy);
        GetDlgItem(item.id)->setGeometry(static_cast<int>(DluX(item.x) * sx), static_cast<int>(DluY(item.y) * sy),
                                         140, 20);
    }
}

void CConfigurationPropertiesDialog::resizeEvent(QResizeEvent* event)
{
    CConfigurationPage::resizeEvent(event);
    // Runs after the base class has handled the resize, so that the positions and sizes set here
    // are the ones that remain.
    PlaceAddressFields();
}

// Both delays can be edited only while the controller is connected; this differs from IsOnline,
// which asks about the open database.
void CConfigurationPropertiesDialog::UpdateDelayEditsEnabled()
{
    const bool connected = IsControllerConnected();
    GetDlgItem(IDC_POWER_CHANGE)->setEnabled(connected);
    GetDlgItem(IDC_STANDBY)->setEnabled(connected);
}

// --- storing -------------------------------------------------------------------------------------

void CConfigurationPropertiesDialog::Apply()
{
    // Stores the page in a fixed order: refusal while the laser is operable, clock, address and
    // delay checks, then Save. A failed check returns before the buttons are disabled, so the user
    // can correct the field and apply again.
    CDatabaseClient* client = &m_Services.database;
    if (!client || !client->GetConnectionControl())
        return;
    if (IsOnline() && m_Services.laserStatus.IsLaserOperable()) {
        PropsWarn(kPropsKeySwitch);
        return;
    }
    // The clock is set by command alone and needs no database entry, so it is handled before and
    // apart from m_bChanged.
    if (m_bTimeChanged || m_bDateChanged) {
        const QDate date = Item<QDateTimeEdit>(IDC_DATE)->date();
        const QTime time = Item<QDateTimeEdit>(IDC_TIME)->time();
        SendCommand(qx::config::SetCustomTimeCommand(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                                     time.second()));
    }
    if (m_bTimeChanged || m_bDateChanged || m_bZoneChanged) {
        // Reading back shows the time the controller really has. After a change of zone alone this
        // also refreshes the pickers, whose time Save sends once more after the new zone.
        ReadClock();
        m_bTimeChanged = m_bDateChanged = false;
    }
    if (m_bChanged) {
        // A file on the PC holds no address of its own (its fields stay empty and disabled):
        // the addresses are tested only on the controller's database.
        if (IsOnline() && IsControllerConnected()) {
            // On a bad address the user gets the matching warning and the focus goes to its first
            // part. The checks below stop at the first failure, so there is one message at a time.
            const auto check = [this](int id, bool mask) {
                const auto address = qx::config::ParseAddress(Item<CIpAddressCtrl>(id)->GetAddress());
                const bool valid = address && (mask ? qx::config::IsValidSubnetMask(*address)
                                                    : qx::config::IsValidIpAddress(*address));
                if (!valid) {
                    PropsWarn(mask ? kPropsBadMask : kPropsBadIp);
                    Item<CIpAddressCtrl>(id)->Part(0)->setFocus();
                }
                return valid;
            };
            if (!check(IDC_IP, false))
                return;
            // The IOEB fields are hidden for lasers without one, and the user could not correct an
            // address there.
            if (IsIoebShown() && (!check(IDC_IOEB_IP, false) || !check(IDC_IOEB_MASK, true)))
                return;
            if (!check(IDC_MASK, true))
                return;
        }
        // Tested before Save is entered, so with an invalid delay nothing is written and the page
        // remains marked as changed.
        if (!ValidateDelay(IDC_POWER_CHANGE, true) || !ValidateDelay(IDC_STANDBY, true))
            return;
        qx::ui::WaitCursor wait;
        Save();
        m_bChanged = false;
    }
    SetChangeButtons(false);
}

void CConfigurationPropertiesDialog::Save()
{
    if (!m_bHasDatabase)
        UniMessageBoxId(kPropsNoDatabase, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
    // Brings m_Values up to date with the controls; the writes below use those values and not the
    // controls, apart from date and time.
    if (!ReadFields())
        return;
    const Values& v = m_Values;
    // The EEPROM entries belong to the controller itself. For a file only the "Config" entries and
    // a chosen laser are written.
    if (IsOnline()) {
        WriteEntry("EEPROM", "NAME", v.name);
        WriteEntry("EEPROM", "AGING_CONTROL", qx::FormatFixed(v.aging, 2));
        const std::string ip = qx::config::FormatAddress(v.ip), mask = qx::config::FormatAddress(v.mask);
        WriteEntry("EEPROM", "IP_ADDR", ip);
        WriteEntry("EEPROM", "SUBNET_MASK", mask);
        // The notice appears only if IP address or mask differ from those last read or saved. The
        // new values become the reference, so saving again unchanged does not repeat it.
        if (ip != m_strReadIp || mask != m_strReadMask) {
            UniMessageBoxId(kPropsNetworkRestart, qx::ui::MB_OK | qx::ui::MB_ICONINFORMATION);
            m_strReadIp = ip;
            m_strReadMask = mask;
        }
        if (IsIoebShown()) {
            WriteEntry("EEPROM", "IP_ADDR_IOEB", qx::config::FormatAddress(v.ioebIp));
            WriteEntry("EEPROM", "SUBNET_MASK_IOEB", qx::config::FormatAddress(v.ioebMask));
        }
        // The zone is sent first and the time after it: setting m_bTimeChanged makes the next
        // block send the clock too. With 14:30:00 in the picker, a new zone is followed by a
        // command setting 14:30:00.
        if (m_bZoneChanged) {
            const std::string code = qx::config::TimeZoneCode(v.timeZone);
            SendCommand("SetTimeZone:" + code);
            WriteEntry("EEPROM", "TIMEZONE", code);
            m_bZoneChanged = false;
            m_bTimeChanged = true;
        }
        if (m_bTimeChanged || m_bDateChanged) {
            // Cleared here so that one change of the clock leads to one command and the next save
            // does not set an old time again.
            m_bTimeChanged = m_bDateChanged = false;
            const QDate date = Item<QDateTimeEdit>(IDC_DATE)->date();
            const QTime time = Item<QDateTimeEdit>(IDC_TIME)->time();
            SendCommand(qx::config::SetCustomTimeCommand(date.year(), date.month(), date.day(), time.hour(),
                                                         time.minute(), time.second()));
        }
        WriteEntry("EEPROM", "LANGUAGE", qx::config::ControllerLanguageCode(v.language));
        WriteEntry("EEPROM", "PILOTLASER", v.pilot ? "1" : "0");
        // Disabling the pilot laser also switches it off on the operator page, if there is one;
        // the entry alone does not do that.
        if (!v.pilot)
            if (COperationBaseDialog* page = m_OperatorPage ? m_OperatorPage() : nullptr)
                page->GetProductionPanel().SwitchOffPilotLaser();
    }
    // Once written, these entries take precedence over the laser's default delays, which Load uses
    // only where they are empty.
    WriteEntry("Config", "STANDBY_DELAY", qx::FormatInt(v.standbyDelay));
    WriteEntry("Config", "POWER_CHANGE_DELAY", qx::FormatFixed(v.powerChangeDelay, 3));
    for (const char* filter : qx::config::kFilterEntries)
        WriteEntry("Config", filter, qx::FormatInt(qx::config::kFilterValue));
    CDatabaseClient* client = &m_Services.database;
    // The object is inserted first, then the page's own copy of the map under the same name
    // "Laser". Both steps are skipped unless a laser was chosen since the last load or save.
    if (m_bLaserChosen) {
        InsertLaserObject();
        // A successful InsertEntry hands the map over to the database, so it must be released here
        // or it would be deleted twice. If the insertion fails, the reset below frees it.
        if (m_pLaserMap && client && client->GetDatabase() &&
            client->GetDatabase()->InsertEntry(m_pLaserMap.get(), "Laser", nullptr))
            m_pLaserMap.release();
        m_pLaserMap.reset();
        m_bLaserChosen = false;
        m_Services.dirtyFlags.MarkAll(2);
    }
    // Comes last so that the saved database contains the entries and the laser written above.
    if (client && client->GetDatabaseControl()) {
        qx::shell::CActiveDatabaseControl control;
        control.AttachDispatch(client->GetDatabaseControl());
        try {
            control.SaveDatabase(true);
        } catch (const qx::DispatchException&) {
        }
    }
}

// Asks before the page is left; true means that it may be left. A refusal while the laser is
// operable gives false, and nothing is written then.
bool CConfigurationPropertiesDialog::QueryApplyChanges()
{
    if (!HasChanges())
        return true;
    if (UniMessageBoxId(kPropsAskApply, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES) {
        if (IsOnline() && m_Services.laserStatus.IsLaserOperable()) {
            PropsWarn(kPropsKeySwitch);
            m_bChanged = false;
            return false;
        }
        // Apply is not run here, so changed clock flags are still set and Save itself sends the
        // date and time.
        Save();
    }
    // Answered: the page is not asked again when the closing program hides it.
    m_bTimeChanged = m_bDateChanged = false;
    m_bChanged = m_bZoneChanged = false;
    SetChangeButtons(false);
    return true;
}

void CConfigurationPropertiesDialog::OnReset()
{
    if (UniMessageBoxId(kPropsDiscard, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
        return;
    // Load reads the database again and drops the change flag and a chosen laser, which is what
    // discards the edits.
    Load();
    SetChangeButtons(false);
}

bool CConfigurationPropertiesDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_APPLY:
        Apply();
        return true;
    case IDC_RESET:
        OnReset();
        return true;
    case IDC_RESET_COUNTER:
        OnResetCounter();
        return true;
    case IDC_PC_TIME:
        OnPcTime();
        return true;
    default:
        return CConfigurationPage::OnCommand(id);
    }
}

void CConfigurationPropertiesDialog::showEvent(QShowEvent* event)
{
    CConfigurationPage::showEvent(event);
    // Comes before Load, which has the last word: without the controller Load disables these
    // fields whatever the rights say, and with it Load applies the rights once more.
    ApplyAccessRights();
    Load();
    UpdateDelayEditsEnabled();
}

void CConfigurationPropertiesDialog::hideEvent(QHideEvent* event)
{
    // Hiding cannot be refused, so the question is only whether to store or discard. Reloading
    // after a "no" puts the stored values back and clears the change mark.
    if (HasChanges()) {
        if (UniMessageBoxId(kPropsAskApply, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) == qx::ui::IDYES) {
            Apply();
        } else {
            Load();
            SetChangeButtons(false);
        }
    }
    UpdateDelayEditsEnabled();
    CConfigurationPage::hideEvent(event);
}

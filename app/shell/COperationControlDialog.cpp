/*
 * Runs the production page: it hosts the laser, database, variable and mark controls and turns
 * what they report into a state text, lamps, buttons and a job preview. Laser events arrive in
 * OnLaserEvent; when the page is shown again, Refresh reads state and job and sends them through
 * the same handlers. A state text becomes a code in kStates, and the code picks the kDisplay row
 * that UpdateStateDisplay applies. Mode 1 takes the job from the database client and starts
 * through direct marking, other modes use the laser control. Initialize has to run first, since it
 * makes the widgets the handlers use unchecked.
 */
#include "app/shell/COperationControlDialog.h"

#include <QCheckBox>
#include <QPaintEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/remote/CQuorvantixCommands.h"
#include "app/screen/DeviceColours.h"
#include "platform/sys/ProfileStore.h"
#include "app/shell/CDirectMarking.h"
#include "app/shell/CDirectMarkingController.h"
#include "app/shell/CDirtyFlags.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/LaserProperty.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/internal/PreviewNote.h"
#include "app/shell/internal/ProductionBitmaps.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/access/CPasswordDlg.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CColorStatic.h"
#include "app/ui/controls/CFontCache.h"
#include "app/ui/controls/CUnicodeStatic.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/TextHelpers.h"
#include "uikit/MessageBoxes.h"
#include "uikit/MessageHub.h"
#include "uikit/ScaleLayout.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/markcontrol/CActiveMarkControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"

using qx::Variant;
using qx::shell::ReadLaserProperty;
using qx::shell::WriteLaserProperty;
using qx::appui::DialogItem;

namespace {

using Panel = COperationControlDialog;

// Template 9601 in dialog units. The value fields start with the catalogue's " ".
constexpr DialogItem kPanelItems[] = {
    {Panel::IDC_GROUP_STATUS, qx::appui::kGroupBox, 4, 2, 345, 44, 0},
    {Panel::IDC_GROUP_LASER, qx::appui::kGroupBox, 4, 47, 232, 22, 0},
    {Panel::IDC_CHECK_LASER, qx::appui::kCheckBox, 12, 56, 44, 10, 0},
    {Panel::IDC_CHECK_PILOT, qx::appui::kCheckBox, 62, 56, 60, 10, 0},
    {Panel::IDC_APPLY_MASK, qx::appui::kPushButton, 170, 54, 58, 13, 0},
    {9167, qx::appui::kStatic, 4, 103, 56, 9, 0},
    {Panel::IDC_CONNECTION_NAME, qx::appui::kStatic, 60, 103, 62, 9, 0},
    {9168, qx::appui::kStatic, 4, 113, 56, 9, 0},
    {Panel::IDC_JOB, qx::appui::kStatic, 60, 113, 62, 9, 0},
    {9170, qx::appui::kStatic, 4, 123, 56, 9, 0},
    {Panel::IDC_PARAMETER_SET, qx::appui::kStatic, 60, 123, 62, 9, 0},
    {9169, qx::appui::kStatic, 4, 133, 56, 9, 0},
    {Panel::IDC_CONFIG, qx::appui::kStatic, 60, 133, 62, 9, 0},
    {9171, qx::appui::kStatic, 4, 143, 56, 9, 0},
    {Panel::IDC_MARKING_TIME, qx::appui::kStatic, 60, 143, 62, 9, 0},
    {Panel::IDC_GROUP_PREVIEW, qx::appui::kGroupBox, 240, 47, 109, 145, 0},
};
constexpr qx::appui::DialogTemplate kControlTemplate{0, 353, 202, kPanelItems, "MS Shell Dlg", 8};

// Where the preview sits (dialog units); the counters and the lot have a child panel.
constexpr int kPreview[] = {244, 56, 101, 133};

constexpr const char* kPanelFontFace = "Arial Unicode MS";
// The order counts: Initialize puts the lamps on one spot in this order, and a later sibling lies
// above an earlier one. In code 2 the ready and the start-up lamp are both visible and the
// start-up lamp covers the other; in rows with keepReady the error or interlock lamp covers a
// ready lamp left on.
constexpr int kLampIds[] = {Panel::IDC_LAMP_MARKING, Panel::IDC_LAMP_READY,        Panel::IDC_LAMP_KEYSWITCH,
                            Panel::IDC_LAMP_STARTUP, Panel::IDC_LAMP_ERROR,         Panel::IDC_LAMP_INTERLOCK,
                            Panel::IDC_LAMP_DISCONNECTED};
// Read with the same index as kLampIds and kLampNames, so a lamp added or moved in one array must
// be added or moved in the other two. Index 0 is the marking lamp in all three.
constexpr int kLampBitmaps[] = {9831, 9828, 9829, 9830, 9832, 9833, 9834};
// What each lamp says, for screen readers (the lamps have no text of their own).
constexpr const char16_t* kLampNames[] = {u"Statuslampe: Markieren",         u"Statuslampe: Laser bereit",
                                          u"Statuslampe: Schlüsselschalter offen", u"Statuslampe: Laser hochfahren",
                                          u"Statuslampe: Fehler",            u"Statuslampe: Warnung",
                                          u"Statuslampe: Verbindung getrennt"};
// A number here is both the id of a control and the id of its caption, because
// SetDlgItemTextFromId is given just the one value.
constexpr unsigned kTextIds[] = {9167, 9168, 9169, 9170, 9171, 9172, 9173, 9174, 9175, 9176, 9124, 9120, 4242,
                                 9237, 9238, 9239};
constexpr unsigned kDisconnectedText = 7360;
constexpr unsigned kStartText = 7363;
constexpr unsigned kStopText = 7364;
constexpr unsigned kNoDirectMarking = 16163;
constexpr unsigned kNotConnected = 13334;
constexpr unsigned kServiceColour = 0xEDF3F2;
constexpr int kServiceBitmap = 9627;
// Laser state codes the display and the main window act on.
constexpr int kStateKeySwitch = 1;
constexpr int kStateReady = 3;
// "Name" that counts as being in neither model list when it cannot be read.
constexpr std::size_t kNameCut = 19;
// The settings of the model rules (section and keys of the program's profile).
constexpr std::string_view kModelSection = "Production";

// The state table: exact texts, first match wins. A controller reports its fatal error as
// "Fatal-Error"; without its row the page went on showing the state before it (a fatal error
// after "Laser ready" stayed "Laser bereit" with START enabled).
struct StateRow {
    // Compared whole and with case, so two spellings of one state need two rows, as with
    // "Fatal-error" and "Fatal-Error".
    std::string_view text;
    // The key into kDisplay. UpdateStateDisplay falls back to the disconnected picture for a code
    // without a row there, so a new code needs a row in both tables.
    int code;
};
constexpr StateRow kStates[] = {
    {"Key-switch open", 1},     {"Laser start-up", 2},          {"Laser ready", 3},
    {"Stand-by", 10},           {"Marking", 7},                 {"Wait for trigger delay", 6},
    {"Wait for trigger", 5},    {"Prepare for marking", 4},     {"Error", 17},
    {"Error1", 17},             {"Error2", 17},                 {"Fatal-error", 15},
    {"Fatal-Error", 15},        {"Protected service mode", 13}, {"Service laser start-up", 18}, {"Service mode", 14},
    {"Bleeding", 11},           {"Interlock open", 12},         {"Interlock time-out", 19},
    {"Interlock release", 20},  {"Shutterlock open", 25},       {"Shutdown", 22},
    {"Config", 23},
};

// How the display shows a code. Start: 'E' as E, 'P' as E when P else disabled, 'd'
// disabled, '-' unchanged. Stop and service: 'e' enabled, 'd' disabled, 'P' as P, '-'.
// lamp 0: none shown; keep: the ready lamp keeps its state; lampLeft: no lamp changes.
struct DisplayRow {
    int code;
    unsigned text;
    char start, stop, service;
    int lamp;
    bool keepReady;
    bool keepAll;
    int markingLamp;  // 1 set, 0 cleared, -1 unchanged
};
// Example, code 12 with pilot marking possible and the Ethernet start allowed: START, STOP and
// service are enabled, the interlock lamp comes on, the ready lamp stays as it was and the marking
// flag is untouched. Without pilot marking the same row disables START and STOP. Codes 14 and 18
// change the text and nothing else.
constexpr DisplayRow kDisplay[] = {
    {1, 9305, 'P', 'P', 'e', Panel::IDC_LAMP_KEYSWITCH, false, false, 0},
    {2, 9306, 'P', 'P', 'e', Panel::IDC_LAMP_READY, false, false, 0},
    {3, 9307, 'E', 'P', 'e', Panel::IDC_LAMP_READY, false, false, -1},
    {10, 9317, 'E', 'P', 'e', Panel::IDC_LAMP_READY, false, false, -1},
    {4, 9339, 'd', 'e', 'e', Panel::IDC_LAMP_MARKING, false, false, 1},
    {5, 9312, 'd', 'e', 'e', Panel::IDC_LAMP_MARKING, false, false, -1},
    {6, 9304, 'd', 'e', 'e', Panel::IDC_LAMP_MARKING, false, false, 1},
    {7, 9304, 'd', 'e', 'e', Panel::IDC_LAMP_MARKING, false, false, 1},
    {11, 9311, 'd', 'd', '-', Panel::IDC_LAMP_INTERLOCK, true, false, -1},
    {12, 9316, 'P', 'P', 'e', Panel::IDC_LAMP_INTERLOCK, true, false, -1},
    {13, 9309, 'd', 'd', 'd', Panel::IDC_LAMP_INTERLOCK, true, false, -1},
    {14, 9314, '-', '-', '-', 0, false, true, -1},
    {15, 9313, 'd', 'd', 'd', Panel::IDC_LAMP_ERROR, true, false, -1},
    {17, 9308, 'd', 'd', 'e', Panel::IDC_LAMP_ERROR, true, false, -1},
    {18, 9315, '-', '-', '-', 0, false, true, -1},
    {19, 9344, 'P', 'P', 'e', Panel::IDC_LAMP_INTERLOCK, true, false, -1},
    {20, 9338, 'P', 'P', 'e', Panel::IDC_LAMP_INTERLOCK, true, false, -1},
    {22, 9903, 'd', 'd', 'e', 0, false, false, 0},
    {23, 9904, 'd', 'd', 'e', 0, false, false, 0},
    {25, 9297, 'P', 'P', 'e', Panel::IDC_LAMP_INTERLOCK, true, false, -1},
};

// The display row of a state code; null for a code the page does not show.
const DisplayRow* FindDisplayRow(int code)
{
    // The pointer goes into the constant table, so it stays valid and nobody frees it. Code -1,
    // which OnDisconnected sets, has no row; callers use that null to tell "no known state".
    for (const DisplayRow& row : kDisplay)
        if (row.code == code)
            return &row;
    return nullptr;
}

std::u16string Wide(std::string_view utf8)
{
    return Utf8ToCStringW(utf8);
}

// The names of a setting: separated by ';', blanks around them dropped.
std::vector<std::string> SplitNames(const std::string& text)
{
    std::vector<std::string> names;
    std::size_t at = 0;
    // The comparison lets in an empty last piece, which the blank test below then drops. With "A1;
    // B2;" (7 characters) the start moves 0, 3, 7, 8 and the result is "A1" and "B2"; an empty
    // text gives an empty list after one pass.
    while (at <= text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(at, end - at);
        const auto first = name.find_first_not_of(' ');
        const auto last = name.find_last_not_of(' ');
        if (first != std::string::npos)
            names.push_back(name.substr(first, last - first + 1));
        at = end + 1;
    }
    return names;
}

// The model rules of the pilot laser, from the program's settings.
struct ModelRules {
    // The board text the pilot rules ask for. It also stands in for a board that cannot be read,
    // so a failed read counts as a match.
    std::string pilotBoard;
    // A model in listA has its two mask boxes locked unless the key switch is open
    // (UpdateLaserMaskControls). A model in listB gets no pilot marking (IsPilotMarkingPossible).
    // Since Load makes A a part of B, a model with locked boxes is also refused pilot marking.
    std::vector<std::string> listA, listB;
    // Compared with the laser name in the database, not with the name the controller reports; a
    // match makes the service button visible.
    std::string serviceModel;

    static ModelRules Load()
    {
        // The rules are built anew at each call and not kept, so callers that ask several
        // questions load them once and hold the result.
        auto& profile = GetAppProfile();
        ModelRules rules;
        rules.pilotBoard = profile.GetProfileString(kModelSection, "PilotBoard", "QXB-P3");
        rules.listA = SplitNames(profile.GetProfileString(
            kModelSection, "PilotFreeModels", "QX-F10;QX-F20;QX-F30;QX-F50;QX-UV3;QX-UV5;QX-G10"));
        rules.listB = SplitNames(profile.GetProfileString(
            kModelSection, "PilotMarkingModels",
            "QX-F10;QX-F20;QX-F30;QX-F50;QX-UV3;QX-UV5;QX-G10;QX-C30;QX-C50;QX-F100;QX-UV10;QX-G20"));
        // List A is part of list B whatever the settings say.
        for (const std::string& name : rules.listA)
            if (std::find(rules.listB.begin(), rules.listB.end(), name) == rules.listB.end())
                rules.listB.push_back(name);
        rules.serviceModel = profile.GetProfileString(kModelSection, "ServiceLaserModel", "QX-C50");
        return rules;
    }
    static bool In(const std::vector<std::string>& list, const std::string& name)
    {
        return std::find(list.begin(), list.end(), name) != list.end();
    }
};

// A null widget is passed over, so callers can hand in the result of GetDlgItem without testing it
// first. SetShown below does the same.
void SetEnabled(QWidget* widget, bool enabled)
{
    if (widget)
        widget->setEnabled(enabled);
}

void SetShown(QWidget* widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

// A mask value of one digit; false for any other text.
bool DecodeMask(const std::string& value, int& laser, int& pilot)
{
    // Bit 0 is the laser and bit 1 the pilot laser: "1" gives laser 1 and pilot 0, "2" gives 0 and
    // 1, "3" gives both. Higher bits are dropped, so "5" reads like "1". On false the outputs keep
    // their values, which lets callers pass the members directly without losing the last good
    // mask.
    if (value.size() != 1 || value[0] < '0' || value[0] > '9')
        return false;
    const int mask = value[0] - '0';
    laser = mask & 1;
    pilot = (mask >> 1) & 1;
    return true;
}

}  // namespace

// --- construction ---------------------------------------------------------------------------------

COperationControlDialog::COperationControlDialog(const qx::shell::AppServices& services, QWidget* parent)
    : CUnicodeDialog(kControlTemplate, parent), m_Services(services)
{
    // The panel lives inside the page of its parent, so it takes the plain widget flag instead of
    // those of a window of its own.
    setWindowFlags(Qt::Widget);
    setObjectName(QString::number(kTemplateId));
    SetEditorLock(false);
    // The counter panel gets a function for the mode instead of a value: it asks at the moment of
    // use and so sees a later override or a main window that did not exist yet.
    m_pCounters = new CCounterLotPanel(*this, m_LaserCtrl, [this] { return Mode(); }, m_Services.uiHooks);
}

COperationControlDialog::~COperationControlDialog()
{
    // Events are cut off first, because the sinks hold functions that capture this panel and an
    // event during the teardown would run on half-released members. The mark control goes before
    // the connections it was bound to; the other controls are let go last.
    m_LaserSink.Unadvise();
    m_VariableSink.Unadvise();
    m_MarkCtrl.Destroy();
    m_pConnection2.Reset();
    m_pConnection.Reset();
    m_VariableCtrl.ReleaseDispatch();
    m_DatabaseCtrl.ReleaseDispatch();
    m_LaserCtrl.ReleaseDispatch();
}

int COperationControlDialog::Mode() const
{
    // An override of 0 or more wins over the main window's mode, so a negative value means "no
    // override". Without a main window the mode is 0, which takes the job from the controller.
    if (m_nModeOverride >= 0)
        return m_nModeOverride;
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    return main ? main->GetMode() : 0;
}

bool COperationControlDialog::OnInitDialog()
{
    // The base class runs first: Initialize reads the geometry of the status group without testing
    // it for null, so the template's controls must already exist.
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    Initialize();
    return true;
}

void COperationControlDialog::Initialize()
{
    if (m_bInitialized)
        return;
    // Set before the work and not after it, so a call that comes back here while the controls are
    // being made returns at once instead of making a second set.
    m_bInitialized = true;
    qx::shell::RegisterProductionBitmaps();
    CFontCache* fonts = GetFontCache();
    auto font = [fonts](int height, int weight) -> QFont {
        // A missing font cache or font gives a default QFont, so the page still comes up, though
        // in other sizes.
        CFont* f = fonts ? fonts->GetFont(kPanelFontFace, height, weight) : nullptr;
        return f ? f->GetQFont() : QFont();
    };

    // 1, 2: background and banner.
    m_pBkBrush = std::make_unique<qx::ui::Brush>(qx::ui::Brush{qx::ui::BS_SOLID, kPanelColour});
    const QRect client = rect();
    m_StatusBar = new CColorStatic(this);
    m_StatusBar->setObjectName(QString::number(IDC_BANNER));
    // QRect takes both corners as inside, so the banner is 15 pixels high and as wide as the
    // panel. This and the button rectangles below are pixels, unlike the dialog units of the
    // template.
    m_StatusBar->setGeometry(QRect(QPoint(client.left(), client.bottom() - 14), QPoint(client.right(), client.bottom())));
    m_StatusBar->SetTextColor(0x000000);
    m_StatusBar->SetBkColor(kBannerColour);
    m_StatusBar->setFont(font(18, 400));
    if (CQxConfig* config = &m_Services.config)
        m_StatusBar->SetTextW(config->GetBanner());

    // 3. The connection control is the main window's, made in its initialisation.

    // 4, 5: start and stop.
    const std::u16string start = qx::appui::LoadTextW(kStartText);
    const std::u16string stop = qx::appui::LoadTextW(kStopText);
    // Both buttons share one size, chosen by the longer caption: up to 6 UTF-16 units in each give
    // height 30, a 7th in either one gives 20 for both.
    const QFont captionFont = font(start.size() > 6 || stop.size() > 6 ? 20 : 30, 700);
    auto makeButton = [this](int id, QRect where) {
        auto* button = new CBmpButton(this);
        button->setObjectName(QString::number(id));
        button->setGeometry(where);
        return button;
    };
    m_BtnStart = makeButton(IDC_START, QRect(QPoint(27, 115), QPoint(131, 159)));
    m_BtnStart->setFont(captionFont);
    m_BtnStart->SetCaptionW(start);
    m_BtnStop = makeButton(IDC_STOP, QRect(QPoint(165, 115), QPoint(259, 159)));
    m_BtnStop->setFont(captionFont);
    m_BtnStop->SetCaptionW(stop);
    m_BtnStop->setEnabled(false);
    // 6: the service button.
    m_BtnService = makeButton(IDC_SERVICE, QRect(QPoint(305, 115), QPoint(349, 159)));
    m_BtnService->SetBkColor(kServiceColour);
    m_BtnService->SetBitmap(kServiceBitmap);
    // Starts hidden; UpdateServiceButton shows it once a connection exists and the stored laser
    // name fits the service model.
    m_BtnService->hide();

    // 7: lamps in the right end of the status group.
    QRect status = GetDlgItem(IDC_GROUP_STATUS)->geometry().adjusted(3, 3, -3, -3);
    // Takes the rightmost 60 pixels of the status group. The next line takes the same 60 off the
    // rectangle, which is reused further down for the state text, so the lamps must be placed
    // before the text to keep the two apart.
    const QRect lampArea(QPoint(status.right() + 1 - 60, status.top()), QSize(60, status.height() / 2 + 12));
    status.setRight(status.right() - 60);
    for (std::size_t i = 0; i < std::size(kLampIds); ++i) {
        auto* lamp = new CBmpButton(this);
        lamp->setObjectName(QString::number(kLampIds[i]));
        lamp->SetRaisedBorder(false);
        lamp->SetFaceColor(kPanelColour);
        lamp->SetBkColor(kPanelColour);
        lamp->SetBitmap(kLampBitmaps[i]);
        lamp->setAccessibleName(QString::fromUtf16(kLampNames[i]));
        // A lamp is built as a button but only displays, so it is kept out of the tab order.
        lamp->setFocusPolicy(Qt::NoFocus);
        lamp->setGeometry(QRect(lampArea.topLeft(), QSize(lampArea.width() / 2 + 6, lampArea.height())));
        // All lamps get the same size and the same centre. Which one is seen depends on visibility
        // and on the order in which they were made.
        lamp->move(lampArea.center() - lamp->rect().center());
        m_Lamp.push_back(lamp);
    }

    // 8: the counters and the lot are the child panel's (made with the panel).

    // 9: the state text.
    m_StateText = new CUnicodeStatic(this);
    m_StateText->setObjectName(QString::number(IDC_STATE_TEXT));
    m_StateText->setGeometry(status.adjusted(10, 8, -10, -8));
    m_StateText->setFont(font(42, 700));
    m_StateText->SetText(u"Re");

    // 10, 11.
    m_pBtnApplyMask = GetDlgItem(IDC_APPLY_MASK);
    for (const unsigned id : kTextIds)
        SetDlgItemTextFromId(this, id);

    // The hosted controls: laser, database, variable; the mark control's window is the preview.
    qx::shell::CreateControl(m_LaserCtrl, qx::shell::kLaserControlProgId);
    qx::shell::CreateControl(m_DatabaseCtrl, qx::shell::CActiveDatabaseControl::kProgId);
    qx::shell::CreateControl(m_VariableCtrl, "Zentrivo.ActiveVariableControl.1");
    // The preview is optional: if the control cannot be made, the page goes on without it, and for
    // that reason later code tests GetWindow before it fits the view.
    if (m_MarkCtrl.Create(this)) {
        if (QWidget* view = m_MarkCtrl.GetWindow()) {
            Place(view, IDC_MARK_CONTROL, kPreview[0], kPreview[1], kPreview[2], kPreview[3]);
            view->show();
        }
    }
    // The sinks are connected before the connections are bound below, so an event that binding
    // sets off already finds a receiver. The controls must exist by now, because the sinks attach
    // to their dispatch objects.
    AdviseEvents();

    // 12: connections by operating mode.
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    qx::shell::CActiveConnectionControl* control2 = main ? main->GetConnectionControl2() : nullptr;
    if (control2 && control2->IsValid()) {
        try {
            // The laser's connection comes from the second connection control. In mode 1 the first
            // control supplies another one for preview, variables and database, if it is valid;
            // BindConnections shares them out. An exception in this block skips the rest of it,
            // and the page is still built.
            m_pConnection = control2->FetchDispatch();
            if (Mode() == 1 && main->GetConnectionControl1()->IsValid())
                m_pConnection2 = main->GetConnectionControl1()->FetchDispatch();
            BindConnections();
            m_MarkCtrl.SetPropertyW("ShowScrollbars", "false");
            m_MarkCtrl.SetOutput(true, false);
            m_MarkCtrl.SetPropertyW("MaxZoom", "FitFirst");
        } catch (const qx::DispatchException&) {
        }
        std::string name, ip;
        if (ConnectionInfo(name, ip))
            SetValueText(IDC_CONNECTION_NAME, name);
        bool connected = false;
        try {
            // Asked in a block of its own, so a failure while binding above does not hide an
            // existing connection. A failure here counts as not connected.
            connected = control2->IsConnectedToLaser();
        } catch (const qx::DispatchException&) {
        }
        if (connected) {
            OnConnected();
        } else {
            m_StateText->SetTextFromId(kDisconnectedText);
            m_BtnStart->setEnabled(false);
            m_BtnStop->setEnabled(false);
            m_BtnService->setEnabled(false);
            OnJobChanged("", false);
            SetValueText(IDC_MARKING_TIME, " ");
        }
    }

    // 13: the laser mask.
    std::string mask;
    if (ReadLaserProperty(m_LaserCtrl, "LaserMask", mask) && DecodeMask(mask, m_nLaserCheck, m_nPilotCheck))
        UpdateControlsFromMembers();
    else
        UpdateControlsFromMembers();

    // 14: lamps, state text and lot size keep their place when the page is resized.
    m_pLayout = std::make_unique<qx::ui::ScaleLayout>(this, size(), size());
    m_pLayout->AddAll();

    // 15.
    for (const int id : {IDC_LAMP_MARKING, IDC_LAMP_KEYSWITCH, IDC_LAMP_STARTUP, IDC_LAMP_ERROR, IDC_LAMP_INTERLOCK})
        ShowLamp(id, false);
    // The page starts with the disconnected lamp and locked mask boxes whatever was read above.
    // Showing it runs OnShowWindow, which sets lamps and boxes again from the state and the model
    // rules.
    ShowLamp(IDC_LAMP_DISCONNECTED, true);
    SetEnabled(GetDlgItem(IDC_CHECK_PILOT), false);
    SetEnabled(GetDlgItem(IDC_CHECK_LASER), false);
}

void COperationControlDialog::BindConnections()
{
    if (!m_pConnection)
        return;
    // Without a second connection one connection serves all four controls. With one, as in mode 1,
    // the laser control stays on the first while preview, variables and database use the second.
    const qx::DispatchPtr& others = m_pConnection2 ? m_pConnection2 : m_pConnection;
    try {
        // The laser control is bound first, and an exception leaves the controls after the failing
        // one unbound. OnConnected calls this again, so a later connection gets another try.
        m_LaserCtrl.CallBool(IActiveLaserControl::SetConnection, {Variant(m_pConnection)});
        m_MarkCtrl.SetConnection(others);
        m_VariableCtrl.CallBool(IActiveVariableControl::SetConnection, {Variant(others)});
        m_DatabaseCtrl.SetConnection(others);
    } catch (const qx::DispatchException&) {
    }
}

void COperationControlDialog::AdviseEvents()
{
    // Dropped before they are connected again, so a repeated call does not deliver an event twice.
    m_LaserSink.Unadvise();
    m_VariableSink.Unadvise();
    // The cast finds just the in-process class. With another implementation behind the dispatch
    // pointer no sink is connected, and the page depends on the values it reads itself.
    if (auto* laser = dynamic_cast<::CActiveLaserControl*>(m_LaserCtrl.GetDispatch().Get()))
        m_LaserSink.Advise(m_Services.messages, laser->GetEvents(),
                           [this](qx::DispId id, const std::vector<Variant>& args) { OnLaserEvent(id, args); });
    if (auto* variables = dynamic_cast<::CActiveVariableControl*>(m_VariableCtrl.GetDispatch().Get()))
        m_VariableSink.Advise(m_Services.messages, variables->GetEvents(), [this](qx::DispId id, const std::vector<Variant>&) {
            // A changed variable redraws the preview while the page is visible; a hidden page
            // skips it, since Refresh draws the job again on the next show. The false keeps the
            // redraw from asking for a variable update, which could raise this event again.
            if (id == IActiveVariableControlEvents::VariableChanged && m_bShown)
                ShowJobPreview(false);
        });
}

void COperationControlDialog::OnLaserEvent(qx::DispId id, const std::vector<Variant>& args)
{
    // Missing arguments become an empty text or 0 instead of an access past the end. A state event
    // without arguments therefore reaches OnStateChanged as an empty text, matches no state and
    // keeps the present code.
    auto text = [&args](std::size_t i) { return i < args.size() ? CStringWToUtf8(args[i].GetBStr()) : std::string(); };
    auto number = [&args](std::size_t i) { return i < args.size() ? args[i].GetLong() : 0; };
    switch (id) {
    case IActiveLaserControlEvents::StateChanged:
        OnStateChanged(text(0));
        break;
    case IActiveLaserControlEvents::JobChanged:
        OnJobChanged(text(0), false);
        break;
    case IActiveLaserControlEvents::LaserPropertyChanged:
        OnLaserPropertyChanged(text(0), text(1));
        break;
    case IActiveLaserControlEvents::CounterChanged:
        OnCounterChanged(number(0), number(1), number(2), number(3), number(4));
        break;
    case IActiveLaserControlEvents::Message:
        OnControllerMessage(text(0));
        break;
    default:
        break;
    }
}

// --- helpers ----------------------------------------------------------------------------------------

bool COperationControlDialog::ConnectionInfo(std::string& name, std::string& ip)
{
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    qx::shell::CActiveConnectionControl* control = main ? main->GetConnectionControl2() : nullptr;
    // On false both outputs are left as they were, so callers use them only after true. The call
    // fills four values by reference; type and port are taken because it delivers them, and
    // dropped here.
    if (!control || !control->IsValid())
        return false;
    std::u16string wideName, type, address;
    std::int32_t port = 0;
    try {
        if (!control->CallBool(6, {Variant::Ref(&wideName), Variant::Ref(&type), Variant::Ref(&address),
                                   Variant::Ref(&port)}))
            return false;
    } catch (const qx::DispatchException&) {
        return false;
    }
    name = CStringWToUtf8(wideName);
    ip = CStringWToUtf8(address);
    return true;
}

void COperationControlDialog::SetValueText(int id, const std::string& utf8)
{
    if (QWidget* control = GetDlgItem(id))
        qx::appui::SetWindowTextW(*control, Wide(utf8));
}

std::string COperationControlDialog::GetValueText(int id) const
{
    // A control that does not exist reads as an empty text, just as SetValueText ignores one.
    QWidget* control = GetDlgItem(id);
    return control ? CStringWToUtf8(qx::appui::GetWindowTextW(*control)) : std::string();
}

void COperationControlDialog::ShowLamp(int id, bool show)
{
    SetShown(GetDlgItem(id), show);
}

void COperationControlDialog::UpdateControlsFromMembers()
{
    // The members hold the mask last taken from the controller, the boxes what the operator has
    // ticked. This direction throws away ticks not yet applied; UpdateMembersFromControls goes the
    // other way and is used when the mask is applied.
    if (auto* check = Item<QCheckBox>(IDC_CHECK_LASER))
        check->setChecked(m_nLaserCheck != 0);
    if (auto* check = Item<QCheckBox>(IDC_CHECK_PILOT))
        check->setChecked(m_nPilotCheck != 0);
}

void COperationControlDialog::UpdateMembersFromControls()
{
    if (auto* check = Item<QCheckBox>(IDC_CHECK_LASER))
        m_nLaserCheck = check->isChecked() ? 1 : 0;
    if (auto* check = Item<QCheckBox>(IDC_CHECK_PILOT))
        m_nPilotCheck = check->isChecked() ? 1 : 0;
}

void COperationControlDialog::UpdateServiceButton()
{
    CDatabaseClient* client = &m_Services.database;
    const std::string name = client ? client->GetTextEntry("Laser", "NAME") : std::string();
    // A laser without a stored name gets no button, even if the setting were empty too.
    SetShown(m_BtnService, !name.empty() && name == ModelRules::Load().serviceModel);
}

// --- connection -------------------------------------------------------------------------------------

void COperationControlDialog::OnConnected()
{
    // A connection made after the panel: the controls bind to it only now.
    BindConnections();
    // The name and address can be asked only now. The address is where OnServiceButton will send
    // its trigger, so this has to happen before the button is used.
    std::string name, ip;
    if (ConnectionInfo(name, ip)) {
        SetValueText(IDC_CONNECTION_NAME, name);
        m_TriggerSocket.SetHost(ip);
    }
    std::string state;
    // Sets the text alone; m_nLaserState stays as it is. The next state event is then still seen
    // as a change and brings lamps, mask controls and marking time up to date.
    if (ReadLaserProperty(m_LaserCtrl, "State", state))
        ShowReportedState(state);
    UpdateServiceButton();
    // Withdrawn first, so a failed read or a value other than exactly "true" leaves START
    // disabled.
    m_bEthernetStartAllowed = false;
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    if (qx::shell::CActiveConnectionControl* control = main ? main->GetConnectionControl2() : nullptr) {
        std::string allowed;
        if (control->GetPropertyW("EthernetStartAllowed", allowed) && allowed == "true")
            m_bEthernetStartAllowed = true;
    }
    m_BtnStart->setEnabled(m_bEthernetStartAllowed);
    ReadLaserMask();
    // The counters the controller reported before this panel was made (or bound) come no
    // more as events: read them now, as the page shows them from the start.
    ReadCounters();
    UpdateControlsFromMembers();
}

void COperationControlDialog::OnDisconnected()
{
    SetValueText(IDC_CONNECTION_NAME, "");
    m_StateText->SetTextFromId(kDisconnectedText);
    m_BtnStart->setEnabled(false);
    m_BtnStop->setEnabled(false);
    m_BtnService->hide();
    for (const int id : {IDC_LAMP_MARKING, IDC_LAMP_READY, IDC_LAMP_KEYSWITCH, IDC_LAMP_STARTUP})
        ShowLamp(id, false);
    // The disconnected lamp takes the place of those hidden above, as all of them share one spot.
    ShowLamp(IDC_LAMP_DISCONNECTED, true);
    for (const int id : {IDC_JOB, IDC_PARAMETER_SET, IDC_CONFIG, IDC_MARKING_TIME})
        SetValueText(id, " ");
    m_pCounters->ShowNoCounters();
    try {
        m_MarkCtrl.InvokeHelper(IActiveMarkControl::ClearView, {});
    } catch (const qx::DispatchException&) {
    }
    // -1 matches no display row, so a later UpdateStateDisplay shows the disconnected picture. It
    // also makes the first known state after a reconnect count as a change, even if it is the one
    // from before.
    m_nLaserState = -1;
    m_bEthernetStartAllowed = false;
    ReadLaserMask();
}

void COperationControlDialog::Refresh()
{
    std::string state;
    // A readable State is also the sign that there is a laser to ask about, so the service button
    // is judged only then.
    if (ReadLaserProperty(m_LaserCtrl, "State", state))
        UpdateServiceButton();
    else
        state = qx::appui::LoadText(kDisconnectedText);
    OnStateChanged(state);
    std::string job;
    ReadLaserProperty(m_LaserCtrl, "ActualJob", job);
    // The true marks a refresh: the variables are updated with the drawing, and a direct-marking
    // template is not filtered out as it would be for an event.
    OnJobChanged(job, true);
}

void COperationControlDialog::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when the window is minimised or
    // restored. The page reacts to being shown or hidden by the program, so a restore does not
    // read everything again.
    if (!event->spontaneous())
        OnShowWindow(true);
}

void COperationControlDialog::hideEvent(QHideEvent* event)
{
    CUnicodeDialog::hideEvent(event);
    if (!event->spontaneous())
        OnShowWindow(false);
}

void COperationControlDialog::OnShowWindow(bool show)
{
    UpdateControlsFromMembers();
    // Set before the calls below, because OnStateChanged skips its display part and OnJobChanged
    // returns at once while this flag is false.
    m_bShown = show;
    m_bFitPending = true;
    if (!show)
        return;
    UpdateStateDisplay();
    UpdateLaserMaskControls();
    Refresh();
    // Cleared after Refresh, which may just have set it, so the next job change in mode 1 reads
    // the marking time again.
    m_bMarkingTimeKnown = false;
    m_pCounters->ApplyAccessLevel();
}

void COperationControlDialog::paintEvent(QPaintEvent* event)
{
    // Fitting waits for a paint, when the preview is visible and has its real size. The flag is
    // cleared before Fit, so a repaint that Fit causes does not fit a second time.
    if (m_bFitPending && m_MarkCtrl.GetWindow() && m_MarkCtrl.GetWindow()->isVisible()) {
        m_bFitPending = false;
        m_MarkCtrl.Fit();
    }
    CUnicodeDialog::paintEvent(event);
}

qx::ui::Brush COperationControlDialog::OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind)
{
    if (kind == qx::appui::CTLCOLOR_STATIC && dc) {
        dc->SetTextColor(0x000000);
        dc->SetBkColor(kPanelColour);
        return *m_pBkBrush;
    }
    if (kind == qx::appui::CTLCOLOR_DLG && dc) {
        dc->SetBkColor(kPanelColour);
        dc->FillSolidRect(qx::ui::Rect{0, 0, width(), height()}, kPanelColour);
        // The background has been filled here already, so an empty brush goes back and the area is
        // not painted twice.
        return qx::ui::StockBrush(qx::ui::NULL_BRUSH);
    }
    return CUnicodeDialog::OnCtlColor(dc, control, kind);
}

// --- commands ---------------------------------------------------------------------------------------

bool COperationControlDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_START:
        // The operator's START marks what the job panel shows: a value typed there and not
        // applied is asked about first (a remote start asks nobody).
        if (m_pJobPanel)
            m_pJobPanel->AskToApplyVariable();
        OnStart();
        return true;
    case IDC_STOP:
        OnStop();
        return true;
    case IDC_SERVICE:
        OnServiceButton();
        return true;
    case IDC_CHECK_LASER:
        OnLaserCheck();
        return true;
    case IDC_CHECK_PILOT:
        OnPilotCheck();
        return true;
    case IDC_APPLY_MASK:
        OnApplyLaserMask();
        return true;
    case IDC_LAMP_MARKING:
    case IDC_LAMP_READY:
    case IDC_LAMP_KEYSWITCH:
    case IDC_LAMP_STARTUP:
    case IDC_LAMP_DISCONNECTED:
    case IDC_LAMP_ERROR:
    case IDC_LAMP_INTERLOCK:
        return true;  // a lamp shows the laser's state: a click on it changes nothing
    default:
        // The counters' and the lot's buttons are the child panel's.
        return m_pCounters->OnCommand(id) || CUnicodeDialog::OnCommand(id);
    }
}

bool COperationControlDialog::OnControlNotify(int id, int code)
{
    return CUnicodeDialog::OnControlNotify(id, code);
}

void COperationControlDialog::OnServiceButton()
{
    // With the key switch open the service code is asked for, and a dialog left without OK sends
    // nothing. In other states the trigger goes out directly.
    if (m_nLaserState == kStateKeySwitch) {
        CPasswordDlg dialog(m_Services.config, qx::appui::GetAccessRights(m_Services.uiHooks), this);
        dialog.SetServiceCodeMode(true);
        if (dialog.DoModal() != qx::ui::IDOK)
            return;
    }
    m_TriggerSocket.Trigger();
}

// --- laser state ------------------------------------------------------------------------------------

int COperationControlDialog::StateCode(std::string_view state, int previous)
{
    // An unknown text gives back the previous code, so a new or misspelt report does not disturb
    // the display. With "Laser ready" (3) shown, an unknown text keeps 3. ShowReportedState passes
    // -1 instead, to find out whether the text is known at all.
    for (const StateRow& row : kStates)
        if (row.text == state)
            return row.code;
    return previous;
}

void COperationControlDialog::OnStateChanged(const std::string& state)
{
    CLaserStatus* status = &m_Services.laserStatus;
    // The shared status is updated before the check for visibility below, so other users of it
    // stay current while this page is hidden.
    status->SetMarkingActive(CLaserStatus::IsMarkingState(state));
    if (status->IsMarkingActive())
        m_bStartPending = false;  // the START was taken
    status->SetLaserOperable(CLaserStatus::IsOperableState(state));
    // Remembered before MapStateText overwrites the member; the comparison below decides between a
    // full update and a mere repaint of the state.
    const int old = m_nLaserState;
    MapStateText(state);
    // A direct run over and the controller idle: its own job selected again.
    if (state == "Laser ready" || state == "Stand-by")
        if (qx::shell::IDirectMarking* direct = m_Services.Shell().directMarking; direct && !direct->IsMarking())
            direct->PutBackControllerJob();
    if (m_bShown) {
        if (m_nLaserState != old) {
            UpdateControlsFromMembers();
            // The 500 ms timer runs while the text is exactly "Marking"; a change to another code
            // stops it. A repeated report of the same code does not come here and so does not
            // restart it.
            if (state == "Marking")
                SetTimer(kMarkingTimer, 500);
            else
                KillTimer(kMarkingTimer);
            UpdateStateDisplay();
            // During a direct run the mask controls are left alone. The marking time is read again
            // just at "Laser ready" and "Wait for trigger", so states passed in between cause no
            // reads.
            if (!m_bDirectStarted)
                UpdateLaserMaskControls();
            if (!m_bDirectStarted || state == "Laser ready" || state == "Wait for trigger") {
                // UpdateMarkingTime shows this stored text in mode 1 if there is one, so it must
                // be empty to force a new read.
                m_strMarkingTimeText.clear();
                UpdateMarkingTime();
            }
            // Cleared last, since the two tests above still need to know that this state belongs
            // to a direct run.
            if (state == "Laser ready")
                m_bDirectStarted = false;
        } else {
            // The code is the same, but START also depends on the Ethernet permission and the
            // pilot box, which may have changed since.
            UpdateStateDisplay();
        }
    }
    // Counters put off earlier are read with the next state report, whether the page is visible or
    // not.
    if (m_bCountersPending) {
        ReadCounters();
        m_bCountersPending = false;
    }
}

void COperationControlDialog::ShowReportedState(const std::string& state)
{
    // A state the page knows is shown in its own words, as a change to it would be; another
    // as the controller reports it.
    if (const DisplayRow* row = FindDisplayRow(StateCode(state, -1)))
        m_StateText->SetTextFromId(row->text);
    else
        m_StateText->SetText(Wide(state));
}

void COperationControlDialog::MapStateText(const std::string& state)
{
    const int old = m_nLaserState;
    qx::shell::IDirectMarking* direct = m_Services.Shell().directMarking;
    if (direct && direct->IsMarking()) {
        // Direct marking is told while m_nLaserState still holds the old code, so it gets the new
        // text together with the state it came from.
        direct->OnLaserState(state, old);
        RearmStateReached();
    }
    m_nLaserState = StateCode(state, old);
    // Posts the first state on which a waiting sequence can go on or give up: ready, either error,
    // interlock open or key switch open. The flag then holds back further posts until it is
    // cleared, and it is set even when there is no target to post to.
    if (!m_bStatePosted) {
        switch (m_nLaserState) {
        case 3:
        case 17:
        case 15:
        case 12:
        case 1: {
            qx::ui::TargetId target = m_nStateReachedTarget;
            // A target set for the purpose comes first; 0 means none, and the main window gets the
            // message.
            if (!target)
                if (qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current())
                    target = main->GetTargetId();
            if (target)
                m_Services.messages.Post(target, qx::shell::WM_QX_LASER_STATE_REACHED, 0, 0);
            m_bStatePosted = true;
            break;
        }
        default:
            break;
        }
    }
    // Runs for each report, posted or not, so a command waiting for the laser can look at the
    // state again.
    m_Services.Commands().SignalLaserState();
}

void COperationControlDialog::UpdateStateDisplay()
{
    // Asked once and before the row is applied: it reads settings and laser properties, and both
    // START and STOP may need the answer.
    const bool pilot = IsPilotMarkingPossible();
    const bool ethernet = m_bEthernetStartAllowed;
    const DisplayRow* row = FindDisplayRow(m_nLaserState);
    if (!row) {
        m_StateText->SetTextFromId(kDisconnectedText);
        m_BtnStart->setEnabled(false);
        for (std::size_t i = 0; i < m_Lamp.size(); ++i)
            m_Lamp[i]->setVisible(kLampIds[i] == IDC_LAMP_DISCONNECTED);
        return;
    }
    m_StateText->SetTextFromId(row->text);
    switch (row->start) {
    case 'E':
        m_BtnStart->setEnabled(ethernet);
        break;
    case 'P':
        // Pilot marking alone does not open START, the Ethernet permission is needed as well. STOP
        // and service below do not look at that permission.
        m_BtnStart->setEnabled(pilot && ethernet);
        break;
    case 'd':
        m_BtnStart->setEnabled(false);
        break;
    default:
        break;
    }
    auto apply = [pilot](QWidget* button, char how) {
        if (how == 'e')
            button->setEnabled(true);
        else if (how == 'd')
            button->setEnabled(false);
        else if (how == 'P')
            button->setEnabled(pilot);
    };
    apply(m_BtnStop, row->stop);
    apply(m_BtnService, row->service);
    if (!row->keepAll) {
        for (std::size_t i = 0; i < m_Lamp.size(); ++i) {
            const int id = kLampIds[i];
            if (row->keepReady && id == IDC_LAMP_READY)
                continue;
            // Code 2 is the one state with two lamps: its row names the ready lamp and this adds
            // the start-up lamp, which lies above it.
            const bool shown = id == row->lamp || (row->code == 2 && id == IDC_LAMP_STARTUP);
            m_Lamp[i]->setVisible(shown);
        }
    }
    if (row->markingLamp >= 0)
        m_bMarkingLamp = row->markingLamp == 1;
}

bool COperationControlDialog::IsPilotMarkingPossible()
{
    auto* pilot = Item<QCheckBox>(IDC_CHECK_PILOT);
    // Reads the box and not the member, so a tick not yet applied counts already. OnLaserCheck and
    // OnPilotCheck depend on that.
    if (!pilot || !pilot->isChecked())
        return false;
    const ModelRules rules = ModelRules::Load();
    std::string board;
    // Unknown facts count in favour: an unreadable board is taken as the expected one and an
    // unreadable name ends with true. What refuses is a readable board that differs, or a readable
    // name in listB.
    if (!ReadLaserProperty(m_LaserCtrl, "Board", board))
        board = rules.pilotBoard;
    if (board != rules.pilotBoard)
        return false;
    std::string name;
    if (!ReadLaserProperty(m_LaserCtrl, "Name", name))
        return true;
    return !ModelRules::In(rules.listB, name);
}

void COperationControlDialog::UpdateLaserMaskControls()
{
    const ModelRules rules = ModelRules::Load();
    QWidget* laser = GetDlgItem(IDC_CHECK_LASER);
    QWidget* pilot = GetDlgItem(IDC_CHECK_PILOT);
    bool free = false;
    std::string board;
    if (!ReadLaserProperty(m_LaserCtrl, "Board", board))
        board = rules.pilotBoard;
    if (board == rules.pilotBoard) {
        std::string name;
        // Free means the boxes may be used in the present state: the board fits, and the name is
        // unreadable or not in listA. With another board the name is not asked for and free stays
        // false.
        free = !ReadLaserProperty(m_LaserCtrl, "Name", name) || !ModelRules::In(rules.listA, name);
    }
    if (free) {
        SetEnabled(pilot, true);
        SetEnabled(laser, true);
    }
    const bool keySwitch = m_nLaserState == kStateKeySwitch;
    // Past this return either the model is free or the key switch is open, so the code below has
    // to look only at the PilotLaser property.
    if (!free && !keySwitch) {
        SetShown(m_pBtnApplyMask, false);
        SetEnabled(pilot, false);
        SetEnabled(laser, false);
        return;
    }
    std::string value;
    if (!ReadLaserProperty(m_LaserCtrl, "PilotLaser", value))
        value = "no";
    // The controller may answer in German, in English or with a digit. A text in neither group
    // leaves the boxes as the free test set them.
    if (value == "ja" || value == "yes" || value == "1") {
        if (free || keySwitch) {
            SetEnabled(pilot, true);
            SetEnabled(laser, true);
        }
        std::string mask;
        int maskLaser = 0, maskPilot = 0;
        // The apply button appears when the controller's mask differs from the members. A
        // controller mask of "3" with members 1 and 0 shows it, "1" hides it; an unreadable mask
        // leaves it as it was.
        if (ReadLaserProperty(m_LaserCtrl, "LaserMask", mask) && DecodeMask(mask, maskLaser, maskPilot))
            SetShown(m_pBtnApplyMask, maskLaser != m_nLaserCheck || maskPilot != m_nPilotCheck);
    }
    // No pilot laser, which is also assumed when the property cannot be read: this takes back the
    // enabling done for a free model and returns the boxes to the controller's mask.
    if (value == "nein" || value == "no" || value == "0" || (!keySwitch && !free)) {
        SetEnabled(pilot, false);
        SetEnabled(laser, false);
        ReadLaserMask();
    }
}

void COperationControlDialog::ReadLaserMask()
{
    std::string mask;
    // An unreadable mask keeps members and boxes as they are. The apply button is hidden in both
    // cases, so callers that want it visible must show it afterwards.
    if (ReadLaserProperty(m_LaserCtrl, "LaserMask", mask) && DecodeMask(mask, m_nLaserCheck, m_nPilotCheck))
        UpdateControlsFromMembers();
    SetShown(m_pBtnApplyMask, false);
}

void COperationControlDialog::OnLaserPropertyChanged(const std::string& name, const std::string& value)
{
    std::string lower = name;
    // Folds ASCII letters by hand, so the result does not depend on the locale and other bytes
    // pass unchanged.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    // The order of the two tests matters: DecodeMask writes to the members, and a property of
    // another name with a value such as "1" must not reach it.
    if (lower != "lasermask" || !DecodeMask(value, m_nLaserCheck, m_nPilotCheck))
        return;
    SetShown(m_pBtnApplyMask, false);
    UpdateControlsFromMembers();
}

void COperationControlDialog::OnLaserCheck()
{
    auto* laser = Item<QCheckBox>(IDC_CHECK_LASER);
    auto* pilot = Item<QCheckBox>(IDC_CHECK_PILOT);
    if (!laser || !pilot)
        return;
    // Asked before the boxes are changed, because the answer depends on the pilot box.
    const bool possible = IsPilotMarkingPossible();
    // Two rules hold after a click: both boxes stay ticked only if pilot marking is possible, and
    // at least one is ticked. The box just clicked wins and the other gives way. Unticking the
    // laser while the pilot box is empty ticks the pilot box, so a mask of 0 cannot be chosen
    // here.
    if (laser->isChecked() && pilot->isChecked() && !possible)
        pilot->setChecked(false);
    if (!laser->isChecked() && !pilot->isChecked())
        pilot->setChecked(true);
    SetShown(m_pBtnApplyMask, true);
}

void COperationControlDialog::OnPilotCheck()
{
    auto* laser = Item<QCheckBox>(IDC_CHECK_LASER);
    auto* pilot = Item<QCheckBox>(IDC_CHECK_PILOT);
    if (!laser || !pilot)
        return;
    // The same two rules as in OnLaserCheck with the roles exchanged: here the laser box gives
    // way, or is ticked when both would be empty.
    const bool possible = IsPilotMarkingPossible();
    if (laser->isChecked() && pilot->isChecked() && !possible)
        laser->setChecked(false);
    if (!laser->isChecked() && !pilot->isChecked())
        laser->setChecked(true);
    SetShown(m_pBtnApplyMask, true);
}

void COperationControlDialog::OnApplyLaserMask()
{
    UpdateMembersFromControls();
    // Laser alone writes "1", pilot alone "2", both "3". Reading the mask back right after makes
    // the boxes show what the controller really has if it did not take the value, and hides the
    // apply button.
    WriteLaserProperty(m_LaserCtrl, "LaserMask", std::to_string((m_nPilotCheck ? 2 : 0) + (m_nLaserCheck ? 1 : 0)));
    ReadLaserMask();
    // The pilot box may have changed, and rows marked 'P' decide START and STOP by it.
    UpdateStateDisplay();
}

void COperationControlDialog::SwitchOffPilotLaser()
{
    std::string mask;
    int laser = 0, pilot = 0;
    // Writes nothing unless the controller's mask can be read and has the pilot bit. "2" and "3"
    // both become "1", so the laser is on afterwards even if it was off before.
    if (!ReadLaserProperty(m_LaserCtrl, "LaserMask", mask) || !DecodeMask(mask, laser, pilot) || !pilot)
        return;
    m_nLaserCheck = 1;
    m_nPilotCheck = 0;
    WriteLaserProperty(m_LaserCtrl, "LaserMask", "1");
    ReadLaserMask();
    UpdateStateDisplay();
}

// --- start, stop, job -------------------------------------------------------------------------------

std::string COperationControlDialog::FirstJobOfList(bool& made)
{
    // Tells an empty list from a failure: true with an empty name means the list was made but has
    // no first job, false means the list could not be made or read. Callers give up only on false.
    made = false;
    qx::shell::CActiveList list;
    try {
        if (!list.CreateDispatch(qx::dbclient::ListDriver::kProgId))
            return {};
        made = true;
        m_DatabaseCtrl.GetEntries("Job", list);
        std::string name;
        if (list.StepFirst())
            list.GetPropertyW("name", name);
        return name;
    } catch (const qx::DispatchException&) {
        made = false;
        return {};
    }
}

void COperationControlDialog::OnStart()
{
    const int mode = Mode();
    CDatabaseClient* client = &m_Services.database;
    std::string job;
    if (mode == 1)
        job = client ? client->GetActualJobName() : std::string();
    else
        ReadLaserProperty(m_LaserCtrl, "ActualJob", job);
    // With no current job the first of the list stands in. In mode 1 the name decides the kind of
    // order; in other modes it is not passed on, as the laser control starts what the controller
    // has selected.
    if (job.empty()) {
        bool made = false;
        job = FirstJobOfList(made);
        if (!made)
            return;
    }
    m_bMarkingTimeKnown = false;
    if (mode == 1) {
        if (client && client->GetOrderKind(job) == 1) {
            qx::shell::IDirectMarking* direct = m_Services.Shell().directMarking;
            // Start answers 0 for success. A missing direct-marking object is treated like a
            // failure with the general message, while a missing connection has a message of its
            // own.
            const int started = direct ? direct->Start() : 1;
            // A direct marking that cannot start says why instead of doing nothing.
            if (started == qx::shell::CDirectMarking::kNoConnection)
                UniMessageBoxId(kNotConnected, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            else if (started != 0)
                UniMessageBoxId(kNoDirectMarking, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            else
                m_bDirectStarted = true;
        } else {
            UniMessageBoxId(kNoDirectMarking, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        }
        return;
    }
    if (m_bEthernetStartAllowed) {
        try {
            // The pending flag and the time are set after the call has returned without an
            // exception, so a START that was not sent waits for no answer. OnControllerMessage and
            // OnStateChanged clear the flag.
            m_LaserCtrl.InvokeHelper(IActiveLaserControl::Start, {});
            m_bStartPending = true;
            m_startSentAt = std::chrono::steady_clock::now();
        } catch (const qx::DispatchException&) {
        }
        return;
    }
    // Reached in modes other than 1 without the Ethernet permission; the operator is told why
    // nothing starts.
    m_BtnStart->setEnabled(false);
    UniMessageBox(u"Starten des Lasers mit dem Quorvantix zur Zeit \naus Sicherheitsgründen nicht möglich !!!",
                  qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

void COperationControlDialog::OnControllerMessage(const std::string& message)
{
    // The controller answers a START within its reply time; a later message is no answer.
    constexpr auto kStartAnswerTime = std::chrono::seconds(5);
    // The steady clock is used, so a change of the system time cannot stretch or cut the 5
    // seconds. The flag is cleared by the first message accepted, so one START brings up at most
    // one box.
    if (!m_bStartPending || std::chrono::steady_clock::now() - m_startSentAt > kStartAnswerTime)
        return;
    m_bStartPending = false;
    // The message reads "time:  text"; the operator needs the text.
    const std::size_t split = message.find(":  ");
    // Splits at the first colon followed by two blanks and skips those 3 characters: "10:15:02:
    // Door open" gives "Door open", as the colons inside the time have no blanks after them.
    // Without the separator the whole message is shown.
    const std::string text = split == std::string::npos ? message : message.substr(split + 3);
    // Shown once the event's sender is done.
    QTimer::singleShot(0, this, [text] { UniMessageBox(Wide(text), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION); });
}

void COperationControlDialog::OnStop()
{
    qx::shell::IDirectMarking* direct = m_Services.Shell().directMarking;
    // A direct run is stopped by its own object in whatever mode it was started. In mode 1 the
    // laser control gets no stop command from here, even if there is no direct-marking object.
    if (Mode() == 1 || (direct && direct->IsMarking())) {
        if (direct)
            direct->Stop();
        return;
    }
    try {
        m_LaserCtrl.InvokeHelper(IActiveLaserControl::Stop, {});
    } catch (const qx::DispatchException&) {
    }
}

std::string COperationControlDialog::AbbreviateName(const std::string& name)
{
    // Count code points: a byte that does not continue a sequence starts one.
    std::size_t points = 0;
    // Counting characters instead of bytes keeps the cut from splitting a UTF-8 sequence. 19
    // characters come back unchanged; with 20 the loop meets the start of the 20th, cuts there and
    // adds "...", whatever the byte length.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            continue;
        if (points == kNameCut)
            return name.substr(0, i) + "...";
        ++points;
    }
    return name;
}

void COperationControlDialog::OnJobChanged(const std::string& reported, bool updateVariables)
{
    // A direct run selects its own template on the controller; that report must not replace the
    // job the operator sees. A refresh passes true and gets through.
    if (reported == kDirectTemplate && m_bDirectStarted && !updateVariables)
        return;
    if (!m_bShown)
        return;
    const int mode = Mode();
    CDatabaseClient* client = &m_Services.database;
    std::string job = reported;
    if (mode == 1) {
        // In mode 1 the reported name is dropped and the database decides. If it has no current
        // job, the first of the list becomes the current one and is stored, and the dirty flags
        // tell the other users of the data.
        job = client ? client->GetActualJobName() : std::string();
        if (job.empty()) {
            bool made = false;
            job = FirstJobOfList(made);
            if (!made)
                return;
            if (client)
                client->SetActualJobName(job);
            if (CDirtyFlagRegistry* registry = &m_Services.dirtyFlags)
                registry->MarkAll(0x08);
        }
        // Another job makes the stored marking time stale. This has to be compared before m_strJob
        // is overwritten below.
        if (job != m_strJob)
            m_strMarkingTimeText.clear();
    }
    std::string parameterSet, config, templ;
    if (mode == 1) {
        if (client) {
            parameterSet = client->GetActualJobParameterSet();
            config = client->GetActualJobConfig();
            templ = client->GetActualJobName();
        }
    } else {
        ReadLaserProperty(m_LaserCtrl, "ActualParameter", parameterSet);
        ReadLaserProperty(m_LaserCtrl, "ActualProductConf", config);
        ReadLaserProperty(m_LaserCtrl, "ActualTemplate", templ);
    }
    m_strJob = job;
    std::string line = AbbreviateName(job);
    // When job and template differ, both are shown, as in "Order7 (Plate)", each shortened by
    // itself. m_strJob then holds the template's full name, since that is the entry ShowJobPreview
    // draws.
    if (job != templ) {
        line += " (" + AbbreviateName(templ) + ")";
        m_strJob = templ;
    }
    // Compared while the field still shows the old text; a different job asks for a new fit of the
    // preview.
    if (GetValueText(IDC_JOB) != job)
        m_bFitPending = true;
    SetValueText(IDC_JOB, line);
    SetValueText(IDC_PARAMETER_SET, parameterSet);
    SetValueText(IDC_CONFIG, config);
    m_bMarkingLamp = false;
    QWidget* preview = m_MarkCtrl.GetWindow();
    // A note from the job before is taken away first, so it cannot stay over a drawing or an empty
    // view.
    qx::shell::internal::HidePreviewNote(preview);
    const auto clearView = [this] {
        try {
            m_MarkCtrl.InvokeHelper(IActiveMarkControl::ClearView, {});
        } catch (const qx::DispatchException&) {
        }
    };
    if (job.empty()) {
        clearView();
        return;
    }
    try {
        // Without a product configuration nothing can be drawn: the preview says why
        // instead of staying empty (or showing the job before).
        if (config.empty() || !m_MarkCtrl.SetPropertyW("Config", config)) {
            clearView();
            qx::shell::internal::ShowPreviewNote(preview, qx::shell::internal::MissingConfigNote(config));
            return;
        }
        // The configuration has to be set before the parameters. A single set is passed by its
        // name; an empty text or a list with commas goes through "TmpPSet" with the job's name
        // instead. If that is refused, nothing is drawn and the marking time stays as it was.
        if (!parameterSet.empty() && parameterSet.find(',') == std::string::npos) {
            m_MarkCtrl.SetPropertyW("Parameterset", parameterSet);
        } else if (!m_MarkCtrl.SetPropertyW("TmpPSet", job)) {
            return;
        }
    } catch (const qx::DispatchException&) {
        return;
    }
    ShowJobPreview(updateVariables);
    // If the preview is not visible yet, the flag stays set and paintEvent does the fitting.
    if (m_bFitPending && m_MarkCtrl.GetWindow() && m_MarkCtrl.GetWindow()->isVisible()) {
        m_MarkCtrl.Fit();
        m_bFitPending = false;
    }
    // In mode 1 a time already known is kept; in other modes a job change reads it again. The
    // field is blanked first, so the old time is not seen with the new job.
    if (!(m_bMarkingTimeKnown && mode == 1)) {
        SetValueText(IDC_MARKING_TIME, " ");
        UpdateMarkingTime();
    }
}

void COperationControlDialog::ShowJobPreview(bool updateVariables)
{
    // The direct-marking template is not drawn as a job; the preview keeps what it shows.
    if (m_strJob == kDirectTemplate)
        return;
    qx::shell::CActiveDbObject object;
    try {
        if (!object.CreateDispatch("Zentrivo.ActiveDbObject.1"))
            return;
    } catch (const qx::DispatchException&) {
        return;
    }
    try {
        CDatabaseClient* client = &m_Services.database;
        if (client && client->IsOnline()) {
            std::u16string position;
            if (m_MarkCtrl.CallBool(IActiveMarkControl::GetPosition, {Variant::Ref(&position)}) && !position.empty()) {
                const std::string text = CStringWToUtf8(position);
                int x = 0, y = 0;
                float r = 0, sx = 0, sy = 0;
                // The numbers are parsed just to check the text: all five fields must be there, as
                // in "x=10,y=20,r=0,sx=1,sy=1", before it is stored unchanged. A partial position
                // returns fewer than 5 and is not stored.
                if (std::sscanf(text.c_str(), "x=%d,y=%d,r=%f,sx=%f,sy=%f", &x, &y, &r, &sx, &sy) == 5)
                    client->SetJobPosition(m_strJob, text);
            }
        }
        // Begin and End bracket the drawing together with the fitting, so both belong to one
        // update of the view.
        m_MarkCtrl.Begin();
        m_MarkCtrl.DrawDbEntryW("Job", m_strJob, updateVariables);
        if (m_MarkCtrl.GetWindow() && m_MarkCtrl.GetWindow()->isVisible()) {
            m_MarkCtrl.Fit();
            m_bFitPending = false;
        }
        m_MarkCtrl.End();
    } catch (const qx::DispatchException&) {
    }
}

bool COperationControlDialog::ParseMarkingTimeMs(std::string_view value, long long& ms)
{
    double micro = 0;
    const char* begin = value.data();
    const char* end = value.data() + value.size();
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
    // A text of blanks or nothing is refused, and ms is not touched on any false return.
    if (begin == end)
        return false;
    // The whole text must be one finite number: "12x" stops before the end and fails. from_chars
    // expects a decimal point whatever the locale.
    const auto [ptr, ec] = std::from_chars(begin, end, micro);
    if (ec != std::errc() || ptr != end || !std::isfinite(micro))
        return false;
    // Divides by 1000 and rounds halves up: 1234567 gives 1234.567, plus 0.5, cut down to 1235;
    // 1499 gives 1 and 1500 gives 2.
    ms = static_cast<long long>(std::floor(micro / 1000.0 + 0.5));
    return true;
}

std::u16string COperationControlDialog::FormatMarkingTime(std::string_view value)
{
    long long ms = 0;
    // One blank stands for "no time". UpdateMarkingTime compares with exactly this text, so the
    // two must stay alike.
    if (!ParseMarkingTimeMs(value, ms) || ms < 0)
        return u" ";
    std::string text;
    if (ms < 1000) {
        text = std::to_string(ms) + " " + qx::appui::LoadText(9301);
    } else if (ms < 60000) {
        // Rounded to two decimals: 1235 ms becomes 123.5, then 124, then 1.24. The general format
        // drops trailing zeros, so 1500 ms shows as 1.5, with a point in each locale.
        const double seconds = std::floor(static_cast<double>(ms) / 10.0 + 0.5) / 100.0;
        char buffer[32];
        const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::general, 6);
        text = std::string(buffer, ec == std::errc() ? ptr : buffer) + " " + qx::appui::LoadText(9300);
    } else if (ms < 3600000) {
        // Whole minutes, with the rest rounded to seconds: 90500 ms gives 1 and (30500 + 500) /
        // 1000 = 31. The branch for hours does the same one unit higher: 5400000 ms gives 1 and
        // 30.
        text = std::to_string(ms / 60000) + " " + qx::appui::LoadText(9302) + "  " +
               std::to_string((ms % 60000 + 500) / 1000) + " " + qx::appui::LoadText(9300);
    } else {
        text = std::to_string(ms / 3600000) + " " + qx::appui::LoadText(9303) + "  " +
               std::to_string((ms % 3600000 + 30000) / 60000) + " " + qx::appui::LoadText(9302);
    }
    return Wide(text);
}

void COperationControlDialog::UpdateMarkingTime()
{
    const int mode = Mode();
    // In mode 1 the text is read once and then reused. A blank result is stored too, so a new read
    // needs m_strMarkingTimeText to be cleared, as OnStateChanged and OnJobChanged do.
    if (mode == 1 && !m_strMarkingTimeText.empty()) {
        SetValueText(IDC_MARKING_TIME, m_strMarkingTimeText);
        return;
    }
    std::string value;
    ReadLaserProperty(m_LaserCtrl, "MarkingTime", value);
    const std::string text = CStringWToUtf8(FormatMarkingTime(value));
    if (text != " ")
        m_bMarkingTimeKnown = true;
    if (mode == 1)
        m_strMarkingTimeText = text;
    SetValueText(IDC_MARKING_TIME, text);
}

int COperationControlDialog::GetMarkingTimeMs()
{
    std::string value;
    ReadLaserProperty(m_LaserCtrl, "MarkingTime", value);
    long long ms = 0;
    // 0 stands for a time that is missing or unreadable as well as for a real zero; callers cannot
    // tell them apart.
    if (!ParseMarkingTimeMs(value, ms))
        return 0;
    // Limited to the range of an int instead of wrapping: 3000000000 ms comes back as 2147483647.
    return static_cast<int>(std::clamp<long long>(ms, INT32_MIN, INT32_MAX));
}

void COperationControlDialog::GetActualTemplateName(std::string& name)
{
    // Emptied first, so a failed read does not leave the caller's old text looking like an answer.
    name.clear();
    if (Mode() == 1) {
        if (CDatabaseClient* client = &m_Services.database)
            name = client->GetActualJobName();
        return;
    }
    ReadLaserProperty(m_LaserCtrl, "ActualTemplate", name);
}

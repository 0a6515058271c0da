// The job panel: its window and controls, initialisation, showing, data exchange, keys,
// colours, the choice of side and the access rights. Job selection and the job-control
// program are in COperationJobSelection.cpp, preview and zoom in COperationJobPreview.cpp.
#include "app/shell/COperationJobDialog.h"
#include "app/shell/JobPosition.h"
#include "app/shell/JobVariableEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>

#include <charconv>
#include <cmath>

#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/IMainWindow.h"
#include "app/shell/ShellMessages.h"
#include "app/shell/ShellPanels.h"
#include "app/shell/internal/JobPanelBitmaps.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CBmpButton.h"
#include "app/ui/controls/CColorStatic.h"
#include "app/ui/controls/CFontCache.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CSKPEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/KeyboardExports.h"
#include "app/ui/controls/OwnerDraw.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "controls/markview/CMarkViewWidget.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/FieldExchange.h"
#include "uikit/QtText.h"
#include "uikit/ScaleLayout.h"
#include "server/lasercontrol/CActiveLaserControl.h"
#include "server/variablecontrol/CActiveVariableControl.h"

using qx::Variant;
using JpDlg = COperationJobDialog;

namespace {

// The program's text-buffer operation, when there is one.
void JpFocusText(const std::function<void(QWidget*)>& operation, QWidget* owner)
{
    // An empty std::function throws when it is called, so a shell without this text operation
    // makes the command do nothing.
    if (operation)
        operation(owner);
}

using qx::appui::DialogItem;
using qx::appui::MakeControl;

constexpr qx::appui::MakeControlFn kJpGroup = qx::appui::kGroupBox;
constexpr qx::appui::MakeControlFn kJpLabel = qx::appui::kStatic;
constexpr qx::appui::MakeControlFn kJpButton = qx::appui::kPushButton;

// Dialog 9600 (dialog units). The window layer's dialog units are those of the 8-point
// font, so the template's font is taken at that size: a bigger one would not fit them. The two previews, the banner and the hosted controls without
// windows are made in OnInitDialog.
constexpr DialogItem kJpItems[] = {
    // Job selection.
    {JpDlg::IDC_SELECT_FRAME, kJpGroup, 7, 3, 162, 68, JpDlg::IDC_SELECT_FRAME},
    {JpDlg::IDC_HIDDEN_JOB, qx::appui::kComboBox, 14, 15, 148, 14, 0},
    {JpDlg::IDC_JOB, MakeControl<CUnicodeComboboxEx>, 14, 15, 148, 14, 0},
    {JpDlg::IDC_JOB_LISTS, kJpButton, 14, 33, 72, 14, JpDlg::IDC_JOB_LISTS},
    {JpDlg::IDC_SEQUENCE_CONTROL, kJpButton, 90, 33, 72, 14, JpDlg::IDC_SEQUENCE_CONTROL},
    {JpDlg::IDC_JOB_SEQUENCES, kJpButton, 14, 51, 72, 14, JpDlg::IDC_JOB_SEQUENCES},
    {JpDlg::IDC_JOB_BATCHES, kJpButton, 90, 51, 72, 14, JpDlg::IDC_JOB_BATCHES},
    // Variables (all editors share one place).
    {JpDlg::IDC_VARIABLE_FRAME, kJpGroup, 7, 74, 162, 76, JpDlg::IDC_VARIABLE_FRAME},
    {JpDlg::IDC_VARIABLE, MakeControl<CUniComboBox>, 14, 86, 148, 14, 0},
    {JpDlg::IDC_VALUE_LABEL, kJpLabel, 14, 103, 148, 9, JpDlg::IDC_VALUE_LABEL},
    {JpDlg::IDC_NUMBER, MakeControl<CSKPEdit>, 14, 113, 76, 13, 0},
    {JpDlg::IDC_UNIT, MakeControl<CUniComboBox>, 94, 113, 68, 14, 0},
    {JpDlg::IDC_SERIAL, MakeControl<CSKPEdit>, 14, 113, 148, 13, 0},
    {JpDlg::IDC_PROMPT, MakeControl<CGraphEditCtrl>, 14, 113, 148, 13, 0},
    {JpDlg::IDC_LOGO, MakeControl<CUniComboBox>, 14, 113, 148, 14, 0},
    {JpDlg::IDC_RESET, kJpButton, 14, 131, 72, 14, JpDlg::IDC_RESET},
    {JpDlg::IDC_APPLY, kJpButton, 90, 131, 72, 14, JpDlg::IDC_APPLY},
    // Position.
    {JpDlg::IDC_POSITION_FRAME, kJpGroup, 7, 153, 162, 84, JpDlg::IDC_POSITION_FRAME},
    {JpDlg::IDC_X_LABEL, kJpLabel, 12, 167, 54, 9, JpDlg::IDC_X_LABEL},
    {JpDlg::IDC_X, MakeControl<CNumEdit>, 67, 165, 35, 13, 0},
    {JpDlg::IDC_X_UNIT, kJpLabel, 104, 167, 14, 9, JpDlg::IDC_X_UNIT},
    {JpDlg::IDC_Y_LABEL, kJpLabel, 12, 187, 54, 9, JpDlg::IDC_Y_LABEL},
    {JpDlg::IDC_Y, MakeControl<CNumEdit>, 67, 185, 35, 13, 0},
    {JpDlg::IDC_Y_UNIT, kJpLabel, 104, 187, 14, 9, JpDlg::IDC_Y_UNIT},
    {JpDlg::IDC_ROTATION_LABEL, kJpLabel, 12, 213, 54, 9, JpDlg::IDC_ROTATION_LABEL},
    {JpDlg::IDC_ROTATION, MakeControl<CNumEdit>, 67, 211, 35, 13, 0},
    {JpDlg::IDC_ROTATION_UNIT, kJpLabel, 104, 213, 14, 9, JpDlg::IDC_ROTATION_UNIT},
    {JpDlg::IDC_MOVE_FRAME, kJpGroup, 119, 160, 45, 38, 0},
    {JpDlg::IDC_UP, MakeControl<CBmpButton>, 134, 165, 14, 10, 0},
    {JpDlg::IDC_LEFT, MakeControl<CBmpButton>, 122, 174, 14, 10, 0},
    {JpDlg::IDC_RIGHT, MakeControl<CBmpButton>, 147, 174, 14, 10, 0},
    {JpDlg::IDC_DOWN, MakeControl<CBmpButton>, 134, 184, 14, 10, 0},
    {JpDlg::IDC_ROTATE_FRAME, kJpGroup, 119, 199, 45, 34, 0},
    {JpDlg::IDC_CCW, MakeControl<CBmpButton>, 122, 205, 18, 11, 0},
    {JpDlg::IDC_CW, MakeControl<CBmpButton>, 143, 205, 18, 11, 0},
    {JpDlg::IDC_CCW2, MakeControl<CBmpButton>, 122, 219, 18, 11, 0},
    {JpDlg::IDC_CW2, MakeControl<CBmpButton>, 143, 219, 18, 11, 0},
    // Preview and zoom.
    {JpDlg::IDC_PREVIEW_FRAME, kJpGroup, 174, 3, 166, 234, JpDlg::IDC_PREVIEW_FRAME},
    {JpDlg::IDC_ZOOM_BUTTON, kJpButton, 180, 217, 32, 14, JpDlg::IDC_ZOOM_BUTTON},
    {JpDlg::IDC_ZOOM, MakeControl<CNumEdit>, 215, 218, 34, 13, 0},
    {JpDlg::IDC_ZOOM_PERCENT, kJpLabel, 251, 220, 10, 9, JpDlg::IDC_ZOOM_PERCENT},
    {JpDlg::IDC_FIT, MakeControl<CBmpButton>, 274, 217, 18, 14, 0},
    {JpDlg::IDC_ZOOM_IN, MakeControl<CBmpButton>, 295, 217, 18, 14, 0},
    {JpDlg::IDC_ZOOM_OUT, MakeControl<CBmpButton>, 316, 217, 18, 14, 0},
};
// The template is 346 by 248 units, but its frames end at y = 237 (153 + 84 and 3 + 234). The
// strip below them stays free for the banner.
constexpr qx::appui::DialogTemplate kJpTemplate{0, 346, 248, kJpItems, "MS Shell Dlg", 8};

// Where the two previews lie (dialog units).
constexpr int kJpPreviewX = 180, kJpPreviewY = 14, kJpPreviewCx = 154, kJpPreviewCy = 199;
// In pixels, unlike the preview rectangle above: OnInitDialog uses it in setGeometry without
// converting it.
constexpr int kJpBannerHeight = 14;
constexpr const char* kJpLabelFontFace = "Arial Unicode MS";
// The width of 9154 from which the big label font is used (pixels).
constexpr int kJpBigLabelFrom = 80;
// Millimetres per inch. The offsets are kept in millimetres, and inches exist only in the texts of
// the X and Y fields.
constexpr double kJpInch = 25.4;
// The largest offset either way in millimetres. SetPositionRanges divides it by the unit factor
// before it reaches the fields.
constexpr float kJpMaxOffset = 500.0f;
constexpr unsigned kJpKeypadLimit = 0x40000000;
constexpr int kJpKeypadNumeric = 5;
constexpr int kJpKeypadText = 1;
// Controls localised from the catalogue (text id = control id).
constexpr int kJpLocalised[] = {9125, 9127, 9129, 9130, 9131, 9134, 9144, 9148, 9154, 9155,
                              9156, 9158, 9159, 4249, 9160, 9184, 9187, 9188, 9236};
// OnInitDialog hides these together. Several of them lie on the same spot at (14, 113), so showing
// them at once would stack them on each other.
constexpr int kJpVariableEditors[] = {JpDlg::IDC_VALUE_LABEL, JpDlg::IDC_NUMBER, JpDlg::IDC_SERIAL,
                                    JpDlg::IDC_PROMPT, JpDlg::IDC_LOGO, JpDlg::IDC_UNIT};

// The profile is read again on each call, so a unit changed elsewhere is picked up by the next
// caller. A missing entry counts as 0, which is millimetres; 1 is inches.
int JpProfileUnit()
{
    return GetAppProfile().GetProfileInt("Unit", "Unit", 0);
}

// "%.3f" of the value moved by a ten-thousandth away from zero (0 counts as positive), so
// that a value stored a hair below a thousandth shows rounded up.
std::string JpFormatPosition(double value)
{
    // For example 1.23445 becomes 1.23455 and shows as 1.235, where plain rounding would give
    // 1.234; -1.23445 shows as -1.235 in the same way. Zero becomes 0.0001 and still shows as
    // 0.000.
    return qx::FormatFixed(value + 0.0001 * (value < 0 ? -1.0 : 1.0), 3);
}

// A number in the C locale's form; false (value unchanged) for anything else.
template <class T>
bool JpParseNumber(const std::string& text, T& value)
{
    // std::from_chars skips no leading blanks, so the text is trimmed first.
    const std::string trimmed = qx::ui::ToUtf8(qx::ui::ToQString(text).trimmed());
    double parsed = 0;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // std::from_chars does not accept a plus sign, so "+2.5" is read from the 2 onwards.
    if (begin != end && *begin == '+')
        ++begin;
    // from_chars ignores the user's locale and stops at the first character it cannot use. The
    // whole text must be consumed: "12.5" passes, while "12,5" stops at the comma and "12mm" at
    // the m, and both are refused. Empty text fails too.
    const auto [ptr, ec] = std::from_chars(begin, end, parsed);
    if (ec != std::errc() || ptr != end || begin == end)
        return false;
    // Written only after every check has passed. DoDataExchange relies on this to keep the last
    // good number while a field holds half-typed text.
    value = static_cast<T>(parsed);
    return true;
}

}  // namespace

// Only the cheap part of the set-up happens here; hosted controls, connections and texts wait for
// OnInitDialog. The variable and position helpers receive the panel before CreateControls has
// filled in its control pointers, so their constructors must not use them.
COperationJobDialog::COperationJobDialog(const qx::shell::AppServices& services, QWidget* parent)
    : CUnicodeDialog(kJpTemplate, parent), m_Services(services), m_pVariables(std::make_unique<CJobVariableEditor>(*this)),
      m_pPosition(std::make_unique<CJobPosition>(*this))
{
    setObjectName(QString::number(kTemplateId));
    // With this flag the panel is a plain child inside its parent page and not a window of its
    // own.
    setWindowFlags(Qt::Widget);
    CFontCache* fonts = GetFontCache();
    m_pBannerFont = fonts->GetFont(kJpLabelFontFace, 18, 400);
    // The X and Y captions use one of these two sizes; GetPositionLabelFont chooses by the width
    // of the label.
    m_pSmallLabelFont = fonts->GetFont(kJpLabelFontFace, 17, 400);
    m_pLabelFont = fonts->GetFont(kJpLabelFontFace, 20, 400);
    // Set from the start. OnShowWindow clears it once the job selection has been refreshed.
    m_DirtyFlags.Set(0x04);
    // The pointers must be filled in before ConnectSignals, which connects to the controls through
    // them.
    CreateControls();
    ConnectSignals();
}

// Takes the panel apart from the outside in: first whatever holds pointers to it, then the event
// sinks, then the connections, and last the controls. It also runs for a panel that was never
// initialised, so each step has to cope with sinks that were never advised and controls that were
// never created.
COperationJobDialog::~COperationJobDialog()
{
    // The registry was given the address of a member, which dies with the panel.
    m_Services.dirtyFlags.Unregister(&m_DirtyFlags);
    if (CLaserStatus* status = &m_Services.laserStatus) {
        // The cache must not keep pointers into this panel.
        status->SetDatabaseControl(nullptr);
        status->SetLaserControl(nullptr);
    }
    // The sinks' handlers capture this panel, so they are cut off before the controls that raise
    // the events are released. An event arriving later would run on a half-destroyed panel.
    m_LaserSink.Unadvise();
    m_OnlineVariableSink.Unadvise();
    m_OfflineVariableSink.Unadvise();
    m_pOnlineConnection.Reset();
    m_pOfflineConnection.Reset();
    m_pSideConnectionRef.Reset();
    // The mark controls own preview windows that were created inside this panel, so they are
    // destroyed and not just released.
    m_OnlineMarkControl.Destroy();
    m_OfflineMarkControl.Destroy();
    m_OnlineVariableControl.ReleaseDispatch();
    m_OfflineVariableControl.ReleaseDispatch();
    m_VariableList.ReleaseDispatch();
    m_DatabaseControl.ReleaseDispatch();
    m_LaserControl.ReleaseDispatch();
}

// The template has already created its items; this looks them up by id and keeps typed pointers
// for the rest of the class. An item added to the template needs its line here only if the code
// uses it through a member.
void COperationJobDialog::CreateControls()
{
    // The banner is not in the template. It gets its place, colours and text in OnInitDialog, when
    // the panel's size is known.
    m_Banner = new CColorStatic(this);
    m_Banner->setObjectName(QString::number(IDC_BANNER));
    m_pValueLabel = GetDlgItem(IDC_VALUE_LABEL);
    m_NumberEdit = Item<CSKPEdit>(IDC_NUMBER);
    m_SerialEdit = Item<CSKPEdit>(IDC_SERIAL);
    m_PromptEdit = Item<CGraphEditCtrl>(IDC_PROMPT);
    m_HiddenJobCombo = Item<QComboBox>(IDC_HIDDEN_JOB);
    m_JobCombo = Item<CUnicodeComboboxEx>(IDC_JOB);
    m_UnitCombo = Item<CUniComboBox>(IDC_UNIT);
    m_VariableCombo = Item<CUniComboBox>(IDC_VARIABLE);
    m_LogoCombo = Item<CUniComboBox>(IDC_LOGO);
    m_RotationEdit = Item<CNumEdit>(IDC_ROTATION);
    m_XEdit = Item<CNumEdit>(IDC_X);
    m_YEdit = Item<CNumEdit>(IDC_Y);
    m_ZoomEdit = Item<CNumEdit>(IDC_ZOOM);
    m_ZoomInButton = Item<CBmpButton>(IDC_ZOOM_IN);
    m_ZoomOutButton = Item<CBmpButton>(IDC_ZOOM_OUT);
    m_FitButton = Item<CBmpButton>(IDC_FIT);
    m_BtnUp = Item<CBmpButton>(IDC_UP);
    m_BtnDown = Item<CBmpButton>(IDC_DOWN);
    m_BtnLeft = Item<CBmpButton>(IDC_LEFT);
    m_BtnRight = Item<CBmpButton>(IDC_RIGHT);
    m_BtnCw = Item<CBmpButton>(IDC_CW);
    m_BtnCcw = Item<CBmpButton>(IDC_CCW);
    m_BtnCw2 = Item<CBmpButton>(IDC_CW2);
    m_BtnCcw2 = Item<CBmpButton>(IDC_CCW2);
    // This box lies on exactly the same rectangle as the visible job box and would cover it or be
    // covered by it.
    m_HiddenJobCombo->hide();
    // Stays disabled until OnInitDialog finds that the job-control program exists.
    GetDlgItem(IDC_SEQUENCE_CONTROL)->setEnabled(false);
    for (int id : {IDC_NUMBER, IDC_SERIAL, IDC_X, IDC_Y, IDC_ROTATION, IDC_ZOOM})
        if (auto* edit = Item<QLineEdit>(id))
            edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The filter sees focus changes, Enter and the opening of the variable list for these
    // controls. GetDlgItem's result is used unchecked here, so an id in this list must also be in
    // the template.
    for (int id : {IDC_NUMBER, IDC_SERIAL, IDC_PROMPT, IDC_LOGO, IDC_UNIT, IDC_X, IDC_Y, IDC_ROTATION, IDC_ZOOM, IDC_VARIABLE})
        GetDlgItem(id)->installEventFilter(this);
}

// Routes the controls' signals to the panel, the variable editor and the position part. Button
// clicks do not come this way; they arrive in OnCommand.
void COperationJobDialog::ConnectSignals()
{
    // A user's choice in the job box reports a change and a confirmation; both run the
    // selection. The panel's own changes of the box report nothing.
    QObject::connect(m_JobCombo, &QComboBox::currentIndexChanged, this, [this] {
        // Picking a different job raises currentIndexChanged and then activated, so OnJobSelected
        // runs twice and must tolerate that. Picking the job already shown raises only activated.
        // m_nSelecting is not 0 while the panel itself changes the box.
        if (m_nSelecting == 0)
            OnJobSelected();
    });
    QObject::connect(m_JobCombo, &QComboBox::activated, this, [this] {
        if (m_nSelecting == 0)
            OnJobSelected();
    });
    // textChanged, unlike textEdited, also fires when the program sets the text. The zoom written
    // by DoDataExchange therefore passes through this handler as well.
    QObject::connect(m_ZoomEdit, &QLineEdit::textChanged, this, [this] { OnZoomTextChanged(); });
    // The variable editors.
    QObject::connect(m_VariableCombo, &QComboBox::activated, this, [this] { m_pVariables->ShowSelectedVariable(); });
    // From here on the handlers also run for texts and selections set by the program, unlike the
    // variable box above, whose activated signal comes only from the user.
    QObject::connect(m_NumberEdit, &QLineEdit::textChanged, this, [this] { m_pVariables->OnNumberChanged(); });
    QObject::connect(m_SerialEdit, &QLineEdit::textChanged, this, [this] { m_pVariables->OnSerialChanged(); });
    QObject::connect(m_LogoCombo, &QComboBox::currentIndexChanged, this, [this] { m_pVariables->OnLogoChanged(); });
    QObject::connect(m_UnitCombo, &QComboBox::currentIndexChanged, this, [this] { m_pVariables->OnUnitChanged(); });
    // The position fields' text check.
    for (CNumEdit* edit : {m_XEdit, m_YEdit, m_RotationEdit}) {
        // The id is captured by value, so one handler serves all three fields and still knows
        // which one changed.
        const int id = IdOf(edit);
        QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] { m_pPosition->OnPositionTextChanged(id); });
    }
}

// Lets a caller use the panel before it is first shown. Repeated calls cost nothing, because
// OnInitDialog returns at once after the first.
void COperationJobDialog::EnsureInitialised()
{
    OnInitDialog();  // runs its body once
}

// Does the one-time set-up in an order that matters: the hosted controls are created, then
// connected to their sides, and only then come the layout, the rights, the ranges and the keypads.
// Which side is shown is not decided here but in SelectSide.
bool COperationJobDialog::OnInitDialog()
{
    // The page may have asked for it before the first show.
    if (m_bInitialised)
        return true;
    // Set before the work starts, so that a call coming back in during the set-up returns at once
    // and nothing is created or registered twice.
    m_bInitialised = true;
    m_pBkBrush = std::make_unique<qx::ui::Brush>(qx::ui::Brush{qx::ui::BS_SOLID, kPageColour});
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);

    for (int id : kJpLocalised)
        SetDlgItemTextFromId(this, unsigned(id));
    if (m_PromptEdit)
        m_PromptEdit->SetEventMask(CRichEditCtrl::ENM_CHANGE);

    // Registers the address of a member; the destructor takes it out again.
    m_Services.dirtyFlags.Register(&m_DirtyFlags);

    // The banner along the bottom edge, inside the page: the page scales its children, and a
    // strip reaching a pixel below the page's edge reached further with every step up in size.
    const QRect client = rect();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 in the height. In a
    // panel 400 pixels high bottom() is 399, the strip starts at 385 and its 15 rows end at 399,
    // exactly on the panel's edge.
    m_Banner->setGeometry(QRect(client.left(), client.bottom() - kJpBannerHeight, client.width(), kJpBannerHeight + 1));
    m_Banner->SetTextColor(0x000000);
    m_Banner->SetBkColor(kBannerColour);
    if (m_pBannerFont)
        m_Banner->setFont(m_pBannerFont->GetQFont());
    if (CQxConfig* config = &m_Services.config)
        m_Banner->SetTextW(config->GetBanner());
    m_Banner->show();

    m_HiddenJobCombo->setMaxCount(100);

    // The hosted controls: laser control, list cursor, the two sides' mark and variable
    // controls.
    CDatabaseClient* dbClient = &m_Services.database;
    qx::shell::CreateHostedControl(m_LaserControl, qx::shell::CActiveLaserControl::kProgId);
    // The cast gives null if the control could not be created or is of another class. The panel
    // then goes on without job events.
    if (auto* laser = dynamic_cast<::CActiveLaserControl*>(m_LaserControl.GetDispatch().Get()))
        m_LaserSink.Advise(m_Services.messages, laser->GetEvents(), [this](qx::DispId id, const std::vector<Variant>& args) {
            // The first argument holds the job, so an event without arguments is dropped here and
            // args[0] is not touched.
            if (id == IActiveLaserControlEvents::JobChanged && !args.empty())
                OnJobChanged(CStringWToUtf8(args[0].GetBStr()));
        });
    qx::shell::CreateHostedControl(m_VariableList, qx::dbclient::ListDriver::kProgId);
    qx::shell::CreateHostedControl(m_OnlineVariableControl, qx::dbclient::VariableControlDriver::kProgId);
    qx::shell::CreateHostedControl(m_OfflineVariableControl, qx::dbclient::VariableControlDriver::kProgId);
    const struct {
        qx::dbclient::VariableControlDriver& control;
        qx::shell::ControlSink& sink;
    } variableSides[] = {{m_OnlineVariableControl, m_OnlineVariableSink}, {m_OfflineVariableControl, m_OfflineVariableSink}};
    // Both sides stay connected to their sinks for the panel's whole life, so events arrive from
    // the side that is not shown as well.
    for (const auto& side : variableSides)
        if (auto* variables = dynamic_cast<::CActiveVariableControl*>(side.control.GetDispatch().Get()))
            side.sink.Advise(m_Services.messages, variables->GetEvents(), [this](qx::DispId id, const std::vector<Variant>& args) {
                // An event without arguments is still passed on, with an empty text, unlike the
                // job event above.
                if (id == IActiveVariableControlEvents::VariableChanged)
                    m_pVariables->OnVariableChanged(args.empty() ? std::string() : CStringWToUtf8(args[0].GetBStr()));
            });
    // Both previews get this same rectangle and start hidden. SelectSide later shows exactly one
    // of them.
    const QRect preview = Dlu(kJpPreviewX, kJpPreviewY, kJpPreviewCx, kJpPreviewCy);
    const struct {
        qx::shell::CActiveMarkControl& control;
        int id;
    } marks[] = {{m_OnlineMarkControl, IDC_ONLINE_MARK}, {m_OfflineMarkControl, IDC_OFFLINE_MARK}};
    // A control that could not be created, or has no window, is skipped. ShowItem then finds no
    // item for its id and does nothing.
    for (const auto& mark : marks) {
        if (mark.control.Create(this))
            if (QWidget* window = mark.control.GetWindow()) {
                window->setObjectName(QString::number(mark.id));
                window->setGeometry(preview);
                window->hide();
            }
    }

    if (dbClient)
        m_DatabaseControl.AttachDispatch(dbClient->GetDatabaseControl());
    // The pointer is null whenever the control is not attached, so users can test the pointer
    // alone.
    m_pDatabaseControl = m_DatabaseControl.IsValid() ? &m_DatabaseControl : nullptr;
    if (CLaserStatus* status = &m_Services.laserStatus) {
        status->SetDatabaseControl(m_pDatabaseControl);
        status->SetLaserControl(&m_LaserControl);
    }

    // Each side on its connection control; the laser control only on the controller's.
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    // Gives one side's mark and variable controls its connection. A side without a valid
    // connection control is left unconnected, and its dispatch pointer stays as it was.
    auto connect = [](qx::shell::CActiveConnectionControl* connection, qx::DispatchPtr& dispatch,
                      qx::shell::CActiveMarkControl& mark, qx::dbclient::VariableControlDriver& variables,
                      qx::shell::CActiveLaserControl* laser) {
        if (!connection || !connection->IsValid())
            return;
        // A throw at any step skips the remaining steps for this side only: the other side is
        // still connected and the set-up goes on.
        try {
            dispatch = connection->FetchDispatch();
            if (laser)
                laser->SetConnection(dispatch);
            mark.SetConnection(dispatch);
            variables.SetConnection(dispatch);
            mark.SetOutput(true, false);
            mark.SetPropertyW("MaxZoom", "FitFirst");
        } catch (const qx::DispatchException&) {
        }
    };
    // Without a main window neither side is connected, but the panel still completes its set-up.
    if (main) {
        // The second connection control serves the online side and the first the offline side.
        // Swapping them would hand the laser control the wrong connection.
        connect(main->GetConnectionControl2(), m_pOnlineConnection, m_OnlineMarkControl, m_OnlineVariableControl,
                &m_LaserControl);
        connect(main->GetConnectionControl1(), m_pOfflineConnection, m_OfflineMarkControl, m_OfflineVariableControl,
                nullptr);
    }

    for (int id : kJpVariableEditors)
        ShowItem(id, false);

    // On-screen keypads.
    if (m_PromptEdit)
        m_PromptEdit->SetOnScreenKeypad(9328, 0, kJpKeypadText, kJpKeypadLimit);
    // The first argument is a text id and the second the id of another field or 0. Further down, X
    // names Y, Y names the rotation and the rotation names X, which makes a closed ring of the
    // three position fields.
    m_NumberEdit->SetOnScreenKeypad(9318u, 0, kJpKeypadNumeric, kJpKeypadLimit);
    m_SerialEdit->SetOnScreenKeypad(9327u, 0, kJpKeypadNumeric, kJpKeypadLimit);
    m_NumberEdit->setMaxLength(4);

    // These three run after the banner and the preview windows have been created, since the layout
    // can only take in children that already exist.
    CreateBitmaps();
    CreateLayout();
    ApplyAccessRights();

    // The combo box is handed the address of this member, so the list is filled first and must
    // live as long as the box uses it.
    m_JobImages.Create(qx::shell::LoadJobImages(kJobImagesBitmap), kJobImageWidth, 2, 0xFFFFFF);
    m_JobCombo->SetImageList(&m_JobImages);

    if (JobControlExists())
        EnableItem(IDC_SEQUENCE_CONTROL, true);

    // One full turn either way, in degrees. This range does not depend on the length unit, so
    // unlike the X and Y ranges it is set only once.
    m_RotationEdit->SetRange(-360.0f, 360.0f);
    m_RotationEdit->SetDecimals(3);
    m_RotationEdit->EnableRangeCheck(true);
    m_RotationEdit->SetOnScreenKeypad(unsigned(IDC_ROTATION_LABEL), IDC_X, kJpKeypadNumeric, kJpKeypadLimit);

    // The factor must be read before the ranges, which are divided by it.
    ReadUnitFactor();
    SetPositionRanges();
    for (CNumEdit* edit : {m_XEdit, m_YEdit}) {
        edit->SetDecimals(3);
        edit->EnableRangeCheck(true);
    }
    m_XEdit->SetOnScreenKeypad(unsigned(IDC_X_LABEL), IDC_Y, kJpKeypadNumeric, kJpKeypadLimit);
    m_YEdit->SetOnScreenKeypad(unsigned(IDC_Y_LABEL), IDC_ROTATION, kJpKeypadNumeric, kJpKeypadLimit);
    m_ZoomEdit->SetOnScreenKeypad(unsigned(IDC_ZOOM_BUTTON), 0, kJpKeypadNumeric, kJpKeypadLimit);

    // Comes after the keypads have been assigned to their fields; it only switches them on or off.
    EnableKeypads();
    ReadUnitFactor();
    SetComboDropHeight(this, IDC_JOB, 5);
    SetComboDropHeight(this, IDC_HIDDEN_JOB, 5);
    SetComboDropHeight(this, IDC_VARIABLE, 5);
    return true;
}

// Gives the zoom, fit, move and rotate buttons their pictures and a common look from one table. A
// new picture button needs a row here.
void COperationJobDialog::CreateBitmaps()
{
    // The buttons show only pictures; their names are for screen readers.
    const std::u16string zoomIn = qx::appui::LoadTextW(16144), zoomOut = qx::appui::LoadTextW(16145);
    // The names are views. Those of the two zoom buttons point into zoomIn and zoomOut, which
    // therefore have to outlive the table.
    const struct {
        CBmpButton* button;
        int bitmap;
        std::u16string_view name;
    } buttons[] = {{m_ZoomInButton, 9804, zoomIn},
                   {m_ZoomOutButton, 9805, zoomOut},
                   {m_FitButton, 9812, u"Einpassen"},
                   {m_BtnUp, 9616, u"Nach oben verschieben"},
                   {m_BtnDown, 9613, u"Nach unten verschieben"},
                   {m_BtnLeft, 9614, u"Nach links verschieben"},
                   {m_BtnRight, 9615, u"Nach rechts verschieben"},
                   {m_BtnCcw2, 9617, u"Gegen den Uhrzeigersinn drehen"},
                   {m_BtnCcw, 9618, u"Gegen den Uhrzeigersinn drehen"},
                   {m_BtnCw2, 9619, u"Im Uhrzeigersinn drehen"},
                   {m_BtnCw, 9620, u"Im Uhrzeigersinn drehen"}};
    // Has to precede the loop, where SetBitmap refers to the pictures by number.
    qx::shell::RegisterJobPanelBitmaps();
    for (const auto& b : buttons) {
        b.button->setAccessibleName(QString::fromStdU16String(std::u16string(b.name)));
        b.button->SetBitmap(b.bitmap);
        b.button->SetCaptionW(u"");
        // The page's own colour, so that no square shows around the picture on a button without a
        // raised border.
        b.button->SetBkColor(kPageColour);
        b.button->SetRaisedBorder(false);
        b.button->SetFitBitmap(true);
    }
    // The move and rotate buttons repeat while held.
    for (CBmpButton* button : {m_BtnUp, m_BtnDown, m_BtnLeft, m_BtnRight, m_BtnCw, m_BtnCcw, m_BtnCw2, m_BtnCcw2})
        button->SetAutoRepeat(true);
}

// Works from the panel's size at the moment of the call. A control created later would not be
// among the children that AddAll takes in.
void COperationJobDialog::CreateLayout()
{
    // Every child scales with the panel, as the production panel's do: with only some of
    // them scaled, the edits left their labels and frames behind and lay over other
    // controls once the page gave the panel more than its own size.
    m_LayoutFactory = new qx::ui::ScaleLayout(this, size(), size());
    m_LayoutFactory->AddAll();
    m_LayoutFactory->Recalc();
    m_HiddenJobCombo->update();
    m_VariableCombo->update();
}

// Reads the setting again on every show, so switching the on-screen keyboard on or off takes
// effect the next time the panel appears.
void COperationJobDialog::EnableKeypads()
{
    const bool on = qx::appui::IsSoftkeyEnabled(m_Services.uiHooks);
    if (m_PromptEdit)
        m_PromptEdit->EnableOnScreenKeypad(on);
    // The casts give the list a single element type, because CNumEdit pointers are mixed with
    // those of its base class here.
    for (CSKPEdit* edit : {m_NumberEdit, m_SerialEdit, static_cast<CSKPEdit*>(m_XEdit),
                           static_cast<CSKPEdit*>(m_YEdit), static_cast<CSKPEdit*>(m_RotationEdit),
                           static_cast<CSKPEdit*>(m_ZoomEdit)})
        edit->EnableOnScreenKeypad(on);
}

// Runs at set-up and again on every show, as the rights may have changed in between. OnShowWindow
// afterwards sets the list, sequence and batch buttons again, depending on whether there are jobs.
void COperationJobDialog::ApplyAccessRights()
{
    CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    for (int id : {IDC_HIDDEN_JOB, IDC_JOB, IDC_JOB_LISTS, IDC_JOB_SEQUENCES, IDC_JOB_BATCHES, IDC_SEQUENCE_CONTROL}) {
        // The job-control button stays disabled without its program.
        if (id == IDC_SEQUENCE_CONTROL && !JobControlExists()) {
            EnableItem(id, false);
            continue;
        }
        rights.EnableDlgItem(this, id);
    }
}

bool COperationJobDialog::IsOnline() const
{
    CDatabaseClient* client = &m_Services.database;
    return client && client->IsOnline();
}

// Points the panel at the side the database client currently uses. Returns true if a side is in
// place, whether just switched or unchanged, and false if the client has no connection; in that
// case the previous side's pointers and preview stay as they are.
bool COperationJobDialog::SelectSide()
{
    CDatabaseClient* client = &m_Services.database;
    const qx::DispatchPtr connection = client ? client->GetConnectionControl() : qx::DispatchPtr();
    // The connection's address tells whether the side has changed. If it is the same, nothing is
    // attached again and no flag is set.
    if (connection && connection.Get() == m_pSideConnection)
        return true;
    if (!connection)
        return false;
    // The client hands out a database control for its current side, so the old attachment is
    // replaced and the status cache gets the new pointer.
    m_DatabaseControl.AttachDispatch(client->GetDatabaseControl());
    m_pDatabaseControl = m_DatabaseControl.IsValid() ? &m_DatabaseControl : nullptr;
    if (CLaserStatus* status = &m_Services.laserStatus)
        status->SetDatabaseControl(m_pDatabaseControl);
    // Marks the job selection as out of date, since the list belonged to the other side.
    // OnShowWindow tests this bit before it refreshes the selection.
    m_DirtyFlags.Set(0x01);
    const bool online = client->IsOnline();
    // Code that works through these two pointers follows the side without asking for it.
    m_pVariableControl = online ? &m_OnlineVariableControl : &m_OfflineVariableControl;
    m_pMarkControl = online ? &m_OnlineMarkControl : &m_OfflineMarkControl;
    // The previews share one rectangle, so one is hidden whenever the other is shown.
    ShowItem(IDC_OFFLINE_MARK, !online);
    ShowItem(IDC_ONLINE_MARK, online);
    m_pSideConnection = connection.Get();
    // The counted reference keeps the connection alive. Without it the object could go away and a
    // new one appear at the same address, which the comparison above would take for the same side.
    m_pSideConnectionRef = connection;
    return true;
}

void COperationJobDialog::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    OnShowWindow(true);
}

void COperationJobDialog::hideEvent(QHideEvent* event)
{
    CUnicodeDialog::hideEvent(event);
    OnShowWindow(false);
}

// Brings everything up to date that may have changed while the panel was hidden: unit, side, job
// list, variables, rights and keypads. Hiding only resets the two flags set first.
void COperationJobDialog::OnShowWindow(bool show)
{
    m_bVisible = show;
    m_pVariables->m_bReloadVariables = show;
    if (!show)
        return;
    // The unit may have been changed in the settings meanwhile; the limits of X and Y depend on
    // it.
    ReadUnitFactor();
    SetPositionRanges();
    // The costly refresh of the job list runs only if one of these bits is set. SelectSide goes
    // first, so that the list is read from the current side.
    if (m_DirtyFlags.Test(0x02) || m_DirtyFlags.Test(0x01)) {
        SelectSide();
        RefreshJobSelection();
        if (m_DirtyFlags.Test(0x02) || m_DirtyFlags.Test(0x04))
            m_DirtyFlags.Clear(0x04);
    }
    ShowJob(m_strShownJob);
    if (CDatabaseClient* client = &m_Services.database; client && client->GetOrderKind(m_strShownJob) == 1) {
        ReshowVariables(false);
        ApplyVariable(false);
    }
    // Text 16186 is the inch label and 16185 the one for all other values of the setting.
    const QString unitText = qx::ui::ToQString(qx::appui::LoadTextW(JpProfileUnit() == 1 ? 16186u : 16185u));
    for (int id : {IDC_X_UNIT, IDC_Y_UNIT})
        if (auto* label = Item<QLabel>(id))
            label->setText(unitText);
    m_XEdit->SetDecimals(3);
    m_YEdit->SetDecimals(3);
    ApplyAccessRights();
    EnableKeypads();

    CAccessRights& rights = qx::appui::GetAccessRights(m_Services.uiHooks);
    // With an empty job box the sequence, batch and list buttons are all disabled, whatever the
    // rights say.
    const bool selectable = m_JobCombo->count() > 0 && rights.CanSelectJob();
    EnableItem(IDC_JOB_SEQUENCES, selectable);
    EnableItem(IDC_JOB_BATCHES, selectable);
    // EnableDlgItem sets the state of the box and also returns it. The list button needs both this
    // right and a job to select.
    const bool hiddenAllowed = rights.EnableDlgItem(this, IDC_HIDDEN_JOB);
    EnableItem(IDC_JOB_LISTS, selectable && hiddenAllowed);
}

// Millimetres per displayed unit: 25.4 for inches, 1 for millimetres.
void COperationJobDialog::ReadUnitFactor()
{
    m_fUnitFactor = JpProfileUnit() == 1 ? float(kJpInch) : 1.0f;
}

// The limits are in the displayed unit: ±500 in millimetres, or 500 / 25.4, about ±19.685, in
// inches. Call ReadUnitFactor first, or the limits belong to the old unit.
void COperationJobDialog::SetPositionRanges()
{
    m_XEdit->SetRange(-kJpMaxOffset / m_fUnitFactor, kJpMaxOffset / m_fUnitFactor);
    m_YEdit->SetRange(-kJpMaxOffset / m_fUnitFactor, kJpMaxOffset / m_fUnitFactor);
}

// Moves the values between the controls and the members, in the direction UpdateData asks for.
// Numbers that do not parse leave their member unchanged, and fields in use are partly left out,
// so that a refresh does not disturb what the user is typing.
void COperationJobDialog::DoDataExchange(qx::ui::FieldExchange& dx)
{
    ReadUnitFactor();
    const bool inches = JpProfileUnit() != 0;
    if (dx.IsSaving()) {
        std::u16string prompt;
        // If the text cannot be fetched, the last prompt value stays.
        if (m_PromptEdit && m_PromptEdit->GetTextW(prompt, false))
            m_pVariables->m_strPromptValue = CStringWToUtf8(prompt);
        m_pVariables->m_strSelectedVariable = m_VariableCombo->currentText().toStdString();
        m_pVariables->m_strLogoValue = m_LogoCombo->currentText().toStdString();
        m_pVariables->m_strSerialValue = m_SerialEdit->text().toStdString();
        JpParseNumber(m_RotationEdit->text().toStdString(), m_pPosition->m_fRotation);
        // In millimetres the text goes straight into the offset. A field being edited is not read
        // while m_bEventRefresh is set, as its text may be half typed.
        if (!inches) {
            if (!(m_pPosition->m_bEditingX && m_bEventRefresh))
                JpParseNumber(m_XEdit->text().toStdString(), m_pPosition->m_fOffsetX);
            if (!(m_pPosition->m_bEditingY && m_bEventRefresh))
                JpParseNumber(m_YEdit->text().toStdString(), m_pPosition->m_fOffsetY);
        } else {
            // Parsed into locals first, so that an unreadable text leaves the stored offset alone
            // and is not converted. An entry of 2 inches is stored as 50.8.
            float x = 0, y = 0;
            if (JpParseNumber(m_XEdit->text().toStdString(), x))
                m_pPosition->m_fOffsetX = float(x * kJpInch);
            if (JpParseNumber(m_YEdit->text().toStdString(), y))
                m_pPosition->m_fOffsetY = float(y * kJpInch);
        }
        // The zoom is taken over only when the field is not being typed in. The focus events and
        // the Enter handling switch this flag around their calls.
        if (m_bZoomIdle)
            JpParseNumber(m_ZoomEdit->text().toStdString(), m_dZoom);
        // Saving ends here; everything below writes the members into the controls.
        return;
    }
    // Setting the text again would replace what the user has just typed, so the prompt is skipped
    // if it has the focus during an event refresh. The serial field below follows the same rule.
    if (!(m_bEventRefresh && m_pFocusWnd == m_PromptEdit) && m_PromptEdit) {
        // Remembered before the text is set, so that a change notification raised by SetTextW
        // already finds the new value.
        m_pVariables->m_strShownPrompt = Utf8ToCStringW(m_pVariables->m_strPromptValue);
        m_PromptEdit->SetTextW(m_pVariables->m_strShownPrompt, false);
    }
    if (!(m_bEventRefresh && m_pFocusWnd == m_SerialEdit))
        m_SerialEdit->setText(QString::fromStdString(m_pVariables->m_strSerialValue));
    // The flag is set when the field gets the focus, so a refresh does not overwrite a rotation
    // that is being typed.
    if (!m_pPosition->m_bEditingRotation)
        m_RotationEdit->setText(QString::fromStdString(JpFormatPosition(m_pPosition->m_fRotation)));
    if (!inches) {
        m_XEdit->setText(QString::fromStdString(JpFormatPosition(m_pPosition->m_fOffsetX)));
        m_YEdit->setText(QString::fromStdString(JpFormatPosition(m_pPosition->m_fOffsetY)));
    } else {
        // The reverse of the conversion on saving: 50.8 is shown as 2.000. Three decimals in
        // inches are steps of 0.0254 mm, so reading the text back can change the stored offset
        // slightly.
        if (!(m_pPosition->m_bEditingX && m_bEventRefresh))
            m_XEdit->setText(QString::fromStdString(JpFormatPosition(m_pPosition->m_fOffsetX / kJpInch)));
        if (!(m_pPosition->m_bEditingY && m_bEventRefresh))
            m_YEdit->setText(QString::fromStdString(JpFormatPosition(m_pPosition->m_fOffsetY / kJpInch)));
    }
    if (m_bZoomIdle)
        m_ZoomEdit->setText(QString::fromStdString(qx::FormatG(m_dZoom)));
}

// Gives the panel and its labels the page's background. Other kinds of control keep the colours of
// the base class.
qx::ui::Brush COperationJobDialog::OnCtlColor(qx::ui::DeviceContext* dc, QWidget* control, unsigned kind)
{
    switch (kind) {
    case qx::appui::CTLCOLOR_DLG: {
        // Called for its effect on the device context; the brush it returns is not used.
        CUnicodeDialog::OnCtlColor(dc, control, kind);
        dc->SetBkColor(kPageColour);
        dc->FillSolidRect(qx::ui::Rect{0, 0, width(), height()}, kPageColour);
        // The background has just been filled, so an empty brush is returned and nothing paints
        // over it.
        return qx::ui::StockBrush(qx::ui::NULL_BRUSH);
    }
    case qx::appui::CTLCOLOR_STATIC:
        dc->SetTextColor(0x000000);
        dc->SetBkColor(kPageColour);
        // The brush member exists only after OnInitDialog; before that an equal one is made on the
        // spot.
        return m_pBkBrush ? *m_pBkBrush : qx::ui::Brush{qx::ui::BS_SOLID, kPageColour};
    default:
        return CUnicodeDialog::OnCtlColor(dc, control, kind);
    }
}

// Fits the font of the X and Y captions to their labels at each paint, because the layout may have
// changed the label widths.
void COperationJobDialog::OnPaint()
{
    if (!m_bVisible)
        return;
    // This system's stand-in face is wider than the original: the chosen font is made
    // smaller until the caption fits its label.
    const QFont chosen = GetPositionLabelFont();
    for (int id : {IDC_X_LABEL, IDC_Y_LABEL}) {
        auto* label = Item<QLabel>(id);
        if (!label)
            continue;
        // Each label starts again from the chosen font, so a caption that was shrunk grows back
        // when its label gets wider.
        QFont font = chosen;
        // Goes down one pixel at a time and stops at 8, even if the caption is still too wide. A
        // font without a pixel size reports -1 and is left as it is.
        while (font.pixelSize() > 8 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width())
            font.setPixelSize(font.pixelSize() - 1);
        // Setting a font causes another paint. Without this comparison each paint would request
        // the next one.
        if (label->font() != font)
            label->setFont(font);
    }
}

// The X label decides for both captions, so they start from the same size. If the cache gave no
// font, Qt's default font is used.
QFont COperationJobDialog::GetPositionLabelFont() const
{
    const QWidget* label = GetDlgItem(IDC_X_LABEL);
    CFont* font = label && label->width() >= kJpBigLabelFrom ? m_pLabelFont : m_pSmallLabelFont;
    return font ? font->GetQFont() : QFont();
}

// DoDataExchange compares this pointer with the prompt and serial editors. Qt updates
// focusWidget() before it sends FocusOut, so the same call is right for gaining and losing the
// focus.
void COperationJobDialog::TrackFocus()
{
    m_pFocusWnd = QApplication::focusWidget();
}

// The control id is kept as the object name in decimal. A name that is not a number gives 0, the
// same as no widget, so 0 must never be used as the id of a control that needs handling.
int COperationJobDialog::IdOf(const QWidget* widget) const
{
    return widget ? widget->objectName().toInt() : 0;
}

// Returns null if nothing has the focus or if the panel itself has it.
QWidget* COperationJobDialog::FocusedItem() const
{
    QWidget* focus = QApplication::focusWidget();
    // A combo box's line edit or a rich edit's viewport counts as its control.
    while (focus && focus != this && IdOf(focus) == 0)
        focus = focus->parentWidget();
    return focus == this ? nullptr : focus;
}

// Watches the editors without taking their events away: only an Enter that was handled is
// swallowed, and everything else goes on to the base class.
bool COperationJobDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    const int id = IdOf(widget);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The variable box asks about unapplied changes before its list opens.
        if (id == IDC_VARIABLE && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_pVariables->OnVariableDropDown();
        break;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F4 and Alt+Down open a combo box from the keyboard, so they need the same question as
        // the mouse click.
        if (id == IDC_VARIABLE && (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))))
            m_pVariables->OnVariableDropDown();
        // A handled Enter ends here, so that it does not also trigger the dialog's default action.
        // If the control has no use for it, the key continues normally.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && PreTranslateMessage(widget))
            return true;
        break;
    }
    case QEvent::FocusIn:
        switch (id) {
        case IDC_NUMBER:
        case IDC_SERIAL:
        case IDC_PROMPT:
        case IDC_LOGO:
        case IDC_UNIT:
            TrackFocus();
            break;
        case IDC_X:
            // From now on DoDataExchange treats the field as being edited.
            m_pPosition->m_bEditingX = true;
            break;
        case IDC_Y:
            m_pPosition->m_bEditingY = true;
            break;
        case IDC_ROTATION:
            m_pPosition->m_bEditingRotation = true;
            break;
        case IDC_ZOOM:
            m_bZoomIdle = false;
            // Stops DoDataExchange from reading or overwriting the zoom while it is being typed.
            break;
        default:
            break;
        }
        break;
    case QEvent::FocusOut:
        switch (id) {
        case IDC_NUMBER:
        case IDC_SERIAL:
        case IDC_PROMPT:
        case IDC_LOGO:
        case IDC_UNIT:
            TrackFocus();
            break;
        case IDC_X:
        case IDC_Y:
        case IDC_ROTATION:
            // The position part gets the id, as it has to finish the editing of that particular
            // field.
            m_pPosition->OnPositionFocusLost(id);
            break;
        case IDC_ZOOM:
            // A typed zoom is kept, not applied, until the button or Enter.
            m_bZoomIdle = true;
            // Has to follow the flag: with m_bZoomIdle false the exchange would skip the zoom and
            // the typed value would be lost.
            UpdateData(true);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return CUnicodeDialog::eventFilter(watched, event);
}

// Carries out Enter for the field that has the focus. True means the key was used up, false that
// the field has no action for it.
bool COperationJobDialog::PreTranslateMessage(QWidget* focus)
{
    switch (IdOf(focus)) {
    case IDC_NUMBER:
    case IDC_SERIAL:
    case IDC_PROMPT: {
        // Fetches the typed text first, because applying works on the members and not on the
        // controls.
        UpdateData(true);
        QWidget* apply = GetDlgItem(IDC_APPLY);
        // Enter obeys the state of the apply button: if the button is disabled, nothing is
        // applied.
        if (apply && apply->isEnabled())
            ApplyVariable(true);
        UpdateData(true);
        SetZoom(m_dZoom);
        m_bZoomIdle = false;
        return true;
    }
    case IDC_X:
    case IDC_Y:
    case IDC_ROTATION:
        ApplyPosition();
        return true;
    case IDC_ZOOM:
        // The exchange reads the zoom only while this is true, so it is raised for the call and
        // the new value can be applied next.
        m_bZoomIdle = true;
        UpdateData(true);
        SetZoom(m_dZoom);
        // The focus is still in the field, so it counts as being typed in again until FocusOut.
        m_bZoomIdle = false;
        return true;
    default:
        return false;
    }
}

// Does not call the base class, so confirming applies a position field that has the focus but
// never closes the panel.
void COperationJobDialog::OnOK()
{
    switch (IdOf(FocusedItem())) {
    case IDC_X:
    case IDC_Y:
    case IDC_ROTATION:
        ApplyPosition();
        break;
    default:
        break;
    }
}

// Empty on purpose of staying open: the panel is part of a page, and Esc must not close it.
void COperationJobDialog::OnCancel() {}

// Distributes the button and edit commands to the panel, the variable editor and the position
// part. True means handled; unknown ids go to the base class.
bool COperationJobDialog::OnCommand(int id)
{
    switch (id) {
    case IDC_JOB_LISTS:
        OnJobLists();
        return true;
    case IDC_JOB_SEQUENCES:
        OnJobSequences();
        return true;
    case IDC_JOB_BATCHES:
        OnJobBatches();
        return true;
    case IDC_SEQUENCE_CONTROL:
        OnSequenceControl();
        return true;
    case IDC_ZOOM_BUTTON:
        OnZoomButton();
        return true;
    case IDC_ZOOM_IN:
        OnZoomIn();
        return true;
    case IDC_ZOOM_OUT:
        OnZoomOut();
        return true;
    case IDC_FIT:
        OnFit();
        return true;
    // The frame has no action of its own; its command is taken here and does not reach the base
    // class.
    case IDC_MOVE_FRAME:
        return true;
    case IDC_APPLY:
        m_pVariables->OnApply();
        return true;
    case IDC_RESET:
        m_pVariables->OnReset();
        return true;
    case IDC_UP:
        m_pPosition->OnMoveUp();
        return true;
    case IDC_DOWN:
        m_pPosition->OnMoveDown();
        return true;
    case IDC_LEFT:
        m_pPosition->OnMoveLeft();
        return true;
    case IDC_RIGHT:
        m_pPosition->OnMoveRight();
        return true;
    // The two clockwise buttons share one handler, as do the two counter-clockwise ones below.
    case IDC_CW:
    case IDC_CW2:
        m_pPosition->OnRotateCw();
        return true;
    case IDC_CCW:
    case IDC_CCW2:
        m_pPosition->OnRotateCcw();
        return true;
    case qx::shell::ID_EDIT_COPY:
        JpFocusText(m_Services.Shell().copyFocusText, this);
        return true;
    case qx::shell::ID_EDIT_CUT:
        JpFocusText(m_Services.Shell().cutFocusText, this);
        return true;
    case qx::shell::ID_EDIT_PASTE:
        JpFocusText(m_Services.Shell().pasteFocusText, this);
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

bool COperationJobDialog::OnControlNotify(int id, int code)
{
    // The notification arrives because OnInitDialog set ENM_CHANGE in the prompt editor's event
    // mask. The other editors report changes through Qt signals.
    if (id == IDC_PROMPT && code == qx::appui::EN_CHANGE) {
        m_pVariables->OnPromptChanged();
        return true;
    }
    return CUnicodeDialog::OnControlNotify(id, code);
}

// An id without a control is ignored. SelectSide needs that, since a preview window exists only if
// its mark control could be created.
void COperationJobDialog::ShowItem(int id, bool show)
{
    if (QWidget* item = GetDlgItem(id))
        item->setVisible(show);
}

void COperationJobDialog::EnableItem(int id, bool enable)
{
    if (QWidget* item = GetDlgItem(id))
        item->setEnabled(enable);
}

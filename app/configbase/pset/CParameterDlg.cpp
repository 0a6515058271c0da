/*
 * Edits the levels of one parameter set, or of the several sets of a mixed job, in a modal dialog.
 * LoadParameterSet opens a set and its limits, FillLevelList lists its levels and selects one, and
 * ShowLevelValues brings that level into the controls and into m_work. Applying goes the other
 * way: ReadFields, then StoreParameterSet, which writes m_work both to the set object m_set and to
 * the local CParameterSet. The "ActualIndex" property decides which level such reads and writes
 * concern, so it has to be set first. The change flags steer the questions about unsaved edits and
 * the state of the buttons.
 */
#include "app/configbase/pset/CParameterDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/configbase/CApplyWarningDialog.h"
#include "app/configbase/pset/CNewParameterNameDlg.h"
#include "app/configbase/pset/internal/ParameterDlgControls.h"
#include "app/screen/DeviceColours.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/IMainWindow.h"
#include "app/ui/UiHooks.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/IFileManager.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/CQxConfig.h"
#include "core/persist/NumberText.h"
#include "core/persist/TextHelpers.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/WaitCursor.h"

using qx::pset::NumberOf;

namespace {

constexpr const char* kPSet = "PSet";
constexpr unsigned kNoDatabase = 16068, kNoJob = 16069, kClose = 16201, kAbort = 16080;
constexpr unsigned kSetChangedQuestion = 16204, kLevelChangedQuestion = 16205, kLevelCount = 16158;
constexpr unsigned kBrokenSet = 16067, kApplyQuestion = 16077, kProposal = 16137, kExists = 16047;
constexpr unsigned kSetWord = 16040, kWriteFailed = 16036, kOnlyLastLevel = 12300, kLevelUsed = 16140;
constexpr unsigned kDeleteQuestion = 16074, kDeleteFailed = 16075;
constexpr unsigned kMixedName = 16262;

// The controls that take the catalogue text of their own number when the dialog opens.
constexpr int kLocalised[] = {12273, 12274, 12264, 12272, 12275, 12100, 12105, 12106, 12107, 12170, 12140, 12156,
                              12141, 12157, 12284, 12142, 12143, 12108, 12144, 12285, 12162, 12164, 12163, 12138,
                              12155, 12145, 12146, 12147, 12148, 12286, 12160, 12181, 12294, 12153, 12154, 12287,
                              12288, 12149, 12150, 12158, 12159, 12151, 12152, 12171, 12172, 12139, 12166, 12289};

// The catalogue text with its one "%d" or "%s" replaced.
std::string FormatText(unsigned id, const std::string& value)
{
    std::string text = qx::appui::LoadText(id);
    // At most one mark is replaced, and "%d" is looked for before "%s". A text with neither comes
    // back unchanged; an empty value just removes the mark, as OnRemoveLevel uses it.
    for (const char* mark : {"%d", "%s"}) {
        const std::size_t at = text.find(mark);
        if (at != std::string::npos)
            return text.replace(at, 2, value);
    }
    return text;
}

int Ask(unsigned id)
{
    return UniMessageBoxId(id, qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION);
}

void Warn(unsigned id)
{
    UniMessageBoxId(id, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

// The cast cuts a fraction off toward zero instead of rounding it.
int ToInt(const std::string& text)
{
    return static_cast<int>(NumberOf(text));
}

// The set name of a combined level entry " Index n (name)": after the first '(' without the
// last character.
std::string SetNameOfEntry(const std::string& entry)
{
    // For " Index 3 (Steel)" the bracket is at 9 and the size is 16, so 5 characters from position
    // 10 give "Steel". Searching for the first bracket lets the set name contain brackets of its
    // own. The size test keeps the subtraction from wrapping when nothing follows the bracket.
    const std::size_t open = entry.find('(');
    if (open == std::string::npos || entry.size() < open + 2)
        return {};
    return entry.substr(open + 1, entry.size() - open - 2);
}

}  // namespace

// An empty name means the dialog works on the set of the current job. m_bOpenedWithName remembers
// this, because it later decides where the name comes from, whether storing needs an order, and
// whether the job is pointed at the stored set.
CParameterDlg::CParameterDlg(const qx::shell::AppServices& services, const std::string& name, QWidget* parent)
    : CUnicodeDialog(parent, true),
      m_Services(services),
      m_strName(name),
      m_bOpenedWithName(!name.empty()),
      m_list(qx::dbclient::ListDriver::kProgId),
      m_set(qx::dbclient::DbObjectDriver::kProgId)
{
    setObjectName(QStringLiteral("12600"));
    CreateItems(qx::pset::ParameterDlgItems());
    setFixedSize(DluX(qx::pset::kParameterDlgWidth), DluY(qx::pset::kParameterDlgHeight));
    m_pNameDlg = std::make_unique<CNewParameterNameDlg>(m_Services.uiHooks, nullptr, this);
    // Qt sends activated for a choice by the user, not for setCurrentIndex. Code that selects an
    // entry itself must therefore load the set or call OnLevelSelected on its own.
    if (auto* sets = Item<CUniComboBox>(IDC_SET_LIST))
        connect(sets, &QComboBox::activated, this, [this] { OnSetSelected(); });
    if (auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST))
        connect(levels, &QComboBox::activated, this, [this] { OnLevelSelected(); });
    ConnectFields();
}

CParameterDlg::~CParameterDlg() = default;

// Attaches a new driver to whatever control the database service has at the time of the call, so
// callers see the present state rather than the one at opening.
qx::dbclient::DatabaseControlDriver CParameterDlg::Control() const
{
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(m_Services.database.GetDatabaseControl());
    return control;
}

int CParameterDlg::Edit(const qx::shell::AppServices& services, const std::string& name, QWidget* parent)
{
    CParameterDlg dialog(services, name, parent);
    qx::shell::IMainWindow* main = qx::shell::IMainWindow::Current();
    if (main)
        main->SetActiveParameterDialog(&dialog);
    const int result = dialog.DoModal();
    // The dialog lives on this stack frame, so its pointer must not stay registered after the
    // return. The comparison leaves alone another dialog that was registered in the meantime.
    if (main && main->GetActiveParameterDialog() == &dialog)
        main->SetActiveParameterDialog(nullptr);
    return result;
}

// --- opening ----------------------------------------------------------------------------------------

bool CParameterDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // Every conversion from now on uses the unit setting (the unit texts follow when
    // the window is first shown).
    m_bInch = GetAppProfile().GetProfileInt("Unit", "Unit", 0) == 1;
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (const int id : kLocalised)
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    if (auto* comment = Item<CGraphEditCtrl>(IDC_COMMENT))
        connect(comment, &QTextEdit::textChanged, this, [this] {
            // Text set by ShowLevelValues or before the first show is no edit. The argument is
            // false because the comment belongs to the whole set: StoreParameterSet writes it to
            // each used level.
            if (!m_bFilling && m_bShown)
                SetModified(false);
        });

    // Only warns; the dialog opens even without a database or a job.
    CheckDatabaseAndJob();
    AttachDatabase();
    CDatabaseClient* client = Client();
    if (!m_bOpenedWithName && client) {
        if (auto* order = dynamic_cast<COrder*>(client->GetActualOrder())) {
            const char* setName = order->GetParameterName();
            m_strName = setName ? setName : "";
            // A prepared order without a single set name uses several sets. m_strName then holds a
            // catalogue text for display and is no database name, which is why OpenSetName has to
            // be used for access to the database.
            if (m_strName.empty() && order->IsPrepared()) {
                m_bMixed = true;
                m_strName = qx::appui::LoadText(kMixedName);
                if (const auto* names = order->GetParameterSetNames())
                    m_jobSets = *names;
            }
        }
    }
    // The order matters: the level list needs the level counts that LoadParameterSet reads.
    // FillLevelList normally shows a level already, but it returns early for a set with broken
    // counts, and ShowLevelValues then fills the controls nonetheless.
    FillSetList();
    if (m_bMixed)
        LoadParameterSet(m_jobSets.empty() ? std::string() : m_jobSets.front());
    else
        LoadParameterSet(m_strName);
    FillLevelList();
    ShowLevelValues();
    // Filling the controls is no edit, so the flags start clear. SetDefaultButton follows
    // EnableApply because it chooses among the enabled buttons; here that makes Cancel the
    // default.
    m_bSetChanged = m_bLevelChanged = m_bSelectionChanged = false;
    EnableApply(false);
    SetCancelText(kClose);
    SetDefaultButton();
    m_iLineWidthAtOpen = m_work.lineWidth;
    if (QWidget* erase = GetDlgItem(IDC_DELETE))
        erase->hide();
    ApplyAccessRights();
    return true;
}

void CParameterDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    if (m_bShown)
        return;
    // Runs at the first show only. The fields are read while m_bShown is still false, so
    // SetModified ignores anything this sets off.
    SetUnitTexts();
    ReadFields();
    m_bShown = true;
    WriteFields();
}

void CParameterDlg::CheckDatabaseAndJob()
{
    // Gives one warning at most: a missing connection takes precedence over a missing job, and the
    // job matters only when no set name was given.
    CDatabaseClient* client = Client();
    if (!client || !client->GetConnectionControl())
        Warn(kNoDatabase);
    else if (!m_bOpenedWithName && client->GetActualJobName().empty())
        Warn(kNoJob);
}

void CParameterDlg::AttachDatabase()
{
    CDatabaseClient* client = Client();
    if (!client || !client->GetDatabaseControl())
        return;
    client->OpenActualParameterSet();
    Control().GetEntries(kPSet, m_list);
}

// The database name of the set being edited. In a mixed job with sets A and B and a level of B on
// show, this is "B" while m_strName holds the display text. Before any set has been opened it
// falls back to m_strName.
std::string CParameterDlg::OpenSetName() const
{
    return m_bMixed && !m_strOpenSet.empty() ? m_strOpenSet : m_strName;
}

// Null when there is no client, no database, no such entry, or an entry of another type, so the
// result has to be tested before it is dereferenced.
CParameterSet* CParameterDlg::LocalSet(const std::string& name) const
{
    CDatabaseClient* client = Client();
    CPerDatabase* db = client ? client->GetDatabase() : nullptr;
    return db ? dynamic_cast<CParameterSet*>(db->GetEntry(kPSet, name.c_str())) : nullptr;
}

// An unanswered property reads as empty here, whereas the read helper in ShowLevelValues lets the
// caller keep the working value.
std::string CParameterDlg::ReadText(const char* property)
{
    std::string value;
    if (!m_set.GetPropertyW(property, value))
        value.clear();
    return value;
}

// Keeps the set object and the local set alike; a property written to one alone would let them
// drift apart. A null local set is allowed, and then only the set object is written.
void CParameterDlg::SetBoth(CParameterSet* local, const char* property, const std::string& value)
{
    m_set.SetPropertyW(property, value);
    if (local)
        local->SetAttribute(property, value.c_str());
}

// Opens the set and takes over its counts and ranges. If it cannot be opened, m_strOpenSet and
// these numbers keep their former values, but the laser kind, slider ranges and limits are still
// worked out again.
void CParameterDlg::LoadParameterSet(const std::string& name)
{
    qx::dbclient::DatabaseControlDriver control = Control();
    // An entry that cannot be read gives nullopt, which ReadLaserKind can tell from an entry whose
    // text is empty.
    auto laserText = [&](const char* entry) -> std::optional<std::string> {
        qx::dbclient::DbObjectDriver text(qx::dbclient::DbObjectDriver::kProgId);
        std::string value;
        if (control.IsValid() && control.GetEntryW("Laser", entry, text) && text.GetPropertyW("Text", value))
            return value;
        return std::nullopt;
    };
    const std::optional<std::string> type = laserText("TYPE");
    const std::optional<std::string> laserName = laserText("NAME");
    const std::optional<std::string> maxPulse = laserText("MAXIMUM_LASER_PULSE_WIDTH");
    m_strLaserName = laserName.value_or(std::string());

    std::optional<std::string> elementType;
    // From here on m_set stands for the opened set, and m_strOpenSet must change with it.
    if (control.IsValid() && !name.empty() && control.GetEntryW(kPSet, name, m_set)) {
        m_strOpenSet = name;
        elementType = ReadText("ElementType");
        std::string value;
        if (m_set.GetPropertyW("DefaultQueueswitch", value))
            m_dDefaultQSwitch = NumberOf(value);
        // A property the set does not answer leaves its target as it was.
        const auto readInt = [&](const char* property, int& target) {
            if (m_set.GetPropertyW(property, value))
                target = ToInt(value);
        };
        readInt("MinLaserFrequency", m_iMinFrequency);
        readInt("MaxLaserFrequency", m_iMaxFrequency);
        readInt("DefaultLaserFrequency", m_iDefaultFrequency);
        readInt("MinLaserPulseWidth", m_iMinPulseWidth);
        readInt("MaxLaserPulseWidth", m_iMaxPulseWidth);
        readInt("PulseWidth", m_work.pulseWidth);
        readInt("MaxIndex", m_iMaxIndex);
        readInt("MaxUsedIndex", m_iMaxUsedIndex);
    }
    m_kind = qx::pset::ReadLaserKind(type, laserName, maxPulse, elementType, m_kind);
    // The upper end is raised to the lower one if need be: a minimum of 100 with a maximum of 50
    // gives the range 100 to 100 rather than a reversed one.
    if (auto* slider = Item<QSlider>(IDC_FREQUENCY_SLIDER))
        slider->setRange(m_iMinFrequency, std::max(m_iMinFrequency, m_iMaxFrequency));
    if (auto* slider = Item<QSlider>(IDC_PULSE_WIDTH_SLIDER))
        slider->setRange(m_iMinPulseWidth, std::max(m_iMinPulseWidth, m_iMaxPulseWidth));
    ReadLimits();
    RenewOnDelayRange();
}

void CParameterDlg::ReadLimits()
{
    const CQxConfig* config = &m_Services.config;
    // These values go on to MakeLimits unchanged when the default head has no name, no entry or no
    // "HeadName".
    long long maxJump = -1, maxMark = -1;
    qx::dbclient::DatabaseControlDriver control = Control();
    // The lookup takes two steps: the default head names an entry of "Heads", and the "HeadName"
    // in that entry is the key for the speeds in the configuration.
    const std::string head = CDatabaseClient::GetDefaultHeadName();
    qx::dbclient::DbObjectDriver heads(qx::dbclient::DbObjectDriver::kProgId);
    std::string headName;
    if (control.IsValid() && !head.empty() && control.GetEntryW("Heads", head, heads) &&
        heads.GetPropertyW("HeadName", headName)) {
        maxJump = config->GetMaxJumpSpeed(headName);
        maxMark = config->GetMaxMarkingSpeed(headName);
    }
    m_limits = qx::pset::MakeLimits(config->GetMinLineWidth(), config->GetMinVectorLength(),
                                    config->GetMaxVectorLength(), maxJump, maxMark);
}

// --- the buttons' states ---------------------------------------------------------------------------

void CParameterDlg::SetCancelText(unsigned id)
{
    // Changes the wording alone; OnCancel does the same under either text.
    if (QWidget* cancel = GetDlgItem(IDC_CANCEL))
        qx::appui::SetWindowTextW(*cancel, qx::appui::LoadTextW(id));
}

void CParameterDlg::EnableApply(bool on)
{
    for (const int id : {IDC_OK, IDC_APPLY})
        if (QWidget* button = GetDlgItem(id))
            button->setEnabled(on);
}

void CParameterDlg::SetDefaultButton()
{
    // The first enabled button in the order OK, Apply, Cancel becomes the default. With Apply off
    // both OK and Apply are skipped and Cancel is chosen, so this has to run after the buttons
    // have been enabled or disabled. If none is enabled, the id still falls back to Cancel.
    int chosen = 0;
    for (const int id : {IDC_OK, IDC_APPLY, IDC_CANCEL}) {
        auto* button = Item<QPushButton>(id);
        const bool first = button && button->isEnabled() && chosen == 0;
        if (first)
            chosen = id;
        if (button) {
            // The look of the default button; Enter is routed by the dialog's default id.
            button->setDefault(first);
        }
    }
    SetDefId(chosen ? chosen : IDC_CANCEL);
}

// Records an edit by the user; before the first show it does nothing. With levelChanged false just
// the set counts as changed, and an earlier level change stays recorded. Cancel is enabled again
// because OnNewSet may have switched it off.
void CParameterDlg::SetModified(bool levelChanged)
{
    if (!m_bShown)
        return;
    if (QWidget* cancel = GetDlgItem(IDC_CANCEL))
        cancel->setEnabled(true);
    EnableApply(true);
    m_bSetChanged = true;
    if (levelChanged)
        m_bLevelChanged = true;
    SetCancelText(kAbort);
    SetDefaultButton();
}

// --- showing and writing a level --------------------------------------------------------------------

void CParameterDlg::ShowLevelValues()
{
    // What the set object cannot answer keeps its working value.
    WriteFields();
    // While this is set, the handler of the comment box does not take the refilling for an edit.
    m_bFilling = true;
    std::string text;
    // Both helpers share the variable text, so a value has to be used before the next read. A
    // failed read leaves the control and m_work alone.
    const auto read = [&](const char* property) { return m_set.GetPropertyW(property, text); };
    const auto show = [&](int id, const char* property) {
        if (read(property))
            SetText(id, text);
    };
    if (read("vMark"))
        m_work.vMark = ToInt(text);
    if (read("vJump"))
        m_work.vJump = ToInt(text);
    SetText(IDC_MARK_SPEED, qx::pset::SpeedText(m_work.vMark, m_bInch));
    SetText(IDC_JUMP_SPEED, qx::pset::SpeedText(m_work.vJump, m_bInch));
    // These texts go straight to the controls and reach m_work only through the ReadFields at the
    // end.
    show(IDC_JUMP_DELAY, "JumpDelay");
    show(IDC_MARK_DELAY, "MarkDelay");
    show(IDC_STROKE_DELAY, "StrokeDelay");
    show(IDC_ON_DELAY, "LaserOnDelay");
    show(IDC_OFF_DELAY, "LaserOffDelay");
    show(IDC_INTENSITY, "MarkingIntensity");
    if (read("LineWidth"))
        m_work.lineWidth = ToInt(text);
    // Five decimals apply only if the line width field cannot be found; the same number serves the
    // vector lengths below.
    int decimals = 5;
    if (auto* edit = Item<CNumEdit>(IDC_LINE_WIDTH))
        decimals = edit->GetDecimals();
    SetText(IDC_LINE_WIDTH, qx::pset::LineWidthText(m_work.lineWidth, m_bInch, decimals));
    if (read("LineOverlap"))
        m_work.overlap = qx::pset::OverlapFromStored(ToInt(text));
    SetText(IDC_OVERLAP, qx::pset::OverlapText(m_work.overlap));
    // Negative numbers are raised to 0 before the cast, since -3 would otherwise become a huge
    // unsigned length.
    if (read("MinVector"))
        m_work.minVector = static_cast<unsigned>(std::max(0, ToInt(text)));
    if (read("MaxVector"))
        m_work.maxVector = static_cast<unsigned>(std::max(0, ToInt(text)));
    SetText(IDC_MIN_VECTOR, qx::pset::VectorText(m_work.minVector, m_bInch, decimals));
    SetText(IDC_MAX_VECTOR, qx::pset::VectorText(m_work.maxVector, m_bInch, decimals));
    if (auto* comment = Item<CGraphEditCtrl>(IDC_COMMENT)) {
        comment->selectAll();
        comment->clear();
        comment->SetTextUtf8(ReadText("Comment"), false);
    }
    if (m_kind.qSwitched) {
        show(IDC_FPS, "FPSCorrection");
        if (read("GreyScale"))
            m_work.grey = qx::pset::GreyFromStored(text);
        SetText(IDC_GREY, qx::pset::GreyText(m_work.grey));
        // Anything other than "c", an unanswered property included, counts as 'q'. In mode 'c' the
        // frequency and "Queueswitch" are not read, so their fields keep what WriteFields put
        // there.
        if (ReadText("OperatingMode") == "c") {
            m_work.mode = 'c';
        } else {
            m_work.mode = 'q';
            show(IDC_FREQUENCY, "LaserFrequency");
            show(IDC_QSWITCH, "Queueswitch");
        }
    } else {
        show(IDC_FREQUENCY, "LaserFrequency");
    }
    if (m_kind.pulseWidth)
        show(IDC_PULSE_WIDTH, "PulseWidth");
    else
        m_work.pulseWidth = 0;
    if (auto* cw = Item<QCheckBox>(IDC_CW))
        cw->setChecked(m_work.mode == 'c');
    m_bFilling = false;
    // Called directly because setChecked signals nothing when the box already has that state.
    OnCwChanged(m_work.mode == 'c');

    m_bLevelChanged = false;
    // A freshly shown level has no edits of its own, but Apply stays on while the set has unsaved
    // changes or another set was picked, as that choice alone can be applied.
    EnableApply(m_bSetChanged || m_bSelectionChanged);
    SetDefaultButton();
    SetCancelText(kClose);
    UpdateLaserTypeControls();
    // Reading brings the texts shown directly into m_work; writing then shows all fields from that
    // one source.
    ReadFields();
    WriteFields();
}

// Writes m_work to the level that "ActualIndex" selects, so the caller must have set that on both
// sides, as the loop in StoreParameterSet does. Without a local set neither side is written.
void CParameterDlg::WriteLevelValues()
{
    CParameterSet* local = LocalSet(OpenSetName());
    if (!local)
        return;
    using qx::FormatInt;
    SetBoth(local, "vMark", FormatInt(m_work.vMark));
    SetBoth(local, "vJump", FormatInt(m_work.vJump));
    SetBoth(local, "JumpDelay", FormatInt(m_work.jumpDelay));
    SetBoth(local, "MarkDelay", FormatInt(m_work.markDelay));
    SetBoth(local, "StrokeDelay", FormatInt(m_work.strokeDelay));
    SetBoth(local, "LaserOffDelay", FormatInt(m_work.laserOffDelay));
    SetBoth(local, "MarkingIntensity", qx::FormatG(m_work.intensity));
    SetBoth(local, "OperatingMode", std::string(1, m_work.mode));
    if (m_kind.qSwitched) {
        // In mode 'c' the stored frequency and "Queueswitch" are left untouched, so they are still
        // there when the mode is changed back.
        if (m_work.mode != 'c') {
            SetBoth(local, "LaserFrequency", FormatInt(m_work.frequency));
            SetBoth(local, "Queueswitch", qx::FormatG(m_work.qSwitch));
        }
        SetBoth(local, "FPSCorrection", qx::FormatFixed(m_work.fps, 2));
        SetBoth(local, "GreyScale", qx::pset::GreyToStored(m_work.grey));
    } else {
        SetBoth(local, "LaserFrequency", FormatInt(m_work.frequency));
    }
    // A value the local set refuses comes back from the set object and gets the focus.
    const auto writeChecked = [&](const char* property, int value, int field, int& target) {
        const std::string text = FormatInt(value);
        m_set.SetPropertyW(property, text);
        if (local->SetAttribute(property, text.c_str()))
            return;
        // The target is the member of m_work itself, so the corrected number is in place before
        // WriteFields shows the fields again.
        target = ToInt(ReadText(property));
        SetText(field, FormatInt(target));
        SelectFieldText(field);
    };
    if (m_kind.pulseWidth)
        writeChecked("PulseWidth", m_work.pulseWidth, IDC_PULSE_WIDTH, m_work.pulseWidth);
    writeChecked("LaserOnDelay", m_work.laserOnDelay, IDC_ON_DELAY, m_work.laserOnDelay);
    SetBoth(local, "LineWidth", FormatInt(m_work.lineWidth));
    SetBoth(local, "LineOverlap", FormatInt(qx::pset::OverlapToStored(m_work.overlap)));
    SetBoth(local, "MinVector", FormatInt(m_work.minVector));
    SetBoth(local, "MaxVector", FormatInt(m_work.maxVector));
    m_bLevelChanged = false;
    WriteFields();
}

// Stores the set under its existing name; it does nothing for a name the database does not hold.
// The set object and the local set are brought up to date level by level, then the database, the
// file manager and the job are told.
void CParameterDlg::StoreParameterSet()
{
    CDatabaseClient* client = Client();
    CPerDatabase* db = client ? client->GetDatabase() : nullptr;
    const std::string name = OpenSetName();
    if (!db || name.empty() || !db->GetEntry(kPSet, name.c_str()))
        return;
    CParameterSet* local = LocalSet(name);
    std::unique_ptr<CParameterSet> replacement;
    // The name exists but its entry is no CParameterSet, so a new one is built to be inserted
    // below.
    if (!local) {
        replacement = std::make_unique<CParameterSet>(db);
        local = replacement.get();
    }
    // Work on a job's set needs a current order; without one nothing is written.
    if (!m_bOpenedWithName && !client->GetActualOrder()) {
        Warn(kWriteFailed);
        return;
    }
    std::string comment;
    if (auto* edit = Item<CGraphEditCtrl>(IDC_COMMENT))
        edit->GetTextUtf8(comment, false);
    // Selecting each level in turn puts the same comment everywhere, but the working values go to
    // the shown level alone. With 3 used levels and level 2 on show, the comment is written three
    // times and m_work once.
    for (int level = 1; level <= m_iMaxUsedIndex; ++level) {
        SetBoth(local, "ActualIndex", qx::FormatInt(level));
        SetBoth(local, "Comment", comment);
        if (level == m_iLevel)
            WriteLevelValues();
    }
    // Later reads of the set object concern the shown level again.
    SetBoth(local, "ActualIndex", qx::FormatInt(m_iLevel));
    Control().InsertDbObjectW(m_set, kPSet, name);
    // The database takes ownership only when the insertion succeeds. Otherwise the unique_ptr
    // keeps the new set and destroys it at the end of the function.
    if (replacement && db->InsertEntry(replacement.get(), kPSet, name.c_str()))
        replacement.release();
    if (qx::IFileManager* files = client->GetFileManager())
        files->OnObjectChanged(kPSet, name);
    // A mixed job gets an empty name instead of being tied to one of its sets; OnInitDialog
    // recognises a mixed job by just that.
    if (!m_bOpenedWithName)
        client->SetJobParameterSet(client->GetActualJobName(), m_bMixed ? std::string() : name);
    WriteFields();
    m_bSetChanged = m_bLevelChanged = false;
}

// --- the buttons -----------------------------------------------------------------------------------------

void CParameterDlg::OnApply()
{
    CDatabaseClient* client = Client();
    if (client && client->IsOnline()) {
        CLaserStatus* status = &m_Services.laserStatus;
        std::string job;
        if (status->GetActualJob(job)) {
            const std::string jobSet = client->GetJobParameterSet(job);
            // Opened by name, the dialog concerns the laser's job only if that job uses this set.
            // Opened for a job, it also does so when both are the same job.
            const bool concerns = m_bOpenedWithName ? m_strName == jobSet
                                                    : (client->GetActualJobName() == job || m_strName == jobSet);
            if (concerns && status->IsMarkingActive()) {
                CApplyWarningDialog warning(this);
                if (warning.DoModal() != qx::ui::IDOK) {
                    // A declined warning stores nothing. The cleared flag makes OnNewSet stop and
                    // lets a later Cancel report IDCANCEL.
                    m_bApplied = false;
                    return;
                }
                // Marking is stopped before any value is stored, so the set does not change under
                // the running job.
                status->StopLaser();
            }
        }
    }
    // Cleared first, so that the test below tells about this reading of the fields alone; with a
    // refused value nothing is stored.
    m_bInvalid = false;
    ReadFields();
    if (!m_bInvalid) {
        qx::ui::WaitCursor wait;
        StoreParameterSet();
        EnableApply(false);
        m_bSetChanged = m_bSelectionChanged = false;
        SetCancelText(kClose);
        if (QWidget* cancel = GetDlgItem(IDC_CANCEL))
            cancel->setEnabled(true);
        SetDefaultButton();
        // Runs after the storing, so the check meets the new values; the hook may be unset.
        if (const auto& recheck = m_Services.uiHooks.recheckComponents)
            recheck();
        if (client && client->GetFileManager())
            client->GetFileManager()->AutoSave(false);
    }
    UpdateDeleteButton();
    m_bApplied = true;
}

void CParameterDlg::OnOK()
{
    OnApply();
    // With a refused value the dialog stays open for the user to correct it.
    if (!m_bInvalid)
        EndDialog(m_bApplied ? qx::ui::IDOK : qx::ui::IDCANCEL);
}

void CParameterDlg::OnCancel()
{
    // Cancel after an earlier Apply still returns IDOK, because the caller has to learn that the
    // stored set changed.
    EndDialog(m_bApplied ? qx::ui::IDOK : qx::ui::IDCANCEL);
}

bool CParameterDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_OK:
        OnOK();
        return true;
    case IDC_CANCEL:
        OnCancel();
        return true;
    case IDC_APPLY:
        OnApply();
        return true;
    case IDC_NEW:
        OnNewSet();
        return true;
    case IDC_DELETE:
        OnDeleteSet();
        return true;
    case IDC_ADD_LEVEL:
        OnAddLevel();
        return true;
    case IDC_REMOVE_LEVEL:
        OnRemoveLevel();
        return true;
    case IDC_PRINT:
        OnPrint();
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

// --- the set list ----------------------------------------------------------------------------------------

void CParameterDlg::FillSetList()
{
    auto* sets = Item<CUniComboBox>(IDC_SET_LIST);
    if (!sets)
        return;
    sets->ResetContent();
    qx::dbclient::DatabaseControlDriver control = Control();
    if (control.IsValid() && control.GetEntries(kPSet, m_list) && m_list.StepFirst()) {
        // StepFirst already stands on the first entry, so it has to be read before Next moves on.
        do {
            std::string name;
            if (m_list.GetPropertyW("name", name))
                sets->AddText(name);
        } while (m_list.Next());
    }
    if (m_bMixed) {
        // The display text goes in last, so its index is the count less one.
        sets->AddText(qx::appui::LoadText(kMixedName));
        sets->setCurrentIndex(sets->count() - 1);
    } else {
        const int at = sets->FindText(m_strName);
        // A name not in the list falls back to the first entry, and an empty list to no selection.
        // Nothing is loaded here; that is left to the callers.
        sets->setCurrentIndex(at >= 0 ? at : (sets->count() > 0 ? 0 : -1));
    }
    // OnSetSelected returns to this entry when the user keeps the unsaved edits.
    m_iPreviousSet = sets->currentIndex();
    UpdateDeleteButton();
}

void CParameterDlg::UpdateDeleteButton()
{
    auto* sets = Item<CUniComboBox>(IDC_SET_LIST);
    QWidget* erase = GetDlgItem(IDC_DELETE);
    if (!sets || !erase)
        return;
    std::string name;
    sets->GetItemText(name, sets->currentIndex());
    qx::dbclient::ListDriver dependants(qx::dbclient::ListDriver::kProgId);
    qx::dbclient::DatabaseControlDriver control = Control();
    bool enable = false;
    // The button is enabled for a set with no or one dependant and disabled from two on. It also
    // stays disabled when the dependants cannot be determined.
    if (control.IsValid() && !name.empty() && control.GetObjectsDependOnW(kPSet, name, dependants))
        enable = dependants.GetCount() < 2;
    erase->setEnabled(enable);
}

void CParameterDlg::OnSetSelected()
{
    auto* sets = Item<CUniComboBox>(IDC_SET_LIST);
    if (!sets)
        return;
    if (m_bSetChanged && m_bShown) {
        // Yes discards the edits without storing them; any other answer restores the former entry
        // and loads nothing.
        if (Ask(kSetChangedQuestion) != qx::ui::IDYES) {
            sets->setCurrentIndex(m_iPreviousSet);
            return;
        }
        // The level flag has to go too, or OnLevelSelected would ask a second question during the
        // refill.
        m_bSetChanged = m_bLevelChanged = false;
    }
    m_iPreviousSet = sets->currentIndex();
    sets->GetItemText(m_strName, sets->currentIndex());
    UpdateDeleteButton();
    // The display text is no set name, so the first set of the job is opened in its place.
    if (m_bMixed && m_strName == qx::appui::LoadText(kMixedName))
        LoadParameterSet(m_jobSets.empty() ? std::string() : m_jobSets.front());
    else
        LoadParameterSet(m_strName);
    FillLevelList();
    // Set before ShowLevelValues, which enables Apply by this flag: a newly picked set can be
    // applied without any edit.
    m_bSelectionChanged = true;
    m_bSetChanged = false;
    ShowLevelValues();
}

std::string CParameterDlg::ProposeNewName() const
{
    const std::string base = qx::appui::LoadText(kProposal);
    const auto* sets = Item<CUniComboBox>(IDC_SET_LIST);
    // Numbers are tried from 0 up: with "_0" and "_1" taken the result ends in "_2". The loop ends
    // because the list is finite; without a list the first candidate is returned.
    for (int n = 0;; ++n) {
        std::string candidate = base + "_" + qx::FormatInt(n);
        if (!sets || sets->FindText(candidate) < 0)
            return candidate;
    }
}

void CParameterDlg::OnNewSet()
{
    // Any answer but Yes goes on without storing the edits.
    if (m_bSetChanged && Ask(kApplyQuestion) == qx::ui::IDYES) {
        OnApply();
        if (!m_bApplied)
            return;
    }
    m_pNameDlg->SetProposedName(ProposeNewName());
    // Emptied so that no name from an earlier run remains; the name dialog fills it on OK.
    m_strNewName.clear();
    if (m_pNameDlg->DoModal() != qx::ui::IDOK) {
        SetDefaultButton();
        return;
    }
    CDatabaseClient* client = Client();
    CPerDatabase* db = client ? client->GetDatabase() : nullptr;
    if (!db || !client->GetDatabaseControl())
        return;
    const bool overwriting = db->GetEntry(kPSet, m_strNewName.c_str()) != nullptr;
    if (overwriting) {
        std::string question = qx::appui::LoadText(kExists);
        // Each pass replaces the first "%s" still there, so the word for a set goes into the first
        // mark and the new name into the second.
        for (const std::string& part : {qx::appui::LoadText(kSetWord), m_strNewName}) {
            const std::size_t at = question.find("%s");
            if (at != std::string::npos)
                question.replace(at, 2, part);
        }
        if (UniMessageBox(Utf8ToCStringW(question), qx::ui::MB_YESNO | qx::ui::MB_ICONQUESTION) != qx::ui::IDYES)
            return;
    }
    // OpenSetName must be asked before m_strName changes, since it names the source. In a mixed
    // job the copy is made from the set whose level is shown.
    if (client->CopyParameterSet(m_strNewName, OpenSetName())) {
        m_strName = m_strNewName;
        // The dialog now edits a single set. This has to precede FillSetList, which would
        // otherwise select the mixed display text.
        m_bMixed = false;
        FillSetList();
        if (!overwriting)
            client->NotifyParameterSetChanged(m_strName);
        LoadParameterSet(m_strName);
        FillLevelList();
        client->RefreshFileManager();
    } else {
        Warn(kWriteFailed);
    }
    // The new set counts as unsaved: Apply is on, and Cancel stays off until an edit or a
    // completed Apply enables it.
    m_bSetChanged = m_bLevelChanged = true;
    EnableApply(true);
    SetCancelText(kAbort);
    if (QWidget* cancel = GetDlgItem(IDC_CANCEL))
        cancel->setEnabled(false);
    SetDefaultButton();
}

void CParameterDlg::OnDeleteSet()
{
    if (Ask(kDeleteQuestion) != qx::ui::IDYES)
        return;
    StoreParameterSet();
    auto* sets = Item<CUniComboBox>(IDC_SET_LIST);
    std::string name;
    if (sets)
        sets->GetItemText(name, sets->currentIndex());
    CDatabaseClient* client = Client();
    // The local entry is erased only after the database has given up its own, so a failed deletion
    // leaves both in place.
    if (Control().EraseEntryW(kPSet, name)) {
        if (client && client->GetDatabase())
            client->GetDatabase()->EraseEntry(kPSet, name.c_str());
    } else {
        Warn(kDeleteFailed);
    }
    FillSetList();
    // Clearing the flag spares the question about unsaved edits when OnSetSelected loads the entry
    // that FillSetList chose in place of the deleted one.
    m_bSetChanged = false;
    OnSetSelected();
    if (client)
        client->RefreshFileManager();
    // When the dialog was opened for a job, this also points the job at the set now selected.
    StoreParameterSet();
}

// --- the level list -------------------------------------------------------------------------------------

void CParameterDlg::FillLevelList()
{
    // One level has to remain, and levels cannot be removed while the dialog shows a mixed job.
    if (QWidget* remove = GetDlgItem(IDC_REMOVE_LEVEL))
        remove->setEnabled(!m_bMixed && m_iMaxUsedIndex > 1);
    if (QWidget* add = GetDlgItem(IDC_ADD_LEVEL))
        add->setEnabled(m_iMaxUsedIndex < m_iMaxIndex);
    // The used count must lie between 1 and the largest index; with a largest index of 10, both 0
    // and 11 are refused and the list stays as it was.
    if (m_iMaxUsedIndex > m_iMaxIndex || m_iMaxUsedIndex < 1) {
        Warn(kBrokenSet);
        return;
    }
    auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST);
    if (!levels)
        return;
    levels->ResetContent();
    if (m_bMixed) {
        // The number runs on across the sets: two levels in A and one in B give " Index 1 (A)", "
        // Index 2 (A)" and " Index 3 (B)". The entries of a set stay together, which
        // LevelPositionOf relies on.
        int n = 0;
        for (const std::string& name : m_jobSets) {
            const CParameterSet* local = LocalSet(name);
            const int count = local ? local->GetCount() : 0;
            for (int i = 0; i < count; ++i)
                levels->AddText(" Index " + qx::FormatInt(++n) + " (" + name + ")");
        }
    } else {
        for (int n = 1; n <= m_iMaxUsedIndex; ++n) {
            levels->AddText(" Index " + qx::FormatInt(n));
            // The loop leaves the set object on the last level; OnLevelSelected moves it to the
            // chosen one afterwards.
            m_set.SetPropertyW("ActualIndex", qx::FormatInt(n));
        }
    }
    if (QWidget* count = GetDlgItem(IDC_LEVEL_COUNT))
        qx::appui::SetWindowTextW(*count, Utf8ToCStringW(FormatText(kLevelCount, qx::FormatInt(levels->count()))));
    levels->setCurrentIndex(levels->count() > 0 ? 0 : -1);
    // Called directly, since setCurrentIndex does not send activated.
    OnLevelSelected();
    SetDefaultButton();
}

// Turns a level number of the open set, counted from 1, into a list position, counted from 0. With
// two entries of A before B and B open, level 1 of B is at 2 + 1 - 1 = 2. If no entry carries the
// set's name, the position is that of an unmixed list.
int CParameterDlg::LevelPositionOf(int level) const
{
    const auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST);
    if (!m_bMixed || !levels)
        return level - 1;
    const std::string tag = "(" + m_strOpenSet + ")";
    for (int i = 0; i < levels->count(); ++i) {
        std::string text;
        levels->GetItemText(text, i);
        if (text.find(tag, 1) != std::string::npos)
            return i + level - 1;
    }
    return level - 1;
}

void CParameterDlg::OnLevelSelected()
{
    // OnAddLevel sets this while it refills the list, to select the new level itself.
    if (m_bSuppressLevel)
        return;
    auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST);
    if (!levels)
        return;
    if (m_bLevelChanged && m_bShown) {
        if (Ask(kLevelChangedQuestion) != qx::ui::IDYES) {
            levels->setCurrentIndex(m_iPreviousLevel);
            return;
        }
        m_bLevelChanged = false;
    }
    // An empty list reports -1, which is treated as the first position.
    int position = std::max(0, levels->currentIndex());
    m_iPreviousLevel = position;
    if (m_bMixed) {
        std::string entry;
        levels->GetItemText(entry, position);
        // The entry belongs to another set of the job, which has to be opened first.
        // LevelPositionOf then measures from that set's first entry: position 2 less 2 gives 0,
        // thus level 1 of B.
        if (entry.find("(" + m_strOpenSet + ")") == std::string::npos) {
            const std::string name = SetNameOfEntry(entry);
            if (!name.empty())
                LoadParameterSet(name);
        }
        position -= LevelPositionOf(1);
    }
    m_iLevel = position + 1;
    // Has to precede ShowLevelValues, whose reads concern the level selected here.
    m_set.SetPropertyW("ActualIndex", qx::FormatInt(m_iLevel));
    ShowLevelValues();
}

void CParameterDlg::OnAddLevel()
{
    if (!ReadFields())
        return;
    if (m_bLevelChanged && m_bShown) {
        if (Ask(kLevelChangedQuestion) != qx::ui::IDYES)
            return;
        m_bLevelChanged = false;
    }
    const std::string name = OpenSetName();
    CParameterSet* local = LocalSet(name);
    const int count = m_iMaxUsedIndex + 1;
    bool added = false;
    // Two limits apply: the set's largest index and the level limit of the local set.
    if (count <= m_iMaxIndex && local && m_iMaxUsedIndex < local->GetLevelLimit()) {
        ReadFields();
        // With 3 used levels and level 2 shown, the copy is requested from 2 and then level 4 is
        // selected. The new level has to exist before "ActualIndex" can refer to it.
        SetBoth(local, "AddIndexCopy", qx::FormatInt(m_iLevel));
        SetBoth(local, "ActualIndex", qx::FormatInt(count));
        m_iMaxUsedIndex = count;
        m_iLevel = count;
        m_bSetChanged = true;
        added = true;
    }
    const int position = added ? LevelPositionOf(count) : 0;
    auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST);
    if (m_bSetChanged) {
        // FillLevelList selects the first entry; without the flag that would set m_iLevel back to
        // 1 and show the wrong level.
        m_bSuppressLevel = true;
        FillLevelList();
        if (levels)
            levels->setCurrentIndex(position);
        m_bSuppressLevel = false;
        OnLevelSelected();
        OnApply();
    } else {
        if (levels)
            levels->setCurrentIndex(position);
        OnLevelSelected();
        WriteFields();
    }
    // Passes the highest level before and after the addition, such as 3 and 4; OnRemoveLevel
    // passes the pair the other way round.
    if (added && Client())
        Client()->ShiftParameterReferences(name, m_iLevel - 1, m_iLevel);
}

void CParameterDlg::OnRemoveLevel()
{
    if (m_iMaxUsedIndex < 2)
        return;
    auto* levels = Item<CUniComboBox>(IDC_LEVEL_LIST);
    // Only the highest level may go, so the numbers of the remaining levels stay without a gap.
    if (levels && levels->currentIndex() != LevelPositionOf(m_iMaxUsedIndex)) {
        Warn(kOnlyLastLevel);
        return;
    }
    const std::string name = OpenSetName();
    CParameterSet* local = LocalSet(name);
    // A level still in use blocks the removal: with 3 levels, a highest used level of 3 refuses it
    // and 2 allows it.
    if (local && local->GetHighestUsedLevel() >= m_iMaxUsedIndex) {
        UniMessageBox(Utf8ToCStringW(FormatText(kLevelUsed, std::string())), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        return;
    }
    const int old = m_iMaxUsedIndex;
    --m_iMaxUsedIndex;
    SetBoth(local, "MaxUsedIndex", qx::FormatInt(m_iMaxUsedIndex));
    // The removed level may be the one on show, so the shown level is lowered before "ActualIndex"
    // is written.
    if (m_iLevel > m_iMaxUsedIndex)
        m_iLevel = m_iMaxUsedIndex;
    SetBoth(local, "ActualIndex", qx::FormatInt(m_iLevel));
    if (CDatabaseClient* client = Client())
        client->ShiftParameterReferences(name, old, m_iMaxUsedIndex);
    OnApply();
    FillLevelList();
    // Of what SetModified does, the enabled Cancel button and its text remain; the flag and the
    // Apply state are reset right after.
    SetModified(false);
    m_bSetChanged = m_bSelectionChanged = false;
    EnableApply(false);
    SetDefaultButton();
}

void CParameterDlg::Refresh()
{
    // Cleared first, because FillLevelList selects a level and OnLevelSelected would otherwise ask
    // about unsaved edits. Pending edits are dropped in favour of what the database holds.
    m_bLevelChanged = false;
    FillSetList();
    LoadParameterSet(OpenSetName());
    FillLevelList();
    ShowLevelValues();
    m_bSetChanged = m_bLevelChanged = m_bSelectionChanged = false;
    EnableApply(false);
    SetCancelText(kClose);
    ReadFields();
    m_bShown = true;
    SetDefaultButton();
    WriteFields();
}

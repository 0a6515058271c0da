/*
 * Edits the settings of one barcode through members that stand between its property set and the
 * controls. SetTarget must come first; OnInitDialog then loads the members, switches controls on
 * by code type and fills them. Click handlers and the two sub-dialogs change members and controls,
 * not the set. OnOK reads the fields through DoDataExchange, writes the members into a copy of the
 * set, tests the content if the code set or the composite part changed, and runs one command. The
 * dialog ends with 1 after that command and with 2 if its target is incomplete.
 */
#include "app/componentpages/CGraphBarcodeSpecDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <memory>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/componentpages/CGraphBarcodeCCDlg.h"
#include "app/editcmds/CGraphBarcodeBearerBarDlg.h"
#include "app/editcmds/CGraphPropertyCommand.h"
#include "app/editor/CGraphController.h"
#include "app/editor/CGraphModel.h"
#include "app/editor/EditCommands.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/NumberText.h"
#include "platform/diagram/Node.h"
#include "platform/sys/Utf16.h"
#include "uikit/FieldExchange.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kComboBox;
using qx::appui::kEdit;
using qx::appui::kGroupBox;
using qx::appui::kPushButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using SpecDlg = CGraphBarcodeSpecDlg;
using Props = CGraphBarcodeProperties;

constexpr int kFace = 0xE3E3E3;
constexpr int kUnitMm = 16185;
constexpr int kUnitInch = 16186;
// Texts of the code set list. The index of an entry is the number stored as the Bc128 mode, so the
// order must stay as it is.
constexpr int kModeTexts[3] = {16248, 16249, 16250};
// These three are values of GetCodeType(); the other code types are compared as plain numbers in
// OnInitDialog.
constexpr int kRssLimited = 16;
constexpr int kScc14 = 10;
constexpr int kBc128 = 7;
// How far the rows below the quiet zone move up when there is no right quiet zone.
constexpr int kRowShift = 40;

QWidget* MakeNumberEdit(QWidget* dialog) { return new CNumEdit(dialog); }

// Template 17118, 327 x 303 dialog units: the values on the left, the switches on the
// right.
constexpr DialogItem kSpecItems[] = {
    {14411, kGroupBox, 5, 6, 199, 184, 14411},
    {14426, kStatic, 14, 22, 90, 8, 14426},
    {SpecDlg::IDC_MODULE_WIDTH, MakeNumberEdit, 106, 20, 36, 12, 0},
    {SpecDlg::IDC_UNIT, kStatic, 145, 22, 57, 8, kUnitMm},
    {SpecDlg::IDC_LABEL_QUIET_ZONE, kStatic, 14, 42, 90, 8, 14427},
    {SpecDlg::IDC_LABEL_LEFT_QUIET_ZONE, kStatic, 14, 42, 90, 8, 15418},
    {SpecDlg::IDC_QUIET_ZONE, kEdit, 106, 40, 36, 12, 0},
    {15213, kStatic, 145, 42, 57, 8, 15213},
    {SpecDlg::IDC_LABEL_RIGHT_QUIET_ZONE, kStatic, 14, 67, 90, 8, 15419},
    {SpecDlg::IDC_RIGHT_QUIET_ZONE, kEdit, 106, 65, 36, 12, 0},
    {SpecDlg::IDC_UNIT_RIGHT_QUIET_ZONE, kStatic, 145, 67, 57, 8, 15417},
    {14428, kStatic, 14, 92, 90, 8, 14428},
    {SpecDlg::IDC_WIDE_NARROW, kEdit, 106, 90, 36, 12, 0},
    {14429, kStatic, 14, 112, 90, 8, 14429},
    {SpecDlg::IDC_MODULE_GAP, kEdit, 106, 110, 36, 12, 0},
    {14430, kStatic, 14, 132, 90, 8, 14430},
    {SpecDlg::IDC_SEPARATOR, kEdit, 106, 130, 36, 12, 0},
    {14431, kStatic, 14, 152, 90, 8, 14431},
    {SpecDlg::IDC_ROW_VALUE, kEdit, 106, 150, 36, 12, 0},
    {15215, kStatic, 145, 152, 57, 8, 15215},
    {14432, kStatic, 14, 172, 90, 8, 14432},
    {SpecDlg::IDC_SEGMENTS, kComboBox, 106, 170, 36, 12, 0},
    {14415, kGroupBox, 206, 6, 117, 184, 14415},
    {SpecDlg::IDC_CHECK_DIGIT, kCheckBox, 209, 22, 112, 10, SpecDlg::IDC_CHECK_DIGIT},
    {SpecDlg::IDC_SHOW_CHECK_DIGIT, kCheckBox, 209, 38, 112, 10, SpecDlg::IDC_SHOW_CHECK_DIGIT},
    {SpecDlg::IDC_INVERTED, kCheckBox, 209, 54, 112, 10, SpecDlg::IDC_INVERTED},
    {SpecDlg::IDC_FRAME, kCheckBox, 209, 70, 112, 10, SpecDlg::IDC_FRAME},
    {SpecDlg::IDC_FRAME_DIALOG, MakeControl<CBackgroundButton>, 226, 84, 60, 14, SpecDlg::IDC_FRAME_DIALOG},
    {SpecDlg::IDC_MANUAL_MODE, kCheckBox, 209, 108, 112, 10, SpecDlg::IDC_MANUAL_MODE},
    {SpecDlg::IDC_MODE, kComboBox, 226, 122, 70, 12, 0},
    {SpecDlg::IDC_COMPOSITE, kCheckBox, 209, 152, 12, 10, 0},
    {SpecDlg::IDC_COMPOSITE_DIALOG, MakeControl<CBackgroundButton>, 228, 150, 60, 14, SpecDlg::IDC_COMPOSITE_DIALOG},
    {1, MakeControl<CBackgroundButton>, 102, 276, 56, 14, 1},
    {2, MakeControl<CBackgroundButton>, 168, 276, 56, 14, 2},
};
constexpr qx::appui::DialogTemplate kSpecTemplate{SpecDlg::kTemplateId, 327, 303, kSpecItems, "MS Shell Dlg", 8};

// The rows below the right quiet zone.
constexpr int kRowsBelow[] = {14428, SpecDlg::IDC_WIDE_NARROW, 14429, SpecDlg::IDC_MODULE_GAP, 14430, SpecDlg::IDC_SEPARATOR,
                              14431, SpecDlg::IDC_ROW_VALUE, 15215, 14432, SpecDlg::IDC_SEGMENTS};

// What an element shows now; matrix variables count with their text, like constants.
std::u16string SampleText(const CDynamicFieldRef& element)
{
    // A field of type 'V' gives its own value, and a null value counts as empty text. Other types
    // leave the text to the component.
    const PDynamic* field = element.GetField();
    if (field != nullptr && field->GetType() == 'V') {
        const char* value = field->GetValue();
        return value != nullptr ? qx::platform::Utf8ToUtf16(value) : std::u16string();
    }
    return CGraphBarcodeComponent::GetDynamicSampleText(element);
}

void ShowMessage(int textId)
{
    UniMessageBoxId(static_cast<unsigned>(textId), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
}

}  // namespace

CGraphBarcodeSpecDlg::CGraphBarcodeSpecDlg(QWidget* parent) : CUnicodeDialog(kSpecTemplate, parent, true)
{
    setObjectName(QString::number(kTemplateId));
    // The cursor shows that the window can be dragged by its free area, which the mouse handlers
    // at the end do.
    setCursor(Qt::SizeAllCursor);
    // The module width is not in this list: its CNumEdit is read and limited in DoDataExchange.
    // The lambda captures id by value, because the loop variable is gone when the signal arrives.
    for (int id : {int(IDC_QUIET_ZONE), int(IDC_RIGHT_QUIET_ZONE), int(IDC_MODULE_GAP), int(IDC_WIDE_NARROW),
                   int(IDC_SEPARATOR), int(IDC_ROW_VALUE)})
        if (auto* edit = Item<QLineEdit>(id))
            QObject::connect(edit, &QLineEdit::textChanged, this, [this, id] { OnFieldChanged(id); });
    if (auto* segments = Item<QComboBox>(IDC_SEGMENTS)) {
        segments->setEditable(true);
        // Gives the even numbers 2, 4 and so on up to 22, which is also the default of
        // m_nSegments. The box is editable, so other numbers can be typed.
        for (int n = 2; n <= 22; n += 2)
            segments->addItem(QString::number(n));
        // Connected after the filling, because the first item added already changes the edit text
        // and would call the handler.
        QObject::connect(segments, &QComboBox::editTextChanged, this, [this] { OnFieldChanged(IDC_SEGMENTS); });
    }
}

CGraphBarcodeSpecDlg::~CGraphBarcodeSpecDlg() = default;

// The three pointers are borrowed and must outlive the dialog. Call this before the dialog runs,
// since OnInitDialog ends it at once without a component.
void CGraphBarcodeSpecDlg::SetTarget(CGraphBarcodeComponent* component, CGraphModel* model, CGraphController* controller)
{
    m_pComponent = component;
    m_pModel = model;
    m_pController = controller;
    // Can only raise the limit here, for example from 0.1 to 0.25 for a pulse parameter of 250.
    // OnInitDialog computes it again in the display unit.
    if (component != nullptr)
        m_fMinModuleWidth = std::max(m_fMinModuleWidth, component->GetPulseParameter() / 1000.0f);
}

// Gives the component's live set, not a copy. Nothing here writes through it; OnOK changes a copy
// instead, so that the change goes through the command.
CGraphBarcodeProperties* CGraphBarcodeSpecDlg::Symbology() const
{
    return m_pComponent != nullptr ? m_pComponent->GetSymbology() : nullptr;
}

int CGraphBarcodeSpecDlg::CodeType() const
{
    // Without a set the code counts as a 2-D code.
    const Props* set = Symbology();
    return set != nullptr ? set->GetCodeType() : 20;
}

// Both conditions count: a code of type 16 without the GP flag gets the ordinary single quiet
// zone.
bool CGraphBarcodeSpecDlg::IsGpLimited() const
{
    const Props* set = Symbology();
    return set != nullptr && set->GetCodeType() == kRssLimited && set->GetGpFlag() != 0;
}

// Stored width = shown width times this factor. OnInitDialog divides by it and OnOK multiplies, so
// both need the same unit while the dialog is open.
float CGraphBarcodeSpecDlg::UnitScale() const { return CGraphBarcodeBearerBarDlg::UnitScale(); }

// Like Enable and SetCheck, this ignores an id that has no widget.
void CGraphBarcodeSpecDlg::Show(int id, bool show)
{
    if (QWidget* w = GetDlgItem(id))
        w->setVisible(show);
}

void CGraphBarcodeSpecDlg::Enable(int id, bool enable)
{
    if (QWidget* w = GetDlgItem(id))
        w->setEnabled(enable);
}

// Sets only the picture of the box. The member behind it is the caller's business, and the two
// must agree before OnOK, as DoDataExchange reads some boxes back.
void CGraphBarcodeSpecDlg::SetCheck(int id, bool on)
{
    if (auto* box = Item<QAbstractButton>(id))
        box->setChecked(on);
}

// Works from a base state: the options that depend on the code type are first disabled or hidden,
// then the blocks below switch on what the type allows. The controls get their values last, when
// all members are loaded.
bool CGraphBarcodeSpecDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    if (m_pComponent == nullptr) {
        EndDialog(2);
        return true;
    }
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    // These controls have the same number as their text. The unit label is missing here because
    // showEvent sets it.
    for (int id : {14411, 14415, 14426, 14427, 14428, 14429, 14430, 14431, 14432, 15418, 15419, 15213, 15417, 15215,
                   int(IDC_INVERTED), int(IDC_CHECK_DIGIT), int(IDC_SHOW_CHECK_DIGIT), int(IDC_FRAME),
                   int(IDC_MANUAL_MODE), int(IDC_FRAME_DIALOG), int(IDC_COMPOSITE_DIALOG), 1, 2})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    for (int id : {int(IDC_CHECK_DIGIT), int(IDC_SHOW_CHECK_DIGIT), int(IDC_ROW_VALUE), int(IDC_SEGMENTS), int(IDC_FRAME)})
        Enable(id, false);
    Show(IDC_FRAME_DIALOG, false);
    Show(IDC_MANUAL_MODE, false);
    Enable(IDC_COMPOSITE, false);
    Show(IDC_COMPOSITE, false);
    Show(IDC_COMPOSITE_DIALOG, false);
    Enable(IDC_COMPOSITE_DIALOG, false);
    if (auto* modes = Item<QComboBox>(IDC_MODE)) {
        modes->clear();
        for (int text : kModeTexts)
            modes->addItem(QString::fromStdU16String(qx::appui::LoadTextW(static_cast<unsigned>(text))));
        modes->setCurrentIndex(0);
        modes->setEnabled(m_nManualMode != 0);
        modes->hide();
    }
    for (int id : {1, 2, int(IDC_COMPOSITE_DIALOG), int(IDC_FRAME_DIALOG)})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(kFace);
    if (auto* width = Item<CNumEdit>(IDC_MODULE_WIDTH)) {
        width->setMaxLength(8);
        width->SetDecimals(5);
        // An empty field is allowed: on saving, DoDataExchange then keeps the last width.
        width->SetAllowEmpty(true);
    }
    // Both limits are brought to the display unit, because DoDataExchange compares them with the
    // shown number. A pulse parameter of 250 with a unit scale of 1 gives a minimum of 0.25.
    m_fMinModuleWidth = m_pComponent->GetPulseParameter() / 1000.0f / UnitScale();
    m_fMaxModuleWidth = qx::kMaxModuleWidth / UnitScale();
    const Props* set = Symbology();
    // Without a barcode set or a text property there is nothing to edit, and the dialog closes
    // with 2 before a member is loaded.
    if (set == nullptr || m_pComponent->GetProperties().Find(CGraphBarcodeComponent::kTextProperty) == nullptr) {
        EndDialog(2);
        return true;
    }
    // Only the module width is converted; the values below are taken over as stored.
    m_fModuleWidth = set->GetModuleWidth() / UnitScale();
    m_fQuietZone = set->GetQuietZone();
    m_fRightQuietZone = set->GetExtraValue();
    m_fModuleGap = set->GetModuleGapRatio();
    m_fWideNarrow = set->GetWideNarrowRatio();
    m_fSeparator = set->GetSeparatorRatio();
    m_fRowValue = set->m_fRssRowValue;
    m_nSegments = set->m_iRssSegments;
    // Each non-zero flag is held as 1, the value the click handlers and check boxes work with.
    m_nCheckDigit = set->GetCheckDigit() != 0 ? 1 : 0;
    m_nShowCheckDigit = set->m_iShowCheckDigit != 0 ? 1 : 0;
    m_nInverted = set->GetInverted() != 0 ? 1 : 0;
    m_bLinearPart = set->m_bLinearPart;

    const int c = set->GetCodeType();
    // A check digit can only be shown where there is text, so text position 0 leaves the box
    // disabled whatever the code type is.
    if (set->GetTextPosition() != 0 && (c == 1 || (c >= 13 && c <= 17)))
        Enable(IDC_SHOW_CHECK_DIGIT, true);
    if (c >= 0 && c <= 3)
        Enable(IDC_CHECK_DIGIT, true);
    // Types 14 and 16 can carry a composite part. Its button is usable only while the part is
    // switched on, but the check box is usable at once.
    if (c == 14 || c == kRssLimited) {
        m_bComposite = set->m_bComposite;
        Show(IDC_COMPOSITE_DIALOG, true);
        Enable(IDC_COMPOSITE_DIALOG, m_bComposite != 0);
        Show(IDC_COMPOSITE, true);
        Enable(IDC_COMPOSITE, true);
        SetCheck(IDC_COMPOSITE, m_bComposite != 0);
        m_fSeparatorRowHeight = set->m_fSeparatorRowHeight;
        m_fCompositeHeight = set->m_fCompositeHeight;
        m_fCompositeQuietZone = set->m_fCompositeQuietZone;
    }
    // Type 10 falls into this range too and gets its ratio field back further down, so this block
    // must run before the type blocks. Type 1 keeps the ratio and loses only the separator.
    if ((c >= 4 && c <= 16) || c == 18) {
        Enable(IDC_WIDE_NARROW, false);
        Enable(IDC_SEPARATOR, false);
    } else if (c == 1) {
        Enable(IDC_SEPARATOR, false);
    }
    if (c == kBc128) {
        Show(IDC_MODE, true);
        Show(IDC_MANUAL_MODE, true);
        Show(IDC_COMPOSITE_DIALOG, false);
        // A stored mode of -1 means that no code set is forced; OnOK writes -1 back when the
        // manual box is off.
        m_nManualMode = set->GetBc128Mode() != -1 ? 1 : 0;
        SetCheck(IDC_MANUAL_MODE, m_nManualMode != 0);
        if (auto* modes = Item<QComboBox>(IDC_MODE)) {
            // A stored mode outside the list leaves the first entry selected.
            if (m_nManualMode != 0 && set->GetBc128Mode() >= 0 && set->GetBc128Mode() < modes->count())
                modes->setCurrentIndex(set->GetBc128Mode());
            modes->setEnabled(m_nManualMode != 0);
        }
    } else if (c == kScc14) {
        m_nFrame = set->GetFrame() != 0 ? 1 : 0;
        // Frame and inversion exclude each other: the one that is on disables the box of the
        // other. OnFrameClicked and OnInvertedClicked keep this rule afterwards.
        if (m_nInverted == 0)
            Enable(IDC_FRAME, true);
        if (m_nFrame != 0)
            Enable(IDC_INVERTED, false);
        Show(IDC_FRAME_DIALOG, true);
        Enable(IDC_FRAME_DIALOG, m_nFrame != 0);
        m_nFrameTopBottomOnly = set->GetFrameTopBottomOnly();
        m_nFrameOwnLineWidth = set->GetFrameOwnLineWidth();
        m_fFrameLineWidth = set->GetFrameLineWidth();
        Enable(IDC_WIDE_NARROW, true);
    } else if (c == 14 || c == 15 || c == 18) {
        // The row value belongs to types 14, 15 and 18, the number of segments to type 18 alone.
        // Type 14 has passed the composite block above as well.
        Enable(IDC_ROW_VALUE, true);
        if (c == 18)
            Enable(IDC_SEGMENTS, true);
    }
    // Comes before the controls are filled and must run once per dialog, since it moves the rows
    // relative to where they stand.
    LayoutQuietZones();
    UpdateData(false);
    return true;
}

void CGraphBarcodeSpecDlg::LayoutQuietZones()
{
    // The template puts the general label and the left label on the same spot, so one of them has
    // to be hidden. With two zones the general one goes and the rows stay in place.
    if (IsGpLimited()) {
        Show(IDC_LABEL_QUIET_ZONE, false);
        return;
    }
    for (int id : {int(IDC_LABEL_LEFT_QUIET_ZONE), int(IDC_LABEL_RIGHT_QUIET_ZONE), int(IDC_RIGHT_QUIET_ZONE),
                   int(IDC_UNIT_RIGHT_QUIET_ZONE)})
        Show(id, false);
    // Closes the gap left by the hidden row. The template counts dialog units, 25 between these
    // rows (42 and 67), whereas move() takes widget pixels, hence the separate kRowShift.
    for (int id : kRowsBelow)
        if (QWidget* w = GetDlgItem(id))
            w->move(w->x(), w->y() - kRowShift);
}

void CGraphBarcodeSpecDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    // The unit of the moment on the module width's label.
    const bool inch = m_pModel != nullptr && m_pModel->GetUnits().m_iUnit == 1;
    if (QWidget* unit = GetDlgItem(IDC_UNIT))
        qx::appui::SetWindowTextW(*unit, qx::appui::LoadTextW(inch ? kUnitInch : kUnitMm));
    // The same width is a smaller number in inches, 0.25 mm being about 0.0098 inch, so inches get
    // one decimal more.
    if (auto* width = Item<CNumEdit>(IDC_MODULE_WIDTH))
        width->SetDecimals(inch ? 5 : 4);
}

// Runs in both directions: UpdateData(false) fills the controls from the members, UpdateData(true)
// reads them back. On saving, the first field that fails stops the number fields after it, and
// OnOK leaves the dialog open.
void CGraphBarcodeSpecDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    if (auto* width = Item<CNumEdit>(IDC_MODULE_WIDTH)) {
        if (dx.IsSaving()) {
            // Starts from the present width, so an empty or unreadable field changes nothing. A
            // readable number is moved into the limits without a message: with a minimum of 0.25,
            // a typed 0.1 becomes 0.25.
            float value = m_fModuleWidth;
            bool ok = false;
            width->GetValue(value, ok);
            if (ok && !width->text().isEmpty())
                m_fModuleWidth = std::clamp(value, m_fMinModuleWidth, m_fMaxModuleWidth);
        } else {
            // std::clamp requires that the minimum is not above the maximum; this holds for the
            // save branch too.
            m_fModuleWidth = std::clamp(m_fModuleWidth, m_fMinModuleWidth, m_fMaxModuleWidth);
            width->SetText(qx::FormatFixed(m_fModuleWidth, 5));
        }
    }
    auto exchange = [&dx](int id, float& member, double lo, double hi, int decimals) {
        if (dx.Failed())
            return;
        if (!dx.IsSaving()) {
            dx.GetDialog().SetDlgItemText(id, qx::FormatFixed(member, decimals));
            return;
        }
        // Reads into a local double, so the member keeps its old value if the text is refused.
        // Filling the control, by contrast, applies no range.
        double value = member;
        dx.Double(id, value, lo, hi, decimals);
        if (!dx.Failed())
            member = static_cast<float>(value);
    };
    // A GP limited code may have a left zone from 1 module up; for the others this single zone
    // starts at 10.
    exchange(IDC_QUIET_ZONE, m_fQuietZone, IsGpLimited() ? 1.0 : 10.0, 20.0, 1);
    exchange(IDC_RIGHT_QUIET_ZONE, m_fRightQuietZone, 5.0, 20.0, 1);
    exchange(IDC_MODULE_GAP, m_fModuleGap, 1.0, 2.0, 1);
    exchange(IDC_WIDE_NARROW, m_fWideNarrow, 2.0, 3.0, 2);
    exchange(IDC_SEPARATOR, m_fSeparator, 1.0, 2.0, 2);
    if (dx.Failed())
        return;
    if (dx.IsSaving()) {
        double row = m_fRowValue;
        // The row value goes through the call without limits, which is why it does not use the
        // lambda above.
        dx.Double(IDC_ROW_VALUE, row, 2);
        if (dx.Failed())
            return;
        m_fRowValue = static_cast<float>(row);
    } else {
        SetDlgItemText(IDC_ROW_VALUE, qx::FormatFixed(m_fRowValue, 2));
    }
    dx.Int(IDC_SEGMENTS, m_nSegments);
    // Manual mode and the composite switch are not exchanged: their click handlers keep the
    // members up to date, and OnOK asks the mode list itself.
    dx.Check(IDC_CHECK_DIGIT, m_nCheckDigit);
    dx.Check(IDC_SHOW_CHECK_DIGIT, m_nShowCheckDigit);
    dx.Check(IDC_INVERTED, m_nInverted);
    dx.Check(IDC_FRAME, m_nFrame);
}

// The text put back comes from the member, which typing does not change. With a quiet zone of 10
// loaded, typing 12x brings back the 10, not the 12.
void CGraphBarcodeSpecDlg::OnFieldChanged(int id)
{
    std::string text;
    if (id == IDC_SEGMENTS) {
        auto* segments = Item<QComboBox>(IDC_SEGMENTS);
        if (segments == nullptr || ::IsUnsignedNumber(segments->currentText().toStdString()))
            return;
        segments->setEditText(QString::number(m_nSegments));
        return;
    }
    auto* edit = Item<QLineEdit>(id);
    if (edit == nullptr || ::IsUnsignedNumber(edit->text().toStdString()))
        return;
    // The decimals must match those in DoDataExchange, so that a value put back looks like the one
    // first shown.
    switch (id) {
    case IDC_QUIET_ZONE: text = qx::FormatFixed(m_fQuietZone, 1); break;
    case IDC_RIGHT_QUIET_ZONE: text = qx::FormatFixed(m_fRightQuietZone, 1); break;
    case IDC_MODULE_GAP: text = qx::FormatFixed(m_fModuleGap, 1); break;
    case IDC_WIDE_NARROW: text = qx::FormatFixed(m_fWideNarrow, 2); break;
    case IDC_SEPARATOR: text = qx::FormatFixed(m_fSeparator, 2); break;
    case IDC_ROW_VALUE: text = qx::FormatFixed(m_fRowValue, 2); break;
    default: return;
    }
    // Setting the text calls this handler again; the formatted number passes the test at the top
    // and the second call returns.
    edit->setText(QString::fromStdString(text));
}

// The switches change only their own boxes: what the user typed elsewhere stays.
void CGraphBarcodeSpecDlg::OnFrameClicked()
{
    // The member holds the state, not the box. It is toggled first and written to the box at the
    // end, so both agree whatever the click itself did.
    m_nFrame = m_nFrame != 0 ? 0 : 1;
    Enable(IDC_INVERTED, m_nFrame == 0);
    if (m_nFrame != 0)
        m_nInverted = 0;
    // The button for the frame details exists only for type 10, and it can be pressed only while
    // the frame is on.
    Show(IDC_FRAME_DIALOG, CodeType() == kScc14);
    Enable(IDC_FRAME_DIALOG, m_nFrame != 0);
    SetCheck(IDC_FRAME, m_nFrame != 0);
    SetCheck(IDC_INVERTED, m_nInverted != 0);
}

void CGraphBarcodeSpecDlg::OnInvertedClicked()
{
    m_nInverted = m_nInverted != 0 ? 0 : 1;
    // Only type 10 has a frame to exclude. Switching inversion on clears the frame and locks its
    // box; switching it off unlocks the box but does not bring the frame back.
    if (CodeType() == kScc14) {
        Enable(IDC_FRAME, m_nInverted == 0);
        if (m_nInverted != 0)
            m_nFrame = 0;
        Enable(IDC_FRAME_DIALOG, m_nFrame != 0);
        SetCheck(IDC_FRAME, m_nFrame != 0);
    }
    SetCheck(IDC_INVERTED, m_nInverted != 0);
}

void CGraphBarcodeSpecDlg::OnManualModeClicked()
{
    m_nManualMode = m_nManualMode != 0 ? 0 : 1;
    SetCheck(IDC_MANUAL_MODE, m_nManualMode != 0);
    // The list keeps its entry while disabled, so switching manual mode off and on again returns
    // to the same code set.
    Enable(IDC_MODE, m_nManualMode != 0);
}

void CGraphBarcodeSpecDlg::OnCompositeClicked()
{
    m_bComposite = m_bComposite != 0 ? 0 : 1;
    SetCheck(IDC_COMPOSITE, m_bComposite != 0);
    Enable(IDC_COMPOSITE_DIALOG, m_bComposite != 0);
}

void CGraphBarcodeSpecDlg::OnCompositeDialog()
{
    CGraphBarcodeCCDlg dialog(this);
    dialog.SetComponent(m_pComponent);
    // Leaving the dialog with anything but 1 keeps all composite values as they were.
    if (dialog.DoModal() != 1)
        return;
    m_bComposite = 1;
    SetCheck(IDC_COMPOSITE, true);
    m_fSeparatorRowHeight = dialog.GetSeparatorHeight();
    m_fCompositeHeight = dialog.GetCCHeight();
    m_fCompositeQuietZone = dialog.GetQuietZone();
    m_bLinearPart = dialog.GetOutputLinearPart() != 0 ? 1 : 0;
    // Taking over composite values fixes the module gap at 1. The field is written along with the
    // member because OnOK reads the gap back from the field.
    m_fModuleGap = 1.0f;
    SetDlgItemText(IDC_MODULE_GAP, "1");
    Enable(IDC_MODULE_GAP, false);
}

void CGraphBarcodeSpecDlg::OnFrameDialog()
{
    CGraphBarcodeBearerBarDlg dialog(this);
    // The values travel through the sub-dialog's public members, in before DoModal and out after a
    // result of 1. The barcode itself sees them only in OnOK.
    dialog.m_nTopBottomOnly = m_nFrameTopBottomOnly;
    dialog.m_nOwnLineWidth = m_nFrameOwnLineWidth;
    dialog.m_fLineWidth = m_fFrameLineWidth;
    if (dialog.DoModal() != 1)
        return;
    m_nFrameTopBottomOnly = dialog.m_nTopBottomOnly;
    m_nFrameOwnLineWidth = dialog.m_nOwnLineWidth;
    m_fFrameLineWidth = dialog.m_fLineWidth;
}

bool CGraphBarcodeSpecDlg::OnCommand(int id)
{
    // The two check digit boxes need no case of their own: DoDataExchange reads them when the
    // dialog is saved.
    switch (id) {
    case IDC_FRAME: OnFrameClicked(); return true;
    case IDC_INVERTED: OnInvertedClicked(); return true;
    case IDC_MANUAL_MODE: OnManualModeClicked(); return true;
    case IDC_COMPOSITE: OnCompositeClicked(); return true;
    case IDC_COMPOSITE_DIALOG: OnCompositeDialog(); return true;
    case IDC_FRAME_DIALOG: OnFrameDialog(); return true;
    default: return CUnicodeDialog::OnCommand(id);
    }
}


// Takes the set as a parameter so that OnOK can test a changed copy before anything reaches the
// component.
bool CGraphBarcodeSpecDlg::CheckContentWith(const CGraphBarcodeProperties& set) const
{
    if (m_pComponent == nullptr)
        return false;
    std::u16string first, second;
    bool lineBreak = false;
    for (const auto& element : m_pComponent->GetDynamicElements()) {
        const PDynamic* field = element ? element->GetField() : nullptr;
        if (field == nullptr)
            continue;
        // Only the first element of type 'E' splits the content and adds no text itself. A later
        // one is sampled into the second line like other elements.
        if (!lineBreak && field->GetType() == 'E') {
            lineBreak = true;
            continue;
        }
        (lineBreak ? second : first) += SampleText(*element);
    }
    const bool composite = set.m_bComposite != 0;
    // Without a composite part a line break is refused in the end anyway. Joining the lines, 12
    // and 34 to 1234, only decides which message the user sees.
    if (!composite && !second.empty())
        first += second;
    int messageId = 0;
    // A result other than 0 is a refusal. The second line is tested, as the composite part, only
    // if the first one passed.
    if (CGraphBarcodeComponent::CheckContent(set, first, messageId, false, false) != 0 ||
        (!second.empty() && CGraphBarcodeComponent::CheckContent(set, second, messageId, true, false) != 0)) {
        ShowMessage(messageId != 0 ? messageId : kTooManyCharacters);
        return false;
    }
    if (!lineBreak || composite)
        return true;
    ShowMessage(kTooManyCharacters);
    return false;
}

void CGraphBarcodeSpecDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    const Props* set = Symbology();
    if (set == nullptr || m_pModel == nullptr) {
        EndDialog(2);
        return;
    }
    // All changes go into this copy, so each return below leaves the barcode untouched.
    auto copy = std::make_shared<Props>(*set);
    std::uint32_t mask = 0;
    const float moduleWidth = m_fModuleWidth * UnitScale();
    // -1 stands for automatic mode and remains if the manual box is off.
    int mode = -1;
    if (m_nManualMode != 0)
        if (auto* modes = Item<QComboBox>(IDC_MODE))
            mode = modes->currentIndex();
    // A new code set may not be able to encode the present content, so it is tested first. A
    // refusal returns with the dialog still open, and CheckContentWith has already shown the
    // reason.
    if (mode != copy->GetBc128Mode()) {
        copy->SetBc128Mode(mode);
        if (!CheckContentWith(*copy))
            return;
        mask |= 0x20000000;
    }
    // Writes a value and sets its mask bit only if it differs from the stored one, so unchanged
    // fields stay out of the mask.
    auto setFloat = [&](float& field, float value, std::uint32_t bit) {
        if (field != value) {
            field = value;
            mask |= bit;
        }
    };
    auto setInt = [&](int& field, int value, std::uint32_t bit) {
        if (field != value) {
            field = value;
            mask |= bit;
        }
    };
    setFloat(copy->m_fModuleWidth, moduleWidth, 0x2);
    setFloat(copy->m_fQuietZone, m_fQuietZone, 0x8);
    setFloat(copy->m_fExtraValue, m_fRightQuietZone, 0x2000000);
    setFloat(copy->m_fModuleGapRatio, m_fModuleGap, 0x80);
    setFloat(copy->m_fWideNarrowRatio, m_fWideNarrow, 0x100);
    setFloat(copy->m_fSeparatorRatio, m_fSeparator, 0x200);
    setFloat(copy->m_fRssRowValue, m_fRowValue, 0x20000);
    setInt(copy->m_iCheckDigit, m_nCheckDigit, 0x40);
    setInt(copy->m_iShowCheckDigit, m_nShowCheckDigit, 0x10000);
    setInt(copy->m_iInverted, m_nInverted, 0x10);
    setInt(copy->m_iFrame, m_nFrame, 0x1000000);
    setInt(copy->m_iFrameTopBottomOnly, m_nFrameTopBottomOnly, 0x2000000);
    setInt(copy->m_iFrameOwnLineWidth, m_nFrameOwnLineWidth, 0x4000000);
    setInt(copy->m_iRssSegments, m_nSegments, 0x40000);
    // The line width goes in with its bit for every type 10 code, changed or not; other types keep
    // their stored width.
    if (copy->GetCodeType() == kScc14) {
        copy->m_fFrameLineWidth = m_fFrameLineWidth;
        mask |= 0x8000000;
    }
    // Tested after the code set has been entered, so this check sees both changes together.
    if (m_bComposite != copy->m_bComposite) {
        copy->m_bComposite = m_bComposite;
        if (!CheckContentWith(*copy))
            return;
        mask |= 0x80000;
    }
    setFloat(copy->m_fSeparatorRowHeight, m_fSeparatorRowHeight, 0x100000);
    setFloat(copy->m_fCompositeHeight, m_fCompositeHeight, 0x200000);
    setFloat(copy->m_fCompositeQuietZone, m_fCompositeQuietZone, 0x400000);
    // Written and marked without a comparison, so the mask is never 0 and OK runs a command even
    // if nothing was edited.
    copy->m_bLinearPart = m_bLinearPart;
    mask |= 0x800000;

    // The command gets a clone of its own and does not share the local copy.
    auto command = std::make_unique<CGraphPropertyCommand>(*m_pModel, std::shared_ptr<qx::diagram::Property>(copy->Clone()), mask);
    // With an elliptic field the command is also given the present marking rectangle.
    if (m_pController != nullptr && m_pController->Commands().IsEllipticField()) {
        qx::diagram::IntRect r{};
        m_pController->Commands().GetMarkingRect(r);
        command->SetRect(r.left, r.top, r.right, r.bottom);
    }
    // The command is aimed at this one component, whatever is selected in the editor.
    command->AddComponents({m_pComponent});
    // A refused change is not reported as done: the dialog stays open with the reason.
    if (m_pModel->ExecuteCommand(std::move(command)) == 0) {
        ShowMessage(kRefused);
        return;
    }
    EndDialog(1);
}

// ---------------------------------------------------------------- dragging by the client area

void CGraphBarcodeSpecDlg::mousePressEvent(QMouseEvent* event)
{
    // The drag helper sees each mouse event before the base class and keeps its state from press
    // to release.
    m_drag.Press(*this, *event);
    CUnicodeDialog::mousePressEvent(event);
}

void CGraphBarcodeSpecDlg::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.Move(*this, *event);
    CUnicodeDialog::mouseMoveEvent(event);
}

void CGraphBarcodeSpecDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.Release();
    CUnicodeDialog::mouseReleaseEvent(event);
}

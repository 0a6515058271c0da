/*
 * Lets the user choose a text field's fixed width and its reference point, one of nine positions
 * in a picture grid. The caller's values sit in members; OnInitDialog sets up the controls from
 * them, and showEvent then fits label and decimals to the display unit. The width returns to its
 * member through DoDataExchange, while a click on a picture changes the reference members at once.
 * Widths are not converted here, so width and limits must already be in the unit shown.
 */
#include "app/editcmds/CGraphTextFieldDlg.h"

#include <QLineEdit>
#include <algorithm>
#include <cmath>

#include "app/editcmds/PageControls.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/editorbase/IEditorSession.h"
#include "app/screen/DeviceColours.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/NumberText.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

namespace {

using FieldDlg = CGraphTextFieldDlg;
using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::editcmds::CPictureButton;

constexpr int kFieldMmText = 16185;
constexpr int kFieldInchText = 16186;

// The edit is created without a parent, so the caller has to take it over.
QWidget* FieldMakeWidthEdit(QWidget*)
{
    auto* edit = new CNumEdit;
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// The reference pictures: a 3 x 3 grid of 7 x 6 units, 9 apart across and 8 down.
constexpr int kFieldGridX = 72, kFieldGridY = 60;
// Column 2, row 1 gives x = 72 + 18 = 90 and y = 60 + 8 = 68. The ids do not run evenly through
// the grid, so a picture's meaning is looked up in kReferences by id.
#define QX_PICTURE(id, column, row) {id, MakeControl<CPictureButton>, kFieldGridX + 9 * (column), kFieldGridY + 8 * (row), 7, 6, 0}

// Template 17142, 126 x 126 dialog units.
constexpr DialogItem kFieldItems[] = {
    {FieldDlg::IDC_WIDTH_LABEL, kStatic, 7, 11, 48, 10, FieldDlg::IDC_WIDTH_LABEL},
    {FieldDlg::IDC_WIDTH, FieldMakeWidthEdit, 56, 9, 42, 12, 0},
    {FieldDlg::IDC_WIDTH_SPIN, qx::editcmds::MakeSpin, 98, 9, 9, 12, 0},
    {FieldDlg::IDC_UNIT, kStatic, 107, 11, 17, 10, FieldDlg::IDC_UNIT},
    {FieldDlg::IDC_FIXED, kCheckBox, 7, 30, 112, 10, FieldDlg::IDC_FIXED},
    {FieldDlg::IDC_REFERENCE_LABEL, kStatic, 7, 68, 62, 10, FieldDlg::IDC_REFERENCE_LABEL},
    QX_PICTURE(15506, 0, 0), QX_PICTURE(15507, 1, 0), QX_PICTURE(15508, 2, 0),
    QX_PICTURE(15503, 0, 1), QX_PICTURE(15504, 1, 1), QX_PICTURE(15505, 2, 1),
    QX_PICTURE(15499, 0, 2), QX_PICTURE(15501, 1, 2), QX_PICTURE(15502, 2, 2),
    {1, MakeControl<CBackgroundButton>, 7, 103, 52, 14, 1},
    {2, MakeControl<CBackgroundButton>, 67, 103, 52, 14, 2},
};
#undef QX_PICTURE
constexpr qx::appui::DialogTemplate kFieldTemplate{FieldDlg::kTemplateId, 126, 126, kFieldItems, "MS Shell FieldDlg", 8};

// The unit of lengths: the editor's when one is open, else the profile's.
int FieldDisplayUnit()
{
    if (const IEditorSession* session = qx::editor::GetEditorSession())
        return session->GetUnitSettings().m_iUnit;
    // The default 0 leads to the millimetre label, as showEvent treats only 1 as inches.
    return GetAppProfile().GetProfileInt("Unit", "Unit", 0);
}

}  // namespace

CGraphTextFieldDlg::CGraphTextFieldDlg(QWidget* parent) : CUnicodeDialog(kFieldTemplate, parent, true)
{
    resize(DluX(kFieldTemplate.cx), DluY(kFieldTemplate.cy));
}

bool CGraphTextFieldDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    if (auto* spin = Item<qx::editcmds::CSpinButton>(IDC_WIDTH_SPIN)) {
        // The spin takes whole numbers, so limits with decimals are cut off here; the exact limits
        // are applied by the clamps. Both must be set before the dialog is initialised.
        spin->SetRange(static_cast<int>(m_fMinWidth), static_cast<int>(m_fMaxWidth));
        spin->onDelta = [this](int delta) { return OnWidthSpin(delta); };
    }
    for (int id : {1, 2})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    if (auto* edit = Item<CNumEdit>(IDC_WIDTH)) {
        edit->SetNoNegative(true);
        // Nine characters are enough for 999.99999, three places before the point and five after
        // it.
        edit->setMaxLength(9);
        edit->SetDecimals(5);
        edit->SetAllowEmpty(true);
    }
    for (const Reference& r : kReferences) {
        if (auto* picture = Item<CPictureButton>(r.id)) {
            picture->setScaledContents(true);
            picture->SetPicture(kNormalBitmap);
            // The id is captured by value because the loop variable is gone by the time of a
            // click.
            picture->onClicked = [this, id = r.id] { OnReferenceClicked(id); };
        }
    }
    EnableWidthControls();
    UpdateData(false);
    for (int id : {IDC_WIDTH_LABEL, IDC_UNIT, IDC_FIXED})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    return true;
}

// Reads the unit anew at each show and writes the width member into the edit, replacing text that
// was typed but not yet exchanged.
void CGraphTextFieldDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    m_nUnit = FieldDisplayUnit();
    const bool inch = m_nUnit == 1;
    if (QWidget* unit = GetDlgItem(IDC_UNIT))
        qx::appui::SetWindowTextW(*unit, qx::appui::LoadTextW(inch ? kFieldInchText : kFieldMmText));
    if (auto* edit = Item<CNumEdit>(IDC_WIDTH)) {
        edit->SetDecimals(inch ? 5 : 4);
        ShowWidth(m_fFieldWidth);
    }
}

// Clamps only what is displayed and leaves the member alone. The minimum must not exceed the
// maximum, or std::clamp is undefined. The spin gets the whole part: 12.7 becomes 12.
void CGraphTextFieldDlg::ShowWidth(float width)
{
    width = std::clamp(width, m_fMinWidth, m_fMaxWidth);
    if (auto* edit = Item<CNumEdit>(IDC_WIDTH))
        edit->SetText(qx::FormatFixed(width, 5));
    if (auto* spin = Item<qx::editcmds::CSpinButton>(IDC_WIDTH_SPIN))
        spin->SetPos(static_cast<int>(width));
}

void CGraphTextFieldDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    dx.Check(IDC_FIXED, m_bFixedWidth);
    if (dx.IsSaving()) {
        // A text that is no number leaves the width as it was; it is clamped all the same.
        if (auto* edit = Item<CNumEdit>(IDC_WIDTH)) {
            bool ok = false;
            float value = m_fFieldWidth;
            edit->GetValue(value, ok);
            // Empty text is allowed in the edit, so it is tested separately from ok. The finite
            // test matters because a NaN would pass through the clamp unchanged.
            if (ok && std::isfinite(value) && !edit->text().trimmed().isEmpty())
                m_fFieldWidth = value;
        }
        m_fFieldWidth = std::clamp(m_fFieldWidth, m_fMinWidth, m_fMaxWidth);
        if (auto* spin = Item<qx::editcmds::CSpinButton>(IDC_WIDTH_SPIN))
            spin->SetPos(static_cast<int>(m_fFieldWidth));
        // The reference point needs no saving here; OnReferenceClicked has already stored it.
        return;
    }
    m_fFieldWidth = std::clamp(m_fFieldWidth, m_fMinWidth, m_fMaxWidth);
    ShowWidth(m_fFieldWidth);
    // Cleared first, so a reference pair that matches no picture leaves none selected.
    m_pSelectedPicture = nullptr;
    for (const Reference& r : kReferences) {
        auto* picture = Item<CPictureButton>(r.id);
        if (picture == nullptr)
            continue;
        const bool selected = r.horizontal == m_nReferenceX && r.vertical == m_nReferenceY;
        picture->SetPicture(selected ? kSelectedBitmap : kNormalBitmap);
        if (selected)
            m_pSelectedPicture = picture;
    }
}

// Relies on the picture's object name being its control id as digits; 0 means no selection.
int CGraphTextFieldDlg::GetSelectedPicture() const
{
    return m_pSelectedPicture != nullptr ? m_pSelectedPicture->objectName().toInt() : 0;
}

void CGraphTextFieldDlg::EnableWidthControls()
{
    const bool fixed = m_bFixedWidth != 0;
    for (int id : {IDC_WIDTH_SPIN, IDC_WIDTH, IDC_UNIT, IDC_WIDTH_LABEL})
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(fixed);
}

void CGraphTextFieldDlg::OnFixedWidthClicked()
{
    // The exchange must come first, since EnableWidthControls reads the member and not the box. It
    // also takes over and clamps the typed width.
    UpdateData(true);
    EnableWidthControls();
}

// Only the sign of delta counts, not its size. The new value goes into the edit alone and reaches
// the member at the next saving exchange.
int CGraphTextFieldDlg::OnWidthSpin(int delta)
{
    auto* edit = Item<CNumEdit>(IDC_WIDTH);
    if (edit == nullptr)
        return 1;
    float value = 0;
    bool ok = false;
    edit->GetValue(value, ok);
    if (!ok || !std::isfinite(value) || edit->text().trimmed().isEmpty())
        return 1;  // the up-down does not move
    const float step = m_nUnit == 1 ? 0.1f : 1.0f;
    if (delta > 0)
        value += step;
    else if (delta < 0)
        value -= step;
    // Near a limit the step is shortened: 9.5 plus 1 with a maximum of 10 gives 10.
    value = std::clamp(value, m_fMinWidth, m_fMaxWidth);
    edit->SetText(qx::FormatFixed(value, 5));
    return 0;
}

void CGraphTextFieldDlg::OnReferenceClicked(int id)
{
    auto* picture = Item<CPictureButton>(id);
    const auto it = std::find_if(kReferences.begin(), kReferences.end(), [id](const Reference& r) { return r.id == id; });
    if (picture == nullptr || it == kReferences.end())
        return;
    if (m_pSelectedPicture != nullptr)
        m_pSelectedPicture->SetPicture(kNormalBitmap);
    // A second click on the selected picture takes the selection back and sets the reference to 0,
    // 0; its normal picture was already restored above.
    if (m_pSelectedPicture == picture) {
        m_pSelectedPicture = nullptr;
        m_nReferenceX = m_nReferenceY = 0;
        return;
    }
    picture->SetPicture(kSelectedBitmap);
    m_pSelectedPicture = picture;
    m_nReferenceX = it->horizontal;
    m_nReferenceY = it->vertical;
}

bool CGraphTextFieldDlg::OnCommand(int id)
{
    if (id == IDC_FIXED) {
        OnFixedWidthClicked();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CGraphTextFieldDlg::OnOK()
{
    // The dialog stays open when the exchange fails; otherwise the members hold the result for the
    // caller.
    if (UpdateData(true))
        EndDialog(qx::ui::IDOK);
}

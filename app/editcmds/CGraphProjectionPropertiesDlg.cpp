/*
 * Carries a projection kind and nine numbers between a property record, the dialog's members and
 * its controls. The constructor copies what the record's kind uses, OnInitDialog fills the
 * controls, and OnOK reads them back, zeroes what the chosen kind does not use and writes the
 * record. Edits, up-downs and list all report to SetModified, whose flag decides whether OnOK does
 * anything. kEdits and kSpins tie the parts together by index: 0 to 2 centre, 3 to 5 radii, 6 to 8
 * angles.
 */
#include "app/editcmds/CGraphProjectionPropertiesDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>
#include <iterator>

#include "app/editcmds/PageControls.h"
#include "app/editorbase/CGraphComponentProperties.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/ControlText.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"

namespace {

using ProjectionDlg = CGraphProjectionPropertiesDlg;
using qx::appui::DialogItem;
using qx::appui::kComboBox;
using qx::appui::kEdit;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::editcmds::MakeSpin;

// The columns join up: an edit ends at 70 + 80 = 150, where its up-down begins, and the list is 80
// + 10 = 90 wide, so it ends flush with the up-downs at 160.
constexpr int kProjectionLabelX = 7, kProjectionLabelW = 60, kProjectionEditX = 70, kProjectionEditW = 80, kProjectionSpinX = 150, kProjectionSpinW = 10;
// Bounds the angles twice: as the range of their up-downs and as the check of the typed text in
// DoDataExchange.
constexpr int kProjectionAngleLimit = 360;
// Bounds only the up-downs of centre and radii; typed lengths are exchanged without a range.
constexpr int kProjectionLengthLimit = 20000;

// A label, its edit and the edit's up-down on one row.
#define QX_ROW(label, edit, spin, y)                     \
    {label, kStatic, kProjectionLabelX, (y) + 2, kProjectionLabelW, 10, label}, \
        {edit, kEdit, kProjectionEditX, y, kProjectionEditW, 12, 0}, {spin, MakeSpin, kProjectionSpinX, y, kProjectionSpinW, 12, 0}

// Template 17126, 173 x 295 dialog units.
constexpr DialogItem kProjectionItems[] = {
    {14543, kStatic, kProjectionLabelX, 9, kProjectionLabelW, 10, 14543},
    {ProjectionDlg::IDC_TYPE, kComboBox, kProjectionEditX, 7, kProjectionEditW + kProjectionSpinW, 12, 0},
    QX_ROW(14544, ProjectionDlg::IDC_CENTRE_X, 14529, 36),
    QX_ROW(14545, ProjectionDlg::IDC_CENTRE_Y, 14530, 56),
    QX_ROW(14546, ProjectionDlg::IDC_CENTRE_Z, 14531, 76),
    QX_ROW(14547, ProjectionDlg::IDC_RADIUS_X, 14532, 108),
    QX_ROW(14548, ProjectionDlg::IDC_RADIUS_Y, 14533, 128),
    QX_ROW(14549, ProjectionDlg::IDC_RADIUS_Z, 14535, 148),
    QX_ROW(14550, ProjectionDlg::IDC_ANGLE_X, 14538, 180),
    QX_ROW(14551, ProjectionDlg::IDC_ANGLE_Y, 14540, 200),
    QX_ROW(14552, ProjectionDlg::IDC_ANGLE_Z, 14542, 220),
    {ProjectionDlg::IDC_OK, MakeControl<CBackgroundButton>, 30, 268, 50, 14, 1},
    {ProjectionDlg::IDC_CANCEL, MakeControl<CBackgroundButton>, 93, 268, 50, 14, ProjectionDlg::IDC_CANCEL},
};
#undef QX_ROW
constexpr qx::appui::DialogTemplate kProjectionTemplate{ProjectionDlg::kTemplateId, 173, 295, kProjectionItems, "MS Shell ProjectionDlg", 8};

// The list entries, by type.
constexpr const char* kProjectionTypeNames[] = {"None", "Plane", "Sphere"};

}  // namespace

CGraphProjectionPropertiesDlg::CGraphProjectionPropertiesDlg(QWidget* parent) : CUnicodeDialog(kProjectionTemplate, parent, true)
{
    resize(DluX(kProjectionTemplate.cx), DluY(kProjectionTemplate.cy));
    SetDefId(IDC_OK);
}

CGraphProjectionPropertiesDlg::CGraphProjectionPropertiesDlg(CGraphComponentProperties* record, QWidget* parent)
    : CGraphProjectionPropertiesDlg(parent)
{
    m_pRecord = record;
    if (record == nullptr)
        return;
    // Reading follows the rule OnOK applies when writing: what a kind does not use is zero. A
    // plane record that holds radius 5 thus opens with radius 0.
    m_nType = record->m_nKind;
    if (m_nType != kNone) {
        for (int i = 0; i < 3; ++i) {
            m_fCentre[i] = record->m_fCentre[i];
            m_fAngle[i] = record->m_fRotation[i];
        }
    }
    if (m_nType == kSphere)
        for (int i = 0; i < 3; ++i)
            m_fRadius[i] = record->m_fRadius[i];
}

bool CGraphProjectionPropertiesDlg::OnInitDialog()
{
    // Filling the edits fires textChanged. The flag keeps SetModified from taking that for a
    // user's change, so it has to stay set until UpdateData is done; otherwise OK would write an
    // untouched record.
    m_bLoading = true;
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (int id : {IDC_OK, IDC_CANCEL})
        if (auto* button = Item<CBackgroundButton>(id))
            button->SetBackgroundColor(0xE3E3E3);
    if (auto* list = Item<QComboBox>(IDC_TYPE)) {
        // The entries are added in the order of Kind, so the list index is the kind and needs no
        // mapping either way.
        for (const char* name : kProjectionTypeNames)
            list->addItem(QString::fromLatin1(name));
        // A record with a kind outside the list, say 7, shows None, and EnableEdits(7) below
        // switches all nine fields off to match.
        list->setCurrentIndex(m_nType >= kNone && m_nType <= kSphere ? m_nType : kNone);
        // Qt sends activated for a choice by the user, not for setCurrentIndex, and also when the
        // same entry is picked again.
        QObject::connect(list, &QComboBox::activated, this, [this](int) { OnTypeChanged(); });
    }
    for (int i = 0; i < 9; ++i) {
        auto* spin = Item<qx::editcmds::CSpinButton>(kSpins[i]);
        auto* edit = Item<QLineEdit>(kEdits[i]);
        if (spin == nullptr || edit == nullptr)
            continue;
        // From index 6 on the fields are angles: the up-down at 7 runs from -360 to 360, the one
        // at 2 from -20000 to 20000.
        const int limit = i >= 6 ? kProjectionAngleLimit : kProjectionLengthLimit;
        spin->SetRange(-limit, limit);
        spin->SetIntBuddy(edit);
        spin->SetAccelerated(true);
        // An up-down reports at the end of its scroll, an edit on each new text. Both set the same
        // flag, so a double report does no harm.
        spin->onReleased = [this](int code) {
            if (code == qx::editcmds::kEndScroll)
                SetModified();
        };
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { SetModified(); });
    }
    UpdateData(false);
    EnableEdits(m_nType);
    m_bLoading = false;
    return true;
}

void CGraphProjectionPropertiesDlg::EnableEdits(int type)
{
    // An up-down goes with its edit, so that it cannot change a field that is off.
    for (int i = 0; i < 9; ++i) {
        // For a plane, i = 4 is a radius and goes off while i = 7, an angle, stays on. A sphere
        // has all nine on, none has all off.
        const bool radius = i >= 3 && i < 6;
        const bool on = type == kSphere || (type == kPlane && !radius);
        for (int id : {kEdits[i], kSpins[i]})
            if (QWidget* control = GetDlgItem(id))
                control->setEnabled(on);
    }
}

void CGraphProjectionPropertiesDlg::OnTypeChanged()
{
    SetModified();
    // Only the enabling follows the list here; m_nType keeps its value until OnOK. Numbers in
    // fields switched off stay in place and are usable again when the user goes back to the
    // earlier kind.
    if (auto* list = Item<QComboBox>(IDC_TYPE))
        EnableEdits(list->currentIndex());
}

void CGraphProjectionPropertiesDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    // The members are floats but the exchange takes a double, hence the detour. The number goes
    // back only when saving and without a failure, so a refused entry does not overwrite its
    // member. A limit of 0 means no range check.
    auto exchange = [&dx](int id, float& value, double limit) {
        double number = value;
        if (limit > 0)
            dx.Double(id, number, -limit, limit);
        else
            dx.Double(id, number);
        if (dx.IsSaving() && !dx.Failed())
            value = static_cast<float>(number);
    };
    for (int i = 0; i < 3; ++i)
        exchange(kEdits[i], m_fCentre[i], 0);
    for (int i = 0; i < 3; ++i)
        exchange(kEdits[3 + i], m_fRadius[i], 0);
    for (int i = 0; i < 3; ++i)
        exchange(kEdits[6 + i], m_fAngle[i], kProjectionAngleLimit);
}

bool CGraphProjectionPropertiesDlg::OnCommand(int id)
{
    if (id == IDC_OK) {
        OnOK();
        return true;
    }
    if (id == IDC_CANCEL) {
        OnCancel();
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CGraphProjectionPropertiesDlg::OnOK()
{
    if (!m_bModified) {
        EndDialog(qx::ui::IDCANCEL);
        return;
    }
    // The fields go through copies: a refused angle leaves the dialog's values as well
    // as the record as they were.
    float centre[3], radius[3], angle[3];
    std::copy(std::begin(m_fCentre), std::end(m_fCentre), centre);
    std::copy(std::begin(m_fRadius), std::end(m_fRadius), radius);
    std::copy(std::begin(m_fAngle), std::end(m_fAngle), angle);
    // Values before the refused one have already reached the members: a bad third angle comes
    // after eight stored numbers. All nine are therefore put back, and the dialog stays open.
    if (!UpdateData(true)) {
        std::copy(std::begin(centre), std::end(centre), m_fCentre);
        std::copy(std::begin(radius), std::end(radius), m_fRadius);
        std::copy(std::begin(angle), std::end(angle), m_fAngle);
        return;
    }
    // Read after the check, so a refusal leaves the kind as it was too. A list without a selection
    // has index -1 and counts as none.
    if (auto* list = Item<QComboBox>(IDC_TYPE))
        m_nType = list->currentIndex() < 0 ? kNone : list->currentIndex();
    // Numbers left in disabled fields are dropped here. Going from sphere to plane with centre 10
    // and radius 5 keeps the 10 and stores radius 0; going to none stores nine zeros.
    if (m_nType == kNone) {
        std::fill(std::begin(m_fCentre), std::end(m_fCentre), 0.0f);
        std::fill(std::begin(m_fAngle), std::end(m_fAngle), 0.0f);
    }
    if (m_nType != kSphere)
        std::fill(std::begin(m_fRadius), std::end(m_fRadius), 0.0f);
    if (m_pRecord != nullptr) {
        m_pRecord->m_nKind = m_nType;
        for (int i = 0; i < 3; ++i) {
            m_pRecord->m_fRotation[i] = m_fAngle[i];
            m_pRecord->m_fRadius[i] = m_fRadius[i];
            m_pRecord->m_fCentre[i] = m_fCentre[i];
        }
    }
    EndDialog(qx::ui::IDOK);
}

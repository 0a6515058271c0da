/*
 * Implements the four pages of the template dialog, each holding its own copy of a few settings.
 * Load divides lengths by the unit factor and fills the controls, ReadControls takes typed text
 * back into the copy, and Store multiplies by the factor and writes the settings. Changes made by
 * the user go through Changed, which finds the dialog and turns its apply button on. The factor
 * comes from the settings and not from the unit picked on the general page, so that page has to be
 * stored after the grid page.
 */
#include "app/editcmds/CGraphTemplatePropsPages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <charconv>
#include <cmath>

#include "app/editcmds/CGraphTemplatePropsDlg.h"
#include "app/editcmds/internal/ButtonBitmaps.h"
#include "app/editorbase/CUnitSettings.h"
#include "app/ui/controls/BitmapResources.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUniComboBox.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/NumberText.h"
#include "uikit/FieldExchange.h"

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kPushButton;
using qx::appui::kRadioButton;
using qx::appui::kStatic;
using qx::appui::MakeControl;

namespace template_pages {

using General = CGraphTemplatePropsGeneralPage;
using Bound = CGraphTemplatePropsBoundPage;
using Grid = CGraphTemplatePropsGridPage;
using Sort = CGraphTemplatePropsSortPage;

// Each page fills 400 x 160 pixels of the dialog: 266 x 98 dialog units.
constexpr DialogItem kGeneralItems[] = {
    {15320, kStatic, 6, 6, 120, 8, 15320},
    {15321, kStatic, 12, 20, 20, 8, 15321},
    {General::IDC_X, MakeControl<CNumEdit>, 34, 18, 70, 12, 0},
    {General::IDC_X_UNIT, kStatic, 108, 20, 24, 8, General::IDC_X_UNIT},
    {15322, kStatic, 12, 36, 20, 8, 15322},
    {General::IDC_Y, MakeControl<CNumEdit>, 34, 34, 70, 12, 0},
    {General::IDC_Y_UNIT, kStatic, 108, 36, 24, 8, General::IDC_Y_UNIT},
    {15323, kStatic, 12, 60, 40, 8, 15323},
    {General::IDC_UNIT, MakeControl<CUniComboBox>, 56, 58, 76, 14, 0},
};
constexpr DialogItem kBoundItems[] = {
    {Bound::IDC_CENTRE, kRadioButton, 10, 16, 110, 10, Bound::IDC_CENTRE},
    {Bound::IDC_CENTRE_PICTURE, kStatic, 130, 6, 48, 30, 0},
    {Bound::IDC_OUTER, kRadioButton, 10, 56, 110, 10, Bound::IDC_OUTER},
    {Bound::IDC_OUTER_PICTURE, kStatic, 130, 46, 48, 30, 0},
};
constexpr DialogItem kGridItems[] = {
    {15314, kStatic, 6, 6, 110, 8, 15314},
    {15315, kStatic, 12, 20, 20, 8, 15315},
    {Grid::IDC_SPACING_X, MakeControl<CNumEdit>, 34, 18, 60, 12, 0},
    {Grid::IDC_UNIT_1, kStatic, 98, 20, 24, 8, Grid::IDC_UNIT_1},
    {15316, kStatic, 12, 36, 20, 8, 15316},
    {Grid::IDC_SPACING_Y, MakeControl<CNumEdit>, 34, 34, 60, 12, 0},
    {Grid::IDC_UNIT_2, kStatic, 98, 36, 24, 8, Grid::IDC_UNIT_2},
    {15317, kStatic, 136, 6, 110, 8, 15317},
    {15318, kStatic, 142, 20, 20, 8, 15318},
    {Grid::IDC_CENTRE_X, MakeControl<CNumEdit>, 164, 18, 60, 12, 0},
    {Grid::IDC_UNIT_3, kStatic, 228, 20, 24, 8, Grid::IDC_UNIT_3},
    {15319, kStatic, 142, 36, 20, 8, 15319},
    {Grid::IDC_CENTRE_Y, MakeControl<CNumEdit>, 164, 34, 60, 12, 0},
    {Grid::IDC_UNIT_4, kStatic, 228, 36, 24, 8, Grid::IDC_UNIT_4},
};
constexpr DialogItem kSortItems[] = {
    {Sort::IDC_NOTE, kStatic, 6, 6, 250, 8, Sort::IDC_NOTE},
    {Sort::IDC_STATIC_SORT, kCheckBox, 10, 20, 220, 10, Sort::IDC_STATIC_SORT},
    {Sort::IDC_MOVING_SORT, kCheckBox, 10, 34, 220, 10, Sort::IDC_MOVING_SORT},
    {Sort::IDC_ANGLE_LABEL, kStatic, 20, 53, 62, 8, Sort::IDC_ANGLE_LABEL},
    {Sort::IDC_ANGLE, MakeControl<CNumEdit>, 84, 51, 50, 12, 0},
    {Sort::IDC_DEGREES, kStatic, 138, 53, 30, 8, Sort::IDC_DEGREES},
    {Sort::IDC_STANDARD, kPushButton, 172, 50, 56, 14, Sort::IDC_STANDARD},
};
constexpr qx::appui::DialogTemplate kGeneral{0, 266, 98, kGeneralItems, "MS Shell Dlg", 8};
constexpr qx::appui::DialogTemplate kBound{0, 266, 98, kBoundItems, "MS Shell Dlg", 8};
constexpr qx::appui::DialogTemplate kGrid{0, 266, 98, kGridItems, "MS Shell Dlg", 8};
constexpr qx::appui::DialogTemplate kSort{0, 266, 98, kSortItems, "MS Shell Dlg", 8};

std::string Fixed5(double value) { return qx::FormatFixed(value, 5); }

// Does nothing for a control that is null or no CNumEdit. Spacings and the angle pass true for
// noNegative; centre coordinates may lie on either side of zero and pass false.
void SetupEdit(QWidget* control, int maxChars, bool noNegative)
{
    if (auto* edit = dynamic_cast<CNumEdit*>(control)) {
        edit->setMaxLength(maxChars);
        edit->SetDecimals(5);
        edit->SetNoNegative(noNegative);
    }
}

}  // namespace template_pages

// ---------------------------------------------------------------- common

CGraphTemplatePropsPage::CGraphTemplatePropsPage(const qx::appui::DialogTemplate& dialogTemplate, QWidget* parent)
    : CUnicodeDialog(dialogTemplate, parent, true)
{
    // The base is built as a dialog; this flag makes the page a plain child widget placed inside
    // its parent instead of a window of its own.
    setWindowFlags(Qt::Widget);
    SetEditorLock(false);
}

void CGraphTemplatePropsPage::Changed()
{
    // Searches the whole parent chain, so the page need not be a direct child of the dialog;
    // without such a parent the change goes unreported.
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* dialog = dynamic_cast<CGraphTemplatePropsDlg*>(w)) {
            dialog->EnableApply();
            return;
        }
}

// Settings value = shown value * Factor(), and shown value = settings value / Factor(). Without
// settings the factor is 1, which keeps the divisions in ReadControls valid before any Load.
double CGraphTemplatePropsPage::Factor() const { return m_pSettings != nullptr ? m_pSettings->GetUnitFactor() : 1.0; }

// The whole trimmed text has to be a plain decimal number: "2.5" passes, while "1e3", "2,5" and an
// empty edit fail. A partial match can still overwrite value ("2,5" leaves 2 in it), so callers
// pass a scratch variable and copy it only when this returns true.
bool CGraphTemplatePropsPage::ReadNumber(int id, double& value) const
{
    auto* edit = Item<QLineEdit>(id);
    if (edit == nullptr)
        return false;
    const std::string text = edit->text().trimmed().toStdString();
    const char* first = text.c_str();
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is stepped over.
    if (*first == '+')
        ++first;
    const auto [ptr, ec] = std::from_chars(first, text.c_str() + text.size(), value, std::chars_format::fixed);
    // The finite check is needed because std::from_chars also accepts "inf" and "nan".
    return ec == std::errc() && ptr == text.c_str() + text.size() && std::isfinite(value);
}

void CGraphTemplatePropsPage::ShowNumber(int id, double value)
{
    if (auto* edit = Item<QLineEdit>(id))
        edit->setText(QString::fromStdString(template_pages::Fixed5(value)));
}

void CGraphTemplatePropsPage::ConnectEdits(std::initializer_list<int> ids)
{
    // textEdited fires for the user's typing but not for setText, so Load and ShowNumber do not
    // turn the apply button on.
    for (int id : ids)
        if (auto* edit = Item<QLineEdit>(id))
            QObject::connect(edit, &QLineEdit::textEdited, this, [this] { Changed(); });
}

// ---------------------------------------------------------------- general

CGraphTemplatePropsGeneralPage::CGraphTemplatePropsGeneralPage(QWidget* parent)
    : CGraphTemplatePropsPage(template_pages::kGeneral, parent)
{
    setObjectName(QString::number(kTemplateId));
    template_pages::SetupEdit(GetDlgItem(IDC_X), 10, false);
    template_pages::SetupEdit(GetDlgItem(IDC_Y), 10, false);
    auto* unit = Item<CUniComboBox>(IDC_UNIT);
    unit->SetSorted(false);
    // Each entry carries its unit number as item data; Load and OnUnitSelected go by that number,
    // not by the entry's position.
    unit->setItemData(unit->AddText(qx::appui::LoadText(13325)), 0);
    unit->setItemData(unit->AddText(qx::appui::LoadText(13326)), 1);
    unit->setCurrentIndex(0);
    ConnectEdits({IDC_X, IDC_Y});
    // activated comes only from a choice by the user, so Load can select an entry without
    // reporting a change.
    QObject::connect(unit, &QComboBox::activated, this, [this] { OnUnitSelected(); });
}

void CGraphTemplatePropsGeneralPage::Load(CUnitSettings* settings)
{
    // Set even when null, which turns a later Store into a no-op instead of leaving it on the
    // settings of an earlier Load.
    m_pSettings = settings;
    if (settings == nullptr)
        return;
    m_iUnit = settings->m_iUnit;
    auto* unit = Item<QComboBox>(IDC_UNIT);
    const int index = unit->findData(m_iUnit);
    // findData gives -1 for a unit that has no entry; the first entry is then shown, while m_iUnit
    // keeps the loaded number until the user picks one.
    unit->setCurrentIndex(index >= 0 ? index : 0);
    m_fX = settings->m_fCentreX / Factor();
    m_fY = settings->m_fCentreY / Factor();
    ShowNumber(IDC_X, m_fX);
    ShowNumber(IDC_Y, m_fY);
}

// An edit that cannot be read leaves its coordinate at the previous value without a message; there
// is no range check here, unlike on the grid page.
bool CGraphTemplatePropsGeneralPage::ReadControls()
{
    double value = 0.0;
    if (ReadNumber(IDC_X, value))
        m_fX = value;
    if (ReadNumber(IDC_Y, value))
        m_fY = value;
    return true;
}

void CGraphTemplatePropsGeneralPage::Store()
{
    if (m_pSettings == nullptr)
        return;
    ReadControls();
    m_pSettings->m_fCentreX = static_cast<float>(m_fX * Factor());
    m_pSettings->m_fCentreY = static_cast<float>(m_fY * Factor());
    // Written after both coordinates, which were typed in the old unit: with an old factor of 10,
    // a shown 2.5 has to be stored as 25 before the factor can change.
    m_pSettings->m_iUnit = m_iUnit;
}

void CGraphTemplatePropsGeneralPage::SetUnitLabels(const std::u16string& label)
{
    for (int id : {IDC_X_UNIT, IDC_Y_UNIT})
        if (auto* text = Item<QLabel>(id))
            text->setText(QString::fromStdU16String(label));
}

void CGraphTemplatePropsGeneralPage::OnUnitSelected()
{
    auto* unit = Item<QComboBox>(IDC_UNIT);
    // Only the page's copy changes. The numbers and unit labels stay in the old unit until the
    // dialog applies and reloads the pages.
    m_iUnit = unit->currentData().toInt();
    Changed();
}

// ---------------------------------------------------------------- bound

CGraphTemplatePropsBoundPage::CGraphTemplatePropsBoundPage(QWidget* parent)
    : CGraphTemplatePropsPage(template_pages::kBound, parent)
{
    setObjectName(QString::number(kTemplateId));
    using qx::editcmds::ButtonGlyph;
    constexpr qx::editcmds::ButtonBitmapIds kPictures[] = {
        {ButtonGlyph::BoundCentre, IDC_CENTRE_PICTURE, 0, 0, 0},
        {ButtonGlyph::BoundOuter, IDC_OUTER_PICTURE, 0, 0, 0},
    };
    // Has to run before the loop below, which loads the pictures by the same ids. The size matches
    // the 48 x 30 dialog units of the picture controls in kBoundItems.
    qx::editcmds::EnsureButtonBitmaps(kPictures, 2, DluX(48), DluY(30));
    for (int id : {IDC_CENTRE_PICTURE, IDC_OUTER_PICTURE})
        if (auto* picture = Item<QLabel>(id))
            picture->setPixmap(QPixmap::fromImage(qx::appui::LoadBitmapResource(id)));
    // clicked is not emitted by setChecked, so selecting a button in Load does not count as a
    // change.
    QObject::connect(Item<QAbstractButton>(IDC_CENTRE), &QAbstractButton::clicked, this, [this] { OnMode(0); });
    QObject::connect(Item<QAbstractButton>(IDC_OUTER), &QAbstractButton::clicked, this, [this] { OnMode(1); });
}

void CGraphTemplatePropsBoundPage::Load(CUnitSettings* settings)
{
    m_pSettings = settings;
    if (settings == nullptr)
        return;
    // Any stored value other than 0 counts as 1, and Store writes it back as 1.
    m_iMode = settings->m_iBoundMode != 0 ? 1 : 0;
    Item<QAbstractButton>(m_iMode != 0 ? IDC_OUTER : IDC_CENTRE)->setChecked(true);
}

// Reads no controls first, since OnMode keeps m_iMode up to date with every click.
void CGraphTemplatePropsBoundPage::Store()
{
    if (m_pSettings != nullptr)
        m_pSettings->m_iBoundMode = m_iMode;
}

void CGraphTemplatePropsBoundPage::OnMode(int mode)
{
    m_iMode = mode;
    Item<QAbstractButton>(mode != 0 ? IDC_OUTER : IDC_CENTRE)->setChecked(true);
    Changed();
}

// ---------------------------------------------------------------- grid

CGraphTemplatePropsGridPage::CGraphTemplatePropsGridPage(QWidget* parent)
    : CGraphTemplatePropsPage(template_pages::kGrid, parent)
{
    setObjectName(QString::number(kTemplateId));
    // The lengths fit the widest values at a factor of 1 with five decimals: 99.99900 takes 8
    // characters and -600.00000 takes 10.
    template_pages::SetupEdit(GetDlgItem(IDC_SPACING_X), 8, true);
    template_pages::SetupEdit(GetDlgItem(IDC_SPACING_Y), 8, true);
    template_pages::SetupEdit(GetDlgItem(IDC_CENTRE_X), 10, false);
    template_pages::SetupEdit(GetDlgItem(IDC_CENTRE_Y), 10, false);
    ConnectEdits({IDC_SPACING_X, IDC_SPACING_Y, IDC_CENTRE_X, IDC_CENTRE_Y});
}

void CGraphTemplatePropsGridPage::Load(CUnitSettings* settings)
{
    m_pSettings = settings;
    if (settings == nullptr)
        return;
    const double f = Factor();
    m_fSpacingX = settings->m_fGridSpacingX / f;
    m_fSpacingY = settings->m_fGridSpacingY / f;
    m_fCentreX = settings->m_fGridCentreX / f;
    m_fCentreY = settings->m_fGridCentreY / f;
    ShowNumber(IDC_SPACING_X, m_fSpacingX);
    ShowNumber(IDC_SPACING_Y, m_fSpacingY);
    ShowNumber(IDC_CENTRE_X, m_fCentreX);
    ShowNumber(IDC_CENTRE_Y, m_fCentreY);
}

bool CGraphTemplatePropsGridPage::ReadControls()
{
    // The limits are fixed in the settings' unit and divided by the factor to match what the user
    // types. With a factor of 10 a spacing may run from 0.0001 to 9.9999 and a centre from -60 to
    // 60, so a typed spacing of 12 is refused.
    const double f = Factor();
    struct Field {
        int id;
        // A reference to the page's member: an accepted number lands there directly, and a refused
        // one leaves the old value for ShowNumber to restore.
        double& value;
        double low, high;
    };
    Field fields[] = {
        {IDC_SPACING_X, m_fSpacingX, 0.001 / f, 99.999 / f},
        {IDC_SPACING_Y, m_fSpacingY, 0.001 / f, 99.999 / f},
        {IDC_CENTRE_X, m_fCentreX, -600.0 / f, 600.0 / f},
        {IDC_CENTRE_Y, m_fCentreY, -600.0 / f, 600.0 / f},
    };
    // Field by field: a value outside is refused with the message and the field shows the
    // previous value again; the others are still read.
    for (Field& field : fields) {
        double value = 0.0;
        const bool number = ReadNumber(field.id, value);
        if (number && value >= field.low && value <= field.high) {
            field.value = value;
            continue;
        }
        // Text that is no number gets the same message as a number out of range; the limits in it
        // are in the shown unit.
        const std::string text = qx::appui::FormatText(kRangeMessage, field.low, field.high);
        UniMessageBox(QString::fromStdString(text).toStdU16String(), qx::ui::MB_OK);
        ShowNumber(field.id, field.value);
    }
    return true;
}

void CGraphTemplatePropsGridPage::Store()
{
    if (m_pSettings == nullptr)
        return;
    // A refused field already holds its previous value again after this, so all four can be
    // written without another check.
    ReadControls();
    const double f = Factor();
    m_pSettings->m_fGridSpacingX = static_cast<float>(m_fSpacingX * f);
    m_pSettings->m_fGridSpacingY = static_cast<float>(m_fSpacingY * f);
    m_pSettings->m_fGridCentreX = static_cast<float>(m_fCentreX * f);
    m_pSettings->m_fGridCentreY = static_cast<float>(m_fCentreY * f);
}

void CGraphTemplatePropsGridPage::SetUnitLabels(const std::u16string& label)
{
    for (int id : {IDC_UNIT_1, IDC_UNIT_2, IDC_UNIT_3, IDC_UNIT_4})
        if (auto* text = Item<QLabel>(id))
            text->setText(QString::fromStdU16String(label));
}

// ---------------------------------------------------------------- sort

CGraphTemplatePropsSortPage::CGraphTemplatePropsSortPage(QWidget* parent)
    : CGraphTemplatePropsPage(template_pages::kSort, parent)
{
    setObjectName(QString::number(kTemplateId));
    template_pages::SetupEdit(GetDlgItem(IDC_ANGLE), 8, true);
    ConnectEdits({IDC_ANGLE});
    for (int id : {IDC_STATIC_SORT, IDC_MOVING_SORT})
        QObject::connect(Item<QAbstractButton>(id), &QAbstractButton::clicked, this, [this, id] { OnSortBox(id); });
    // An exchange made with false writes the variable into the edit; ReadControls passes true for
    // the opposite direction. This gives the edit an angle before the first Load.
    qx::ui::FieldExchange exchange(*this, false);
    double angle = m_iAngle;
    exchange.Double(IDC_ANGLE, angle, 0.0, 360.0, 5);
    UpdateControls();
}

// Keeps the two check boxes opposite, so exactly one is ticked, and enables the angle's controls
// only for the moving sort.
void CGraphTemplatePropsSortPage::UpdateControls()
{
    Item<QAbstractButton>(IDC_STATIC_SORT)->setChecked(m_bStatic);
    Item<QAbstractButton>(IDC_MOVING_SORT)->setChecked(!m_bStatic);
    for (int id : {IDC_ANGLE, IDC_DEGREES, IDC_STANDARD})
        GetDlgItem(id)->setEnabled(!m_bStatic);
}

void CGraphTemplatePropsSortPage::Load(CUnitSettings* settings)
{
    m_pSettings = settings;
    if (settings == nullptr)
        return;
    m_bStatic = settings->m_iSortMode != 0;
    // With static sort on, the page shows angle 1 whatever the settings hold; the stored angle
    // appears only with the moving sort.
    m_iAngle = m_bStatic ? 1 : settings->m_iSortAngle;
    qx::ui::FieldExchange exchange(*this, false);
    double angle = m_iAngle;
    exchange.Double(IDC_ANGLE, angle, 0.0, 360.0, 5);
    UpdateControls();
}

bool CGraphTemplatePropsSortPage::ReadControls()
{
    qx::ui::FieldExchange exchange(*this, true);
    double angle = m_iAngle;
    exchange.Double(IDC_ANGLE, angle, 0.0, 360.0, 5);
    if (exchange.Failed()) {
        // The range check reported it; the edit shows the previous angle again.
        ShowNumber(IDC_ANGLE, m_iAngle);
        return false;
    }
    // The angle is kept in whole degrees and the fraction is cut off, not rounded: 45.7 becomes
    // 45.
    m_iAngle = static_cast<int>(angle);
    return true;
}

void CGraphTemplatePropsSortPage::Store()
{
    // The result can be ignored: after a refusal m_iAngle still holds the previous angle, and that
    // is what gets stored.
    ReadControls();
    if (m_pSettings == nullptr)
        return;
    m_pSettings->m_iSortAngle = m_iAngle;
    m_pSettings->m_iSortMode = m_bStatic ? 1 : 0;
}

void CGraphTemplatePropsSortPage::OnSortBox(int id)
{
    const bool checked = Item<QAbstractButton>(id)->isChecked();
    // A click on either box flips the mode: ticking the moving box gives !true, so static goes
    // off, and unticking it turns static on. UpdateControls then sets the other box to match.
    m_bStatic = id == IDC_STATIC_SORT ? checked : !checked;
    UpdateControls();
    Changed();
}

void CGraphTemplatePropsSortPage::OnStandard()
{
    m_iAngle = 1;
    qx::ui::FieldExchange exchange(*this, false);
    double angle = m_iAngle;
    exchange.Double(IDC_ANGLE, angle, 0.0, 360.0, 5);
}

bool CGraphTemplatePropsSortPage::OnCommand(int id)
{
    // The click comes in through the dialog, which dispatches the ids of the current page's
    // buttons to it; other ids go on to the base class.
    if (id == IDC_STANDARD) {
        OnStandard();
        return true;
    }
    return CGraphTemplatePropsPage::OnCommand(id);
}

/*
 * Extends the common fill-parameter dialog with compensation lengths, three fill switches and two
 * parameter-set choices. The values go from the fill properties into the members in LoadExtra,
 * between members and controls in ExchangeExtra, and back into the properties in CopyExtra. The
 * parameter-set choice takes a separate way: FillIndexLists reads it from the target, and
 * ChangedIndex returns it as a new property or as null. The members hold list positions rather
 * than indexes, and the two lists count differently, so the methods that convert them have to be
 * changed together.
 */
#include "app/editcmds/CGraphFillParameterDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <algorithm>
#include <cmath>

#include "app/editcmds/CGraphComponentPage.h"
#include "app/editcmds/PageControls.h"
#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/screen/DeviceColours.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"
#include "app/ui/controls/CUnicodeCombobox.h"
#include "app/ui/controls/ControlText.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/FieldExchange.h"

using Fill = CGraphFillProperties;

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kComboBox;
using qx::appui::kGroupBox;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::editcmds::MakeNumEdit;

// ExchangeExtra applies this limit to all five lengths, the outline distance included, so -12000
// becomes -10000.
constexpr float kMaxCompensation = 10000.0f;  // micrometres, either sign

// Template 17152, 263 x 389 dialog units.
constexpr DialogItem kFullItems[] = {
    {14830, kGroupBox, 7, 7, 249, 32, 14830},
    {14831, kStatic, 14, 21, 102, 10, 14831},
    {14832, MakeNumEdit, 118, 19, 56, 12, 0},
    {15208, kStatic, 178, 21, 24, 10, 15208},
    {14833, kCheckBox, 14, 45, 230, 10, 14833},
    {14844, kCheckBox, 14, 57, 230, 10, 14844},
    {14835, kCheckBox, 14, 69, 230, 10, 14835},
    {15433, kGroupBox, 7, 83, 249, 82, 15433},
    {15434, kStatic, 14, 98, 102, 10, 15434},
    {15435, MakeNumEdit, 118, 96, 56, 12, 0},
    {15212, kStatic, 178, 98, 24, 10, 15212},
    {15436, kStatic, 14, 114, 120, 10, 15436},
    {15440, kStatic, 20, 129, 30, 10, 15440},
    {15437, MakeNumEdit, 52, 127, 50, 12, 0},
    {15441, kStatic, 112, 129, 28, 10, 15441},
    {15439, MakeNumEdit, 142, 127, 50, 12, 0},
    {15438, kStatic, 197, 129, 24, 10, 15438},
    {15450, kStatic, 14, 147, 60, 10, 15450},
    {15452, kComboBox, 110, 145, 60, 12, 0},
    {14845, kGroupBox, 7, 171, 249, 184, 14845},
    {14846, kStatic, 14, 186, 102, 10, 14846},
    {14852, MakeNumEdit, 118, 184, 56, 12, 0},
    {15216, kStatic, 178, 186, 24, 10, 15216},
    {14847, kStatic, 14, 202, 102, 10, 14847},
    {14474, MakeNumEdit, 118, 200, 56, 12, 0},
    {15209, kStatic, 178, 202, 24, 10, 15209},
    {14848, kStatic, 14, 218, 102, 10, 14848},
    {14338, MakeNumEdit, 118, 216, 56, 12, 0},
    {15211, kStatic, 178, 218, 24, 10, 15211},
    {14849, kCheckBox, 14, 234, 230, 10, 14849},
    {14850, kStatic, 14, 250, 104, 10, 14850},
    {14397, MakeNumEdit, 118, 248, 56, 12, 0},
    {14851, kStatic, 14, 264, 104, 20, 14851},
    {14424, MakeNumEdit, 118, 268, 56, 12, 0},
    {15217, kStatic, 178, 270, 24, 10, 15217},
    {15442, kStatic, 14, 290, 120, 10, 15442},
    {15446, kStatic, 20, 305, 30, 10, 15446},
    {15443, MakeNumEdit, 52, 303, 50, 12, 0},
    {15447, kStatic, 112, 305, 28, 10, 15447},
    {15445, MakeNumEdit, 142, 303, 50, 12, 0},
    {15444, kStatic, 197, 305, 24, 10, 15444},
    {15480, kCheckBox, 14, 322, 110, 10, 15480},
    {15448, kCheckBox, 14, 334, 110, 10, 15448},
    {15449, kCheckBox, 14, 346, 110, 10, 15449},
    {15451, kStatic, 124, 324, 44, 10, 15451},
    {15453, MakeControl<CUnicodeCombobox>, 170, 322, 80, 12, 0},
    {1, MakeControl<CBackgroundButton>, 66, 366, 56, 14, 1},
    {2, MakeControl<CBackgroundButton>, 140, 366, 56, 14, 2},
};
constexpr qx::appui::DialogTemplate kFullTemplate{17152, 263, 389, kFullItems, "MS Shell Dlg", 8};

}  // namespace

// While the base constructor runs, virtual calls do not yet reach this class. The hooks overridden
// here, InitExtra among them, therefore take effect only in calls made after construction.
CGraphFillParameterDlg::CGraphFillParameterDlg(QWidget* parent) : CGraphFillParameterBaseDlg(kFullTemplate, parent)
{
    setObjectName(QString::number(kTemplateId));
}

// Prepares the number fields that only this dialog has. A control that Item does not find is
// skipped, so the method also copes with a template lacking some of them.
void CGraphFillParameterDlg::InitExtra()
{
    if (auto* edit = Item<CNumEdit>(IDC_OUTLINE_DISTANCE)) {
        edit->SetDecimals(5);
        // The limit counts characters, not digits: "-1234.5678" with its sign and decimal point
        // just fits.
        edit->setMaxLength(10);
    }
    for (int id : {IDC_OUTLINE_ACC_BEGIN, IDC_OUTLINE_ACC_END, IDC_FILL_ACC_BEGIN, IDC_FILL_ACC_END}) {
        if (auto* edit = Item<CNumEdit>(id)) {
            edit->SetDecimals(3);
            edit->setMaxLength(10);
        }
    }
}

// Only fills the members; the controls change when ExchangeExtra next runs in the showing
// direction.
void CGraphFillParameterDlg::LoadExtra(const Fill& fill)
{
    m_fOutlineDistance = fill.GetFloatValue(Fill::kOutlineOffset);
    m_fFillAccBegin = fill.GetFloatValue(Fill::kAccelerationBegin);
    m_fFillAccEnd = fill.GetFloatValue(Fill::kAccelerationEnd);
    m_fOutlineAccBegin = fill.GetFloatValue(Fill::kOutlineAccelerationBegin);
    m_fOutlineAccEnd = fill.GetFloatValue(Fill::kOutlineAccelerationEnd);
    // Exactly 1 counts as set. A stored 2 would load as 0, and CopyExtra would then see a
    // difference and write the 0 back.
    m_bSorted = fill.GetIntValue(Fill::kFlag21) == 1;
    m_bBidirectional = fill.GetIntValue(Fill::kBidirectional) == 1;
    m_bMeander = fill.GetIntValue(Fill::kFlag22) == 1;
}

// Rebuilds both lists and derives the selected positions from the target's index property. It has
// to run before the positions are shown, because clearing the lists drops their selection.
void CGraphFillParameterDlg::FillIndexLists()
{
    auto* outline = Item<QComboBox>(IDC_OUTLINE_INDEX);
    auto* fill = Item<CUnicodeCombobox>(IDC_FILL_INDEX);
    if (outline == nullptr || fill == nullptr)
        return;
    outline->clear();
    fill->clear();
    // This extra first entry makes a position in the fill list equal to its index: 0 follows the
    // outline and 3 is set 3. The outline list has no such entry, so set 3 sits at position 2
    // there.
    fill->AddStringW(qx::appui::LoadTextW(kSameAsOutlineText));
    const int count = CGraphComponentPage::ParameterIndexCount(m_pHost);
    for (int i = 1; i <= count; ++i) {
        outline->addItem(QString::number(i));
        fill->addItem(QString::number(i));
    }
    // A target without an index property counts as outline set 1 with the fill following the
    // outline. ChangedIndex uses the same defaults and must stay in step with them.
    const CGraphTwoIntProperty* index = TargetIndex();
    const int first = index != nullptr ? index->GetInt() : 1;
    const int second = index != nullptr ? index->GetSecond() : 0;
    // Stored indexes that the lists cannot show fall back to set 1. With four sets, a fill index
    // of 7 gives position 1 and an outline index of 7 gives position 0, while a negative fill
    // index becomes 0, the outline's.
    m_nFillIndex = second > count ? 1 : std::max(second, 0);
    m_nOutlineIndex = first > count || first < 1 ? 0 : first - 1;
}

// Moves the extra values between controls and members in the direction given by dx. Lengths come
// first, then the list positions, then the check boxes.
void CGraphFillParameterDlg::ExchangeExtra(qx::ui::FieldExchange& dx)
{
    const std::pair<int, float*> lengths[] = {{IDC_OUTLINE_DISTANCE, &m_fOutlineDistance},
                                              {IDC_FILL_ACC_BEGIN, &m_fFillAccBegin},
                                              {IDC_FILL_ACC_END, &m_fFillAccEnd},
                                              {IDC_OUTLINE_ACC_BEGIN, &m_fOutlineAccBegin},
                                              {IDC_OUTLINE_ACC_END, &m_fOutlineAccEnd}};
    // When saving, the first length that cannot be read ends the exchange, so the list positions
    // and switches keep their former member values. When showing, the lists must be filled before
    // a position can be selected in them.
    if (dx.IsSaving()) {
        for (const auto& [id, value] : lengths)
            if (!ReadLength(dx, id, *value))
                return;
    } else {
        FillIndexLists();
    }
    // The limit holds in both directions: a value loaded from the properties is cut before it is
    // shown, and a typed one before CopyExtra can store it.
    for (const auto& [id, value] : lengths) {
        *value = std::clamp(*value, -kMaxCompensation, kMaxCompensation);
        if (!dx.IsSaving())
            ShowLength(id, *value);
    }
    auto* outline = Item<QComboBox>(IDC_OUTLINE_INDEX);
    auto* fill = Item<QComboBox>(IDC_FILL_INDEX);
    if (dx.IsSaving()) {
        // A combo box without a selection reports -1; the member then keeps its last valid
        // position.
        if (outline != nullptr && outline->currentIndex() >= 0)
            m_nOutlineIndex = outline->currentIndex();
        if (fill != nullptr && fill->currentIndex() >= 0)
            m_nFillIndex = fill->currentIndex();
    } else {
        if (outline != nullptr)
            outline->setCurrentIndex(m_nOutlineIndex);
        if (fill != nullptr)
            fill->setCurrentIndex(m_nFillIndex);
    }
    // Check works in both directions, so these three lines serve loading and saving alike.
    dx.Check(IDC_MEANDER, m_bMeander);
    dx.Check(IDC_SORTED, m_bSorted);
    dx.Check(IDC_BIDIRECTIONAL, m_bBidirectional);
}

// Writes only the values that differ from those in the fill and returns whether there was one, so
// confirming an untouched dialog does not count as a change.
bool CGraphFillParameterDlg::CopyExtra(Fill& fill)
{
    const float unit = UnitScale();
    bool changed = false;
    auto length = [&](std::uint32_t id, float value, const char* key) {
        // The tolerance keeps rounding in the edit fields from passing as a change. With a unit
        // scale of 1, going from 12.00 to 12.04 is ignored and going to 12.10 is stored. It grows
        // with the scale, since the values compared do too.
        if (std::fabs(fill.GetFloatValue(id) - value) > 0.051f * unit) {
            fill.SetFloat(id, value);
            changed = true;
            // The key is written only together with a changed value. The switches below go into
            // the fill alone.
            WriteFloatKey(key, value);
        }
    };
    auto flag = [&](std::uint32_t id, int value) {
        if (fill.GetIntValue(id) != value) {
            fill.SetInt(id, value);
            changed = true;
        }
    };
    length(Fill::kOutlineOffset, m_fOutlineDistance, "OutlineOffset");
    length(Fill::kAccelerationBegin, m_fFillAccBegin, "AccelerationCompensationB");
    length(Fill::kAccelerationEnd, m_fFillAccEnd, "AccelerationCompensationE");
    length(Fill::kOutlineAccelerationBegin, m_fOutlineAccBegin, "AccelerationCompensationOB");
    length(Fill::kOutlineAccelerationEnd, m_fOutlineAccEnd, "AccelerationCompensationOE");
    flag(Fill::kFlag21, m_bSorted);
    flag(Fill::kBidirectional, m_bBidirectional);
    flag(Fill::kFlag22, m_bMeander);
    return changed;
}

// Returns a new index property for the caller to apply, or null when the choice equals what the
// target already has.
std::shared_ptr<CGraphTwoIntProperty> CGraphFillParameterDlg::ChangedIndex()
{
    const CGraphTwoIntProperty* index = TargetIndex();
    const int first = index != nullptr ? index->GetInt() : 1;
    const int second = index != nullptr ? index->GetSecond() : 0;
    // Turns the list position back into an index, the reverse of the last line of FillIndexLists.
    // If that method had to replace a stored index of 7 by position 0, the result here is 1, which
    // differs from 7 and yields a property even though the user touched nothing.
    const int outline = m_nOutlineIndex + 1;
    if (outline == first && m_nFillIndex == second)
        return nullptr;
    return std::make_shared<CGraphTwoIntProperty>(CGraphTemplateComponent::kParameterProperty, outline, m_nFillIndex);
}

// Derives the enabled state from the check boxes as they stand on screen, not from the members, so
// it is also right between a click and the next exchange.
void CGraphFillParameterDlg::UpdateEnabledStates()
{
    auto checked = [this](int id) {
        auto* box = Item<QAbstractButton>(id);
        // A box missing from the template counts as not checked, which disables whatever depends
        // on it.
        return box != nullptr && box->isChecked();
    };
    const bool f = checked(IDC_FILL), m = checked(IDC_MULTIPLE), q = checked(IDC_MEANDER), o = checked(IDC_OUTLINE);
    // Passes and the angle change between them need both the fill and its multiple switch.
    Enable({14851, IDC_ANGLE_CHANGE, 14850, IDC_PASSES, 15217}, f && m);
    Enable({IDC_MULTIPLE, 14846, IDC_DIRECTION, 14848, IDC_LINE_DISTANCE, 14847, IDC_BORDER, 15209, 15211, 15216, 15442,
            15446, 15447, 15444, 15451, IDC_FILL_INDEX, IDC_FILL_ACC_BEGIN, IDC_FILL_ACC_END, IDC_MEANDER, IDC_FILL_GROUP},
           f);
    // Meander excludes sorted and bidirectional. Their check marks stay as they are and are still
    // saved; only the access is blocked.
    Enable({IDC_SORTED, IDC_BIDIRECTIONAL}, f && !q);
    // The outline distance hangs on a flag of the dialog, not on a check box, so it stays
    // accessible even with the outline switched off.
    Enable({15212, 15434, IDC_OUTLINE_DISTANCE, 15433}, !m_bNoOutlineOffset);
    Enable({15438, 15441, 15440, 15436, IDC_OUTLINE_ACC_BEGIN, IDC_OUTLINE_ACC_END}, o);
}

// The base handles the labels common to both dialogs; this adds the unit labels of the extra
// lengths and the precision of the outline distance.
void CGraphFillParameterDlg::SetUnitTexts(bool inch)
{
    CGraphFillParameterBaseDlg::SetUnitTexts(inch);
    for (int id : {15212, 15438, 15444})
        if (QWidget* label = GetDlgItem(id))
            qx::appui::SetWindowTextW(*label, qx::appui::LoadTextW(inch ? 16186 : 16185));
    for (int id : {IDC_OUTLINE_DISTANCE})
        if (auto* edit = Item<CNumEdit>(id))
            edit->SetDecimals(inch ? 5 : 4);
}

// Takes the two boxes that UpdateEnabledStates depends on and leaves every other id to the base.
// Returning true ends the handling, so the base does not see these two clicks.
bool CGraphFillParameterDlg::OnCommand(int id)
{
    if (id == IDC_OUTLINE || id == IDC_MEANDER) {
        UpdateEnabledStates();
        return true;
    }
    return CGraphFillParameterBaseDlg::OnCommand(id);
}

/*
 * Lays out the shorter fill-parameter dialog as a constant table of controls and passes it to the
 * base dialog. The class overrides nothing, so loading, checking and storing the values rest with
 * CGraphFillParameterBaseDlg. Every control id used here also occurs in the table of
 * CGraphFillParameterDlg, so an id changed in one table has to be changed in the other as well.
 */
#include "app/editcmds/CGraphFillParameterClassicDlg.h"

#include "app/editcmds/PageControls.h"
#include "app/ui/controls/CBackgroundButton.h"
#include "app/ui/controls/CNumEdit.h"

namespace {

using qx::appui::DialogItem;
using qx::appui::kCheckBox;
using qx::appui::kGroupBox;
using qx::appui::kStatic;
using qx::appui::MakeControl;
using qx::editcmds::MakeNumEdit;

// Template 17641, 218 x 239 dialog units; the labels carry their catalogue texts.
constexpr DialogItem kClassicItems[] = {
    {14830, kGroupBox, 7, 7, 204, 32, 14830},
    {14831, kStatic, 14, 21, 74, 10, 14831},
    {14832, MakeNumEdit, 110, 19, 56, 12, 0},
    {15208, kStatic, 170, 21, 24, 10, 15208},
    {14833, kCheckBox, 14, 45, 190, 10, 14833},
    {14844, kCheckBox, 14, 57, 190, 10, 14844},
    {14835, kCheckBox, 14, 69, 190, 10, 14835},
    {14845, kGroupBox, 7, 83, 204, 124, 14845},
    {14846, kStatic, 14, 98, 95, 10, 14846},
    {14852, MakeNumEdit, 110, 96, 56, 12, 0},
    {15216, kStatic, 170, 98, 24, 10, 15216},
    {14847, kStatic, 14, 114, 95, 10, 14847},
    {14474, MakeNumEdit, 110, 112, 56, 12, 0},
    {15209, kStatic, 170, 114, 24, 10, 15209},
    {14848, kStatic, 14, 130, 95, 10, 14848},
    {14338, MakeNumEdit, 110, 128, 56, 12, 0},
    {15211, kStatic, 170, 130, 24, 10, 15211},
    {14849, kCheckBox, 14, 146, 190, 10, 14849},
    {14850, kStatic, 14, 162, 95, 10, 14850},
    {14397, MakeNumEdit, 110, 160, 56, 12, 0},
    {14851, kStatic, 14, 176, 95, 20, 14851},
    {14424, MakeNumEdit, 110, 180, 56, 12, 0},
    {15217, kStatic, 170, 182, 24, 10, 15217},
    {1, MakeControl<CBackgroundButton>, 48, 216, 56, 14, 1},
    {2, MakeControl<CBackgroundButton>, 114, 216, 56, 14, 2},
};
constexpr qx::appui::DialogTemplate kClassicTemplate{17152, 218, 239, kClassicItems, "MS Shell Dlg", 8};

}  // namespace

// The template and its item table are namespace constants with static storage, so they outlive
// every dialog built from them.
CGraphFillParameterClassicDlg::CGraphFillParameterClassicDlg(QWidget* parent) : CGraphFillParameterBaseDlg(kClassicTemplate, parent)
{
    // The object name is the class's template number as text, "17641", which tells this dialog
    // apart from the full one in a lookup by name.
    setObjectName(QString::number(kTemplateId));
}

/*
 * Lets the user edit the start and end script of one layer on private copies. The caller hands the
 * layer to SetLayer, runs the dialog modally and, after IDOK, calls GetScripts to write the result
 * back. Between the two, OnInitDialog carries the member strings into the edit controls and OnOK
 * carries them back, so a cancelled dialog leaves the layer and the members as they were.
 */
#include "app/editcmds/layout/CGraphLayerEditDlg.h"

#include <stdexcept>

#include "app/configbase/pset/CScriptingDefaultsDlg.h"
#include "app/editorbase/CLayer.h"
#include "app/editorbase/IEditorSession.h"
#include "app/shell/AppServices.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/ControlText.h"
#include "core/persist/AsciiChars.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;

namespace {

using ED = CGraphLayerEditDlg;
// The two script edits have no text id, hence the 0. They are 266 wide from x 7, which leaves the
// same margin of 7 at the right of the 280 wide template.
constexpr DialogItem kScriptsItems[] = {
    {ED::IDC_START_LABEL, qx::appui::kStatic, 7, 7, 120, 9, ED::IDC_START_LABEL},
    {ED::IDC_START, qx::appui::MakeControl<CGraphEditCtrl>, 7, 18, 266, 60, 0},
    {ED::IDC_END_LABEL, qx::appui::kStatic, 7, 84, 120, 9, ED::IDC_END_LABEL},
    {ED::IDC_END, qx::appui::MakeControl<CGraphEditCtrl>, 7, 95, 266, 60, 0},
    {ED::IDC_GLOBAL, qx::appui::kPushButton, 7, 163, 70, 14, ED::IDC_GLOBAL},
    {ED::IDC_OK, qx::appui::kPushButton, 169, 163, 50, 14, ED::IDC_OK},
    {ED::IDC_CANCEL, qx::appui::kPushButton, 223, 163, 50, 14, ED::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kScriptsTemplate{ED::kTemplateId, 280, 184, kScriptsItems, "MS Shell Dlg", 8};

std::string TrimmedScript(const std::string& text)
{
    return std::string(qx::TrimSpace(std::string_view(text)));
}

}  // namespace

CGraphLayerEditDlg::CGraphLayerEditDlg(QWidget* parent) : CUnicodeDialog(kScriptsTemplate, parent, true) {}

CGraphLayerEditDlg::~CGraphLayerEditDlg() = default;

void CGraphLayerEditDlg::SetLayer(const CLayer& layer)
{
    m_strStartScript = layer.m_strStartScript;
    m_strEndScript = layer.m_strEndScript;
}

// Trimming happens here and not in OnOK, so the members keep the text as it was typed. A script of
// nothing but white space reaches the layer as an empty string.
void CGraphLayerEditDlg::GetScripts(CLayer& layer) const
{
    layer.m_strStartScript = TrimmedScript(m_strStartScript);
    layer.m_strEndScript = TrimmedScript(m_strEndScript);
}

bool CGraphLayerEditDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    // These controls use their own id as the text id too, so one loop can label them.
    for (int id : {IDC_GLOBAL, IDC_START_LABEL, IDC_END_LABEL, IDC_OK, IDC_CANCEL})
        SetDlgItemTextFromId(this, static_cast<unsigned>(id));
    if (auto* start = Item<CGraphEditCtrl>(IDC_START))
        start->SetTextUtf8(m_strStartScript, false);
    if (auto* end = Item<CGraphEditCtrl>(IDC_END))
        end->SetTextUtf8(m_strEndScript, false);
    return true;
}

bool CGraphLayerEditDlg::OnCommand(int id)
{
    if (id == IDC_GLOBAL) {
        // The layer dialog edits the open editor's layers: the defaults are its database's.
        const qx::shell::AppServices* services = qx::editor::GetEditorServices();
        // Without services there is no database to open the defaults on, so this throws before the
        // dialog is built.
        if (services == nullptr)
            throw std::logic_error("CGraphLayerEditDlg: the script defaults need the open editor's services");
        CScriptingDefaultsDlg defaults(services->database, this);
        defaults.DoModal();  // its result does not matter here
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

void CGraphLayerEditDlg::OnOK()
{
    if (auto* start = Item<CGraphEditCtrl>(IDC_START))
        start->GetTextUtf8(m_strStartScript, false);
    if (auto* end = Item<CGraphEditCtrl>(IDC_END))
        end->GetTextUtf8(m_strEndScript, false);
    EndDialog(qx::ui::IDOK);
}

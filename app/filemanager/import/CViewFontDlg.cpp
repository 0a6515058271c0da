/*
 * Previews one font with a sample text the user can edit. The caller hands over font and name
 * through SetFont before the dialog opens; OnInitDialog fills the controls and draws once, and
 * each edit of the sample draws again. The drawing is a template text made from name and sample,
 * which the preview area receives together with the client's local database.
 */
#include "app/filemanager/import/CViewFontDlg.h"

#include "app/filemanager/import/FontDialogParts.h"
#include "app/filemanager/import/PreviewTemplates.h"
#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/ControlMessages.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "platform/sys/Utf16.h"
#include "uikit/MessageBoxes.h"

using qx::appui::DialogItem;
using qx::filemanager::TemplatePreviewArea;

namespace {

QWidget* MakeFontViewPreview(QWidget*)
{
    return new TemplatePreviewArea;
}

QWidget* MakeFontViewSample(QWidget*)
{
    return new CGraphEditCtrl;
}

// 260 × 160 dialog units: the name, the simulation with its preview, the sample text.
constexpr DialogItem kFontViewItems[] = {
    {CViewFontDlg::IDC_NAME, qx::appui::kStatic, 7, 7, 246, 9, CViewFontDlg::IDC_NAME},
    {CViewFontDlg::IDC_GROUP, qx::appui::kGroupBox, 7, 19, 246, 112, CViewFontDlg::IDC_GROUP},
    {CViewFontDlg::IDC_PREVIEW, MakeFontViewPreview, 14, 31, 232, 93, 0},
    {CViewFontDlg::IDC_SAMPLE_LABEL, qx::appui::kStatic, 7, 141, 30, 9, CViewFontDlg::IDC_SAMPLE_LABEL},
    {CViewFontDlg::IDC_SAMPLE, MakeFontViewSample, 40, 139, 150, 13, 0},
    {CViewFontDlg::IDC_CLOSE, qx::appui::kPushButton, 203, 139, 50, 14, CViewFontDlg::IDC_CLOSE},
};
constexpr qx::appui::DialogTemplate kFontViewTemplate{CViewFontDlg::kTemplateId, 260, 160, kFontViewItems};

}  // namespace

CViewFontDlg::CViewFontDlg(CDatabaseClient& database, QWidget* parent)
    : CUnicodeDialog(kFontViewTemplate, parent, true), m_Database(database)
{
}

CViewFontDlg::~CViewFontDlg() = default;

// Stores the pointer without taking ownership and redraws nothing. The name label is written in
// OnInitDialog alone, so a call after that would leave the old name on display.
void CViewFontDlg::SetFont(CCFont* font, const std::string& name)
{
    m_pFont = font;
    m_strName = name;
}

bool CViewFontDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    m_strSample = "Test";
    for (const int id : {IDC_GROUP, IDC_SAMPLE_LABEL, IDC_CLOSE, IDC_NAME})
        SetDlgItemTextFromId(this, unsigned(id));
    // Must follow the loop, which gives the name label its stock text as well; in the other order
    // the font's name would be overwritten.
    qx::appui::SetWindowTextW(*GetDlgItem(IDC_NAME), qx::platform::Utf8ToUtf16(m_strName));
    auto* sample = Item<CGraphEditCtrl>(IDC_SAMPLE);
    // Without this flag the edit control sends no EN_CHANGE, and the preview would stay at the
    // first sample text.
    sample->SetEventMask(sample->GetEventMask() | CRichEditCtrl::ENM_CHANGE);
    sample->SetTextUtf8(m_strSample, false);
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    DrawPreview();
    return true;
}

bool CViewFontDlg::OnCommand(int id)
{
    if (id == IDC_CLOSE) {
        // Closing by the button ends with IDOK, as there is nothing to cancel; other commands go
        // to the base class.
        EndDialog(qx::ui::IDOK);
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

bool CViewFontDlg::OnControlNotify(int id, int code)
{
    if (id == IDC_SAMPLE && code == qx::appui::EN_CHANGE) {
        // The stored sample has to be updated before drawing, because GetPreviewTemplate reads the
        // member and not the control.
        Item<CGraphEditCtrl>(IDC_SAMPLE)->GetTextUtf8(m_strSample, false);
        DrawPreview();
        return true;
    }
    return CUnicodeDialog::OnControlNotify(id, code);
}

std::string CViewFontDlg::GetPreviewTemplate() const
{
    return qx::filemanager::FontPreviewTemplate(m_strName, m_strSample);
}

void CViewFontDlg::DrawPreview()
{
    CPerDatabase* local = m_Database.GetDatabase();
    auto* preview = Item<TemplatePreviewArea>(IDC_PREVIEW);
    // The font pointer is tested here but not passed on: the template refers to the font by name.
    // Without a font or a local database, an empty template replaces whatever was shown before.
    if (!m_pFont || !local) {
        preview->SetTemplate({}, nullptr);
        return;
    }
    preview->SetTemplate(GetPreviewTemplate(), local);
}

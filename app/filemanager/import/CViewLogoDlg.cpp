/*
 * Draws one logo of the database, chosen by its name, in an area that grows with the dialog. The
 * controls come from a static item table, and initialisation fills in the button text, the title
 * and the preview. The name has to be set before that, because title and drawing are made from it
 * once, during initialisation. The drawing reads from the client's local database and is handed a
 * plain pointer to it.
 */
#include "app/filemanager/import/CViewLogoDlg.h"

#include "app/filemanager/import/FontDialogParts.h"
#include "app/filemanager/import/PreviewTemplates.h"
#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "uikit/MessageBoxes.h"
#include "uikit/ScaleLayout.h"

using qx::appui::DialogItem;
using qx::filemanager::InsetFrame;
using qx::filemanager::TemplatePreviewArea;

namespace {

QWidget* MakeLogoViewArea(QWidget*)
{
    auto* frame = new InsetFrame(CViewLogoDlg::kInset);
    frame->setFrameShape(QFrame::StyledPanel);
    new TemplatePreviewArea(frame);
    return frame;
}

// 220 × 170 dialog units: the drawing and the close button.
constexpr DialogItem kLogoViewItems[] = {
    {CViewLogoDlg::IDC_PREVIEW, MakeLogoViewArea, 7, 7, 206, 136, 0},
    {CViewLogoDlg::IDC_CLOSE, qx::appui::kPushButton, 163, 150, 50, 14, CViewLogoDlg::IDC_CLOSE},
};
constexpr qx::appui::DialogTemplate kLogoViewTemplate{CViewLogoDlg::kTemplateId, 220, 170, kLogoViewItems};

}  // namespace

CViewLogoDlg::CViewLogoDlg(CDatabaseClient& database, QWidget* parent)
    : CUnicodeDialog(kLogoViewTemplate, parent, true), m_Database(database)
{
}

CViewLogoDlg::~CViewLogoDlg() = default;

QWidget* CViewLogoDlg::GetDrawing() const
{
    QWidget* area = GetDlgItem(IDC_PREVIEW);
    // The dialog item is the inset frame, so the drawing has to be looked up beneath it.
    return area ? area->findChild<TemplatePreviewArea*>() : nullptr;
}

std::string CViewLogoDlg::GetPreviewTemplate() const
{
    return qx::filemanager::LogoPreviewTemplate(m_strName);
}

bool CViewLogoDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetDlgItemTextFromId(this, IDC_CLOSE);
    m_pLayout = std::make_unique<qx::ui::ScaleLayout>(this, size(), size());
    m_pLayout->AddAll();
    SetUnicodeTitleUtf8(qx::appui::LoadText(kLogoText) + " : " + m_strName);
    CPerDatabase* local = m_Database.GetDatabase();
    auto* drawing = static_cast<TemplatePreviewArea*>(GetDrawing());
    // Without a name or a local database the area keeps its empty text and paints only its
    // background.
    if (drawing && !m_strName.empty() && local)
        drawing->SetTemplate(GetPreviewTemplate(), local);
    return true;
}

bool CViewLogoDlg::OnCommand(int id)
{
    // The button ends the dialog with IDOK; other ids go on to the base class.
    if (id == IDC_CLOSE) {
        EndDialog(qx::ui::IDOK);
        return true;
    }
    return CUnicodeDialog::OnCommand(id);
}

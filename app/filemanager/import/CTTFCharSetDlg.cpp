/*
 * Shows the glyphs of the font page's current font in a character table. OnInitDialog builds the
 * table inside a framed placeholder, while the font itself arrives later: each showing of the page
 * starts a short timer, and OnTimer then fetches the font from the first page and refreshes the
 * table.
 */
#include "app/filemanager/import/CTTFCharSetDlg.h"

#include <QFrame>

#include "app/filemanager/import/CTTFImportDlg.h"

using qx::appui::DialogItem;

namespace {

QWidget* MakeTablePlace(QWidget*)
{
    auto* frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

constexpr DialogItem kCharSetItems[] = {
    {CTTFCharSetDlg::IDC_CHAR_TABLE, MakeTablePlace, 7, 7, 246, 186, 0},
};
constexpr qx::appui::DialogTemplate kCharSetTemplate{CTTFCharSetDlg::kTemplateId, 260, 200, kCharSetItems};

}  // namespace

CTTFCharSetDlg::CTTFCharSetDlg(CTTFImportDlg& firstPage, QWidget* parent)
    : CUnicodeDialog(kCharSetTemplate, parent, true), m_firstPage(firstPage)
{
}

CTTFCharSetDlg::~CTTFCharSetDlg() = default;

bool CTTFCharSetDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetEditorLock(false);
    if (QWidget* place = GetDlgItem(IDC_CHAR_TABLE)) {
        // The placeholder only gives position and border; the table's window fills its contents
        // rectangle, so the frame stays visible around it.
        m_pTable = std::make_unique<CImportCharTable>(place);
        QWidget* window = m_pTable->GetWindow();
        window->setGeometry(place->contentsRect());
        window->show();
        m_pTable->SetGrid(13, 10, 15, 22);
    }
    return true;
}

void CTTFCharSetDlg::showEvent(QShowEvent* event)
{
    CUnicodeDialog::showEvent(event);
    SetTimer(kRefreshTimer, kRefreshDelay);
}

void CTTFCharSetDlg::OnTimer(int id)
{
    if (id != kRefreshTimer)
        return CUnicodeDialog::OnTimer(id);
    KillTimer(kRefreshTimer);
    // Fetched anew after each showing, because the first page destroys its old font whenever it
    // builds another and a kept pointer would dangle.
    m_pShownFont = m_firstPage.GetFont();
    if (m_pTable) {
        m_pTable->SetFont(m_pShownFont);
        m_pTable->Refresh();
    }
}

/*
 * Runs a small dialog that asks for a layer name and hands it back in m_strName. The constructor
 * loads default caption and label texts, OnInitDialog puts them and the current name into the
 * controls, and OnOK closes the dialog once CheckName accepts the entry.
 */
#include "app/editor/CNewLayerDlg.h"

#include <QLabel>
#include <QTextEdit>

#include "app/ui/controls/CGraphEditCtrl.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "uikit/QtText.h"

using qx::appui::DialogItem;

namespace {

constexpr unsigned kNameEmpty = 7301;
constexpr unsigned kNameTooLong = 7426;
constexpr unsigned kNameColon = 7300;

// Without wrapping and scroll bars the multi-line text widget looks like a one-line field.
QWidget* MakeLayerNameEdit(QWidget*)
{
    auto* edit = new CGraphEditCtrl;
    edit->setLineWrapMode(QTextEdit::NoWrap);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return edit;
}

constexpr DialogItem kLayerNameItems[] = {
    {CNewLayerDlg::IDC_LABEL, qx::appui::kStatic, 7, 9, 50, 9, 0},
    {CNewLayerDlg::IDC_NAME, MakeLayerNameEdit, 60, 7, 130, 14, 0},
    {CNewLayerDlg::IDC_OK, qx::appui::kPushButton, 42, 32, 50, 14, 1},
    {CNewLayerDlg::IDC_CANCEL, qx::appui::kPushButton, 104, 32, 50, 14, CNewLayerDlg::IDC_CANCEL},
};
constexpr qx::appui::DialogTemplate kLayerNameTemplate{CNewLayerDlg::kTemplateId, 197, 53, kLayerNameItems,
                                                       "MS Shell Dlg", 8};

}  // namespace

CNewLayerDlg::CNewLayerDlg(QWidget* parent)
    : CUnicodeDialog(kLayerNameTemplate, parent),
      m_strCaption(qx::appui::LoadTextW(kCaptionAdd)),
      m_strLabel(qx::appui::LoadTextW(kLabel))
{
    // Return in the name confirms it.
    SetDefId(IDC_OK);
}

CNewLayerDlg::~CNewLayerDlg() = default;

// The first failing test decides the message. Length is counted in UTF-8 bytes: 29 ASCII letters
// pass, while 15 two-byte letters make 30 and are refused.
unsigned CNewLayerDlg::CheckName(const std::string& name)
{
    if (name.empty())
        return kNameEmpty;
    if (name.size() >= kTooLongBytes)
        return kNameTooLong;
    if (name.find(':') != std::string::npos)
        return kNameColon;
    return 0;
}

bool CNewLayerDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    // Caption and label are applied here rather than in the constructor, so values the caller sets
    // in between are shown.
    SetUnicodeTitle(m_strCaption);
    if (auto* label = Item<QLabel>(IDC_LABEL))
        label->setText(qx::ui::ToQString(m_strLabel));
    SetDlgItemTextFromId(this, IDC_CANCEL);
    if (auto* edit = Item<CGraphEditCtrl>(IDC_NAME)) {
        edit->SetTextUtf8(m_strName, false);
        // With everything selected, typing replaces the old name.
        edit->selectAll();
        edit->setFocus();
    }
    return false;  // the focus is set
}

bool CNewLayerDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_OK:
        OnOK();
        return true;
    case IDC_CANCEL:
        EndDialog(qx::ui::IDCANCEL);
        return true;
    default:
        return CUnicodeDialog::OnCommand(id);
    }
}

void CNewLayerDlg::OnOK()
{
    auto* edit = Item<CGraphEditCtrl>(IDC_NAME);
    std::string name;
    if (edit != nullptr)
        edit->GetTextUtf8(name, false);
    // Without an edit control the name stays empty and is refused as such.
    if (const unsigned message = CheckName(name)) {
        UniMessageBoxId(message, qx::ui::MB_OK);
        if (edit != nullptr)
            edit->setFocus();
        return;
    }
    // Stored after the check has passed, so a refused or cancelled entry leaves the caller's name
    // as it was.
    m_strName = name;
    EndDialog(qx::ui::IDOK);
}

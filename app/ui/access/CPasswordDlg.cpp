/*
 * Asks for a password and passes it to CAccessRights, either as a log-in or as a check of the
 * service code. OnOK reads the edit, wipes its own copy as soon as the rights have answered, and
 * keeps the dialog open on a wrong text. A successful log-in goes on to ShowLevel, which turns the
 * dialog into a short display that a timer ends. From then on m_bShowingLevel makes OnOK and
 * OnCancel do nothing.
 */
#include "app/ui/access/CPasswordDlg.h"

#include <QFont>
#include <QFontMetrics>
#include <QLabel>

#include "app/ui/ProgramInstance.h"
#include "app/ui/access/CAccessRights.h"
#include "app/ui/access/CPasswordEditCtrl.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/ControlTimers.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/CQxConfig.h"
#include "uikit/QtText.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

// The texts 7154, 1 and 2 come with the table. 160 × 62 dialog units: 240 × 101 pixels, wide enough for the level shown
// at (60, 30).
constexpr DialogItem kPasswordItems[] = {
    {CPasswordDlg::IDC_PROMPT, qx::appui::kStatic, 7, 7, 146, 10, CPasswordDlg::IDC_PROMPT},
    {CPasswordDlg::IDC_PASSWORD, MakeControl<CPasswordEditCtrl>, 7, 20, 146, 13, 0},
    {1, qx::appui::kPushButton, 49, 41, 50, 14, 1},
    {2, qx::appui::kPushButton, 103, 41, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kPasswordTemplate{0, 160, 62, kPasswordItems};

constexpr int kLevelTimer = 1;
constexpr qreal kSmallestPointSize = 6.0;
constexpr unsigned kWrongPassword = 7388;
constexpr unsigned kLevelText = 7380;

// The level text has a fixed place; a smaller font when the text is wider (a language's
// longer text, a wider screen font).
void FitFontToWidth(QWidget& control, const QString& text)
{
    QFont font = control.font();
    // A font sized in pixels reports a point size of -1, which leaves nothing to step down from.
    if (font.pointSizeF() <= 0)
        return;
    const int width = control.contentsRect().width();
    // Steps down by half a point and never below 6: from 7 it tries 6.5 and 6, then stops even if
    // the text is still too wide.
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() - 0.5 >= kSmallestPointSize)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    control.setFont(font);
}

}  // namespace

CPasswordDlg::CPasswordDlg(const CQxConfig& config, CAccessRights& rights, QWidget* parent)
    : CUnicodeDialog(kPasswordTemplate, parent), m_Config(config), m_Rights(rights)
{
}

CPasswordDlg::~CPasswordDlg()
{
    // The timer's callback holds this dialog's pointer, so it must not outlive the dialog when
    // that is destroyed before the time is up.
    qx::appui::ControlTimers::Get().Kill(*this, kLevelTimer);
    qx::appui::WipeText(m_strPassword);
}

CPasswordEditCtrl* CPasswordDlg::Edit() const
{
    return Item<CPasswordEditCtrl>(IDC_PASSWORD);
}

bool CPasswordDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    qx::appui::RegisterProgramInstance();
    CPasswordEditCtrl* edit = Edit();
    // Adds the change bit and keeps the others, as SetEventMask replaces the whole mask.
    edit->SetEventMask(edit->GetEventMask() | CPasswordEditCtrl::ENM_CHANGE);
    std::u16string product;
    m_Config.GetProductName(product);
    SetUnicodeTitle(product);
    DrawUnicodeCaption();
    edit->setFocus(Qt::OtherFocusReason);
    return false;
}

void CPasswordDlg::OnOK()
{
    if (m_bShowingLevel)
        return;
    UpdateData(true);
    // The result is not looked at: an empty edit goes on as an empty text, and the rights decide
    // whether it is right.
    Edit()->GetTextUtf8(m_strPassword);
    CAccessRights& rights = m_Rights;
    if (m_bServiceCodeMode) {
        const bool right = rights.IsServiceCode(m_strPassword);
        qx::appui::WipeText(m_strPassword);
        if (!right) {
            UniMessageBoxId(kWrongPassword, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
            return;
        }
        EndDialog(qx::ui::IDOK);
        return;
    }
    const int level = rights.Login(m_strPassword);
    qx::appui::WipeText(m_strPassword);
    // Level 0 is a valid answer, so only a negative number means that no level matched.
    if (level < 0) {
        UniMessageBoxId(kWrongPassword, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        return;
    }
    ShowLevel(level);
}

void CPasswordDlg::OnCancel()
{
    // The level is set already; the dialog ends with IDOK by itself.
    if (m_bShowingLevel)
        return;
    CUnicodeDialog::OnCancel();
}

void CPasswordDlg::ShowLevel(int level)
{
    // Set before anything else changes, so that a further OK cannot log in again with the edit now
    // emptied.
    m_bShowingLevel = true;
    Edit()->clear();
    if (QWidget* prompt = GetDlgItem(IDC_PROMPT)) {
        const std::u16string text = qx::appui::LoadTextW(kLevelText) + u" " + qx::ui::ToU16(QString::number(level));
        qx::appui::SetWindowTextW(*prompt, text);
        // These are pixels, not dialog units: the prompt ends at 60 + 120 = 180 and 30 + 25 = 55,
        // inside the 240 × 101 dialog. The font is fitted afterwards because it depends on this
        // width.
        prompt->setGeometry(60, 30, 120, 25);
        FitFontToWidth(*prompt, qx::ui::ToQString(std::u16string_view(text)));
    }
    for (const int id : {IDC_PASSWORD, 1, 2})
        if (QWidget* control = GetDlgItem(id))
            control->hide();
    // The event loop runs on while the level shows, so that it is painted.
    qx::appui::ControlTimers::Get().Set(*this, kLevelTimer, kLevelDisplayMs, [this] {
        // Stopped first, so that the dialog is ended once even if the timer would fire again.
        qx::appui::ControlTimers::Get().Kill(*this, kLevelTimer);
        EndDialog(qx::ui::IDOK);
    });
}

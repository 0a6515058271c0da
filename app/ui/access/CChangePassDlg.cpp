/*
 * Lets the user pick an access level and type its new password twice, then hands the password to
 * CAccessRights. OnInitDialog fills the level list and OnOK turns the chosen position back into a
 * level number, so the two must agree on which entries exist and in what order. UpdateData brings
 * the typed texts into the member strings through DoDataExchange. OnOK wipes both strings once a
 * password is refused or handed over, and the destructor wipes them again.
 */
#include "app/ui/access/CChangePassDlg.h"

#include <QLineEdit>
#include <QString>

#include "app/ui/access/CAccessRights.h"
#include "app/ui/controls/CUnicodeComboboxEx.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "uikit/FieldExchange.h"

using qx::appui::DialogItem;
using qx::appui::MakeControl;

namespace {

// The parameter is there to fit the maker column of the item table; the edit is created without a
// parent.
QWidget* MakePasswordEdit(QWidget*)
{
    auto* edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The labels come with the table; 202 × 86 dialog units (303 × 140 pixels).
constexpr DialogItem kChangeItems[] = {
    {CChangePassDlg::IDC_LEVEL_LABEL, qx::appui::kStatic, 7, 9, 95, 10, CChangePassDlg::IDC_LEVEL_LABEL},
    {CChangePassDlg::IDC_LEVEL, MakeControl<CUnicodeComboboxEx>, 105, 7, 90, 14, 0},
    {CChangePassDlg::IDC_PASSWORD_LABEL, qx::appui::kStatic, 7, 28, 95, 10, CChangePassDlg::IDC_PASSWORD_LABEL},
    {CChangePassDlg::IDC_PASSWORD, MakePasswordEdit, 105, 26, 90, 13, 0},
    {CChangePassDlg::IDC_REPETITION_LABEL, qx::appui::kStatic, 7, 46, 95, 10, CChangePassDlg::IDC_REPETITION_LABEL},
    {CChangePassDlg::IDC_REPETITION, MakePasswordEdit, 105, 44, 90, 13, 0},
    {1, qx::appui::kPushButton, 91, 65, 50, 14, 1},
    {2, qx::appui::kPushButton, 145, 65, 50, 14, 2},
};
// The controls end at 105 + 90 = 195 and 65 + 14 = 79, which leaves 7 units of margin in 202 × 86.
constexpr qx::appui::DialogTemplate kChangeTemplate{CChangePassDlg::kTemplateId, 202, 86, kChangeItems};

constexpr unsigned kLevelOne = 7381;
constexpr unsigned kLevelTwo = 7382;
constexpr unsigned kMismatch = 7383;
constexpr unsigned kEmpty = 7384;
constexpr unsigned kNotWritten = 7385;
constexpr unsigned kChanged = 7386;
constexpr unsigned kNotLettersAndDigits = 7387;

// The entry of level 1 with its digit 1 replaced: the entries of levels 0 and 3.
std::u16string LevelEntry(char16_t digit)
{
    // Each '1' in the text is replaced, not just the first, so the text must hold no other 1 in
    // any language.
    std::u16string text = qx::appui::LoadTextW(kLevelOne);
    for (char16_t& c : text)
        if (c == u'1')
            c = digit;
    return text;
}

}  // namespace

CChangePassDlg::CChangePassDlg(CAccessRights& rights, QWidget* parent)
    : CUnicodeDialog(kChangeTemplate, parent), m_Rights(rights)
{
}

CChangePassDlg::~CChangePassDlg()
{
    qx::appui::WipeText(m_strPassword);
    qx::appui::WipeText(m_strRepetition);
}

bool CChangePassDlg::IsValidPassword(std::string_view utf8)
{
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (text.isEmpty())
        return false;
    // Judged by code point, so a letter that takes two UTF-16 units counts as one letter.
    // Malformed UTF-8 has become U+FFFD by now, which is neither letter nor digit, and is refused.
    for (const char32_t c : text.toUcs4())
        if (!QChar::isLetter(c) && !QChar::isDigit(c))
            return false;
    return true;
}

void CChangePassDlg::DoDataExchange(qx::ui::FieldExchange& dx)
{
    CUnicodeDialog::DoDataExchange(dx);
    dx.Text(IDC_PASSWORD, m_strPassword);
    dx.Text(IDC_REPETITION, m_strRepetition);
}

bool CChangePassDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    DrawUnicodeCaption();
    const CAccessRights& rights = m_Rights;
    if (auto* levels = Item<CUnicodeComboboxEx>(IDC_LEVEL)) {
        if (rights.IsLevel0PasswordRequired())
            levels->AddTextW(LevelEntry(u'0'));
        levels->AddTextW(qx::appui::LoadTextW(kLevelOne));
        levels->AddTextW(qx::appui::LoadTextW(kLevelTwo));
        if (rights.CanEditLevel3Password())
            levels->AddTextW(LevelEntry(u'3'));
        levels->setCurrentIndex(0);
        levels->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void CChangePassDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    const auto refuse = [this](unsigned text) {
        UniMessageBoxId(text, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        qx::appui::WipeText(m_strPassword);
        qx::appui::WipeText(m_strRepetition);
    };
    // Compared first, so one filled and one empty field is reported as a mismatch; after this,
    // checking one string covers both.
    if (m_strPassword != m_strRepetition)
        return refuse(kMismatch);
    if (m_strPassword.empty())
        return refuse(kEmpty);
    if (!IsValidPassword(m_strPassword))
        return refuse(kNotLettersAndDigits);
    CAccessRights& rights = m_Rights;
    const auto* levels = Item<CUnicodeComboboxEx>(IDC_LEVEL);
    // The list position equals the level only when level 0 is listed. Without it the list starts
    // at level 1, so position 2 means 2 + 1 = 3. The condition must stay the one OnInitDialog used
    // to add the entry.
    const int level = (levels ? levels->currentIndex() : 0) + (rights.IsLevel0PasswordRequired() ? 0 : 1);
    const bool written = rights.SetPassword(level, m_strPassword);
    // Wiped before the message box goes up, so the strings do not hold the password while it is
    // open.
    qx::appui::WipeText(m_strPassword);
    qx::appui::WipeText(m_strRepetition);
    UniMessageBoxId(written ? kChanged : kNotWritten,
                    qx::ui::MB_OK | (written ? qx::ui::MB_ICONINFORMATION : qx::ui::MB_ICONHAND));
    EndDialog(qx::ui::IDOK);
}

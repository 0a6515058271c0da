/*
 * Loads three stored texts into edit fields and writes back only those that changed. The
 * constructor reads the texts, OnInitDialog fills the fields and records what each field gives
 * back, and OnOK uses that record to tell real edits from mere display differences. The arrays for
 * values, texts as read and texts as shown all share one index with kEntries and kScriptIds.
 */
#include "app/configbase/pset/CScriptingDefaultsDlg.h"

#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/DialogTemplate.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/persist/TextHelpers.h"
#include "uikit/QtText.h"
#include "uikit/WindowText.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using qx::appui::DialogItem;

namespace {

constexpr unsigned kScriptBadCharacter = 7391;

QWidget* MakeSectionEdit(QWidget*)
{
    auto* edit = new QPlainTextEdit;
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of putting a tab character into the script text.
    edit->setTabChangesFocus(true);
    return edit;
}

// EditText makes the same split between plain text edits and other widgets, so the two must change
// together.
void SetEditText(QWidget& edit, const std::string& utf8)
{
    if (auto* plain = dynamic_cast<QPlainTextEdit*>(&edit))
        plain->setPlainText(qx::ui::ToQString(utf8));
    else
        qx::ui::SetWindowText(edit, qx::ui::ToQString(utf8));
}

std::string EditText(const QWidget& edit)
{
    if (const auto* plain = dynamic_cast<const QPlainTextEdit*>(&edit))
        return qx::ui::ToUtf8(plain->toPlainText());
    return qx::ui::ToUtf8(qx::ui::GetWindowText(edit));
}

// Must keep the order of kEntries, because one index serves both; index 2 is the extension that
// OnOK checks.
constexpr int kScriptIds[3] = {CScriptingDefaultsDlg::IDC_HEADER, CScriptingDefaultsDlg::IDC_FOOTER,
                         CScriptingDefaultsDlg::IDC_EXTENSION};

constexpr DialogItem kScriptItems[] = {
    {CScriptingDefaultsDlg::IDC_HEADER_LABEL, qx::appui::kStatic, 7, 7, 160, 9, CScriptingDefaultsDlg::IDC_HEADER_LABEL},
    {CScriptingDefaultsDlg::IDC_HEADER, MakeSectionEdit, 7, 18, 160, 118, 0},
    {CScriptingDefaultsDlg::IDC_FOOTER_LABEL, qx::appui::kStatic, 179, 7, 160, 9, CScriptingDefaultsDlg::IDC_FOOTER_LABEL},
    {CScriptingDefaultsDlg::IDC_FOOTER, MakeSectionEdit, 179, 18, 160, 118, 0},
    {CScriptingDefaultsDlg::IDC_EXTENSION_LABEL, qx::appui::kStatic, 7, 146, 90, 9, CScriptingDefaultsDlg::IDC_EXTENSION_LABEL},
    {CScriptingDefaultsDlg::IDC_EXTENSION, qx::appui::kEdit, 100, 144, 67, 13, 0},
    {1, qx::appui::kPushButton, 235, 164, 50, 14, 1},
    {2, qx::appui::kPushButton, 289, 164, 50, 14, 2},
};
constexpr qx::appui::DialogTemplate kScriptTemplate{CScriptingDefaultsDlg::kTemplateId, 346, 185, kScriptItems, "MS Shell Dlg", 8};

}  // namespace

CScriptingDefaultsDlg::CScriptingDefaultsDlg(CDatabaseClient& database, QWidget* parent)
    : CUnicodeDialog(kScriptTemplate, parent), m_Database(database)
{
    // With no database selected the arrays stay empty and the fields start empty.
    if (!m_Database.GetDatabase())
        return;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        m_values[i] = m_Database.GetText(kCategory, kEntries[i]);
        m_read[i] = m_values[i];
    }
}

CScriptingDefaultsDlg::~CScriptingDefaultsDlg() = default;

bool CScriptingDefaultsDlg::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitle(qx::appui::LoadTextW(kTemplateId));
    for (const int id : {IDC_HEADER_LABEL, IDC_FOOTER_LABEL, IDC_EXTENSION_LABEL, 2})
        SetDlgItemTextFromId(this, id);
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (QWidget* edit = GetDlgItem(kScriptIds[i])) {
            SetEditText(*edit, m_values[i]);
            // An edit may show a text slightly otherwise (line ends); untouched, it is
            // still the text as read.
            m_shown[i] = EditText(*edit);
        }
    }
    return true;
}

void CScriptingDefaultsDlg::OnOK()
{
    // Works on a copy, so that a refused extension leaves m_values untouched.
    std::array<std::string, 3> values = m_values;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (const QWidget* edit = GetDlgItem(kScriptIds[i])) {
            values[i] = EditText(*edit);
            // A stored "a\r\nb" can come back from the field as "a\nb". While the field still
            // equals m_shown the stored form is kept, so the comparison with m_read finds no
            // change.
            if (values[i] == m_shown[i])
                values[i] = m_values[i];
        }
    }
    // The extension becomes part of the script files' names.
    if (HasInvalidFileNameChar(values[2])) {
        UniMessageBoxId(kScriptBadCharacter, qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
        if (QWidget* edit = GetDlgItem(IDC_EXTENSION))
            edit->setFocus();
        // Leaves before anything is written and without EndDialog, so the dialog stays open with
        // the typed texts.
        return;
    }
    m_values = values;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (m_values[i] != m_read[i])
            m_Database.CreateTextEntry(kCategory, kEntries[i], m_values[i]);
    }
    EndDialog(qx::ui::IDOK);
}

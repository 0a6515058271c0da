/*
 * Edits text that is UTF-16 in the control and UTF-8 in the model, converting at the border.
 * FilterInput guards what goes in and ValidateText judges the finished text; both act only with
 * validation on and the file name flag set. The DDX functions at the end move the whole text
 * between a dialog's edit and a variable, in the direction the exchange gives.
 */
#include "app/ui/controls/CFilteredEdit.h"

#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/TextHelpers.h"
#include "uikit/FieldExchange.h"
#include "uikit/IdDialog.h"
#include "uikit/QtText.h"

CFilteredEdit::CFilteredEdit(QWidget* parent) : CRichEditCtrl(parent) {}

CFilteredEdit::~CFilteredEdit() = default;

bool CFilteredEdit::IsRefusedNameChar(char16_t character)
{
    return std::u16string_view(u"\"()*:<>?|").find(character) != std::u16string_view::npos;
}

std::optional<QString> CFilteredEdit::FilterInput(const QString& text, bool)
{
    // One refused character rejects the whole insertion: "a:b" is not cut down to "ab".
    if (m_bActive && (m_nFilter & kFileNameFilter))
        for (QChar c : text)
            if (IsRefusedNameChar(c.unicode()))
                return std::nullopt;
    return text;
}

bool CFilteredEdit::ValidateText(bool showMessage)
{
    if (!m_bActive || !(m_nFilter & kFileNameFilter))
        return true;
    std::string text;
    // The result can be ignored: after a failed read the text is still empty and gets message
    // 7301.
    GetTextUtf8(text, false);
    const std::string_view trimmed = qx::TrimSpace(std::string_view(text));
    unsigned message = 0;
    if (trimmed.empty())
        message = 7301;
    else if (trimmed.size() >= 30)
        message = 7426;
    if (message == 0)
        return true;
    if (showMessage)
        UniMessageBoxId(message, qx::ui::MB_ICONHAND);
    return false;
}

bool CFilteredEdit::SetTextW(std::u16string_view text, bool selectionOnly)
{
    return CRichEditCtrl::SetTextW(text, selectionOnly);
}

bool CFilteredEdit::SetTextUtf8(std::string_view utf8, bool selectionOnly)
{
    SetEventMask(ENM_CHANGE);
    return SetTextW(Utf8ToCStringW(utf8), selectionOnly);
}

bool CFilteredEdit::GetTextW(std::u16string& text, bool selectionOnly) const
{
    return CRichEditCtrl::GetTextW(text, selectionOnly);
}

bool CFilteredEdit::GetTextUtf8(std::string& utf8, bool selectionOnly) const
{
    std::u16string text;
    if (!GetTextW(text, selectionOnly))
        return false;
    // Written only after a successful read, so the caller's old value survives a failure.
    utf8 = CStringWToUtf8(text);
    return true;
}

void CFilteredEdit::SetOnScreenKeyboard(unsigned captionId, int nextControl, int type, unsigned position)
{
    m_keyboard.Set(qx::appui::LoadTextW(captionId), nextControl, type, position);
}

bool CFilteredEdit::SetOnScreenKeyboard(std::u16string_view caption, int nextControl, int type, unsigned position)
{
    return m_keyboard.Set(std::u16string(caption), nextControl, type, position);
}

namespace {

template <class Edit = CFilteredEdit>
Edit* FilteredEditOf(qx::ui::FieldExchange& dx, int id)
{
    return dx.GetDialog().Item<Edit>(id);
}

}  // namespace

void DDX_FilteredEdit(qx::ui::FieldExchange& dx, int id, std::string& utf8)
{
    CFilteredEdit* edit = FilteredEditOf(dx, id);
    if (!edit)
        return;
    // Saving goes from control to variable, otherwise from variable to control. If the text cannot
    // be read, the variable keeps its value.
    if (dx.IsSaving())
        edit->GetTextUtf8(utf8, false);
    else
        edit->SetTextUtf8(utf8, false);
}

void DDX_FilteredEditW(qx::ui::FieldExchange& dx, int id, std::u16string& text)
{
    CFilteredEdit* edit = FilteredEditOf(dx, id);
    if (!edit)
        return;
    if (dx.IsSaving())
        edit->GetTextW(text, false);
    else
        edit->SetTextW(text, false);
}

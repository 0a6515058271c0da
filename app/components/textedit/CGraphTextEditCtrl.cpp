/*
 * Carries out the edits of a text's content on two sides at once, the element list and the window
 * text. Most edits open an Action, stop when the control is locked, change both sides and set the
 * changed flag. Some methods are called after the window has already changed and then bring only
 * the list into line, so callers must know which side is done. Format changes go either to the
 * text's one property set or to the elements in the selection, depending on the single-format
 * mode. ValidateContent and EndEdit come at the end, when the content is checked and handed to the
 * owner.
 */
#include "app/components/textedit/CGraphTextEditCtrl.h"

#include <algorithm>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/controls/ControlText.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CShift.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/Utf.h"

namespace textedit_model {

constexpr unsigned kMbOk = 0;

int AlignmentCode(const std::string& alignment)
{
    if (alignment == "Left")
        return qx::components::ITextSurface::kLeft;
    if (alignment == "Center")
        return qx::components::ITextSurface::kCenter;
    if (alignment == "Right")
        return qx::components::ITextSurface::kRight;
    if (alignment == "Block")
        return qx::components::ITextSurface::kJustify;
    return qx::components::ITextSurface::kKeep;
}

// An empty text counts as blank too, because all_of is true for an empty range.
bool IsBlankOnly(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; });
}

}  // namespace textedit_model

using qx::components::RemoveRange;

CGraphTextEditCtrl::CGraphTextEditCtrl(qx::components::ITextSurface& surface) : m_Surface(surface) {}

CGraphTextEditCtrl::~CGraphTextEditCtrl() = default;

void CGraphTextEditCtrl::ChangedAndResize()
{
    m_bChanged = true;
    m_Surface.RequestResize();
}

// ---------------------------------------------------------------- set-up

CGraphTextEditCtrl::Elements* CGraphTextEditCtrl::SetElements(const Elements& elements)
{
    // Only the list changes here; the window keeps its old text until Rebuild.
    m_List.Assign(elements);
    return &m_List.Items();
}

void CGraphTextEditCtrl::SetTextProperties(const CGraphTextProperties* properties)
{
    m_pTextProperties = properties != nullptr ? std::make_unique<CGraphTextProperties>(*properties) : nullptr;
}

void CGraphTextEditCtrl::GetFontSelection(std::string& fontName, unsigned char& systemFont) const
{
    fontName = m_List.CurrentFont();
    systemFont = m_List.CurrentSystemFont();
}

bool CGraphTextEditCtrl::IsDatabaseFont(const std::string& name) const
{
    return std::find(m_DatabaseFonts.begin(), m_DatabaseFonts.end(), name) != m_DatabaseFonts.end();
}

void CGraphTextEditCtrl::SelectAll()
{
    if (!m_bLocked)
        m_Surface.SetSel(0, m_Surface.GetTextLength());
}

void CGraphTextEditCtrl::DeleteSelection()
{
    // When called from another edit, such as TypeText, this Action is an inner one, so the
    // deletion and what follows it become one undo step.
    const Action action(*this);
    if (!m_bLocked && m_Surface.GetTextLength() > 0)
        OnKeyDown(VK_DELETE, [] {});
}

void CGraphTextEditCtrl::Rebuild()
{
    RebuildWindow();
    // Filling the window is not an edit by the user, so the flag is cleared after it. The loaded
    // flag lets ValidateContent accept an empty content from now on.
    m_bChanged = false;
    m_bLoaded = true;
    ResetHistory();
}

void CGraphTextEditCtrl::RebuildWindow()
{
    RemoveRange(m_Surface, 0, m_Surface.GetTextLength());
    m_List.Measure();
    const Elements& elements = m_List.Items();
    int position = 0;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const CDynamicFieldRef& element = *elements[i];
        const std::u16string text = CTextElementList::DisplayText(element);
        m_Surface.SetSel(position, position);
        m_Surface.ReplaceSel(text);
        if (CTextElementList::IsBreak(element))
            m_List.SetLineCount(2);
        const int end = position + static_cast<int>(text.size());
        // The last element's format reaches one position past its text, and the other elements
        // stop at their own end. A last text of 4 characters at position 10 is formatted over
        // 10..15.
        const bool last = i + 1 == elements.size();
        FormatRange(position, last ? end + 1 : end, !CTextElementList::IsField(element), element.m_strAlignment);
        position = end;
    }
    // An empty list runs no pass of the loop, so the one format is applied here to keep the text's
    // alignment in the empty window.
    if (m_List.Empty() && m_List.IsSingleFormat())
        FormatRange(0, 1, true, {});
    m_Surface.RequestResize();
}

// ---------------------------------------------------------------- editing

void CGraphTextEditCtrl::InsertText(int position, const std::u16string& given, const std::string& fontName)
{
    if (m_bLocked || given.empty())
        return;
    const std::u16string text = CTextElementList::StorableText(given);
    // The system-font flag follows from the name: 0 for a font in the database list, 1 for any
    // other. An empty name keeps the current font.
    if (!fontName.empty())
        m_List.SetCurrentFont(fontName, IsDatabaseFont(fontName) ? 0 : 1);
    // The window is not touched here; the caller has put the text there already, as TypeText does.
    if (m_List.InsertText(position, text))
        ChangedAndResize();
}

void CGraphTextEditCtrl::InsertTextFromWindow(int position, int count, const std::string& fontName)
{
    const std::u16string window = m_Surface.GetText();
    if (position < 0 || count <= 0 || position >= static_cast<int>(window.size()))
        return;
    // substr cuts the count at the end of the window text: position 3 with count 10 in "abcde"
    // gives "de".
    InsertText(position, window.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count)), fontName);
}

void CGraphTextEditCtrl::InsertLineBreak(int position)
{
    if (!m_bLocked && m_List.InsertLineBreak(position))
        ChangedAndResize();
}

void CGraphTextEditCtrl::InsertDynamicField(const PDynamic& field, bool newUuid)
{
    const Action action(*this);
    if (m_bLocked || (m_bSingleLine && field.GetType() == 'E'))
        return;
    m_bChanged = true;
    qx::components::NormaliseSelection(m_Surface);
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    // A selection is replaced by the field, except while the transfer still holds a drag
    // selection. The deletion moves the caret, so the position is read again.
    if (s != e && !m_Transfer.HasDragSelection()) {
        DeleteSelection();
        m_Surface.GetSel(s, e);
    }
    auto element = m_List.NewField(field, newUuid);
    // Text and format are read before the element is moved into the list, as the pointer is empty
    // after that.
    const std::u16string text = CTextElementList::DisplayText(*element);
    const bool plainFormat = !CTextElementList::IsField(*element);
    // Behind a field the caret stood in, in the window too.
    const int index = m_List.InsertField(s, std::move(element));
    m_Surface.SetSel(s, s);
    m_Surface.ReplaceSel(text);
    const int after = s + static_cast<int>(text.size());
    FormatRange(s, after, plainFormat, {});
    // Uses the index the list answered, since the field need not stand where the caret position
    // alone would suggest.
    SynchroniseNamedFields(index);
    // Synchronising replaces other fields and moves the selection, so the caret is put behind the
    // new field only afterwards.
    m_Surface.SetSel(after, after);
    m_Surface.RequestResize();
}

void CGraphTextEditCtrl::ReplaceDynamicField(int index, const CDynamicFieldRef* replacement, bool synchronise)
{
    const Action action(*this);
    if (m_bLocked || index < 0 || index >= m_List.Count())
        return;
    m_bChanged = true;
    // Start and length are taken before the list changes, while they still match the window. With
    // elements of 4 and 3 characters, index 1 covers 4..7.
    const int start = index > 0 ? m_List.EndOf(index - 1) : 0;
    const int oldLength = m_List.LengthAt(index);
    if (replacement == nullptr || replacement->GetField() == nullptr) {
        RemoveRange(m_Surface, start, start + oldLength);
        m_List.Erase(index);
        m_Surface.RequestResize();
        return;
    }
    m_List.ReplaceField(index, *replacement->GetField());
    const CDynamicFieldRef& element = *m_List.Items()[static_cast<std::size_t>(index)];
    const std::u16string text = CTextElementList::DisplayText(element);
    m_Surface.SetSel(start, start + oldLength);
    m_Surface.ReplaceSel(text);
    // The alignment passed is empty, so outside single format the paragraph keeps the one it has.
    FormatRange(start, start + static_cast<int>(text.size()), !CTextElementList::IsField(element), {});
    if (synchronise)
        SynchroniseNamedFields(index);
    if (textedit_model::IsBlankOnly(text))
        m_Surface.RequestResize();
}

void CGraphTextEditCtrl::SynchroniseNamedFields(int index)
{
    const std::vector<int> alike = m_List.NamedAlike(index);
    if (alike.empty())
        return;
    // The model is a copy, so it does not depend on the list while the loop changes it.
    const auto model = m_List.Items()[static_cast<std::size_t>(index)]->Clone(false);
    // Passing false stops each replacement from synchronising again, which would otherwise recurse
    // between fields of the same name.
    for (int j : alike)
        ReplaceDynamicField(j, model.get(), false);
}

void CGraphTextEditCtrl::DeleteForward(int position)
{
    if (m_bLocked)
        return;
    // The list may remove more than the one lost character, for instance a whole field; the span
    // it answers is what the window still shows of it.
    const CTextElementList::Deletion deletion = m_List.DeleteAt(position);
    if (!deletion.found)
        return;
    RemoveRange(m_Surface, deletion.window.start, deletion.window.end);
    m_bChanged = true;
    if (deletion.resize)
        m_Surface.RequestResize();
}

void CGraphTextEditCtrl::DeleteBackward(int position)
{
    // The character before the position, when an element holds it.
    if (!m_bLocked && position > 0)
        DeleteForward(position - 1);
}

void CGraphTextEditCtrl::DeleteRange(int s, int e, const std::u16string& /*oldText*/)
{
    if (m_bLocked || s == e)
        return;
    // The window lost s..e; what is left of fields it covered in part goes too.
    const CTextElementList::Span leftover = m_List.DeleteRange(s, e);
    RemoveRange(m_Surface, leftover.start, leftover.end);
    ChangedAndResize();
}

void CGraphTextEditCtrl::InsertElement(int index, std::unique_ptr<CDynamicFieldRef> element)
{
    m_List.Insert(index, std::move(element));
}

void CGraphTextEditCtrl::TypeText(const std::u16string& typed, const std::string& fontName)
{
    const Action action(*this, true);
    if (m_bLocked || typed.empty())
        return;
    // Converted before either side is changed, so that window and list take the same characters.
    const std::u16string text = CTextElementList::StorableText(typed);
    qx::components::NormaliseSelection(m_Surface);
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s != e) {
        DeleteSelection();
        m_Surface.GetSel(s, e);
    }
    // Checked after the selection is gone, because the deletion can change where the caret stands.
    if (m_List.FieldAround(s) >= 0)
        return;
    // Sets the plain format at the caret first, so that text typed next to a field does not take
    // on the field's look.
    FormatRange(s, s, true, {});
    m_Surface.SetSel(s, s);
    m_Surface.ReplaceSel(text);
    // The window already holds the text; this adds it to the list at the same position.
    InsertText(s, text, fontName);
    m_Surface.SetSel(s + static_cast<int>(text.size()), s + static_cast<int>(text.size()));
}

// ---------------------------------------------------------------- format

void CGraphTextEditCtrl::SetAlignment(const std::string& alignment)
{
    // In single format the alignment belongs to the text's properties, and the elements are left
    // alone.
    if (m_List.IsSingleFormat() && m_pTextProperties) {
        m_pTextProperties->m_strAlignment = alignment;
        return;
    }
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    m_List.AlignParagraphs(s, e, alignment);
}

void CGraphTextEditCtrl::Align(const char* alignment, int paragraphAlignment)
{
    const Action action(*this);
    if (m_bLocked)
        return;
    m_List.SetCurrentAlignment(alignment);
    SetAlignment(m_List.CurrentAlignment());
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    // Apply-to-all widens only the range in the window here; SetAlignment has read the selection
    // for itself.
    if (m_bApplyToAll)
        m_Surface.AlignParagraphs(0, m_Surface.GetTextLength(), paragraphAlignment);
    else
        m_Surface.AlignParagraphs(s, e, paragraphAlignment);
    // Puts back the selection the user had, in case aligning moved it.
    m_Surface.SetSel(s, e);
    m_bChanged = true;
}

bool CGraphTextEditCtrl::FormatTarget(int& start, int& end) const
{
    m_Surface.GetSel(start, end);
    if (m_bApplyToAll) {
        start = 0;
        end = m_Surface.GetTextLength();
        return true;
    }
    return start != end;
}

void CGraphTextEditCtrl::SetHeight(float height)
{
    const Action action(*this);
    if (m_bLocked)
        return;
    m_List.SetCurrentHeight(height);
    if (m_List.IsSingleFormat() && m_pTextProperties) {
        // The properties hold the unscaled height: 24 shown at scale 2 is stored as 12.
        // UpdateFormatDisplay multiplies by the scale again.
        m_pTextProperties->m_fHeight = height / m_List.Scale();
        m_bChanged = true;
        return;
    }
    int s = 0;
    int e = 0;
    if (!FormatTarget(s, e))
        return;  // only the height of what is typed next
    m_List.ApplyHeight(s, e, height);
    m_bChanged = true;
}

void CGraphTextEditCtrl::SetFont(const std::string& fontName, unsigned char systemFont)
{
    const Action action(*this);
    if (m_bLocked)
        return;
    m_List.SetCurrentFont(fontName, systemFont);
    if (m_List.IsSingleFormat() && m_pTextProperties) {
        m_pTextProperties->m_strFontName = fontName;
        m_pTextProperties->m_iSystemFont = systemFont;
        m_bChanged = true;
        return;
    }
    int s = 0;
    int e = 0;
    if (!FormatTarget(s, e))
        return;  // only the font of what is typed next
    m_List.ApplyFont(s, e, fontName, systemFont);
    m_bChanged = true;
}

void CGraphTextEditCtrl::FormatRange(int start, int end, bool plain, const std::string& alignment)
{
    if (m_List.IsSingleFormat()) {
        const int code = m_pTextProperties ? textedit_model::AlignmentCode(m_pTextProperties->m_strAlignment)
                                           : static_cast<int>(qx::components::ITextSurface::kKeep);
        m_Surface.FormatRange(start, end, !plain, true, code);
    } else {
        m_Surface.FormatRange(start, end, !plain, false, textedit_model::AlignmentCode(alignment));
    }
    // Leaves the caret at the end of the range, so a caller that needs another selection must set
    // it afterwards.
    m_Surface.SetSel(end, end);
}

void CGraphTextEditCtrl::UpdateFormatDisplay()
{
    if (m_bLocked)
        return;
    // An empty alignment or font and a negative flag or height mean that there is no value to take
    // over; the current format then keeps its own, while the owner is still told.
    auto show = [this](const std::string& alignment, std::string font, int flag, float height) {
        if (flag != 0 && !m_bSystemFontsAllowed) {
            font = CDatabaseClient::GetDefaultFontName();
            flag = 0;
        }
        if (!alignment.empty())
            m_List.SetCurrentAlignment(alignment);
        // Name and flag are set in two steps, each with the other's current value, because either
        // may be missing alone.
        if (!font.empty())
            m_List.SetCurrentFont(font, m_List.CurrentSystemFont());
        if (flag >= 0)
            m_List.SetCurrentFont(m_List.CurrentFont(), static_cast<unsigned char>(flag));
        if (height >= 0.0f)
            m_List.SetCurrentHeight(height);
        if (m_pOwner != nullptr) {
            m_pOwner->ShowAlignment(alignment);
            m_pOwner->ShowFontSelection(font, flag);
            m_pOwner->ShowHeight(height);
        }
    };
    if (m_List.IsSingleFormat() && m_pTextProperties) {
        show(m_pTextProperties->m_strAlignment, m_pTextProperties->m_strFontName, m_pTextProperties->m_iSystemFont,
             m_pTextProperties->m_fHeight * m_List.Scale());
        return;
    }
    if (m_List.Empty())
        return;
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    const CTextElementList::Format shown = m_List.FormatAt(s, e);
    show(shown.alignment, shown.fontName, shown.systemFont, shown.height);
}

int CGraphTextEditCtrl::LargestFittingCount(int rows, int columns, std::u16string_view text)
{
    // Binary search over the leading characters with the encoder's fit test.
    int low = 0;
    int high = static_cast<int>(text.size());
    while (low < high) {
        // Rounding up makes the search end: with low 4 and high 5 the middle is 5, whereas
        // rounding down would give 4 again and again. For 8 characters of which 5 fit, it tries 4,
        // 6 and 5. This relies on every shorter beginning of a fitting text fitting too.
        const int middle = (low + high + 1) / 2;
        if (CGraphBarcodeComponent::FitTest(rows, columns, text.substr(0, static_cast<std::size_t>(middle))) == 1)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

bool CGraphTextEditCtrl::ValidateContent()
{
    std::u16string first;
    std::u16string second;
    bool afterBreak = false;
    for (const auto& element : m_List.Items()) {
        if (CTextElementList::IsBreak(*element)) {
            // Only in single format does a break part the content into a first and a second text;
            // otherwise all elements are joined in the first.
            afterBreak = m_List.IsSingleFormat();
            continue;
        }
        (afterBreak ? second : first) += CTextElementList::Text(*element);
    }
    // An empty first text is refused before the first Rebuild. After it, the content is accepted
    // and the changed flag cleared, so it does not count as an edit.
    if (first.empty()) {
        if (!m_bLoaded)
            return false;
        m_bChanged = false;
        return true;
    }
    if (m_pBarcode != nullptr) {
        int messageId = 0;
        int result = CGraphBarcodeComponent::CheckContent(*m_pBarcode, first, messageId, false, false);
        if (result != 0) {
            ShowMessage(CGraphBarcodeComponent::RefusalText(messageId, *m_pBarcode, first, false));
            return false;
        }
        // The second text is checked only when there is one and the first has passed; the fourth
        // argument tells the two checks apart.
        if (!second.empty() && CGraphBarcodeComponent::CheckContent(*m_pBarcode, second, messageId, true, false) != 0) {
            ShowMessage(CGraphBarcodeComponent::RefusalText(messageId, *m_pBarcode, second, true));
            return false;
        }
    }
    const auto* code =
        m_pOwner != nullptr ? dynamic_cast<const CGraphBarcodeComponent*>(m_pOwner->GetEditedComponent()) : nullptr;
    if (code != nullptr) {
        int rows = 0;
        int columns = 0;
        // The size check fills in rows and columns, which the message then shows with the number
        // of characters that would fit.
        if (!code->CheckFixedSize(rows, columns, first)) {
            const CGraphBarcodeProperties* set = code->GetSymbology();
            const int fitting = set != nullptr ? LargestFittingCount(set->GetRows(), set->GetColumns(), first) : 0;
            ShowMessage(Utf8ToWide(qx::appui::FormatText(16234, rows, columns, fitting)).value_or(std::u16string()));
            return false;
        }
    }
    return true;
}

void CGraphTextEditCtrl::ShowMessage(const std::u16string& text)
{
    // Locked before the box opens, because the box takes the focus, and losing it must not end the
    // edit.
    m_bLocked = true;
    if (m_pOwner != nullptr)
        m_pOwner->EnableWindow(false);
    UniMessageBox(text, textedit_model::kMbOk);
    m_bLocked = false;
    if (m_pOwner != nullptr)
        m_pOwner->EnableWindow(true);
}

int CGraphTextEditCtrl::EndEdit(bool changed)
{
    // Drops a half-entered Alt code, so its digits cannot carry over into the next edit.
    m_AltEntry.Clear();
    const int result = m_pOwner != nullptr ? m_pOwner->FinishEditing(changed) : 1;
    // Reset only after the owner has finished; RebuildWindow sets it to 2 when the list holds a
    // break.
    m_List.SetLineCount(1);
    return result;
}

int CGraphTextEditCtrl::HitTestField(int x, int y, std::u16string& text) const
{
    text.clear();
    const int index = m_List.ElementAt(m_Surface.CharFromPos(x, y), false);
    if (index < 0)
        return kNoField;
    const CDynamicFieldRef& element = *m_List.Items()[static_cast<std::size_t>(index)];
    const PDynamic* field = element.GetField();
    const char kind = field != nullptr ? field->GetType() : 0;
    int code = kNoField;
    int textId = 0;
    // A shift is recognised by its class before the type letter is looked at, so its letter plays
    // no part.
    if (dynamic_cast<const CShift*>(field) != nullptr) {
        code = kShift;
        textId = 16152;
    } else {
        switch (kind) {
        case 'D': code = kDate; textId = 16148; break;
        case 'P': code = kPrompt; textId = 16150; break;
        case 'S': code = kSerial; textId = 16151; break;
        case 'T': code = kTime; textId = 16149; break;
        // Constant text, breaks and other field types end here with kNoField and an empty name,
        // the same answer as for a point outside every element.
        default: break;
        }
    }
    if (textId != 0)
        text = qx::appui::LoadTextW(textId);
    return code;
}

/*
 * Carries out copy, cut, paste and drag moves for the text edit, keeping element list and window
 * text in step. Copy fills the drag buffer while a drag range is recorded, otherwise the copy
 * buffer, whose plain text also goes to the system clipboard. Paste picks between that buffer and
 * the system text; the text is split into runs and breaks, while buffered elements are replayed
 * through the control's own insert operations. Nothing is edited while the control is locked.
 */
#include "app/components/textedit/CTextEditTransfer.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/ui/controls/ControlText.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "uikit/ModalHost.h"

namespace textedit_transfer {

// Dialog 17167: which clipboard a paste takes. 1 the element buffer, 2 the system's text.
int AskPasteSource()
{
    // The buttons end the dialog with 1 or 2, and an unattended run answers 2. Paste tests only
    // for 1, so any other result takes the system text.
    QDialog dialog;
    dialog.setObjectName(QString::number(CGraphTextEditCtrl::IDD_PASTE_CHOICE));
    dialog.setWindowTitle(QString::fromStdString(qx::appui::LoadText(CGraphTextEditCtrl::IDD_PASTE_CHOICE)));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QString::fromStdString(qx::appui::LoadText(16650)), &dialog));
    auto* buttons = new QHBoxLayout;
    auto* internal = new QPushButton(QString::fromStdString(qx::appui::LoadText(16651)), &dialog);
    internal->setObjectName("1");
    auto* system = new QPushButton(QString::fromStdString(qx::appui::LoadText(16652)), &dialog);
    system->setObjectName("2");
    buttons->addWidget(internal);
    buttons->addWidget(system);
    layout->addLayout(buttons);
    QObject::connect(internal, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
    QObject::connect(system, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(2); });
    qx::ui::ModalRequest request;
    request.kind = qx::ui::ModalKind::Dialog;
    request.caption = dialog.windowTitle().toStdString();
    request.text = "CPasteChoiceDlg";
    request.unattendedAnswer = 2;
    return qx::ui::ModalHost::RunDialog(dialog, request, [&dialog](int id) { dialog.done(id); });
}

}  // namespace textedit_transfer

// Only a reference is kept, so the control must outlive this object. The clipboard pointer may
// stay null, and its uses check for that.
CTextEditTransfer::CTextEditTransfer(CGraphTextEditCtrl& edit) : m_Edit(edit) {}

CTextEditTransfer::~CTextEditTransfer() = default;

void CTextEditTransfer::SetDragSelection(int start, int end, std::u16string text)
{
    m_nDragStart = start;
    m_nDragEnd = end;
    m_DragText = std::move(text);
}

// Equal ends mean that no drag is recorded. The mouse-selecting flag is left alone, so MouseMoved
// can clear and then record again within the same press.
void CTextEditTransfer::ClearDrag()
{
    m_DragBuffer.clear();
    m_nDragStart = 0;
    m_nDragEnd = 0;
    m_DragText.clear();
}

void CTextEditTransfer::MouseMoved()
{
    ClearDrag();
    if (m_bMouseSelecting) {
        m_Edit.GetSurface().GetSel(m_nDragStart, m_nDragEnd);
        m_DragText = m_Edit.GetSurface().GetText();
    }
}

int CTextEditTransfer::OutsideField(int position) const
{
    const int field = m_Edit.GetElementList().FieldAround(position);
    return field >= 0 ? m_Edit.GetElementList().EndOf(field) : position;
}

void CTextEditTransfer::Copy()
{
    if (m_Edit.IsLocked())
        return;
    // A recorded drag range wins over the window's selection, and its copy goes to the drag buffer
    // so that the copy buffer and the system clipboard keep their contents.
    const bool drag = HasDragSelection();
    if (!drag)
        qx::components::NormaliseSelection(m_Edit.GetSurface());
    int rs = 0;
    int re = 0;
    if (drag) {
        rs = std::min(m_nDragStart, m_nDragEnd);
        re = std::max(m_nDragStart, m_nDragEnd);
    } else {
        m_Edit.GetSurface().GetSel(rs, re);
    }
    if (rs == re || m_Edit.GetElementList().Empty())
        return;
    (drag ? m_DragBuffer : m_CopyBuffer) = m_Edit.GetElementList().CopyRange(rs, re);
    // Other programs get the text too; a paste of that same text takes the copy with its
    // fields (PlainText).
    if (!drag && m_pClipboard != nullptr)
        m_pClipboard->SetText(PlainText(m_CopyBuffer));
}

// Paste compares this string with the system text, so a change to its form would bring up the
// question even for text copied here.
std::u16string CTextEditTransfer::PlainText(const Elements& elements)
{
    std::u16string text;
    for (const auto& element : elements) {
        if (element == nullptr)
            continue;
        text += CTextElementList::IsBreak(*element) ? std::u16string(u"\n") : CTextElementList::DisplayText(*element);
    }
    return text;
}

void CTextEditTransfer::Cut(bool fromKey)
{
    if (m_Edit.IsLocked())
        return;
    qx::components::ITextSurface& surface = m_Edit.GetSurface();
    qx::components::NormaliseSelection(surface);
    int s = 0;
    int e = 0;
    surface.GetSel(s, e);
    if (s == e)
        return;
    // Taken before anything changes: DeleteRange gets positions of the old text, which the surface
    // no longer holds once RemoveRange has run.
    const std::u16string before = surface.GetText();
    Copy();
    if (fromKey && m_pClipboard != nullptr) {
        std::u16string text = before.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
        std::replace(text.begin(), text.end(), u'\r', u'\n');
        m_pClipboard->SetText(text);
    }
    qx::components::RemoveRange(surface, s, e);
    m_Edit.DeleteRange(s, e, before);
}

void CTextEditTransfer::Paste()
{
    std::u16string text;
    // An empty text counts as none, so the question comes up only when both sources hold something
    // and their texts differ.
    const bool hasText = m_pClipboard != nullptr && m_pClipboard->GetText(text) && !text.empty();
    if (m_CopyBuffer.empty() && !hasText)
        return;
    if (!hasText) {
        PasteInternal();
        return;
    }
    if (m_CopyBuffer.empty()) {
        PasteText(text);
        return;
    }
    // The system clipboard holds what was copied here: no question.
    if (text == PlainText(m_CopyBuffer) || textedit_transfer::AskPasteSource() == 1)
        PasteInternal();
    else
        PasteText(text);
}

void CTextEditTransfer::PasteWindowsClipboard()
{
    if (m_Edit.IsLocked() || m_pClipboard == nullptr)
        return;
    std::u16string text;
    if (m_pClipboard->GetText(text))
        PasteText(text);
}

void CTextEditTransfer::PasteText(const std::u16string& pasted)
{
    if (m_Edit.IsLocked() || pasted.empty())
        return;
    qx::components::ITextSurface& surface = m_Edit.GetSurface();
    qx::components::NormaliseSelection(surface);
    int s = 0;
    int e = 0;
    surface.GetSel(s, e);
    if (s != e) {
        const std::u16string before = surface.GetText();
        qx::components::RemoveRange(surface, s, e);
        m_Edit.DeleteRange(s, e, before);
        surface.GetSel(s, e);
    }
    std::u16string_view text = pasted;
    // Drops one closing "\r\n" only: "a\r\n" pastes as "a", while "a\n" keeps its break.
    if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n")
        text.remove_suffix(2);
    // Never inside a field: the text goes behind it.
    int p = OutsideField(s);
    std::u16string piece;
    auto flush = [&] {
        if (piece.empty())
            return;
        // Converted before either insert, so list and window get the same characters and p
        // advances by the length really inserted.
        piece = CTextElementList::StorableText(piece);
        m_Edit.InsertText(p, piece, {});
        surface.SetSel(p, p);
        surface.ReplaceSel(piece);
        p += static_cast<int>(piece.size());
        surface.SetSel(p, p);
        piece.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n' || c == 0x2029) {
            // A "\r\n" pair is one break: "a\r\nb" inserts "a" at p, the break at p + 1 and "b" at
            // p + 2.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            flush();
            m_Edit.InsertLineBreak(p);
            surface.SetSel(p, p);
            surface.ReplaceSel(u"\r");
            ++p;
            surface.SetSel(p, p);
        } else {
            piece.push_back(c);
        }
    }
    flush();
    m_Edit.MarkChanged();
}

// The steps work at the window's current selection, so callers place it first. The buffer must
// hold no null elements, unlike the one PlainText accepts.
void CTextEditTransfer::InsertBuffered(const Elements& buffer)
{
    CTextElementList& list = m_Edit.GetElementList();
    for (const auto& element : buffer) {
        if (CTextElementList::IsBreak(*element)) {
            m_Edit.OnKeyDown(CGraphTextEditCtrl::VK_RETURN, [] {});
            continue;
        }
        if (element->GetField() == nullptr)
            continue;
        // Set before the insert, whose call passes no format of its own. The stored height is
        // multiplied by the list's scale.
        list.SetCurrentFormat(element->m_strFontName, element->m_bSystemFont, element->m_fHeight * list.Scale(),
                              element->m_strAlignment);
        m_Edit.InsertDynamicField(*element->GetField(), true);
    }
}

void CTextEditTransfer::PasteInternal()
{
    if (m_Edit.IsLocked() || m_CopyBuffer.empty())
        return;
    qx::components::ITextSurface& surface = m_Edit.GetSurface();
    qx::components::NormaliseSelection(surface);
    int s = 0;
    int e = 0;
    surface.GetSel(s, e);
    if (s != e) {
        const std::u16string before = surface.GetText();
        qx::components::RemoveRange(surface, s, e);
        m_Edit.DeleteRange(s, e, before);
    }
    // The buffer stays for further pastes; insert from a copy of it.
    Elements copies;
    for (const auto& element : m_CopyBuffer)
        copies.push_back(element->Clone(false));
    InsertBuffered(copies);
    m_Edit.MarkChanged();
}

void CTextEditTransfer::MoveDraggedSelection(int dropPosition)
{
    if (m_Edit.IsLocked() || !HasDragSelection())
        return;
    const int s = std::min(m_nDragStart, m_nDragEnd);
    const int e = std::max(m_nDragStart, m_nDragEnd);
    // Both ends count as inside, since a drop there would put the text back where it was.
    if (dropPosition >= s && dropPosition <= e) {
        m_DragBuffer.clear();
        m_nDragStart = m_nDragEnd = 0;
        return;
    }
    // The drag range is still recorded, so this fills the drag buffer; it must run before
    // DeleteRange takes the elements out of the list.
    Copy();
    qx::components::ITextSurface& surface = m_Edit.GetSurface();
    const std::u16string before = surface.GetText();
    qx::components::RemoveRange(surface, s, e);
    m_Edit.DeleteRange(s, e, before);
    // The drop position counts in the text before the removal: dragging 2 to 5 and dropping at 8
    // gives 8 - 3 = 5, while a drop at 1 stays 1. The field check follows the removal because the
    // list then has its new positions.
    int p = dropPosition > e ? dropPosition - (e - s) : dropPosition;
    p = OutsideField(std::clamp(p, 0, surface.GetTextLength()));
    // Moved out first because ClearDrag empties the buffer; clearing before the insert lets the
    // control's operations run with no drag recorded.
    Elements moved = std::move(m_DragBuffer);
    ClearDrag();
    surface.SetSel(p, p);
    InsertBuffered(moved);
}

// Keys, characters, mouse, clipboards and the context menu of the text edit control.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/Utf.h"
#include "platform/sys/TextCatalog.h"
#include "uikit/CommandMenu.h"
#include "uikit/ModalHost.h"

namespace textedit_input {

QString CatalogText(int id)
{
    return QString::fromStdString(qx::platform::TextCatalog::Instance().GetText(id));
}

// Dialog 17167: which clipboard a paste takes. 1 the element buffer, 2 the system's text.
int AskPasteSource()
{
    QDialog dialog;
    dialog.setObjectName(QString::number(CGraphTextEditCtrl::IDD_PASTE_CHOICE));
    dialog.setWindowTitle(CatalogText(CGraphTextEditCtrl::IDD_PASTE_CHOICE));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(CatalogText(16650), &dialog));
    auto* buttons = new QHBoxLayout;
    auto* internal = new QPushButton(CatalogText(16651), &dialog);
    internal->setObjectName("1");
    auto* system = new QPushButton(CatalogText(16652), &dialog);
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

}  // namespace textedit_input

// ---------------------------------------------------------------- keys

bool CGraphTextEditCtrl::OnKeyDown(int key, const DefaultProc& defaultProc)
{
    const unsigned modifiers = m_pKeyboard != nullptr ? m_pKeyboard->Modifiers() : 0u;
    const bool ctrl = (modifiers & qx::components::IKeyboardState::kCtrl) != 0;
    const bool shift = (modifiers & qx::components::IKeyboardState::kShift) != 0;
    // Keys the element list cannot follow never reach the window.
    if ((key == VK_INSERT && (ctrl || shift)) || (key == VK_BACK && ctrl))
        return true;
    if (ctrl && key == 'V') {
        Paste();
        return true;
    }
    if (ctrl && key == 'C') {
        Copy();
        return true;
    }
    if (ctrl && key == 'X') {
        Cut(true);
        return true;
    }
    if (m_bLocked)
        return true;
    if (key == VK_BACK || key == VK_DELETE || key == VK_RETURN)
        NormaliseSelection();
    int s0 = 0;
    int e0 = 0;
    m_Surface.GetSel(s0, e0);
    switch (key) {
    case VK_RETURN: {
        if (m_bSingleLine || (m_bSingleFormat && m_nLineCount > 1))
            return true;
        if (s0 != e0) {
            const std::u16string before = m_Surface.GetText();
            RemoveFromWindow(s0, e0);
            DeleteRange(s0, e0, before);
        }
        int p = 0;
        int unused = 0;
        m_Surface.GetSel(p, unused);
        if (FieldAround(p) >= 0)
            return true;
        m_Surface.SetSel(p, p);
        m_Surface.ReplaceSel(u"\r");
        InsertLineBreak(p);
        ++m_nLineCount;
        return true;
    }
    case VK_SHIFT:
        m_bShiftHeld = true;
        return true;
    case VK_CAPITAL:
        return true;
    case VK_ESCAPE:
        EndEdit(false);
        return true;
    case VK_TAB:
        TypeText(u"\t", {});
        return true;
    case VK_BACK:
    case VK_DELETE: {
        const std::u16string before = m_Surface.GetText();
        const int length = static_cast<int>(before.size());
        if (s0 != e0) {
            RemoveFromWindow(s0, e0);
            DeleteRange(s0, e0, before);
        } else if (key == VK_BACK) {
            if (SplitsPair(before, s0 - 1)) {
                RemoveFromWindow(s0 - 2, s0);
                DeleteRange(s0 - 2, s0, before);
            } else if (s0 > 0) {
                RemoveFromWindow(s0 - 1, s0);
                DeleteBackward(s0);
            }
        } else if (SplitsPair(before, s0 + 1)) {
            RemoveFromWindow(s0, s0 + 2);
            DeleteRange(s0, s0 + 2, before);
        } else if (s0 < length) {
            RemoveFromWindow(s0, s0 + 1);
            DeleteForward(s0);
        }
        return true;
    }
    case VK_PRIOR:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_NEXT:
    case VK_END:
    case VK_RIGHT:
    case VK_DOWN: {
        if (defaultProc)
            defaultProc();
        int s1 = 0;
        int e1 = 0;
        m_Surface.GetSel(s1, e1);
        const int anchor = s1 == s0 ? s1 : e1;
        const int active = s1 == s0 ? e1 : s1;
        if (key == VK_PRIOR || key == VK_HOME || key == VK_LEFT || key == VK_UP)
            SnapToFieldStart(anchor, active, 1);
        else
            SnapToFieldEnd(anchor, active, 1);
        return true;
    }
    default:
        return false;
    }
}

void CGraphTextEditCtrl::OnKeyUp(int key)
{
    if (m_bLocked)
        return;
    if (key == VK_SHIFT)
        m_bShiftHeld = false;
    if (key == VK_MENU && m_bAltHeld)
        AltCompose();
}

void CGraphTextEditCtrl::OnSysKeyDown(int key)
{
    if (m_bLocked)
        return;
    if (key == VK_MENU) {
        m_bAltHeld = true;
        return;
    }
    if (!m_bAltHeld)
        return;
    char digit = 0;
    if (key >= '0' && key <= '9')
        digit = static_cast<char>(key);
    else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        digit = static_cast<char>('0' + key - VK_NUMPAD0);
    // One digit more than the limit marks an overlong entry, which inserts nothing.
    if (digit != 0 && m_AltDigits.size() <= static_cast<std::size_t>(kMaxAltDigits))
        m_AltDigits.push_back(digit);
}

int CGraphTextEditCtrl::AltValue() const
{
    if (m_AltDigits.empty() || m_AltDigits.size() > static_cast<std::size_t>(kMaxAltDigits))
        return -1;
    int value = 0;
    const auto [end, error] = std::from_chars(m_AltDigits.data(), m_AltDigits.data() + m_AltDigits.size(), value);
    if (error != std::errc() || end != m_AltDigits.data() + m_AltDigits.size())
        return -1;
    return value;
}

void CGraphTextEditCtrl::AltCompose()
{
    m_bAltHeld = false;
    if (m_AltDigits.empty())
        return;
    const int value = AltValue();
    m_AltDigits.clear();
    if (value >= 33 && value <= 65534)
        TypeText(std::u16string(1, static_cast<char16_t>(value)), {});
}

void CGraphTextEditCtrl::OnChar(char16_t character)
{
    if (m_bLocked || character == 3 || character == 22)
        return;
    if (m_bAltHeld && !m_AltDigits.empty()) {
        AltCompose();
        return;
    }
    if (character == 8 || character == 13 || character == 24 || character == 27)
        return;
    TypeText(std::u16string(1, character), {});
}

void CGraphTextEditCtrl::OnImeEndComposition(const std::u16string& result)
{
    if (!result.empty())
        TypeText(result, {});
}

// ---------------------------------------------------------------- mouse

void CGraphTextEditCtrl::OnLButtonDown(const DefaultProc& defaultProc)
{
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s != e)
        m_bMouseSelecting = true;
    if (defaultProc)
        defaultProc();
    if (m_nPendingCaret >= 0) {
        m_Surface.SetSel(m_nPendingCaret, m_nPendingCaret);
        m_nPendingCaret = -1;
        return;
    }
    int ns = 0;
    int ne = 0;
    m_Surface.GetSel(ns, ne);
    if (ne == e && ns != s) {
        m_nAnchorStart = ne;
        m_nAnchorEnd = ns;
    } else {
        m_nAnchorStart = ns;
        m_nAnchorEnd = ne;
    }
}

void CGraphTextEditCtrl::OnMouseMove(const DefaultProc& defaultProc)
{
    m_DragBuffer.clear();
    m_nDragStart = 0;
    m_nDragEnd = 0;
    m_DragText.clear();
    if (m_bMouseSelecting) {
        m_Surface.GetSel(m_nDragStart, m_nDragEnd);
        m_DragText = m_Surface.GetText();
    }
    if (defaultProc)
        defaultProc();
}

void CGraphTextEditCtrl::OnLButtonUp(const DefaultProc& defaultProc)
{
    m_bMouseSelecting = false;
    if (defaultProc)
        defaultProc();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s == m_nAnchorStart)
        SnapToFieldEnd(s, e, 1);
    else
        SnapToFieldStart(e, s, 1);
}

void CGraphTextEditCtrl::OnLButtonDblClk(const DefaultProc& defaultProc)
{
    if (defaultProc)
        defaultProc();
    ExpandSelectionToFields();
}

void CGraphTextEditCtrl::OnSetCursor()
{
    if (m_bFieldClick) {
        ExpandSelectionToFields();
        m_bFieldClick = false;
    }
}

void CGraphTextEditCtrl::OnLinkClick(int x, int y)
{
    if (m_bLocked || m_bShiftHeld)
        return;
    if ((x == 0 && y == 0) || (x == 1 && y == 1))
        return;
    m_bBusy = true;
    const int character = m_Surface.CharFromPos(x, y);
    const std::vector<Span> spans = Spans();
    int clicked = -1;
    for (int i = 0; i < static_cast<int>(spans.size()); ++i)
        if (IsFieldElement(*m_Elements[i]) && spans[i].start <= character && character <= spans[i].end) {
            clicked = i;
            break;
        }
    if (clicked < 0 || m_pOwner == nullptr) {
        m_bBusy = false;
        return;
    }
    m_bFieldClick = true;
    const int start = spans[clicked].start;
    m_Surface.SetSel(start, spans[clicked].end);
    const CDynamicFieldRef& element = *m_Elements[clicked];
    const char kind = element.GetField()->GetType();
    if (!IsPlain(element) && kind == 'C')
        m_pOwner->EditShiftField(clicked);
    else if (kind == 'S')
        m_pOwner->EditSerialField(clicked);
    else if (kind == 'D')
        m_pOwner->EditDateField(clicked);
    else if (kind == 'P')
        m_pOwner->EditPromptField(clicked);
    else if (kind == 'T')
        m_pOwner->EditTimeField(clicked);
    else if (kind == 'V')
        m_pOwner->EditMatrixVariable(clicked);
    const int length = clicked < static_cast<int>(m_Lengths.size()) ? m_Lengths[clicked] : 1;
    m_nPendingCaret = start + std::max(1, length);
    m_bBusy = false;
}

void CGraphTextEditCtrl::OnKillFocus(bool ownWindow, bool stillFocused)
{
    if (m_bBusy || m_bLocked || ownWindow)
        return;
    if (ValidateContent())
        EndEdit(m_bChanged);
    else if (m_bLoaded)
        m_Surface.SetFocus();
    if (!stillFocused && !m_Surface.HasFocus())
        SetBarcode(nullptr);
}

// ---------------------------------------------------------------- caret around fields

void CGraphTextEditCtrl::SnapToField(int anchor, int active, bool toEnd)
{
    int start = 0;
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        const int end = start + m_Lengths[i];
        if (IsFieldElement(*m_Elements[i]) && start < active && active < end) {
            const int target = toEnd ? end : start;
            m_Surface.SetSel(anchor == active ? target : anchor, target);
            return;
        }
        start = end;
    }
}

void CGraphTextEditCtrl::SnapToFieldStart(int anchor, int active, int /*defaultLength*/)
{
    SnapToField(anchor, active, false);
}

void CGraphTextEditCtrl::SnapToFieldEnd(int anchor, int active, int /*defaultLength*/)
{
    SnapToField(anchor, active, true);
}

int CGraphTextEditCtrl::ExpandSelectionToFields()
{
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s == e)
        return e;
    const int s0 = s;
    const int e0 = e;
    int start = 0;
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        const int end = start + m_Lengths[i];
        const bool run = IsPlain(*m_Elements[i]) && m_Lengths[i] > 1;
        if (!run) {
            if (start < s && s < end)
                s = start;
            if (start >= e)
                break;
            if (start < e && e < end) {
                e = end;
                break;
            }
        }
        start = end;
    }
    if (s != s0 || e != e0) {
        m_Surface.SetSel(s, e);
        return 0;
    }
    return e;
}

// ---------------------------------------------------------------- clipboards

void CGraphTextEditCtrl::SetDragSelection(int start, int end, std::u16string text)
{
    m_nDragStart = start;
    m_nDragEnd = end;
    m_DragText = std::move(text);
}

void CGraphTextEditCtrl::Copy()
{
    if (m_bLocked)
        return;
    const bool drag = HasDragSelection();
    if (!drag)
        NormaliseSelection();
    int rs = 0;
    int re = 0;
    if (drag) {
        rs = std::min(m_nDragStart, m_nDragEnd);
        re = std::max(m_nDragStart, m_nDragEnd);
    } else {
        m_Surface.GetSel(rs, re);
    }
    Elements& target = drag ? m_DragBuffer : m_CopyBuffer;
    if (rs == re || m_Elements.empty())
        return;
    target.clear();
    int start = 0;
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        const int end = start + m_Lengths[i];
        const CDynamicFieldRef& element = *m_Elements[i];
        if (start > re)
            break;
        if (start < re && end > rs) {
            if (!IsPlain(element) || (start >= rs && end <= re)) {
                target.push_back(element.Clone(true));
            } else {
                auto part = element.Clone(false);
                const int from = std::max(rs, start);
                const int to = std::min(re, end);
                SetElementText(*part, ElementText(element).substr(static_cast<std::size_t>(from - start),
                                                                  static_cast<std::size_t>(to - from)));
                target.push_back(std::move(part));
            }
        }
        start = end;
    }
}

void CGraphTextEditCtrl::Cut(bool fromKey)
{
    if (m_bLocked)
        return;
    NormaliseSelection();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s == e)
        return;
    const std::u16string before = m_Surface.GetText();
    Copy();
    if (fromKey && m_pClipboard != nullptr) {
        std::u16string text = before.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
        std::replace(text.begin(), text.end(), u'\r', u'\n');
        m_pClipboard->SetText(text);
    }
    RemoveFromWindow(s, e);
    DeleteRange(s, e, before);
}

void CGraphTextEditCtrl::Paste()
{
    std::u16string text;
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
    if (textedit_input::AskPasteSource() == 1)
        PasteInternal();
    else
        PasteText(text);
}

void CGraphTextEditCtrl::PasteWindowsClipboard()
{
    if (m_bLocked || m_pClipboard == nullptr)
        return;
    std::u16string text;
    if (m_pClipboard->GetText(text))
        PasteText(text);
}

void CGraphTextEditCtrl::PasteText(const std::u16string& pasted)
{
    if (m_bLocked || pasted.empty())
        return;
    NormaliseSelection();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s != e) {
        const std::u16string before = m_Surface.GetText();
        RemoveFromWindow(s, e);
        DeleteRange(s, e, before);
        m_Surface.GetSel(s, e);
    }
    std::u16string_view text = pasted;
    if (text.size() >= 2 && text.substr(text.size() - 2) == u"\r\n")
        text.remove_suffix(2);
    int p = s;
    // Never inside a field: the text goes behind it.
    if (const int field = FieldAround(p); field >= 0) {
        p = 0;
        for (int i = 0; i <= field; ++i)
            p += m_Lengths[i];
    }
    std::u16string piece;
    auto flush = [&] {
        if (piece.empty())
            return;
        piece = StorableText(piece);
        InsertText(p, piece, {});
        m_Surface.SetSel(p, p);
        m_Surface.ReplaceSel(piece);
        p += static_cast<int>(piece.size());
        m_Surface.SetSel(p, p);
        piece.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n' || c == 0x2029) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            flush();
            InsertLineBreak(p);
            m_Surface.SetSel(p, p);
            m_Surface.ReplaceSel(u"\r");
            ++p;
            m_Surface.SetSel(p, p);
        } else {
            piece.push_back(c);
        }
    }
    flush();
    m_bChanged = true;
}

void CGraphTextEditCtrl::InsertBuffered(const Elements& buffer)
{
    for (const auto& element : buffer) {
        if (IsBreak(*element)) {
            OnKeyDown(VK_RETURN, [] {});
            continue;
        }
        if (element->GetField() == nullptr)
            continue;
        SetCurrentFormat(element->m_strFontName, element->m_bSystemFont, element->m_fHeight * m_fScale,
                         element->m_strAlignment);
        InsertDynamicField(*element->GetField(), true);
    }
}

void CGraphTextEditCtrl::PasteInternal()
{
    if (m_bLocked || m_CopyBuffer.empty())
        return;
    NormaliseSelection();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s != e) {
        const std::u16string before = m_Surface.GetText();
        RemoveFromWindow(s, e);
        DeleteRange(s, e, before);
    }
    // The buffer stays for further pastes; insert from a copy of it.
    Elements copies;
    for (const auto& element : m_CopyBuffer)
        copies.push_back(element->Clone(false));
    InsertBuffered(copies);
    m_bChanged = true;
}

void CGraphTextEditCtrl::MoveDraggedSelection(int dropPosition)
{
    if (m_bLocked || !HasDragSelection())
        return;
    const int s = std::min(m_nDragStart, m_nDragEnd);
    const int e = std::max(m_nDragStart, m_nDragEnd);
    if (dropPosition >= s && dropPosition <= e) {
        m_DragBuffer.clear();
        m_nDragStart = m_nDragEnd = 0;
        return;
    }
    Copy();
    const std::u16string before = m_Surface.GetText();
    RemoveFromWindow(s, e);
    DeleteRange(s, e, before);
    int p = dropPosition > e ? dropPosition - (e - s) : dropPosition;
    p = std::clamp(p, 0, m_Surface.GetTextLength());
    if (const int field = FieldAround(p); field >= 0) {
        p = 0;
        for (int i = 0; i <= field; ++i)
            p += m_Lengths[i];
    }
    Elements moved = std::move(m_DragBuffer);
    m_DragBuffer.clear();
    m_nDragStart = m_nDragEnd = 0;
    m_DragText.clear();
    m_Surface.SetSel(p, p);
    InsertBuffered(moved);
}

// ---------------------------------------------------------------- context menu

namespace {

void FillTextEditMenu(qx::ui::CommandMenu& menu, bool hasSelection, bool hasBuffer, bool hasSystemText, bool matrix,
              bool toolbar)
{
    const auto& texts = qx::platform::TextCatalog::Instance();
    using C = CGraphTextEditCtrl;
    menu.Add(texts.GetText(C::ID_CUT), C::ID_CUT, hasSelection);
    menu.Add(texts.GetText(C::ID_COPY), C::ID_COPY, hasSelection);
    menu.Add(texts.GetText(C::ID_PASTE_WINDOWS), C::ID_PASTE_WINDOWS, hasSystemText);
    menu.Add(texts.GetText(C::ID_PASTE_INTERNAL), C::ID_PASTE_INTERNAL, hasBuffer);
    menu.AddSeparator();
    auto& add = menu.AddPopup(texts.GetText(C::IDS_ADD_POPUP));
    add.Add(texts.GetText(C::ID_ADD_DATE), C::ID_ADD_DATE);
    add.Add(texts.GetText(C::ID_ADD_TIME), C::ID_ADD_TIME);
    add.Add(texts.GetText(C::ID_ADD_PROMPT), C::ID_ADD_PROMPT);
    add.Add(texts.GetText(C::ID_ADD_SERIAL), C::ID_ADD_SERIAL);
    add.Add(texts.GetText(C::ID_ADD_SHIFT), C::ID_ADD_SHIFT);
    add.Add(texts.GetText(C::ID_ADD_MATRIX_VARIABLE), C::ID_ADD_MATRIX_VARIABLE, matrix);
    menu.AddSeparator();
    // Ring marking is set on the text page, not inside an open edit: greyed here.
    menu.Add(texts.GetText(C::ID_RING_MARKING), C::ID_RING_MARKING, false);
    menu.AddSeparator();
    menu.Add(texts.GetText(C::ID_SHOW_TOOLBAR), C::ID_SHOW_TOOLBAR, true, toolbar);
}

}  // namespace

std::string CGraphTextEditCtrl::ContextMenuListing() const
{
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    qx::ui::CommandMenu menu;
    FillTextEditMenu(menu, s != e, !m_CopyBuffer.empty(), m_pClipboard != nullptr && m_pClipboard->HasText(),
             m_pOwner != nullptr && m_pOwner->HasMatrixContext(), m_bToolbarShown);
    return menu.Listing();
}

void CGraphTextEditCtrl::OnContextMenu(const QPoint& globalPosition)
{
    if (m_bLocked)
        return;
    m_bBusy = true;
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    qx::ui::CommandMenu menu;
    FillTextEditMenu(menu, s != e, !m_CopyBuffer.empty(), m_pClipboard != nullptr && m_pClipboard->HasText(),
             m_pOwner != nullptr && m_pOwner->HasMatrixContext(), m_bToolbarShown);
    const int command = menu.Track(globalPosition);
    RunMenuCommand(command);
    m_bBusy = false;
}

void CGraphTextEditCtrl::RunMenuCommand(int command)
{
    const bool busy = m_bBusy;
    m_bBusy = true;
    switch (command) {
    case ID_ADD_DATE: if (m_pOwner) m_pOwner->EditDateField(-1); break;
    case ID_ADD_TIME: if (m_pOwner) m_pOwner->EditTimeField(-1); break;
    case ID_ADD_PROMPT: if (m_pOwner) m_pOwner->EditPromptField(-1); break;
    case ID_ADD_SERIAL: if (m_pOwner) m_pOwner->EditSerialField(-1); break;
    case ID_ADD_SHIFT: if (m_pOwner) m_pOwner->EditShiftField(-1); break;
    case ID_ADD_MATRIX_VARIABLE: if (m_pOwner) m_pOwner->EditMatrixVariable(-1); break;
    case ID_CUT: Cut(false); break;
    case ID_COPY: Copy(); break;
    case ID_PASTE_INTERNAL: PasteInternal(); break;
    case ID_PASTE_WINDOWS: PasteWindowsClipboard(); break;
    case ID_SHOW_TOOLBAR:
        m_bToolbarShown = !m_bToolbarShown;
        if (m_pOwner)
            m_pOwner->ShowToolbar(m_bToolbarShown);
        break;
    default: break;
    }
    m_bBusy = busy;
}

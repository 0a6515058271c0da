// Keys, characters, mouse and the context menu of the text edit control.
#include <algorithm>

#include "app/components/textedit/CGraphTextEditCtrl.h"

#include <utility>
#include "app/ui/controls/ControlText.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "uikit/CommandMenu.h"

using qx::components::RemoveRange;

// ---------------------------------------------------------------- keys

bool CGraphTextEditCtrl::OnKeyDown(int key, const DefaultProc& defaultProc)
{
    // Without a keyboard state, no modifier counts as held.
    const unsigned modifiers = m_pKeyboard != nullptr ? m_pKeyboard->Modifiers() : 0u;
    const bool ctrl = (modifiers & qx::components::IKeyboardState::kCtrl) != 0;
    const bool shift = (modifiers & qx::components::IKeyboardState::kShift) != 0;
    // The edit's own history (Ctrl+Shift+Z redoes too, as Qt's text fields do).
    if (ctrl && (key == 'Z' || key == 'Y')) {
        // Handled before the Action scope opens, as undo and redo move the steps themselves. The
        // key is consumed even when there is nothing to undo.
        if (key == 'Y' || shift)
            Redo();
        else
            Undo();
        return true;
    }
    // This scope isn't a typing one, so a Tab, Enter or Backspace that changes the content gets a
    // step of its own instead of joining the word before it.
    const Action action(*this);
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
    // Returning true consumes the key, so in a locked edit neither the window nor the surface's
    // character path gets it.
    if (m_bLocked)
        return true;
    if (key == VK_BACK || key == VK_DELETE || key == VK_RETURN)
        qx::components::NormaliseSelection(m_Surface);
    // Read after NormaliseSelection, so the offsets fit the selection as that call leaves it.
    int s0 = 0;
    int e0 = 0;
    m_Surface.GetSel(s0, e0);
    switch (key) {
    case VK_RETURN: {
        // The key is consumed without a break in a single-line edit, and in a single-format list
        // that already has more than one line.
        if (m_bSingleLine || (m_List.IsSingleFormat() && m_List.LineCount() > 1))
            return true;
        if (s0 != e0) {
            // DeleteRange works with offsets into the old text, so the text is taken before the
            // window loses the range.
            const std::u16string before = m_Surface.GetText();
            RemoveRange(m_Surface, s0, e0);
            DeleteRange(s0, e0, before);
        }
        int p = 0;
        int unused = 0;
        m_Surface.GetSel(p, unused);
        if (m_List.FieldAround(p) >= 0)
            return true;
        // The caret is collapsed at p so that the window and the element list get the break at the
        // same offset. A break counts as one position in both.
        m_Surface.SetSel(p, p);
        m_Surface.ReplaceSel(u"\r");
        InsertLineBreak(p);
        m_List.SetLineCount(m_List.LineCount() + 1);
        return true;
    }
    case VK_SHIFT:
        // OnLinkClick reads this flag and leaves a field closed while Shift is down.
        m_bShiftHeld = true;
        return true;
    case VK_CAPITAL:
        return true;
    case VK_ESCAPE:
        // Passes false whatever m_bChanged says, unlike OnKillFocus, which passes that flag.
        EndEdit(false);
        return true;
    case VK_TAB:
        TypeText(u"\t", {});
        return true;
    case VK_BACK:
    case VK_DELETE: {
        // In each branch below, the window and the element list must lose the same range, or later
        // offsets no longer agree.
        const std::u16string before = m_Surface.GetText();
        const int length = static_cast<int>(before.size());
        if (s0 != e0) {
            RemoveRange(m_Surface, s0, e0);
            DeleteRange(s0, e0, before);
        } else if (key == VK_BACK) {
            // A character outside the basic plane takes two units and must go whole. With the pair
            // at 3 and 4 and the caret at 5, offset 4 splits it, so 3 to 5 is removed.
            if (qx::components::SplitsSurrogatePair(before, s0 - 1)) {
                RemoveRange(m_Surface, s0 - 2, s0);
                DeleteRange(s0 - 2, s0, before);
            } else if (s0 > 0) {
                RemoveRange(m_Surface, s0 - 1, s0);
                DeleteBackward(s0);
            }
        } else if (qx::components::SplitsSurrogatePair(before, s0 + 1)) {
            // The same going forward: with the caret at 3 and the pair at 3 and 4, offset 4 splits
            // it and 3 to 5 goes.
            RemoveRange(m_Surface, s0, s0 + 2);
            DeleteRange(s0, s0 + 2, before);
        } else if (s0 < length) {
            // At the end of the text neither branch applies, and Delete changes nothing.
            RemoveRange(m_Surface, s0, s0 + 1);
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
        // The window moves the caret first, then the result is corrected so that the caret doesn't
        // rest inside a field.
        if (defaultProc)
            defaultProc();
        int s1 = 0;
        int e1 = 0;
        m_Surface.GetSel(s1, e1);
        // GetSel gives no direction, so the end that moved is found by comparison. Shift+Left from
        // 5 to 5 gives 4 to 5: the start changed, so 5 is the anchor and 4 the active end.
        const int anchor = s1 == s0 ? s1 : e1;
        const int active = s1 == s0 ? e1 : s1;
        // Backward keys snap to the field's start and forward keys to its end, so the caret steps
        // over a field in the direction of travel.
        if (key == VK_PRIOR || key == VK_HOME || key == VK_LEFT || key == VK_UP)
            SnapToFieldStart(anchor, active, 1);
        else
            SnapToFieldEnd(anchor, active, 1);
        return true;
    }
    default:
        // Letters and other keys without a case go back to the surface, which may then send them
        // as characters.
        return false;
    }
}

void CGraphTextEditCtrl::OnKeyUp(int key)
{
    // Counts as typing, so a character entered by its Alt code can join the word being typed.
    const Action action(*this, true);
    if (m_bLocked)
        return;
    if (key == VK_SHIFT)
        m_bShiftHeld = false;
    if (key == VK_MENU && m_AltEntry.IsHeld())
        if (const char16_t character = m_AltEntry.Finish())
            TypeText(std::u16string(1, character), {});
}

void CGraphTextEditCtrl::OnSysKeyDown(int key)
{
    const Action action(*this);
    if (m_bLocked)
        return;
    // Alt itself opens the entry, and keys pressed while it is down are added to it until OnKeyUp
    // or OnChar finishes it.
    if (key == VK_MENU)
        m_AltEntry.Begin();
    else
        m_AltEntry.AddKey(key);
}

void CGraphTextEditCtrl::OnChar(char16_t character)
{
    const Action action(*this, true);
    // 3 and 22 are the control characters of Ctrl+C and Ctrl+V, which OnKeyDown has already
    // carried out.
    if (m_bLocked || character == 3 || character == 22)
        return;
    if (m_AltEntry.IsHeld() && m_AltEntry.HasDigits()) {
        // The character of the code replaces the one the key gave.
        if (const char16_t entered = m_AltEntry.Finish())
            TypeText(std::u16string(1, entered), {});
        return;
    }
    // Backspace, Enter, Ctrl+X and Escape also arrive as control characters. OnKeyDown deals with
    // them as keys, so typing them here would put a stray character into the text.
    if (character == 8 || character == 13 || character == 24 || character == 27)
        return;
    TypeText(std::u16string(1, character), {});
}

void CGraphTextEditCtrl::OnImeEndComposition(const std::u16string& result)
{
    // The composed text goes in whole and counts as typing, so it can join the current word's
    // step.
    const Action action(*this, true);
    if (!result.empty())
        TypeText(result, {});
}

// ---------------------------------------------------------------- mouse

void CGraphTextEditCtrl::OnLButtonDown(const DefaultProc& defaultProc)
{
    // The selection before the click is kept for two uses: to tell the transfer that the press met
    // a selection, and to find the anchor afterwards.
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s != e)
        m_Transfer.PressedOnSelection();
    if (defaultProc)
        defaultProc();
    // OnLinkClick leaves this position when a field was clicked. It overrides the caret the window
    // has just set from the mouse, and is used once.
    if (m_nPendingCaret >= 0) {
        m_Surface.SetSel(m_nPendingCaret, m_nPendingCaret);
        m_nPendingCaret = -1;
        return;
    }
    int ns = 0;
    int ne = 0;
    m_Surface.GetSel(ns, ne);
    // The end stayed and the start moved, so the selection was extended backwards and its end is
    // the anchor. With the caret at 8, Shift+click at 3 gives 3 to 8, and the anchor start becomes
    // 8.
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
    m_Transfer.MouseMoved();
    if (defaultProc)
        defaultProc();
}

void CGraphTextEditCtrl::OnLButtonUp(const DefaultProc& defaultProc)
{
    const Action action(*this);
    m_Transfer.MouseReleased();
    if (defaultProc)
        defaultProc();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    // A start equal to the anchor means the drag went forward, so the end snaps outwards.
    // Otherwise the end is the anchor: pressing at 8 and dragging to 3 gives 3 to 8, and the 3
    // snaps to the field's start.
    if (s == m_nAnchorStart)
        SnapToFieldEnd(s, e, 1);
    else
        SnapToFieldStart(e, s, 1);
}

void CGraphTextEditCtrl::OnLButtonDblClk(const DefaultProc& defaultProc)
{
    if (defaultProc)
        defaultProc();
    // Runs after the window has made its own double-click selection, and widens that to whole
    // fields.
    ExpandSelectionToFields();
}

void CGraphTextEditCtrl::OnSetCursor()
{
    // The surface calls this on each mouse move, so the flag makes the widening happen once, on
    // the first move after a field click.
    if (m_bFieldClick) {
        ExpandSelectionToFields();
        m_bFieldClick = false;
    }
}

void CGraphTextEditCtrl::OnLinkClick(int x, int y)
{
    const Action action(*this);
    if (m_bLocked || m_bShiftHeld)
        return;
    if ((x == 0 && y == 0) || (x == 1 && y == 1))
        return;
    // The field's dialog takes the focus, and OnKillFocus would end the edit if this flag weren't
    // set. Each way out below clears it again.
    m_bBusy = true;
    const int clicked = m_List.ElementAt(m_Surface.CharFromPos(x, y), true);
    if (clicked < 0 || m_pOwner == nullptr) {
        m_bBusy = false;
        return;
    }
    m_bFieldClick = true;
    // The span is copied and the kind read before a dialog opens, since the dialog may change the
    // list they come from.
    const CTextElementList::Span span = m_List.Spans()[static_cast<std::size_t>(clicked)];
    const int start = span.start;
    m_Surface.SetSel(start, span.end);
    const CDynamicFieldRef& element = *m_List.Items()[static_cast<std::size_t>(clicked)];
    const char kind = element.GetField()->GetType();
    // A plain element doesn't open the shift dialog even when its kind is 'C'.
    if (!CTextElementList::IsPlain(element) && kind == 'C')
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
    // The dialog may have replaced or removed the field.
    const int length = clicked < m_List.Count() ? m_List.LengthAt(clicked) : 1;
    // The caret is to land behind the field, at least one position past its start: a field at 4
    // with length 8 gives 12, and with length 0 gives 5. OnLButtonDown, which the surface calls
    // next, applies it.
    m_nPendingCaret = start + std::max(1, length);
    m_bBusy = false;
}

void CGraphTextEditCtrl::RunOwnDialog(const std::function<void()>& dialog)
{
    // The earlier value is put back, not false, so a dialog opened from within another busy
    // stretch doesn't end that stretch early.
    const bool busy = std::exchange(m_bBusy, true);
    dialog();
    m_bBusy = busy;
}

void CGraphTextEditCtrl::OnKillFocus(bool ownWindow, bool stillFocused)
{
    // Focus that goes to the edit's own dialogs, menu or toolbar doesn't end the edit.
    if (m_bBusy || m_bLocked || ownWindow)
        return;
    // Valid content ends the edit. Content that fails the check keeps it open, and the focus is
    // called back if something is loaded.
    if (ValidateContent())
        EndEdit(m_bChanged);
    else if (m_bLoaded)
        m_Surface.SetFocus();
    // Asked again here because SetFocus above may have brought the focus back, and the barcode is
    // let go only when it is really elsewhere.
    if (!stillFocused && !m_Surface.HasFocus())
        SetBarcode(nullptr);
}

// ---------------------------------------------------------------- caret around fields

void CGraphTextEditCtrl::SnapToField(int anchor, int active, bool toEnd)
{
    // A negative edge means there is nothing to snap to. If the edge is 9, a bare caret at 6 moves
    // to 9, while a selection from 2 to 6 keeps its anchor and becomes 2 to 9.
    const int target = m_List.FieldEdge(active, toEnd);
    if (target >= 0)
        m_Surface.SetSel(anchor == active ? target : anchor, target);
}

void CGraphTextEditCtrl::SnapToFieldStart(int anchor, int active, int /*defaultLength*/)
{
    SnapToField(anchor, active, false);
}

void CGraphTextEditCtrl::SnapToFieldEnd(int anchor, int active, int /*defaultLength*/)
{
    SnapToField(anchor, active, true);
}

// Returns 0 after widening the selection, or the unchanged end when there was nothing to widen.
int CGraphTextEditCtrl::ExpandSelectionToFields()
{
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (!m_List.ExpandToFields(s, e))
        return e;
    m_Surface.SetSel(s, e);
    return 0;
}

// ---------------------------------------------------------------- context menu

namespace {

// Both the menu on screen and ContextMenuListing are filled here, so the listing can't drift from
// what the user sees.
void FillTextEditMenu(qx::ui::CommandMenu& menu, bool hasSelection, bool hasBuffer, bool hasSystemText, bool matrix,
              bool ring, bool toolbar)
{
    using C = CGraphTextEditCtrl;
    menu.Add(qx::appui::LoadText(C::ID_CUT), C::ID_CUT, hasSelection);
    menu.Add(qx::appui::LoadText(C::ID_COPY), C::ID_COPY, hasSelection);
    menu.Add(qx::appui::LoadText(C::ID_PASTE_WINDOWS), C::ID_PASTE_WINDOWS, hasSystemText);
    menu.Add(qx::appui::LoadText(C::ID_PASTE_INTERNAL), C::ID_PASTE_INTERNAL, hasBuffer);
    menu.AddSeparator();
    auto& add = menu.AddPopup(qx::appui::LoadText(C::IDS_ADD_POPUP));
    add.Add(qx::appui::LoadText(C::ID_ADD_DATE), C::ID_ADD_DATE);
    add.Add(qx::appui::LoadText(C::ID_ADD_TIME), C::ID_ADD_TIME);
    add.Add(qx::appui::LoadText(C::ID_ADD_PROMPT), C::ID_ADD_PROMPT);
    add.Add(qx::appui::LoadText(C::ID_ADD_SERIAL), C::ID_ADD_SERIAL);
    add.Add(qx::appui::LoadText(C::ID_ADD_SHIFT), C::ID_ADD_SHIFT);
    add.Add(qx::appui::LoadText(C::ID_ADD_MATRIX_VARIABLE), C::ID_ADD_MATRIX_VARIABLE, matrix);
    menu.AddSeparator();
    // A text's ring settings (the edit ends first, the text taken as typed).
    menu.Add(qx::appui::LoadText(C::ID_RING_MARKING), C::ID_RING_MARKING, ring);
    menu.AddSeparator();
    menu.Add(qx::appui::LoadText(C::ID_SHOW_TOOLBAR), C::ID_SHOW_TOOLBAR, true, toolbar);
}

}  // namespace

// Builds the menu from the current state without showing it.
std::string CGraphTextEditCtrl::ContextMenuListing() const
{
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    qx::ui::CommandMenu menu;
    FillTextEditMenu(menu, s != e, !m_Transfer.GetCopyBuffer().empty(), m_Transfer.SystemClipboardHasText(),
             m_pOwner != nullptr && m_pOwner->HasMatrixContext(),
             m_pOwner != nullptr && m_pOwner->CanEditRingMarking(), m_bToolbarShown);
    return menu.Listing();
}

void CGraphTextEditCtrl::OnContextMenu(const QPoint& globalPosition)
{
    if (m_bLocked)
        return;
    // Set before the menu opens, so that losing the focus to it, or to a dialog its command opens,
    // doesn't end the edit.
    m_bBusy = true;
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    qx::ui::CommandMenu menu;
    FillTextEditMenu(menu, s != e, !m_Transfer.GetCopyBuffer().empty(), m_Transfer.SystemClipboardHasText(),
             m_pOwner != nullptr && m_pOwner->HasMatrixContext(),
             m_pOwner != nullptr && m_pOwner->CanEditRingMarking(), m_bToolbarShown);
    const int command = menu.Track(globalPosition);
    RunMenuCommand(command);
    m_bBusy = false;
}

void CGraphTextEditCtrl::RunMenuCommand(int command)
{
    const Action action(*this);
    // Saved and put back, so a call from OnContextMenu leaves the flag set until that method
    // clears it, and a direct call is covered too.
    const bool busy = m_bBusy;
    m_bBusy = true;
    switch (command) {
    // The index -1 stands for no existing element; OnLinkClick passes the clicked element's index
    // to the same methods.
    case ID_ADD_DATE: if (m_pOwner) m_pOwner->EditDateField(-1); break;
    case ID_ADD_TIME: if (m_pOwner) m_pOwner->EditTimeField(-1); break;
    case ID_ADD_PROMPT: if (m_pOwner) m_pOwner->EditPromptField(-1); break;
    case ID_ADD_SERIAL: if (m_pOwner) m_pOwner->EditSerialField(-1); break;
    case ID_ADD_SHIFT: if (m_pOwner) m_pOwner->EditShiftField(-1); break;
    case ID_ADD_MATRIX_VARIABLE: if (m_pOwner) m_pOwner->EditMatrixVariable(-1); break;
    // The condition is checked again because a command can come in without going through the menu,
    // where the entry would be disabled.
    case ID_RING_MARKING: if (m_pOwner && m_pOwner->CanEditRingMarking()) m_pOwner->EditRingMarking(); break;
    case ID_CUT: Cut(false); break;
    case ID_COPY: Copy(); break;
    case ID_PASTE_INTERNAL: PasteInternal(); break;
    case ID_PASTE_WINDOWS: PasteWindowsClipboard(); break;
    case ID_SHOW_TOOLBAR:
        // The flag flips even without an owner, and the next menu shows the new state.
        m_bToolbarShown = !m_bToolbarShown;
        if (m_pOwner)
            m_pOwner->ShowToolbar(m_bToolbarShown);
        break;
    default: break;
    }
    m_bBusy = busy;
}

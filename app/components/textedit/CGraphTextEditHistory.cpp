// The in-place edit's own undo and redo: steps of the element list.
#include <charconv>
#include <string>

#include "app/components/textedit/CGraphTextEditCtrl.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/PDynamic.h"
#include "platform/sys/Utf16.h"

namespace {

// Steps kept; the oldest go first.
constexpr std::size_t kMaxSteps = 200;

void AppendNumber(std::string& out, float value)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, ec == std::errc() ? end : buffer);
}

}  // namespace

// Scopes may nest: only the outermost one sets the typing flag, and inner ones just raise the
// depth.
CGraphTextEditCtrl::Action::Action(CGraphTextEditCtrl& edit, bool typing) : m_edit(edit)
{
    if (m_edit.m_nActionDepth++ == 0)
        m_edit.m_bTypingAction = typing;
}

CGraphTextEditCtrl::Action::~Action()
{
    // The checkpoint waits for the outermost scope, so Enter over a selection, which deletes and
    // then breaks the line, gives one step.
    if (--m_edit.m_nActionDepth == 0)
        m_edit.Checkpoint();
}

bool CGraphTextEditCtrl::HasSelection() const
{
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    return s != e;
}

// Flattens the content into one string, and Checkpoint takes two states as equal when these
// strings match. The separators keep neighbours apart, and a field adds its type, name and uuid,
// so swapping it for another with the same displayed text still counts as a change.
std::string CGraphTextEditCtrl::Signature() const
{
    std::string out;
    for (const auto& element : m_List.Items()) {
        if (element == nullptr)
            continue;
        out += qx::platform::Utf16ToUtf8(CTextElementList::DisplayText(*element));
        out += '\x1f';
        out += element->m_strFontName;
        out += '\x1f';
        out += std::to_string(element->m_bSystemFont);
        AppendNumber(out += '\x1f', element->m_fHeight);
        out += '\x1f';
        out += element->m_strAlignment;
        if (const PDynamic* field = element->GetField(); field != nullptr && CTextElementList::IsField(*element)) {
            out += '\x1f';
            out += field->GetType();
            out += field->GetName() != nullptr ? field->GetName() : "";
            out += field->GetUuid() != nullptr ? field->GetUuid() : "";
        }
        out += '\x1e';
    }
    if (m_pTextProperties) {
        out += m_pTextProperties->m_strFontName;
        AppendNumber(out += '\x1f', m_pTextProperties->m_fHeight);
        out += m_pTextProperties->m_strAlignment;
        out += std::to_string(m_pTextProperties->m_iSystemFont);
    }
    return out;
}

// Clones the elements, so later edits of m_List don't reach into a stored step.
CGraphTextEditCtrl::Step CGraphTextEditCtrl::Snapshot() const
{
    Step step;
    for (const auto& element : m_List.Items())
        if (element != nullptr)
            step.elements.push_back(element->Clone(false));
    if (m_pTextProperties)
        step.properties = std::make_unique<CGraphTextProperties>(*m_pTextProperties);
    m_Surface.GetSel(step.selStart, step.selEnd);
    step.signature = Signature();
    return step;
}

void CGraphTextEditCtrl::ResetHistory()
{
    m_Undo.clear();
    m_Redo.clear();
    m_Shown = Snapshot();
    // Restore compares against this to tell whether the content is back to what was loaded.
    m_strLoaded = m_Shown.signature;
    m_bTypingStep = false;
    m_bWordEnded = false;
}

void CGraphTextEditCtrl::Checkpoint()
{
    if (!m_bLoaded)
        return;
    Step now = Snapshot();
    // Only the selection can have moved, so no step is made, but the shown state takes it over: a
    // later undo then returns to the caret as it stood just before the change.
    if (now.signature == m_Shown.signature) {
        m_Shown.selStart = now.selStart;
        m_Shown.selEnd = now.selEnd;
        return;
    }
    // The typed character that ends a word (a blank) stays with it; the next one starts a
    // step of its own.
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    const std::u16string window = m_Surface.GetText();
    const bool blank = s > 0 && s <= static_cast<int>(window.size()) &&
                       (window[static_cast<std::size_t>(s - 1)] == u' ' || window[static_cast<std::size_t>(s - 1)] == u'\t');
    // Typing "ab cd" makes two steps: "a" opens one, "b" and the blank join it, and "c" opens the
    // next because the word has ended. One undo gives "ab ".
    const bool joins = m_bTypingAction && m_bTypingStep && (!m_bWordEnded || blank);
    if (!joins) {
        m_Undo.push_back(std::move(m_Shown));
        if (m_Undo.size() > kMaxSteps)
            m_Undo.erase(m_Undo.begin());
    }
    // A new change drops the redo steps, even when it joins the current step.
    m_Redo.clear();
    m_Shown = std::move(now);
    m_bTypingStep = m_bTypingAction;
    m_bWordEnded = m_bTypingAction && blank;
}

void CGraphTextEditCtrl::Restore(const Step& step)
{
    m_List.Assign(step.elements);
    if (step.properties)
        m_pTextProperties = std::make_unique<CGraphTextProperties>(*step.properties);
    RebuildWindow();
    const int length = m_Surface.GetTextLength();
    // The selection goes in after the rebuild and is clamped to the new text's length.
    m_Surface.SetSel(std::min(step.selStart, length), std::min(step.selEnd, length));
    m_bChanged = step.signature != m_strLoaded;
    // The next typed character starts a step of its own.
    m_bTypingStep = false;
    m_bWordEnded = false;
    UpdateFormatDisplay();
    m_Surface.RequestResize();
}

// The shown state is in neither stack. With A, B in m_Undo and C shown, undo leaves A in m_Undo,
// shows B and puts C on m_Redo.
void CGraphTextEditCtrl::Undo()
{
    if (m_bLocked || m_Undo.empty())
        return;
    Step back = std::move(m_Undo.back());
    m_Undo.pop_back();
    m_Redo.push_back(std::move(m_Shown));
    m_Shown = std::move(back);
    Restore(m_Shown);
}

void CGraphTextEditCtrl::Redo()
{
    if (m_bLocked || m_Redo.empty())
        return;
    Step again = std::move(m_Redo.back());
    m_Redo.pop_back();
    m_Undo.push_back(std::move(m_Shown));
    m_Shown = std::move(again);
    Restore(m_Shown);
}

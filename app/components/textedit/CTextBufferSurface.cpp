/*
 * Keeps a text with one format record per character and edits both in step, so an index into one
 * is valid in the other. A paragraph break is stored as a single carriage return, whose record
 * holds the alignment of the paragraph it ends; the last paragraph has no mark, so its alignment
 * sits in a separate member. Edits work on the selection, kept as an anchor and an active end.
 */
#include "app/components/textedit/CTextBufferSurface.h"

#include <algorithm>

namespace qx::components {

namespace textbuffer_surface {
constexpr int kCharWidth = 10;
constexpr int kLineHeight = 20;
bool IsMark(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2029;
}
}  // namespace textbuffer_surface

void CTextBufferSurface::GetSel(int& start, int& end) const
{
    start = std::min(m_nAnchor, m_nActive);
    end = std::max(m_nAnchor, m_nActive);
}

// The order of the two ends is kept, so Shift moves can carry the active end past the anchor;
// GetSel sorts them.
void CTextBufferSurface::SetSel(int anchor, int active)
{
    const int length = GetTextLength();
    m_nAnchor = std::clamp(anchor, 0, length);
    m_nActive = std::clamp(active, 0, length);
}

// A position on a mark belongs to the paragraph that mark ends: in "ab\rcd" positions 0 to 2 give
// 2, and 3 to 5 give -1.
int CTextBufferSurface::MarkAfter(int position) const
{
    const std::size_t mark = m_Text.find(u'\r', static_cast<std::size_t>(std::clamp(position, 0, GetTextLength())));
    return mark == std::u16string::npos ? -1 : static_cast<int>(mark);
}

int& CTextBufferSurface::AlignmentOf(int position)
{
    const int mark = MarkAfter(position);
    return mark < 0 ? m_nLastAlignment : m_Formats[static_cast<std::size_t>(mark)].alignment;
}

void CTextBufferSurface::ReplaceSel(std::u16string_view text)
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    // Read before the erase, which may remove the very mark that holds it.
    const int alignment = AlignmentOf(start);
    m_Text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    m_Formats.erase(m_Formats.begin() + start, m_Formats.begin() + end);
    std::u16string inserted(text);
    // Marks are turned one for one, so the length stays that of the input and a "\r\n" pair
    // becomes two breaks.
    for (char16_t& c : inserted)
        if (textbuffer_surface::IsMark(c))
            c = u'\r';
    m_Text.insert(static_cast<std::size_t>(start), inserted);
    m_Formats.insert(m_Formats.begin() + start, inserted.size(), CharFormat{false, false, alignment});
    m_nAnchor = m_nActive = start + static_cast<int>(inserted.size());
}

void CTextBufferSurface::FormatRange(int start, int end, bool field, bool singleFormat, int alignment)
{
    const int length = GetTextLength();
    for (int p = std::clamp(start, 0, length); p < std::clamp(end, 0, length); ++p) {
        CharFormat& format = m_Formats[static_cast<std::size_t>(p)];
        format.field = field;
        format.singleFormat = singleFormat;
    }
    if (alignment != kKeep)
        AlignParagraphs(start, end, alignment);
}

void CTextBufferSurface::AlignParagraphs(int start, int end, int alignment)
{
    const int length = GetTextLength();
    // In "ab\rcd\re" a range 1 to 4 finds mark 5, so marks 2 and 5 take the alignment and the last
    // paragraph keeps its own.
    const int last = MarkAfter(std::max(start, end));
    const int stop = last < 0 ? length : last + 1;
    for (int p = std::clamp(start, 0, length); p < stop; ++p)
        if (m_Text[static_cast<std::size_t>(p)] == u'\r')
            m_Formats[static_cast<std::size_t>(p)].alignment = alignment;
    if (last < 0)
        m_nLastAlignment = alignment;
}

int CTextBufferSurface::GetParagraphAlignment(int position) const
{
    const int mark = MarkAfter(position);
    return mark < 0 ? m_nLastAlignment : m_Formats[static_cast<std::size_t>(mark)].alignment;
}

int CTextBufferSurface::CharFromPos(int x, int y) const
{
    const int line = std::max(0, y / textbuffer_surface::kLineHeight);
    int position = 0;
    for (int l = 0; l < line; ++l) {
        const std::size_t mark = m_Text.find(u'\r', static_cast<std::size_t>(position));
        if (mark == std::u16string::npos)
            return GetTextLength();
        position = static_cast<int>(mark) + 1;
    }
    const std::size_t mark = m_Text.find(u'\r', static_cast<std::size_t>(position));
    const int lineEnd = mark == std::u16string::npos ? GetTextLength() : static_cast<int>(mark);
    return std::min(lineEnd, position + std::max(0, x / textbuffer_surface::kCharWidth));
}

void CTextBufferSurface::MoveCaret(int key, bool shift)
{
    const int length = GetTextLength();
    int target = m_nActive;
    switch (key) {
    case 37: target = m_nActive - 1; break;  // left
    case 39: target = m_nActive + 1; break;  // right
    case 36:                                 // home
        while (target > 0 && m_Text[static_cast<std::size_t>(target - 1)] != u'\r')
            --target;
        break;
    case 35:  // end
        while (target < length && m_Text[static_cast<std::size_t>(target)] != u'\r')
            ++target;
        break;
    case 33: target = 0; break;       // page up
    case 34: target = length; break;  // page down
    default: break;
    }
    target = std::clamp(target, 0, length);
    // Without Shift both ends meet at the target, so even a key not listed above collapses the
    // selection to its active end.
    if (shift)
        m_nActive = target;
    else
        m_nAnchor = m_nActive = target;
}

}  // namespace qx::components

#pragma once
#include <string>
#include <string_view>

namespace qx::components {

// The window text the text edit control keeps in step with its element list: a plain
// buffer with a selection, a character and paragraph format per range, and the caret
// movement of its own keys. A paragraph mark counts as one position and reads as "\r".
// The control makes every change of the text itself; the surface never edits on its own
// (its own undo is off), so the element list stays the truth.
class ITextSurface {
public:
    enum Alignment : int { kKeep = 0, kLeft = 1, kRight = 2, kCenter = 3, kJustify = 4 };

    virtual std::u16string GetText() const = 0;
    virtual int GetTextLength() const = 0;
    // The selection, start <= end.
    virtual void GetSel(int& start, int& end) const = 0;
    // Anchor and active end; the active end may lie before the anchor. Clamped to the text.
    virtual void SetSel(int anchor, int active) = 0;
    // Replaces the selection in the plain format; "\r" or "\n" start a paragraph. The caret
    // ends behind the new text.
    virtual void ReplaceSel(std::u16string_view text) = 0;
    // Character format of the range: a field shows as a link (and, in single-format mode,
    // protected and greyed); plain text as black text on white. An empty range sets the
    // format of what is typed next. The alignment is that of the range's paragraphs.
    virtual void FormatRange(int start, int end, bool field, bool singleFormat, int alignment) = 0;
    // The alignment of the paragraphs the range touches (an empty range: its paragraph).
    virtual void AlignParagraphs(int start, int end, int alignment) = 0;
    virtual int GetParagraphAlignment(int position) const = 0;
    // The text changed: the window is asked for the size it needs now.
    virtual void RequestResize() = 0;
    // The character nearest the point (client coordinates).
    virtual int CharFromPos(int x, int y) const = 0;
    virtual bool HasFocus() const = 0;
    virtual void SetFocus() = 0;

protected:
    ~ITextSurface() = default;
};

// Whether the position falls between the halves of a surrogate pair of the text.
inline bool SplitsSurrogatePair(std::u16string_view text, int position)
{
    return position > 0 && position < static_cast<int>(text.size()) && text[position - 1] >= 0xD800 &&
           text[position - 1] <= 0xDBFF && text[position] >= 0xDC00 && text[position] <= 0xDFFF;
}

// start..end leaves the window text (nothing for an empty range).
inline void RemoveRange(ITextSurface& surface, int start, int end)
{
    if (end <= start)
        return;
    surface.SetSel(start, end);
    surface.ReplaceSel(u"");
}

// A selection end between the halves of a surrogate pair moves out of it: the start
// before the pair, the end behind it.
inline void NormaliseSelection(ITextSurface& surface)
{
    int s = 0;
    int e = 0;
    surface.GetSel(s, e);
    const std::u16string text = surface.GetText();
    const int s1 = SplitsSurrogatePair(text, s) ? s - 1 : s;
    const int e1 = SplitsSurrogatePair(text, e) ? e + 1 : e;
    if (s1 != s || e1 != e)
        surface.SetSel(s1, e1);
}

// The state of the modifier keys when a key arrives, apart from the key event itself.
class IKeyboardState {
public:
    enum : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };
    virtual unsigned Modifiers() const = 0;

protected:
    ~IKeyboardState() = default;
};

// The system clipboard's Unicode text.
class ITextClipboard {
public:
    // True when the clipboard can be read and holds text.
    virtual bool HasText() const = 0;
    // The text; none when the clipboard cannot be read or holds none.
    virtual bool GetText(std::u16string& text) const = 0;
    virtual void SetText(const std::u16string& text) = 0;

protected:
    ~ITextClipboard() = default;
};

}  // namespace qx::components

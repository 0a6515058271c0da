#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CDynamicFieldRef;
class PDynamic;

// The element list of the in-place text edit: runs of constant text, line breaks and
// dynamic fields, each with its font, system-font flag, height and alignment, together
// with the number of window positions each takes (its displayed text, a line break one
// paragraph mark) and the format new elements take. It holds no window: every operation
// takes positions and ranges as numbers and answers what the window must do besides, so
// the edit control keeps its window in step and the list is tested on its own.
//
// Fields are edited only whole: a position strictly inside one inserts nothing, and a
// deletion that covers part of a field removes all of it.
class CTextElementList {
public:
    using Elements = std::vector<std::unique_ptr<CDynamicFieldRef>>;
    struct Span {
        int start;
        int end;
    };
    // A format as the toolbar shows it: height in shown units (element height times scale);
    // at a selection over elements that differ, an empty text, a flag of -1 or a height of
    // -1 where they differ.
    struct Format {
        std::string alignment;
        std::string fontName;
        int systemFont = 0;
        float height = 0.0f;
    };
    // What a deletion at one position did: whether an element held the position, and the
    // window range that must go too (the rest of a field of which one character went).
    struct Deletion {
        bool found = false;
        Span window{0, 0};
        bool resize = false;
    };

    CTextElementList();
    ~CTextElementList();
    CTextElementList(const CTextElementList&) = delete;
    CTextElementList& operator=(const CTextElementList&) = delete;

    // ---- kinds of elements
    static bool IsBreak(const CDynamicFieldRef& element);
    static bool IsPlain(const CDynamicFieldRef& element);
    static bool IsField(const CDynamicFieldRef& element) { return !IsPlain(element) && !IsBreak(element); }
    // What the window shows for the element: a line break one paragraph mark, an element
    // without text one blank.
    static std::u16string DisplayText(const CDynamicFieldRef& element);
    static int Length(const CDynamicFieldRef& element);
    // Text as a run can hold it: line and paragraph breaks become blanks, NUL and halves
    // of surrogate pairs U+FFFD (the runs keep UTF-8).
    static std::u16string StorableText(std::u16string_view text);
    // The element's own text (a date or time as it shows now, a shift code as its current
    // shift); a run's text is its field's value.
    static std::u16string Text(const CDynamicFieldRef& element);

    // ---- the list
    // Copies of the elements (fields keep their identifiers).
    void Assign(const Elements& elements);
    const Elements& Items() const { return m_Elements; }
    // The list itself, for the host that reads the edited elements when the edit ends.
    Elements& Items() { return m_Elements; }
    int Count() const { return static_cast<int>(m_Elements.size()); }
    bool Empty() const { return m_Elements.empty(); }
    int LengthAt(int index) const { return m_Lengths[static_cast<std::size_t>(index)]; }
    std::vector<Span> Spans() const;
    // The position behind element index (the end of its span).
    int EndOf(int index) const;
    // The elements as the window must show them.
    std::u16string Compose() const;
    // The lengths again from the displayed texts (a date may show differently now).
    void Measure();
    // Every change of the list goes through these two, which keep the lengths in step.
    // Erasing a line break takes one line off the line count.
    void Insert(int index, std::unique_ptr<CDynamicFieldRef> element);
    void Erase(int index);

    // ---- the format new elements take
    void SetCurrentFormat(const std::string& fontName, unsigned char systemFont, float height,
                          const std::string& alignment);
    void SetCurrentFont(const std::string& fontName, unsigned char systemFont);
    void SetCurrentHeight(float height) { m_fHeight = height; }
    void SetCurrentAlignment(const std::string& alignment) { m_strAlignment = alignment; }
    const std::string& CurrentFont() const { return m_strFontName; }
    unsigned char CurrentSystemFont() const { return m_bSystemFont; }
    // In shown units.
    float CurrentHeight() const { return m_fHeight; }
    const std::string& CurrentAlignment() const { return m_strAlignment; }
    // Shown units per unit of the elements; always positive.
    void SetScale(float scale);
    float Scale() const { return m_fScale; }
    // All text has one format, which the text's properties hold: heights do not part runs.
    void SetSingleFormat(bool on) { m_bSingleFormat = on; }
    bool IsSingleFormat() const { return m_bSingleFormat; }
    int LineCount() const { return m_nLineCount; }
    void SetLineCount(int count) { m_nLineCount = count; }
    // An element of the field (a copy, with a new identifier on newUuid) in the current format.
    std::unique_ptr<CDynamicFieldRef> NewField(const PDynamic& field, bool newUuid) const;

    // ---- editing by position (the text as storable text)
    // False when the position lies inside a field (nothing inserted).
    bool InsertText(int position, const std::u16string& text);
    // False when the position lies inside a field or a one-character run.
    bool InsertLineBreak(int position);
    // At the position, splitting a run; inside a field the element goes behind it and the
    // position moves there. The element's index.
    int InsertField(int& position, std::unique_ptr<CDynamicFieldRef> element);
    // The character at the position goes; a field goes whole.
    Deletion DeleteAt(int position);
    // start..end goes, fields it covers in part whole. The window range still to remove:
    // from the start of such a field at the front to the end of one at the back.
    Span DeleteRange(int start, int end);
    // Element index takes a copy of the field with a new identifier and keeps its format.
    void ReplaceField(int index, const PDynamic& field);
    // The other named fields (dates, times, prompts, serials) of the same name as element index.
    std::vector<int> NamedAlike(int index) const;

    // ---- formats over a range
    // The paragraphs start..end touches take the alignment.
    void AlignParagraphs(int start, int end, const std::string& alignment);
    // The elements overlapping start..end take the height (shown units) or the font, plain
    // runs split at the range's ends; both become the current format too.
    void ApplyHeight(int start, int end, float height);
    void ApplyFont(int start, int end, const std::string& fontName, unsigned char systemFont);
    // The format at the caret (start == end) or over the selection; the list is not empty.
    Format FormatAt(int start, int end) const;

    // ---- caret and selection over the elements
    // The field whose inside holds the position (start < p < end), or -1.
    int FieldAround(int position) const;
    // The first element (or field, with fieldsOnly) whose span holds the position, ends
    // included, or -1.
    int ElementAt(int position, bool fieldsOnly) const;
    // The start (or end) of a field whose inside holds the position, or -1.
    int FieldEdge(int position, bool toEnd) const;
    // The selection widened to whole fields; false when nothing moved.
    bool ExpandToFields(int& start, int& end) const;
    // Copies of what start..end covers: fields and breaks whole (new identifiers), runs
    // with the covered part of their text.
    Elements CopyRange(int start, int end) const;

private:
    bool SameFormat(const CDynamicFieldRef& element) const;
    std::unique_ptr<CDynamicFieldRef> NewText(const std::u16string& text) const;
    std::unique_ptr<CDynamicFieldRef> NewBreak() const;
    void Touch(int index);
    // Applies a value to the elements overlapping start..end, splitting plain runs.
    void ApplyFormat(int start, int end, const std::function<bool(const CDynamicFieldRef&)>& has,
                     const std::function<void(CDynamicFieldRef&)>& set);

    Elements m_Elements;
    std::vector<int> m_Lengths;
    std::string m_strFontName;
    unsigned char m_bSystemFont = 0;
    float m_fHeight = 0.0f;
    std::string m_strAlignment;
    float m_fScale = 1.0f;
    bool m_bSingleFormat = false;
    int m_nLineCount = 1;
};

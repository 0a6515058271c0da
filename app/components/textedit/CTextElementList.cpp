/*
 * Edits a text held as a row of runs, line breaks and fields, addressed by window position. Two
 * parallel vectors carry the state, the elements and the number of positions each one displays, so
 * a method finds its place by summing lengths from the front. Insert and Erase change both vectors
 * together, while a text changed in place through textlist::SetText needs Touch afterwards. A run
 * is split by copying it in two, erasing the original and inserting the pieces at its index in
 * reverse order. Measure must run again when dates or times may show differently.
 */
#include "app/components/textedit/CTextElementList.h"

#include <algorithm>
#include <cmath>

#include "app/components/CurrentShift.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/Utf.h"

namespace textlist {

// An element without a field gives 0, which is neither 'C' nor 'E', so such an element counts as a
// field and is only handled whole.
char KindOf(const CDynamicFieldRef& element)
{
    const PDynamic* field = element.GetField();
    return field != nullptr ? field->GetType() : 0;
}

bool IsShiftField(const CDynamicFieldRef& element)
{
    return dynamic_cast<const CShift*>(element.GetField()) != nullptr;
}

bool IsNamedKind(char kind)
{
    return kind == 'S' || kind == 'D' || kind == 'T' || kind == 'P';
}

// True for an empty text too; DeleteAt passes display text, which holds at least one character.
bool IsBlankOnly(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; });
}

// Characters a window takes for the start of a paragraph (or of a frame).
bool IsWindowBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// The length is counted in UTF-16 units, the same unit as window positions. The list's m_Lengths
// is not updated here, so a caller changing an element of the list has to call Touch.
void SetText(CDynamicFieldRef& element, const std::u16string& text)
{
    PDynamic* field = element.GetField();
    if (field == nullptr)
        return;
    field->SetValueW(text.c_str(), 0);
    field->SetLength(static_cast<int>(text.size()));
}

// Copies split at offset: the text before and the rest.
std::pair<std::unique_ptr<CDynamicFieldRef>, std::unique_ptr<CDynamicFieldRef>> Split(const CDynamicFieldRef& element,
                                                                                    int offset)
{
    // The offset counts UTF-16 units and must not exceed the text's size, or the second substr
    // throws. "abcd" at offset 1 gives "a" and "bcd"; the element itself stays unchanged, so the
    // caller can erase it afterwards.
    const std::u16string text = CTextElementList::Text(element);
    auto head = element.Clone(false);
    auto tail = element.Clone(false);
    SetText(*head, text.substr(0, static_cast<std::size_t>(offset)));
    SetText(*tail, text.substr(static_cast<std::size_t>(offset)));
    return {std::move(head), std::move(tail)};
}

}  // namespace textlist

CTextElementList::CTextElementList() = default;

CTextElementList::~CTextElementList() = default;

// ---------------------------------------------------------------- kinds of elements

bool CTextElementList::IsBreak(const CDynamicFieldRef& element)
{
    return textlist::KindOf(element) == 'E';
}

// A shift field of kind 'C' is excluded because its text is worked out from the current shift, so
// it cannot be edited character by character or split.
bool CTextElementList::IsPlain(const CDynamicFieldRef& element)
{
    return textlist::KindOf(element) == 'C' && !textlist::IsShiftField(element);
}

std::u16string CTextElementList::Text(const CDynamicFieldRef& element)
{
    PDynamic* field = element.GetField();
    if (field == nullptr || field->GetType() == 'E')
        return {};
    // Must come before the tests by kind: a shift shows its current shift text, whatever its kind
    // letter and stored value are.
    if (const auto* shift = dynamic_cast<const CShift*>(field))
        return qx::components::CurrentShiftText(*shift);
    // Dates and times are refreshed at each read, so two calls can return texts of different size.
    // m_Lengths keeps the size of the last measurement until Touch or Measure runs.
    if (field->GetType() == 'D' || field->GetType() == 'T') {
        field->Update(3);
        return field->GetDisplayTextW(0).value_or(std::u16string());
    }
    return field->GetValueW(0).value_or(std::u16string());
}

std::u16string CTextElementList::DisplayText(const CDynamicFieldRef& element)
{
    if (IsBreak(element))
        return u"\r";
    // Cleaning keeps the number of UTF-16 units, so for a text that is not empty an offset in the
    // window is the same offset in Text().
    std::u16string text = StorableText(Text(element));
    // The blank gives each element at least one position. Without it an empty element would have a
    // span of zero width that no position could select or delete.
    if (text.empty())
        text = u" ";
    return text;
}

int CTextElementList::Length(const CDynamicFieldRef& element)
{
    return static_cast<int>(DisplayText(element).size());
}

// Each UTF-16 unit yields exactly one unit, so offsets survive the cleaning: "a", CR, LF, "b"
// becomes "a", two blanks, "b", still four units.
std::u16string CTextElementList::StorableText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A high surrogate followed by a low one is copied as a pair, and the extra ++i steps over
        // the second half. Otherwise the next pass would see it as a lone half and replace it.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(c);
            out.push_back(text[++i]);
        } else if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(textlist::IsWindowBreak(c) ? u' ' : c);
        }
    }
    return out;
}

// ---------------------------------------------------------------- the list

void CTextElementList::Assign(const Elements& elements)
{
    // Clearing bypasses Erase, so the line count stays as it was and the caller sets it with
    // SetLineCount. The argument must not be this list's own Items(), which would be emptied here
    // before it is copied.
    m_Elements.clear();
    m_Lengths.clear();
    for (const auto& element : elements)
        if (element)
            Insert(Count(), element->Clone(false));
}

// The spans touch without gaps: lengths 3, 1, 4 give 0..3, 3..4, 4..8. A border position therefore
// belongs to two spans, and each search decides for itself which one wins.
std::vector<CTextElementList::Span> CTextElementList::Spans() const
{
    std::vector<Span> spans;
    spans.reserve(m_Lengths.size());
    int position = 0;
    for (int length : m_Lengths) {
        spans.push_back({position, position + length});
        position += length;
    }
    return spans;
}

// An index of -1 gives 0, and an index past the last element gives the length of the whole text.
int CTextElementList::EndOf(int index) const
{
    int position = 0;
    for (int i = 0; i <= index && i < Count(); ++i)
        position += m_Lengths[static_cast<std::size_t>(i)];
    return position;
}

std::u16string CTextElementList::Compose() const
{
    std::u16string text;
    for (const auto& element : m_Elements)
        text += DisplayText(*element);
    return text;
}

void CTextElementList::Measure()
{
    m_Lengths.clear();
    for (const auto& element : m_Elements)
        m_Lengths.push_back(Length(*element));
}

// Takes ownership; a null element is ignored and an index out of range is moved to the nearest
// end. Unlike Erase it leaves the line count alone, even for a break.
void CTextElementList::Insert(int index, std::unique_ptr<CDynamicFieldRef> element)
{
    if (!element)
        return;
    index = std::clamp(index, 0, Count());
    // Measured before the move, after which the pointer no longer holds the element.
    const int length = Length(*element);
    m_Elements.insert(m_Elements.begin() + index, std::move(element));
    m_Lengths.insert(m_Lengths.begin() + index, length);
}

void CTextElementList::Erase(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Has to be asked while the element still exists. The count stops at 1, since even an empty
    // text has one line.
    if (IsBreak(*m_Elements[index]) && m_nLineCount > 1)
        --m_nLineCount;
    m_Elements.erase(m_Elements.begin() + index);
    m_Lengths.erase(m_Lengths.begin() + index);
}

// Needed after each change of an element's text in place, or the spans of all elements behind it
// would be off. The index is not checked.
void CTextElementList::Touch(int index)
{
    m_Lengths[index] = Length(*m_Elements[index]);
}

// ---------------------------------------------------------------- the current format

void CTextElementList::SetCurrentFormat(const std::string& fontName, unsigned char systemFont, float height,
                                        const std::string& alignment)
{
    m_strFontName = fontName;
    m_bSystemFont = systemFont;
    m_fHeight = height;
    m_strAlignment = alignment;
}

void CTextElementList::SetCurrentFont(const std::string& fontName, unsigned char systemFont)
{
    m_strFontName = fontName;
    m_bSystemFont = systemFont;
}

void CTextElementList::SetScale(float scale)
{
    // The scale is used as a divisor for element heights, so the sign is dropped and zero becomes
    // 1.
    m_fScale = std::abs(scale);
    if (m_fScale == 0.0f)
        m_fScale = 1.0f;
}

// Decides whether typed text joins an existing run or becomes an element of its own. The exact
// float comparison works because NewText stores the result of the same division; at height 24 and
// scale 2 both sides are 12.
bool CTextElementList::SameFormat(const CDynamicFieldRef& element) const
{
    if (!m_bSingleFormat && element.m_fHeight != m_fHeight / m_fScale)
        return false;
    return element.m_strAlignment == m_strAlignment && element.m_strFontName == m_strFontName &&
           element.m_bSystemFont == m_bSystemFont;
}

std::unique_ptr<CDynamicFieldRef> CTextElementList::NewText(const std::u16string& text) const
{
    auto element = std::make_unique<CDynamicFieldRef>();
    element->m_strFontName = m_strFontName;
    element->m_bSystemFont = m_bSystemFont;
    element->m_strAlignment = m_strAlignment;
    element->m_fHeight = m_fHeight / m_fScale;
    auto field = CPrompt::MakeConstant(WideToUtf8(text).value_or(std::string()).c_str());
    field->SetName(nullptr);
    // Counts UTF-16 units and not the UTF-8 bytes stored above: "é" has length 1 though it takes
    // two bytes.
    field->SetLength(static_cast<int>(text.size()));
    element->SetField(std::move(field));
    return element;
}

std::unique_ptr<CDynamicFieldRef> CTextElementList::NewBreak() const
{
    auto element = std::make_unique<CDynamicFieldRef>();
    element->m_strFontName = m_strFontName;
    element->m_bSystemFont = m_bSystemFont;
    element->m_strAlignment = m_strAlignment;
    element->m_fHeight = m_fHeight / m_fScale;
    auto field = std::make_unique<CPrompt>();
    field->SetName(nullptr);
    field->SetType('E');
    element->SetField(std::move(field));
    return element;
}

std::unique_ptr<CDynamicFieldRef> CTextElementList::NewField(const PDynamic& field, bool newUuid) const
{
    auto element = std::make_unique<CDynamicFieldRef>();
    element->SetField(field.Clone(newUuid));
    element->m_strFontName = m_strFontName;
    element->m_bSystemFont = m_bSystemFont;
    element->m_strAlignment = m_strAlignment;
    element->m_fHeight = m_fHeight / m_fScale;
    return element;
}

// ---------------------------------------------------------------- editing

bool CTextElementList::InsertText(int position, const std::u16string& text)
{
    const int count = Count();
    if (count == 0) {
        Insert(0, NewText(text));
        return true;
    }
    int start = 0;
    for (int i = 0; i < count; ++i) {
        CDynamicFieldRef& element = *m_Elements[i];
        const int end = start + m_Lengths[i];
        const int p = position;
        // The last element is not skipped, so a position behind the whole text falls through to
        // the append further down.
        if (p > end && i + 1 < count) {
            start = end;
            continue;
        }
        const bool plain = IsPlain(element);
        if (p == start && plain) {
            if (SameFormat(element)) {
                textlist::SetText(element, text + Text(element));
                Touch(i);
            } else {
                Insert(i, NewText(text));
            }
            break;
        }
        // Only a field can get here, as a break is one position wide and has no inside. Nothing
        // has been changed yet, so the caller can simply drop the input.
        if (start < p && p < end && !plain)
            return false;
        if (start < p && p < end) {
            if (SameFormat(element)) {
                std::u16string own = Text(element);
                own.insert(static_cast<std::size_t>(p - start), text);
                textlist::SetText(element, own);
                Touch(i);
            } else {
                // Typing in another format inside "abcd" at offset 2 leaves "ab", the new text and
                // "cd". Split returns copies, so erasing the original is fine, but the reference
                // named element must not be used after Erase.
                auto [head, tail] = textlist::Split(element, p - start);
                Erase(i);
                // Inserting last to first at the same index puts the pieces in reading order.
                Insert(i, std::move(tail));
                Insert(i, NewText(text));
                Insert(i, std::move(head));
            }
            break;
        }
        if (p == end && plain) {
            if (SameFormat(element)) {
                textlist::SetText(element, Text(element) + text);
                Touch(i);
            } else {
                Insert(i + 1, NewText(text));
            }
            break;
        }
        if (p == start) {
            Insert(i, NewText(text));
            break;
        }
        // Reached behind a field or break, or beyond the end of the text. The text becomes a new
        // element even if the next one is a run of the same format.
        if (p == end || (p > end && i + 1 == count)) {
            Insert(i + 1, NewText(text));
            break;
        }
        start = end;
    }
    return true;
}

// Unlike InsertText, a position beyond the end is refused with false rather than appended. The
// line count is not raised here.
bool CTextElementList::InsertLineBreak(int position)
{
    if (m_Elements.empty()) {
        Insert(0, NewBreak());
        return true;
    }
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const CDynamicFieldRef& element = *m_Elements[i];
        const int end = start + m_Lengths[i];
        if (position == start) {
            Insert(i, NewBreak());
            return true;
        }
        if (position == end) {
            Insert(i + 1, NewBreak());
            return true;
        }
        if (start < position && position < end) {
            if (!IsPlain(element) || m_Lengths[i] < 2)
                return false;
            // The break goes between two copies of the run, both keeping its format; the new break
            // takes the current one.
            auto [head, tail] = textlist::Split(element, position - start);
            Erase(i);
            Insert(i, std::move(tail));
            Insert(i, NewBreak());
            Insert(i, std::move(head));
            return true;
        }
        start = end;
    }
    return false;
}

// Into an empty list the element goes at index 0 and s stays as given. Otherwise s is corrected to
// where the element really starts whenever it cannot go in at the requested place.
int CTextElementList::InsertField(int& s, std::unique_ptr<CDynamicFieldRef> element)
{
    int index = 0;
    int start = 0;
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        const int end = start + m_Lengths[i];
        if (s == start) {
            index = i;
            break;
        }
        if (start < s && s < end) {
            if (IsPlain(*m_Elements[i]) && m_Lengths[i] > 1) {
                auto [head, tail] = textlist::Split(*m_Elements[i], s - start);
                Erase(i);
                Insert(i, std::move(tail));
                Insert(i, std::move(head));
                // Between the two halves: the head now sits at i and the tail at i + 1, which the
                // new element pushes back.
                index = i + 1;
            } else {
                // Behind the field the position stood in.
                index = i + 1;
                // With a field at 3..8 and s = 5, the new element starts at 8, so the caller's
                // position moves there.
                s = end;
            }
            break;
        }
        if (s == end || i + 1 == count) {
            index = i + 1;
            // A position behind the text is pulled back to its end, where the element is appended.
            s = std::min(s, end);
            break;
        }
        start = end;
    }
    Insert(index, std::move(element));
    return index;
}

// Spans are taken without their ends here, so a position on a border deletes from the element on
// the right. At the end of the text nothing is found and found stays false.
CTextElementList::Deletion CTextElementList::DeleteAt(int position)
{
    Deletion deletion;
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const int end = start + m_Lengths[i];
        if (start <= position && position < end) {
            deletion.found = true;
            CDynamicFieldRef& element = *m_Elements[i];
            if (!IsPlain(element)) {
                // Read before Erase destroys the element that the reference points to.
                deletion.resize = IsBreak(element) || textlist::IsBlankOnly(DisplayText(element));
                // One position less than the field is wide, as the deleted character itself is not
                // counted. A field at 4..9 gives 4..8; a break gives an empty range.
                deletion.window = {start, end - 1};
                Erase(i);
            } else if (m_Lengths[i] == 1) {
                // Removed as a whole, because a run left without text would still display one
                // blank.
                Erase(i);
            } else {
                std::u16string text = Text(element);
                const auto offset = static_cast<std::size_t>(position - start);
                // Looks at the character before it is erased below; only a blank asks for a
                // resize.
                deletion.resize = offset < text.size() && text[offset] == u' ';
                if (offset < text.size())
                    text.erase(offset, 1);
                textlist::SetText(element, text);
                Touch(i);
            }
            return deletion;
        }
        start = end;
    }
    return deletion;
}

// Positions refer to the text before the deletion throughout: start advances by the old lengths,
// read before each element is changed. After an Erase the index stays, because the next element
// has moved into that slot.
CTextElementList::Span CTextElementList::DeleteRange(int s, int e)
{
    if (s > e)
        std::swap(s, e);
    int leftoverStart = s;
    int tailLength = 0;
    int start = 0;
    for (int i = 0; i < Count();) {
        const int g = start;
        const int h = start + m_Lengths[i];
        start = h;
        if (g >= e)
            break;
        if (h <= s) {
            ++i;
            continue;
        }
        CDynamicFieldRef& element = *m_Elements[i];
        const bool plain = IsPlain(element);
        if (g < s) {
            if (plain) {
                std::u16string text = Text(element);
                // Cuts from s up to the end of the range or of the run, whichever comes first.
                // Since g < s, at least one character remains, so the run never becomes empty.
                text.erase(static_cast<std::size_t>(s - g), static_cast<std::size_t>(std::min(e, h) - s));
                textlist::SetText(element, text);
                Touch(i);
                ++i;
            } else {
                // The field began before the range, so the window still shows its front part g..s,
                // which has to go too.
                leftoverStart = g;
                if (h > e)
                    tailLength = h - e;
                Erase(i);
            }
        } else if (h <= e) {
            Erase(i);
        } else if (plain) {
            std::u16string text = Text(element);
            text.erase(0, static_cast<std::size_t>(e - g));
            textlist::SetText(element, text);
            Touch(i);
            ++i;
        } else {
            // The part of the field behind e is still in the window and slides forward to s once
            // s..e is gone.
            tailLength = h - e;
            Erase(i);
        }
    }
    // Given in positions after s..e has been removed from the window. Fields at 2..6 and 8..12
    // with the range 4..10 give 2..6: two characters left of the first field, then two of the
    // second. With no field cut, the range is empty.
    return {leftoverStart, s + tailLength};
}

void CTextElementList::ReplaceField(int index, const PDynamic& field)
{
    CDynamicFieldRef& element = *m_Elements[index];
    // The old field is asked to release its paths while it still exists; SetField below replaces
    // it.
    if (PDynamic* old = element.GetField())
        old->ReleasePaths();
    element.SetField(field.Clone(true));
    Touch(index);
}

// Gives indexes in list order without the index asked for. An index out of range, an element of
// another kind or a field without a name gives an empty result.
std::vector<int> CTextElementList::NamedAlike(int index) const
{
    std::vector<int> alike;
    if (index < 0 || index >= Count())
        return alike;
    const PDynamic* field = m_Elements[index]->GetField();
    if (field == nullptr || !textlist::IsNamedKind(field->GetType()) || field->GetName() == nullptr || *field->GetName() == 0)
        return alike;
    const std::string name = field->GetName();
    for (int j = 0; j < Count(); ++j) {
        const PDynamic* other = m_Elements[j]->GetField();
        if (j == index || other == nullptr || !textlist::IsNamedKind(other->GetType()) || other->GetName() == nullptr)
            continue;
        // Compares the characters of the names, not the pointers.
        if (name == other->GetName())
            alike.push_back(j);
    }
    return alike;
}

// ---------------------------------------------------------------- formats

void CTextElementList::AlignParagraphs(int s, int e, const std::string& alignment)
{
    const std::vector<Span> spans = Spans();
    int first = 0;
    int found = -1;
    for (int i = 0; i < static_cast<int>(spans.size()); ++i) {
        // Tested before the span, so a position right behind a break selects the paragraph that
        // follows. With "ab", break, "cd" at 0..2, 2..3, 3..5, s = 3 is found at the break and
        // first becomes 2.
        if (IsBreak(*m_Elements[i]))
            first = i + 1;
        if (spans[i].start <= s && s <= spans[i].end) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    // Stays in force when no break follows, as the last paragraph then runs to the end of the
    // list.
    int last = static_cast<int>(spans.size()) - 1;
    for (int j = first; j < static_cast<int>(spans.size()); ++j) {
        if (spans[j].start <= e && e <= spans[j].end) {
            // The break that closes the paragraph takes the alignment as well. A range ending
            // right behind a break stops at that break and leaves the next paragraph alone.
            for (int k = j; k < static_cast<int>(spans.size()); ++k)
                if (IsBreak(*m_Elements[k])) {
                    last = k;
                    break;
                }
            break;
        }
    }
    for (int i = first; i <= last && i < Count(); ++i)
        m_Elements[i]->m_strAlignment = alignment;
}

void CTextElementList::ApplyFormat(int rangeStart, int rangeEnd,
                                   const std::function<bool(const CDynamicFieldRef&)>& has,
                                   const std::function<void(CDynamicFieldRef&)>& set)
{
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const int end = start + m_Lengths[i];
        CDynamicFieldRef& element = *m_Elements[i];
        // Strict on both sides, so elements that only touch the range are left out.
        if (start < rangeEnd && end > rangeStart) {
            // Fields, breaks and one-character runs cannot be split and take the value whole.
            if (IsPlain(element) && m_Lengths[i] > 1) {
                // A run that already has the value is left in one piece instead of being split for
                // nothing.
                if (!has(element)) {
                    const int cs = std::max(rangeStart, start);
                    const int ce = std::min(rangeEnd, end);
                    if (cs == start && ce == end) {
                        set(element);
                    } else if (cs > start && ce < end) {
                        // For a run at 0..10 and the range 3..6 the first split gives 0..3 and the
                        // rest, and the second cuts the rest after 3 characters. Only the middle
                        // takes the value.
                        auto [head, rest] = textlist::Split(element, cs - start);
                        auto [middle, tail] = textlist::Split(*rest, ce - cs);
                        set(*middle);
                        Erase(i);
                        Insert(i, std::move(tail));
                        Insert(i, std::move(middle));
                        Insert(i, std::move(head));
                        // Moves to the last piece, so the loop goes on behind the old run. The
                        // pieces add up to its length, which is why start = end stays right.
                        i += 2;
                    } else if (cs == start) {
                        auto [head, tail] = textlist::Split(element, ce - start);
                        set(*head);
                        Erase(i);
                        Insert(i, std::move(tail));
                        Insert(i, std::move(head));
                        i += 1;
                    } else {
                        auto [head, tail] = textlist::Split(element, cs - start);
                        set(*tail);
                        Erase(i);
                        Insert(i, std::move(tail));
                        Insert(i, std::move(head));
                        i += 1;
                    }
                }
            } else {
                set(element);
            }
        }
        start = end;
    }
}

void CTextElementList::ApplyHeight(int start, int end, float height)
{
    // The current height is kept in shown units while elements hold it divided by the scale: 24 at
    // scale 2 is stored as 12. It is set even if the range covers no element.
    m_fHeight = height;
    const float value = height / m_fScale;
    ApplyFormat(start, end, [value](const CDynamicFieldRef& element) { return element.m_fHeight == value; },
                [value](CDynamicFieldRef& element) { element.m_fHeight = value; });
}

void CTextElementList::ApplyFont(int start, int end, const std::string& fontName, unsigned char systemFont)
{
    SetCurrentFont(fontName, systemFont);
    // The lambdas may hold references to the parameters because ApplyFormat calls them before it
    // returns and does not keep them.
    ApplyFormat(
        start, end,
        [&](const CDynamicFieldRef& element) {
            return element.m_strFontName == fontName && element.m_bSystemFont == systemFont;
        },
        [&](CDynamicFieldRef& element) {
            element.m_strFontName = fontName;
            element.m_bSystemFont = systemFont;
        });
}

// The list must not be empty, since both paths end by reading an element. A caret takes one
// element's format, while a selection merges the formats of all it covers.
CTextElementList::Format CTextElementList::FormatAt(int s, int e) const
{
    auto formatOf = [this](const CDynamicFieldRef& element) {
        return Format{element.m_strAlignment, element.m_strFontName, element.m_bSystemFont,
                      element.m_fHeight * m_fScale};
    };
    const std::vector<Span> spans = Spans();
    const int count = static_cast<int>(spans.size());
    if (s == e) {
        int chosen = count - 1;
        for (int i = 0; i < count; ++i) {
            const bool lineStart = i == 0 || IsBreak(*m_Elements[i - 1]);
            const bool last = i + 1 == count;
            // At the start of a line the element that follows decides, as the one before it
            // belongs to the line above.
            if (s == spans[i].start && lineStart) {
                chosen = i;
                break;
            }
            // Elsewhere the element left of the caret decides, so typing goes on in the format
            // just behind. A caret beyond the text takes the last element.
            const bool inside = (spans[i].start < s && s <= spans[i].end) || (last && s > spans[i].end);
            // A break in the middle is passed over, so a caret behind it gets the first element of
            // the next line.
            if (inside && (!IsBreak(*m_Elements[i]) || last)) {
                chosen = i;
                break;
            }
        }
        return formatOf(*m_Elements[chosen]);
    }
    bool any = false;
    Format shown;
    int walked = 0;
    for (int i = 0; i < count; ++i) {
        const int g = spans[i].start;
        const int end = spans[i].end;
        if (g > e)
            break;
        // Remembers the last element reached, as the fallback when none contributes, for example
        // for a range behind the text.
        walked = i;
        const bool contributes = (g <= s && s < end) || (g < e && e < end) || (g >= s && end <= e);
        if (!contributes)
            continue;
        const Format own = formatOf(*m_Elements[i]);
        if (!any) {
            any = true;
            shown = own;
            continue;
        }
        // A marker stays once set: a later element either equals it or differs and sets it again,
        // so a mixed selection cannot look uniform afterwards.
        if (shown.alignment != own.alignment)
            shown.alignment.clear();
        if (shown.fontName != own.fontName)
            shown.fontName.clear();
        if (shown.systemFont != own.systemFont)
            shown.systemFont = -1;
        if (shown.height != own.height)
            shown.height = -1.0f;
    }
    return any ? shown : formatOf(*m_Elements[walked]);
}

// ---------------------------------------------------------------- caret and selection

int CTextElementList::FieldAround(int position) const
{
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const int end = start + m_Lengths[i];
        if (start < position && position < end && !IsPlain(*m_Elements[i]))
            return i;
        if (start >= position)
            break;
        start = end;
    }
    return -1;
}

// On a border the left element wins: with a run at 0..3 and a field at 3..7, position 3 gives the
// run, or the field when only fields are asked for.
int CTextElementList::ElementAt(int position, bool fieldsOnly) const
{
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const int end = start + m_Lengths[i];
        if ((!fieldsOnly || IsField(*m_Elements[i])) && start <= position && position <= end)
            return i;
        start = end;
    }
    return -1;
}

int CTextElementList::FieldEdge(int position, bool toEnd) const
{
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const int end = start + m_Lengths[i];
        if (IsField(*m_Elements[i]) && start < position && position < end)
            return toEnd ? end : start;
        start = end;
    }
    return -1;
}

bool CTextElementList::ExpandToFields(int& s, int& e) const
{
    if (s == e)
        return false;
    const int s0 = s;
    const int e0 = e;
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const int end = start + m_Lengths[i];
        // Longer runs may be selected in part, so they never move an end.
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
    return s != s0 || e != e0;
}

CTextElementList::Elements CTextElementList::CopyRange(int rs, int re) const
{
    Elements copies;
    int start = 0;
    for (int i = 0; i < Count(); ++i) {
        const int end = start + m_Lengths[i];
        const CDynamicFieldRef& element = *m_Elements[i];
        if (start > re)
            break;
        if (start < re && end > rs) {
            // Elements taken whole get new identifiers through Clone(true), runs covered
            // completely included.
            if (!IsPlain(element) || (start >= rs && end <= re)) {
                copies.push_back(element.Clone(true));
            } else {
                auto part = element.Clone(false);
                const int from = std::max(rs, start);
                const int to = std::min(re, end);
                // Offsets count from the start of the run: "hello" at 2..7 with the range 4..9
                // takes 3 characters from offset 2, "llo".
                textlist::SetText(*part, Text(element).substr(static_cast<std::size_t>(from - start),
                                                     static_cast<std::size_t>(to - from)));
                copies.push_back(std::move(part));
            }
        }
        start = end;
    }
    return copies;
}

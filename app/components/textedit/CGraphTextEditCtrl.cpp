#include "app/components/textedit/CGraphTextEditCtrl.h"

#include <algorithm>
#include <charconv>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/components/CGraphBarcodeProperties.h"
#include "app/components/CurrentShift.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/ui/controls/MessageBoxById.h"
#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CShift.h"
#include "core/persist/Utf.h"
#include "platform/sys/TextCatalog.h"

namespace textedit_model {

constexpr unsigned kMbOk = 0;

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

bool IsBlankOnly(const std::u16string& text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c == u' '; });
}

// Characters a window takes for the start of a paragraph (or of a frame).
bool IsWindowBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}


}  // namespace textedit_model

CGraphTextEditCtrl::CGraphTextEditCtrl(qx::components::ITextSurface& surface) : m_Surface(surface) {}

CGraphTextEditCtrl::~CGraphTextEditCtrl() = default;

// ---------------------------------------------------------------- elements

bool CGraphTextEditCtrl::IsBreak(const CDynamicFieldRef& element)
{
    return textedit_model::KindOf(element) == 'E';
}

bool CGraphTextEditCtrl::IsPlain(const CDynamicFieldRef& element)
{
    return textedit_model::KindOf(element) == 'C' && !textedit_model::IsShiftField(element);
}

std::u16string CGraphTextEditCtrl::ElementText(const CDynamicFieldRef& element)
{
    PDynamic* field = element.GetField();
    if (field == nullptr || field->GetType() == 'E')
        return {};
    if (const auto* shift = dynamic_cast<const CShift*>(field))
        return qx::components::CurrentShiftText(*shift);
    if (field->GetType() == 'D' || field->GetType() == 'T') {
        field->Update(3);
        return field->GetDisplayTextW(0).value_or(std::u16string());
    }
    return field->GetValueW(0).value_or(std::u16string());
}

std::u16string CGraphTextEditCtrl::DisplayText(const CDynamicFieldRef& element)
{
    if (IsBreak(element))
        return u"\r";
    std::u16string text = StorableText(ElementText(element));
    if (text.empty())
        text = u" ";
    return text;
}

int CGraphTextEditCtrl::Length(const CDynamicFieldRef& element)
{
    return static_cast<int>(DisplayText(element).size());
}

std::u16string CGraphTextEditCtrl::StorableText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            out.push_back(c);
            out.push_back(text[++i]);
        } else if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
        } else {
            out.push_back(textedit_model::IsWindowBreak(c) ? u' ' : c);
        }
    }
    return out;
}

std::u16string CGraphTextEditCtrl::ComposeText() const
{
    std::u16string text;
    for (const auto& element : m_Elements)
        text += DisplayText(*element);
    return text;
}

std::vector<CGraphTextEditCtrl::Span> CGraphTextEditCtrl::Spans() const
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

void CGraphTextEditCtrl::InsertAt(int index, std::unique_ptr<CDynamicFieldRef> element)
{
    index = std::clamp(index, 0, static_cast<int>(m_Elements.size()));
    const int length = Length(*element);
    m_Elements.insert(m_Elements.begin() + index, std::move(element));
    m_Lengths.insert(m_Lengths.begin() + index, length);
}

void CGraphTextEditCtrl::EraseAt(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Elements.size()))
        return;
    if (IsBreak(*m_Elements[index]) && m_nLineCount > 1)
        --m_nLineCount;
    m_Elements.erase(m_Elements.begin() + index);
    m_Lengths.erase(m_Lengths.begin() + index);
}

void CGraphTextEditCtrl::Touch(int index)
{
    m_Lengths[index] = Length(*m_Elements[index]);
}

bool CGraphTextEditCtrl::SameFormat(const CDynamicFieldRef& element) const
{
    if (!m_bSingleFormat && element.m_fHeight != m_fHeight / m_fScale)
        return false;
    return element.m_strAlignment == m_strAlignment && element.m_strFontName == m_strFontName &&
           element.m_bSystemFont == m_bSystemFont;
}

std::unique_ptr<CDynamicFieldRef> CGraphTextEditCtrl::NewTextElement(const std::u16string& text) const
{
    auto element = std::make_unique<CDynamicFieldRef>();
    element->m_strFontName = m_strFontName;
    element->m_bSystemFont = m_bSystemFont;
    element->m_strAlignment = m_strAlignment;
    element->m_fHeight = m_fHeight / m_fScale;
    auto field = CPrompt::MakeConstant(WideToUtf8(text).value_or(std::string()).c_str());
    field->SetName(nullptr);
    field->SetLength(static_cast<int>(text.size()));
    element->SetField(std::move(field));
    return element;
}

std::unique_ptr<CDynamicFieldRef> CGraphTextEditCtrl::NewBreakElement() const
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

void CGraphTextEditCtrl::SetElementText(CDynamicFieldRef& element, const std::u16string& text)
{
    PDynamic* field = element.GetField();
    if (field == nullptr)
        return;
    field->SetValueW(text.c_str(), 0);
    field->SetLength(static_cast<int>(text.size()));
}

std::pair<std::unique_ptr<CDynamicFieldRef>, std::unique_ptr<CDynamicFieldRef>> CGraphTextEditCtrl::Split(
    const CDynamicFieldRef& element, int offset)
{
    const std::u16string text = ElementText(element);
    auto head = element.Clone(false);
    auto tail = element.Clone(false);
    SetElementText(*head, text.substr(0, offset));
    SetElementText(*tail, text.substr(offset));
    return {std::move(head), std::move(tail)};
}

void CGraphTextEditCtrl::ChangedAndResize()
{
    m_bChanged = true;
    m_Surface.RequestResize();
}

int CGraphTextEditCtrl::FieldAround(int position) const
{
    int start = 0;
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        const int end = start + m_Lengths[i];
        if (start < position && position < end && !IsPlain(*m_Elements[i]))
            return static_cast<int>(i);
        if (start >= position)
            break;
        start = end;
    }
    return -1;
}

bool CGraphTextEditCtrl::SplitsPair(const std::u16string& text, int position)
{
    return position > 0 && position < static_cast<int>(text.size()) && text[position - 1] >= 0xD800 &&
           text[position - 1] <= 0xDBFF && text[position] >= 0xDC00 && text[position] <= 0xDFFF;
}

void CGraphTextEditCtrl::NormaliseSelection()
{
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    const std::u16string text = m_Surface.GetText();
    const int s1 = SplitsPair(text, s) ? s - 1 : s;
    const int e1 = SplitsPair(text, e) ? e + 1 : e;
    if (s1 != s || e1 != e)
        m_Surface.SetSel(s1, e1);
}

void CGraphTextEditCtrl::RemoveFromWindow(int start, int end)
{
    if (end <= start)
        return;
    m_Surface.SetSel(start, end);
    m_Surface.ReplaceSel(u"");
}

// ---------------------------------------------------------------- set-up

CGraphTextEditCtrl::Elements* CGraphTextEditCtrl::SetElements(const Elements& elements)
{
    m_Elements.clear();
    m_Lengths.clear();
    for (const auto& element : elements)
        if (element)
            InsertAt(static_cast<int>(m_Elements.size()), element->Clone(false));
    return &m_Elements;
}

void CGraphTextEditCtrl::SetTextProperties(const CGraphTextProperties* properties)
{
    m_pTextProperties = properties != nullptr ? std::make_unique<CGraphTextProperties>(*properties) : nullptr;
}

void CGraphTextEditCtrl::SetScale(float scale)
{
    m_fScale = std::abs(scale);
    if (m_fScale == 0.0f)
        m_fScale = 1.0f;
}

void CGraphTextEditCtrl::GetFontSelection(std::string& fontName, unsigned char& systemFont) const
{
    fontName = m_strFontName;
    systemFont = m_bSystemFont;
}

void CGraphTextEditCtrl::SetCurrentFormat(const std::string& fontName, unsigned char systemFont, float height,
                                          const std::string& alignment)
{
    m_strFontName = fontName;
    m_bSystemFont = systemFont;
    m_fHeight = height;
    m_strAlignment = alignment;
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
    if (!m_bLocked && m_Surface.GetTextLength() > 0)
        OnKeyDown(VK_DELETE, [] {});
}

void CGraphTextEditCtrl::Rebuild()
{
    m_bChanged = false;
    m_bLoaded = true;
    RemoveFromWindow(0, m_Surface.GetTextLength());
    m_Lengths.clear();
    for (const auto& element : m_Elements)
        m_Lengths.push_back(Length(*element));
    int position = 0;
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        const CDynamicFieldRef& element = *m_Elements[i];
        const std::u16string text = DisplayText(element);
        m_Surface.SetSel(position, position);
        m_Surface.ReplaceSel(text);
        if (IsBreak(element))
            m_nLineCount = 2;
        const int end = position + static_cast<int>(text.size());
        const bool last = i + 1 == m_Elements.size();
        FormatRange(position, last ? end + 1 : end, IsPlain(element) || IsBreak(element), element.m_strAlignment);
        position = end;
    }
    if (m_Elements.empty() && m_bSingleFormat)
        FormatRange(0, 1, true, {});
    m_Surface.RequestResize();
}

// ---------------------------------------------------------------- editing

void CGraphTextEditCtrl::InsertText(int position, const std::u16string& given, const std::string& fontName)
{
    if (m_bLocked || given.empty())
        return;
    const std::u16string text = StorableText(given);
    if (!fontName.empty()) {
        m_strFontName = fontName;
        m_bSystemFont = IsDatabaseFont(fontName) ? 0 : 1;
    }
    const int count = static_cast<int>(m_Elements.size());
    if (count == 0) {
        InsertAt(0, NewTextElement(text));
        ChangedAndResize();
        return;
    }
    int start = 0;
    for (int i = 0; i < count; ++i) {
        CDynamicFieldRef& element = *m_Elements[i];
        const int end = start + m_Lengths[i];
        const int p = position;
        if (p > end && i + 1 < count) {
            start = end;
            continue;
        }
        const bool plain = IsPlain(element);
        if (p == start && plain) {
            if (SameFormat(element)) {
                SetElementText(element, text + ElementText(element));
                Touch(i);
            } else {
                InsertAt(i, NewTextElement(text));
            }
            break;
        }
        if (start < p && p < end && !plain)
            return;
        if (start < p && p < end) {
            if (SameFormat(element)) {
                std::u16string own = ElementText(element);
                own.insert(static_cast<std::size_t>(p - start), text);
                SetElementText(element, own);
                Touch(i);
            } else {
                auto [head, tail] = Split(element, p - start);
                EraseAt(i);
                InsertAt(i, std::move(tail));
                InsertAt(i, NewTextElement(text));
                InsertAt(i, std::move(head));
            }
            break;
        }
        if (p == end && plain) {
            if (SameFormat(element)) {
                SetElementText(element, ElementText(element) + text);
                Touch(i);
            } else {
                InsertAt(i + 1, NewTextElement(text));
            }
            break;
        }
        if (p == start) {
            InsertAt(i, NewTextElement(text));
            break;
        }
        if (p == end || (p > end && i + 1 == count)) {
            InsertAt(i + 1, NewTextElement(text));
            break;
        }
        start = end;
    }
    ChangedAndResize();
}

void CGraphTextEditCtrl::InsertTextFromWindow(int position, int count, const std::string& fontName)
{
    const std::u16string window = m_Surface.GetText();
    if (position < 0 || count <= 0 || position >= static_cast<int>(window.size()))
        return;
    InsertText(position, window.substr(static_cast<std::size_t>(position), static_cast<std::size_t>(count)), fontName);
}

void CGraphTextEditCtrl::InsertLineBreak(int position)
{
    if (m_bLocked)
        return;
    if (m_Elements.empty()) {
        InsertAt(0, NewBreakElement());
        ChangedAndResize();
        return;
    }
    int start = 0;
    bool inserted = false;
    for (int i = 0; i < static_cast<int>(m_Elements.size()); ++i) {
        const CDynamicFieldRef& element = *m_Elements[i];
        const int end = start + m_Lengths[i];
        if (position == start) {
            InsertAt(i, NewBreakElement());
            inserted = true;
            break;
        }
        if (position == end) {
            InsertAt(i + 1, NewBreakElement());
            inserted = true;
            break;
        }
        if (start < position && position < end) {
            if (!IsPlain(element) || m_Lengths[i] < 2)
                return;
            auto [head, tail] = Split(element, position - start);
            EraseAt(i);
            InsertAt(i, std::move(tail));
            InsertAt(i, NewBreakElement());
            InsertAt(i, std::move(head));
            inserted = true;
            break;
        }
        start = end;
    }
    if (inserted)
        ChangedAndResize();
}

void CGraphTextEditCtrl::InsertDynamicField(const PDynamic& field, bool newUuid)
{
    if (m_bLocked || (m_bSingleLine && field.GetType() == 'E'))
        return;
    m_bChanged = true;
    NormaliseSelection();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s != e && !HasDragSelection()) {
        DeleteSelection();
        m_Surface.GetSel(s, e);
    }
    auto element = std::make_unique<CDynamicFieldRef>();
    element->SetField(field.Clone(newUuid));
    element->m_strFontName = m_strFontName;
    element->m_bSystemFont = m_bSystemFont;
    element->m_strAlignment = m_strAlignment;
    element->m_fHeight = m_fHeight / m_fScale;
    const std::u16string text = DisplayText(*element);
    const bool plainFormat = IsPlain(*element) || IsBreak(*element);

    int index = 0;
    int start = 0;
    const int count = static_cast<int>(m_Elements.size());
    for (int i = 0; i < count; ++i) {
        const int end = start + m_Lengths[i];
        if (s == start) {
            index = i;
            break;
        }
        if (start < s && s < end) {
            if (IsPlain(*m_Elements[i]) && m_Lengths[i] > 1) {
                auto [head, tail] = Split(*m_Elements[i], s - start);
                EraseAt(i);
                InsertAt(i, std::move(tail));
                InsertAt(i, std::move(head));
                index = i + 1;
            } else {
                // Behind the field the caret stood in, in the window too.
                index = i + 1;
                s = end;
            }
            break;
        }
        if (s == end || i + 1 == count) {
            index = i + 1;
            s = std::min(s, end);
            break;
        }
        start = end;
    }
    InsertAt(index, std::move(element));
    m_Surface.SetSel(s, s);
    m_Surface.ReplaceSel(text);
    const int after = s + static_cast<int>(text.size());
    FormatRange(s, after, plainFormat, {});
    SynchroniseNamedFields(index);
    m_Surface.SetSel(after, after);
    m_Surface.RequestResize();
}

void CGraphTextEditCtrl::ReplaceDynamicField(int index, const CDynamicFieldRef* replacement, bool synchronise)
{
    if (m_bLocked || index < 0 || index >= static_cast<int>(m_Elements.size()))
        return;
    m_bChanged = true;
    int start = 0;
    for (int i = 0; i < index; ++i)
        start += m_Lengths[i];
    const int oldLength = m_Lengths[index];
    if (replacement == nullptr || replacement->GetField() == nullptr) {
        RemoveFromWindow(start, start + oldLength);
        EraseAt(index);
        m_Surface.RequestResize();
        return;
    }
    CDynamicFieldRef& element = *m_Elements[index];
    if (PDynamic* old = element.GetField())
        old->ReleasePaths();
    element.SetField(replacement->GetField()->Clone(true));
    Touch(index);
    const std::u16string text = DisplayText(element);
    m_Surface.SetSel(start, start + oldLength);
    m_Surface.ReplaceSel(text);
    FormatRange(start, start + static_cast<int>(text.size()), IsPlain(element) || IsBreak(element), {});
    if (synchronise)
        SynchroniseNamedFields(index);
    if (textedit_model::IsBlankOnly(text))
        m_Surface.RequestResize();
}

void CGraphTextEditCtrl::SynchroniseNamedFields(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Elements.size()))
        return;
    const PDynamic* field = m_Elements[index]->GetField();
    if (field == nullptr || !textedit_model::IsNamedKind(field->GetType()) || field->GetName() == nullptr || *field->GetName() == 0)
        return;
    const auto model = m_Elements[index]->Clone(false);
    const std::string name = field->GetName();
    for (int j = 0; j < static_cast<int>(m_Elements.size()); ++j) {
        const PDynamic* other = m_Elements[j]->GetField();
        if (j == index || other == nullptr || !textedit_model::IsNamedKind(other->GetType()) || other->GetName() == nullptr)
            continue;
        if (name == other->GetName())
            ReplaceDynamicField(j, model.get(), false);
    }
}

void CGraphTextEditCtrl::DeleteForward(int position)
{
    if (m_bLocked)
        return;
    int start = 0;
    for (int i = 0; i < static_cast<int>(m_Elements.size()); ++i) {
        const int end = start + m_Lengths[i];
        if (start <= position && position < end) {
            bool resize = false;
            CDynamicFieldRef& element = *m_Elements[i];
            if (!IsPlain(element)) {
                resize = IsBreak(element) || textedit_model::IsBlankOnly(DisplayText(element));
                RemoveFromWindow(start, end - 1);
                EraseAt(i);
            } else if (m_Lengths[i] == 1) {
                EraseAt(i);
            } else {
                std::u16string text = ElementText(element);
                const auto offset = static_cast<std::size_t>(position - start);
                resize = offset < text.size() && text[offset] == u' ';
                if (offset < text.size())
                    text.erase(offset, 1);
                SetElementText(element, text);
                Touch(i);
            }
            m_bChanged = true;
            if (resize)
                m_Surface.RequestResize();
            return;
        }
        start = end;
    }
}

void CGraphTextEditCtrl::DeleteBackward(int position)
{
    if (m_bLocked)
        return;
    int start = 0;
    for (int i = 0; i < static_cast<int>(m_Elements.size()); ++i) {
        const int end = start + m_Lengths[i];
        if (start < position && position <= end) {
            DeleteForward(position - 1);
            return;
        }
        start = end;
    }
}

void CGraphTextEditCtrl::DeleteRange(int s, int e, const std::u16string& /*oldText*/)
{
    if (m_bLocked || s == e)
        return;
    if (s > e)
        std::swap(s, e);
    int leftoverStart = s;
    int tailLength = 0;
    int start = 0;
    for (int i = 0; i < static_cast<int>(m_Elements.size());) {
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
                std::u16string text = ElementText(element);
                text.erase(static_cast<std::size_t>(s - g), static_cast<std::size_t>(std::min(e, h) - s));
                SetElementText(element, text);
                Touch(i);
                ++i;
            } else {
                leftoverStart = g;
                if (h > e)
                    tailLength = h - e;
                EraseAt(i);
            }
        } else if (h <= e) {
            EraseAt(i);
        } else if (plain) {
            std::u16string text = ElementText(element);
            text.erase(0, static_cast<std::size_t>(e - g));
            SetElementText(element, text);
            Touch(i);
            ++i;
        } else {
            tailLength = h - e;
            EraseAt(i);
        }
    }
    // The window lost s..e; what is left of fields it covered in part goes too.
    RemoveFromWindow(leftoverStart, s + tailLength);
    ChangedAndResize();
}

void CGraphTextEditCtrl::InsertElement(int index, std::unique_ptr<CDynamicFieldRef> element)
{
    if (element)
        InsertAt(index, std::move(element));
}

void CGraphTextEditCtrl::RemoveElement(int index)
{
    EraseAt(index);
}

void CGraphTextEditCtrl::TypeText(const std::u16string& typed, const std::string& fontName)
{
    if (m_bLocked || typed.empty())
        return;
    const std::u16string text = StorableText(typed);
    NormaliseSelection();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s != e) {
        DeleteSelection();
        m_Surface.GetSel(s, e);
    }
    if (FieldAround(s) >= 0)
        return;
    FormatRange(s, s, true, {});
    m_Surface.SetSel(s, s);
    m_Surface.ReplaceSel(text);
    InsertText(s, text, fontName);
    m_Surface.SetSel(s + static_cast<int>(text.size()), s + static_cast<int>(text.size()));
}

// ---------------------------------------------------------------- format

void CGraphTextEditCtrl::SetAlignment(const std::string& alignment)
{
    if (m_bSingleFormat && m_pTextProperties) {
        m_pTextProperties->m_strAlignment = alignment;
        return;
    }
    const std::vector<Span> spans = Spans();
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    int first = 0;
    int found = -1;
    for (int i = 0; i < static_cast<int>(spans.size()); ++i) {
        if (IsBreak(*m_Elements[i]))
            first = i + 1;
        if (spans[i].start <= s && s <= spans[i].end) {
            found = i;
            break;
        }
    }
    if (found < 0)
        return;
    int last = static_cast<int>(spans.size()) - 1;
    for (int j = first; j < static_cast<int>(spans.size()); ++j) {
        if (spans[j].start <= e && e <= spans[j].end) {
            for (int k = j; k < static_cast<int>(spans.size()); ++k)
                if (IsBreak(*m_Elements[k])) {
                    last = k;
                    break;
                }
            break;
        }
    }
    for (int i = first; i <= last && i < static_cast<int>(m_Elements.size()); ++i)
        m_Elements[i]->m_strAlignment = alignment;
}

void CGraphTextEditCtrl::Align(const char* alignment, int paragraphAlignment)
{
    if (m_bLocked)
        return;
    m_strAlignment = alignment;
    SetAlignment(m_strAlignment);
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (m_bApplyToAll)
        m_Surface.AlignParagraphs(0, m_Surface.GetTextLength(), paragraphAlignment);
    else
        m_Surface.AlignParagraphs(s, e, paragraphAlignment);
    m_Surface.SetSel(s, e);
    m_bChanged = true;
}

void CGraphTextEditCtrl::ApplyFormat(const std::function<bool(const CDynamicFieldRef&)>& has,
                                     const std::function<void(CDynamicFieldRef&)>& set)
{
    int rangeStart = 0;
    int rangeEnd = 0;
    m_Surface.GetSel(rangeStart, rangeEnd);
    if (m_bApplyToAll) {
        rangeStart = 0;
        rangeEnd = m_Surface.GetTextLength();
    } else if (rangeStart == rangeEnd) {
        return;  // only the format of what is typed next
    }
    int start = 0;
    for (int i = 0; i < static_cast<int>(m_Elements.size()); ++i) {
        const int end = start + m_Lengths[i];
        CDynamicFieldRef& element = *m_Elements[i];
        if (start < rangeEnd && end > rangeStart) {
            if (IsPlain(element) && m_Lengths[i] > 1) {
                if (!has(element)) {
                    const int cs = std::max(rangeStart, start);
                    const int ce = std::min(rangeEnd, end);
                    if (cs == start && ce == end) {
                        set(element);
                    } else if (cs > start && ce < end) {
                        auto [head, rest] = Split(element, cs - start);
                        auto [middle, tail] = Split(*rest, ce - cs);
                        set(*middle);
                        EraseAt(i);
                        InsertAt(i, std::move(tail));
                        InsertAt(i, std::move(middle));
                        InsertAt(i, std::move(head));
                        i += 2;
                    } else if (cs == start) {
                        auto [head, tail] = Split(element, ce - start);
                        set(*head);
                        EraseAt(i);
                        InsertAt(i, std::move(tail));
                        InsertAt(i, std::move(head));
                        i += 1;
                    } else {
                        auto [head, tail] = Split(element, cs - start);
                        set(*tail);
                        EraseAt(i);
                        InsertAt(i, std::move(tail));
                        InsertAt(i, std::move(head));
                        i += 1;
                    }
                }
            } else {
                set(element);
            }
        }
        start = end;
    }
    m_bChanged = true;
}

void CGraphTextEditCtrl::SetHeight(float height)
{
    if (m_bLocked)
        return;
    if (m_bSingleFormat && m_pTextProperties) {
        m_fHeight = height;
        m_pTextProperties->m_fHeight = height / m_fScale;
        m_bChanged = true;
        return;
    }
    m_fHeight = height;
    const float value = height / m_fScale;
    ApplyFormat([value](const CDynamicFieldRef& element) { return element.m_fHeight == value; },
                [value](CDynamicFieldRef& element) { element.m_fHeight = value; });
}

void CGraphTextEditCtrl::SetFont(const std::string& fontName, unsigned char systemFont)
{
    if (m_bLocked)
        return;
    if (m_bSingleFormat && m_pTextProperties) {
        m_strFontName = fontName;
        m_bSystemFont = systemFont;
        m_pTextProperties->m_strFontName = fontName;
        m_pTextProperties->m_iSystemFont = systemFont;
        m_bChanged = true;
        return;
    }
    m_strFontName = fontName;
    m_bSystemFont = systemFont;
    ApplyFormat(
        [&](const CDynamicFieldRef& element) {
            return element.m_strFontName == fontName && element.m_bSystemFont == systemFont;
        },
        [&](CDynamicFieldRef& element) {
            element.m_strFontName = fontName;
            element.m_bSystemFont = systemFont;
        });
}

void CGraphTextEditCtrl::FormatRange(int start, int end, bool plain, const std::string& alignment)
{
    if (m_bSingleFormat) {
        const int code = m_pTextProperties ? textedit_model::AlignmentCode(m_pTextProperties->m_strAlignment) : static_cast<int>(qx::components::ITextSurface::kKeep);
        m_Surface.FormatRange(start, end, !plain, true, code);
    } else {
        m_Surface.FormatRange(start, end, !plain, false, textedit_model::AlignmentCode(alignment));
    }
    m_Surface.SetSel(end, end);
}

void CGraphTextEditCtrl::UpdateFormatDisplay()
{
    if (m_bLocked)
        return;
    auto show = [this](const std::string& alignment, std::string font, int flag, float height) {
        if (flag != 0 && !m_bSystemFontsAllowed) {
            font = CDatabaseClient::GetDefaultFontName();
            flag = 0;
        }
        if (!alignment.empty())
            m_strAlignment = alignment;
        if (!font.empty())
            m_strFontName = font;
        if (flag >= 0)
            m_bSystemFont = static_cast<unsigned char>(flag);
        if (height >= 0.0f)
            m_fHeight = height;
        if (m_pOwner != nullptr) {
            m_pOwner->ShowAlignment(alignment);
            m_pOwner->ShowFontSelection(font, flag);
            m_pOwner->ShowHeight(height);
        }
    };
    if (m_bSingleFormat && m_pTextProperties) {
        show(m_pTextProperties->m_strAlignment, m_pTextProperties->m_strFontName, m_pTextProperties->m_iSystemFont,
             m_pTextProperties->m_fHeight * m_fScale);
        return;
    }
    if (m_Elements.empty())
        return;
    const std::vector<Span> spans = Spans();
    const int count = static_cast<int>(spans.size());
    int s = 0;
    int e = 0;
    m_Surface.GetSel(s, e);
    if (s == e) {
        int chosen = count - 1;
        for (int i = 0; i < count; ++i) {
            const bool lineStart = i == 0 || IsBreak(*m_Elements[i - 1]);
            const bool last = i + 1 == count;
            if (s == spans[i].start && lineStart) {
                chosen = i;
                break;
            }
            const bool inside = (spans[i].start < s && s <= spans[i].end) || (last && s > spans[i].end);
            if (inside && (!IsBreak(*m_Elements[i]) || last)) {
                chosen = i;
                break;
            }
        }
        const CDynamicFieldRef& element = *m_Elements[chosen];
        show(element.m_strAlignment, element.m_strFontName, element.m_bSystemFont, element.m_fHeight * m_fScale);
        return;
    }
    bool any = false;
    std::string alignment;
    std::string font;
    int flag = 0;
    float height = 0.0f;
    int walked = 0;
    for (int i = 0; i < count; ++i) {
        const int g = spans[i].start;
        const int end = spans[i].end;
        if (g > e)
            break;
        walked = i;
        const bool contributes = (g <= s && s < end) || (g < e && e < end) || (g >= s && end <= e);
        if (!contributes)
            continue;
        const CDynamicFieldRef& element = *m_Elements[i];
        const float h = element.m_fHeight * m_fScale;
        if (!any) {
            any = true;
            alignment = element.m_strAlignment;
            font = element.m_strFontName;
            flag = element.m_bSystemFont;
            height = h;
            continue;
        }
        if (alignment != element.m_strAlignment)
            alignment.clear();
        if (font != element.m_strFontName)
            font.clear();
        if (flag != element.m_bSystemFont)
            flag = -1;
        if (height != h)
            height = -1.0f;
    }
    if (!any) {
        const CDynamicFieldRef& element = *m_Elements[walked];
        alignment = element.m_strAlignment;
        font = element.m_strFontName;
        flag = element.m_bSystemFont;
        height = element.m_fHeight * m_fScale;
    }
    show(alignment, font, flag, height);
}

int CGraphTextEditCtrl::LargestFittingCount(int rows, int columns, std::u16string_view text)
{
    // Binary search over the leading characters with the encoder's fit test.
    int low = 0;
    int high = static_cast<int>(text.size());
    while (low < high) {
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
    for (const auto& element : m_Elements) {
        if (IsBreak(*element)) {
            afterBreak = m_bSingleFormat;
            continue;
        }
        (afterBreak ? second : first) += ElementText(*element);
    }
    if (first.empty()) {
        if (!m_bLoaded)
            return false;
        m_bChanged = false;
        return true;
    }
    const auto& texts = qx::platform::TextCatalog::Instance();
    if (m_pBarcode != nullptr) {
        int messageId = 0;
        int result = CGraphBarcodeComponent::CheckContent(*m_pBarcode, first, messageId, false, false);
        if (result == 0 && !second.empty())
            result = CGraphBarcodeComponent::CheckContent(*m_pBarcode, second, messageId, true, false);
        if (result != 0) {
            ShowMessage(Utf8ToWide(texts.GetText(messageId)).value_or(std::u16string()));
            return false;
        }
    }
    const auto* code =
        m_pOwner != nullptr ? dynamic_cast<const CGraphBarcodeComponent*>(m_pOwner->GetEditedComponent()) : nullptr;
    if (code != nullptr) {
        int rows = 0;
        int columns = 0;
        if (!code->CheckFixedSize(rows, columns, first)) {
            const CGraphBarcodeProperties* set = code->GetSymbology();
            const int fitting = set != nullptr ? LargestFittingCount(set->GetRows(), set->GetColumns(), first) : 0;
            ShowMessage(Utf8ToWide(texts.Format(16234, rows, columns, fitting)).value_or(std::u16string()));
            return false;
        }
    }
    return true;
}

void CGraphTextEditCtrl::ShowMessage(const std::u16string& text)
{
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
    m_AltDigits.clear();
    m_bAltHeld = false;
    const int result = m_pOwner != nullptr ? m_pOwner->FinishEditing(changed) : 1;
    m_nLineCount = 1;
    return result;
}

int CGraphTextEditCtrl::HitTestField(int x, int y, std::u16string& text) const
{
    text.clear();
    const int character = m_Surface.CharFromPos(x, y);
    int start = 0;
    for (std::size_t i = 0; i < m_Elements.size(); ++i) {
        const int end = start + m_Lengths[i];
        if (start <= character && character <= end) {
            const CDynamicFieldRef& element = *m_Elements[i];
            int code = kNoField;
            int textId = 0;
            if (textedit_model::IsShiftField(element)) {
                code = kShift;
                textId = 16152;
            } else {
                switch (textedit_model::KindOf(element)) {
                case 'D': code = kDate; textId = 16148; break;
                case 'P': code = kPrompt; textId = 16150; break;
                case 'S': code = kSerial; textId = 16151; break;
                case 'T': code = kTime; textId = 16149; break;
                default: break;
                }
            }
            if (textId != 0)
                text = Utf8ToWide(qx::platform::TextCatalog::Instance().GetText(textId)).value_or(std::u16string());
            return code;
        }
        start = end;
    }
    return kNoField;
}

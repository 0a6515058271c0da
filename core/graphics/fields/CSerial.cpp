/*
 * Keeps a counter text that moves on after a set number of markings, draws it glyph by glyph and
 * saves it with its repeat count in a slot. New texts go through SetCounterText, which checks them
 * against the settings, so the settings have to be in place first. The repeat count lives in a
 * member and, as decimal text, behind the value in the slot; WriteRepeatCount brings the slot in
 * line after a change. That copy exists only once StoreValue, RestoreValue or Clone has set the
 * offset; until then writing the count does nothing.
 */
#include "core/graphics/fields/CSerial.h"

#include "core/graphics/fields/SerialCounter.h"
#include "core/graphics/fields/internal/FieldGlyphs.h"
#include "core/persist/STLpIntVector.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

// Characters of a repeat value in decimal, plus its zero byte.
int RepeatWidth(int repeat)
{
    // Sixteen bytes hold any 32-bit int, at most 11 characters with the sign. A repeat of 10 gives
    // width 3.
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, repeat);
    (void)ec;
    return static_cast<int>(end - buffer) + 1;
}

void Print(const char* message, const char* text, std::size_t length)
{
    std::fputs(message, stdout);
    std::fwrite(text, 1, length, stdout);
    std::fputc('\n', stdout);
}

}  // namespace

const char* CSerial::GetSettingName(Setting setting)
{
    switch (setting) {
    case Setting::StartValue: return "StartValue";
    case Setting::EndValue: return "EndValue";
    case Setting::Increment: return "Increment";
    case Setting::Repeat: return "Repeat";
    case Setting::StartCharVisible: return "StartCharVisible";
    case Setting::StartRange: return "StartRange";
    case Setting::EndRange: return "EndRange";
    case Setting::RepeatValue: return "RepeatValue";
    case Setting::StopOnEnd: return "StopOnEnd";
    }
    return nullptr;
}

CSerial::CSerial() = default;
CSerial::~CSerial() = default;

CSerial& CSerial::operator=(const CSerial& source)
{
    if (&source == this)
        return *this;
    PDynamic::operator=(source);
    m_Settings = source.m_Settings;
    m_bHasStart = source.m_bHasStart;
    m_iRepeat = source.m_iRepeat;
    m_RepeatWidth = source.m_RepeatWidth;
    m_iRepeatCount = source.m_iRepeatCount;
    m_bStopOnEnd = source.m_bStopOnEnd;
    // The source's slot is not shared, so the count stays in the member alone until this field
    // gets a slot part of its own.
    m_iRepeatOffset = -1;
    return *this;
}

void CSerial::SetParameters(const char* start, const char* end, int increment, int repeat, int length,
                            bool leading, char rangeStart, char rangeEnd, bool stopOnEnd)
{
    const std::size_t size = static_cast<std::size_t>(std::max(length, 0));
    const std::string given = start != nullptr ? start : "";
    // Right-aligned; a start longer than the counter keeps its last characters.
    std::string work(size, leading ? rangeStart : ' ');
    // With length 3, start "12345" becomes "345"; with length 4, leading set and range start '0',
    // start "7" becomes "0007".
    const std::size_t take = std::min(given.size(), size);
    work.replace(size - take, take, given, given.size() - take, take);

    m_Settings.leading = leading;
    m_Settings.start = work;
    m_bHasStart = true;
    m_Settings.end = end != nullptr ? std::string_view(end) : std::string_view();
    m_Settings.increment = increment;
    m_Settings.length = length;
    m_Settings.rangeStart = rangeStart;
    m_Settings.rangeEnd = rangeEnd;
    m_iRepeat = repeat;
    m_iRepeatCount = 0;
    SetCounterText(work);
    m_RepeatWidth = static_cast<std::uint8_t>(RepeatWidth(repeat));
    WriteRepeatCount();
    m_bStopOnEnd = stopOnEnd;
}

int CSerial::SetCounterText(std::string text)
{
    // The base's default is asked for because this class's GetDefault returns the start value as
    // soon as SetParameters has set m_bHasStart. The first text is taken without a range check,
    // and the length is put back afterwards.
    if (PDynamic::GetDefault() == nullptr) {  // no text yet
        if (GetSlot() != nullptr)
            SetDefault(" ");
        const int length = GetLength();
        const int result = PDynamic::SetValue(text.c_str());
        SetLength(length);
        return result;
    }
    switch (qx::PrepareCounterText(text, m_Settings)) {
    case qx::CounterCheck::Blank:
        return PDynamic::SetValue(m_Settings.start.c_str());
    case qx::CounterCheck::OutOfRange:
        return 0;
    case qx::CounterCheck::Ok:
        break;
    }
    // Reached only by an accepted text: one out of range has returned 0 above, with value and
    // count untouched.
    m_iRepeatCount = 0;
    WriteRepeatCount();
    return PDynamic::SetValue(text.c_str());
}

int CSerial::TextToCounterValue(const char* text) const
{
    return ::TextToCounterValue(text, m_Settings.rangeStart, m_Settings.rangeEnd);
}

std::string CSerial::CounterValueToText(int value) const
{
    return ::CounterValueToText(value, m_Settings.rangeStart, m_Settings.rangeEnd);
}

std::optional<std::string> CSerial::FormatValue(const char* text) const
{
    std::string out;
    switch (qx::FormatCounterValue(text, GetMaxLength(), m_Settings.leading, m_Settings.rangeStart, out)) {
    case qx::FormatResult::Ok:
        return out;
    case qx::FormatResult::TooLong:
        Print("CSerial Value too long", text, std::strlen(text));
        return std::nullopt;
    case qx::FormatResult::Empty:
        break;
    }
    return std::nullopt;
}

int CSerial::SetValue(const char* text)
{
    const std::optional<std::string> formatted = FormatValue(text);
    if (!formatted)
        return 0;
    const int oldLength = GetLength();
    // The length must match the padded text before the counter check; a refused text gets the old
    // length back below.
    SetLength(static_cast<int>(formatted->size()));
    const int result = SetCounterText(*formatted);
    if (result == 0)
        SetLength(oldLength);
    return result;
}

bool CSerial::Update(int mode)
{
    FetchSystemFont();
    if (mode == 2) {
        // With repeat 3, the first two markings only raise the count to 1 and 2; the third fails
        // the test, resets it to 0 and steps the value. A repeat of 1 or less steps at every
        // marking.
        ++m_iRepeatCount;
        if (m_iRepeatCount < m_iRepeat) {
            WriteRepeatCount();  // a restart continues the count
        } else {
            m_iRepeatCount = 0;
            const char* current = GetValue();
            const qx::CounterStep step = qx::NextCounterText(current != nullptr ? current : "", m_Settings);
            if (step.restart) {
                // The value goes back to the start whether or not the end is reported;
                // m_bStopOnEnd decides only about the report.
                SetCounterText(std::string(m_Settings.start.view()));
                if (m_bStopOnEnd)
                    SetEndReached(true);
            } else {
                SetCounterText(step.text);
            }
            // SetCounterText can return before writing the count, as it does for a first, blank or
            // refused text, so the zero is written here in any case.
            WriteRepeatCount();
        }
    }
    // A step in mode 2 is not drawn at once; the changed flag holds it for the next update in mode
    // 1 or 3.
    if (mode == 0 || ((mode == 1 || mode == 3) && IsChanged())) {
        SetChanged(false);
        Render();
    }
    return true;
}

void CSerial::Render()
{
    STLpIntVector* records = GetPaths();
    const char* text = GetDisplayText();
    const std::size_t textLength = text != nullptr ? std::strlen(text) : 0;
    const int length = m_Settings.length;
    bool changed = records == nullptr;
    float width = 0.0f;
    if (records != nullptr) {
        // Runs over all records, not just the text, so that positions without a character get a
        // null glyph and lose an earlier one. With length 4, text "  42" and 6 records, only
        // records 2 and 3 get glyphs.
        for (int j = 0; j < records->Count(); ++j) {
            PPolygroup* glyph = nullptr;
            // The cast keeps characters above 127 from turning negative where char is signed.
            if (j < length && static_cast<std::size_t>(j) < textLength && text[j] != ' ')
                glyph = LookupGlyph(static_cast<unsigned char>(text[j]), true);
            changed |= qx::PointRecordAt(records, j, glyph, width);
        }
    }
    if (changed)
        NotifyPath(width);
}

char* CSerial::RepeatSlot() const
{
    char* slot = GetSlot();
    return slot != nullptr && m_iRepeatOffset >= 0 ? slot + m_iRepeatOffset : nullptr;
}

void CSerial::WriteRepeatCount()
{
    char* repeatSlot = RepeatSlot();
    if (repeatSlot == nullptr || m_RepeatWidth == 0)
        return;
    char buffer[16];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, m_iRepeatCount);
    (void)ec;
    // In a width of 3, count 10 fits with its zero byte, while 100 would need 4.
    const std::size_t length = static_cast<std::size_t>(end - buffer);
    const std::size_t room = m_RepeatWidth;
    // A count that does not fit the slot (the repeat grew after the slot was
    // laid out) is not written in part: the slot then reads as 0.
    if (length + 1 > room) {
        repeatSlot[0] = '\0';
        return;
    }
    std::memcpy(repeatSlot, buffer, length);
    repeatSlot[length] = '\0';
}

char* CSerial::StoreValue(char* slot)
{
    char* next = PDynamic::StoreValue(slot);
    if (next == nullptr) {
        std::fputs("PDynamic::StoreValue returned 0\n", stdout);
        return nullptr;
    }
    const int max = std::max(GetMaxLength(), 0);
    // RestoreValue tells the two slot layouts apart by this zero byte. With maximum length 4 and
    // width 2, the value has bytes 0 to 3, the zero is byte 4, the count has bytes 5 and 6, and
    // the returned pointer is slot + 7.
    slot[max] = '\0';
    m_iRepeatOffset = max + 1;
    WriteRepeatCount();
    return slot + max + 1 + m_RepeatWidth;
}

char* CSerial::RestoreValue(char* slot)
{
    // Cleared first, so that the early returns for a null slot and for the older layout leave no
    // count part behind.
    m_iRepeatOffset = -1;
    if (slot == nullptr)
        return nullptr;
    PDynamic::RestoreValue(slot);
    const int max = std::max(GetMaxLength(), 0);
    if (slot[max] != '\0') {
        Print("old version ", slot + max, 1);
        return slot + max;
    }
    SetLength(max);
    m_iRepeatOffset = max + 1;
    const char* first = slot + max + 1;
    // The search stops at the width of the count part; without a zero byte in it the count becomes
    // 0.
    const char* last = static_cast<const char*>(std::memchr(first, '\0', m_RepeatWidth));
    int count = 0;
    if (last != nullptr) {
        auto [ptr, ec] = std::from_chars(first, last, count);
        // The whole text must be a number within 0..repeat. With repeat 5, "3" resumes at 3 while
        // "9" or an empty text starts again at 0.
        if (ec != std::errc() || ptr != last || count < 0 || count > m_iRepeat)
            count = 0;
    }
    m_iRepeatCount = count;
    return slot + max + 1 + m_RepeatWidth;
}

const char* CSerial::GetDefault() const
{
    // Before SetParameters there is no start value.
    return m_bHasStart ? m_Settings.start.c_str() : PDynamic::GetDefault();
}

std::string CSerial::GetVariableKey() const
{
    std::string key = PDynamic::GetVariableKey();
    // The separator keeps neighbouring texts apart: start "1" with end "23" must not read like
    // "12" with "3". Repeat and repeat count add nothing here.
    key.append(1, '\x1f').append(m_Settings.start.view());
    key.append(1, '\x1f').append(m_Settings.end.view());
    AppendKeyNumber(key, m_Settings.increment);
    key += '\x1f';
    key += m_Settings.leading ? 'z' : 'n';
    key += m_Settings.rangeStart;
    key += m_Settings.rangeEnd;
    key += m_bStopOnEnd ? 's' : 'g';
    return key;
}

int CSerial::GetStoreSize() const
{
    // Never less than what StoreValue writes (value slot, zero byte, count).
    return m_RepeatWidth + std::max(m_Settings.length, GetMaxLength()) + 1;
}

const char* CSerial::GetTrimmedText() const
{
    const char* text = GetDisplayText();
    if (text == nullptr)
        return nullptr;
    // Moves the pointer within the shown text without copying; an all-space text ends as an empty
    // string.
    while (*text == ' ')
        ++text;
    return text;
}

void CSerial::SetRepeat(int repeat)
{
    // m_RepeatWidth stays as it is, so the slot's layout does not shift under a stored count.
    m_iRepeat = repeat;
}

bool CSerial::SetRepeatCount(int count)
{
    // A count equal to repeat is allowed; the next marking then steps the value at once.
    if (count < 0 || count > m_iRepeat)
        return false;
    m_iRepeatCount = count;
    WriteRepeatCount();
    return true;
}

std::unique_ptr<PDynamic> CSerial::Clone(bool newUuid) const
{
    auto clone = std::make_unique<CSerial>();
    clone->SetMaxLength(GetMaxLength());
    clone->SetLength(GetLength());
    const char* value = GetValue();
    clone->SetCounterText(value != nullptr ? value : "");
    // Sets the clone to the start value with count 0; the current value in the slot is copied
    // separately below.
    clone->SetParameters(m_Settings.start.c_str(), m_Settings.end.c_str(), m_Settings.increment, m_iRepeat,
                         m_Settings.length, m_Settings.leading, m_Settings.rangeStart, m_Settings.rangeEnd,
                         m_bStopOnEnd);
    CopySettingsTo(*clone, newUuid);
    if (const char* slot = GetSlot()) {
        // A private copy of the value part; the clone frees it.
        const int max = std::max(GetMaxLength(), 0);
        char* own = clone->MakeOwnedSlot(GetStoreSize());
        const void* zero = std::memchr(slot, '\0', static_cast<std::size_t>(std::max(GetSlotSize(), 0)));
        const std::size_t length = zero != nullptr ? static_cast<const char*>(zero) - slot
                                                   : static_cast<std::size_t>(GetSlotSize());
        // Copies up to the first zero byte and at most the maximum length, so the source's count
        // part is left out.
        std::memcpy(own, slot, std::min(length, static_cast<std::size_t>(max)));
        clone->SetSlot(own, max);
        clone->m_iRepeatOffset = max + 1;
        // Needs both the slot and the offset set above, and writes the clone's own count.
        clone->WriteRepeatCount();
    }
    return clone;
}

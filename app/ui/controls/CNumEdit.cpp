/*
 * Keeps the text of a line edit a readable number by checking it after a change, not before. A key
 * press saves the selection and the text; the change then reaches OnUpdate through textChanged,
 * which reads the number, repairs a copy of the text, and either shows that copy or puts the last
 * valid text back. Two flags steer this: m_bUpdating keeps the edit's own replacement from
 * starting a second repair, and m_bUserEdit marks changes from keys or the keypad, without which
 * no separator message is shown. The getters parse the text anew on each call, so no number is
 * stored.
 */
#include "app/ui/controls/CNumEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "app/ui/controls/KeyboardExports.h"
#include "core/persist/AsciiChars.h"
#include "core/persist/NumberText.h"
#include "core/persist/Rounding.h"
#include "uikit/FieldExchange.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"

namespace {

// A number at the start of a text as strtod and strtol read it, in the C locale's form:
// blanks (when allowed), a sign, the digits; `length` 0 when there is none.
struct Leading {
    double value = 0;
    std::size_t length = 0;
    bool outOfRange = false;
};

std::size_t SignedStart(std::string_view text, std::size_t at)
{
    // from_chars takes '-' itself, not '+'; "+-1" is no number.
    if (at < text.size() && text[at] == '+' && (at + 1 >= text.size() || text[at + 1] != '-'))
        return at + 1;
    return at;
}

Leading ReadDouble(std::string_view text)
{
    Leading result;
    std::size_t at = 0;
    while (at < text.size() && qx::IsSpace(text[at]))
        ++at;
    at = SignedStart(text, at);
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(first, last, result.value, std::chars_format::general);
    if (ec == std::errc::invalid_argument) {
        result.value = 0;
        return result;
    }
    // The length counts from the start of the text, blanks and sign included, so that callers can
    // compare it with the text's size: "+1.5x" gives 4 of 5, and the rest shows that the text is
    // no plain number.
    result.length = std::size_t(ptr - text.data());
    if (ec == std::errc::result_out_of_range) {
        result.outOfRange = true;
        // from_chars leaves the value alone when it is out of range; 0 with the flag set is this
        // reader's form of it.
        result.value = 0;
    }
    return result;
}

Leading ReadLong(std::string_view text)
{
    Leading result;
    // A leading blank counts as a failure here.
    if (!text.empty() && qx::IsSpace(text.front()))
        return result;
    // Base 10 stops at the first other character: "12.5" gives 12 with length 2.
    const std::size_t at = SignedStart(text, 0);
    long value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value, 10);
    if (ec == std::errc::invalid_argument)
        return result;
    result.length = std::size_t(ptr - text.data());
    result.outOfRange = ec == std::errc::result_out_of_range;
    result.value = result.outOfRange ? 0 : double(value);
    return result;
}

// atof: the number at the start, 0 for none.
double AtoF(std::string_view text)
{
    const Leading leading = ReadDouble(text);
    return leading.outOfRange ? 0 : leading.value;
}

}  // namespace

CNumEdit::CNumEdit(QWidget* parent) : CSKPEdit(parent)
{
    // textChanged comes for the program's texts as well as typed ones, so both are repaired.
    connect(this, &QLineEdit::textChanged, this, [this] { OnUpdate(); });
}

CNumEdit::~CNumEdit() = default;

void CNumEdit::SetRange(float minimum, float maximum)
{
    m_fMin = minimum;
    m_fMax = maximum;
}

void CNumEdit::GetRange(float& minimum, float& maximum) const
{
    minimum = m_fMin;
    maximum = m_fMax;
}

void CNumEdit::SetRangeInt(int minimum, int maximum)
{
    // A float holds whole numbers exactly only up to 16777216; larger limits may come back from
    // GetRangeInt slightly changed.
    SetRange(float(minimum), float(maximum));
}

void CNumEdit::GetRangeInt(int& minimum, int& maximum) const
{
    minimum = RoundToInt(m_fMin);
    maximum = RoundToInt(m_fMax);
}

void CNumEdit::SetRangeByte(std::uint8_t minimum, std::uint8_t maximum)
{
    SetRange(float(minimum), float(maximum));
}

void CNumEdit::GetRangeByte(std::uint8_t& minimum, std::uint8_t& maximum) const
{
    // Clamped before the cast, which would otherwise wrap: a limit of 300 gives 255, not 44.
    minimum = std::uint8_t(std::clamp(RoundToInt(m_fMin), 0, 255));
    maximum = std::uint8_t(std::clamp(RoundToInt(m_fMax), 0, 255));
}

void CNumEdit::Replace(const std::string& text)
{
    // setText emits textChanged at once, and the flag makes OnUpdate return for it. Other
    // listeners still hear the change. setText also moves the caret to the end, so callers that
    // want it elsewhere set it afterwards.
    m_bUpdating = true;
    setText(qx::ui::ToQString(text));
    m_bUpdating = false;
}

void CNumEdit::keyPressEvent(QKeyEvent* event)
{
    m_bTyped = true;
    const QString text = event->text();
    const bool control = !text.isEmpty() && (text == QLatin1String("\b") || text == QLatin1String("\t") ||
                                             text == QLatin1String("\n") || text == QLatin1String("\r") ||
                                             text == QLatin1String("\x1b"));
    // The state before the key is what a refusal goes back to, so it is saved before the base
    // class changes the text. Backspace, Tab, Enter and Escape keep the older state.
    if ((!text.isEmpty() && !control) || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        const int start = hasSelectedText() ? int(selectionStart()) : cursorPosition();
        const int end = hasSelectedText() ? int(selectionEnd()) : cursorPosition();
        // A selection from 2 to 5 is stored as 0x00050002; with none, both halves hold the caret.
        m_dwSavedSel = (std::uint32_t(start) & 0xFFFF) | ((std::uint32_t(end) & 0xFFFF) << 16);
        m_strLastValid = qx::ui::ToUtf8(this->text());
    }
    // The base class changes the text inside this call, and OnUpdate runs within it, so the flag
    // covers just this key's change.
    m_bUserEdit = true;
    CSKPEdit::keyPressEvent(event);
    m_bUserEdit = false;
}

void CNumEdit::TakeKeypadText(const QString& text)
{
    m_bUserEdit = true;
    CSKPEdit::TakeKeypadText(text);
    m_bUserEdit = false;
}

bool CNumEdit::RefuseSeparator(std::string& text)
{
    // Dropping a separator silently would turn 12,5 into 125 once the next digit comes: a
    // decimal field takes the comma as its point, and a separator the field cannot take is
    // refused with the number message.
    std::size_t separators = 0;
    // The commas are changed in the caller's text even when the result is false; OnUpdate relies
    // on that to show "12,5" as "12.5".
    for (char& c : text) {
        if (c == ',' && m_nNumberType != 0)
            c = '.';
        if (c == ',' || c == '.')
            ++separators;
    }
    // A whole-number field takes no separator, a decimal field one: "1,234.5" counts two and is
    // refused.
    if (!m_bUserEdit || (m_nNumberType == 0 ? separators == 0 : separators <= 1))
        return false;
    // The old text and caret are back before the message is shown.
    Replace(m_strLastValid);
    setCursorPosition(int(m_dwSavedSel & 0xFFFF));
    qx::ui::MessageBoxes::Show(m_nNumberType == 0 ? qx::ui::kWholeNumberMessage : qx::ui::kNumberMessage,
                               qx::ui::MessageBoxes::DefaultCaption(), qx::ui::MB_OK | qx::ui::MB_ICONEXCLAMATION);
    return true;
}

void CNumEdit::OnUpdate()
{
    if (m_bUpdating)
        return;
    std::string current = qx::ui::ToUtf8(text());
    const std::string shown = current;
    if (RefuseSeparator(current))
        return;
    std::string repaired = current;
    bool modified = repaired != shown;
    // Only a comma made a point: the caret stays where the user typed.
    const bool commaOnly = modified;
    const int caret = cursorPosition();
    // A lone point is no number to the reader and would be refused; as "0." it can be typed on.
    if (repaired == ".") {
        repaired = "0.";
        modified = true;
    }
    const Leading number = m_nNumberType == 0 ? ReadLong(repaired) : ReadDouble(repaired);
    const bool rest = number.length < repaired.size();
    const bool negative = number.value < 0;
    // An empty text passes, since length 0 is not below size 0. A lone "-" passes by name, or no
    // negative number could be begun.
    if ((rest || number.outOfRange || (m_bNoNegative && negative)) && repaired != "-") {
        Replace(m_strLastValid);
        // The caret goes back where it was before the refused character.
        setSelection(int(m_dwSavedSel & 0xFFFF), 0);
        setCursorPosition(int(m_dwSavedSel & 0xFFFF));
        return;
    }
    const auto point = repaired.find('.');
    if (m_nDecimals >= 0 && point != std::string::npos) {
        std::size_t digits = point + 1;
        while (digits < repaired.size() && repaired[digits] >= '0' && repaired[digits] <= '9')
            ++digits;
        // Only the digits after the point are cut, and what follows them stays: with 2 decimals
        // "1.2345e3" has digits 6 and keep 4, and becomes "1.23e3".
        const std::size_t keep = point + 1 + std::size_t(m_nDecimals);
        if (digits > keep) {
            repaired.erase(keep, digits - keep);
            modified = true;
        }
    }
    if (!repaired.empty() && repaired.front() == '.') {
        repaired.insert(0, 1, '0');
        modified = true;
    }
    if (m_bRangeCheck) {
        // Checked on the text before its decimals were cut; an empty text has no value to check.
        const float value = float(AtoF(current));
        if (!current.empty() && (value < m_fMin || value > m_fMax)) {
            Replace(m_strLastValid);
            // Unlike the refusal above, this one brings back the whole selection, not just the
            // caret.
            const int start = int(m_dwSavedSel & 0xFFFF), end = int(m_dwSavedSel >> 16);
            setSelection(start, end - start);
            if (start == end)
                setCursorPosition(start);
            return;
        }
    }
    // From here on this is the text that the next refusal goes back to.
    m_strLastValid = repaired;
    if (modified) {
        // Changing a comma to a point keeps every position, so the caret can stay; any other
        // repair may shift the characters and sends it to the end.
        const bool keepCaret = commaOnly && repaired == current;
        Replace(m_strLastValid);
        if (keepCaret)
            setCursorPosition(caret);
        else
            end(false);
    }
}

void CNumEdit::focusOutEvent(QFocusEvent* event)
{
    CSKPEdit::focusOutEvent(event);
    const QString current = text();
    if (m_bTyped && (current.isEmpty() || current == QLatin1String("-")) && !m_bAllowEmpty) {
        // The field may not be left empty: the focus comes back once the change is done.
        QPointer<CNumEdit> self(this);
        QMetaObject::invokeMethod(
            this, [self] { if (self) self->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        // m_bTyped stays set, so the next attempt to leave is checked again.
        return;
    }
    m_bTyped = false;
}

void CNumEdit::OnLButtonDblClk(QMouseEvent* event)
{
    // Asked at each double-click, so a changed setting counts at once and overrides an earlier
    // EnableOnScreenKeypad.
    EnableOnScreenKeypad(qx::appui::IsSoftkeyEnabled());
    CSKPEdit::OnLButtonDblClk(event);
}

void CNumEdit::SetText(std::string_view text)
{
    std::string value(text);
    auto point = value.find('.');
    if (point == std::string::npos) {
        value += ".0";
        point = value.find('.');
    }
    // With 2 decimals "3.14159" has its point at 1 and is cut to 4 characters, "3.14".
    if (m_nDecimals >= 0 && value.size() > point + 1 + std::size_t(m_nDecimals))
        value.resize(point + 1 + std::size_t(m_nDecimals));
    while (!value.empty() && value.back() == '0' && !(value.size() >= 2 && value[value.size() - 2] == '.'))
        value.pop_back();
    setText(qx::ui::ToQString(value));
}

void CNumEdit::GetValue(float& value, bool& ok) const
{
    const std::string current = qx::ui::ToUtf8(text());
    const Leading number = ReadDouble(current);
    // An empty text passes as 0. from_chars also reads "inf" and "nan"; the comparison with the
    // float limit is false for both, so they are not ok.
    ok = number.length == current.size() && !number.outOfRange &&
         std::fabs(number.value) <= double(std::numeric_limits<float>::max());
    if (ok)
        value = float(number.value);
}

void CNumEdit::GetIntValue(int& value, bool& ok) const
{
    const std::string current = qx::ui::ToUtf8(text());
    const Leading number = ReadLong(current);
    // long can be wider than int, so the int limits are checked before the cast.
    ok = number.length == current.size() && !number.outOfRange && number.value >= std::numeric_limits<int>::min() &&
         number.value <= std::numeric_limits<int>::max();
    if (ok)
        value = int(number.value);
}

void CNumEdit::SetScaledValue(int internal)
{
    // 254000 at scale 25.4 gives 25.4 mm and then 1, shown as "1.0". The scale must not be 0.
    const float value = float(internal) / 10000.0f / m_fScale;
    SetText(qx::FormatFixed(value, m_nDecimals < 0 ? 6 : m_nDecimals));
}

void CNumEdit::GetScaledValue(int& internal, bool& ok) const
{
    const Leading number = ReadDouble(qx::ui::ToUtf8(text()));
    ok = !number.outOfRange;
    const float a = m_fScale * float(number.value * 10000.0);
    // Rounded without its sign, so that both sides behave alike: 2.5 becomes 3 and -2.5 becomes
    // -3. The text "1" at scale 25.4 gives 254000.
    const double rounded = std::copysign(RoundHalfAway(std::fabs(double(a))), double(a));
    // Written as a negated comparison so that NaN lands here too; casting it to int would be
    // undefined.
    if (!(rounded <= double(std::numeric_limits<int>::max()))) {
        internal = std::numeric_limits<int>::max();
        ok = false;
    } else if (rounded < double(std::numeric_limits<int>::min())) {
        internal = std::numeric_limits<int>::min();
        ok = false;
    } else {
        internal = int(rounded);
    }
}

void CNumerEdit::focusOutEvent(QFocusEvent* event)
{
    // Goes past CNumEdit's handler, and with it past the line that clears m_bTyped: after the
    // first key IsTyped stays true.
    CSKPEdit::focusOutEvent(event);
}

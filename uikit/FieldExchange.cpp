/*
 * Moves values between variables and dialog fields, the direction set once by m_bSave. Each
 * exchange finds its widget by id, then either writes the value as text or reads, checks and
 * stores it. A bad entry goes through Fail, which raises m_bFailed; every later exchange then
 * returns at once, so the first error is the one reported. A variable is assigned only after its
 * check passed, but those saved before the failure keep their new values.
 */
#include "uikit/FieldExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <string_view>

#include "uikit/IdDialog.h"
#include "uikit/MessageBoxes.h"
#include "uikit/QtText.h"

namespace qx::ui {
namespace {

// Blanks around a number are allowed, as the class library's exchange allowed them.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Whole refers to the text, not the number: it serves int and double, and parsing must reach the
// last character. "12x" fails because x is left over, "1,5" because the comma ends the number, and
// a value too large for T fails through ec.
template <class T>
bool ParseWhole(std::string_view text, T& value)
{
    text = Trim(text);
    // from_chars accepts a leading minus but no plus, so the plus is taken off here.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

std::string IntText(int value)
{
    char buffer[16];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, ptr);
}

std::string DoubleText(double value, int decimals)
{
    // Shortest form that reads back, never more decimals than asked.
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string shortest(buffer, ptr);
    auto [ptr2, ec2] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string fixed(buffer, ptr2);
    // With 6 decimals, 0.5 stays "0.5" rather than "0.500000", and a third becomes "0.333333".
    // Exponent forms such as "1e+20" are passed over for the fixed form.
    return shortest.size() <= fixed.size() && shortest.find('e') == std::string::npos ? shortest : fixed;
}

}  // namespace

QWidget* FieldExchange::Field(int id)
{
    return m_dialog.GetDlgItem(id);
}

std::string FieldExchange::Read(QWidget* field) const
{
    if (auto* edit = dynamic_cast<QLineEdit*>(field))
        return ToUtf8(edit->text());
    if (auto* combo = dynamic_cast<QComboBox*>(field))
        return ToUtf8(combo->currentText());
    // A missing widget or one of another kind reads as empty, which the number exchanges then
    // refuse.
    return {};
}

void FieldExchange::Write(QWidget* field, const std::string& text)
{
    if (auto* edit = dynamic_cast<QLineEdit*>(field))
        edit->setText(ToQString(text));
    else if (auto* combo = dynamic_cast<QComboBox*>(field); combo && combo->isEditable())
        combo->setEditText(ToQString(text));
}

void FieldExchange::Fail(QWidget* field, const std::string& message)
{
    // Nothing in the class clears this flag, so a FieldExchange is good for one pass over the
    // fields.
    m_bFailed = true;
    MessageBoxes::Show(message, MessageBoxes::DefaultCaption(), MB_OK | MB_ICONEXCLAMATION);
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = dynamic_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

void FieldExchange::Text(int id, std::string& value, int maxChars)
{
    if (m_bFailed)
        return;
    QWidget* field = Field(id);
    // The limit is set in both directions, but on line edits only; for a combo box the length
    // check when saving enforces it.
    if (auto* edit = dynamic_cast<QLineEdit*>(field); edit && maxChars > 0)
        edit->setMaxLength(maxChars);
    if (!m_bSave) {
        Write(field, value);
        return;
    }
    std::string text = Read(field);
    // Counted in UTF-16 units of the QString, not UTF-8 bytes: "ä" is two bytes but counts once.
    if (maxChars > 0 && ToQString(text).size() > maxChars) {
        Fail(field, "Geben Sie nicht mehr als " + IntText(maxChars) + " Zeichen ein.");
        return;
    }
    value = std::move(text);
}

void FieldExchange::Int(int id, int& value, int min, int max)
{
    if (m_bFailed)
        return;
    QWidget* field = Field(id);
    if (!m_bSave) {
        Write(field, IntText(value));
        return;
    }
    int number = 0;
    // The range is tested only once parsing succeeded; both limits are allowed values.
    if (!ParseWhole(Read(field), number) || number < min || number > max) {
        Fail(field, "Geben Sie eine ganze Zahl zwischen " + IntText(min) + " und " + IntText(max) + " ein.");
        return;
    }
    value = number;
}

void FieldExchange::Int(int id, int& value)
{
    if (m_bFailed)
        return;
    QWidget* field = Field(id);
    if (!m_bSave) {
        Write(field, IntText(value));
        return;
    }
    int number = 0;
    // The limits are those of int itself: 3000000000 overflows a 32-bit int and is refused like
    // text.
    if (!ParseWhole(Read(field), number)) {
        Fail(field, kWholeNumberMessage);
        return;
    }
    value = number;
}

void FieldExchange::Double(int id, double& value, int decimals)
{
    if (m_bFailed)
        return;
    QWidget* field = Field(id);
    if (!m_bSave) {
        Write(field, DoubleText(value, decimals));
        return;
    }
    double number = 0;
    // from_chars also reads "inf" and "nan", so those are turned away separately.
    if (!ParseWhole(Read(field), number) || !std::isfinite(number)) {
        Fail(field, kNumberMessage);
        return;
    }
    value = number;
}

void FieldExchange::Double(int id, double& value, double min, double max, int decimals)
{
    if (m_bFailed)
        return;
    QWidget* field = Field(id);
    if (!m_bSave) {
        Write(field, DoubleText(value, decimals));
        return;
    }
    double number = 0;
    // Written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused too.
    if (!ParseWhole(Read(field), number) || !(number >= min && number <= max)) {
        Fail(field, "Geben Sie eine Zahl zwischen " + DoubleText(min, decimals) + " und " +
                        DoubleText(max, decimals) + " ein.");
        return;
    }
    value = number;
}

void FieldExchange::Check(int id, int& value)
{
    if (m_bFailed)
        return;
    auto* button = dynamic_cast<QAbstractButton*>(Field(id));
    if (!button)
        return;
    // Any nonzero value shows as checked but is saved as 1, so a 5 loaded and saved comes back as
    // 1. Without a button the value stays as it was.
    if (m_bSave)
        value = button->isChecked() ? 1 : 0;
    else
        button->setChecked(value != 0);
}

}  // namespace qx::ui

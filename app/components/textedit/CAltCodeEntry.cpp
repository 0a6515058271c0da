/*
 * Gathers digits between Begin and Finish as text and converts them only at the end, so leading
 * zeros count towards the limit.
 */
#include "app/components/textedit/CAltCodeEntry.h"

#include <charconv>

#include "app/components/textedit/CGraphTextEditCtrl.h"

void CAltCodeEntry::AddKey(int key)
{
    if (!m_bHeld)
        return;
    char digit = 0;
    if (key >= '0' && key <= '9')
        digit = static_cast<char>(key);
    else if (key >= CGraphTextEditCtrl::VK_NUMPAD0 && key <= CGraphTextEditCtrl::VK_NUMPAD9)
        digit = static_cast<char>('0' + key - CGraphTextEditCtrl::VK_NUMPAD0);
    // One digit more than the limit marks an overlong entry, which inserts nothing.
    if (digit != 0 && m_Digits.size() <= static_cast<std::size_t>(kMaxDigits))
        m_Digits.push_back(digit);
}

int CAltCodeEntry::Value() const
{
    // AddKey stores up to seven digits, so a length of seven stands for every longer entry and is
    // refused here.
    if (m_Digits.empty() || m_Digits.size() > static_cast<std::size_t>(kMaxDigits))
        return -1;
    int value = 0;
    const auto [end, error] = std::from_chars(m_Digits.data(), m_Digits.data() + m_Digits.size(), value);
    if (error != std::errc() || end != m_Digits.data() + m_Digits.size())
        return -1;
    return value;
}

char16_t CAltCodeEntry::Finish()
{
    m_bHeld = false;
    if (m_Digits.empty())
        return 0;
    const int value = Value();
    // Cleared only after Value has read the digits, so the next entry starts empty.
    m_Digits.clear();
    // "65" gives 'A'; "32" lies below the range and gives 0.
    return value >= 33 && value <= 65534 ? static_cast<char16_t>(value) : char16_t{0};
}

void CAltCodeEntry::Clear()
{
    m_bHeld = false;
    m_Digits.clear();
}

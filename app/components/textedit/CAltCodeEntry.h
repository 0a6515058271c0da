#pragma once
#include <string>

// Decimal character entry: while Alt is held, digits of the main keyboard or the number
// pad collect; letting Alt go (or the character message that follows the digits) gives
// the character of that code. Codes below 33 or above 65534 give none, and an entry
// longer than the limit gives none, so a held digit key cannot make a code wrap.
class CAltCodeEntry {
public:
    static constexpr int kMaxDigits = 6;

    void Begin() { m_bHeld = true; }
    bool IsHeld() const { return m_bHeld; }
    bool HasDigits() const { return !m_Digits.empty(); }
    // A key while Alt is held (the edit control's virtual key codes); other keys and keys
    // without Alt add nothing.
    void AddKey(int key);
    // Alt let go: the character entered (0 for none); the entry starts afresh.
    char16_t Finish();
    void Clear();

private:
    // The digits' value; -1 for none or too many.
    int Value() const;

    bool m_bHeld = false;
    std::string m_Digits;
};

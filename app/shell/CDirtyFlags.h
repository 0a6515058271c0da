#pragma once
#include <cstdint>
#include <vector>

// Change flags: code that changes the database raises a bit in every registered word at
// once; each owner tests its own word when it next needs its data, reloads what the bit
// stands for and clears it. User-interface thread only.
//
// Bits: 0x01 a database was selected, opened, created or connected; 0x02 database content
// changed; 0x04 a template was created or imported; 0x08 the actual job or template was
// set; 0x10 marking heads or lenses changed; 0x20 the controller's actual job changed;
// 0x40 a product configuration was written; 0x80 an object was renamed.
class CDirtyFlags {
public:
    // A new word treats its owner's data as out of date (0x01 and 0x02).
    CDirtyFlags() = default;

    void Set(std::int32_t mask) { m_nValue |= mask; }
    void Clear(std::int32_t mask) { m_nValue &= ~mask; }
    // True when any bit of the mask is set.
    bool Test(std::int32_t mask) const { return (m_nValue & mask) != 0; }
    std::int32_t GetValue() const { return m_nValue; }

private:
    std::int32_t m_nValue = 3;
};

// A list of change-flag words, in registration order. The program has one (handed to the
// panels with the other services); a test makes its own.
class CDirtyFlagRegistry {
public:
    CDirtyFlagRegistry() { m_words.reserve(30); }
    CDirtyFlagRegistry(const CDirtyFlagRegistry&) = delete;
    CDirtyFlagRegistry& operator=(const CDirtyFlagRegistry&) = delete;

    // The program's, created on first use.
    static CDirtyFlagRegistry* Instance();
    // Destroyed at program exit; owners that still live must not touch it afterwards.
    static void ReleaseInstance();

    void Register(CDirtyFlags* word);
    // Removes one entry of that word (the last registered); nothing when it is not
    // registered.
    void Unregister(CDirtyFlags* word);
    // Sets the mask in every registered word.
    void MarkAll(std::int32_t mask);
    std::size_t GetCount() const { return m_words.size(); }

private:
    std::vector<CDirtyFlags*> m_words;
};

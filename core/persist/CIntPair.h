/*
 * Holds two ints, both zero at first and after Clear, that compare member by member; its methods
 * also work in constant expressions.
 */
#pragma once

// Two integers by value.
struct CIntPair {
    int m_iFirst = 0;
    int m_iSecond = 0;

    constexpr int GetFirst() const { return m_iFirst; }
    constexpr int GetSecond() const { return m_iSecond; }
    constexpr void Set(int first, int second)
    {
        m_iFirst = first;
        m_iSecond = second;
    }
    constexpr void Clear() { Set(0, 0); }
    friend constexpr bool operator==(const CIntPair&, const CIntPair&) = default;
};

#pragma once

namespace qx {

// The four states of the record streams, as iostreams have them:
// eof   - the end of the data was reached,
// fail  - the last operation could not do what was asked (cleared by the next read),
// bad   - the stream or its device is broken (stays until clear()).
class StreamState {
public:
    enum : unsigned { goodbit = 0, eofbit = 1, failbit = 2, badbit = 4 };

    bool good() const { return m_state == goodbit; }
    bool eof() const { return (m_state & eofbit) != 0; }
    bool fail() const { return (m_state & (failbit | badbit)) != 0; }
    bool bad() const { return (m_state & badbit) != 0; }
    explicit operator bool() const { return !fail(); }
    bool operator!() const { return fail(); }

    unsigned rdstate() const { return m_state; }
    void clear(unsigned state = goodbit) { m_state = state; }
    // Adds bits; every newly set fail or bad bit also counts as a failure (see below).
    void setstate(unsigned bits)
    {
        if ((bits & (failbit | badbit)) != 0 && (m_state & (failbit | badbit)) == 0)
            ++m_failures;
        m_state |= bits;
    }

    // Each read clears fail, so a record reader that goes on reading after a failed
    // read would lose it. The failure count remembers every failure since the last
    // ResetFailures(): compare it before and after restoring a record.
    unsigned long GetFailures() const { return m_failures; }
    void ResetFailures() { m_failures = 0; }

protected:
    // What every read does first: fail and eof go, bad stays.
    void ClearForRead() { m_state &= badbit; }

private:
    unsigned m_state = goodbit;
    unsigned long m_failures = 0;
};

}  // namespace qx

#pragma once

// How often an order was marked. A plain value: copying keeps the count.
class CJobCounter {
public:
    CJobCounter() = default;

    void Increment() { m_dValue += 1.0; }
    double GetValue() const { return m_dValue; }

private:
    double m_dValue = 0.0;
};

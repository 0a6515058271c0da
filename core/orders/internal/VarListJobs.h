#pragma once
// Walking the jobs of the category "Order" for CVarList.
#include "core/orders/COrder.h"

#include <charconv>
#include <functional>
#include <string>
#include <string_view>

class CPerDatabase;
class CSysFontPool;
class PDynamic;

namespace qx::varlist {

// Holds a job's lock for a scope.
class JobLock {
public:
    explicit JobLock(COrder& job) : m_job(job) { m_job.Lock(); }
    ~JobLock() { Release(); }
    JobLock(const JobLock&) = delete;
    JobLock& operator=(const JobLock&) = delete;
    // Unlocks before the scope ends (once).
    void Release()
    {
        if (m_bHeld)
            m_job.Unlock();
        m_bHeld = false;
    }

private:
    COrder& m_job;
    bool m_bHeld = true;
};

// Prepares the job (0, 0, 0, 1) after giving it the font pool when one is
// passed; a persistence exception from the preparing is ignored.
void Prepare(COrder& job, CSysFontPool* pool = nullptr);

// Every entry of "Order" in name order (the name and the order; orders only).
void ForEachOrder(CPerDatabase* database, const std::function<void(const std::string&, POrder&)>& visit);

// Decimal text of a number, the C locale's form.
inline std::string Decimal(long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The whole text as a decimal number; false for anything else.
inline bool ParseDecimal(std::string_view text, long long& value)
{
    if (text.empty())
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool NameIs(const PDynamic& field, const char* name);

}  // namespace qx::varlist

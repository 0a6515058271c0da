#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qx::dexvelin {

// Numbers of the converter's run-time faults; stable, so callers and tests can tell them apart.
enum class ErrorCode : int32_t {
    InvalidCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    BadFileName = 52,
    FileNotFound = 53,
    InputPastEnd = 62,
    PathFileAccess = 75,
};

// The one error type of the converter library: every fault inside a conversion travels up as
// this exception to the conversion's handler, which shows its description.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(ErrorCode code);
    RuntimeError(ErrorCode code, const std::string& description);

    ErrorCode Code() const { return m_code; }
    int32_t Number() const { return static_cast<int32_t>(m_code); }
    std::string Description() const { return what(); }

    // The standard wording of a fault number.
    static const char* DefaultDescription(ErrorCode code);

private:
    ErrorCode m_code;
};

}  // namespace qx::dexvelin

#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>

// What the binary archive throws: the cause, as the class library numbered them, and
// the byte position where it happened.

namespace qx::platform {

class ArchiveError : public std::runtime_error {
public:
    enum class Cause {
        Generic = 1,
        ReadOnly = 2,    // a store into an archive that loads
        EndOfFile = 3,   // the data ends early, or a length or count exceeds the bytes left
        WriteOnly = 4,   // a load from an archive that stores
        BadIndex = 5,    // a reference to an object or class not read before
        BadClass = 6,    // a class not registered, or not the one expected
        BadSchema = 7,   // a schema the registered class does not read
    };

    ArchiveError(Cause cause, std::size_t position, const std::string& detail = {});

    Cause GetCause() const { return m_cause; }
    std::size_t GetPosition() const { return m_position; }

    // The fixed message of a cause.
    static const char* Describe(Cause cause);

private:
    Cause m_cause;
    std::size_t m_position;
};

}  // namespace qx::platform

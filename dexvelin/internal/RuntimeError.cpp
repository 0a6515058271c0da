/*
 * Builds the library's exception from a fault code, with either the standard wording or a
 * description from the caller; std::runtime_error keeps its own copy of the text.
 */
#include "dexvelin/internal/RuntimeError.h"

namespace qx::dexvelin {

RuntimeError::RuntimeError(ErrorCode code)
    : std::runtime_error(DefaultDescription(code)), m_code(code) {}

RuntimeError::RuntimeError(ErrorCode code, const std::string& description)
    : std::runtime_error(description), m_code(code) {}

const char* RuntimeError::DefaultDescription(ErrorCode code) {
    switch (code) {
    case ErrorCode::InvalidCall: return "Invalid procedure call or argument";
    case ErrorCode::Overflow: return "Overflow";
    case ErrorCode::OutOfMemory: return "Out of memory";
    case ErrorCode::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorCode::DivisionByZero: return "Division by zero";
    case ErrorCode::BadFileName: return "Bad file name or number";
    case ErrorCode::FileNotFound: return "File not found";
    case ErrorCode::InputPastEnd: return "Input past end of file";
    case ErrorCode::PathFileAccess: return "Path/File access error";
    }
    // Reached by a value outside the enumerators, which a cast can produce. Without a default
    // label, compilers can warn about a code that has no case.
    return "Application-defined or object-defined error";
}

}  // namespace qx::dexvelin

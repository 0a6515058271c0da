#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

#include "client/engine/ClientApi.h"

namespace qx::client {

// An error raised to the caller of an automation member: the number (a platform error code,
// a negative library code or a small run-time error number such as 6 for an overflow), the
// member that raised it and the description. The object that raised it stays usable.
struct QXC_API AutomationError : std::runtime_error {
    AutomationError(int32_t number, std::string source, std::string description);
    ~AutomationError() override;

    int32_t number;
    std::string source;
    std::string description;
};

// The run-time error numbers the library raises itself.
constexpr int32_t kErrOverflow = 6;
constexpr int32_t kErrWrongThread = 5;

}  // namespace qx::client

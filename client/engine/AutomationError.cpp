#include "client/engine/AutomationError.h"

#include <utility>

namespace qx::client {

AutomationError::AutomationError(int32_t number_, std::string source_, std::string description_)
    : std::runtime_error(description_),
      number(number_),
      source(std::move(source_)),
      description(std::move(description_)) {}

// Out of line so that the type's identity lives in the library.
AutomationError::~AutomationError() = default;

}  // namespace qx::client

#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/engine/AutomationError.h"

namespace qx::client::test {

// The call raises an AutomationError with this number, source and description.
inline void ExpectError(const std::function<void()>& call, int32_t number, const std::string& source,
                        const std::string& description) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number, number);
        EXPECT_EQ(e.source, source);
        EXPECT_EQ(e.description, description);
    }
}

}  // namespace qx::client::test

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/persist/Guid.h"

namespace {

TEST(NewGuidId, FormAndVersion)
{
    const std::regex form("^a[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    for (int i = 0; i < 50; ++i) {
        const std::string id = NewGuidId();
        SCOPED_TRACE(id);
        ASSERT_EQ(id.size(), 37u);
        EXPECT_TRUE(std::regex_match(id, form));
        EXPECT_EQ(id[15], '4');                                 // version 4
        EXPECT_NE(std::string("89ab").find(id[20]), std::string::npos);  // RFC 4122 variant
    }
}

TEST(NewGuidId, Distinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i)
        EXPECT_TRUE(seen.insert(NewGuidId()).second);
}

}  // namespace

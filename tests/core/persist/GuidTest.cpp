#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/persist/Guid.h"

namespace {

// ^a[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$
bool HasIdForm(const std::string& id)
{
    static constexpr char kForm[] = "axxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";
    if (id.size() != sizeof kForm - 1)
        return false;
    for (size_t i = 0; i < id.size(); ++i) {
        const char c = id[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (kForm[i] == 'x' ? !hex : c != kForm[i])
            return false;
    }
    return true;
}

TEST(NewGuidId, FormCheckerRejectsNearMisses)
{
    EXPECT_TRUE(HasIdForm("a0123abcd-ef01-4234-8678-9abcdef01234"));
    for (const char* bad : {"b0123abcd-ef01-4234-8678-9abcdef01234", "a0123ABCD-ef01-4234-8678-9abcdef01234",
                            "a0123abcd-ef014-234-8678-9abcdef01234", "a0123abcd-ef01-4234-8678-9abcdef0123",
                            "a0123abcd-ef01-4234-8678-9abcdef01234 ", "a0123abcg-ef01-4234-8678-9abcdef01234"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(HasIdForm(bad));
    }
}

TEST(NewGuidId, FormAndVersion)
{
    for (int i = 0; i < 50; ++i) {
        const std::string id = NewGuidId();
        SCOPED_TRACE(id);
        ASSERT_EQ(id.size(), 37u);
        EXPECT_TRUE(HasIdForm(id));
        EXPECT_EQ(id[15], '4');                                          // version 4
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

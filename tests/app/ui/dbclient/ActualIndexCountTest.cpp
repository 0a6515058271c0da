// The actual job's parameter-set count, as the editor's pages, its layer dialog and its
// controller read it.
#include "app/ui/dbclient/ActualIndexCount.h"

#include <gtest/gtest.h>

#include <climits>

#include "app/ui/dbclient/CDatabaseClient.h"
#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/CSequentialOrder.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"

namespace qx::test {
namespace {

using qx::dbclient::ActualIndexCount;
using qx::dbclient::ParseIndexCount;
using qx::dbclient::ReadActualIndexCount;

TEST(IndexCountText, ReadsLeadingDecimalsLikeTheAttributeIsWritten)
{
    // An optional space and one sign may precede the digits, and reading stops at the first other
    // character, so "12abc" gives 12 while "+-2" gives nothing. Values beyond int are clamped:
    // 99999999999 becomes INT_MAX.
    const std::pair<const char*, std::optional<int>> rows[] = {
        {"4", 4},           {"1024", 1024},      {" 7", 7},    {"+3", 3},
        {"-5", -5},         {"12abc", 12},       {"", {}},     {"abc", {}},
        {"-", {}},          {"+-2", {}},         {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const auto& [text, count] : rows)
        EXPECT_EQ(ParseIndexCount(text), count) << '"' << text << '"';
}

class ActualIndexCountTest : public ClientFixture {
protected:
    void SetUp() override
    {
        // The base must run first, because it creates the client that Client() dereferences.
        ClientFixture::SetUp();
        Client().SetDatabase(&local);
    }
    COrder* Job(const char* name, const char* parameterSet)
    {
        // ASSERT_TRUE needs a void function, so a failed insert is recorded with EXPECT_TRUE and
        // the job is returned all the same.
        auto* job = new COrder(&local);
        job->SetParameterName(parameterSet);
        EXPECT_TRUE(local.InsertEntry(job, "Order", name));
        return job;
    }
    void Set(const char* name, int count)
    {
        auto* set = new CParameterSet(&local);
        EXPECT_TRUE(set->SetAttribute("MaxUsedIndex", std::to_string(count).c_str()));
        EXPECT_TRUE(local.InsertEntry(set, "PSet", name));
    }
};

TEST_F(ActualIndexCountTest, TheNamedSetOfTheActualJobGivesTheCount)
{
    Set("P4", 4);
    Job("J", "P4");
    Job("Gone", "Missing");
    Job("Own", "");
    auto* sequence = new CSequentialOrder(&local);
    // The sequence holds only the name of J, so its expected count of 4 comes through J and then
    // P4.
    sequence->InsertOrder(1, "J");
    ASSERT_TRUE(local.InsertEntry(sequence, "Order", "Seq"));
    // The two flags separate the reasons for an empty count: Gone is looked up and names a set,
    // yet has no count, while Own and Nobody leave both flags false.
    struct Row {
        const char* job;
        bool looked, named;
        std::optional<int> count;
    } rows[] = {
        {"J", true, true, 4},
        {"Seq", true, true, 4},        // a sequence's first job
        {"Gone", true, true, {}},      // its set is not in the database
        {"Own", false, false, {}},     // names none and is not prepared
        {"Nobody", false, false, {}},  // no such job
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.job);
        Client().SetActualJobName(row.job);
        const ActualIndexCount read = ReadActualIndexCount(&Client());
        EXPECT_EQ(read.looked, row.looked);
        EXPECT_EQ(read.named, row.named);
        EXPECT_EQ(read.count, row.count);
    }
    // J would give 4, so the empty result after the next line can come only from the missing
    // database.
    Client().SetActualJobName("J");
    Client().SetDatabase(nullptr);
    EXPECT_EQ(ReadActualIndexCount(&Client()).count, std::nullopt) << "no database";
    EXPECT_EQ(ReadActualIndexCount(nullptr).count, std::nullopt) << "no client";
}

}  // namespace
}  // namespace qx::test

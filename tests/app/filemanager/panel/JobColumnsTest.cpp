/*
 * Checks the vector count and marking time shown beside single jobs, sequences and order maps, and
 * how a duration is written out. The fixture puts three templates that share one parameter set
 * into a database. The tests add a sequence or map that refers to templates by name, call the
 * column functions and compare the texts with the templates' own Measure and CountMarkVectors. A
 * bad template name is tried in each kind of job, since each treats it differently.
 */
#include "app/filemanager/panel/JobColumns.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/model/CParameterSet.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/orders/OrderClasses.h"
#include "core/persist/CPerDatabase.h"
#include "core/templatetext/CTemplate.h"
#include "core/templatetext/TemplateTextClasses.h"

namespace {

using qx::filemanager::JobColumns;

// Templates of one, two and three lines, all marked with one parameter set; each line
// makes more vectors than the one before.
class JobColumnsTest : public ::testing::Test {
protected:
    // A failed ASSERT inside Add returns only from Add, but gtest then skips the test body because
    // a fatal failure was recorded during SetUp.
    void SetUp() override
    {
        qx::RegisterTemplateTextClasses();
        qx::RegisterOrderClasses();
        ASSERT_TRUE(set->SetParameter(set->NewParameter(), 1));
        ASSERT_TRUE(db.InsertEntry(set, "PSet", "P1"));
        Add("T1", "LINE(10000,0)");
        Add("T2", "LINE(10000,0) LINE(0,10000)");
        Add("T3", "LINE(10000,0) LINE(0,10000) LINE(-10000,0)");
    }

    void Add(const char* name, const std::string& text)
    {
        auto* tpl = new CTemplate(&db, text.c_str(), static_cast<int>(text.size()));
        tpl->SetOwnerObject(set);
        ASSERT_TRUE(db.InsertEntry(tpl, "Template", name));
    }

    // The dry run of one template, read after the columns were made.
    std::int64_t TimeOf(const char* name)
    {
        // The cast result is used unchecked, so this and VectorsOf may only be given names of
        // templates that are in the database.
        return dynamic_cast<CTemplate*>(db.GetEntry("Template", name))->Measure();
    }
    std::string VectorsOf(const char* name)
    {
        return std::to_string(dynamic_cast<CTemplate*>(db.GetEntry("Template", name))->CountMarkVectors());
    }
    std::string SumOfVectors(const char* a, const char* b)
    {
        // The counts come back as column text, so they are turned into numbers before adding.
        // Joining the texts of 1 and 2 would give 12, not 3.
        return std::to_string(std::stoi(VectorsOf(a)) + std::stoi(VectorsOf(b)));
    }

    CPerDatabase db;
    // Declared after db because its initializer takes &db, and members are built in declaration
    // order.
    CParameterSet* set = new CParameterSet(&db);
};

TEST_F(JobColumnsTest, ASingleJobShowsItsTemplatesDryRun)
{
    const JobColumns columns = qx::filemanager::GetJobColumns(&db, nullptr, "T2");
    EXPECT_EQ(columns.vectors, VectorsOf("T2"));
    // Keeps the comparison above from passing merely because both sides are zero. The check on
    // TimeOf does the same for the time.
    EXPECT_NE(columns.vectors, "0");
    ASSERT_GT(TimeOf("T2"), 0);
    EXPECT_EQ(columns.time, qx::filemanager::FormatMarkingTime(TimeOf("T2")));

    // Without its template, or without a local copy, both columns stay empty.
    for (CPerDatabase* local : {&db, static_cast<CPerDatabase*>(nullptr)}) {
        const JobColumns none = qx::filemanager::GetJobColumns(local, nullptr, "missing");
        EXPECT_EQ(none.vectors, "");
        EXPECT_EQ(none.time, "");
    }
}

// A template without a parameter set (the controller's, before any job of it is prepared)
// has no dry run: its columns stay empty instead of a false "0" and "0 ms", a sequence or
// map holding it has no sum or largest either, and its text is not built for them.
TEST_F(JobColumnsTest, ATemplateWithoutParameterSetShowsNothingMeasuredAndStaysUnbuilt)
{
    auto* sequence = new CSequentialOrder(&db);
    sequence->InsertOrder(1, "T1");
    sequence->InsertOrder(1, "T2");
    ASSERT_TRUE(db.InsertEntry(sequence, "Order", "S"));
    auto* map = new COrderMap(&db);
    ASSERT_TRUE(map->SetJobName(0, "T2"));
    ASSERT_TRUE(map->SetJobName(1, "T3"));
    ASSERT_TRUE(db.InsertEntry(map, "Order", "M"));
    // The callable takes the name by reference because the sequence and map functions append the
    // element count to it.
    struct Row {
        const char* job;
        std::function<JobColumns(std::string&)> columns;
        const char* shownName;
    };
    // T2 is in every row, so taking the set from this one template affects all three kinds of job.
    const Row rows[] = {
        {"T2", [&](std::string& name) { return qx::filemanager::GetJobColumns(&db, nullptr, name); }, "T2"},
        {"S",
         [&](std::string& name) {
             // Starting from "stale" shows that the function clears both fields itself instead of
             // leaving what the caller passed in.
             JobColumns c{"stale", "stale"};
             EXPECT_TRUE(qx::filemanager::GetSequenceColumns(&db, name, c));
             return c;
         },
         "S\t(2) "},
        {"M",
         [&](std::string& name) {
             JobColumns c{"stale", "stale"};
             EXPECT_TRUE(qx::filemanager::GetOrderMapColumns(&db, name, c));
             return c;
         },
         "M\t(2) "},
    };
    auto* tpl = dynamic_cast<CTemplate*>(db.GetEntry("Template", "T2"));
    // T1 and T3 keep their set, so one unmeasurable member is enough to leave a whole sequence or
    // map without values.
    tpl->SetOwnerObject(nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.job);
        std::string name = row.job;
        const JobColumns columns = row.columns(name);
        EXPECT_EQ(name, row.shownName);
        EXPECT_EQ(columns.vectors, "");
        EXPECT_EQ(columns.time, "");
    }
    EXPECT_FALSE(tpl->IsBuilt());

    // With its set back, every row is measured again.
    tpl->SetOwnerObject(set);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.job);
        std::string name = row.job;
        const JobColumns measured = row.columns(name);
        EXPECT_NE(measured.vectors, "");
        EXPECT_NE(measured.vectors, "0");
        EXPECT_NE(measured.time, "");
    }
    EXPECT_TRUE(tpl->IsBuilt());
    EXPECT_EQ(qx::filemanager::GetJobColumns(&db, nullptr, "T2").vectors, VectorsOf("T2"));
}

TEST_F(JobColumnsTest, AnOrderMapShowsItsLargestTemplateAndHowManyItFound)
{
    auto* map = new COrderMap(&db);
    // The used slots need not be adjacent. The name without a template is left out of the count,
    // so three filled slots show as (2).
    ASSERT_TRUE(map->SetJobName(3, "T3"));
    ASSERT_TRUE(map->SetJobName(7, "missing"));
    ASSERT_TRUE(map->SetJobName(200, "T1"));
    ASSERT_TRUE(db.InsertEntry(map, "Order", "M"));

    std::string name = "M";
    JobColumns columns;
    ASSERT_TRUE(qx::filemanager::GetOrderMapColumns(&db, name, columns));
    EXPECT_EQ(name, "M\t(2) ");
    EXPECT_EQ(columns.vectors, VectorsOf("T3"));
    // The time's maximum is taken over both templates on its own, because the template with the
    // most vectors need not be the slowest.
    EXPECT_EQ(columns.time, qx::filemanager::FormatMarkingTime(std::max(TimeOf("T3"), TimeOf("T1"))));

    // A sequence is no order map: nothing changes.
    std::string other = "T1";
    EXPECT_FALSE(qx::filemanager::GetOrderMapColumns(&db, other, columns));
    EXPECT_EQ(other, "T1");
}

TEST_F(JobColumnsTest, ASequenceCountsEveryElementAndSumsThoseWithATemplate)
{
    auto* sequence = new CSequentialOrder(&db);
    sequence->InsertOrder(1, "T1");
    sequence->InsertOrder(1, "missing");
    sequence->InsertOrder(1, "T2");
    ASSERT_TRUE(db.InsertEntry(sequence, "Order", "S"));

    std::string name = "S";
    JobColumns columns;
    ASSERT_TRUE(qx::filemanager::GetSequenceColumns(&db, name, columns));
    // Unlike in a map, the missing element is counted here, giving (3), but it adds nothing to the
    // two sums.
    EXPECT_EQ(name, "S\t(3) ");
    EXPECT_EQ(columns.vectors, SumOfVectors("T1", "T2"));
    EXPECT_EQ(columns.time, qx::filemanager::FormatMarkingTime(TimeOf("T1") + TimeOf("T2")));

    // This test inserts no entry "M", so the call returns false and the name gets no count.
    std::string map = "M";
    EXPECT_FALSE(qx::filemanager::GetSequenceColumns(&db, map, columns));
    EXPECT_EQ(map, "M");
}

TEST(JobColumnsTime, MicrosecondsShowAsADurationOfMilliseconds)
{
    // Parts of a unit are cut off, not rounded: 999 microseconds show as "0 ms", and 90 seconds
    // show as "01 min" without the remaining 30 seconds.
    const std::pair<std::int64_t, const char*> rows[] = {
        {0, "0 ms"}, {999, "0 ms"}, {250000, "250 ms"}, {1500000, "1.50 s"}, {90000000, "01 min"},
    };
    for (const auto& [micro, text] : rows)
        EXPECT_EQ(qx::filemanager::FormatMarkingTime(micro), text) << micro;
}

}  // namespace

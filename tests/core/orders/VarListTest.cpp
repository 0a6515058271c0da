/*
 * Checks that the values of the jobs' variable fields survive a trip through a byte block
 * (CVarList) or through the text entry Config/Dynamics in the database (CWinVarList). The fixture
 * builds jobs from template texts. A typical test measures and stores the block, changes values,
 * rebuilds the jobs so that the fields fall back to their template values, and restores. The
 * rebuild is what makes a restored value provable. A block must be measured after the jobs exist,
 * because its size follows from their fields, and it must stay allocated while fields may still
 * write into it.
 */
#include "core/graphics/fields/CPrompt.h"
#include "core/orders/CVarList.h"
#include "core/orders/CWinVarList.h"
#include "core/persist/CDbMap.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/orders/COrder.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CDeadLockFreeMutex.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"
#include "tests/core/orders/OrderPrepTestKit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// With the tag V3: in front, these 21 characters make the 24 bytes of a block without jobs.
const std::string kEnd = "END_OF_VARIABLE_BLOCK";

// Jobs made from template texts, and blocks in their own allocations.
class VarListTest : public qx::test::OrderPrepFixture {
protected:
    COrder* Job(const char* name, const std::string& text)
    {
        const std::string templateName = std::string("T_") + name;
        AddTemplate(templateName.c_str(), text);
        return AddOrder(name, templateName.c_str());
    }
    void Attach(int size)
    {
        // Each block is a zeroed allocation of exactly the size asked for, so an access past its
        // end leaves the allocation, where a memory checker can notice it.
        blocks.push_back(std::make_unique<char[]>(static_cast<std::size_t>(size)));
        list.SetBlock(blocks.back().get(), size);
    }
    std::string Block() const
    {
        char* start = nullptr;
        int size = 0;
        list.GetBlock(start, size);
        return std::string(start, static_cast<std::size_t>(size));
    }
    // Stores into an exact block and returns its bytes up to the end marker.
    std::string StoreExact()
    {
        const int size = list.ComputeBlockSize();
        Attach(size);
        EXPECT_TRUE(list.Store());
        return Block();
    }
    // Restores from a copy of `bytes` in its own allocation of exactly that size.
    bool RestoreFrom(const std::string& bytes, std::string* output = nullptr)
    {
        blocks.push_back(std::make_unique<char[]>(bytes.size()));
        std::memcpy(blocks.back().get(), bytes.data(), bytes.size());
        // The list stays attached to this copy afterwards, so later writes of the list go there
        // and not into the block that the bytes came from.
        list.SetBlock(blocks.back().get(), static_cast<int>(bytes.size()));
        ::testing::internal::CaptureStdout();
        const bool ok = list.Restore();
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (output)
            *output = out;
        return ok;
    }
    static PDynamic* Field(COrder& job, const char* name)
    {
        if (auto* fields = job.GetDynamicList())
            for (auto& f : *fields)
                if (f && f->GetName() && std::strcmp(f->GetName(), name) == 0)
                    return f.get();
        return nullptr;
    }
    static std::string Value(COrder& job, const char* name)
    {
        PDynamic* f = Field(job, name);
        return f && f->GetValue() ? f->GetValue() : "<none>";
    }
    // Prepares again from the template: the fields start from their template values.
    static void Rebuild(COrder& job)
    {
        job.AllowRebuild(true);
        EXPECT_EQ(job.Assign(true, false, 0, true), POrder::kPrepared);
    }
    void SetUp() override
    {
        OrderPrepFixture::SetUp();
        list.SetDatabase(&db);
        // Switched off so that a test decides when the whole block is written. SetVariable still
        // updates the field's own slot in an attached block.
        list.SetAutoStore(false);
    }

    CVarList list;
    std::vector<std::unique_ptr<char[]>> blocks;  // alive as long as fields may hold slots in them
};

TEST_F(VarListTest, EmptyDatabaseBlock)
{
    EXPECT_EQ(list.ComputeBlockSize(), 24);
    Attach(26);
    EXPECT_TRUE(list.Store());
    // With two spare bytes, a zero follows the end marker and the last byte is a colon. A block of
    // the exact size ends with the marker itself, as the next test shows.
    EXPECT_EQ(Block(), std::string("V3:END_OF_VARIABLE_BLOCK\0:", 26));
    EXPECT_TRUE(list.Restore());

    CWinVarList win;
    win.SetDatabase(&db);
    EXPECT_TRUE(win.Store());
    auto* text = dynamic_cast<CTextString*>(db.GetEntry("Config", "Dynamics"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetView(), "V3:END_OF_VARIABLE_BLOCK");
    EXPECT_TRUE(win.Restore());
}

TEST_F(VarListTest, BlockLayoutPerJob)
{
    struct Case {
        const char* text;
        std::string block;
    };
    // A job is written as name, field count, then size and bytes of each slot. The Date without a
    // name is counted but has no slot; in the other, 1w3d is 10 days, in the fourth of six columns
    // four wide, 24 bytes. Prompt(5) takes 20 bytes, filled up with zeros.
    const Case cases[] = {
        {"Date(dd.mm.yyyy) Date(dd.mm.yyyy,\"d1\",offset=1w3d)",
         "V3:J:2:24:   0   0   0  10   0   0:" + kEnd},
        {"Prompt(5,\"abc\",\"n\")", "V3:J:1:20:" + std::string("abc") + std::string(17, '\0') + ":" + kEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        db.EraseEntry("Order", "J");
        db.EraseEntry("Template", "T_J");
        Job("J", c.text);
        const int size = list.ComputeBlockSize();
        EXPECT_EQ(size, static_cast<int>(c.block.size()));
        EXPECT_EQ(StoreExact(), c.block);
    }
}

TEST_F(VarListTest, WritesThroughAndRestoresAfterARebuild)
{
    COrder* job = Job("J", "Prompt(5,\"abc\",\"n\") Date(dd.mm.yyyy,\"d\",offset=2d) Prompt(5,\"q\",\"m\")");
    const std::string before = StoreExact();
    ASSERT_TRUE(list.SetVariable("J", "n", "xy"));
    const std::string after = Block();
    EXPECT_NE(before, after);
    // The prefix is 10 characters long, so this looks at the start of the first slot. The zero in
    // third place shows that the c of the old abc was cleared. No Store ran in between.
    EXPECT_EQ(after.substr(std::strlen("V3:J:3:20:"), 3), std::string("xy\0", 3)) << "the slot holds the new value";

    ASSERT_TRUE(list.SetVariable("J", "m", "zz"));
    const std::string stored = Block();
    Rebuild(*job);
    EXPECT_EQ(Value(*job, "n"), "abc");
    EXPECT_TRUE(RestoreFrom(stored));
    EXPECT_EQ(Value(*job, "n"), "xy");
    EXPECT_EQ(Value(*job, "m"), "zz");
    EXPECT_TRUE(Field(*job, "n")->IsStale()) << "a value read back counts as not entered";
}

TEST_F(VarListTest, RestoreFailures)
{
    COrder* a = Job("A", "Prompt(5,\"abc\",\"n\") Prompt(5,\"def\",\"m\")");
    COrder* b = Job("B", "Prompt(5,\"ghi\",\"k\")");
    ASSERT_TRUE(list.SetVariable("A", "n", "N1"));
    ASSERT_TRUE(list.SetVariable("A", "m", "M1"));
    ASSERT_TRUE(list.SetVariable("B", "k", "K1"));
    const std::string good = StoreExact();
    auto reset = [&] {
        Rebuild(*a);
        Rebuild(*b);
    };
    auto replaced = [&](std::string text, const std::string& from, const std::string& to) {
        // Works on its own copy of the text, so good stays unchanged for the next case. Without a
        // match, replace would throw for the position npos, after the check has named the text it
        // looked for.
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };

    // Another version: the message, nothing read.
    reset();
    std::string output;
    EXPECT_FALSE(RestoreFrom(replaced(good, "V3:", "V2:"), &output));
    EXPECT_EQ(output, "Incompatible version of variables in SRAM, all values are set to default\n");
    EXPECT_EQ(Value(*a, "n"), "abc");

    // A field count that differs: the job is left alone and reading stops.
    reset();
    EXPECT_FALSE(RestoreFrom(replaced(good, "A:2:", "A:3:")));
    EXPECT_EQ(Value(*a, "n"), "abc");
    EXPECT_EQ(Value(*b, "k"), "ghi");

    // A job that no longer exists: the jobs before it keep their values.
    reset();
    EXPECT_FALSE(RestoreFrom(replaced(good, "B:1:", "X:1:")));
    EXPECT_EQ(Value(*a, "n"), "N1");
    EXPECT_EQ(Value(*b, "k"), "ghi");

    // A field whose size changed: skipped, the next fields still read.
    reset();
    // Skips the 7 characters of A:2:20: and takes the 20 bytes of the first slot.
    const std::string slotN = good.substr(good.find("A:2:20:") + 7, 20);
    // The reader must step over the 8 bytes announced in the block, not the 20 of the field as it
    // is now; otherwise it would miss the start of the next slot.
    std::string resized = replaced(good, "A:2:20:" + slotN, "A:2:8:QQQQQQQQ");
    EXPECT_TRUE(RestoreFrom(resized));
    EXPECT_EQ(Value(*a, "n"), "abc");
    EXPECT_EQ(Value(*a, "m"), "M1");
    EXPECT_EQ(Value(*b, "k"), "K1");

    // Sizes that are not numbers, negative or past the end.
    for (const char* size : {"-5", "x", "999", ""}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(RestoreFrom(replaced(good, "A:2:20:" + slotN, std::string("A:2:") + size + ":")));
    }

    // Cut at every length: false, and nothing is read outside the block.
    for (std::size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(RestoreFrom(good.substr(0, n)));
    }
    // The uncut bytes are read, so the failures above come from the cuts alone.
    EXPECT_TRUE(RestoreFrom(good));
}

// A job's template is stored again with a changed text and the job is built from it anew;
// the block this list wrote then gives each value back only to the field that is the same
// variable. A counter the text defines otherwise starts at its start value. The job after
// it keeps its values also when the changed job has another number of fields.
TEST_F(VarListTest, AChangedTemplateKeepsOnlyTheCountersItStillDefines)
{
    const std::string counter = "Serial(\"0041\",\"0099\",1,1,zero,0,9,\"sn\")";
    struct Case {
        const char* change;
        std::string text;
        const char* name;  // of the counter in the new text
        const char* value;
    };
    // The counter was set to 0042 before the change. That value returns where the text still
    // defines the same variable, even with a prompt in front or another number of markings per
    // value. With another name, start, end, step or range the new text's own start value stands,
    // and a prompt of the same name keeps abcd.
    const Case cases[] = {
        {"unchanged", counter, "sn", "0042"},
        {"a prompt in front", "Prompt(2,\"XY\",\"px\") " + counter, "sn", "0042"},
        {"markings per value", "Serial(\"0041\",\"0099\",1,2,zero,0,9,\"sn\")", "sn", "0042"},
        {"start", "Serial(\"0031\",\"0099\",1,1,zero,0,9,\"sn\")", "sn", "0031"},
        {"name", "Serial(\"0041\",\"0099\",1,1,zero,0,9,\"sm\")", "sm", "0041"},
        {"step", "Serial(\"0041\",\"0099\",2,1,zero,0,9,\"sn\")", "sn", "0041"},
        {"end", "Serial(\"0041\",\"0089\",1,1,zero,0,9,\"sn\")", "sn", "0041"},
        {"range", "Serial(\"0041\",\"0088\",1,1,zero,0,8,\"sn\")", "sn", "0041"},
        {"a prompt of the counter's name", "Prompt(4,\"abcd\",\"sn\")", "sn", "abcd"},
    };
    COrder* job = Job("J", counter);
    COrder* later = Job("K", "Prompt(5,\"abc\",\"k\")");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case begins from the original counter again; otherwise the block would be written
        // from the text of the case before.
        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, counter.c_str(), static_cast<int>(counter.size())), "Template",
                                   "T_J", true));
        Rebuild(*job);
        StoreExact();
        ASSERT_TRUE(list.SetVariable("J", "sn", "0042"));
        ASSERT_TRUE(list.SetVariable("K", "k", "K1"));

        ASSERT_TRUE(db.InsertEntry(new CTemplate(&db, c.text.c_str(), static_cast<int>(c.text.size())), "Template",
                                   "T_J", true));
        Rebuild(*job);
        Rebuild(*later);
        // Reads the block that this list wrote itself. K gets its value also in the case where J
        // has gained a field, unlike the altered count in RestoreFailures, which stops the
        // reading.
        EXPECT_TRUE(list.Restore());
        EXPECT_EQ(Value(*job, c.name), c.value);
        EXPECT_EQ(Value(*later, "k"), "K1");
    }
}

TEST_F(VarListTest, StoreIntoATooSmallBlockWritesNothingPastIt)
{
    Job("A", "Prompt(5,\"abc\",\"n\") Date(dd.mm.yyyy,\"d\")");
    Job("B", "Serial(\"1\",\"9\",1,1,zero,1,9,\"s\")");
    const int size = list.ComputeBlockSize();
    ASSERT_GT(size, 24);
    // Fails for each size from 0 up to one byte short, then succeeds with the computed size, so
    // ComputeBlockSize gives exactly what Store needs.
    for (int n = 0; n < size; ++n) {
        SCOPED_TRACE(n);
        Attach(n);
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(list.Store());
        EXPECT_EQ(::testing::internal::GetCapturedStdout(),
                  "___________________Variables do not fit into SRAM__________________\n");
    }
    Attach(size);
    EXPECT_TRUE(list.Store());
}

TEST_F(VarListTest, SettingVariables)
{
    COrder* job = Job("J", "Prompt(5,\"abc\",\"n\") Prompt(5,\"def\",\"m\")");
    COrder* code = Job("K", "BC(EAN13,0.33,20,10,OFF,DOWN,ON,1.5) Prompt(12,\"400638133393\",\"ean\")");
    COrder* matrix = Job("M", "IDMATRIX(ECC200,ASCII,10,10,1) Prompt(40,\"12\",\"dm\")");
    Job("J2", "Prompt(5,\"x\",\"n\")");
    auto* sequence = new CSequentialOrder(&db);
    sequence->InsertOrder(1, "J");
    sequence->InsertOrder(1, "J2");
    ASSERT_TRUE(db.InsertEntry(sequence, "Order", "S"));

    struct Case {
        const char* job;
        const char* name;
        const char* value;
        bool accepted;
        COrder* check;
        const char* expected;
    };
    // The cases build on each other: a refused value must leave the one set before. Six characters
    // are too many for Prompt(5). 12AB and the 36 characters for dm would fit their prompts, yet
    // are refused in the jobs with a code. S is a sequence and passes the value on to both its
    // jobs.
    const Case cases[] = {
        {"J", "n", "abcde", true, job, "abcde"},
        {"J", "n", "abcdef", false, job, "abcde"},
        {"K", "ean", "12AB", false, code, "400638133393"},
        {"M", "dm", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", false, matrix, "12"},
        {"S", "n", "seq", true, job, "seq"},
        {"nope", "n", "v", false, job, "seq"},
        {"J", "unknown", "v", false, job, "seq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.job) + "/" + c.name + "=" + c.value);
        EXPECT_EQ(list.SetVariable(c.job, c.name, c.value), c.accepted);
        // For the unknown job and the unknown variable, n of J is read instead, to show that the
        // refused call changed nothing there.
        EXPECT_EQ(Value(*c.check, c.job[0] == 'S' || c.job[0] == 'n' || c.job[0] == 'J' ? "n" : c.name), c.expected);
    }
    EXPECT_EQ(Value(*dynamic_cast<COrder*>(db.GetEntry("Order", "J2")), "n"), "seq");

    EXPECT_TRUE(list.ResetToDefault("J", "n"));
    EXPECT_EQ(Value(*job, "n"), "abc");
    // Positions count from 1, so 3 is already behind the end for two fields.
    EXPECT_TRUE(list.SetVariableAt("J", 1, "one"));
    EXPECT_EQ(Value(*job, "n"), "one");
    EXPECT_TRUE(list.SetVariableAt("J", 2, "two"));
    EXPECT_EQ(Value(*job, "m"), "two");
    EXPECT_FALSE(list.SetVariableAt("J", 3, "x"));
    EXPECT_FALSE(list.SetVariableAt("J", 1, "toolong"));
    EXPECT_TRUE(list.SetVariableAll("n", "all"));
    EXPECT_EQ(Value(*job, "n"), "all");
}

TEST_F(VarListTest, AutoStoreAndChangedFlag)
{
    Job("J", "Prompt(5,\"abc\",\"n\")");
    list.SetAutoStore(true);
    StoreExact();
    EXPECT_FALSE(list.IsChanged());
    // Default -> value: the block is written again, whole.
    std::memset(blocks.back().get(), '#', 3);
    ASSERT_TRUE(list.SetVariable("J", "n", "xy"));
    // The automatic write does not clear the flag; only the explicit Store below does.
    EXPECT_TRUE(list.IsChanged());
    EXPECT_EQ(Block().substr(0, 3), "V3:");
    EXPECT_TRUE(list.Store());
    EXPECT_FALSE(list.IsChanged());
}

TEST_F(VarListTest, TextsAndLookUp)
{
    COrder* job = Job("J", "Prompt(5,\"abc\",\"n\")");
    Job("J2", "Prompt(5,\"x\",\"n\") Prompt(3,\"y\",\"o\")");
    auto* sequence = new CSequentialOrder(&db);
    sequence->InsertOrder(1, "J");
    sequence->InsertOrder(1, "J2");
    ASSERT_TRUE(db.InsertEntry(sequence, "Order", "S"));

    EXPECT_EQ(list.GetLineList("J").value_or("<none>"), "P:n:abc\n");
    // Slot size, value, type. The raw form below leaves the type out, and its 12 bytes belong to
    // Prompt(3), four for each character as with the 20 here.
    EXPECT_EQ(list.GetVariableText("J", "n").value_or("<none>"), "20:abc:P:");
    EXPECT_EQ(list.GetVariableRaw("S", "o").value_or("<none>"), "12:y:");
    EXPECT_EQ(list.GetVariableAt("J", 1).value_or("<none>"), "20:abc:P:");
    EXPECT_EQ(list.GetListText("J").value_or("<none>"), "VList:1:1:n5:abc  P:");
    // S has three variables but only two names, so n appears once, with the value from J.
    // GetValuesW and CountVariables below do take all three.
    EXPECT_EQ(list.GetNameListText("S").value_or("<none>"), "VNameList:2:1:n5:abc  P:1:o3:y  P:");
    EXPECT_FALSE(list.GetListText("nope"));
    EXPECT_FALSE(list.GetVariableText("J", "zz"));
    EXPECT_EQ(list.GetValuesW("S"), u"abc,x,y,");
    EXPECT_EQ(list.CountVariables("S"), 3);
    EXPECT_EQ(list.CountVariables("nope"), 0);

    // A list above 2000 bytes is complete.
    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "Prompt(60,\"v\",\"name" + std::to_string(i) + "\") ";
    Job("Big", many);
    const std::string big = list.GetListText("Big").value_or("");
    EXPECT_GT(big.size(), 2000u);
    EXPECT_EQ(big.substr(0, 9), "VList:40:");
    // Name length 6, name39, then the width 60 and the value: the last of the 40 entries is there
    // in full.
    EXPECT_NE(big.find("6:name3960:v"), std::string::npos);

    // Look-up by UUID hands over the job's lock.
    PDynamic* field = Field(*job, "n");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetUuid(), nullptr);
    {
        CVarList::FieldLock found = list.FindFieldByUuid(field->GetUuid());
        ASSERT_TRUE(found);
        EXPECT_EQ(found.GetField(), field);
        EXPECT_EQ(found.GetJob(), job);
        std::atomic<bool> locked{false};
        std::thread other([&] {
            job->Lock();
            locked = true;
            job->Unlock();
        });
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(locked) << "the job stays locked while the guard lives";
        // Must come before join: the other thread waits in Lock for this job, so joining first
        // would never return.
        found.Release();
        other.join();
        EXPECT_TRUE(locked);
    }
    CVarList::FieldLock none = list.FindFieldByUuid("a00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(none);
    std::atomic<bool> free{false};
    // The lock is tried from another thread, and that same thread gives it back if it got it.
    std::thread other([&] {
        free = job->GetOrderLock().TryLock();
        if (free)
            job->Unlock();
    });
    other.join();
    EXPECT_TRUE(free) << "no job stays locked";
}

TEST_F(VarListTest, WinVarListKeepsTheDatabaseStamp)
{
    COrder* job = Job("J", "Prompt(5,\"abc\",\"n\")");
    CWinVarList win;
    win.SetDatabase(&db);
    ASSERT_TRUE(win.SetVariable("J", "n", "xy"));
    struct tm before {};
    db.GetTimeStamp(before);
    ASSERT_TRUE(win.Store());
    struct tm after {};
    db.GetTimeStamp(after);
    EXPECT_EQ(std::mktime(&before), std::mktime(&after));
    auto* text = dynamic_cast<CTextString*>(db.GetEntry("Config", "Dynamics"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetView().substr(0, 10), "V3:J:1:20:");
    EXPECT_EQ(text->GetView().substr(text->GetView().size() - kEnd.size()), kEnd);

    Rebuild(*job);
    CWinVarList fresh;
    fresh.SetDatabase(&db);
    EXPECT_TRUE(fresh.Restore());
    EXPECT_EQ(Value(*job, "n"), "xy");

    // A second list replaces the text; the first reads the one there now.
    ASSERT_TRUE(fresh.SetVariable("J", "n", "zz"));
    ASSERT_TRUE(fresh.Store());
    Rebuild(*job);
    EXPECT_TRUE(win.Restore());
    EXPECT_EQ(Value(*job, "n"), "zz");
}

TEST_F(VarListTest, WinVarListStoreKeepsTheStampOfEveryEntry)
{
    // Each entry's own stamp is what the database control reports as its
    // modification time: storing the variables must leave them all alone.
    COrder* job = Job("J", "Prompt(5,\"abc\",\"n\")");
    // Years count from 1900 and months from 0, so this is March 2020. Only the day differs, which
    // makes it the mark that tells the entries apart.
    auto stampOf = [](int day) {
        struct tm t {};
        t.tm_year = 120;
        t.tm_mon = 2;
        t.tm_mday = day;
        t.tm_hour = 10;
        return t;
    };
    CWinVarList win;
    win.SetDatabase(&db);
    ASSERT_TRUE(win.SetVariable("J", "n", "xy"));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new Dynamics entry" : "replaced Dynamics entry");
        // Comes first, because it stamps everything with day 1 and would wipe out the marks 2, 3
        // and 4 set after it.
        db.SetTimeStampAll(stampOf(1));
        job->SetTimeStamp(stampOf(2));
        db.GetCategory("Order")->SetTimeStamp(stampOf(3));
        if (PPersistent* old = db.GetEntry("Config", "Dynamics"))
            old->SetTimeStamp(stampOf(4));
        ASSERT_TRUE(win.Store());
        struct tm root {};
        ASSERT_TRUE(db.GetTimeStamp(root));
        EXPECT_EQ(root.tm_mday, 1);
        EXPECT_EQ(job->GetTimeStamp().tm_mday, 2);
        EXPECT_EQ(db.GetCategory("Order")->GetTimeStamp().tm_mday, 3);
        EXPECT_EQ(db.GetCategory("Config")->GetTimeStamp().tm_mday, 1);
        ASSERT_NE(db.GetEntry("Config", "Dynamics"), nullptr);
        // A new entry ends up with day 1, like the root and its category; a replaced one keeps the
        // day 4 of its predecessor.
        EXPECT_EQ(db.GetEntry("Config", "Dynamics")->GetTimeStamp().tm_mday, round == 0 ? 1 : 4);
    }
}

}  // namespace

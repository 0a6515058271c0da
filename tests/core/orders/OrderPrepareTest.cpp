/*
 * Builds orders from named templates, parameter sets and configurations, prepares them into jobs
 * and checks the outcome. A typical test puts entries into the fixture's database, calls Assign,
 * and then reads the records, the dynamic fields or the LastError attribute. Later tests change,
 * replace or remove an entry that a prepared order watches and expect the order to follow without
 * a further Assign. Two tests do this across threads, where the order's lock keeps a job from
 * being rebuilt while it is being read. Field and record pointers are borrowed from the order, so
 * they have to be fetched again after a rebuild.
 */
#include "tests/core/orders/OrderPrepTestKit.h"
#include "tests/support/CallLogDC.h"

#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/Database.h"

#include <atomic>
#include <functional>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using qx::test::CCallLogDC;
using OrderPrepareTest = qx::test::OrderPrepFixture;

// Expected texts come from the catalogue itself, so the tests do not repeat any wording. A missing
// catalogue or an unknown code gives a placeholder that names the code, which makes the comparison
// fail with a readable difference.
std::string Message(int code, const char* data)
{
    const auto* catalogue =
        dynamic_cast<const CSysMessage*>(Database::GetDefault().GetEntry("Message", "Error"));
    std::optional<std::string> text = catalogue ? catalogue->Format("COrder", code, data) : std::nullopt;
    return text ? *text : std::string("<no text for ") + std::to_string(code) + ">";
}

// The pointers belong to the order. A forced Assign builds new fields, so call this again
// afterwards instead of keeping the old vector. An order without a list gives an empty vector.
std::vector<PDynamic*> Fields(COrder& order)
{
    std::vector<PDynamic*> out;
    if (auto* list = order.GetDynamicList())
        for (auto& field : *list)
            out.push_back(field.get());
    return out;
}

// One row per missing piece: everything but the named part is usable, so the code tells which
// check stopped the preparation. A null data means that the message is formatted without a name.
struct FailureCase {
    const char* label;
    const char* templ;
    const char* text;
    const char* set;
    const char* config;
    int code;
    const char* data;
};

TEST_F(OrderPrepareTest, EachMissingPieceFailsWithItsMessage)
{
    const std::vector<FailureCase> cases = {
        {"no template", "Nope", "LINE(0,0:1,0)", "PS", "C", 37377, "Nope"},
        {"broken text", "T", "XYZ(1)", "PS", "C", 37378, nullptr},
        {"no set", "T", "LINE(0,0:1,0)", "Nope", "C", 37379, "Nope"},
        {"no configuration", "T", "LINE(0,0:1,0)", "PS", "Nope", 37380, "Nope"},
        {"set too short", "T", "PARAMETER(3) LINE(0,0:1,0)", "PS", "C", 37381, nullptr},
    };
    int n = 0;
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The number keeps the rows apart in the shared database: the second row uses template T1
        // and order O1. orderName raises n only after templateName has read it, so both carry the
        // same number.
        const std::string templateName = std::string(c.templ) + std::to_string(n);
        const std::string orderName = "O" + std::to_string(n++);
        // In the 37377 row no template is added and the order asks for plain "Nope", because the
        // expected message quotes exactly that name.
        const std::string usedName = c.code == 37377 ? c.templ : templateName;
        if (c.code != 37377)
            AddTemplate(templateName.c_str(), c.text);
        COrder* order = AddOrder(orderName.c_str(), usedName.c_str(), c.set, c.config);
        // The first two arguments are force and keepValues; a result of 0 means that the
        // preparation failed.
        EXPECT_EQ(order->Assign(false, false, 0, true), 0);
        EXPECT_FALSE(order->IsPrepared());
        EXPECT_EQ(Attribute(*order, "LastError"), Message(c.code, c.data));
        // Two empty texts would pass the comparison above, so the message must also have content.
        EXPECT_NE(Attribute(*order, "LastError"), "");
    }
}

TEST_F(OrderPrepareTest, EmptySetNameAndOrderNamesPrepareWithoutATemplate)
{
    // No set name and no list of sets: prepared at once, the template is not looked at.
    COrder* bare = AddOrder("Bare", "Nope", "");
    EXPECT_EQ(bare->Assign(false, false, 0, true), 1);
    EXPECT_TRUE(bare->IsPrepared());
    EXPECT_EQ(Attribute(*bare, "LastError"), "");

    // A template name that names an order (a job list, a sequence).
    COrder* list = AddOrder("Outer", "Bare");
    // The result 1 does not promise a job here: the order stays unprepared and has no path list,
    // so callers must ask IsPrepared() before they use one.
    EXPECT_EQ(list->Assign(false, false, 0, true), 1);
    EXPECT_FALSE(list->IsPrepared());
    EXPECT_EQ(list->GetPathList(), nullptr);
}

TEST_F(OrderPrepareTest, SecondAssignWithoutForceKeepsTheJobAndForceWithKeepValuesRestoresFields)
{
    AddTemplate("T", "Prompt(5,\"abc\",\"p\") Serial(\"1\",\"9\",1,2,zero,0,9,\"s\") LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    // The records are compared as pointers, not by content, so equality after the second Assign
    // shows that the existing job was left alone.
    const std::vector<PPath*> first = Records(*order);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(order->Assign(false, false, 0, true), 1);
    EXPECT_EQ(Records(*order), first);

    // Fields stand in the order of the template text: index 0 is the prompt, index 1 the serial.
    std::vector<PDynamic*> fields = Fields(*order);
    ASSERT_EQ(fields.size(), 2u);
    fields[0]->SetValue("xyz");
    fields[1]->SetValue("7");
    fields[1]->SetRepeat(3);
    EXPECT_EQ(order->Assign(true, true, 0, true), 1) << Attribute(*order, "LastError");
    // The forced Assign has replaced the fields, so the pointers used for setting the values must
    // not be read any more.
    fields = Fields(*order);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_STREQ(fields[0]->GetValue(), "xyz");
    EXPECT_STREQ(fields[1]->GetValue(), "7");
    EXPECT_EQ(fields[1]->GetRepeat(), 3);

    // Without keepValues the rebuilt fields start from the template.
    EXPECT_EQ(order->Assign(true, false, 0, true), 1);
    fields = Fields(*order);
    EXPECT_STREQ(fields[0]->GetValue(), "abc");
}

// The result is what the second, forced Assign returns once the prompts have gone stale.
struct PromptCase {
    const char* label;
    const char* prompts;
    int result;
};

TEST_F(OrderPrepareTest, StaleOncePromptsDecideTheResultWithKeepValues)
{
    const std::vector<PromptCase> cases = {
        {"once error", "Prompt(3,\"x\",\"e\",2)", 1028},
        {"error then warning", "Prompt(3,\"x\",\"e\",2) Prompt(3,\"y\",\"w\",1)", 1041},
        {"warning alone", "Prompt(3,\"y\",\"w\",1)", 1},
    };
    int n = 0;
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "T" + std::to_string(n);
        AddTemplate(name.c_str(), std::string(c.prompts) + " LINE(0,0:1,0)");
        COrder* order = AddOrder(("O" + std::to_string(n++)).c_str(), name.c_str());
        ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
        order->MarkingDone(true);  // no new value since: stale
        // Stale prompts change only the return value, not the preparation. One prompt with a last
        // argument of 2 gives 1028, a second one with 1 after it turns that into 1041, and one
        // with 1 alone still gives 1. Code that tests for 1 must therefore not take other values
        // to mean that there is no job.
        EXPECT_EQ(order->Assign(true, true, 0, true), c.result);
        EXPECT_TRUE(order->IsPrepared());
    }
}

TEST_F(OrderPrepareTest, SeveralSetsCombineInListOrder)
{
    CParameterSet* a = AddParameterSet("A", 2);
    CParameterSet* b = AddParameterSet("B", 3);
    AddTemplate("T", "PARAMETER(3) LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T", "A");
    // The order still names set A, but in this mode the list of added sets decides what the job
    // uses.
    order->SetMultiParameterSetMode(true);
    ASSERT_TRUE(order->AddParameterSet(a, 1, true));
    ASSERT_TRUE(order->AddParameterSet(b, 2, true));
    // A null set and the number 1025 are both refused, and the refusals leave the two sets already
    // in the list untouched: the count below is still 5.
    EXPECT_FALSE(order->AddParameterSet(nullptr, 3, true));
    EXPECT_FALSE(order->AddParameterSet(a, 1025, true));
    // The template asks for level 3 and A has only 2, so success shows that the list was used and
    // not the named set alone.
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    CParameterSet* combined = order->GetParameterSet();
    ASSERT_NE(combined, nullptr);
    EXPECT_NE(combined, a);
    ASSERT_EQ(combined->GetCount(), 5);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        // Levels count from 1 and B follows A: combined level 4 belongs to B's level 4 - 2 = 2.
        const PParameter* source = i <= 2 ? a->GetParameter(i) : b->GetParameter(i - 2);
        ASSERT_NE(combined->GetParameter(i), nullptr);
        EXPECT_NE(combined->GetParameter(i), source);  // a copy
        // GetIndex() counts from 0 and is renumbered for the combined set, so level 4 has index 3
        // although it came from B.
        EXPECT_EQ(combined->GetParameter(i)->GetIndex(), i - 1);
    }

    // An empty set name keeps the mode; a name leaves it and prepares with that set.
    ASSERT_TRUE(order->SetAttribute("Parameter", ""));
    EXPECT_TRUE(order->IsMultiParameterSetMode());
    ASSERT_TRUE(order->SetAttribute("Parameter", "B"));
    EXPECT_FALSE(order->IsMultiParameterSetMode());
    EXPECT_TRUE(order->IsPrepared());
    // A single named set is used directly, so the pointer is B itself and not a copy as in the
    // combined set.
    EXPECT_EQ(order->GetParameterSet(), b);
}

TEST_F(OrderPrepareTest, ASetRemovedFromTheListFailsTheNextPreparation)
{
    CParameterSet* a = AddParameterSet("A", 2);
    CParameterSet* b = AddParameterSet("B", 3);
    AddTemplate("T", "LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T", "A");
    order->SetMultiParameterSetMode(true);
    ASSERT_TRUE(order->AddParameterSet(a, 1, true));
    ASSERT_TRUE(order->AddParameterSet(b, 2, true));
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    b->Detach(order);  // its observers are told before a set goes
    // This position counts from 0, so 1 means B, which was added with the number 2.
    EXPECT_EQ(order->GetParameterSetAt(1), nullptr);
    EXPECT_EQ(db.EraseEntry("PSet", "B"), 1);
    // The preparation has to fail here; going on with A alone would mark with fewer levels than
    // the order was given.
    EXPECT_EQ(order->Assign(true, false, 0, true), 0);
}

TEST_F(OrderPrepareTest, ChangesOfWatchedObjectsPrepareAgain)
{
    CTemplate* t = AddTemplate("T", "PARAMETER(2) LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    ASSERT_EQ(Records(*order).size(), 1u);

    const std::string text = "PARAMETER(2) LINE(0,0:1,0) LINE(0,0:2,0)";
    // No Assign follows: the template tells the order about its new text, and the job has already
    // been rebuilt when this call returns.
    ASSERT_EQ(t->SetTemplateString(text.c_str(), static_cast<int>(text.size())), 1);
    EXPECT_TRUE(order->IsPrepared());
    EXPECT_EQ(Records(*order).size(), 2u);

    // The set loses the level the template uses: the new preparation fails.
    auto* set = dynamic_cast<CParameterSet*>(db.GetEntry("PSet", "PS"));
    ASSERT_TRUE(set->SetAttribute("MaxUsedIndex", "1"));
    // Notify() is what carries the changed set to the order. The template uses level 2 and the set
    // now ends at 1, hence the message for a set that is too short.
    set->Notify();
    EXPECT_FALSE(order->IsPrepared());
    EXPECT_EQ(Attribute(*order, "LastError"), Message(37381, nullptr));
}

TEST_F(OrderPrepareTest, DrawingWhileAnotherThreadChangesTheTemplate)
{
    CTemplate* t = AddTemplate("T", "LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    std::atomic<bool> done{false};
    // The lambda holds references to order and done, so the thread must be joined before the test
    // returns. Each pass draws into its own device context, which keeps the recorded calls out of
    // the other thread.
    std::thread drawer([&] {
        while (!done.load()) {
            CCallLogDC dc;
            order->Draw(&dc);
        }
    });
    for (int i = 0; i < 200; ++i) {
        // The end point cycles through 2, 3 and 4, so each new text differs from the one before
        // and the two-line shape stays the same.
        const std::string text = "LINE(0,0:1,0) LINE(0,0:" + std::to_string(2 + i % 3) + ",0)";
        t->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
    }
    // The flag has to be set before join(), since the drawer leaves its loop only when it sees it.
    done = true;
    drawer.join();
    // The last change reached the order, whichever thread applied it.
    CCallLogDC dc;
    EXPECT_TRUE(order->Draw(&dc));
    EXPECT_TRUE(order->IsPrepared());
    EXPECT_EQ(dc.CallsNamed("LineTo").size(), 2u);
    // The last pass has i = 199, and 199 % 3 = 1 gives an end point of 3, drawn as 30000 because
    // one template unit is 10000 here.
    EXPECT_EQ(dc.CallsNamed("LineTo").back().text, "LineTo " + std::to_string((2 + 199 % 3) * 10000) + " 0");
}

TEST_F(OrderPrepareTest, AChangeWaitsForAReaderAndIsAppliedOnTheChangingThread)
{
    CTemplate* t = AddTemplate("T", "LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    order->Lock();  // as the variable list does while it changes values
    std::atomic<bool> changed{false};
    std::thread changer([&] {
        const std::string text = "LINE(0,0:1,0) LINE(0,0:2,0)";
        t->SetTemplateString(text.c_str(), static_cast<int>(text.size()));
        changed = true;
    });
    // The pause lets the changer reach the order's lock. A thread that starts late leaves the flag
    // false too, so slow scheduling cannot make the next check fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // These checks must not end the test early: a return here would leave the order locked and
    // destroy a thread that is still joinable, which terminates the program.
    EXPECT_FALSE(changed.load());  // the job is not rebuilt under a reader
    EXPECT_EQ(Records(*order).size(), 1u);
    // Unlock before join(), because the changer cannot finish while this thread holds the order.
    order->Unlock();
    changer.join();
    EXPECT_TRUE(order->IsPrepared());
    EXPECT_EQ(Records(*order).size(), 2u);
}

TEST_F(OrderPrepareTest, MarkingDoneAdvancesSerialsAndStopsAtTheirEnd)
{
    AddTemplate("T", "Serial(\"1\",\"3\",1,1,zero,0,9,\"s\",ON) Serial(\"10\",\"99\",1,1,zero,0,9,\"t\") "
                     "Prompt(4,\"ab\",\"p\") LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
    std::vector<PDynamic*> fields = Fields(*order);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_STREQ(fields[0]->GetValue(), "1");
    order->MarkingDone(true);
    EXPECT_STREQ(fields[0]->GetValue(), "2");
    EXPECT_EQ(order->GetJobCounter()->GetValue(), 1.0);
    EXPECT_EQ(Attribute(*order, "StopMarking"), "false");
    order->MarkingDone(true);
    order->MarkingDone(true);
    // The first serial runs from 1 to 3, so three markings use up 1, 2 and 3 and the third one
    // raises the stop.
    EXPECT_EQ(Attribute(*order, "StopMarking"), "true");
    order->SetStopFlags(0);
    EXPECT_EQ(Attribute(*order, "StopMarking"), "false");

    // The values go to the serial fields in template order, and other fields are skipped: "2" and
    // "42" reach fields 0 and 1.
    order->ApplySerialValues({"2", "42"});
    EXPECT_STREQ(fields[0]->GetValue(), "2");
    EXPECT_STREQ(fields[1]->GetValue(), "42");
    EXPECT_STREQ(fields[2]->GetValue(), "ab");  // prompts are not serials
}

TEST_F(OrderPrepareTest, PromptResultsAreCopiesThatOutliveTheOrder)
{
    AddTemplate("T", "Prompt(3,\"x\",\"e\",2) LINE(0,0:1,0)");
    COrder* order = AddOrder("O", "T");
    EXPECT_EQ(order->GetPromptResults(), nullptr);
    ASSERT_EQ(order->Assign(false, false, 0, true), 1);
    order->MarkingDone(true);
    // The only prompt has had no new value since the marking, so the check fails and leaves one
    // result to fetch.
    EXPECT_FALSE(order->CheckDynamics(1));
    std::unique_ptr<std::vector<CPromptCheckResult>> results = order->GetPromptResults();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->size(), 1u);
    // The order is erased before the result is read, so a result that pointed into the order would
    // be dangling at the next line.
    EXPECT_EQ(db.EraseEntry("Order", "O"), 1);
    EXPECT_EQ(results->front().GetState(), CPromptCheckResult::kError);
}

}  // namespace

// An entry a prepared job watches is replaced under its name (a font, template, set or
// configuration sent again): the job is prepared anew with the new entry before the old
// one goes, so nothing of the job points at a deleted object.
TEST_F(OrderPrepareTest, ReplacingAWatchedEntryPreparesTheJobWithTheNewOne)
{
    // replace puts a new entry in under the name already in use and returns it; uses tells whether
    // the job now works with that entry.
    struct Case {
        const char* label;
        std::function<PPersistent*()> replace;  // the new entry
        std::function<bool(COrder&, PPersistent*)> uses;
    };
    // The longer text keeps exactly one prompt, because the common checks below expect one field
    // for every row.
    const std::string wider = "Prompt(4,\"ab\",\"p\") LINE(0,0:1,0) LINE(0,0:2,0)";
    const Case cases[] = {
        {"font", [&] { return qx::test::AddSlashFont(db); },
         [](COrder& order, PPersistent* font) {
             const std::vector<PDynamic*> fields = Fields(order);
             return !fields.empty() && fields[0]->GetFont() == font;
         }},
        {"template",
         [&] {
             auto* t = new CTemplate(&db, wider.c_str(), static_cast<int>(wider.size()));
             EXPECT_TRUE(db.InsertEntry(t, "Template", "T"));
             return t;
         },
         [&](COrder& order, PPersistent*) {
             // A second order prepared from scratch on the new text gives the record count that
             // the updated job has to match.
             COrder* fresh = AddOrder("Fresh", "T");
             return fresh->Assign(false, false, 0, true) == 1 && Records(order).size() == Records(*fresh).size() &&
                    Records(order).size() > 2u;
         }},
        {"set", [&] { return AddParameterSet("PS", 2); },
         [](COrder& order, PPersistent* set) { return order.GetParameterSet() == set; }},
        {"configuration", [&] { return AddConfig("C", 0, 0.0f); },
         [](COrder& order, PPersistent* conf) { return order.GetProductConf() == conf; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The original text is put back on every pass, so the longer template of one row does not
        // reach the next.
        AddTemplate("T", "Prompt(4,\"ab\",\"p\") LINE(0,0:1,0)");
        COrder* order = AddOrder("O", "T");
        ASSERT_EQ(order->Assign(false, false, 0, true), 1) << Attribute(*order, "LastError");
        ASSERT_EQ(Fields(*order).size(), 1u);
        ASSERT_EQ(Fields(*order)[0]->GetFont(), db.GetEntry("Font", "STAND-1L"));

        PPersistent* next = c.replace();
        ASSERT_NE(next, nullptr);
        // Nothing is assigned between the replacement and this check, so the job must have been
        // prepared by the replacement itself.
        EXPECT_TRUE(order->IsPrepared()) << Attribute(*order, "LastError");
        EXPECT_TRUE(c.uses(*order, next));
        const std::vector<PDynamic*> fields = Fields(*order);
        ASSERT_EQ(fields.size(), 1u);
        EXPECT_EQ(fields[0]->GetFont(), db.GetEntry("Font", "STAND-1L"));
        // Laying out the field and drawing the job use the font and the records, so a pointer left
        // on the replaced entry would be followed here.
        EXPECT_TRUE(fields[0]->Relayout());
        CCallLogDC dc;
        EXPECT_TRUE(order->Draw(&dc));
        // The next preparation of the job finds nothing stale.
        EXPECT_EQ(order->Assign(true, true, 0, true), 1);
    }
}

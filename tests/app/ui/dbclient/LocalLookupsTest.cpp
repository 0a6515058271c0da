/*
 * Checks the questions the client answers from the local database: the kind of an order, the order
 * behind the actual job, the edit lock of its template, and fonts, logos and texts by name. The
 * fixture binds the local database, its helpers put entries straight into it, and the tests then
 * ask the client, often after choosing an actual job by name. Entries of an unexpected class are
 * put in on purpose, since a name that exists is not enough for most lookups. Several tests end by
 * taking the database away to see the fallback answer.
 */
#include "app/ui/dbclient/CDatabaseClient.h"

#include <gtest/gtest.h>

#include "core/graphics/fonts/CCFont.h"
#include "core/orders/COrder.h"
#include "core/orders/COrderMap.h"
#include "core/orders/CSequentialOrder.h"
#include "core/persist/CTextString.h"
#include "core/templatetext/CTemplate.h"
#include "tests/app/ui/dbclient/DbClientTestKit.h"
#include "tests/support/TestFonts.h"

namespace qx::test {
namespace {

class LocalLookupsTest : public ClientFixture {
protected:
    void SetUp() override
    {
        ClientFixture::SetUp();
        // A test may set this to null without restoring it, because gtest builds a new fixture for
        // each test.
        Client().SetDatabase(&local);
    }
    // Reports a failed insertion with EXPECT, since ASSERT cannot be used in a function that
    // returns a value; the caller gets the pointer either way.
    template <class T>
    T* Put(const char* category, const char* name)
    {
        auto* object = new T(&local);
        EXPECT_TRUE(local.InsertEntry(object, category, name));
        return object;
    }
    COrderMap* Map(const char* name, std::initializer_list<std::pair<int, const char*>> jobs)
    {
        auto* map = Put<COrderMap>("Order", name);
        for (const auto& [index, job] : jobs)
            EXPECT_TRUE(map->SetJobName(index, job));
        return map;
    }
    // The mode decides the kind the client reports: 6 for mode 0 and 8 for mode 1.
    CSequentialOrder* Sequence(const char* name, int mode, std::initializer_list<const char*> jobs)
    {
        auto* sequence = Put<CSequentialOrder>("Order", name);
        sequence->SetMode(mode);
        for (const char* job : jobs)
            sequence->InsertOrder(1, job);
        return sequence;
    }
};

TEST_F(LocalLookupsTest, OrderKinds)
{
    Map("map", {});
    Sequence("single", 0, {"A"});
    Sequence("whole", 1, {"A"});
    Put<COrder>("Order", "A");
    Put<CTextString>("Order", "text");
    // A text entry under "Order" counts as 1, just like a plain order; 0 is kept for names without
    // an entry.
    const std::pair<const char*, int> rows[] = {{"map", 7}, {"single", 6}, {"whole", 8}, {"A", 1},
                                                {"text", 1}, {"missing", 0}, {"", 0}};
    for (const auto& [job, kind] : rows) {
        SCOPED_TRACE(job);
        EXPECT_EQ(Client().GetOrderKind(job), kind);
    }
    Client().SetDatabase(nullptr);
    EXPECT_EQ(Client().GetOrderKind("A"), 0) << "no local database";
}

TEST_F(LocalLookupsTest, TheActualOrderOfEachKind)
{
    COrder* a = Put<COrder>("Order", "A");
    Put<COrder>("Order", "B");
    COrder* plain = Put<COrder>("Order", "plain");
    // The map's first used index decides, so at5 leads to A and not to B at 9. Index 256 can be
    // set but is not found by the lookup, and a name without an entry, as in dangling, gives null.
    Map("at5", {{5, "A"}, {9, "B"}});
    Map("at256", {{256, "A"}});
    Map("dangling", {{3, "gone"}});
    Sequence("seq", 0, {"A", "B"});
    Sequence("empty", 0, {});
    const std::pair<const char*, POrder*> rows[] = {{"at5", a},     {"at256", nullptr}, {"dangling", nullptr},
                                                    {"seq", a},     {"empty", nullptr}, {"plain", plain},
                                                    {"nope", nullptr}};
    for (const auto& [job, order] : rows) {
        SCOPED_TRACE(job);
        Client().SetActualJobName(job);
        EXPECT_EQ(Client().GetActualOrder(), order);
    }
    Client().SetActualJobName("plain");
    Client().SetDatabase(nullptr);
    EXPECT_EQ(Client().GetActualOrder(), nullptr);
}

TEST_F(LocalLookupsTest, TheActualJobCombinesParameterSetsOnlyAsACombiningOrder)
{
    COrder* a = Put<COrder>("Order", "A");
    Sequence("seq", 0, {"A"});
    Client().SetActualJobName("seq");
    EXPECT_FALSE(Client().ActualJobCombinesParameterSets());
    // The mode is set on A while the actual job is still the sequence, so the answer comes from
    // the order the sequence leads to.
    a->SetMultiParameterSetMode(true);
    EXPECT_TRUE(Client().ActualJobCombinesParameterSets());
    Client().SetActualJobName("none");
    EXPECT_FALSE(Client().ActualJobCombinesParameterSets());
}

TEST_F(LocalLookupsTest, TheEditLockOfTheActualTemplate)
{
    Put<CTemplate>("Template", "locked")->SetEditLock(true);
    Put<CTemplate>("Template", "open");
    Put<CTextString>("Template", "text");
    // Only a template that is really locked forbids editing; a missing entry or one of another
    // class leaves it allowed. The actual job's name is used directly as the template's name,
    // without an order behind it.
    const std::pair<const char*, bool> rows[] = {{"locked", false}, {"open", true}, {"text", true}, {"nope", true}};
    for (const auto& [job, editable] : rows) {
        SCOPED_TRACE(job);
        Client().SetActualJobName(job);
        EXPECT_EQ(Client().IsActualTemplateEditable(), editable);
    }
    Client().SetActualJobName("locked");
    Client().SetDatabase(nullptr);
    EXPECT_TRUE(Client().IsActualTemplateEditable()) << "no local database";
}

TEST_F(LocalLookupsTest, FontsAndLogosByTheirExactName)
{
    CCFont* font = AddTickFont(local);
    ASSERT_NE(font, nullptr);
    // A font must be a CCFont, so this name is found but answers null, whereas the logo lookup
    // below accepts a text entry.
    Put<CTextString>("Font", "NotAFont");
    PPersistent* logo = Put<CTextString>("Logo", "L");
    EXPECT_EQ(Client().FindFont("STAND-1L"), font);
    // Upper and lower case count: the same name in small letters finds nothing.
    EXPECT_EQ(Client().FindFont("stand-1l"), nullptr);
    EXPECT_EQ(Client().FindFont("NotAFont"), nullptr);
    EXPECT_EQ(Client().FindFont(""), nullptr);
    EXPECT_EQ(Client().FindLogo("L"), logo);
    EXPECT_EQ(Client().FindLogo("l"), nullptr);
    Client().SetDatabase(nullptr);
    EXPECT_EQ(Client().FindFont("STAND-1L"), nullptr);
    EXPECT_EQ(Client().FindLogo("L"), nullptr);
}

TEST_F(LocalLookupsTest, TextOfATextEntryOnly)
{
    // The explicit length of 4 carries the zero byte along; without it the text would end after
    // "F1".
    Put<CTextString>("Defaults", "Font")->SetText(std::string_view("F1\0x", 4));
    Put<COrder>("Defaults", "Order");
    EXPECT_EQ(Client().GetText("Defaults", "Font"), std::string("F1\0x", 4));
    EXPECT_EQ(Client().GetText("Defaults", "Order"), "");
    EXPECT_EQ(Client().GetText("Defaults", "Missing"), "");
    Client().SetDatabase(nullptr);
    EXPECT_EQ(Client().GetText("Defaults", "Font"), "");
}

}  // namespace
}  // namespace qx::test

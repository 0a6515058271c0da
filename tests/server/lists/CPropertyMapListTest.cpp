/*
 * Exercises a list of string maps with a cursor, on which SetValue, GetValue and GetCurrent act.
 * AddMap moves the cursor to the new map, while Read replaces the content and puts it on the
 * first. The texts for Read hold one map per line, as keys and values each ended by a tab. Several
 * checks depend on where an earlier call left the cursor.
 */
#include "server/lists/CPropertyMapList.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Every map from the first, as "key=value;..." lines.
std::vector<std::string> Dump(CPropertyMapList& list)
{
    std::vector<std::string> maps;
    // Returning here keeps the loop below from using a null current map.
    if (!list.StepFirst())
        return maps;
    do {
        std::string line;
        // The values come sorted by key, so a line does not depend on the order in which they were
        // set.
        for (const auto& [key, value] : list.GetCurrent()->GetValues())
            line += key + "=" + value + ";";
        maps.push_back(line);
    } while (list.Next());
    return maps;
}

TEST(CPropertyMapListTest, AnEmptyListRefusesEverything)
{
    CPropertyMapList list;
    std::string value = "kept";
    EXPECT_FALSE(list.SetValue("a", "1"));
    EXPECT_FALSE(list.GetValue("a", value));
    // A failed GetValue leaves the caller's string as it was.
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(list.StepFirst());
    EXPECT_FALSE(list.StepLast());
    EXPECT_FALSE(list.Next());
    EXPECT_FALSE(list.Previous());
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCurrent(), nullptr);
}

TEST(CPropertyMapListTest, TheCursorWalksEachMapOnceAndStopsAtTheEnds)
{
    CPropertyMapList list;
    for (const char* name : {"one", "two", "three"}) {
        ASSERT_TRUE(list.AddMap());
        ASSERT_TRUE(list.SetValue("name", name));
    }
    std::string value;
    ASSERT_TRUE(list.GetValue("name", value));
    EXPECT_EQ(value, "three") << "the map added last is current";
    EXPECT_FALSE(list.GetValue("missing", value));

    ASSERT_TRUE(list.SetValue("a", "1"));
    ASSERT_TRUE(list.SetValue("A", "2"));
    ASSERT_TRUE(list.SetValue("a", "3"));
    // Keys differ by case and setting one again overwrites it, which leaves name, A and a.
    EXPECT_EQ(list.GetCurrent()->GetCount(), 3u);
    EXPECT_EQ(Dump(list).back(), "A=2;a=3;name=three;") << "byte order, one entry per key";

    // Dump has walked to the end, so the cursor is on the last map here.
    EXPECT_FALSE(list.Next());
    ASSERT_TRUE(list.GetValue("name", value));
    EXPECT_EQ(value, "three") << "Next on the last map stays there";
    ASSERT_TRUE(list.StepFirst());
    EXPECT_FALSE(list.Previous());
    ASSERT_TRUE(list.GetValue("name", value));
    EXPECT_EQ(value, "one") << "Previous on the first map stays there";
    // From "one" this goes to "two" and back, then to the last map "three" and one back, which
    // ends on "two".
    ASSERT_TRUE(list.Next());
    ASSERT_TRUE(list.Previous());
    ASSERT_TRUE(list.StepLast());
    ASSERT_TRUE(list.Previous());
    ASSERT_TRUE(list.GetValue("name", value));
    EXPECT_EQ(value, "two");

    std::vector<std::string> names;
    list.StepFirst();
    do {
        list.GetValue("name", value);
        names.push_back(value);
    } while (list.Next());
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three"}));

    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.StepFirst());
}

TEST(CPropertyMapListTest, ReadTakesOneMapPerLine)
{
    const std::string line1 = "Category\tTemplate\tDbName\tT1\tModified\t1\t\n";
    const std::string line2 = "Category\tTemplate\tDbName\tT2\tModified\t1\t\n";
    // The longest key and value that are accepted; the rows with 100 and 1000 characters go one
    // past these limits.
    const std::string key99(99, 'k');
    const std::string value999(999, 'v');
    struct Row {
        std::string text;
        bool result;
        std::vector<std::string> maps;
    };
    // Reading stops at the first bad line, so a good line after it is not taken, but the maps
    // before it stay. An empty key or value is an error, whereas empty text or a bare line feed
    // gives no map and still succeeds. A key repeated within a line keeps its last value.
    const Row rows[] = {
        {line1 + line2, true,
         {"Category=Template;DbName=T1;Modified=1;", "Category=Template;DbName=T2;Modified=1;"}},
        {"", true, {}},
        {"\n", true, {}},
        {line1 + "Category\t\t\n" + line2, false, {"Category=Template;DbName=T1;Modified=1;"}},
        {line1 + "Category\tX\tDbName\t\t\n", false, {"Category=Template;DbName=T1;Modified=1;"}},
        {"\tvalue\t\n", false, {}},
        {line1 + "\tvalue\t\n", false, {"Category=Template;DbName=T1;Modified=1;"}},
        {key99 + "\t" + value999 + "\t\n", true, {key99 + "=" + value999 + ";"}},
        {line1 + std::string(100, 'k') + "\tv\t\n", false, {"Category=Template;DbName=T1;Modified=1;"}},
        {"k\t" + std::string(1000, 'v') + "\t\n", false, {}},
        {line1 + "a\tb\t", true, {"Category=Template;DbName=T1;Modified=1;"}},  // no line feed: dropped
        {"a\tb\ta\tc\t\n", true, {"a=c;"}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        CPropertyMapList list;
        EXPECT_EQ(list.Read(rows[i].text), rows[i].result);
        EXPECT_EQ(list.GetCount(), static_cast<int>(rows[i].maps.size()));
        if (rows[i].maps.empty()) {
            EXPECT_EQ(list.GetCurrent(), nullptr);
            continue;
        }
        std::string value;
        EXPECT_EQ(list.GetCurrent(), list.GetCount() ? list.GetCurrent() : nullptr);
        // Taken before StepFirst moves the cursor, to show that Read itself left it on the first
        // map.
        const CPropertyMapList::CPropertyMap* current = list.GetCurrent();
        list.StepFirst();
        EXPECT_EQ(current, list.GetCurrent()) << "the first map is current";
        EXPECT_EQ(Dump(list), rows[i].maps);
    }
}

TEST(CPropertyMapListTest, ReadStopsAtTheLimitAndASecondReadReplaces)
{
    // A key of 100 bytes is one too long. Reading gives up at that byte and leaves the tab and
    // "after" in the stream.
    std::istringstream stream(std::string(100, 'k') + "\tafter");
    CPropertyMapList list;
    EXPECT_FALSE(list.Read(stream));
    EXPECT_EQ(stream.tellg(), 100) << "read up to the byte past the limit, no further";

    ASSERT_TRUE(list.Read("a\t1\t\nb\t2\t\n"));
    // Maps from the earlier reads must be gone, not extended.
    ASSERT_TRUE(list.Read("c\t3\t\n"));
    EXPECT_EQ(Dump(list), std::vector<std::string>{"c=3;"});
}

}  // namespace

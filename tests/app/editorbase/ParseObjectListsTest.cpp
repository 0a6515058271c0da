/*
 * Fills the parse-object lists with elements that note their own destruction, then reads the order
 * of release from that record. The doubles' destructors push a name into one static log, which
 * outlives the single test, so each test empties it before building anything. The first test
 * covers the order across the kinds and a repeated clear, the second the joining of several lists
 * of one kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editorbase/CGraphParseObjectLists.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/model/CSimpleParameter.h"
#include "core/persist/CDrawOptions.h"

namespace {

std::vector<std::string>& Released()
{
    // Built on first use and kept until the program ends, so a double destroyed late in a test
    // still finds a log to write to.
    static std::vector<std::string> log;
    return log;
}

class NotedParameter : public CSimpleParameter {
public:
    ~NotedParameter() override { Released().push_back("parameter"); }
};

// Takes a name because two of these go into one list, and the log must show which was released
// first.
class NotedField : public PDynamic {
public:
    explicit NotedField(std::string name) : m_name(std::move(name)) {}
    ~NotedField() override { Released().push_back(m_name); }
    bool Update(int) override { return true; }
    const char* GetTrimmedText() const override { return ""; }

private:
    std::string m_name;
};

class NotedDrawingPath : public PDrawingPath {
public:
    ~NotedDrawingPath() override { Released().push_back("drawing path"); }
    std::unique_ptr<PDrawingPath> Clone() const override { return std::make_unique<NotedDrawingPath>(); }
    void Update(int, float, PDynamic*) override {}
};

class NotedItem : public PPolygroup {
public:
    explicit NotedItem(std::string name) : m_name(std::move(name)) {}
    ~NotedItem() override { Released().push_back(m_name); }
    void Draw(PDC*, const CTransMatrix*, float, ParamRef, ParamRef) override {}
    bool IsEmpty() const override { return false; }

private:
    std::string m_name;
};

template <class T, class... Elements>
std::unique_ptr<qx::OwnedList<T>> ListOf(std::unique_ptr<Elements>... elements)
{
    // The elements can be of types derived from T and are moved in one at a time, since a
    // unique_ptr cannot be copied out of an initializer list. The fold over the comma runs left to
    // right, so the list keeps the order of the arguments.
    auto list = std::make_unique<qx::OwnedList<T>>();
    (list->push_back(std::move(elements)), ...);
    return list;
}

TEST(ParseObjectLists, ReleasesTheKindsInTheirOrder)
{
    Released().clear();
    CGraphParseObjectLists lists;
    // Handed over in the reader's order, released in the record's.
    lists.SetReferencedObjectList(std::make_unique<std::vector<CSubject*>>(3, nullptr));
    // The null between the two fields checks that clearing steps over an empty slot and still
    // reaches "field 2".
    lists.AddDynamicList(ListOf<PDynamic>(std::make_unique<NotedField>("field 1"), std::unique_ptr<PDynamic>(),
                                          std::make_unique<NotedField>("field 2")));
    lists.AddPathList(ListOf<PPath>(std::make_unique<PPath>(), std::unique_ptr<PPath>()));
    lists.AddFillParameterList(ListOf<CDrawOptions>(std::make_unique<CDrawOptions>()));
    lists.AddLaserParameterList(ListOf<PParameter>(std::make_unique<NotedParameter>()));
    lists.AddDrawingPathList(ListOf<PDrawingPath>(std::make_unique<NotedDrawingPath>()));
    lists.AddPolygroupList(ListOf<PPolygroup>(std::make_unique<NotedItem>("item 1")));
    // A leading null counts as an element: one item from the first list plus two slots from this
    // one give the size of 3.
    lists.AddPolygroupList(ListOf<PPolygroup>(std::unique_ptr<PPolygroup>(), std::make_unique<NotedItem>("item 2")));
    ASSERT_EQ(lists.GetPolygroups()->size(), 3u);

    lists.ClearDrawingLists();
    // The parameter was handed over after the fields yet comes out first. The plain PPath and
    // CDrawOptions objects write nothing to the log, so six names are the whole record.
    EXPECT_EQ(Released(),
              (std::vector<std::string>{"parameter", "field 1", "field 2", "drawing path", "item 1", "item 2"}));
    EXPECT_TRUE(lists.IsEmpty());
    lists.ClearDrawingLists();
    EXPECT_EQ(Released().size(), 6u);
}

TEST(ParseObjectLists, AppendKeepsOrderAndAdoptsTheFirstList)
{
    Released().clear();
    CGraphParseObjectLists lists;
    auto first = ListOf<PPolygroup>(std::make_unique<NotedItem>("a"));
    // Taken before the move, because first is null afterwards.
    const auto* adopted = first.get();
    lists.AddPolygroupList(std::move(first));
    EXPECT_EQ(lists.GetPolygroups(), adopted);
    // The elements move into the list already held, so its address stays and its size becomes 1 +
    // 2 = 3. The empty log shows that no element was destroyed on the way.
    lists.AddPolygroupList(ListOf<PPolygroup>(std::make_unique<NotedItem>("b"), std::make_unique<NotedItem>("c")));
    EXPECT_EQ(lists.GetPolygroups(), adopted);
    ASSERT_EQ(adopted->size(), 3u);
    EXPECT_TRUE(Released().empty());

    qx::OwnedList<PPolygroup> target;
    CGraphParseObjectLists::AppendPointerList(target, std::unique_ptr<qx::OwnedList<PPolygroup>>());
    EXPECT_TRUE(target.empty());
    CGraphParseObjectLists::AppendPointerList(target, ListOf<PPolygroup>(std::make_unique<NotedItem>("d")));
    ASSERT_EQ(target.size(), 1u);
    // Cleared ahead of the holder, which puts "d" at the front of the log although it was handed
    // over last.
    target.clear();
    lists.ClearDrawingLists();
    EXPECT_EQ(Released(), (std::vector<std::string>{"d", "a", "b", "c"}));
}

}  // namespace

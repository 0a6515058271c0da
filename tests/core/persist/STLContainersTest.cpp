/*
 * Tests the containers for pointer-sized values: a growable integer vector that can share its
 * block with others, a pointer vector, ordered maps with integer and string keys, an int pair and
 * an index from addresses to values. The integer vector gets its memory through a replaceable
 * function, which FailingRealloc swaps for one that fails while its scope lasts. Many tests
 * therefore compare capacities and block addresses besides the items, since these show when a
 * block was grown, kept, traded or shared.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/persist/CIntPair.h"
#include "core/persist/PointerIndex.h"
#include "core/persist/STLMaps.h"
#include "core/persist/STLVector.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/VectorAlloc.h"

namespace {

// The const reference matters for vectors that share a block: the non-const GetAt gives the vector
// a block of its own first, so reading through it would end the sharing under test.
std::vector<intptr_t> Items(const STLpIntVector& v)
{
    std::vector<intptr_t> items;
    for (int i = 0; i < v.Count(); ++i)
        items.push_back(*v.GetAt(i));
    return items;
}

// Swaps in a reallocation that fails, restoring the real one afterwards.
class FailingRealloc {
public:
    // SetVectorRealloc returns the function it replaces, so one call both installs the failing one
    // and yields what the destructor must put back. The replacement answers null, as realloc does
    // when memory runs out. It applies to vectors outside the scope as well, so keep the scope
    // small.
    FailingRealloc() : m_previous(qx::SetVectorRealloc([](void*, std::size_t) -> void* { return nullptr; })) {}
    ~FailingRealloc() { qx::SetVectorRealloc(m_previous); }

private:
    qx::ReallocFunction m_previous;
};

TEST(STLpIntVector, CapacityDoublesFromFour)
{
    STLpIntVector v(4);
    EXPECT_EQ(v.GetCapacity(), 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(v.Add(intptr_t{100 + i}), 1);
    EXPECT_EQ(v.Count(), 5);
    // The fifth item finds four places taken and doubles them to 8; the ninth doubles again to 16.
    EXPECT_EQ(v.GetCapacity(), 8);
    for (int i = 5; i < 9; ++i)
        v.Add(intptr_t{100 + i});
    EXPECT_EQ(v.GetCapacity(), 16);
    EXPECT_EQ(Items(v), (std::vector<intptr_t>{100, 101, 102, 103, 104, 105, 106, 107, 108}));
    // The default constructor starts with room for 8.
    EXPECT_EQ(STLpIntVector().GetCapacity(), 8);
}

TEST(STLpIntVector, GetAtClampsToLastItem)
{
    STLpIntVector v(4);
    v.Add(intptr_t{7});
    v.Add(intptr_t{8});
    v.Add(intptr_t{9});
    EXPECT_EQ(v.GetAt(1), v.GetAt(0) + 1);
    // Index 8 is clamped to the last item, index 2, and a negative index to the first. A caller
    // gets an address of a real item for any index as long as the vector holds one.
    EXPECT_EQ(v.GetAt(v.Count() + 5), v.GetAt(2));
    EXPECT_EQ(*v.GetAt(v.Count() + 5), 9);
    EXPECT_EQ(v.GetAt(-3), v.GetAt(0));
}

TEST(STLpIntVector, EmptyGetAtGivesTheBlock)
{
    STLpIntVector v(4);
    const intptr_t* block = v.GetAt(0);
    EXPECT_NE(block, nullptr);
    // With no items there is nothing to clamp to, so the start of the block comes back. A non-null
    // result therefore does not prove that an item exists; Count has to be asked.
    EXPECT_EQ(v.GetAt(3), block);
    v.Add(intptr_t{1});
    EXPECT_EQ(v.GetAt(0), block);  // no growth needed
    // The stored integer itself becomes the pointer. The two addresses are compared and must not
    // be dereferenced.
    EXPECT_EQ(v.GetPtrAt<int>(0), reinterpret_cast<int*>(intptr_t{1}));
    // Capacity 0 means no block at all, and both getters answer null.
    EXPECT_EQ(STLpIntVector(0).GetAt(0), nullptr);
    EXPECT_EQ(STLpIntVector(0).GetPtrAt<int>(0), nullptr);
}

TEST(STLpIntVector, KeepsFullPointerWidth)
{
    // A pointer above 4 GiB must come back unchanged.
    const intptr_t high = static_cast<intptr_t>(0x7ABCDEF012345678LL);
    STLpIntVector v;
    v.Add(high);
    EXPECT_EQ(*v.GetAt(0), high);
    int object = 5;
    v.Add(&object);
    EXPECT_EQ(v.GetPtrAt<int>(1), &object);
}

TEST(STLpIntVector, FailedGrowthDropsTheItemAndKeepsTheRest)
{
    STLpIntVector v(4);
    for (int i = 0; i < 4; ++i)
        v.Add(intptr_t{i});
    {
        FailingRealloc failing;
        // Four items fill the block, so this Add needs to grow and is refused. The second try
        // shows that the first refusal left count and capacity consistent.
        EXPECT_EQ(v.Add(intptr_t{99}), 0);
        EXPECT_EQ(v.Add(intptr_t{99}), 0);
    }
    EXPECT_EQ(v.Count(), 4);
    EXPECT_EQ(v.GetCapacity(), 4);
    EXPECT_EQ(Items(v), (std::vector<intptr_t>{0, 1, 2, 3}));
    // The real function is back once the scope has closed, and the same vector can grow.
    EXPECT_EQ(v.Add(intptr_t{4}), 1);
    EXPECT_EQ(v.Count(), 5);
}

TEST(STLpIntVector, FailedFirstBlockStillGrowsLater)
{
    // Held by pointer so that the vector can be constructed while allocation fails and still be
    // used after that scope.
    std::unique_ptr<STLpIntVector> v;
    {
        FailingRealloc failing;
        v = std::make_unique<STLpIntVector>(4);
        EXPECT_EQ(v->GetCapacity(), 0);
        EXPECT_EQ(v->GetAt(0), nullptr);
        EXPECT_EQ(v->Add(intptr_t{1}), 0);
    }
    // Growth has to cope with a capacity of 0, since doubling 0 would never make room.
    EXPECT_EQ(v->Add(intptr_t{1}), 1);
    EXPECT_EQ(v->Count(), 1);
}

// Reserve grows the block and keeps the items; a refused block changes
// nothing. Release empties and gives the block back, and the vector grows
// again after it.
// Two vectors trade items, counts and blocks; a vector without a block takes
// none of its own.
TEST(STLpIntVector, SwapTradesItemsAndBlocks)
{
    STLpIntVector a(2);
    a.Add(intptr_t{1});
    STLpIntVector b(0);
    const intptr_t* block = a.GetAt(0);
    a.Swap(b);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    EXPECT_EQ(a.GetAt(0), nullptr);
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.GetCapacity(), 2);
    // The address is the one a had before, so the block changed hands and no item was copied.
    EXPECT_EQ(b.GetAt(0), block);
    EXPECT_EQ(*b.GetAt(0), 1);
    // Swapping with itself must not lose the block.
    b.Swap(b);
    EXPECT_EQ(*b.GetAt(0), 1);
}

TEST(STLpIntVector, ReserveAndRelease)
{
    STLpIntVector v(0);
    {
        FailingRealloc failing;
        v.Reserve(3);
    }
    // The refused Reserve shows in the capacity, which stays 0.
    EXPECT_EQ(v.GetCapacity(), 0);
    v.Reserve(3);
    // Reserve takes exactly the number asked for, without rounding up to a doubling step. The
    // three items added next fit without another growth.
    EXPECT_EQ(v.GetCapacity(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(v.Add(i), 1);
    v.Reserve(2);  // smaller: kept
    EXPECT_EQ(v.GetCapacity(), 3);
    v.Reserve(5);
    EXPECT_EQ(v.GetCapacity(), 5);
    {
        FailingRealloc failing;
        v.Reserve(50);
    }
    // The refused growth to 50 must leave the old block in place, because the three items still
    // live there.
    EXPECT_EQ(v.GetCapacity(), 5);
    ASSERT_EQ(v.Count(), 3);
    EXPECT_EQ(*v.GetAt(0), 1);
    EXPECT_EQ(*v.GetAt(2), 3);

    v.Release();
    EXPECT_EQ(v.Count(), 0);
    EXPECT_EQ(v.GetCapacity(), 0);
    EXPECT_EQ(v.GetAt(0), nullptr);
    EXPECT_EQ(v.Add(7), 1);
    EXPECT_EQ(*v.GetAt(0), 7);
}

// Shrink cuts the block to the items and keeps them; a full vector is left
// alone, an empty one gives its block back, a refused cut changes nothing, and
// the vector grows again after it.
TEST(STLpIntVector, ShrinkCutsTheBlockToTheItems)
{
    struct Row {
        int count;
        bool refused;
        int expectedCapacity;
    };
    // Each vector starts with 8 places. Three items cut it to 3, no items to 0, eight have nothing
    // to cut, and the refused cut with five items keeps all 8.
    for (const Row& row : {Row{0, false, 0}, Row{3, false, 3}, Row{8, false, 8}, Row{5, true, 8}}) {
        SCOPED_TRACE(row.count);
        STLpIntVector v(8);
        for (int i = 0; i < row.count; ++i)
            v.Add(intptr_t{i * 7});
        const std::vector<intptr_t> before = Items(v);
        {
            // The optional installs the failing function just for the refused row, and its
            // destructor restores the real one before the Add further down needs memory.
            std::optional<FailingRealloc> failing;
            if (row.refused)
                failing.emplace();
            v.Shrink();
        }
        EXPECT_EQ(v.GetCapacity(), row.expectedCapacity);
        EXPECT_EQ(Items(v), before);
        // After a successful cut there is no spare place, so this Add must grow, even from
        // capacity 0.
        EXPECT_EQ(v.Add(intptr_t{-1}), 1);
        EXPECT_EQ(v.Count(), row.count + 1);
        EXPECT_EQ(*v.GetAt(row.count), -1);
    }
}

TEST(STLpIntVector, CopyHasSameValuesAndCapacityAtLeastEight)
{
    struct Row {
        int count;
        int expectedCapacity;
    };
    // A copy has room for its items but at least for 8, whatever the source had: 13 items sit in
    // 16 places in the source, after 4, 8 and 16, and in 13 in the copy.
    for (const Row& row : {Row{0, 8}, Row{3, 8}, Row{8, 8}, Row{13, 13}}) {
        SCOPED_TRACE(row.count);
        STLpIntVector source(4);
        for (int i = 0; i < row.count; ++i)
            source.Add(intptr_t{i * 3});
        STLpIntVector copy(source);
        EXPECT_EQ(copy.GetCapacity(), row.expectedCapacity);
        EXPECT_EQ(Items(copy), Items(source));
        if (row.count > 0) {
            // Separate addresses show that a plain copy has its own block and does not share.
            EXPECT_NE(copy.GetAt(0), source.GetAt(0));
        }
    }
}

TEST(STLpIntVector, RemoveLastSortAndDeleteAll)
{
    STLpIntVector v;
    for (intptr_t x : {5, 1, 4, 2, 3})
        v.Add(x);
    // The comparer gets addresses of items, as with qsort. It compares instead of subtracting
    // because the difference of two intptr_t values may not fit the int result.
    v.Sort([](const void* a, const void* b) {
        const intptr_t x = *static_cast<const intptr_t*>(a), y = *static_cast<const intptr_t*>(b);
        return x < y ? -1 : x > y;
    });
    EXPECT_EQ(Items(v), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
    v.RemoveLast();
    EXPECT_EQ(Items(v), (std::vector<intptr_t>{1, 2, 3, 4}));
    STLpIntVector empty;
    // Removing from an empty vector must not take the count below zero.
    empty.RemoveLast();
    EXPECT_EQ(empty.Count(), 0);

    // A local class cannot use automatic variables of the enclosing function, so the counter is
    // static. It keeps its value when the test is repeated in one process, hence the reset below.
    static int deleted;
    deleted = 0;
    struct Counted {
        ~Counted() { ++deleted; }
    };
    STLpIntVector owned;
    for (int i = 0; i < 3; ++i)
        owned.Add(new Counted);
    STLpIntVector copy(owned);  // copies pointers only
    // Destroys the objects behind the pointers and empties this vector. The copy still holds the
    // three addresses, which now point to destroyed objects, so only its count may be looked at.
    owned.DeleteAll<Counted>();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(owned.Count(), 0);
    EXPECT_EQ(copy.Count(), 3);
}

// A full vector of the items.
std::unique_ptr<STLpIntVector> Filled(std::initializer_list<intptr_t> items)
{
    auto v = std::make_unique<STLpIntVector>(0);
    for (intptr_t x : items)
        v->Add(x);
    // Growth may leave spare places; cutting them makes the capacity equal the count, which the
    // sharing tests rely on for comparison.
    v->Shrink();
    return v;
}

// Three-way comparison in the qsort manner, on item addresses. Subtracting would risk losing the
// sign when the result is narrowed to int.
int CompareValues(const void* a, const void* b)
{
    const intptr_t x = *static_cast<const intptr_t*>(a), y = *static_cast<const intptr_t*>(b);
    return x < y ? -1 : x > y;
}

// A vector whose items are a run of another's holds the other's block; any
// other vector, run or position shares nothing and stays as it was.
TEST(STLpIntVector, ShareFromTakesTheBlockOfAnEqualRun)
{
    struct Row {
        std::vector<intptr_t> items;
        // Position in the whole vector at which the items are expected to start.
        int offset;
        bool shared;
    };
    // {2, 3} matches at 1, but at 2 it meets 3, 4 and is refused. {4, 5, 6} at 3 would run past
    // the end, six items cannot fit into five, and a negative position or an empty vector shares
    // nothing.
    const Row rows[] = {
        {{1, 2, 3, 4, 5}, 0, true}, {{2, 3}, 1, true},  {{5}, 4, true},
        {{4, 5}, 3, true},          {{2, 3}, 2, false}, {{4, 5, 6}, 3, false},
        {{1}, -1, false},           {{}, 0, false},     {{9, 9, 9, 9, 9, 9}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.items) + " at " + std::to_string(row.offset));
        // Every row gets a new whole vector, so sharing left by one row cannot affect the next.
        const std::unique_ptr<STLpIntVector> owner = Filled({1, 2, 3, 4, 5});
        STLpIntVector& whole = *owner;
        STLpIntVector view(0);
        for (intptr_t x : row.items)
            view.Add(x);
        // The view is filled by plain Add calls and may have spare places; a refused share must
        // not even trim those.
        const int capacity = view.GetCapacity();
        // The const references select the const GetAt, which only reads. Calling it on whole or
        // view directly would give them separate blocks and break the address comparison below.
        const STLpIntVector& w = whole;
        const STLpIntVector& v = view;
        EXPECT_EQ(view.ShareFrom(whole, row.offset), row.shared);
        EXPECT_EQ(view.IsShared(), row.shared);
        // Sharing is mutual: the vector that supplied the block now counts as shared as well.
        EXPECT_EQ(whole.IsShared(), row.shared);
        EXPECT_EQ(Items(whole), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(Items(view), row.items);
        if (row.shared) {
            EXPECT_EQ(v.GetAt(0), w.GetAt(row.offset));
            // A sharing vector reports no spare places, because writing behind its run could
            // overwrite items of another holder. The next Add thus has to move to a new block.
            EXPECT_EQ(view.GetCapacity(), view.Count());
            EXPECT_EQ(whole.GetCapacity(), whole.Count());
            EXPECT_TRUE(view.ShareFrom(whole, row.offset));  // already: nothing to do
        } else {
            EXPECT_EQ(view.GetCapacity(), capacity);
        }
    }
}

// Every change of a vector that shares its block acts as on a vector of its
// own that is full, and the other holders keep their items; the block goes
// with its last holder, whichever that is.
TEST(STLpIntVector, SharedVectorsChangeApart)
{
    using Change = void (*)(STLpIntVector&);
    struct Row {
        const char* name;
        Change change;
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Row.
    const Row rows[] = {
        {"Add", [](STLpIntVector& v) { v.Add(intptr_t{7}); }},
        {"write through GetAt", [](STLpIntVector& v) { *v.GetAt(0) = 8; }},
        {"RemoveLast", [](STLpIntVector& v) { v.RemoveLast(); }},
        {"RemoveAll", [](STLpIntVector& v) { v.RemoveAll(); }},
        {"Sort", [](STLpIntVector& v) { v.Sort(CompareValues); }},
        {"Reserve", [](STLpIntVector& v) { v.Reserve(10); }},
        {"Shrink", [](STLpIntVector& v) { v.Shrink(); }},
        {"Release", [](STLpIntVector& v) { v.Release(); }},
        {"Assign", [](STLpIntVector& v) { v.Assign(*Filled({6})); }},
    };
    for (const Row& row : rows) {
        for (const bool changeWhole : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (changeWhole ? " on the whole" : " on a view"));
            std::unique_ptr<STLpIntVector> whole = Filled({5, 4, 3, 2});
            const std::unique_ptr<STLpIntVector> firstOwner = Filled({5, 4}), lastOwner = Filled({3, 2});
            STLpIntVector& first = *firstOwner;
            STLpIntVector& last = *lastOwner;
            // Three holders of one block: whole sees 5, 4, 3, 2, first its front half and last its
            // back half from position 2.
            ASSERT_TRUE(first.ShareFrom(*whole, 0));
            ASSERT_TRUE(last.ShareFrom(*whole, 2));
            STLpIntVector& changed = changeWhole ? *whole : last;
            // A reference vector with the same items but no sharing. It gets the same change, so
            // the expected items and capacity need not be written out for each row.
            const std::unique_ptr<STLpIntVector> expectedOwner = changeWhole ? Filled({5, 4, 3, 2}) : Filled({3, 2});
            STLpIntVector& expected = *expectedOwner;
            row.change(expected);
            row.change(changed);
            EXPECT_EQ(Items(changed), Items(expected));
            // Sharing must not alter the growth either: the changed vector ends with the capacity
            // that an unshared full one would have.
            EXPECT_EQ(changed.GetCapacity(), expected.GetCapacity());
            // The first view is never the one changed, so it must read 5, 4 in both passes.
            EXPECT_EQ(Items(first), (std::vector<intptr_t>{5, 4}));
            if (!changeWhole)
                EXPECT_EQ(Items(*whole), (std::vector<intptr_t>{5, 4, 3, 2}));
            else
                EXPECT_EQ(Items(last), (std::vector<intptr_t>{3, 2}));
            // Destroying the vector that first owned the block must not free it while views still
            // hold it.
            whole.reset();  // the views still read the block
            EXPECT_EQ(Items(first), (std::vector<intptr_t>{5, 4}));
        }
    }
}

// Without memory: nothing is shared, and a shared vector that cannot have a
// block of its own is left unchanged (adding fails; an address to write
// through cannot be had).
TEST(STLpIntVector, SharingWithoutMemory)
{
    const std::unique_ptr<STLpIntVector> wholeOwner = Filled({1, 2, 3}), viewOwner = Filled({2, 3});
    STLpIntVector& whole = *wholeOwner;
    STLpIntVector& view = *viewOwner;
    {
        FailingRealloc failing;
        // Sharing needs memory of its own even though the items already exist, so it can be
        // refused; both vectors then stay independent.
        EXPECT_FALSE(view.ShareFrom(whole, 1));
    }
    EXPECT_FALSE(whole.IsShared());
    EXPECT_FALSE(view.IsShared());
    ASSERT_TRUE(view.ShareFrom(whole, 1));
    {
        FailingRealloc failing;
        EXPECT_EQ(view.Add(intptr_t{4}), 0);
        // This is the non-const GetAt, which must first copy the shared items to a private block.
        // Handing out the shared address instead would let a write reach the other holder.
        EXPECT_THROW(view.GetAt(0), std::bad_alloc);
    }
    EXPECT_TRUE(view.IsShared());
    EXPECT_EQ(Items(view), (std::vector<intptr_t>{2, 3}));
    EXPECT_EQ(Items(whole), (std::vector<intptr_t>{1, 2, 3}));
}

TEST(STLVector, AddGetAtAndNullPastTheEnd)
{
    STLVector v(2);
    // Made-up addresses are enough because the vector only stores and returns the pointers; they
    // must never be dereferenced.
    auto* a = reinterpret_cast<PPersistent*>(intptr_t{0x1000});
    auto* b = reinterpret_cast<PPersistent*>(intptr_t{0x2000});
    auto* c = reinterpret_cast<PPersistent*>(intptr_t{0x3000});
    EXPECT_EQ(v.Add(a), 1);
    EXPECT_EQ(v.Add(b), 1);
    EXPECT_EQ(v.Add(c), 1);
    EXPECT_EQ(v.Count(), 3);
    EXPECT_EQ(v.GetAt(0), a);
    EXPECT_EQ(v.GetAt(2), c);
    // Unlike STLpIntVector, an index outside the items gives null and is not clamped.
    EXPECT_EQ(v.GetAt(3), nullptr);
    EXPECT_EQ(v.GetAt(-1), nullptr);
}

TEST(STLMapIntpInt, IndexInsertsZeroLookupDoesNot)
{
    STLMapIntpInt map;
    // Indexing an absent key inserts it with 0, as std::map does, so even this read raises the
    // count to 1.
    EXPECT_EQ(map[7], 0);
    EXPECT_EQ(map.Count(), 1);
    map[3] = 30;
    const intptr_t pointerKey = static_cast<intptr_t>(0x7FFF00001234LL);
    map[pointerKey] = -1;
    EXPECT_EQ(map.Lookup(42), 0);
    EXPECT_FALSE(map.Contains(42));
    EXPECT_EQ(map.Count(), 3);
    intptr_t value = 5;
    // This form of Lookup reports whether the key exists and leaves the target alone when it does
    // not. It tells the stored 0 of key 7 from an absent key, which the one-argument form answers
    // with 0 as well.
    EXPECT_FALSE(map.Lookup(42, value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(map.Lookup(7, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(map.GetKeys(), (std::vector<intptr_t>{3, 7, pointerKey}));
    EXPECT_TRUE(map.Erase(7));
    EXPECT_FALSE(map.Erase(7));
    EXPECT_EQ(map.GetKeys(), (std::vector<intptr_t>{3, pointerKey}));
}

TEST(STLMappCharpInt, CopiesKeysAndKeepsByteOrder)
{
    STLMappCharpInt map;
    {
        std::string key = "Job1";
        map[key.c_str()] = 11;
        key = "XXXX";  // the map holds its own copy
    }
    map["Order"] = 2;
    map[std::string("Job10")] = 10;
    map["job0"] = 1;
    EXPECT_EQ(map.Lookup("Job1"), 11);
    EXPECT_EQ(map.Lookup(std::string_view("Job10")), 10);
    EXPECT_EQ(map.Lookup("XXXX"), 0);
    // Keys compare byte by byte: a prefix comes before the longer key, and upper case before lower
    // case, so job0 is last.
    EXPECT_EQ(map.GetKeys(), (std::vector<std::string>{"Job1", "Job10", "Order", "job0"}));
}

TEST(STLMappChar, GetKeysInKeyOrder)
{
    STLMappChar map;
    EXPECT_TRUE(map.GetKeys().empty());
    map["T2"] = nullptr;
    map["T1"] = nullptr;
    map["A:b\n"] = nullptr;
    EXPECT_EQ(map.GetKeys(), (std::vector<std::string>{"A:b\n", "T1", "T2"}));
    // Entries with a null value are still entries and count.
    EXPECT_EQ(map.Count(), 3);
}

TEST(CIntPair, SetGetClear)
{
    CIntPair pair;
    EXPECT_EQ(pair, (CIntPair{0, 0}));
    pair.Set(3, -4);
    EXPECT_EQ(pair.GetFirst(), 3);
    EXPECT_EQ(pair.GetSecond(), -4);
    pair.Clear();
    EXPECT_EQ(pair, (CIntPair{0, 0}));
}

}  // namespace

// The maps' reverse index: keys come and go (removed slots are taken again), the
// table grows, and every key still held is found with its value.
TEST(PointerIndexTest, KeysComeAndGoAndAreFound)
{
    qx::PointerIndex<int> index;
    // Only the addresses serve as keys. The vector is not resized during the test, so they stay
    // distinct and valid.
    std::vector<int> objects(5000);
    EXPECT_EQ(index.Find(&objects[0]), nullptr);
    EXPECT_FALSE(index.Erase(&objects[0]));
    // Odd keys survive into the next round and are overwritten, while even ones are inserted again
    // after their removal. Adding the round to each value exposes one left over from an earlier
    // round.
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < objects.size(); ++i)
            index.Set(&objects[i], static_cast<int>(i) + round);
        for (std::size_t i = 0; i < objects.size(); i += 2)
            EXPECT_TRUE(index.Erase(&objects[i]));
        // Half of the 5000 keys are gone, so 2500 remain.
        EXPECT_EQ(index.Size(), objects.size() / 2);
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const int* value = index.Find(&objects[i]);
            if (i % 2 == 0) {
                EXPECT_EQ(value, nullptr) << i;
            } else {
                ASSERT_NE(value, nullptr) << i;
                EXPECT_EQ(*value, static_cast<int>(i) + round);
            }
        }
    }
    index.Clear();
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(&objects[1]), nullptr);
    // A cleared index must be usable again, including making room ahead of time.
    index.Reserve(100);
    index.Set(&objects[1], 7);
    index.Set(&objects[1], 8);  // the value of a key held is replaced
    EXPECT_EQ(index.Size(), 1u);
    EXPECT_EQ(*index.Find(&objects[1]), 8);
}

/*
 * Tests three compact types: a word that holds one of two things, a text the size of a pointer,
 * and a uid of 16 bytes. Tables of steps or cases bring an object into a state, and a shared block
 * of checks then reads it back through its accessors, copies and moves. Counted and Other keep
 * static counts of living objects, which the OneOfTwo tests share, so each of those tests has to
 * end with its objects gone or the next one starts from a wrong count. The static assertions hold
 * the sizes fixed at compile time.
 */
#include "core/persist/CompactUid.h"
#include "core/persist/OneOfTwo.h"
#include "core/persist/ShortText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the things alive, so that a leak or a double delete shows.
struct Counted {
    static inline int alive = 0;
    int value;
    // Only this constructor adds to the count. The implicit copy constructor would not, so objects
    // have to be made here and passed by pointer for the balance to hold.
    explicit Counted(int v) : value(v) { ++alive; }
    ~Counted() { --alive; }
};

// Has a count of its own, so that deleting an object as the wrong type would leave one count too
// low and the other too high.
struct Other {
    static inline int alive = 0;
    double value;
    explicit Other(double v) : value(v) { ++alive; }
    ~Other() { --alive; }
};

using OwnedPair = qx::OneOfTwo<qx::Owned<Counted>, qx::Owned<Other>>;
using BorrowedOrOwned = qx::OneOfTwo<qx::Borrowed<Counted>, qx::Owned<Other>>;
using BitsOrOwned = qx::OneOfTwo<qx::Owned<Counted>, qx::Bits63>;

// Runs one list of steps over two words at once, one owning both of its sides and one borrowing
// its first, and compares the counts after each step.
TEST(OneOfTwoTest, EachStepHoldsOneThingAndDeletesOnlyWhatItOwns)
{
    // Lives through the whole test and is only borrowed, so Counted::alive is one higher than what
    // the words own; the check in the loop subtracts it.
    Counted named(7);
    struct Step {
        const char* what;
        std::function<void(OwnedPair&, BorrowedOrOwned&)> act;
        bool second;        // which side both words hold after the step
        int countedAlive;   // owned Counted alive (besides `named`)
        int otherAlive;
    };
    // The order matters, as each row starts from the state the row before left. "first again"
    // replaces Counted(1) by Counted(2), so the count stays 1. "same first" hands a word the
    // pointer it already holds, which must not delete the object. "second" has to drop the Counted
    // and gives each word an Other of its own, hence 0 and 2.
    const Step steps[] = {
        {"empty", [](OwnedPair&, BorrowedOrOwned&) {}, false, 0, 0},
        {"first", [&](OwnedPair& o, BorrowedOrOwned& b) { o.SetFirst(new Counted(1)); b.SetFirst(&named); }, false, 1, 0},
        {"first again", [&](OwnedPair& o, BorrowedOrOwned& b) { o.SetFirst(new Counted(2)); b.SetFirst(&named); }, false, 1, 0},
        {"same first", [&](OwnedPair& o, BorrowedOrOwned& b) { o.SetFirst(o.GetFirst()); b.SetFirst(b.GetFirst()); }, false, 1, 0},
        {"second", [](OwnedPair& o, BorrowedOrOwned& b) { o.SetSecond(new Other(1.5)); b.SetSecond(new Other(2.5)); }, true, 0, 2},
        {"second again", [](OwnedPair& o, BorrowedOrOwned& b) { o.SetSecond(new Other(3.5)); b.SetSecond(new Other(4.5)); }, true, 0, 2},
        {"first over second", [&](OwnedPair& o, BorrowedOrOwned& b) { o.SetFirst(new Counted(3)); b.SetFirst(&named); }, false, 1, 0},
        {"reset", [](OwnedPair& o, BorrowedOrOwned& b) { o.Reset(); b.Reset(); }, false, 0, 0},
    };
    {
        OwnedPair owned;
        BorrowedOrOwned borrowed;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            step.act(owned, borrowed);
            EXPECT_EQ(owned.HoldsSecond(), step.second);
            EXPECT_EQ(borrowed.HoldsSecond(), step.second);
            // The owning word has no first thing in two situations: it holds the second, or it is
            // empty, as in the first and last rows, where the expected count is 0.
            EXPECT_EQ(owned.GetFirst() == nullptr, step.second || step.countedAlive == 0);
            EXPECT_EQ(owned.GetSecond() == nullptr, !step.second);
            EXPECT_EQ(Counted::alive - 1, step.countedAlive);
            EXPECT_EQ(Other::alive, step.otherAlive);
            if (step.second) {
                EXPECT_EQ(borrowed.GetFirst(), nullptr);
            } else if (step.countedAlive != 0) {
                EXPECT_EQ(borrowed.GetFirst(), &named);
            }
        }
        // Leaves both words holding something at the end of the scope, one an owned Other and one
        // the borrowed Counted, so that their destructors have each kind to deal with.
        owned.SetSecond(new Other(9.0));
        borrowed.SetFirst(&named);
    }
    // The words' ends deleted what they owned, and never the borrowed thing.
    EXPECT_EQ(Counted::alive, 1);
    EXPECT_EQ(Other::alive, 0);
    EXPECT_EQ(named.value, 7);
}

TEST(OneOfTwoTest, ReleaseAndMoveHandTheThingOn)
{
    {
        OwnedPair word;
        word.SetFirst(new Counted(4));
        EXPECT_EQ(word.ReleaseSecond(), nullptr);  // holds the other: nothing given up
        // Once released, the object is no longer the word's to delete. The unique_ptr takes it
        // over and keeps it alive to the end of the block.
        std::unique_ptr<Counted> taken(word.ReleaseFirst());
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(taken->value, 4);
        EXPECT_TRUE(word.IsEmpty());

        word.SetSecond(new Other(2.0));
        OwnedPair moved(std::move(word));
        EXPECT_TRUE(word.IsEmpty());
        ASSERT_TRUE(moved.HoldsSecond());
        EXPECT_EQ(moved.GetSecond()->value, 2.0);
        // The target already owns Counted(5), which the move assignment has to delete. What
        // remains is the Counted in `taken` and the one Other, which has passed through three
        // words without being copied or deleted.
        OwnedPair target;
        target.SetFirst(new Counted(5));
        target = std::move(moved);
        EXPECT_EQ(Counted::alive, 1);  // `taken`; target's own went
        EXPECT_EQ(Other::alive, 1);
    }
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(Other::alive, 0);
}

TEST(OneOfTwoTest, BitsKeepEverySixtyThreeBitNumber)
{
    // The ends of the range and a pattern of alternating bits. 0x5555'5555'5555'5555 has its top
    // bit clear, so it fits 63 bits, and a shift by one place would give a different number.
    const std::uint64_t values[] = {0, 1, 2, 0x5555'5555'5555'5555ULL, qx::Bits63::kMax - 1, qx::Bits63::kMax};
    for (const std::uint64_t value : values) {
        SCOPED_TRACE(value);
        BitsOrOwned word;
        // Starts from an owned object, so that storing the number has something to delete.
        word.SetFirst(new Counted(1));
        word.SetSecond(value);
        EXPECT_TRUE(word.HoldsSecond());
        EXPECT_EQ(word.GetSecond(), value);
        EXPECT_EQ(word.GetFirst(), nullptr);
        EXPECT_EQ(Counted::alive, 0);
    }
    static_assert(sizeof(BitsOrOwned) == sizeof(void*) && sizeof(OwnedPair) == sizeof(void*));
}

TEST(ShortTextTest, EveryFormReadsTheSameInEveryState)
{
    // Static storage outlives the texts set to it, so a text may go on referring to it.
    static constexpr qx::ShortText::Constant kCommon("a text kept once");
    struct Case {
        const char* what;
        std::function<void(qx::ShortText&)> set;
        bool isSet;
        std::string text;
    };
    // "unset" and "empty" read alike and differ only in isSet. The rows of six and seven bytes lie
    // on either side of the change from in place to a block. The two "own text" rows assign a view
    // into the text's present storage: "a longer text" from position 2 must give "longer text", so
    // the old bytes have to last until they are copied.
    const Case cases[] = {
        {"unset", [](qx::ShortText&) {}, false, ""},
        {"reset", [](qx::ShortText& t) { t = "something long enough"; t.reset(); }, false, ""},
        {"empty", [](qx::ShortText& t) { t = ""; }, true, ""},
        {"one byte", [](qx::ShortText& t) { t = "x"; }, true, "x"},
        {"six bytes in place", [](qx::ShortText& t) { t = "abcdef"; }, true, "abcdef"},
        {"seven bytes in a block", [](qx::ShortText& t) { t = "abcdefg"; }, true, "abcdefg"},
        {"zero byte inside", [](qx::ShortText& t) { t = std::string_view("a\0b", 3); }, true,
         std::string("a\0b", 3)},
        {"long", [](qx::ShortText& t) { t = std::string(300, 'q'); }, true, std::string(300, 'q')},
        {"constant", [](qx::ShortText& t) { t.SetConstant(kCommon); }, true, "a text kept once"},
        {"its own text again", [](qx::ShortText& t) { t = "a longer text"; t = t.view().substr(2); }, true,
         "longer text"},
        {"its own short text again", [](qx::ShortText& t) { t = "abc"; t = t.view().substr(1); }, true, "bc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qx::ShortText text;
        c.set(text);
        const std::string& expected = c.text;
        EXPECT_EQ(static_cast<bool>(text), c.isSet);
        EXPECT_EQ(text.view(), expected);
        EXPECT_EQ(text.size(), expected.size());
        EXPECT_EQ(text.empty(), expected.empty());
        EXPECT_EQ(std::memcmp(text.c_str(), expected.c_str(), expected.size() + 1), 0);  // closing zero too
        // Copies and moves read the same and stay apart from the source.
        qx::ShortText copy(text);
        qx::ShortText assigned;
        // Gives the target a long text first, so the copy assignment also has to replace existing
        // content.
        assigned = "to be replaced by the copy";
        assigned = text;
        EXPECT_EQ(copy.view(), expected);
        EXPECT_EQ(assigned.view(), expected);
        EXPECT_EQ(static_cast<bool>(copy), c.isSet);
        text = "changed afterwards";
        EXPECT_EQ(copy.view(), expected);
        qx::ShortText moved(std::move(copy));
        EXPECT_EQ(moved.view(), expected);
        // After the move the source must be unset, not merely empty, whichever row it came from.
        EXPECT_FALSE(copy);
        EXPECT_TRUE(copy.empty());
        assigned = std::move(moved);
        EXPECT_EQ(assigned.view(), expected);
        assigned = *&assigned;  // self-assignment keeps the text
        EXPECT_EQ(assigned.view(), expected);
    }
    static_assert(sizeof(qx::ShortText) == sizeof(void*));
}

// How a uid is stored must not show: what was assigned comes back exactly. The first row has the
// generated form, a letter a before a lower-case version 4 GUID. The next four each break one
// condition of it: the version digit, the variant digit, the case or the leading letter. The rest
// are not GUIDs at all.
TEST(CompactUidTest, KeepsGeneratedGuidsAsBytesAndAnyOtherTextAsGiven)
{
    constexpr const char* kGuid = "a0123abcd-ef01-4a23-89ab-cdef01234567";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"generated", kGuid},
        {"version 1", "a0123abcd-ef01-1a23-89ab-cdef01234567"},
        {"other variant", "a0123abcd-ef01-4a23-c9ab-cdef01234567"},
        {"upper case", "a0123ABCD-EF01-4A23-89AB-CDEF01234567"},
        {"no leading a", "0123abcd-ef01-4a23-89ab-cdef01234567"},
        {"short", "p1"},
        {"empty", ""},
        {"zero byte inside", std::string("a\0b", 3)},
        {"long text", std::string(100, 'u')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qx::CompactUid uid;
        EXPECT_FALSE(uid);
        // An unset uid gives null here but an empty text from Get. The "empty" row shows the
        // difference from a uid set to an empty text, which counts as set.
        EXPECT_EQ(uid.c_str(), nullptr);
        EXPECT_EQ(uid.Get(), "");
        uid = c.text;
        EXPECT_TRUE(uid);
        qx::CompactUid::Buffer buffer;
        EXPECT_EQ(uid.View(buffer), c.text);
        EXPECT_EQ(uid.Get(), c.text);
        // Copied before the first call of c_str, so this copy comes from a uid not yet printed,
        // while `assigned` further down comes from a printed one.
        const qx::CompactUid copy(uid);
        EXPECT_STREQ(uid.c_str(), c.text.c_str());  // printed once, then kept
        EXPECT_EQ(uid.c_str(), uid.c_str());
        EXPECT_EQ(uid.Get(), c.text);
        EXPECT_EQ(copy.Get(), c.text);
        qx::CompactUid assigned;
        assigned = "to be replaced";
        assigned = uid;  // a printed GUID copies back to bytes
        EXPECT_EQ(assigned.Get(), c.text);
        // The view may lie in the uid's own storage or in the buffer, so the assignment must not
        // drop the old text before it has read the new.
        assigned = assigned.View(buffer);  // its own text
        EXPECT_EQ(assigned.Get(), c.text);
        assigned.reset();
        EXPECT_FALSE(assigned);
    }
    unsigned char bytes[16];
    ASSERT_TRUE(ReadGuidId(kGuid, bytes));
    qx::CompactUid fromBytes;
    fromBytes.SetGuid(bytes);
    EXPECT_EQ(fromBytes.Get(), kGuid);
    // Byte 6 carries the version in its upper half. Going from 0x4A to 0x1A turns 4a23 into 1a23
    // and leaves the other digits alone.
    bytes[6] = 0x1A;  // version 1: kept as its text, still the same uid
    qx::CompactUid version1;
    version1.SetGuid(bytes);
    EXPECT_EQ(version1.Get(), "a0123abcd-ef01-1a23-89ab-cdef01234567");
    static_assert(sizeof(qx::CompactUid) == 16);
}

TEST(CompactUidTest, ThreadsPrintingAtOnceSeeOneText)
{
    // A uid is printed once and then kept, so each gives the threads a single chance to collide; a
    // new one is made for each round.
    for (int round = 0; round < 20; ++round) {
        qx::CompactUid uid;
        uid = NewGuidId();
        // Taken with Get, so that the first call of c_str is left to the threads.
        const std::string expected = uid.Get();
        std::vector<std::thread> threads;
        // Sized before the threads start. Each thread writes its own element and nothing moves
        // them, so no lock is needed.
        std::vector<std::string> seen(4);
        // The index is captured by value, because the loop changes it while the threads already
        // run.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] { seen[t] = uid.c_str(); });
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& text : seen)
            EXPECT_EQ(text, expected);
    }
}

}  // namespace

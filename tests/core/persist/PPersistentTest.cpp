/*
 * Pins down what PPersistent, the base of the stored objects, promises: its time stamp and
 * trailer, uuid, name, change count and flags. Store writes the stamp as a tagged trailer and
 * Restore or ReadTrailer takes it back, refusing unknown tags without touching the old stamp.
 * Several tests probe the compact forms in which stamps, uuids and rare settings are kept: the
 * form must not show from outside. Helpers build stamps, compare them and capture the stored text,
 * and a fixture fixes the clock for whatever stamps the current time.
 */
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CPerDatabase.h"
#include "core/persist/Clock.h"
#include "core/persist/IOInterfaces.h"
#include "core/persist/PPersistent.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace {

// Adds nothing but the class name, so the tests see the base class's own behaviour.
class CTestRecord : public PPersistent {
public:
    using PPersistent::PPersistent;
    const char* GetClassName() const override { return "CTestRecord"; }
};

// Takes the numbers as struct tm counts them, with years from 1900 and months from 0: 124, 5, 12
// is 12 June 2024. The same numbers appear in a trailer.
struct tm Stamp(int year, int mon, int mday, int hour, int min, int sec)
{
    struct tm t {};
    t.tm_year = year;
    t.tm_mon = mon;
    t.tm_mday = mday;
    t.tm_hour = hour;
    t.tm_min = min;
    t.tm_sec = sec;
    t.tm_isdst = -1;
    return t;
}

// Compares the six fields a trailer holds; weekday, day of the year and the daylight saving flag
// are left to SameNine.
void ExpectStamp(const PPersistent& object, const struct tm& expected)
{
    struct tm got {};
    object.GetTimeStamp(got);
    EXPECT_EQ(got.tm_year, expected.tm_year);
    EXPECT_EQ(got.tm_mon, expected.tm_mon);
    EXPECT_EQ(got.tm_mday, expected.tm_mday);
    EXPECT_EQ(got.tm_hour, expected.tm_hour);
    EXPECT_EQ(got.tm_min, expected.tm_min);
    EXPECT_EQ(got.tm_sec, expected.tm_sec);
}

// The object is not const because storing changes it: a complete store clears the modified flag,
// and the write-nothing flag is used up.
std::string Stored(PPersistent& object)
{
    COStream os;
    object.Store(os);
    return os.GetString();
}

// 2024-06-12 10:05:07
const struct tm kJune = Stamp(124, 5, 12, 10, 5, 7);

TEST(PPersistent, StoreWritesTheTrailer)
{
    CTestRecord record;
    record.SetTimeStamp(kJune);
    record.SetModified(true);
    record.SetWriteNothing(false);
    // The order after the tag is year, month, day, hour, minute, second, the reverse of struct tm.
    EXPECT_EQ(Stored(record), "V1.1:124:5:12:10:5:7:");
    EXPECT_FALSE(record.IsModified());
}

TEST(PPersistent, StoreHonoursTheDatabaseFlags)
{
    CTestRecord record;
    record.SetTimeStamp(kJune);
    record.SetModified(true);
    record.SetWriteNothing(true);
    EXPECT_EQ(Stored(record), "");
    EXPECT_FALSE(record.IsWriteNothing());
    EXPECT_EQ(Stored(record), "V1.1:124:5:12:10:5:7:");  // the flag is for one store only

    record.SetTrailerInStream(false);
    EXPECT_EQ(Stored(record), "");
    // Restore would refuse the tag V9 if it looked at it, so a good stream shows that the text was
    // left alone.
    CIStream is(std::string_view("V9:1:2:"));
    record.Restore(is);
    EXPECT_TRUE(is.good());
    EXPECT_EQ(is.PeekChar(), 'V');  // nothing read without a trailer in the stream
}

TEST(PPersistent, AStoreCutShortKeepsTheObjectModified)
{
    CTestRecord record;
    record.SetTimeStamp(kJune);
    record.SetModified(true);
    // The trailer needs 21 characters, so a buffer of 10 cuts it short. Clearing the modified flag
    // then would pass a lost change off as saved.
    char buf[10];
    COStream os(buf, sizeof buf);
    record.Store(os);
    EXPECT_TRUE(os.fail());
    EXPECT_TRUE(record.IsModified());
}

TEST(PPersistent, RestoreReadsOrRefusesTrailers)
{
    struct Row {
        const char* input;
        bool ok;
        bool stamped;  // the stamp became kJune
    };
    // A tag must match as a whole: V1.10 is refused although it begins like V1.1. An empty stream
    // is no error and leaves the stamp as it was.
    const Row rows[] = {
        {"V1.1:124:5:12:10:5:7:", true, true},
        {"V1.0:124:5:12:10:5:7:", true, true},
        {"124:5:12:10:5:7:", true, true},  // untagged
        {"", true, false},                 // no trailer at all
        {"V1.2:1:2:3:4:5:6:", false, false},
        {"V1.10:1:2:3:4:5:6:", false, false},
        {"V2:1:2:3:4:5:6:", false, false},
        {"V1.1:124:5:x:10:5:7:", false, false},
        {"V1.1:124:5:12:10:5:", false, false},  // five integers
        {"V1234567890123456789012345678901234567890123456789012:1:2:3:4:5:6:", false, false},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].input);
        CTestRecord record;
        const struct tm before = Stamp(1, 2, 3, 4, 5, 6);
        record.SetTimeStamp(before);
        // Set first to show that Restore clears the flag in every row, the refused ones included.
        record.SetOwnFile(true);
        CIStream is{std::string_view(rows[i].input)};
        record.Restore(is);
        EXPECT_EQ(!is.fail(), rows[i].ok);
        EXPECT_FALSE(record.IsOwnFile());
        // A refused trailer must not leave a half-filled stamp. In 124:5:x two good numbers come
        // before the bad one, and the old stamp still stands whole.
        ExpectStamp(record, rows[i].stamped ? kJune : before);
        if (rows[i].ok && rows[i].stamped) {
            // Whichever form was read, the newest tag is written.
            EXPECT_EQ(Stored(record), "V1.1:124:5:12:10:5:7:");
        }
    }
}

// Hands out one byte per read.
class ByteDevice : public PInputInterface {
public:
    // Keeps a view, so the text must outlive the device.
    explicit ByteDevice(std::string_view data) : m_data(data) {}
    // Gives one byte however many are asked for, and 0 at the end, so a reader cannot count on
    // finding a whole trailer at hand.
    int ReadBlock(char* buffer, int length, int) override
    {
        if (m_at >= m_data.size() || length <= 0)
            return 0;
        *buffer = m_data[m_at++];
        return 1;
    }

private:
    std::string_view m_data;
    std::size_t m_at = 0;
};

// A trailer at hand in the stream is taken in one step; one that is not (a device
// read byte by byte) goes through the general reader. Both must read every form alike:
// the same answer, stamp, failures, and bytes taken.
TEST(PPersistent, TrailerAtHandReadsAsOneReadByteByByte)
{
    // The length 18 is given because the text has a zero byte inside its tag.
    const std::string withNul("V1\0.9:1:2:3:4:5:6:", 18);
    // The numbers sit around the limits of a quick reader: nine digits always fit an int, while of
    // the ten-digit ones 1000000000 fits and 2147483648 does not.
    const std::string forms[] = {
        "V1.1:124:5:12:10:5:7:next",
        "V1.1:-5:0:-1:23:59:60:",
        "V1.1:999999999:1:2:3:4:5:",
        "V1.1:-999999999:1:2:3:4:5:",
        "V1.1:1000000000:1:2:3:4:5:",   // ten digits
        "V1.1:2147483648:1:2:3:4:5:",   // past the int range
        "V1.1:0000000000124:1:2:3:4:5:",
        "V1.1: 124:5:12:10:5:7:",       // white space before a number
        "V1.1:+124:5:12:10:5:7:",
        "V1.1:124;5,12 10:5:7:",        // other separators
        "V1.1:124:5:12:10:5:7",         // cut off before the last ':'
        "V1.1:124:5:12:10:5:",
        "V1.1:124:5:-:10:5:7:",
        "V1.1:124:5:--1:10:5:7:",
        "V1.2:124:5:12:10:5:7:",
        "V1.0:124:5:12:10:5:7:",
        "V:124:5:12:10:5:7:",
        "V1.1124:5:12:10:5:7:",
        withNul,
        "V12345678901234567890123456789012345678901234567890:1:2:3:4:5:6:",   // a tag of 51 bytes
        "V1234567890123456789012345678901234567890123456789:1:2:3:4:5:6:",    // of 50
        "124:5:12:10:5:7:",
        "-1:5:12:10:5:7:x",
        "x124:5:12:10:5:7:",
        "",
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        const struct tm before = Stamp(1, 2, 3, 4, 5, 6);
        CTestRecord atHand;
        atHand.SetTimeStamp(before);
        CIStream block{std::string_view(form)};
        const bool blockOk = atHand.ReadTrailer(block);

        CTestRecord byteWise;
        byteWise.SetTimeStamp(before);
        ByteDevice device(form);
        CIStream bytes(device, 1);
        const bool bytesOk = byteWise.ReadTrailer(bytes);

        // The two readers are held against each other, not against fixed answers; the test above
        // says which forms are right. Offset and next character count as well, since whatever
        // follows in the stream is read from there.
        EXPECT_EQ(blockOk, bytesOk);
        EXPECT_EQ(block.fail(), bytes.fail());
        EXPECT_EQ(block.GetFailures(), bytes.GetFailures());
        EXPECT_EQ(block.GetOffset(), bytes.GetOffset());
        EXPECT_EQ(block.PeekChar(), bytes.PeekChar());
        ExpectStamp(atHand, byteWise.GetTimeStamp());
    }
}

TEST(PPersistent, RestoredStampHasNoDaylightSavingFlag)
{
    CTestRecord record;
    CIStream is(std::string_view("V1.1:124:5:12:10:5:7:next"));
    record.Restore(is);
    // A trailer has no field for daylight saving, so the flag must read as unknown; 0 would claim
    // standard time.
    EXPECT_EQ(record.GetTimeStamp().tm_isdst, -1);
    EXPECT_EQ(is.PeekChar(), 'n');
}

class WithFixedClock : public ::testing::Test {
protected:
    static constexpr std::int64_t kNow = 1700000000;
    // The expected local time is computed, not written out, because it depends on the time zone of
    // the machine. The clock stays fixed until the fixture is destroyed.
    WithFixedClock() : m_clock(kNow) { EXPECT_TRUE(qx::ToLocalTime(kNow, m_now)); }
    qx::ScopedFixedClock m_clock;
    struct tm m_now {};
};

TEST_F(WithFixedClock, TimeStampFromTheEndOfAText)
{
    struct Row {
        const char* text;
        bool found;
    };
    // The trailer must close the text, with at most line ends behind it. The tag is required here,
    // unlike in Restore, so bare numbers at the end of a body are not taken for a stamp.
    const Row rows[] = {
        {"TEMPLATE body V1.1:124:5:12:10:5:7:", true},
        {"body\nV1.0:124:5:12:10:5:7:\r\n", true},
        {"V1.1:124:5:12:10:5:7:", true},
        {"V1.2:124:5:12:10:5:7:", false},
        {"V1.1:124:5:12:10:5:", false},
        {"124:5:12:10:5:7:", false},
        {"no trailer", false},
        {"", false},
        {"V1.1:124:5:12:10:5:7:tail", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CTestRecord record;
        EXPECT_EQ(record.SetTimeStampFromTextEnd(row.text), row.found);
        // When nothing is found the stamp becomes the current time; it does not stay as it was.
        ExpectStamp(record, row.found ? kJune : m_now);
    }
}

TEST_F(WithFixedClock, TouchStampsAndCounts)
{
    CTestRecord record;
    record.Touch();
    ExpectStamp(record, m_now);
    EXPECT_TRUE(record.IsModified());
    // Without a database there is nobody to hand out a number, so the count stays 0.
    EXPECT_EQ(record.GetChangeCount(), 0);

    record.Touch(&kJune, 42);
    ExpectStamp(record, kJune);
    EXPECT_EQ(record.GetChangeCount(), 42);
}

TEST_F(WithFixedClock, TouchTakesTheDatabasesNextChangeCount)
{
    // Declared before the record, so that it is destroyed after it.
    CPerDatabase db;
    CTestRecord record(&db);
    record.Touch();
    const std::int64_t first = record.GetChangeCount();
    EXPECT_GT(first, 0);
    // The record takes the count the database has just reached, so later touches get larger
    // numbers.
    EXPECT_EQ(first, db.GetChangeCount());
    record.Touch();
    EXPECT_GT(record.GetChangeCount(), first);
    record.Touch(nullptr, 5);  // a given count wins
    EXPECT_EQ(record.GetChangeCount(), 5);
}

TEST(PPersistent, ReadUuidIsBounded)
{
    // The letter a followed by the usual 36 characters of a guid.
    const std::string uuid = "a01234567-89ab-cdef-0123-456789abcdef";  // 37 characters
    ASSERT_EQ(uuid.size(), PPersistent::kUuidLength);
    CTestRecord record;
    const std::string input = uuid + ":rest";
    CIStream ok{std::string_view(input)};
    record.ReadUuid(ok);
    EXPECT_TRUE(ok.good());
    EXPECT_EQ(record.GetUuid(), uuid);
    EXPECT_EQ(ok.PeekChar(), 'r');

    // With 40 characters the text is refused and the old uuid kept. SetAttribute and SetUuid
    // instead cut a long text to 37.
    const std::string longer = uuid + "XYZ:";
    CIStream tooLong{std::string_view(longer)};
    record.ReadUuid(tooLong);
    EXPECT_TRUE(tooLong.fail());
    EXPECT_EQ(record.GetUuid(), uuid);  // unchanged

    // An empty field is valid input and clears the uuid.
    CIStream empty(std::string_view(":"));
    record.ReadUuid(empty);
    EXPECT_FALSE(record.HasUuid());
}

TEST(PPersistent, UuidAttribute)
{
    CTestRecord record;
    std::string value;
    EXPECT_FALSE(record.GetAttribute("UUID", value));
    EXPECT_TRUE(record.SetAttribute("UUID", "a01234567-89ab-cdef-0123-456789abcdefTOO-LONG"));
    EXPECT_EQ(record.GetUuidCopy(), "a01234567-89ab-cdef-0123-456789abcdef");
    // An attribute name the base class does not know is answered with false.
    EXPECT_FALSE(record.SetAttribute("Name", "x"));
    EXPECT_TRUE(record.SetAttribute("UUID", nullptr));
    EXPECT_EQ(record.GetUuidCopy(), "");
    record.SetUuid("short");
    EXPECT_EQ(record.GetUuid(), "short");
    record.SetUuid(static_cast<const char*>(nullptr));
    EXPECT_FALSE(record.HasUuid());
}

// Generated uids are kept as their bytes, every other text as given: each must
// read back exactly, through CopyHeader too, and setting one form over the
// other must leave nothing of the first.
TEST(PPersistent, UuidOfEveryFormReadsBackAsSet)
{
    // The later cases differ from this text in one detail each: case, version digit, first letter,
    // a separator, the length or a letter beyond f. Taken for a generated uid and packed into
    // bytes, they would read back changed.
    const std::string guid = "a0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    struct Case {
        std::string set;
        std::string expected;
    } cases[] = {
        {guid, guid},
        {"a00000000-0000-4000-8000-000000000000", "a00000000-0000-4000-8000-000000000000"},
        {"affffffff-ffff-4fff-bfff-ffffffffffff", "affffffff-ffff-4fff-bfff-ffffffffffff"},
        {"A0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", "A0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"},  // upper case
        {"a0f1e2d3c-4b5a-1978-8695-a4b3c2d1e0f9", "a0f1e2d3c-4b5a-1978-8695-a4b3c2d1e0f9"},  // version 1
        {"b0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9", "b0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9"},
        {"a0f1e2d3c+4b5a-4978-8695-a4b3c2d1e0f9", "a0f1e2d3c+4b5a-4978-8695-a4b3c2d1e0f9"},
        {"a0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f", "a0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f"},  // one short
        {guid + "0", guid},                                                                // cut to 37
        {"a0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0g9", "a0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0g9"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        // Starts from no uuid, from one kept as bytes and from one kept as text, so each change
        // between the forms is covered.
        for (const std::string& before : {std::string(), guid, std::string("other")}) {
            CTestRecord record;
            record.SetUuid(before);
            record.SetUuid(std::string_view(c.set));
            EXPECT_TRUE(record.HasUuid());
            EXPECT_EQ(record.GetUuid(), c.expected);
            CTestRecord copy;
            copy.SetUuid(before);
            copy.CopyHeader(record);
            EXPECT_EQ(copy.GetUuid(), c.expected);
            record.SetUuid(std::string_view());
            EXPECT_FALSE(record.HasUuid());
            EXPECT_EQ(record.GetUuid(), "");
            EXPECT_EQ(copy.GetUuid(), c.expected);  // the copy is its own
        }
    }
}

TEST(PPersistent, NewUuidIsAFreshGuidText)
{
    CTestRecord a, b;
    a.SetNewUuid();
    b.SetNewUuid();
    const std::string text = a.GetUuid();
    ASSERT_EQ(text.size(), PPersistent::kUuidLength);
    // After the leading a come eight hex digits and a dash, which puts the version digit at index
    // 15. The variant digit follows at index 20 and is one of 8, 9, a and b in a version 4 guid.
    EXPECT_EQ(text[0], 'a');
    EXPECT_EQ(text[15], '4');
    EXPECT_NE(std::string("89ab").find(text[20]), std::string::npos);
    EXPECT_NE(a.GetUuid(), b.GetUuid());
    CTestRecord copy;
    copy.SetUuid(text);
    EXPECT_EQ(copy.GetUuid(), text);
}

TEST(PPersistent, AssignAndCopyHeader)
{
    CTestRecord source;
    source.SetName("Job1");
    source.SetTimeStamp(kJune);
    source.SetUuid("a-source");
    source.SetChangeCount(9);

    CTestRecord assigned;
    // Assign takes over name and stamp but neither uuid nor change count, so the target does not
    // pass for the same object. CopyHeader takes all four.
    assigned.Assign(source);
    EXPECT_EQ(assigned.GetName(), "Job1");
    ExpectStamp(assigned, kJune);
    EXPECT_FALSE(assigned.HasUuid());
    EXPECT_EQ(assigned.GetChangeCount(), 0);

    CTestRecord header;
    header.CopyHeader(source);
    EXPECT_EQ(header.GetName(), "Job1");
    ExpectStamp(header, kJune);
    EXPECT_EQ(header.GetUuid(), "a-source");
    EXPECT_EQ(header.GetChangeCount(), 9);

    header.Assign(header);  // self: no change
    EXPECT_EQ(header.GetName(), "Job1");
}

// A stamp keeps the nine numbers it is given, whatever their range; the six it
// stores come back exactly through a trailer.
TEST(PPersistent, StampKeepsItsNumbersAndTheTrailerRoundTrips)
{
    // The fields follow the order of struct tm, seconds first, while the trailer text begins with
    // the year.
    struct Row {
        int sec, min, hour, mday, mon, year, wday, yday, isdst;
        const char* trailer;
    };
    // The lowest int is written as a difference because 2147483648 alone does not fit an int. No
    // value is brought into a calendar range: month 13 and minute -1 stay as they are.
    const Row rows[] = {
        {7, 5, 10, 12, 5, 124, 3, 163, 1, "V1.1:124:5:12:10:5:7:"},
        {-2147483647 - 1, 0, 0, 0, 0, 2147483647, 0, 0, -1, "V1.1:2147483647:0:0:0:0:-2147483648:"},
        {61, -1, 99, -5, 13, -1900, 9, 400, 7, "V1.1:-1900:13:-5:99:-1:61:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.trailer);
        struct tm t {};
        t.tm_sec = row.sec;
        t.tm_min = row.min;
        t.tm_hour = row.hour;
        t.tm_mday = row.mday;
        t.tm_mon = row.mon;
        t.tm_year = row.year;
        t.tm_wday = row.wday;
        t.tm_yday = row.yday;
        t.tm_isdst = row.isdst;
        CTestRecord record;
        record.Touch(&t, 1);
        const struct tm got = record.GetTimeStamp();
        EXPECT_EQ(got.tm_wday, row.wday);
        EXPECT_EQ(got.tm_yday, row.yday);
        EXPECT_EQ(got.tm_isdst, row.isdst);
        ExpectStamp(record, t);
        EXPECT_EQ(Stored(record), row.trailer);

        CTestRecord back;
        CIStream is(std::string_view(row.trailer));
        back.Restore(is);
        // Checks the six stored fields; the other three are not in the trailer and cannot come
        // back.
        ExpectStamp(back, t);
        EXPECT_EQ(Stored(back), row.trailer);
    }
}

// Leaves out tm_gmtoff and tm_zone, which are no part of the nine numbers and are checked apart.
bool SameNine(const struct tm& a, const struct tm& b)
{
    return a.tm_sec == b.tm_sec && a.tm_min == b.tm_min && a.tm_hour == b.tm_hour && a.tm_mday == b.tm_mday &&
           a.tm_mon == b.tm_mon && a.tm_year == b.tm_year && a.tm_wday == b.tm_wday && a.tm_yday == b.tm_yday &&
           a.tm_isdst == b.tm_isdst;
}

// Each field at and just past the ends of the range a compact stamp holds:
// the nine numbers come back as set, through copies between objects and when
// one stamp replaces another of the other kind.
TEST(PPersistent, StampAtTheEdgesOfEveryFieldReadsBackAsSet)
{
    struct Row {
        int tm::*field;
        int values[4];
    };
    // In each row the middle two values are the ends of the range and the outer two lie just past
    // them. The ranges come to 6+6+5+5+4+3+9+2+23 = 63 bits in all, for instance 0 to 63 for
    // seconds and -1 to 2 for the daylight saving flag.
    const Row rows[] = {
        {&tm::tm_sec, {-1, 0, 63, 64}},
        {&tm::tm_min, {-1, 0, 63, 64}},
        {&tm::tm_hour, {-1, 0, 31, 32}},
        {&tm::tm_mday, {-1, 0, 31, 32}},
        {&tm::tm_mon, {-1, 0, 15, 16}},
        {&tm::tm_wday, {-1, 0, 7, 8}},
        {&tm::tm_yday, {-1, 0, 511, 512}},
        {&tm::tm_isdst, {-2, -1, 2, 3}},
        {&tm::tm_year, {-(1 << 22) - 1, -(1 << 22), (1 << 22) - 1, 1 << 22}},
    };
    struct tm base = kJune;
    base.tm_wday = 3;
    base.tm_yday = 163;
    base.tm_isdst = 0;
    // Holds a stamp within all ranges, to be replaced by each tested one and to replace it in
    // turn.
    CTestRecord ordinary;
    ordinary.SetTimeStamp(base);
    for (const Row& row : rows) {
        for (int value : row.values) {
            SCOPED_TRACE(value);
            struct tm t = base;
            t.*row.field = value;
            CTestRecord record, header, assigned;
            record.SetTimeStamp(t);
            EXPECT_TRUE(SameNine(record.GetTimeStamp(), t));
            header.CopyHeader(record);
            assigned.Assign(record);
            EXPECT_TRUE(SameNine(header.GetTimeStamp(), t));
            EXPECT_TRUE(SameNine(assigned.GetTimeStamp(), t));
            // With a value out of range this goes from the wide form to the compact one, and the
            // Assign below goes the other way.
            header.CopyHeader(ordinary);
            EXPECT_TRUE(SameNine(header.GetTimeStamp(), base));
            ordinary.Assign(record);
            EXPECT_TRUE(SameNine(ordinary.GetTimeStamp(), t));
            // Needed for the next round as well: the object is shared by all rounds and must start
            // each from the base stamp.
            ordinary.SetTimeStamp(base);
            EXPECT_TRUE(SameNine(ordinary.GetTimeStamp(), base));
            // The offset and zone name are not kept; they come back as zero and null.
            EXPECT_EQ(record.GetTimeStamp().tm_gmtoff, 0);
            EXPECT_EQ(record.GetTimeStamp().tm_zone, nullptr);
        }
    }
    // A fresh object's stamp: all zero, daylight saving unknown.
    struct tm none {};
    none.tm_isdst = -1;
    EXPECT_TRUE(SameNine(CTestRecord().GetTimeStamp(), none));
}

// The settings most objects leave at their defaults are kept apart: each may
// be set and cleared alone, and reads its default until set.
TEST(PPersistent, RareSettingsAreIndependent)
{
    // A made-up address that is stored and compared but never followed.
    auto* pool = reinterpret_cast<CSysFontPool*>(alignof(std::max_align_t));
    struct Row {
        const char* what;
        void (*set)(PPersistent&, bool on);
    };
    // The order must match the digits that state() builds, because row i is expected to switch
    // digit i. A new row needs a digit at the same place.
    const Row rows[] = {
        {"name", [](PPersistent& p, bool on) { p.SetName(on ? "Job1" : ""); }},
        {"pool", [](PPersistent& p, bool on) { p.SetFontPool(on ? reinterpret_cast<CSysFontPool*>(16) : nullptr); }},
        {"count", [](PPersistent& p, bool on) { p.SetChangeCount(on ? -7 : 0); }},
        {"modified", [](PPersistent& p, bool on) { p.SetModified(on); }},
        {"write nothing", [](PPersistent& p, bool on) { p.SetWriteNothing(on); }},
        {"own file", [](PPersistent& p, bool on) { p.SetOwnFile(on); }},
        {"no trailer", [](PPersistent& p, bool on) { p.SetTrailerInStream(!on); }},
    };
    // Gives one digit per setting, 0 meaning the default. The trailer flag is on by default, so it
    // is turned round here.
    auto state = [](const PPersistent& p) {
        return std::to_string(!p.GetName().empty()) + std::to_string(p.GetFontPool() != nullptr) +
               std::to_string(p.GetChangeCount() != 0) + std::to_string(p.IsModified()) +
               std::to_string(p.IsWriteNothing()) + std::to_string(p.IsOwnFile()) +
               std::to_string(!p.IsTrailerInStream());
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        std::string expected(std::size(rows), '0');
        CTestRecord record;
        rows[i].set(record, false);  // a default stays a default
        EXPECT_EQ(state(record), expected);
        rows[i].set(record, true);
        expected[i] = '1';
        EXPECT_EQ(state(record), expected);
        // Clearing one setting while its neighbour is set must leave the neighbour alone: for the
        // first row the state goes from 1000000 to 0100000. The remainder pairs the last row with
        // the first.
        rows[(i + 1) % std::size(rows)].set(record, true);
        rows[i].set(record, false);
        expected[i] = '0';
        expected[(i + 1) % std::size(rows)] = '1';
        EXPECT_EQ(state(record), expected);
    }
    CTestRecord record;
    record.SetFontPool(pool);
    EXPECT_EQ(record.GetFontPool(), pool);
    // The lowest 64-bit value shows that the count is kept in full width.
    record.SetChangeCount(INT64_MIN);
    EXPECT_EQ(record.GetChangeCount(), INT64_MIN);
}

// An object without a name reads an empty one; names move to and from none
// through SetName, Assign and CopyHeader.
TEST(PPersistent, NameFromAndToNone)
{
    CTestRecord unnamed, named;
    EXPECT_EQ(unnamed.GetName(), "");
    unnamed.SetName("");
    EXPECT_TRUE(unnamed.GetName().empty());
    named.SetName("Font1");

    CTestRecord target;
    target.SetName("old");
    // Copying from an object without a name must clear the old one, not skip the field.
    target.Assign(unnamed);
    EXPECT_EQ(target.GetName(), "");
    target.Assign(named);
    EXPECT_EQ(target.GetName(), "Font1");
    target.CopyHeader(unnamed);
    EXPECT_EQ(target.GetName(), "");
    target.CopyHeader(named);
    EXPECT_EQ(target.GetName(), "Font1");
    EXPECT_EQ(unnamed.GetName(), "");

    // A name set from part of itself.
    target.SetName(std::string_view(target.GetName()).substr(1));
    // The view given to SetName points into the very text being replaced. The new name must be
    // taken before the old one is changed or freed.
    EXPECT_EQ(target.GetName(), "ont1");
}

TEST(PPersistent, BaseAnswers)
{
    CTestRecord record;
    // The base class accepts whatever category and name it is asked about here.
    EXPECT_TRUE(record.IsValid("Order", "Job1"));
    EXPECT_TRUE(record.IsStoredUnder("Job1"));
    EXPECT_TRUE(record.IsComplete());
    EXPECT_TRUE(record.IsTrailerInStream());
    EXPECT_FALSE(record.IsOwnFile());
    EXPECT_FALSE(record.IsWriteNothing());
    EXPECT_EQ(record.GetDatabase(), nullptr);
}

TEST(PPersistent, ExceptionCarriesCodeTextAndPosition)
{
    try {
        throw PPersistent::Exception(PPersistent::Exception::kOwnFileMissing, "CFont");
    } catch (const std::exception& e) {
        // Caught as std::exception to show that general handlers see it; the cast to a reference
        // throws if the type is another one.
        auto& p = dynamic_cast<const PPersistent::Exception&>(e);
        EXPECT_EQ(p.code, 2323);
        EXPECT_STREQ(p.text, "CFont");
        EXPECT_EQ(p.position, 0);
        EXPECT_STREQ(e.what(), "CFont");
    }
    PPersistent::Exception parse(1794, "CTemplate", 3 * 65536 + 7);
    // 3 * 65536 + 7 is more than 16 bits can hold, so the position must be kept whole.
    EXPECT_EQ(parse.position, 196615);
    EXPECT_EQ(PPersistent::Exception::kNoNameOrUnreadable, 1793);
}

}  // namespace

/*
 * Checks serial number counters from the bottom up: first the free functions that compare,
 * convert, step, pad and range-check counter texts, then the CSerial field whose behaviour rests
 * on the same rules. Tables of cases run through a loop, and SCOPED_TRACE names the failing row.
 * The field tests build a CSerial with MakeSerial and drive it with Update(2), which counts one
 * marking and steps the value once the repeat count is full. Value and count are also written to a
 * slot outside the field, so the last tests check the slot's bytes, restoring from it, and which
 * slot a copy writes to.
 */
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/SerialCounter.h"
#include "core/graphics/fields/internal/SerialStepping.h"

#include "tests/core/graphics/fields/DynamicTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Leading spaces and zeros carry no weight, and of the remaining texts the shorter one is smaller:
// "ZZ" sorts before "AAA" although 'Z' is above 'A'. Texts of equal length are decided by their
// characters, so "AZ" comes before "BA".
TEST(CounterTextTest, CompareIgnoresPaddingAndAnyLength)
{
    // Forty digits fit no built-in integer type, so these cases fail if the comparison ever goes
    // through a number. The two texts differ in the last position alone, which also catches a
    // comparison that stops early.
    const std::string long1(40, '7');
    std::string long2 = long1;
    long2[39] = '8';
    struct Case {
        std::string a, b;
        int order;
    };
    const std::vector<Case> cases = {
        {"0009", "0010", -1}, {"  9", "10", -1}, {"0010", "10", 0}, {"  ", "000", 0},
        {"AZ", "BA", -1},     {"ZZ", "AAA", -1}, {long1, long2, -1}, {long2, long1, 1},
        {"00" + long1, long1, 0}, {std::string(25, '9'), "1" + std::string(25, '0'), -1},
        {"\xE4", "z", 1},  // bytes compare unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " vs " + c.b);
        const int order = CompareCounterText(c.a.c_str(), c.b.c_str());
        // Reduces the result to -1, 0 or 1, because the comparison promises a sign and not a
        // particular magnitude.
        EXPECT_EQ((order > 0) - (order < 0), c.order);
    }
    // A null text compares like zero: equal to "0" and below "1".
    EXPECT_EQ(CompareCounterText(nullptr, "0"), 0);
    EXPECT_LT(CompareCounterText(nullptr, "1"), 0);
}

// These numerals have no zero digit: with 'A' to 'Z' each position counts 1 to 26, and the result
// is shifted so that "A" is 0. "AB" gives 1*26 + 2 - 1 = 27 and "ZZ" gives 26*26 + 26 - 1 = 701.
// With '1' to '9' the base is 9, so "11" gives 9 + 1 - 1 = 9. A one-character range simply counts
// characters, which makes "xxx" 2.
TEST(CounterTextTest, BijectiveNumeralsBothWays)
{
    struct Case {
        const char* text;
        char start, end;
        int value;
    };
    const Case cases[] = {
        {"A", 'A', 'Z', 0},   {"Z", 'A', 'Z', 25},  {"AA", 'A', 'Z', 26}, {"AB", 'A', 'Z', 27},
        {"ZZ", 'A', 'Z', 701}, {"  AB", 'A', 'Z', 27}, {"AB", 'Z', 'A', 27},  // reversed range
        {"1", '1', '9', 0},   {"11", '1', '9', 9},  {"x", 'x', 'x', 0},   {"xxx", 'x', 'x', 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToCounterValue(c.text, c.start, c.end), c.value);
        // Converting back yields no padding, so "  AB" has to be compared as "AB".
        std::string trimmed = c.text;
        trimmed.erase(0, trimmed.find_first_not_of(' '));
        EXPECT_EQ(CounterValueToText(c.value, c.start, c.end), trimmed);
    }
    // A negative value has no numeral and gives an empty text.
    EXPECT_EQ(CounterValueToText(-1, 'A', 'Z'), "");
    EXPECT_EQ(CounterValueToText(100000, 'x', 'x'), "");  // unary numeral longer than any field
    // Sixty letters go far beyond an int; the result stops at the largest 32-bit value instead of
    // wrapping round.
    EXPECT_EQ(TextToCounterValue(std::string(60, 'Z').c_str(), 'A', 'Z'), 2147483647);
}

TEST(CounterTextTest, LimitsAndDirection)
{
    struct Case {
        const char* start;
        const char* end;
        int increment;
        char rangeStart, rangeEnd;
        bool valid;
    };
    // Start and end must lie in the order the sign of the increment asks for, and an increment of
    // 0 is refused. Leading spaces are accepted, as in "  1", but a space between digits, a
    // character outside the range, or a start that is empty, blank or null is not. Unlike the
    // conversions above, the letter limits are refused here when the range is given as 'Z' to 'A'.
    const Case cases[] = {
        {"0001", "0005", 1, '0', '9', true},  {"0005", "0001", -1, '0', '9', true},
        {"0005", "0001", 1, '0', '9', false}, {"0001", "0005", 0, '0', '9', false},
        {"A", "ZZ", 1, 'A', 'Z', true},       {"A", "ZZ", 1, 'Z', 'A', false},
        {"  1", "9", 1, '0', '9', true},      {"1 1", "99", 1, '0', '9', false},
        {"1", "9a", 1, '0', '9', false},      {"", "9", 1, '0', '9', false},
        {"   ", "9", 1, '0', '9', false},     {nullptr, "9", 1, '0', '9', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.start ? c.start : "null") << " .. " << c.end);
        EXPECT_EQ(ValidateSerialLimits(c.start, c.end, c.increment, c.rangeStart, c.rangeEnd), c.valid);
    }
    // The same pair 9 and 1 is wrong when counting up and right when counting down. With increment
    // 0 a start below its end is reported as beyond it, and a null start is not reported.
    EXPECT_TRUE(IsStartBeyondEnd("0009", "0001", 1));
    EXPECT_FALSE(IsStartBeyondEnd("0009", "0001", -1));
    EXPECT_TRUE(IsStartBeyondEnd("0001", "0009", 0));
    EXPECT_FALSE(IsStartBeyondEnd(nullptr, "0001", 1));
}

// StepDigits changes the text in place and returns false when a carry is left over after the first
// position. The text has then already wrapped, "9999" to "0000", so a caller must look at the
// result and not just at the text.
TEST(CounterStepTest, DigitSteppingCarriesAndOverflows)
{
    struct Case {
        const char* before;
        int increment;
        char rangeStart, rangeEnd;
        const char* after;
        bool ok;
    };
    // Increments larger than one digit spread through the carry: for "0099" plus 25 the last
    // position makes 9 + 25 = 34, leaving 4 and carrying 3; the next makes 9 + 3 = 12, leaving 2
    // and carrying 1, which gives "0124".
    const Case cases[] = {
        {"0009", 1, '0', '9', "0010", true},  {"0010", -1, '0', '9', "0009", true},
        {"9999", 1, '0', '9', "0000", false}, {"0000", -1, '0', '9', "9999", false},
        {"AZ", 1, 'A', 'Z', "BA", true},      {"0099", 25, '0', '9', "0124", true},
        {"  9", 1, '0', '9', " 10", true},   // a space counts as nothing and takes the carry
        {"10", 1, '1', '0', "11", true},      // reversed range: over '0'..'1'
        {"11", 1, '1', '0', "00", false},
        {"xx", 1, 'x', 'x', "xx", false},     // one-character range: every step carries out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        EXPECT_EQ(qx::StepDigits(text, c.increment, c.rangeStart, c.rangeEnd), c.ok);
        EXPECT_EQ(text, c.after);
    }
}

// The value is stripped of its leading padding first and then filled up to maxLength. Zeros are
// used when leading is set and the range starts at '0'; otherwise spaces are, as for "B", which
// becomes "  B".
TEST(CounterStepTest, FormatPadsAndRefusesTooLong)
{
    struct Case {
        const char* text;
        int maxLength;
        bool leading;
        char rangeStart;
        qx::FormatResult result;
        const char* out;
    };
    // Length is judged after stripping: "000" fits into two positions because it shrinks to "0".
    // That last zero stays, so a zero value does not turn into an empty one.
    const Case cases[] = {
        {"7", 4, true, '0', qx::FormatResult::Ok, "0007"},
        {"  7", 4, true, '0', qx::FormatResult::Ok, "0007"},
        {"007", 4, false, '0', qx::FormatResult::Ok, "   7"},
        {"000", 2, false, '0', qx::FormatResult::Ok, " 0"},
        {"B", 3, true, 'A', qx::FormatResult::Ok, "  B"},
        {"12345", 4, true, '0', qx::FormatResult::TooLong, ""},
        {"", 4, true, '0', qx::FormatResult::Empty, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out;
        EXPECT_EQ(qx::FormatCounterValue(c.text, c.maxLength, c.leading, c.rangeStart, out), c.result);
        // The output text is compared for accepted values alone; what a refused call leaves in it
        // is not fixed here.
        if (c.result == qx::FormatResult::Ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

// PrepareCounterText aligns a text to the field's form and then checks it against the limits. "03
// " has its trailing spaces moved to the front and filled with zeros, giving "0003". When counting
// down, the start is the upper limit, so "0004" is refused for 3 down to 1.
TEST(CounterStepTest, PrepareAlignsAndChecksTheRange)
{
    qx::SerialSettings zero{"0001", "0005", 4, 1, true, '0', '9'};
    qx::SerialSettings nozero{"   1", "99", 4, 1, false, '0', '9'};
    qx::SerialSettings down{"0003", "0001", 4, -1, true, '0', '9'};
    struct Case {
        // A reference to one of the local settings above, which therefore have to outlive the
        // table.
        const qx::SerialSettings& settings;
        const char* text;
        qx::CounterCheck check;
        const char* out;
    };
    const Case cases[] = {
        {zero, "0003", qx::CounterCheck::Ok, "0003"},
        {zero, "03  ", qx::CounterCheck::Ok, "0003"},   // trailing positions come to the front
        {zero, "0006", qx::CounterCheck::OutOfRange, nullptr},
        {zero, "0000", qx::CounterCheck::OutOfRange, nullptr},
        {zero, "    ", qx::CounterCheck::Blank, nullptr},
        {nozero, "12  ", qx::CounterCheck::Ok, "  12"},
        {nozero, "0012", qx::CounterCheck::Ok, "  12"},
        {nozero, " 100", qx::CounterCheck::OutOfRange, nullptr},
        {down, "0002", qx::CounterCheck::Ok, "0002"},
        {down, "0004", qx::CounterCheck::OutOfRange, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(qx::PrepareCounterText(text, c.settings), c.check);
        // Refused texts have no expected output, marked by a null pointer.
        if (c.out) {
            EXPECT_EQ(text, c.out);
        }
    }
}

// Filled by position from brace lists, so reordering these members would silently change the
// meaning of the setups below. Increment, repeat and length are neighbouring ints that the
// compiler cannot tell apart.
struct SerialSetup {
    const char* start;
    const char* end;
    int increment, repeat, length;
    bool leading;
    char rangeStart, rangeEnd;
    bool stopOnEnd;
};

// A serial number as the reader makes it (length = maximum length).
std::unique_ptr<CSerial> MakeSerial(const SerialSetup& s)
{
    auto serial = std::make_unique<CSerial>();
    serial->SetType('S');
    serial->SetMaxLength(s.length);
    serial->SetLength(s.length);
    serial->SetParameters(s.start, s.end, s.increment, s.repeat, s.length, s.leading, s.rangeStart, s.rangeEnd,
                          s.stopOnEnd);
    return serial;
}

// The values shown at `count` markings, each followed by Update(2).
std::vector<std::string> Markings(CSerial& serial, int count)
{
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) {
        // The text is read before the update, so index 0 is the start value and index n is the
        // value after n markings. A null text is replaced because a std::string must not be built
        // from a null pointer.
        shown.push_back(serial.GetDisplayText() ? serial.GetDisplayText() : "(null)");
        serial.Update(2);
    }
    return shown;
}

TEST(SerialFieldTest, ValuesAfterEachMarking)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        SerialSetup setup;
        int markings;
        V expected;  // the first values, then at the index `tailAt` onwards
        int tailAt;
        V tail;
        bool endReached;
    };
    // Indexes follow from the repeat count and range size. Five values shown twice fill indexes 0
    // to 9, so index 10 is "0001" again. Single letters fill 0 to 25, so "AA" is at 26. The last
    // case runs past its end with stopOnEnd set: the value still returns to "0003", but the end is
    // reported, which the first case, also past its end, does not do.
    const Case cases[] = {
        {"repeat 2, zero", {"0001", "0005", 1, 2, 4, true, '0', '9', false}, 11,
         {"0001", "0001", "0002", "0002", "0003"}, 8, {"0005", "0005", "0001"}, false},
        {"nozero digits", {"1", "99", 1, 1, 2, false, '0', '9', false}, 11,
         {" 1", " 2", " 3"}, 8, {" 9", "10", "11"}, false},
        {"nozero letters", {"A", "ZZ", 1, 1, 2, false, 'A', 'Z', false}, 704,
         {" A", " B"}, 25, {" Z", "AA", "AB"}, false},
        {"zero letters", {"AA", "ZZ", 1, 1, 2, true, 'A', 'Z', false}, 28,
         {"AA", "AB"}, 25, {"AZ", "BA", "BB"}, false},
        {"counting down, stop on end", {"0003", "0001", -1, 1, 4, true, '0', '9', true}, 4,
         {"0003", "0002", "0001", "0003"}, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto serial = MakeSerial(c.setup);
        const V shown = Markings(*serial, c.markings);
        // Stops the test here if the count is wrong, because the iterator ranges below would
        // otherwise run outside the vector.
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(c.markings));
        EXPECT_EQ(V(shown.begin(), shown.begin() + static_cast<long>(c.expected.size())), c.expected);
        if (!c.tail.empty()) {
            EXPECT_EQ(V(shown.begin() + c.tailAt, shown.begin() + c.tailAt + static_cast<long>(c.tail.size())), c.tail);
        }
        EXPECT_EQ(serial->IsEndReached(), c.endReached);
    }
    // After "ZZ" the letters start again at "A".
    auto letters = MakeSerial({"A", "ZZ", 1, 1, 2, false, 'A', 'Z', false});
    // There are 26 one-letter and 26*26 = 676 two-letter values, 702 together, so "ZZ" is at index
    // 701 and the restart at 702.
    const V shown = Markings(*letters, 703);
    EXPECT_EQ(shown[701], "ZZ");
    EXPECT_EQ(shown[702], " A");
}

TEST(SerialFieldTest, ReversedRangeStepsOverTheOrderedRange)
{
    // '1' to '0': the positions run through '0' and '1'; no division by zero.
    auto serial = MakeSerial({"00", "11", 1, 1, 2, true, '1', '0', false});
    // Two positions over two characters give four values, so index 4 is the first one after the
    // wrap.
    const std::vector<std::string> shown = Markings(*serial, 6);
    EXPECT_EQ(shown, (std::vector<std::string>{"00", "01", "10", "11", "00", "01"}));
    auto down = MakeSerial({"11", "00", -1, 1, 2, true, '1', '0', false});
    EXPECT_EQ(Markings(*down, 5), (std::vector<std::string>{"11", "10", "01", "00", "11"}));
}

// SetValue returns 1 when it takes a value and 0 when it refuses. A refusal leaves both value and
// repeat count as they were, while an accepted value sets the count back to 0.
TEST(SerialFieldTest, SetValueChecksRangeAndResetsTheCount)
{
    auto serial = MakeSerial({"0001", "0005", 1, 3, 4, true, '0', '9', false});
    // With a repeat of 3 one marking raises the count but does not step the value yet.
    serial->Update(2);
    EXPECT_EQ(serial->GetRepeatCount(), 1);
    for (const char* outside : {"0000", "0006", "9"}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(serial->SetValue(outside), 0);
        EXPECT_STREQ(serial->GetDisplayText(), "0001");
        EXPECT_EQ(serial->GetRepeatCount(), 1);
    }
    EXPECT_EQ(serial->SetValue("3"), 1);
    EXPECT_STREQ(serial->GetDisplayText(), "0003");
    EXPECT_EQ(serial->GetRepeatCount(), 0);
    EXPECT_STREQ(serial->GetTrimmedText(), "0003");

    // Counts from 0 up to and including the repeat number, here 3, are accepted.
    EXPECT_FALSE(serial->SetRepeatCount(-1));
    EXPECT_FALSE(serial->SetRepeatCount(4));
    EXPECT_TRUE(serial->SetRepeatCount(3));
    EXPECT_EQ(serial->GetRepeatCount(), 3);

    testing::internal::CaptureStdout();
    // A value with too many characters is also refused, but with a message on standard output,
    // unlike one that is merely out of range.
    EXPECT_EQ(serial->SetValue("12345"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CSerial Value too long12345\n");
    EXPECT_STREQ(serial->GetDisplayText(), "0003");

    auto nozero = MakeSerial({"1", "99", 1, 1, 3, false, '0', '9', false});
    // Without leading zeros "042" is shown as " 42" and trimmed to "42", whereas the zero-filled
    // field above keeps its zeros when trimmed.
    EXPECT_EQ(nozero->SetValue("042"), 1);
    EXPECT_STREQ(nozero->GetDisplayText(), " 42");
    EXPECT_STREQ(nozero->GetTrimmedText(), "42");
    EXPECT_TRUE(IsStartBeyondEnd("0009", "0001", 1));
}

TEST(SerialFieldTest, SlotHoldsValueAndRepeatCount)
{
    auto serial = MakeSerial({"0001", "0005", 1, 10, 4, true, '0', '9', false});
    // The value takes 4 bytes plus a zero byte, and the count needs room for the two digits of
    // repeat 10 plus a zero byte: 4 + 1 + 2 + 1 = 8.
    EXPECT_EQ(serial->GetStoreSize(), 3 + 4 + 1);
    qx::test::CSlotBuffer buffer(serial->GetStoreSize());
    char* next = serial->StoreValue(buffer.Slot());
    EXPECT_EQ(next, buffer.Slot() + 8);
    // The literal is split because "\0" followed directly by the digit 0 would be read as one
    // octal escape. With a one-digit count the eighth byte is not written and stays '#'.
    EXPECT_EQ(buffer.Bytes(), std::string("0001\0" "0\0#", 8));
    EXPECT_TRUE(buffer.CanaryIntact());

    // Each marking writes the count through; a step writes the value.
    for (int i = 0; i < 9; ++i)
        serial->Update(2);
    EXPECT_EQ(buffer.Bytes(), std::string("0001\0" "9\0", 7) + "#");
    // The tenth marking fills the repeat, so the value steps to "0002" and the count returns to 0.
    serial->Update(2);
    EXPECT_EQ(buffer.Bytes(), std::string("0002\0" "0\0", 7) + "#");
    // A count of 10 uses both digits, so its zero byte lands on the last byte of the slot and the
    // canary must still be intact.
    EXPECT_TRUE(serial->SetRepeatCount(10));
    EXPECT_EQ(buffer.Bytes(), std::string("0002\0" "10\0", 8));
    EXPECT_TRUE(buffer.CanaryIntact());

    // A restarted program reads value and count back.
    EXPECT_TRUE(serial->SetRepeatCount(7));
    auto restored = MakeSerial({"0001", "0005", 1, 10, 4, true, '0', '9', false});
    // Before restoring, the length is that of the whole slot, 8; afterwards it is the length of
    // the value again, 4.
    restored->SetLength(restored->GetStoreSize());
    EXPECT_EQ(restored->RestoreValue(buffer.Slot()), buffer.Slot() + 8);
    EXPECT_STREQ(restored->GetDisplayText(), "0002");
    EXPECT_EQ(restored->GetRepeatCount(), 7);
    EXPECT_EQ(restored->GetLength(), 4);

    // An older slot without the zero byte after the value.
    char old[] = "0003X";
    testing::internal::CaptureStdout();
    // The byte after the value is 'X' instead of zero, so the value alone is consumed: the
    // returned pointer is 4 further on, not 8.
    EXPECT_EQ(restored->RestoreValue(old), old + 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "old version X\n");
    EXPECT_STREQ(restored->GetDisplayText(), "0003");
    // Such a slot has no room for a count: none is written.
    EXPECT_TRUE(restored->SetRepeatCount(1));
    // Compares all six bytes, including the terminating zero, to show that the accepted count left
    // the array untouched.
    EXPECT_EQ(std::string(old, sizeof old), std::string("0003X", sizeof old));

    // Nothing to store.
    CSerial empty;
    testing::internal::CaptureStdout();
    // A field that was never given a value returns null and writes two messages.
    EXPECT_EQ(empty.StoreValue(buffer.Slot()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "StoreValue returns 0\nPDynamic::StoreValue returned 0\n");
}

TEST(SerialFieldTest, ClonesAndJobCopies)
{
    qx::test::CGlyphFont font;
    qx::test::CRecords records(3);
    auto serial = MakeSerial({"1", "99", 1, 2, 3, false, '0', '9', true});
    serial->SetPlacement(records.List(), font.Get(), 0.0f, 0.0f);
    serial->SetName("lot");
    serial->SetValue("42");
    serial->Update(2);
    serial->Update(0);
    EXPECT_EQ(records[0].GetItem(), nullptr);  // a space takes no glyph
    EXPECT_EQ(records[1].GetItem(), font.Glyph('?'));

    for (bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst ? "source destroyed first" : "copies destroyed first");
        // Declared before the source, so at the end of the scope the source is destroyed before
        // the buffer it writes to.
        auto buffer = std::make_unique<qx::test::CSlotBuffer>(serial->GetStoreSize());
        // Clone returns a pointer to the base type; release and the cast hand the same object to a
        // CSerial pointer, without a second owner.
        auto source = std::unique_ptr<CSerial>(static_cast<CSerial*>(serial->Clone(false).release()));
        source->SetValue("42");
        source->StoreValue(buffer->Slot());
        auto clone = source->Clone(true);
        EXPECT_STREQ(clone->GetDisplayText(), "  1");  // a clone starts again
        EXPECT_EQ(clone->GetRepeatCount(), 0);
        EXPECT_NE(clone->GetSlot(), nullptr);
        EXPECT_NE(clone->GetSlot(), source->GetSlot());
        // The clone's slot is a separate one holding the source's bytes, even though the clone
        // itself already shows its start value.
        EXPECT_EQ(std::string(clone->GetSlot(), 3), " 42");

        CSerial job;
        job = *source;
        EXPECT_STREQ(job.GetDisplayText(), " 42");
        EXPECT_TRUE(job.GetStopOnEnd());
        // Assignment takes over value and settings but not the slot, so the two markings below
        // cannot write into the source's storage. With a repeat of 2 they step the job from 42 to
        // 43.
        EXPECT_EQ(job.GetSlot(), nullptr);
        job.Update(2);
        job.Update(2);
        EXPECT_STREQ(job.GetDisplayText(), " 43");
        EXPECT_STREQ(source->GetDisplayText(), " 42");
        // Frees the source and its buffer early, so that a copy still pointing into either would
        // be caught by the writes below.
        if (sourceFirst) {
            source.reset();
            buffer.reset();
        }
        clone->SetValue("7");  // writes into its own buffer
        EXPECT_EQ(std::string(clone->GetSlot(), 3), "  7");
        EXPECT_TRUE(clone->SetRepeatCount(2));
        // Value length 3, count length 1 and two zero bytes make the 6 bytes compared.
        EXPECT_EQ(std::string(clone->GetSlot(), clone->GetStoreSize()), std::string("  7\0"
                                                                                    "2\0",
                                                                                    6));
    }
}

}  // namespace

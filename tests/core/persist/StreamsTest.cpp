/*
 * Tests the text streams that write and read numbers, delimited tokens and raw bytes, over memory,
 * fixed buffers and devices. Most input tests run the same bytes through a memory stream and
 * through a device that yields one byte per read, so results cannot depend on where blocks end.
 * They check the error flags and the next unread byte besides the value, because callers continue
 * from that position after a failure. Output tests check the text, the count and how a stream
 * reacts when its target refuses data.
 */
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/DbStreams.h"
#include "core/persist/IOInterfaces.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Hands out its bytes a few at a time, so every read crosses block edges.
class TrickleDevice : public PInputInterface {
public:
    // The step caps each read, whatever length the stream asks for, so one number or token is
    // spread over several blocks.
    TrickleDevice(std::string data, int step) : m_data(std::move(data)), m_step(step) {}
    int ReadBlock(char* buffer, int length, int) override
    {
        // The failure point is checked only when a read starts, so a larger step may run past it.
        // With a step of 1 exactly m_failAt bytes are delivered before the error.
        if (m_failAt >= 0 && m_pos >= static_cast<std::size_t>(m_failAt))
            return -1;
        // Takes the smallest of the room asked for, the step and what is left. At the end nothing
        // is left and the result is 0, the end of the data, as opposed to -1 for an error.
        int n = static_cast<int>(std::min<std::size_t>({static_cast<std::size_t>(length),
                                                        static_cast<std::size_t>(m_step), m_data.size() - m_pos}));
        std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        return n;
    }
    // Number of bytes after which reads fail; negative means they never do.
    int m_failAt = -1;

private:
    std::string m_data;
    int m_step;
    std::size_t m_pos = 0;
};

// Both input forms of the same bytes: memory, and a device giving 1 byte per read.
struct Inputs {
    // The device is built from the member data, not from the parameter, which has been moved from
    // by then. Members are initialised in the order of their declaration, so data must stay
    // declared before device.
    explicit Inputs(std::string bytes) : data(std::move(bytes)), device(data, 1) {}
    std::string data;
    TrickleDevice device;
};

// Runs the checks once for each input form with a new stream. The function is called twice and
// must therefore keep no state from its first run.
template <class Fn>
void ForBothForms(const std::string& bytes, Fn fn)
{
    {
        SCOPED_TRACE("memory");
        CIStream is(bytes.data(), bytes.size());
        fn(is);
    }
    {
        SCOPED_TRACE("device");
        Inputs in(bytes);
        CIStream is(in.device);
        fn(is);
    }
}

TEST(CIStream, ReadTokenStopsAtDelimiterOrFullBuffer)
{
    struct Row {
        std::string input;
        // Size of the buffer including the terminating zero, so 4 stores at most three characters.
        std::size_t size;
        const char* stored;
        bool fail;
        bool eof;
        int next;  // PeekChar afterwards
    };
    // The delimiter is consumed but not stored, so "ab:c" leaves 'c' next. With a size of 4,
    // "abcdef:" stores "abc", fails and leaves 'd' unread, whereas "abc:x" succeeds because the
    // delimiter follows directly. End of data before a delimiter sets both fail and eof, but keeps
    // the characters read so far. Size 1 has room for the zero only.
    const Row rows[] = {
        {"abcdef:", 4, "abc", true, false, 'd'},
        {"ab:c", 4, "ab", false, false, 'c'},
        {"abc:x", 4, "abc", false, false, 'x'},  // delimiter right after a full buffer
        {":x", 4, "", false, false, 'x'},
        {"abc", 10, "abc", true, true, -1},      // end before the delimiter
        {"", 10, "", true, true, -1},
        {"a:", 1, "", true, false, 'a'},
        {":", 1, "", false, false, -1},
        {"line\nbreak:", 20, "line\nbreak", false, false, -1},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(i);
        ForBothForms(row.input, [&](CIStream& is) {
            char buf[32];
            // The fill makes a write beyond the given size visible: the byte at index size must
            // still be 'X'.
            std::memset(buf, 'X', sizeof buf);
            is.ReadToken(buf, row.size, ':');
            EXPECT_STREQ(buf, row.stored);
            EXPECT_EQ(is.fail(), row.fail);
            EXPECT_EQ(is.eof(), row.eof);
            EXPECT_EQ(buf[row.size], 'X') << "wrote past the given size";
            EXPECT_EQ(is.PeekChar(), row.next);
        });
    }
}

TEST(CIStream, ReadTokenClearsAnEarlierFailureButNotBad)
{
    CIStream is(std::string_view("x:rest:"));
    std::int32_t v = 7;
    // The failed number read consumes nothing, so the same 'x' is still there for the token read,
    // which clears the failure before it starts.
    EXPECT_TRUE(is.ReadInt(v).fail());
    char buf[8];
    EXPECT_TRUE(is.ReadToken(buf, sizeof buf, ':').good());
    EXPECT_STREQ(buf, "x");

    // The bad flag survives where a plain failure would be cleared. The buffer must still become
    // an empty string, so a caller never sees the previous token.
    is.setstate(CIStream::badbit);
    EXPECT_TRUE(is.ReadToken(buf, sizeof buf, ':').fail());
    EXPECT_TRUE(is.bad());
    EXPECT_STREQ(buf, "");
}

TEST(CIStream, StringTokensCarryRawBytes)
{
    // The explicit length is needed because the literal contains a zero byte that would otherwise
    // end the string.
    const std::string bytes("a\0b\r\n\xff:tail", 10);
    ForBothForms(bytes, [&](CIStream& is) {
        std::string token;
        EXPECT_TRUE(is.ReadToken(token, ':', 100).good());
        EXPECT_EQ(token, std::string("a\0b\r\n\xff", 6));
        EXPECT_TRUE(is.ReadToken(token, ':', 3).fail());  // "tail" is longer than 3
        EXPECT_EQ(token, "tai");
    });
}

TEST(CIStream, IntegerReads)
{
    struct Row {
        const char* input;
        bool ok;
        std::int64_t expected;  // when ok
        int next;               // PeekChar afterwards
    };
    // The next byte shows how far a failed read got. Letters are left in place, a lone minus sign
    // is consumed, and a number out of range is consumed to its last digit, so 2147483648 fails
    // with ':' next.
    const Row intRows[] = {
        {"123:", true, 123, ':'},
        {"-5", true, -5, -1},
        {"  \n42x", true, 42, 'x'},
        {"+7:", true, 7, ':'},
        {"2147483647:", true, 2147483647, ':'},
        {"-2147483648:", true, -2147483647LL - 1, ':'},
        {"2147483648:", false, 0, ':'},
        {"abc", false, 0, 'a'},
        {"-", false, 0, -1},
        {"", false, 0, -1},
        {"1.5", true, 1, '.'},
    };
    for (std::size_t i = 0; i < std::size(intRows); ++i) {
        SCOPED_TRACE(i);
        const Row& row = intRows[i];
        ForBothForms(row.input, [&](CIStream& is) {
            // The start value occurs in no row, so a target changed by a failed read is noticed.
            std::int32_t v = -99;
            is.ReadInt(v);
            EXPECT_EQ(!is.fail(), row.ok);
            EXPECT_EQ(v, row.ok ? row.expected : -99) << "a failed read changed its target";
            EXPECT_EQ(is.PeekChar(), row.next);
        });
    }

    struct URow {
        const char* input;
        bool ushortOk, uintOk;
        std::uint64_t expected;
    };
    // Each type has its own limit: 65536 is refused as a 16-bit value but read as a 32-bit one. A
    // negative number is refused by both instead of wrapping round to a large value.
    const URow unsignedRows[] = {
        {"65535:", true, true, 65535},
        {"65536:", false, true, 65536},
        {"4294967295:", false, true, 4294967295u},
        {"4294967296:", false, false, 0},
        {"-1:", false, false, 0},
        {"0:", true, true, 0},
    };
    for (std::size_t i = 0; i < std::size(unsignedRows); ++i) {
        SCOPED_TRACE(i);
        const URow& row = unsignedRows[i];
        CIStream a(std::string_view(row.input));
        std::uint16_t s = 11;
        EXPECT_EQ(!a.ReadUShort(s).fail(), row.ushortOk);
        EXPECT_EQ(s, row.ushortOk ? row.expected : 11);
        // The first read has consumed the digits, so the second type needs a stream of its own.
        CIStream b(std::string_view(row.input));
        std::uint32_t u = 12;
        EXPECT_EQ(!b.ReadUInt(u).fail(), row.uintOk);
        EXPECT_EQ(u, row.uintOk ? row.expected : 12);
    }
}

// A number that ends inside the memory window is read in place; one that a device
// hands out a byte at a time is scanned the long way. Both give the same value,
// failure, end and next byte for every integer type.
TEST(CIStream, IntegerReadsAgreeInPlaceAndByteByByte)
{
    // Besides sign mixtures, the list has the last value inside and the first value outside the
    // range of several integer types. The long runs of leading zeros still mean 42 and test that
    // length alone is not taken for overflow.
    const std::string inputs[] = {
        "0:", "7:", "-0:", "+7:", "+-5:", "-+5:", "--5:", "-:", "+:", ":", " \t\n 12:",
        "123456789:", "1234567890:", "-1234567890:", "2147483647:", "2147483648:", "-2147483648:", "-2147483649:",
        "4294967295:", "4294967296:", "65535:", "65536:", "999999999999999999:", "-999999999999999999:",
        "9223372036854775807:", "9223372036854775808:", "-9223372036854775808:", "-9223372036854775809:",
        "18446744073709551615:", "18446744073709551616:", "000000000000000000000000000000000000042:",
        "0000000000000000000000000000000000000042:", "00000000000000000000000000000000000000042:",
        "12x", "1e5:", "1.5:"};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        // Takes any reader, runs it on two new streams over the same input and compares the
        // outcome. No expected value is given, as only agreement of the two ways counts here; the
        // values themselves are pinned in the tests before.
        const auto compare = [&](auto read) {
            CIStream inPlace(std::string_view{input});
            Inputs bytes(input);
            CIStream byteByByte(bytes.device);
            const auto a = read(inPlace), b = read(byteByByte);
            EXPECT_EQ(a, b);
            EXPECT_EQ(inPlace.fail(), byteByByte.fail());
            EXPECT_EQ(inPlace.eof(), byteByByte.eof());
            // The number of bytes consumed has to agree on failures too, or the next read would
            // start at different places.
            EXPECT_EQ(inPlace.GetOffset(), byteByByte.GetOffset());
            EXPECT_EQ(inPlace.PeekChar(), byteByByte.PeekChar());
        };
        // Each reader returns its target even after a failure, so the comparison also covers the
        // untouched start value.
        compare([](CIStream& is) { std::int32_t v = -99; is.ReadInt(v); return std::int64_t{v}; });
        compare([](CIStream& is) { std::int64_t v = -99; is.ReadInt64(v); return v; });
        compare([](CIStream& is) { std::uint16_t v = 99; is.ReadUShort(v); return std::uint64_t{v}; });
        compare([](CIStream& is) { std::uint32_t v = 99; is.ReadUInt(v); return std::uint64_t{v}; });
        compare([](CIStream& is) { std::uint64_t v = 99; is.ReadUInt64(v); return v; });
    }
}

TEST(CIStream, FailedReadLeavesTargetAndBadStays)
{
    CIStream is(std::string_view("12:34:"));
    is.setstate(CIStream::badbit);
    std::int32_t v = 5;
    EXPECT_TRUE(is.ReadInt(v).fail());
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(is.bad());
    // While the stream is bad, reading a character gives -1, the same as at the end of the data.
    EXPECT_EQ(is.ReadChar(), -1);
    EXPECT_TRUE(is.bad());
    is.clear();
    // Only an explicit clear lifts the bad state. Reading 12 now shows that the refused reads
    // consumed nothing.
    EXPECT_EQ(is.ReadInt(v).rdstate(), 0u);
    EXPECT_EQ(v, 12);

    // A device error is bad too, and stays.
    Inputs in("1234567");
    // With one byte per read the device delivers 1, 2 and 3 and then reports an error. The stream
    // cannot tell whether the number was complete, so the read turns bad.
    in.device.m_failAt = 3;
    CIStream ds(in.device);
    std::int32_t w = 9;
    ds.ReadInt(w);
    EXPECT_TRUE(ds.bad());
    EXPECT_TRUE(ds.ReadInt(w).bad());
}

TEST(CIStream, FailuresAreCountedEvenWhenTheNextReadClearsThem)
{
    CIStream is(std::string_view("x:1:"));
    std::int32_t v = 0;
    // The number read fails on 'x'. The two character reads then take "x:" and clear the flag, so
    // afterwards only the counter still tells of the failure.
    is.ReadInt(v);
    is.ReadChar();
    is.ReadChar();
    is.ReadInt(v);
    // The last number is read successfully; either state is accepted, as the point is that no
    // failure is left.
    EXPECT_TRUE(is.good() || is.eof());
    EXPECT_EQ(is.GetFailures(), 1u);
    is.ResetFailures();
    EXPECT_EQ(is.GetFailures(), 0u);
}

TEST(CIStream, FloatReads)
{
    struct Row {
        const char* input;
        bool ok;
        double expected;
        int next;
    };
    // The reader takes the longest valid number. In "1e:" the exponent has no digits, so 1 is read
    // and 'e' stays unread, although the byte after it had to be seen to decide that. A lone minus
    // sign is consumed before the failure, leaving ':' next.
    const Row rows[] = {
        {"1.5:", true, 1.5, ':'},
        {"-2.5E+3:", true, -2500.0, ':'},
        {"1e-05:", true, 1e-05, ':'},
        {".5:", true, 0.5, ':'},
        {"3:", true, 3.0, ':'},
        {"1e:", true, 1.0, 'e'},  // no exponent digits: the 'e' is not part of the number
        {"inf:", true, std::numeric_limits<double>::infinity(), ':'},
        {"-inf:", true, -std::numeric_limits<double>::infinity(), ':'},
        {"1,5:", true, 1.0, ','},  // never the German form
        {"abc:", false, 0, 'a'},
        {"-:", false, 0, ':'},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const Row& row = rows[i];
        ForBothForms(row.input, [&](CIStream& is) {
            double v = 42.0;
            is.ReadFloat(v);
            EXPECT_EQ(!is.fail(), row.ok);
            EXPECT_EQ(v, row.ok ? row.expected : 42.0);
            EXPECT_EQ(is.PeekChar(), row.next);
        });
    }
    // 1e50 fits a double but not a float. It must fail and leave the target, not store infinity.
    CIStream tooBig(std::string_view("1e50:"));
    float f = 2.0f;
    EXPECT_TRUE(tooBig.ReadFloat(f).fail());
    EXPECT_EQ(f, 2.0f);
}

TEST(CIStream, RawBytes)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    // The block holds every byte value, twice, including ':' and zero, so only the length may
    // decide where a read ends.
    ForBothForms(all + all, [&](CIStream& is) {
        std::string got;
        EXPECT_TRUE(is.ReadBytes(got, 256).good());
        EXPECT_EQ(got, all);
        char buf[256];
        EXPECT_TRUE(is.ReadBytes(buf, 256).good());
        EXPECT_EQ(std::string(buf, 256), all);
        EXPECT_EQ(is.GetOffset(), 512u);
        std::string more = "unchanged";
        EXPECT_TRUE(is.ReadBytes(more, 1).fail());
        EXPECT_TRUE(is.eof());
        // A read by length gives all or nothing: at the end of the data the target keeps its old
        // text.
        EXPECT_EQ(more, "unchanged");
    });
    // A damaged length larger than the data costs no more than the data.
    CIStream is(std::string_view("abc"));
    std::string out;
    EXPECT_TRUE(is.ReadBytes(out, std::size_t{1} << 40).fail());
}

// A text kept in the window stays as it was read while the stream reads on into
// new windows; whatever TakeShared refuses is left unread for a copy.
TEST(CIStream, SharedTextsOutliveTheirWindow)
{
    const std::string data = "abcdefgh:0123456789abcdef:XYZ|rest";
    // The text and its delimiter must fit the window together. In the first case 8 + 1 bytes fit
    // into 20; with a window of 8 the same text does not. With length 7 the byte behind the text
    // is 'h' and with length 9 it is '0', so neither ends at a delimiter and both are refused.
    const struct {
        const char* why;
        std::size_t window;
        int step;
        std::size_t len;
        char delim;
        const char* text;  // null: refused
    } cases[] = {
        {"in the window", 20, 20, 8, ':', "abcdefgh"},
        {"read in pieces", 20, 3, 8, ':', "abcdefgh"},
        {"no delimiter behind", 16, 16, 7, ':', nullptr},
        {"delimiter too early", 16, 16, 9, ':', nullptr},
        {"longer than the window", 8, 8, 8, ':', nullptr},
        {"past the end", 64, 64, 40, ':', nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TrickleDevice device(data, c.step);
        CIStream is(device, c.window);
        const std::shared_ptr<char[]> text = is.TakeShared(c.len, c.delim);
        if (!c.text) {
            EXPECT_EQ(text, nullptr);
            // A refusal must consume nothing, so the caller can fall back to an ordinary copying
            // read. Reading all the data from the start proves it.
            EXPECT_EQ(is.GetOffset(), 0u);
            std::string all;
            EXPECT_TRUE(is.ReadBytes(all, data.size()).good());
            EXPECT_EQ(all, data);
            continue;
        }
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text.get(), c.text);
        // The delimiter is consumed along with the text, hence the one extra byte.
        EXPECT_EQ(is.GetOffset(), c.len + 1);
        // The next text starts in this window and ends in a new one.
        const std::shared_ptr<char[]> second = is.TakeShared(16, ':');
        // The second text covers offsets 9 to 24 with its delimiter at 25, which is beyond the
        // first 20 bytes.
        ASSERT_NE(second, nullptr);
        std::string rest;
        EXPECT_TRUE(is.ReadBytes(rest, 8).good());
        EXPECT_EQ(rest, "XYZ|rest");
        // Checked again after the stream has read to its end: later windows must not overwrite
        // bytes that a text still holds.
        EXPECT_STREQ(text.get(), c.text);
        EXPECT_STREQ(second.get(), "0123456789abcdef");
        // Written in place, a text changes no other.
        text[0] = 'A';
        EXPECT_STREQ(second.get(), "0123456789abcdef");
    }
    CIStream memory(std::string_view("abc:"));
    // A stream over the caller's memory refuses even a text that would fit, and it leaves the
    // position alone.
    EXPECT_EQ(memory.TakeShared(3, ':'), nullptr);
    EXPECT_EQ(memory.GetOffset(), 0u);
}

TEST(CIStream, ReadCharAndExpect)
{
    CIStream is(std::string_view("a:"));
    char c = 0;
    EXPECT_TRUE(is.ReadChar(c).good());
    EXPECT_EQ(c, 'a');
    // A mismatch leaves the byte unread, so the next call can still match ':' and clears the
    // failure.
    EXPECT_TRUE(is.Expect('x').fail());
    EXPECT_TRUE(is.Expect(':').good());
    EXPECT_TRUE(is.AtEnd());
    // Reaching the end is no error in itself; only this read past it sets fail and eof, and the
    // target keeps 'a'.
    EXPECT_TRUE(is.ReadChar(c).fail());
    EXPECT_TRUE(is.eof());
    EXPECT_EQ(c, 'a');
}

TEST(COStream, NumbersInTheCLocaleForm)
{
    COStream os;
    // Written as a subtraction because 2147483648 is no int literal, so negating it would not give
    // an int expression.
    os.WriteInt(-2147483647 - 1).WriteChar(':');
    os.WriteUInt(4294967295u).WriteChar(':');
    os.WriteInt64(-9000000000LL).WriteChar(':');
    os.WriteUInt64(18446744073709551615ULL).WriteChar(':');
    EXPECT_EQ(os.GetText(), "-2147483648:4294967295:-9000000000:18446744073709551615:");
    EXPECT_TRUE(os.good());
}

// Process locale German for one test; numbers must not follow it.
class GermanLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The returned pointer may be overwritten by the next setlocale call, so the name is
        // copied first. TearDown runs even when SetUp skips the test, and needs the name then as
        // well.
        m_old = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "de_DE.UTF-8 is not installed";
        char probe[16];
        // snprintf follows the locale, so its comma proves that a number writer depending on the
        // locale would be caught.
        std::snprintf(probe, sizeof probe, "%g", 1.5);
        ASSERT_STREQ(probe, "1,5");  // the locale really is in force
    }
    // The locale belongs to the whole process and would otherwise leak into later tests.
    void TearDown() override { std::setlocale(LC_ALL, m_old.c_str()); }
    std::string m_old;
};

TEST_F(GermanLocale, FloatsAreWrittenLikePercentGAndReadBack)
{
    struct Row {
        double value;
        const char* text;
    };
    // The form is that of %g with six significant digits: 123456789 is rounded to 1.23457e+08,
    // 100000 still prints in full, and 1000000 switches to an exponent.
    const Row rows[] = {
        {1.5, "1.5"},
        {3.14159, "3.14159"},
        {-0.000123456, "-0.000123456"},
        {1e-05, "1e-05"},
        {123456789.0, "1.23457e+08"},
        {100000.0, "100000"},
        {1000000.0, "1e+06"},
        {0.0, "0"},
        {2.0 / 3.0, "0.666667"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        COStream os;
        os.WriteFloat(row.value).WriteChar(':');
        EXPECT_EQ(os.GetText(), std::string(row.text) + ":");
        CIStream is(os.GetText());
        double back = 0;
        EXPECT_TRUE(is.ReadFloat(back).good());
        double expected = 0;
        // The value read back is compared with the written text, not with the original: 2/3 comes
        // back as 0.666667. from_chars ignores the locale, so the expectation is not affected by
        // the German setting.
        std::from_chars(row.text, row.text + std::strlen(row.text), expected);
        EXPECT_EQ(back, expected);
    }
    // These floats have at most six significant digits, which a float keeps through text, so they
    // must come back exactly.
    for (float f : {3.14159f, 1.5f, -273.15f, 0.001f, 12345.6f}) {
        SCOPED_TRACE(f);
        COStream os;
        os.WriteFloat(f);
        CIStream is(os.GetText());
        float back = 0;
        // No delimiter follows the number, so the read may meet the end of the data; only fail is
        // tested, not good.
        EXPECT_FALSE(is.ReadFloat(back).fail());
        EXPECT_EQ(back, f);
    }
}

TEST(COStream, RawBytesPassUnchanged)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    COStream os;
    os.WriteBytes(all.data(), all.size());
    os.WriteString(std::string_view("\0\n", 2));
    os.WriteChar('\0');
    // A null string writes nothing, so the count is 256 + 2 + 1 = 259.
    os.WriteString(static_cast<const char*>(nullptr));
    EXPECT_EQ(os.GetText(), all + std::string("\0\n\0", 3));
    EXPECT_EQ(os.GetCount(), 259u);
}

TEST(COStream, FixedBufferRefusesWhatDoesNotFitAndFails)
{
    char buf[12];
    std::memset(buf, '#', sizeof buf);
    // The stream is told of 8 bytes out of 12. The last four keep their fill and reveal any write
    // past the limit.
    COStream os(buf, 8);
    os.WriteString("V1.1:");
    EXPECT_TRUE(os.good());
    os.WriteString("124:");  // 9 bytes would not fit in 8
    EXPECT_TRUE(os.fail());
    EXPECT_TRUE(os.bad());
    os.WriteChar('x');  // stays failed, even where a byte would fit
    EXPECT_TRUE(os.bad());
    // The second text was refused as a whole: three of its four bytes would have fitted, but none
    // was written.
    EXPECT_EQ(os.GetCount(), 5u);
    EXPECT_EQ(os.GetText(), "V1.1:");
    EXPECT_EQ(std::string(buf + 8, 4), "####");
}

// Records what reaches the device, byte by byte.
class RecordingDevice : public POutInterface {
public:
    // The byte is recorded before the limit is checked, so a refused byte is still in the list.
    // With a limit of 3 the fourth call returns -1.
    int PutByte(int byte, int value) override
    {
        bytes.push_back(static_cast<char>(byte));
        values.push_back(value);
        return limit >= 0 && static_cast<int>(bytes.size()) > limit ? -1 : 0;
    }
    void Flush() override { ++flushes; }
    int Reset(int) override { return 0; }
    int PutCommand(int) override { return 0; }
    std::string bytes;
    std::vector<int> values;
    int flushes = 0;
    // Number of bytes accepted before writes are refused; negative means no limit.
    int limit = -1;
};

TEST(DbOStream, OverADeviceEachByteGoesStraightThrough)
{
    RecordingDevice device;
    {
        // The second argument goes along with every byte as its value, which is checked below for
        // all five.
        DbOStream os(device, -1);
        os.WriteString("ab");
        EXPECT_EQ(device.bytes, "ab");  // nothing held back
        os.WriteUInt(12).WriteChar('\0');
        EXPECT_EQ(device.bytes, std::string("ab12\0", 5));
        EXPECT_EQ(device.values, std::vector<int>(5, -1));
        os.Flush();
        EXPECT_EQ(device.flushes, 1);
        EXPECT_EQ(os.GetCount(), 5u);
    }
    device.bytes.push_back('!');  // still the caller's, alive after the stream
    EXPECT_EQ(device.bytes.size(), 6u);

    RecordingDevice refusing;
    refusing.limit = 3;
    DbOStream os(refusing, 7);
    // The device accepts a, b and c and refuses d. The stream turns bad and its count covers only
    // the accepted bytes, not the refused one.
    os.WriteString("abcdef");
    EXPECT_TRUE(os.bad());
    EXPECT_EQ(os.GetCount(), 3u);
    EXPECT_EQ(refusing.values.front(), 7);
}

TEST(DbOStream, FixedBufferBehavesAsCOStream)
{
    char buf[4];
    DbOStream os(buf, sizeof buf);
    os.WriteString("abcd");
    // Four characters fill the four bytes exactly, as no place is kept for a terminating zero.
    EXPECT_TRUE(os.good());
    os.WriteChar('e');
    EXPECT_TRUE(os.fail());
    EXPECT_EQ(std::string(buf, 4), "abcd");

    DbIStream is(std::string_view("12:ab:"));
    std::int32_t v = 0;
    char tok[4];
    // A token read clears an earlier plain failure, so a good state at the end of the chain does
    // not prove the first steps; the number and the token are checked as well.
    EXPECT_TRUE(is.ReadInt(v).Expect(':').ReadToken(tok, sizeof tok, ':').good());
    EXPECT_EQ(v, 12);
    EXPECT_STREQ(tok, "ab");
}

TEST(COStream, OverACallersDeviceUsesItsBlockWrite)
{
    RecordingDevice device;
    COStream os(device);
    // RecordingDevice defines no block write of its own, yet the text arrives in its byte list, so
    // the block reaches it through PutByte.
    os.WriteString("xyz");
    EXPECT_EQ(device.bytes, "xyz");
    // Text sent to a device is not kept in the stream, so there is nothing to return here.
    EXPECT_TRUE(os.GetText().empty());
}

}  // namespace

/*
 * Pins down the exact text that strings, messages and maps write as their records, and how they
 * read it back. Most tests store an object with a fixed time stamp, compare the text byte for byte
 * and restore it into a fresh object. Texts are preceded by their length, so they may contain
 * separators, line breaks and zero bytes, and each object closes its record with its own stamp
 * trailer. Damaged records are fed in separately and must set the stream's fail state.
 */
#include "core/persist/CDbIntMap.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CSysMessage.h"
#include "core/persist/CTextString.h"
#include "core/persist/Database.h"
#include "core/persist/CIStream.h"
#include "core/persist/COStream.h"
#include "core/persist/CStrDevice.h"
#include "core/persist/internal/KeyCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds the fields of RecordsStamp in the order year, month, day, hour, minute, second, so the two
// have to be changed together.
const std::string kTrailer = "V1.1:124:5:12:10:5:7:";

struct tm RecordsStamp()
{
    struct tm t {};
    t.tm_year = 124;
    t.tm_mon = 5;
    t.tm_mday = 12;
    t.tm_hour = 10;
    t.tm_min = 5;
    t.tm_sec = 7;
    return t;
}

// Returns whatever was written even if the stream failed; the failure itself is reported by the
// EXPECT.
std::string StoreOf(PPersistent& object)
{
    COStream os;
    object.Store(os);
    EXPECT_FALSE(os.fail());
    return os.GetString();
}

TEST(KeyCodec, EncodesOnlyTheSeparatorsAndRoundTrips)
{
    // The percent sign is escaped too, otherwise "50%" could not be told from the start of an
    // escape. The row with the zero byte passes its length explicitly, because a plain literal
    // would end at that byte.
    const struct {
        std::string key;
        std::string encoded;
    } rows[] = {
        {"plain", "plain"},
        {"a:b", "a%3Ab"},
        {"50%", "50%25"},
        {"l1\nl2\r\t", "l1%0Al2%0D%09"},
        {std::string("n\0l", 3), "n%00l"},
        {"Schrift ä/.", "Schrift ä/."},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.encoded);
        EXPECT_EQ(qx::EncodeKey(row.key), row.encoded);
        std::string decoded;
        EXPECT_TRUE(qx::DecodeKey(row.encoded, decoded));
        EXPECT_EQ(decoded, row.key);
    }
    std::string out = "unchanged";
    // A lone percent sign, one digit too few, and digits that are not hexadecimal. Decoding must
    // fail and leave the output untouched, even when valid text came before the bad escape.
    for (const char* bad : {"%", "%4", "%G1", "a%zz"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(qx::DecodeKey(bad, out));
        EXPECT_EQ(out, "unchanged");
    }
    EXPECT_TRUE(qx::DecodeKey("%3a", out));  // either case
    EXPECT_EQ(out, ":");
}

TEST(CTextStringRecord, BinarySafeTextAndExactRecord)
{
    Database db;
    CTextString text(&db);
    EXPECT_EQ(text.GetText(), nullptr);
    // The five bytes include a zero, a line break and the separator itself, so only the leading
    // length can tell a reader where the text ends.
    const std::string bytes("x\0y\n:", 5);
    text.SetText(bytes.data(), bytes.size());
    EXPECT_GT(text.GetChangeCount(), 0);  // SetText touches
    const char* data = nullptr;
    std::size_t length = 0;
    text.GetText(data, length);
    EXPECT_EQ(std::string(data, length), bytes);
    // The terminator sits behind the counted bytes, so the text can also be used as a C string.
    EXPECT_EQ(data[length], '\0');
    text.SetTimeStamp(RecordsStamp());
    EXPECT_EQ(StoreOf(text), "5:" + bytes + ":" + kTrailer);

    CTextString back(&db);
    const std::string record = "5:" + bytes + ":" + kTrailer;
    CIStream is(record);
    back.Restore(is);
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(back.GetView(), bytes);
    EXPECT_EQ(back.GetTimeStamp().tm_mday, 12);

    text.SetText("1000");
    const std::string alive = StoreOf(text);
    EXPECT_EQ(alive.substr(0, 7), "4:1000:");  // what "CTextString:%d:%d" reads after the class
}

TEST(CTextStringRecord, MalformedRecordsFailAndKeepTheText)
{
    // In turn: nothing at all, a length that is no number, fewer bytes than announced, another
    // character where the closing colon belongs, a negative length, a leading space, and a number
    // too large for 64 bits.
    const char* cases[] = {"", "x:abc:", "5:abc:", "3:abcd", "-1:a:", " 3:abc:", "99999999999999999999:a:"};
    for (const char* record : cases) {
        SCOPED_TRACE(record);
        CTextString text;
        text.SetText("keep");
        CIStream is{std::string_view(record)};
        text.Restore(is);
        EXPECT_TRUE(is.fail());
        EXPECT_STREQ(text.GetText(), "keep");
    }
    // A length far beyond the data costs no more memory than the data.
    CTextString text;
    // This is 2^28 - 1 and the one below is 2^28 + 1. Both announce far more than the few bytes
    // that follow.
    CIStream is(std::string_view("268435455:short:"));
    text.Restore(is);
    EXPECT_TRUE(is.fail());
    CIStream tooLong(std::string_view("268435457:x:"));
    text.Restore(tooLong);
    EXPECT_TRUE(tooLong.fail());
}

// Texts of every length read back alone, from memory or through a device's window
// (where the longer ones stay in the window beside their neighbours): each is
// zero-terminated, written in place it changes no other, and it outlives the
// stream and the other texts.
TEST(CTextStringRecord, EveryLengthReadsBackAloneFromMemoryOrADevice)
{
    // Runs from empty, across both sides of 1024, to texts larger than a window: 70000 exceeds the
    // 64 KiB one, and 300000 fits only the 1 MiB one.
    const std::size_t lengths[] = {0, 5, 1023, 1024, 5000, 70000, 300000};
    std::vector<std::string> texts;
    std::string records;
    // The eight-character pattern starts one place later for each text, so neighbours differ: text
    // 0 would begin with 'a', text 1 begins with 'b'. It contains colons, line breaks and zero
    // bytes on purpose.
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        std::string text(lengths[i], '\0');
        for (std::size_t k = 0; k < text.size(); ++k)
            text[k] = "ab:\n\0xyz"[(k + i) % 8];
        records += std::to_string(text.size()) + ":" + text + ":" + kTrailer;
        texts.push_back(std::move(text));
    }
    const std::size_t windows[] = {0, 4096, 64 * 1024, std::size_t{1} << 20};  // 0: from memory
    for (const std::size_t window : windows) {
        SCOPED_TRACE("window " + std::to_string(window));
        // Declared before the stream that reads through it, so it is destroyed after it.
        CStrDevice device(records.data(), records.size());
        auto is = window ? std::make_unique<CIStream>(device, window) : std::make_unique<CIStream>(records);
        std::vector<std::unique_ptr<CTextString>> read;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            read.push_back(std::make_unique<CTextString>());
            read.back()->Restore(*is);
            ASSERT_FALSE(is->fail()) << i;
        }
        // Every record, trailer included, must have been consumed exactly; a byte too many or too
        // few would also have upset the next text.
        EXPECT_TRUE(is->AtEnd());
        // The stream goes before the texts are looked at, so a text still relying on it would show
        // up below.
        is.reset();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            ASSERT_EQ(read[i]->GetView(), texts[i]) << i;
            EXPECT_EQ(read[i]->GetText()[texts[i].size()], '\0') << i;
            EXPECT_EQ(read[i]->GetTimeStamp().tm_mday, 12) << i;
        }
        // In place, then the neighbours go.
        for (std::size_t i = 0; i < texts.size(); i += 2)
            std::fill_n(read[i]->GetBuffer(), texts[i].size(), 'Z');
        // The even texts were just overwritten in place. The odd ones must be unchanged, and once
        // they are destroyed the even ones must still hold their 'Z's, so storage shared in a
        // harmful way shows from either side.
        for (std::size_t i = 1; i < texts.size(); i += 2) {
            EXPECT_EQ(read[i]->GetView(), texts[i]) << i;
            read[i].reset();
        }
        for (std::size_t i = 0; i < texts.size(); i += 2)
            EXPECT_EQ(read[i]->GetView(), std::string(texts[i].size(), 'Z')) << i;
        // A copy is its own.
        CTextString copy;
        // Text 4 is the one of 5000 bytes and already holds 'Z's. Filling the copy with 'c' must
        // not reach it.
        copy.Assign(*read[4]);
        std::fill_n(copy.GetBuffer(), texts[4].size(), 'c');
        EXPECT_EQ(read[4]->GetView(), std::string(texts[4].size(), 'Z'));
    }
    // A long text without its ':' behind fails through a device too and keeps the old text.
    std::string bad = "2000:" + std::string(2000, 'q') + "x" + kTrailer;
    CStrDevice device(bad.data(), bad.size());
    CIStream is(device, 4096);
    CTextString text;
    text.SetText("keep");
    text.Restore(is);
    EXPECT_TRUE(is.fail());
    EXPECT_STREQ(text.GetText(), "keep");
}

TEST(CTextStringRecord, TextIsAnAttributeForTheAutomationServer)
{
    CTextString text;
    std::string value = "old";
    // A text that was never set has a null GetText, but as an attribute it reads as an empty
    // string and replaces the old value.
    EXPECT_TRUE(text.GetAttribute("Text", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(text.SetAttribute("Text", "Grüße"));
    EXPECT_STREQ(text.GetText(), "Grüße");
    EXPECT_TRUE(text.GetAttribute("Text", value));
    EXPECT_EQ(value, "Grüße");
    EXPECT_TRUE(text.SetAttribute("Text", nullptr));
    EXPECT_STREQ(text.GetText(), "");
    // Attribute names are case-sensitive, and an unknown name is refused in both directions.
    EXPECT_FALSE(text.GetAttribute("text", value));
    EXPECT_FALSE(text.SetAttribute("Value", "x"));
}

TEST(CSysMessageRecord, RoundTripAndExactLayout)
{
    CSysMessage messages;
    messages.SetMessage("EN", "COrder", "37377", "Job %s: missing");
    messages.SetMessage("DE", "COrder", "W000000001", "Zeile\n2");
    messages.SetTimeStamp(RecordsStamp());
    const std::string record = StoreOf(messages);
    // DE comes before EN although it was set later, so the order does not depend on insertion.
    // Each part carries its length: "Zeile\n2" counts 7 because the line break is one byte.
    EXPECT_EQ(record, "V1:2:\n2:DE:6:COrder:10:W000000001:7:Zeile\n2:\n2:EN:6:COrder:5:37377:15:Job %s: missing:\n" +
                          kTrailer);
    CSysMessage back;
    CIStream is(record);
    back.Restore(is);
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(back.Count(), 2);
    EXPECT_EQ(*back.FindMessage("EN", "COrder", "37377"), "Job %s: missing");
    EXPECT_EQ(back.FindMessage("Enlish", "COrder", "37377"), nullptr);
    EXPECT_EQ(StoreOf(back), record);

    // A different version, a record cut off early, a count that is no number, and a missing
    // version. The message already held must survive each of them.
    for (const char* bad : {"V2:0:\n", "V1:1:\n2:EN:", "V1:x:\n", "1:\n"}) {
        SCOPED_TRACE(bad);
        CSysMessage target;
        target.SetMessage("EN", "g", "1", "kept");
        CIStream bis{std::string_view(bad)};
        target.Restore(bis);
        EXPECT_TRUE(bis.fail());
        EXPECT_EQ(target.Count(), 1);
    }
}

TEST(CDbIntMapRecord, SlotsKeysAssignAndRecord)
{
    Database db;
    CDbIntMap map(&db);
    EXPECT_EQ(map.Lookup(5), nullptr);
    auto text = std::make_unique<CTextString>(&db);
    text->SetText("job five");
    map[5] = std::move(text);
    map[-2] = std::make_unique<CTextString>(&db);
    map[9];  // an empty slot is neither counted nor written
    EXPECT_EQ(map.Count(), 2);
    // The key list does include the empty slot 9, which Count leaves out.
    EXPECT_EQ(map.GetKeys(), (std::vector<std::int32_t>{-2, 5, 9}));
    // Each object writes its own trailer, so both texts and the map need the fixed stamp before
    // the whole record can be compared.
    map[5]->SetTimeStamp(RecordsStamp());
    map[-2]->SetTimeStamp(RecordsStamp());
    map.SetTimeStamp(RecordsStamp());
    const std::string record = StoreOf(map);
    EXPECT_EQ(record, "2:\nCTextString:-2:0::" + kTrailer + "\nCTextString:5:8:job five:" + kTrailer + "\n" +
                          kTrailer);

    CDbIntMap copy(&db);
    copy.Assign(map);
    EXPECT_EQ(copy.Count(), 2);
    // Assign makes new objects: the pointers differ while the text is equal.
    EXPECT_NE(copy.Lookup(5), map.Lookup(5));
    EXPECT_STREQ(static_cast<CTextString*>(copy.Lookup(5))->GetText(), "job five");

    CDbIntMap back(&db);
    CIStream is(record);
    back.Restore(is);
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(StoreOf(back), record);
    EXPECT_TRUE(back.Erase(5));
    EXPECT_FALSE(back.Erase(5));
    back.RemoveAll();
    EXPECT_EQ(back.Count(), 0);

    // A key that is no number, the same key twice, and a class name that is not registered.
    for (const char* bad : {"1:\nCTextString:x:0::\n", "2:\nCTextString:1:0::\nCTextString:1:0::\n",
                            "1:\nNoSuchClass:1:\n"}) {
        SCOPED_TRACE(bad);
        CDbIntMap target(&db);
        CIStream bis{std::string_view(bad)};
        target.Restore(bis);
        EXPECT_TRUE(bis.fail());
    }
}

TEST(CDbMapRecord, FreeStandingMapReadsItself)
{
    Database db;
    const std::string record =
        "2:\nCTextString:NAME:7:YAG 100:" + kTrailer + "\nCTextString:TYPE:3:YAG:" + kTrailer + "\n" + kTrailer;
    CDbMap laser(&db);
    CIStream is(record);
    laser.Restore(is);
    EXPECT_FALSE(is.fail());
    ASSERT_EQ(laser.Count(), 2);
    EXPECT_STREQ(static_cast<CTextString*>(laser.Lookup("TYPE"))->GetText(), "YAG");
    // The restored entry learns its name from the key in the map's record, as its own record does
    // not contain it.
    EXPECT_EQ(laser.Lookup("TYPE")->GetName(), "TYPE");
    EXPECT_EQ(laser.GetKeys(), (std::vector<std::string>{"NAME", "TYPE"}));
    EXPECT_EQ(StoreOf(laser), record);

    CDbMap copy(&db);
    copy.Assign(laser);
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_NE(copy.Lookup("NAME"), laser.Lookup("NAME"));

    // Take hands ownership to the caller, so the object lives on while the map no longer holds or
    // counts it.
    auto taken = laser.Take("NAME");
    EXPECT_NE(taken, nullptr);
    EXPECT_FALSE(laser.Holds(taken.get()));
    EXPECT_EQ(laser.Count(), 1);
}

}  // namespace

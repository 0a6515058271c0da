/*
 * Tests the reader for text made of "KEY:value" lines. The text comes from a buffer or from Read
 * and can then be used in three ways: GetValue searches for one key, FillMap turns the lines into
 * map entries, and GetEntries returns them as a list of pairs. The three differ in how much they
 * trim and in which line wins when a key is repeated, and the tests pin down these differences.
 */
#include "core/model/CKeyValueFile.h"
#include "core/persist/CDbMap.h"
#include "core/persist/CTextString.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kLens[] = "NAME: Lens A\r\nFOCAL_LENGTH:163\n";

CKeyValueFile FromText(std::string_view text)
{
    return CKeyValueFile(text.data(), text.size(), "buffer");
}

std::string MapText(const CDbMap& map, const char* key)
{
    auto* entry = dynamic_cast<CTextString*>(map.Lookup(key));
    return entry ? std::string(entry->GetView()) : "<none>";
}

}  // namespace

TEST(CKeyValueFile, GetValueKeepsTheTextAsItIs)
{
    CKeyValueFile file = FromText(kLens);
    // Neither the blank after ':' nor the carriage return is removed; only the line feed ends the
    // value.
    EXPECT_EQ(file.GetValue("NAME"), " Lens A\r");
    EXPECT_EQ(file.GetValue("FOCAL_LENGTH"), "163");
    EXPECT_EQ(file.GetValue("PRODUCT_NUMBER"), std::nullopt);
    EXPECT_EQ(file.GetFileName(), "buffer");

    uint32_t value = 7;
    EXPECT_TRUE(file.GetValue("FOCAL_LENGTH", value));
    EXPECT_EQ(value, 163u);
    EXPECT_TRUE(file.GetValue("NAME", value));  // no digits: 0, but the key exists
    EXPECT_EQ(value, 0u);
    // 7 is set again to show that a missing key leaves the output untouched, unlike a value
    // without digits, which sets it to 0.
    value = 7;
    EXPECT_FALSE(file.GetValue("PRODUCT_NUMBER", value));
    EXPECT_EQ(value, 7u);
}

TEST(CKeyValueFile, KeysAreMatchedAtLineStarts)
{
    struct Row {
        const char* text;
        const char* key;
        std::optional<std::string> expected;
    } rows[] = {
        {"PRODUCT_NAME:X\nNAME:Y\n", "NAME", "Y"},      // not inside another key
        {"NAMES:X\nNAME:Y", "NAME", "Y"},               // not a longer key; no final line end
        {"NAME :X\n", "NAME", "X"},                     // blanks before ':'
        {"NAME\nX:1\n", "NAME", std::nullopt},          // no ':' on the key's line
        {"NAME:first\nNAME:second\n", "NAME", "first"}, // the first line counts
        {"A:1\n\nB:\n", "B", ""},                       // empty value
        {"", "NAME", std::nullopt},
        {"NAME:x", "", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(FromText(row.text).GetValue(row.key), row.expected);
    }
}

TEST(CKeyValueFile, ReadWholeFileAndMissingFile)
{
    qx::test::TempDir dir;
    std::string path = dir.file("lens.obj");
    qx::test::WriteAll(path, kLens);
    CKeyValueFile file;
    EXPECT_TRUE(file.Read(path.c_str()));
    EXPECT_EQ(file.GetText(), kLens);
    EXPECT_EQ(file.GetFileName(), path);

    testing::internal::CaptureStdout();
    // A failed read also drops the text read before, so no old values can be mistaken for those of
    // the new file.
    EXPECT_FALSE(file.Read("/missing"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "File not found /missing\n");
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_EQ(file.GetValue("NAME"), std::nullopt);

    EXPECT_TRUE(file.Read(path.c_str()));
    // An empty path fails without a message, unlike a path that does not exist. The good read just
    // before makes sure there is text to be dropped.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(file.Read(""));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(file.IsEmpty());
    EXPECT_FALSE(file.Read(nullptr));
}

TEST(CKeyValueFile, FillMapSkipsTheHeaderAndMakesOneTextPerKey)
{
    CKeyValueFile file = FromText("#COMP\nNAME:Pulse 20\r\nTYPE:Pulsed Fiber Laser\nno colon here\n:empty key\n"
                                  "ALLOWED_MARKING_HEADS:100;200\nTYPE:YAG\nEMPTY:");
    CDbMap map;
    EXPECT_TRUE(file.FillMap(map));
    // Four keys are left from eight lines: the header, the line without ':' and the one with an
    // empty key are skipped, and the two TYPE lines share one entry. GetValue, by contrast, takes
    // the first of repeated keys.
    EXPECT_EQ(map.Count(), 4);
    EXPECT_EQ(MapText(map, "NAME"), "Pulse 20");  // carriage return dropped
    EXPECT_EQ(MapText(map, "TYPE"), "YAG");       // a later line replaces an earlier one
    EXPECT_EQ(MapText(map, "ALLOWED_MARKING_HEADS"), "100;200");
    EXPECT_EQ(MapText(map, "EMPTY"), "");

    CDbMap none;
    EXPECT_TRUE(CKeyValueFile().FillMap(none));
    EXPECT_EQ(none.Count(), 0);
}

// Only a header is left out: a file that begins with its first key keeps it, whatever
// its length.
TEST(CKeyValueFile, FillMapKeepsAFirstLineThatIsNoHeader)
{
    // The first line counts as a header when it starts with '#' or '['. In "#HDR:1" the ':' would
    // otherwise add a second entry, which the count of 1 rules out. " Simulator" shows that
    // FillMap keeps the blank after ':'.
    struct Case {
        const char* text;
        const char* name;
        int count;
    } const cases[] = {
        {"NAME:X\nTYPE:CO2\n", "X", 2},
        {"NAME: Simulator\r\nTYPE:CO2\n", " Simulator", 2},
        {"NAME:A much longer name\n", "A much longer name", 1},
        {"#LAS1\nNAME:Y\n", "Y", 1},
        {"#HDR:1\nNAME:Z\n", "Z", 1},  // a header holding ':' is no key
        {"[LASER]\nNAME:W\n", "W", 1},
        {"NAME:V", "V", 1},  // no line end
    };
    for (const Case& c : cases) {
        CDbMap map;
        EXPECT_TRUE(FromText(c.text).FillMap(map));
        EXPECT_EQ(MapText(map, "NAME"), c.name) << c.text;
        EXPECT_EQ(map.Count(), c.count) << c.text;
    }
}

// GetEntries strips blanks and carriage returns around both key and value, where GetValue would
// return " Lens A" with its line end. The line without ':' yields no pair, and the pairs keep the
// order of the text.
TEST(CKeyValueFile, EntriesAreTrimmed)
{
    auto entries = FromText("NAME: Lens A\r\n FOCAL_LENGTH : 163 \nnothing\n").GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], std::make_pair(std::string("NAME"), std::string("Lens A")));
    EXPECT_EQ(entries[1], std::make_pair(std::string("FOCAL_LENGTH"), std::string("163")));
}

// The controller, program and service pages' rules: answers, addresses, tables, lists.
#include "app/config/pages/SystemRules.h"

#include <gtest/gtest.h>

#include <string>

namespace qx::config {
namespace {

TEST(SystemRulesTest, AddressesAndMasks)
{
    // Rows where mask is true also have ip true, as the address check alone does not ask for a
    // mask's bit pattern.
    struct Case {
        const char* text;
        bool ip;
        bool mask;
    };
    const Case cases[] = {
        {"0.0.0.0", false, false},        {"192.168.1.10", true, false}, {"255.255.255.0", true, true},
        {"255.255.0.254", true, false},   {"0.255.255.0", true, false},  {"255.255.255.1", true, false},
        {"255.0.0.0", true, true},        {"255.255.255.252", true, true}, {"128.0.0.0", true, true},
        {"255.254.255.0", true, false},
    };
    for (const Case& c : cases) {
        const auto address = ParseAddress(c.text);
        // Fatal on failure, because the next lines dereference the result.
        ASSERT_TRUE(address) << c.text;
        EXPECT_EQ(c.ip, IsValidIpAddress(*address)) << c.text;
        EXPECT_EQ(c.mask, IsValidSubnetMask(*address)) << c.text;
        // Parsing and formatting must round-trip to the same text.
        EXPECT_EQ(c.text, FormatAddress(*address));
    }
    // Too few parts, an octet above 255, a sign, letters and an empty part must all fail to parse.
    for (const char* bad : {"", "1.2.3", "1.2.3.256", "1.2.3.-1", "a.b.c.d", "1..2.3"})
        EXPECT_FALSE(ParseAddress(bad)) << bad;
}

TEST(SystemRulesTest, ClockAnswers)
{
    struct Case {
        const char* answer;
        bool taken;
        bool daylight;
    };
    // After the keyword come year, month, day, hour, minute, second and the daylight flag, then an
    // optional validity flag. Thus "1:0:" at the end is daylight time marked invalid, and "0:1:"
    // is a valid reading without daylight time.
    const Case cases[] = {
        {"GetDSTCustomTime:2024:5:1:12:0:0:1:0:", false, false},  // the controller says invalid
        {"GetDSTCustomTime:2024:5:1:12:0:0:1:", true, true},      // no validity flag: valid
        {"GetDSTCustomTime:2024:5:1:12:0:0:0:", true, false},
        {"GetDSTCustomTime:2024:5:1:12:0:0:0:1:", true, false},
        {"GetDSTCustomTime:1969:5:1:12:0:0:1:", false, false},
        {"GetDSTCustomTime:2038:5:1:12:0:0:1:", false, false},
        {"GetDSTCustomTime:2024:13:1:12:0:0:1:", false, false},
        {"GetDSTCustomTime:2023:2:29:12:0:0:1:", false, false},  // no such day
        {"GetDSTCustomTime:2024:5:1:12:0:0:", false, false},     // no daylight flag
        {"GetCustomTime:2024:5:1:12:0:0:1:", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        const auto reading = ParseClockAnswer(c.answer);
        EXPECT_EQ(c.taken, reading.has_value()) << c.answer;
        // The check above does not stop the test, so an empty reading must not be dereferenced
        // here; refused rows have no daylight value to compare.
        if (reading && c.taken) {
            EXPECT_EQ(c.daylight, reading->daylightSaving) << c.answer;
        }
    }
    const auto reading = ParseClockAnswer("GetDSTCustomTime:2024:5:1:12:0:0:1:");
    ASSERT_TRUE(reading);
    // The extra parentheses keep the preprocessor from splitting the braced lists at their commas.
    EXPECT_EQ((std::array<int, 6>{2024, 5, 1, 12, 0, 0}), (std::array<int, 6>{reading->year, reading->month,
                                                                                reading->day, reading->hour,
                                                                                reading->minute, reading->second}));
    // The command pads nothing with zeros and ends in a colon, like the answers.
    EXPECT_EQ("SetCustomTime:2024:6:12:10:5:7:", SetCustomTimeCommand(2024, 6, 12, 10, 5, 7));
}

TEST(SystemRulesTest, CounterAndSerialAnswers)
{
    struct Case {
        const char* answer;
        const char* keyword;
        long long divisor;
        const char* shown;
    };
    // The number is divided and truncated: 12345 / 10 gives 1234, and 3599 / 3600 gives 0. Digits
    // count up to the first other character, so "12x" is 12 and shows 1 h. A value without digits
    // shows 0 h, whereas a missing value or a different keyword shows Error.
    const Case cases[] = {
        {"OTAbs:12345", "OTAbs:", 10, "1234 h"}, {"OTRel:7199", "OTRel:", 3600, "1 h"},
        {"OTRel:3599", "OTRel:", 3600, "0 h"},   {"OTAbs:35990", "OTAbs:", 10, "3599 h"},
        {"0 E1 refused", "OTAbs:", 10, "Error"}, {"", "OTAbs:", 10, "Error"},
        {"OTAbs:", "OTAbs:", 10, "Error"},       {"OTRel:12345", "OTAbs:", 10, "Error"},
        {"OTAbs:12x", "OTAbs:", 10, "1 h"},      {"OTAbs:x", "OTAbs:", 10, "0 h"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, OperatingHoursText(c.answer, c.keyword, c.divisor)) << c.answer;

    // An answer far longer than any buffer: read whole, too large a number is an error.
    const std::string longAnswer = "OTAbs:" + std::string(5000, '7');
    // AnswerValue hands back the text after the keyword without converting it, so its length does
    // not matter; the conversion to a number fails in the next check.
    EXPECT_EQ(std::string(5000, '7'), AnswerValue(longAnswer, "OTAbs:").value_or(""));
    EXPECT_EQ("Error", OperatingHoursText(longAnswer, "OTAbs:", 10));
    // The serial ends at the first blank, so " rest" is dropped.
    EXPECT_EQ(std::string(4990, 'S'), PumpSerialText("PCSer:" + std::string(4990, 'S') + " rest"));

    EXPECT_EQ("P-4711", PumpSerialText("PCSer:P-4711"));
    // A refusal, a keyword with nothing after it and a foreign keyword all show the same
    // placeholder.
    for (const char* refused : {"", "0", "0 E1", "PCSer:", "Other:1"})
        EXPECT_EQ(kNoValue, PumpSerialText(refused)) << refused;
    EXPECT_TRUE(IsResetAnswerAccepted("1"));
    // Text after the leading 1 does not spoil the acceptance.
    EXPECT_TRUE(IsResetAnswerAccepted("1 done"));
    EXPECT_FALSE(IsResetAnswerAccepted(""));
    EXPECT_FALSE(IsResetAnswerAccepted("0 E1"));
}

TEST(SystemRulesTest, TimeZonesAndControllerLanguages)
{
    // The written code may differ from the one read: "cet" becomes index 5, which is written back
    // as "MET".
    struct Zone {
        const char* read;
        int index;
        const char* written;
    };
    // Matching is not simply case-blind: "cet" and "CET" are known but "Cet" is not, and
    // "brazil/east" fails where "Brazil/East" succeeds. Unknown texts fall back to index 0, UTC.
    const Zone zones[] = {{"cet", 5, "MET"}, {"CET", 5, "MET"},   {"met", 5, "MET"},         {"est", 2, "EST"},
                          {"EST", 2, "EST"}, {"gmt", 4, "GMT"},   {"eet", 6, "EET"},         {"Hongkong", 3, "Hongkong"},
                          {"Brazil/East", 1, "Brazil/East"},      {"brazil/east", 0, "UTC"}, {"", 0, "UTC"},
                          {"PST", 0, "UTC"}, {"Cet", 0, "UTC"}};
    for (const Zone& z : zones) {
        EXPECT_EQ(z.index, TimeZoneIndex(z.read)) << z.read;
        EXPECT_STREQ(z.written, TimeZoneCode(TimeZoneIndex(z.read))) << z.read;
    }
    // Indexes outside the table, on either side, also give UTC.
    EXPECT_STREQ("UTC", TimeZoneCode(7));
    EXPECT_STREQ("UTC", TimeZoneCode(-1));

    // The two fallbacks differ: an unknown code gives index 0, which is DE, but an index out of
    // range gives EN.
    EXPECT_EQ(0, ControllerLanguageIndex("XX"));
    EXPECT_EQ(0, ControllerLanguageIndex(""));
    EXPECT_EQ(3, ControllerLanguageIndex("FR"));
    EXPECT_EQ(7, ControllerLanguageIndex("PT"));
    EXPECT_STREQ("EN", ControllerLanguageCode(1));
    EXPECT_STREQ("DE", ControllerLanguageCode(0));
    EXPECT_STREQ("EN", ControllerLanguageCode(8));
    EXPECT_STREQ("EN", ControllerLanguageCode(-1));
}

TEST(SystemRulesTest, DelayRanges)
{
    // Both limits belong to the range; one millionth above the upper one is refused.
    EXPECT_TRUE(IsPowerChangeDelayValid(0));
    EXPECT_TRUE(IsPowerChangeDelayValid(2147.483647));
    EXPECT_FALSE(IsPowerChangeDelayValid(2147.483648));
    EXPECT_FALSE(IsPowerChangeDelayValid(-0.001));
    // Zero is refused here, unlike the power change delay. The second argument is the inclusive
    // upper limit, so 600 of 600 passes and 601 does not.
    EXPECT_FALSE(IsStandbyDelayValid(0, 8388607));
    EXPECT_TRUE(IsStandbyDelayValid(1, 8388607));
    EXPECT_TRUE(IsStandbyDelayValid(600, 600));
    EXPECT_FALSE(IsStandbyDelayValid(601, 600));
}

TEST(SystemRulesTest, ProgramLanguageList)
{
    // The languages with a file, and German, the program's own texts, always: no empty rows.
    using List = std::vector<std::string>;
    // File names match regardless of case, and the list's order does not follow the order of the
    // files.
    EXPECT_EQ((List{"English", "German"}), BuildLanguageList({"QXLG_DEU.lang", "qxlg_eng.lang", "notes.txt"}));
    EXPECT_EQ((List{"English", "French", "German"}), BuildLanguageList({"QXLG_FRA.lang", "QXLG_ENG.lang"}));
    EXPECT_EQ(List{"German"}, BuildLanguageList({})) << "without files the program's own German is in use";
    // None of these names counts: one has the wrong extension, one a four-letter code and one no
    // code. German appears without their help.
    EXPECT_EQ(List{"German"}, BuildLanguageList({"QXLG_DEU.dll", "QXLG_DEUT.lang", "README"}));
    EXPECT_EQ(List{"German"}, BuildLanguageList({"QXLG_XYZ.lang"})) << "a file of an unknown code adds nothing";

    struct Library {
        const char* resourceDll;
        const char* name;
        const char* locale;
    };
    // Codes may have two or three letters and any case. An unknown code, a name without a code or
    // a dot ahead of the code gives an empty name and locale.
    const Library libraries[] = {{"QXLG_DEU.dll", "German", "de"},
                                 {"qxlg_eng.DLL", "English", "en"},
                                 {"QXLG_TW.dll", "Chinese - Taiwan", "zh_TW"},
                                 {"QXLG_BRA.dll", "Portuguese - Brazil", "pt_BR"},
                                 {"QXLG_XX.dll", "", ""},
                                 {"nothing", "", ""},
                                 {"a.b_DEU", "", ""}};
    for (const Library& l : libraries) {
        EXPECT_EQ(l.name, LanguageNameOfLibrary(l.resourceDll)) << l.resourceDll;
        EXPECT_EQ(l.locale, LocaleOfLibrary(l.resourceDll)) << l.resourceDll;
    }
    EXPECT_EQ("QXLG_ENG.dll", LibraryOfLanguage("English"));
    EXPECT_EQ("QXLG_BRA.dll", LibraryOfLanguage("Portuguese - Brazil"));
    // A name without a known library comes back unchanged.
    EXPECT_EQ("Klingon", LibraryOfLanguage("Klingon"));
}

TEST(SystemRulesTest, ResolutionsAndModes)
{
    // A screen size that is itself a standard size appears once.
    EXPECT_EQ((std::vector<std::string>{"1280x1024", "1152x864", "1024x768", "800x600"}),
              BuildResolutionList(1280, 1024));
    // The screen's own size leads, followed by the standard sizes that fit in both directions:
    // 1280x1024 stays because 1024 is within 1040.
    EXPECT_EQ((std::vector<std::string>{"1920x1040", "1280x1024", "1152x864", "1024x768", "800x600"}),
              BuildResolutionList(1920, 1040));
    EXPECT_EQ((std::vector<std::string>{"800x600"}), BuildResolutionList(800, 600));
    EXPECT_EQ((std::pair{1024, 768}), ParseResolution("1024x768"));
    // Missing, zero or negative halves fall back to 800x600 as a pair, so a good width such as
    // 1024 is not kept alone.
    for (const char* bad : {"", "x", "1024", "1024x", "axb", "0x0", "-5x3"})
        EXPECT_EQ((std::pair{800, 600}), ParseResolution(bad)) << bad;

    const std::array<std::string, 3> modes{"PC und Laser Modus", "PC Modus", "Laser Modus"};
    // The result is the position in the array.
    EXPECT_EQ(0, ModeOfText("PC und Laser Modus", modes));
    EXPECT_EQ(1, ModeOfText("PC Modus", modes));
    EXPECT_EQ(2, ModeOfText("Laser Modus", modes));
    // "Modus" occurs in all three texts, yet a partial match does not count.
    EXPECT_EQ(-1, ModeOfText("Modus", modes));
}

TEST(SystemRulesTest, VersionAnswers)
{
    // Seven fields fill six places, since the two PN fields are joined by a hyphen in the fourth.
    // The "V:OS:" prefix may be absent.
    const std::array<std::string, 6> full{"5.0", "SP1", "F2", "PN1-PN2", "SW3", "F4"};
    EXPECT_EQ(full, ParseVersionAnswer("V:OS:5.0:SP1:F2:PN1:PN2:SW3:F4"));
    EXPECT_EQ(full, ParseVersionAnswer("5.0:SP1:F2:PN1:PN2:SW3:F4"));
    EXPECT_FALSE(ParseVersionAnswer(""));
    EXPECT_EQ((std::array<std::string, 6>{"5.0", "SP1", kNoValue, kNoValue, kNoValue, kNoValue}),
              ParseVersionAnswer("5.0:SP1"));
    // With the second PN field missing, the hyphen still follows the first; with both missing, as
    // above, the place holds the placeholder.
    EXPECT_EQ((std::array<std::string, 6>{"5.0", "SP1", "F2", "PN1-", kNoValue, kNoValue}),
              ParseVersionAnswer("5.0:SP1:F2:PN1"));
}

TEST(SystemRulesTest, FontFitting)
{
    // A text 10 pixels wide per unit of height and twice its height tall.
    const auto measure = [](int height) { return std::pair{10 * std::abs(height), 2 * std::abs(height)}; };
    // Height 20 measures 200 by 40, too wide for 125; 12 measures 120 by 24 and is the largest
    // that fits. The sign of the starting height is kept.
    EXPECT_EQ(12, FitFontHeight(20, 125, 100, measure));
    EXPECT_EQ(-12, FitFontHeight(-20, 125, 100, measure));
    // A text that already fits is not enlarged, although 50 would fit too.
    EXPECT_EQ(20, FitFontHeight(20, 500, 100, measure));
    // Even height 1 is 10 wide, more than 5, so there is no result.
    EXPECT_FALSE(FitFontHeight(20, 5, 100, measure));
}

}  // namespace
}  // namespace qx::config

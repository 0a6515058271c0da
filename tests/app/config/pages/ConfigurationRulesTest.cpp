// The configuration pages' rules without windows: triggers, movement, storing texts,
// names, attribute checks, the marking field and the head page's edits and catalogues.
#include "app/config/pages/HeadRules.h"
#include "app/config/pages/MarkingFieldMath.h"
#include "app/config/pages/ProductRules.h"
#include "core/model/CProductConf.h"
#include "core/persist/CQxConfig.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace qx::config;
using E = TriggerEntry;

// Checks that the two conversions undo each other: mode 5 stands for trigger 1, mode 1 for
// triggers 2 and 3 told apart by the input text, and slope "1" is the rising edge. A new entry
// needs a triple of its own, or the way back would pick a different entry.
TEST(ProductRules, TriggerEntriesAndTextsBothWays)
{
    struct Case {
        E entry;
        TriggerTexts texts;
    };
    const Case cases[] = {
        {E::Auto, {"0", "0", "0"}},           {E::None, {"2", "0", "0"}},
        {E::Program, {"3", "0", "0"}},        {E::Trigger1Rising, {"5", "0", "1"}},
        {E::Trigger1Falling, {"5", "0", "0"}}, {E::Trigger2Rising, {"1", "1", "1"}},
        {E::Trigger2Falling, {"1", "1", "0"}}, {E::Trigger3Rising, {"1", "2", "1"}},
        {E::Trigger3Falling, {"1", "2", "0"}},
    };
    for (const Case& c : cases) {
        // The streamed texts name the failing row, for example "110" for the falling edge of
        // trigger 2.
        EXPECT_EQ(c.texts, TriggerToTexts(c.entry)) << c.texts.mode << c.texts.input << c.texts.slope;
        const TriggerChoice back = TriggerFromTexts(c.texts);
        EXPECT_EQ(TriggerChoice::Entry, back.kind);
        EXPECT_EQ(c.entry, back.entry) << c.texts.mode << c.texts.input << c.texts.slope;
    }
    // These are the texts of Auto as well, so once stored, a missing choice reads back as Auto.
    EXPECT_EQ((TriggerTexts{"0", "0", "0"}), TriggerToTexts(std::nullopt)) << "no entry chosen";
}

// Stored texts can hold triples that TriggerToTexts does not write in the test above. Mode "4"
// reports KeepChoice, while "6" and an empty mode report BadMode.
TEST(ProductRules, StoredTriggerTextsTheListsReadOtherwise)
{
    struct Case {
        TriggerTexts texts;
        TriggerChoice::Kind kind;
        E entry;
    };
    const Case cases[] = {
        {{"4", "1", "1"}, TriggerChoice::KeepChoice, E::Auto},
        {{"6", "0", "0"}, TriggerChoice::BadMode, E::Auto},
        {{"", "0", "0"}, TriggerChoice::BadMode, E::Auto},
        {{"5", "0", "x"}, TriggerChoice::Entry, E::Trigger1Rising},  // any slope but "0" rises
        {{"1", "7", "0"}, TriggerChoice::Entry, E::Trigger3Falling},  // any input but "1" is trigger 3
    };
    for (const Case& c : cases) {
        const TriggerChoice choice = TriggerFromTexts(c.texts);
        EXPECT_EQ(c.kind, choice.kind) << c.texts.mode;
        // The entry counts only when the kind is Entry; in the other rows E::Auto merely fills the
        // column.
        if (c.kind == TriggerChoice::Entry) {
            EXPECT_EQ(c.entry, choice.entry) << c.texts.mode;
        }
    }
}

// Comparing vectors checks the order too. Start has no None entry, and Stop has neither Auto nor
// Program.
TEST(ProductRules, TriggerListsByBoard)
{
    const std::vector<E> start = {E::Auto, E::Trigger1Rising, E::Trigger1Falling, E::Program};
    const std::vector<E> follow = {E::None, E::Auto, E::Trigger1Rising, E::Trigger1Falling, E::Program};
    const std::vector<E> stop = {E::None, E::Trigger1Rising, E::Trigger1Falling};
    EXPECT_EQ(start, TriggerListEntries(TriggerList::Start, false));
    EXPECT_EQ(follow, TriggerListEntries(TriggerList::Follow, false));
    EXPECT_EQ(stop, TriggerListEntries(TriggerList::Stop, false));
    const std::vector<E> extendedStop = {E::None,           E::Trigger1Rising, E::Trigger1Falling, E::Trigger2Rising,
                                         E::Trigger2Falling, E::Trigger3Rising, E::Trigger3Falling};
    EXPECT_EQ(extendedStop, TriggerListEntries(TriggerList::Stop, true));
    // The flag adds both edges of triggers 2 and 3, so the start list grows from 4 entries to 8.
    EXPECT_EQ(8u, TriggerListEntries(TriggerList::Start, true).size());
    // The added triggers go in before Program, which keeps its place at the end.
    EXPECT_EQ(E::Program, TriggerListEntries(TriggerList::Follow, true).back());
}

TEST(ProductRules, MovementEntriesAndModes)
{
    // Reading is not reversible for every mode: 2 and 7 fall back to entry 0, which would be
    // stored as mode 0. Mode 8 gets the marker kNoMovementEntry instead, so that storing can leave
    // it alone.
    const std::map<int, int> entryForMode = {{0, 0}, {4, 1}, {1, 2}, {8, kNoMovementEntry}, {2, 0}, {7, 0}};
    for (const auto& [mode, entry] : entryForMode)
        EXPECT_EQ(entry, MovementEntryForMode(mode)) << mode;
    // Only the three real entries have a way back, for example mode 4 to entry 1 to mode 4.
    for (const auto& [entry, mode] : std::map<int, int>{{0, 0}, {1, 4}, {2, 1}})
        EXPECT_EQ(mode, ModeForMovementEntry(entry)) << entry;
}

// Runs the two steps of storing in their order: first the values are adjusted to the movement
// entry, then turned into texts. The values come in by copy, so the caller's object keeps what it
// was given.
std::map<std::string, std::string> Stored(ProductValues values, int entry, int rotation)
{
    PrepareForStore(values, entry, rotation);
    std::map<std::string, std::string> texts;
    for (const auto& [name, text] : NumberAttributes(values))
        texts[name] = text;
    return texts;
}

// Each movement entry keeps only the values that belong to it and resets the others. The three
// parts go through entries 1, 0 and 2, stored as modes 4, 0 and 1.
TEST(ProductRules, StoringFollowsTheMovementEntry)
{
    ProductValues constant;
    // Lengths and speeds are written as thousandths with six decimals: 100 * 25.4 = 2540, stored
    // as 2540000.000000.
    constant.speed = 100 * 25.4;  // 100 in/s
    constant.startDelay = 3;
    constant.startDist = 7;
    // The map is not const because operator[] adds an empty text for a missing name; a missing
    // attribute then fails the comparison instead of throwing.
    auto texts = Stored(constant, 1, 2);
    EXPECT_EQ("4", texts["Mode"]);
    EXPECT_EQ("2540000.000000", texts["Speed"]);
    // With constant movement the distances count and the delays do not: the start delay of 3 is
    // lost, while the start distance of 7 stays as 7000.
    for (const char* delay : {"StartDelay", "LockDelay", "StopDelay"})
        EXPECT_EQ("0.000000", texts[delay]) << delay;
    EXPECT_EQ("7000.000000", texts["StartDist"]);
    EXPECT_EQ("1.000000", texts["Slip"]);
    EXPECT_EQ("10.000000", texts["VMax"]);
    EXPECT_EQ("2", texts["Rotation"]);

    // The opposite case: without movement the distances of 9 become zero and the delay of 12.5
    // stays as 12500. The speed of 300 does not survive either; 1000 is written, which is a speed
    // of 1.
    ProductValues none;
    none.startDist = none.lockDist = none.stopDist = 9;
    none.startDelay = 12.5;
    none.speed = 300;
    texts = Stored(none, 0, 0);
    EXPECT_EQ("0", texts["Mode"]);
    for (const char* dist : {"StartDist", "LockDist", "StopDist"})
        EXPECT_EQ("0.000000", texts[dist]) << dist;
    EXPECT_EQ("12500.000000", texts["StartDelay"]);
    EXPECT_EQ("1000.000000", texts["Speed"]);
    EXPECT_EQ("1", texts["MarksU"]);

    // With the encoder entry the marks are a plain count and are written unscaled, whereas the
    // distance 31.4 becomes 31400.
    ProductValues encoder;
    encoder.marksU = 2048;
    encoder.distU = 31.4;
    texts = Stored(encoder, 2, 1);
    EXPECT_EQ("1", texts["Mode"]);
    EXPECT_EQ("2048", texts["MarksU"]);
    EXPECT_EQ("31400.000000", texts["DistU"]);
    EXPECT_EQ("1", texts["Rotation"]);
}

// With kNoMovementEntry nothing may be normalised, or opening and storing a product with mode 8
// would change it. Even the rotation handed over, 0, is ignored in favour of the 2 that was read.
TEST(ProductRules, AModeWithoutEntryIsStoredAsItWasRead)
{
    ProductValues read;
    read.mode = 8;
    read.marksU = 500;
    read.distU = 12.5;
    read.rotation = 2;
    read.slip = 1.25;
    read.vmax = 42;
    const auto texts = Stored(read, kNoMovementEntry, 0);
    EXPECT_EQ("8", texts.at("Mode"));
    EXPECT_EQ("500", texts.at("MarksU"));
    EXPECT_EQ("12500.000000", texts.at("DistU"));
    EXPECT_EQ("2", texts.at("Rotation"));
    EXPECT_EQ("1.250000", texts.at("Slip"));
    EXPECT_EQ("42.000000", texts.at("VMax"));
}

// The proposal is the name with the lowest free number from 1 up. The number is added even when
// the bare name is free, as in the second case, and the order of the existing names does not
// matter.
TEST(ProductRules, NewNameProposals)
{
    EXPECT_EQ("Produkt neu 1", ProposeProductName("Produkt neu", {"C1", "Produkt neu"}));
    EXPECT_EQ("Produkt neu 2", ProposeProductName("Produkt neu", {"Produkt neu 1"}));
    EXPECT_EQ("Produkt neu 4", ProposeProductName("Produkt neu", {"Produkt neu 3", "Produkt neu 1", "Produkt neu 2"}));
}

// The results are 0 for an accepted value, 2 for a refused one and 1 for an unknown attribute
// name. A text that is no number, "abc", also gives 0, so 0 does not prove that the value is
// numeric.
TEST(ProductRules, AttributeChecksWithAndWithoutConfiguration)
{
    CProductConf conf(nullptr);
    struct Case {
        const char* name;
        const char* value;
        bool withConf;
        int expected;
    };
    const Case cases[] = {
        {"MarksU", "20001", false, 2}, {"MarksU", "20000", false, 0}, {"MarksU", "abc", false, 0},
        {"StartTrigger", "9", true, 2}, {"StartTrigger", "3", true, 0}, {"Unknown", "1", false, 1},
        {"Unknown", "1", true, 1},
    };
    // A configuration made without a file brings the limit of 20000 that the first two rows test
    // from both sides.
    const CQxConfig defaults;
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CheckProductAttributeValue(defaults, c.name, c.value, c.withConf ? &conf : nullptr))
            << c.name << "=" << c.value << (c.withConf ? " with" : " without");
}

TEST(ProductRules, PulsesPerRotationLimitIsTheHandedConfigurations)
{
    qx::test::TempDir dir;
    const std::string file = dir.file("qxconfig.xml");
    qx::test::WriteAll(file, "<?xml version=\"1.0\"?>\n<QXConf><MinMax><MaxPulsesPerRotation>500"
                             "</MaxPulsesPerRotation></MinMax></QXConf>\n");
    // Loading the file may write to stderr; the text is caught and dropped to keep the test output
    // readable.
    testing::internal::CaptureStderr();
    const CQxConfig config(file);
    testing::internal::GetCapturedStderr();
    // Stops here if the file was not read, since the checks below would then test some other
    // limit.
    ASSERT_EQ(config.GetMaxPulsesPerRotation(), 500);
    EXPECT_EQ(CheckProductAttributeValue(config, "MarksU", "501", nullptr), 2);
    EXPECT_EQ(CheckProductAttributeValue(config, "MarksU", "500", nullptr), 0);
    EXPECT_EQ(CheckProductAttributeValue(CQxConfig(), "MarksU", "501", nullptr), 0) << "another configuration, its limit";
}

TEST(MarkingFieldMath, ClampingTheUserRectangle)
{
    // The first pair is the ellipse's half extents in x and y, the second pair the rectangle's.
    const FieldExtents field{60, 40, 50, 50};
    struct Case {
        FieldRect in, out;
    };
    // Each axis is handled by itself. An axis in the right order is cut to the smaller extent, so
    // y from -45 to 45 becomes -40 to 40. An inverted axis is reset to the rectangle's extent of
    // 50, even where the ellipse reaches only 40.
    const Case cases[] = {
        {{-70, 70, -10, 10}, {-50, 50, -10, 10}},
        {{20, 10, -10, 10}, {-50, 50, -10, 10}},   // inverted: full width
        {{-10, 10, 30, -30}, {-10, 10, -50, 50}},  // inverted: full height of the rectangle
        {{-5, 5, -45, 45}, {-5, 5, -40, 40}},      // the ellipse's f first
        {{-1, 1, -1, 1}, {-1, 1, -1, 1}},
    };
    for (const Case& c : cases) {
        FieldRect rect = c.in;
        ClampRectToField(rect, field);
        EXPECT_EQ(c.out, rect) << c.in.x1 << " " << c.in.x2 << " " << c.in.y1 << " " << c.in.y2;
    }
    EXPECT_EQ((FieldRect{-50, 50, -40, 40}), MaximalRect(field));
    FieldRect kept{-1, 2, -3, 4};
    SetRectToMaximalField(kept, field, false);
    EXPECT_EQ((FieldRect{-1, 2, -3, 4}), kept) << "option off";
    SetRectToMaximalField(kept, field, true);
    EXPECT_EQ((FieldRect{-50, 50, -40, 40}), kept);
}

// Eight pictures cover the circle in sectors of 45 degrees centred on the multiples of 45: 22
// still belongs to 0 while 23 belongs to 45, and 336 to 315 while 337 is back at 0. Negative
// angles count from 360, so -300 is 60 and shares the picture of 45.
TEST(MarkingFieldMath, MountingPictures)
{
    const std::map<int, int> pictures = {
        {0, 5154},    {22, 5154},   {337, 5154},  {-337, 5154}, {-22, 5154}, {23, 5184},  {45, 5184},
        {-300, 5184}, {90, 5149},   {-270, 5149}, {135, 5186},  {-225, 5186}, {180, 5183}, {-180, 5183},
        {225, 5187},  {-135, 5187}, {-90, 5129},  {270, 5129},  {300, 5185}, {-45, 5185}, {336, 5185},
    };
    for (const auto& [degrees, picture] : pictures)
        EXPECT_EQ(picture, MountingPictureId(degrees)) << degrees;
    // The two numbers lie 623 and 672 apart, so the bitmap cannot be found by adding a fixed
    // offset.
    EXPECT_EQ(5806, MountingBitmapId(5183));
    EXPECT_EQ(5801, MountingBitmapId(5129));
}

TEST(MarkingFieldMath, TheViewFitsTheFieldWithOnePixelToSpare)
{
    // Of the 122 pixels of height, one is spared at each edge, which leaves 120 for the 120 units
    // of X. The width would allow a finer scale, but both axes share one.
    const FieldExtents field{60, 40, 50, 50};
    const FieldView view = MakeFieldView(field, {}, true, 202, 122);
    // X (±60 across 120 pixels vertically) decides the scale: 1 unit per pixel.
    EXPECT_DOUBLE_EQ(1.0, view.scale);
    // X grows upwards while rows count downwards, so +60 lies in row 1 and -60 in row 121.
    EXPECT_DOUBLE_EQ(1.0, view.Row(60));
    EXPECT_DOUBLE_EQ(121.0, view.Row(-60));
    EXPECT_DOUBLE_EQ(101.0, view.Column(0)) << "Y centred";
}

TEST(HeadRules, PlacementEditsAreClamped)
{
    // An empty replacement means that the typed text stays as it is: 1.25 is in range and keeps
    // both decimals. Text that is no number gives the neutral value, and a number out of range
    // gives the nearer limit, both with one decimal.
    struct Case {
        const char* text;
        double minimum, maximum, neutral;
        std::optional<std::string> replacement;
    };
    const Case cases[] = {
        {"ab", -300, 300, 0.0, "0.0"}, {"x", -1.8, 1.8, 1.0, "1.0"}, {"2.5", -1.8, 1.8, 1.0, "1.8"},
        {"-2", -1.8, 1.8, 1.0, "-1.8"}, {"1.25", -1.8, 1.8, 1.0, std::nullopt}, {"-", -300, 300, 0.0, "0.0"},
        {"400", -300, 300, 0.0, "300.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.replacement, ClampedEditText(c.text, c.minimum, c.maximum, c.neutral)) << c.text;
}

TEST(HeadRules, AttributeTexts)
{
    EXPECT_EQ("x1=-50.000000,x2=50.000000,y1=-40.000000,y2=40.000000", FormatRect({-50, 50, -40, 40}));
    FieldRect rect;
    ASSERT_TRUE(ParseRect("x1=-1.5,x2=2,y1=-3,y2=4", rect));
    EXPECT_EQ((FieldRect{-1.5, 2, -3, 4}), rect);
    EXPECT_FALSE(ParseRect("x1=1,x2=2,y1=3", rect));
    EXPECT_EQ("x=25.400000,y=-1.000000", FormatXY(25.4, -1));
    // The 7 marks the variables as untouched: a failed parse must not leave one new and one old
    // coordinate behind.
    double x = 7, y = 7;
    EXPECT_FALSE(ParseXY("x=1,y=", x, y));
    EXPECT_EQ(7, x) << "both must parse";
    ASSERT_TRUE(ParseXY("x=1.5,y=-2", x, y));
    EXPECT_EQ(1.5, x);
    EXPECT_EQ(-2, y);
    // 159.995 is within 0.01 of 160 and is shown as a whole number; other distances get five
    // decimals.
    EXPECT_EQ("160", WorkingDistanceText(159.995));
    EXPECT_EQ("160.25000", WorkingDistanceText(160.25));
    // Both kinds of slash end the folder part, and only the last extension is cut, so
    // "lens.v2.obj" keeps its inner dot.
    EXPECT_EQ("L1", ComponentBaseName("./comps/L1.obj"));
    EXPECT_EQ("lens.v2", ComponentBaseName("C:\\comps\\lens.v2.obj"));
}

// The product number needs only to occur somewhere in the allowed text: "12" passes because of
// "A123". An empty text or a head type without a number passes too.
TEST(HeadRules, HeadTypesAllowedByTheLaser)
{
    EXPECT_TRUE(IsHeadTypeAllowed("", std::string("999")));
    EXPECT_TRUE(IsHeadTypeAllowed("A123;B7", std::string("12")));
    EXPECT_TRUE(IsHeadTypeAllowed("A123;B7", std::nullopt));
    EXPECT_FALSE(IsHeadTypeAllowed("A123;B7", std::string("99")));
}

TEST(HeadRules, TheControllersFolderAnswer)
{
    using Names = std::vector<std::string>;
    // The answer is a count followed by names, each ended by a colon. The smaller of the count and
    // the names present decides how many are taken.
    EXPECT_EQ((Names{"L1.obj", "L2.obj"}), ParseDirAnswer("2:L1.obj:L2.obj:"));
    EXPECT_EQ((Names{"L1.obj"}), ParseDirAnswer("9:L1.obj")) << "the count never makes more names";
    EXPECT_EQ((Names{"L1.obj"}), ParseDirAnswer("1:L1.obj:L2.obj"));
    EXPECT_EQ(Names{}, ParseDirAnswer("0:"));
    // A leading zero yields no names, although "05" read as a number would be 5.
    EXPECT_EQ(Names{}, ParseDirAnswer("05:L1.obj"));
    EXPECT_EQ(Names{}, ParseDirAnswer(""));
    EXPECT_EQ("ReadFile:./comps/L1.obj:1:", ReadLensFileCommand("L1.obj"));
}

}  // namespace

// Edits never show a negative zero, whatever the value's sign before rounding.
TEST(HeadRules, ShownNumbersHaveNoNegativeZero)
{
    struct Case {
        double value;
        int decimals;
        const char* shown;
    };
    // The sign goes only when the rounded text is zero: -0.004999 rounds to zero and loses it,
    // while -0.005001 rounds to -0.01 and keeps it.
    for (const Case& c : {Case{-0.0, 2, "0.00"}, Case{-0.001, 2, "0.00"}, Case{-0.004999, 2, "0.00"},
                          Case{-0.005001, 2, "-0.01"}, Case{-1e-12, 3, "0.000"}, Case{-0.4, 0, "0"},
                          Case{-25.4, 2, "-25.40"}, Case{0.004, 2, "0.00"}, Case{12.5, 1, "12.5"}}) {
        EXPECT_EQ(c.shown, qx::config::ShownNumber(c.value, c.decimals)) << c.value;
    }
    EXPECT_EQ("0", WorkingDistanceText(-0.004)) << "within 0.01 of zero";
}

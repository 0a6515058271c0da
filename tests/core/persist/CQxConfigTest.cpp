/*
 * Checks how CQxConfig turns an XML file into settings, and what it falls back to when the file or
 * a value in it cannot be used. Most tests write a short body, complete it with Wrap and pass it
 * to Load, which returns the configuration along with what was printed to stderr while reading.
 * The lines printed are tested like the values: a usable file prints nothing, while an unusable
 * file or a refused value costs one line. The other tests cover values set at run time, the places
 * searched for the file, the shipped sample and the shared instance.
 */
#include "core/persist/CQxConfig.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/persist/internal/QxConfigFile.h"
#include "tests/support/TestSupport.h"

namespace {

// Puts the body directly below the root element, so a test names its elements by their full path
// from there.
std::string Wrap(const std::string& body) { return "<?xml version=\"1.0\"?>\n<QXConf>\n" + body + "\n</QXConf>\n"; }

// Counts line ends, so a message without a final newline would not be counted.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Reads a configuration from `content` (none: no file) and records what went to stderr.
struct Loaded {
    // Held by pointer so that Load can construct it at the right moment, between the start and the
    // end of the capture.
    std::unique_ptr<CQxConfig> config;
    std::string err;
};

// The temporary folder is gone when this returns, so the getters called afterwards can rely just
// on what the constructor has read.
Loaded Load(const std::optional<std::string>& content)
{
    qx::test::TempDir dir;
    const std::string file = dir.file("qxconfig.xml");
    if (content)
        qx::test::WriteAll(file, *content);
    // Starts after the file is written, so that it records the reading alone. It must be ended
    // before another capture begins, as googletest allows one at a time for stderr.
    testing::internal::CaptureStderr();
    Loaded out;
    out.config = std::make_unique<CQxConfig>(file);
    out.err = testing::internal::GetCapturedStderr();
    return out;
}

// The full set of built-in values, shared by the tests of unusable files and of a configuration
// made without a file. A changed default has to be changed here too.
void ExpectDefaults(const CQxConfig& c)
{
    std::u16string name;
    c.GetProductName(name);
    EXPECT_EQ(name, u"Quorvantix");
    EXPECT_EQ(c.GetMinVectorLength(), 10);
    EXPECT_EQ(c.GetMaxVectorLength(), 999999);
    EXPECT_EQ(c.GetMinFillingLineDistance(), 5.0);
    EXPECT_EQ(c.GetMinLineWidth(), 5);
    EXPECT_EQ(c.GetMaxPulsesPerRotation(), 20000);
    EXPECT_EQ(c.GetMaxStandbyDelay(), 8388607);
    EXPECT_EQ(c.GetMaxTemplateTextSize(), 16777216);
    // An int that is 1 by default, unlike the switches below, which start out false.
    EXPECT_EQ(c.GetFillBidirectional(), 1);
    EXPECT_EQ(c.GetDialogBackgroundColor(), 0xEAEAEAu);
    EXPECT_EQ(c.GetBanner(), u"");
    EXPECT_FALSE(c.IsUIServiceMode());
    EXPECT_FALSE(c.IsUIServiceModeConfigured());
    EXPECT_FALSE(c.UseClassicFillingsDialog());
    EXPECT_FALSE(c.UseClassicInfoDialog());
    EXPECT_FALSE(c.IsLogoToGlyphHidden());
    EXPECT_FALSE(c.IsLimitedCodeTypes());
    EXPECT_TRUE(c.IsParameterPropertySupported(CQxConfig::kGreyValue, "M1"));
    EXPECT_FALSE(c.HasIOEB("L1"));
    EXPECT_EQ(c.GetServiceHeader(0), u"");
    EXPECT_EQ(c.GetLevel3CodeHash(), CQxConfig::kDefaultLevel3CodeHash);
    EXPECT_EQ(c.GetServiceCodeHash(), CQxConfig::kDefaultServiceCodeHash);
}

TEST(CQxConfig, ProductNameFollowsTheEdition)
{
    const struct {
        const char* body;
        const char16_t* name;
    } rows[] = {
        {"<Edition>2</Edition>", u"Drevka Draw"},
        {"<Edition>4</Edition>", u"OlvendDraw"},
        {"<Edition> 4 </Edition>", u"OlvendDraw"},
        {"<Edition>7</Edition>", u"Quorvantix"},
        {"", u"Quorvantix"},
    };
    // An unknown edition such as 7 gives the same name as none at all and is not reported; blanks
    // around the number do not matter.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        Loaded l = Load(Wrap(row.body));
        std::u16string name;
        l.config->GetProductName(name);
        EXPECT_EQ(name, row.name);
        EXPECT_EQ(l.err, "");
    }
}

TEST(CQxConfig, UnusableFilesGiveDefaultsAndOneLine)
{
    const struct {
        const char* what;
        // No value means that the file does not exist, which is a different case from an empty
        // string, a file of zero bytes.
        std::optional<std::string> content;
    } rows[] = {
        {"no file", std::nullopt},
        {"not XML", std::string("MinMax=3\n")},
        {"cut off", std::string("<QXConf><MinMax><MinLineWidth>7</MinLineWidth>")},
        {"empty", std::string("")},
        {"other root", std::string("<Config><Edition>2</Edition></Config>")},
        {"bad UTF-8", std::string("<QXConf><Banner>\xFF\xFE</Banner><Edition>2</Edition></QXConf>")},
    };
    // A file is taken whole or not at all. The cut off one has a complete MinLineWidth of 7 and
    // the one with bad UTF-8 a valid Edition, yet the defaults of 5 and "Quorvantix" are expected.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Loaded l = Load(row.content);
        ExpectDefaults(*l.config);
        EXPECT_EQ(Lines(l.err), 1) << l.err;
    }
    ExpectDefaults(CQxConfig());
}

TEST(CQxConfig, NumbersAreReadLikeAtoi)
{
    // Digits up to the first other character count, so "12abc" gives 12, and a sign is accepted.
    // Where there is no number, or one too large for an int, the default of 20000 stays and a line
    // is printed. An empty element also keeps the default, but silently.
    const struct {
        const char* text;
        int value;
        bool reported;
    } rows[] = {
        {"12abc", 12, false},     {" 300 ", 300, false}, {"+7", 7, false},
        {"-3", -3, false},        {"", 20000, false},    {"abc", 20000, true},
        {"99999999999", 20000, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        Loaded l = Load(Wrap(std::string("<MinMax><MaxPulsesPerRotation>") + row.text +
                             "</MaxPulsesPerRotation></MinMax>"));
        EXPECT_EQ(l.config->GetMaxPulsesPerRotation(), row.value);
        EXPECT_EQ(Lines(l.err), row.reported ? 1 : 0) << l.err;
    }
}

TEST(CQxConfig, LimitsAreReadWhateverTheLocale)
{
    // The unit after 2.5 is ignored like the letters in "12abc", and the point must be read as the
    // decimal sign. A reader that expected a comma would stop at 2.
    Loaded l = Load(Wrap("<MinMax><MinVectorLength>20</MinVectorLength><MaxVectorLength>5000</MaxVectorLength>"
                         "<MinFillingLineDistance>2.5um</MinFillingLineDistance><MinLineWidth>8</MinLineWidth>"
                         "<MaxStandbyDelay>1000</MaxStandbyDelay><MaxTemplateTextSize>4096</MaxTemplateTextSize>"
                         "</MinMax>"));
    EXPECT_EQ(l.config->GetMinVectorLength(), 20);
    EXPECT_EQ(l.config->GetMaxVectorLength(), 5000);
    // 2.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(l.config->GetMinFillingLineDistance(), 2.5);
    EXPECT_EQ(l.config->GetMinLineWidth(), 8);
    EXPECT_EQ(l.config->GetMaxStandbyDelay(), 1000);
    EXPECT_EQ(l.config->GetMaxTemplateTextSize(), 4096);
    EXPECT_EQ(l.err, "");
}

TEST(CQxConfig, ATemplateTextLimitBelowOneKeepsTheDefault)
{
    // Both are well-formed numbers, but a limit below 1 is refused and reported, while
    // MaxPulsesPerRotation above accepts -3 as it stands.
    for (const char* value : {"0", "-5"}) {
        SCOPED_TRACE(value);
        Loaded l = Load(Wrap(std::string("<MinMax><MaxTemplateTextSize>") + value + "</MaxTemplateTextSize></MinMax>"));
        EXPECT_EQ(l.config->GetMaxTemplateTextSize(), CQxConfig::kDefaultMaxTemplateTextSize);
        EXPECT_EQ(Lines(l.err), 1) << l.err;
    }
}

TEST(CQxConfig, TheReadersTakeFourTimesTheOutsideTemplateTextLimitWithoutOverflow)
{
    // What the program stores of an outside text at its limit must stay readable.
    const struct {
        const char* value;
        int stored;
    } rows[] = {{"4096", 16384}, {"16777216", 67108864}, {"536870912", 2147483647}, {"2147483647", 2147483647}};
    // 4096 gives 4 * 4096 = 16384. With 536870912 the product would be 2147483648, one more than
    // an int can hold, so the result stops at 2147483647, as it does for larger limits.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        Loaded l = Load(Wrap(std::string("<MinMax><MaxTemplateTextSize>") + row.value + "</MaxTemplateTextSize></MinMax>"));
        EXPECT_EQ(l.config->GetMaxStoredTemplateTextSize(), row.stored);
    }
}

TEST(CQxConfig, BooleanSpellings)
{
    const struct {
        const char* text;
        std::optional<bool> value;  // none: not accepted, default kept
    } rows[] = {
        {"1", true},      {"true", true},   {"Yes", true},  {" ON ", true},
        {"0", false},     {"FALSE", false}, {"no", false},  {"off", false},
        {"maybe", std::nullopt},            {"2", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::string v = row.text;
        // The same spelling goes into five switches at once, so a refused one prints five lines,
        // one for each element.
        Loaded l = Load(Wrap("<UI><LogoToGlyphHidden>" + v + "</LogoToGlyphHidden><ClassicFillingsDialog>" + v +
                             "</ClassicFillingsDialog><ClassicInfoDialog>" + v +
                             "</ClassicInfoDialog></UI><Filling><BiDirectional>" + v +
                             "</BiDirectional></Filling><LimitedCodeTypes>" + v + "</LimitedCodeTypes>"));
        const CQxConfig& c = *l.config;
        EXPECT_EQ(c.IsLogoToGlyphHidden(), row.value.value_or(false));
        EXPECT_EQ(c.UseClassicFillingsDialog(), row.value.value_or(false));
        EXPECT_EQ(c.UseClassicInfoDialog(), row.value.value_or(false));
        EXPECT_EQ(c.IsLimitedCodeTypes(), row.value.value_or(false));
        // This switch is on by default, so a refused spelling leaves 1 here but false in the four
        // others.
        EXPECT_EQ(c.GetFillBidirectional(), row.value.value_or(true) ? 1 : 0);
        EXPECT_EQ(Lines(l.err), row.value ? 0 : 5) << l.err;
    }
}

TEST(CQxConfig, ListedLasers)
{
    // The blanks around M3 are there to be trimmed, and the empty Laser element must not become an
    // entry that matches an empty model name.
    Loaded l = Load(Wrap(R"(
        <NonsupportedProperties><ParameterSet>
          <GreyValue><Laser>M1</Laser><Laser> M3 </Laser><Laser/></GreyValue>
          <FPSCorrection><Laser>M2</Laser></FPSCorrection>
        </ParameterSet></NonsupportedProperties>
        <IOEB><Laser>L1</Laser><Other>L2</Other></IOEB>)"));
    const CQxConfig& c = *l.config;
    // Kind 1 is answered from the GreyValue list and kind 3 from FPSCorrection; the file gives no
    // list for 2. A model counts as supported unless its kind lists it, so the unknown kinds 0 and
    // 4 support whatever is asked. Names are compared with their case, so "m1" is not M1.
    const struct {
        int kind;
        const char* model;
        bool supported;
    } rows[] = {
        {1, "M1", false}, {1, "M3", false}, {2, "M1", true}, {3, "M1", true}, {3, "M2", false},
        {1, "M2", true},  {1, "m1", true},  {1, "", true},   {4, "M1", true}, {0, "M2", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + row.model);
        EXPECT_EQ(c.IsParameterPropertySupported(row.kind, row.model), row.supported);
    }
    EXPECT_TRUE(c.HasIOEB("L1"));
    // L2 stands in an element called Other, and just Laser elements are read.
    EXPECT_FALSE(c.HasIOEB("L2"));
    EXPECT_FALSE(c.HasIOEB("l1"));
    EXPECT_FALSE(c.HasIOEB(""));
    EXPECT_EQ(l.err, "");
}

TEST(CQxConfig, TextsBecomeWideAndTrimmed)
{
    // The literal is split after \xBC because a hex escape takes in all hex digits that follow,
    // and the "f" of the next word is one.
    Loaded l = Load(Wrap("<Banner>  Pr\xC3\xBC" "fstand &amp; Co  </Banner>"
                         "<ServiceInternational><Header>Intl</Header><Content>\n  Line 1\n  Line 2\n</Content>"
                         "</ServiceInternational><ServiceLocal><Header>Lokal</Header></ServiceLocal>"));
    const CQxConfig& c = *l.config;
    EXPECT_EQ(c.GetBanner(), u"Pr\u00FCfstand & Co");
    EXPECT_EQ(c.GetServiceHeader(0), u"Intl");
    // Trimming touches the two ends; the line break and the indentation between the lines are
    // kept.
    EXPECT_EQ(c.GetServiceContent(0), u"Line 1\n  Line 2");
    EXPECT_EQ(c.GetServiceHeader(1), u"Lokal");
    EXPECT_EQ(c.GetServiceContent(1), u"");
    // Index 0 is the international text and 1 the local one. Another index, above or below, gives
    // an empty text, as does an element missing from the file.
    EXPECT_EQ(c.GetServiceHeader(2), u"");
    EXPECT_EQ(c.GetServiceContent(-1), u"");
}

TEST(CQxConfig, AccessCodesAreArgon2idHashes)
{
    // Given with blanks around it in the file below and expected back without them.
    const std::string level3 = "$argon2id$v=19$m=8,t=1,p=1$c2FsdHNhbHRzYWx0c2FsdA$aGFzaA";
    Loaded l = Load(Wrap("<Access><Level3Code> " + level3 + " </Level3Code><ServiceCode>6417</ServiceCode></Access>"));
    EXPECT_EQ(l.config->GetLevel3CodeHash(), level3);
    // A code in the clear is refused and named, without the value.
    EXPECT_EQ(l.config->GetServiceCodeHash(), CQxConfig::kDefaultServiceCodeHash);
    EXPECT_EQ(Lines(l.err), 1) << l.err;
    EXPECT_NE(l.err.find("Access/ServiceCode"), std::string::npos) << l.err;
    EXPECT_EQ(l.err.find("6417"), std::string::npos) << l.err;
}

TEST(CQxConfig, ServiceModeFromFileOrRunTime)
{
    CQxConfig plain;
    plain.SetUIServiceMode(true);
    EXPECT_TRUE(plain.IsUIServiceMode());
    // "Configured" tells what the file said. Setting the mode at run time changes the mode in use
    // but not this answer, in either direction.
    EXPECT_FALSE(plain.IsUIServiceModeConfigured());

    Loaded l = Load(Wrap("<UIServiceMode>1</UIServiceMode>"));
    EXPECT_TRUE(l.config->IsUIServiceMode());
    EXPECT_TRUE(l.config->IsUIServiceModeConfigured());
    l.config->SetUIServiceMode(false);
    EXPECT_FALSE(l.config->IsUIServiceMode());
    EXPECT_TRUE(l.config->IsUIServiceModeConfigured());
}

TEST(CQxConfig, HeadSpeedsRecordedAtRunTime)
{
    CQxConfig c;
    // -1 stands for a head with no recorded speed. The two speeds are kept apart, so recording one
    // leaves the other at -1.
    EXPECT_EQ(c.GetMaxJumpSpeed("H"), -1);
    EXPECT_EQ(c.GetMaxMarkingSpeed("H"), -1);
    c.SetHeadMaxJumpSpeed("H", 5000);
    EXPECT_EQ(c.GetMaxJumpSpeed("H"), 5000);
    EXPECT_EQ(c.GetMaxMarkingSpeed("H"), -1);
    c.SetHeadMaxJumpSpeed("H", 7000);
    c.SetHeadMaxMarkingSpeed("H", 4000000000u);
    EXPECT_EQ(c.GetMaxJumpSpeed("H"), 7000);
    // 4000000000 lies above 2147483647, the largest 32-bit signed value, so the getter has to
    // return a wider type to keep it apart from the negative "not recorded".
    EXPECT_EQ(c.GetMaxMarkingSpeed("H"), 4000000000);
    EXPECT_EQ(c.GetMaxJumpSpeed("h"), -1);
}

TEST(CQxConfig, ShippedSampleReadsCleanly)
{
    // Reads the sample from the source tree, so an edit of its laser name, edition or pulse limit
    // has to be matched here.
    const std::filesystem::path sample = qx::test::SourcePath("docs/qxconfig.sample.xml");
    testing::internal::CaptureStderr();
    CQxConfig c(sample);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(c.GetFile().empty());
    std::u16string name;
    c.GetProductName(name);
    EXPECT_EQ(name, u"Quorvantix");
    EXPECT_EQ(c.GetMaxPulsesPerRotation(), 20000);
    EXPECT_FALSE(c.IsParameterPropertySupported(CQxConfig::kGreyValue, "ExampleFiberLaser20"));
    EXPECT_TRUE(c.HasIOEB("ExampleFiberLaser20"));
}

TEST(CQxConfig, SearchListFollowsXdg)
{
    // QX_CONFIG_FILE replaces the whole search. Without it the user's folder comes first, then the
    // system folders in their order. Relative entries are skipped: "relative" gives way to .config
    // below HOME, and "/a:rel:/b" leaves /a and /b. An unset or empty XDG_CONFIG_DIRS means
    // /etc/xdg, and with neither HOME nor XDG_CONFIG_HOME there is no user entry.
    const struct {
        const char* file;
        const char* home;
        const char* configHome;
        const char* configDirs;
        std::vector<std::string> leading;  // before the program folder
    } rows[] = {
        {"/opt/test/qx.xml", "/home/u", "/cfg", "/etc/a", {"/opt/test/qx.xml"}},
        {nullptr, "/home/u", "/cfg", nullptr,
         {"/cfg/quorvantix/qxconfig.xml", "/etc/xdg/quorvantix/qxconfig.xml"}},
        {nullptr, "/home/u", "relative", "/a:rel:/b",
         {"/home/u/.config/quorvantix/qxconfig.xml", "/a/quorvantix/qxconfig.xml", "/b/quorvantix/qxconfig.xml"}},
        {nullptr, nullptr, nullptr, "", {"/etc/xdg/quorvantix/qxconfig.xml"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.leading.front());
        qx::test::ScopedEnv env;
        env.Set("QX_CONFIG_FILE", row.file);
        env.Set("HOME", row.home);
        env.Set("XDG_CONFIG_HOME", row.configHome);
        env.Set("XDG_CONFIG_DIRS", row.configDirs);
        std::vector<std::string> got;
        for (const auto& path : qx::QxConfigCandidates())
            got.push_back(path.string());
        // A file named explicitly is the sole candidate; not even the program folder is added
        // after it.
        if (row.file) {
            EXPECT_EQ(got, row.leading);
            continue;
        }
        // The extra entry is the one in the program folder. Its path depends on where the tests
        // were built, so just its file name and its being absolute are checked.
        ASSERT_EQ(got.size(), row.leading.size() + 1);
        EXPECT_EQ(std::vector<std::string>(got.begin(), got.end() - 1), row.leading);
        EXPECT_EQ(std::filesystem::path(got.back()).filename(), "qxconfig.xml");
        EXPECT_TRUE(std::filesystem::path(got.back()).is_absolute());
    }
}

TEST(CQxConfig, InstanceIsOneObjectForAllThreads)
{
    // Each thread writes its own element and the vector does not grow meanwhile, so no lock is
    // needed; the joins make the results visible here.
    std::vector<CQxConfig*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The first call may read a configuration and report on it, depending on the machine; that
    // output is caught and dropped.
    testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = CQxConfig::Instance(); });
    for (auto& t : threads)
        t.join();
    testing::internal::GetCapturedStderr();
    // Without this check eight null pointers would also pass as one and the same object.
    ASSERT_TRUE(seen[0]);
    for (CQxConfig* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(CQxConfig::Instance(), seen[0]);
}

}  // namespace

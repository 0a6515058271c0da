/*
 * Checks the fill, text and two-integer property sets: defaults, access by sub-id, copying by
 * flags, equality, archive bytes and name tables. Store and Load take an object to bytes and back,
 * which lets a test look at single words or cut the data short. A new fill set takes its defaults
 * from the application profile, so tests that install a local profile do so before constructing a
 * set and take it out again at their end.
 */
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "app/editorbase/CGraphFillProperties.h"
#include "app/editorbase/CGraphTextProperties.h"
#include "app/editorbase/EditorBase.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"
#include "app/screen/DeviceColours.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/MemoryProfile.h"

using qx::diagram::PropertyConversionError;
using qx::platform::ArchiveError;
using qx::platform::BinArchive;

namespace {

std::vector<std::uint8_t> Store(qx::diagram::Property& property)
{
    BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&property);
    return out.GetBytes();
}

// The loaded object belongs to the caller and outlives the archive, which is local to this call.
template <class T>
std::unique_ptr<T> Load(const std::vector<std::uint8_t>& bytes)
{
    BinArchive in(bytes, qx::test::EditorFactory());
    return in.ReadOwned<T>();
}

// Sets each value of a fill set to a distinct one: id * 1.5 or id * 3.
void Distinct(CGraphFillProperties& set, int offset)
{
    // With offset 0, id 2 becomes 3.0 and id 5 becomes 15. The largest value at offset 0 is at
    // most 66 and each value at offset 100 is above 100, so two sets filled this way differ at
    // every id.
    for (std::uint32_t id = 1; id <= 22; ++id) {
        // The setter has to match the type of the id, because the wrong one throws a
        // PropertyConversionError.
        if (CGraphFillProperties::IsFloatId(id))
            set.SetFloat(id, static_cast<float>(id) * 1.5f + static_cast<float>(offset));
        else
            set.SetInt(id, static_cast<std::int32_t>(id) * 3 + offset);
    }
}

bool SameValue(const CGraphFillProperties& a, const CGraphFillProperties& b, std::uint32_t id)
{
    return CGraphFillProperties::IsFloatId(id) ? a.GetFloatValue(id) == b.GetFloatValue(id)
                                               : a.GetIntValue(id) == b.GetIntValue(id);
}

}  // namespace

TEST(FillProperties, DefaultsWithoutProfile)
{
    qx::platform::MemoryProfile profile;
    // An empty profile, so that the values checked below are the built-in defaults and not
    // settings left from elsewhere.
    SetAppProfile(&profile);
    CGraphFillProperties fill;
    // Entry id - 1 belongs to id, so id 6 expects 45. The whole numbers are held as floats to let
    // one array serve both types; they are small enough to be exact.
    const std::array<float, 12> expected{100.0f, 1000.0f, 500.0f, 0.0f, 1, 45.0f, 0, 1, 0, 1, 0, 1};
    for (std::uint32_t id = 1; id <= 12; ++id) {
        const float value = CGraphFillProperties::IsFloatId(id) ? fill.GetFloatValue(id)
                                                                : static_cast<float>(fill.GetIntValue(id));
        EXPECT_EQ(value, expected[id - 1]) << "id " << id;
    }
    for (std::uint32_t id = 13; id <= 19; ++id)
        EXPECT_EQ(fill.GetFloatValue(id), 0.0f) << "id " << id;
    EXPECT_EQ(fill.GetId(), 66610u);
    // The profile is a local object, so the shared pointer must be reset before it goes out of
    // scope.
    SetAppProfile(nullptr);
}

TEST(FillProperties, ProfileDefaults)
{
    qx::platform::MemoryProfile profile;
    profile.WriteProfileString("Layout\\Filling", "LineDist", "750.5");
    // The leading blank is skipped and reading stops at the x, which leaves 20.
    profile.WriteProfileString("Layout\\Filling", "OutlineDist", " 20x");
    // Holds no number at all, so the conversion yields 0.
    profile.WriteProfileString("Layout\\Filling", "FillDir", "junk");
    // The pass count is stored as an integer entry, unlike the distances, which are stored as
    // strings.
    profile.WriteProfileInt("Layout\\Filling", "Level", 3);
    SetAppProfile(&profile);
    CGraphFillProperties fill;
    EXPECT_EQ(fill.GetFloatValue(CGraphFillProperties::kLineDistance), 750.5f);
    EXPECT_EQ(fill.GetFloatValue(CGraphFillProperties::kOutlineDistance), 20.0f);  // atof reads the front
    EXPECT_EQ(fill.GetFloatValue(CGraphFillProperties::kFillDirection), 0.0f);
    EXPECT_EQ(fill.GetIntValue(CGraphFillProperties::kFillPasses), 3);
    SetAppProfile(nullptr);
}

// A read holds the defaults it began with; a setting changed meanwhile reaches the next read.
TEST(FillProperties, DefaultsHeldForARead)
{
    qx::platform::MemoryProfile profile;
    profile.WriteProfileString("Layout\\Filling", "LineDist", "750.5");
    SetAppProfile(&profile);
    // Constructs a new set on each call, so it shows the defaults in force at that moment.
    auto lineDistance = [] { return CGraphFillProperties().GetFloatValue(CGraphFillProperties::kLineDistance); };
    {
        // The hold lasts as long as this object, so the braces mark the length of the read. It
        // must exist before the setting changes, or it would pick up 300 instead of 750.5.
        const CGraphFillProperties::DefaultsHold read;
        profile.WriteProfileString("Layout\\Filling", "LineDist", "300");
        EXPECT_EQ(lineDistance(), 750.5f);
        {
            const CGraphFillProperties::DefaultsHold nested;
            EXPECT_EQ(lineDistance(), 750.5f) << "a nested hold keeps the outer one's values";
        }
        // The end of the nested hold must not end the outer one, so the old value still applies
        // here.
        EXPECT_EQ(lineDistance(), 750.5f);
    }
    // With the outer hold gone, a new set reads the profile again and finds 300.
    EXPECT_EQ(lineDistance(), 300.0f);
    {
        // A later hold takes the values current at its own start and keeps nothing from the first
        // one. An entry missing from the profile still gets its built-in default, here 45.
        const CGraphFillProperties::DefaultsHold next;
        EXPECT_EQ(lineDistance(), 300.0f);
        EXPECT_EQ(CGraphFillProperties().GetFloatValue(CGraphFillProperties::kAngleOffset), 45.0f);
    }
    SetAppProfile(nullptr);
}

TEST(FillProperties, IdTestAndTypedAccess)
{
    CGraphFillProperties fill;
    // The set answers to 22 ids in a row, from 66610 to 66610 + 21 = 66631; the numbers on either
    // side are not its own.
    EXPECT_TRUE(fill.CompareId(66610));
    EXPECT_TRUE(fill.CompareId(66631));
    EXPECT_FALSE(fill.CompareId(66632));
    EXPECT_FALSE(fill.CompareId(66609));

    std::int32_t i = 0;
    float f = 0;
    std::string text;
    // The two kinds of failure differ. A sub-id in 1 to 22 asked for as the wrong type throws,
    // while one outside that range only returns false.
    EXPECT_THROW(fill.GetInt(2, i), PropertyConversionError);
    EXPECT_THROW(fill.SetFloat(5, 1.0f), PropertyConversionError);
    EXPECT_THROW(fill.GetText(1, text), PropertyConversionError);
    EXPECT_FALSE(fill.GetInt(23, i));
    EXPECT_FALSE(fill.GetFloat(0, f));
    EXPECT_FALSE(fill.GetText(23, text));
    // 19 is a float and 20 a whole number, so these calls cover both sides of a change of type.
    EXPECT_TRUE(fill.SetInt(20, 0));
    EXPECT_TRUE(fill.GetInt(20, i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(fill.GetFloat(19, f));
}

TEST(FillProperties, MaskedCopy)
{
    CGraphFillProperties target;
    CGraphFillProperties source;
    Distinct(target, 0);
    Distinct(source, 100);
    // A snapshot from before the copy, needed to tell which values had to stay.
    const CGraphFillProperties before(target);
    target.CopyValues(&source, 2);
    // A value is copied when its sub-id and the mask share a bit, so the mask is not a list of
    // positions. With mask 2, id 6 (binary 110) is copied and id 5 (binary 101) is kept.
    const std::set<std::uint32_t> copied{2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22};
    for (std::uint32_t id = 1; id <= 22; ++id)
        EXPECT_TRUE(SameValue(target, copied.count(id) ? source : before, id)) << "id " << id;
}

TEST(FillProperties, Equality)
{
    CGraphFillProperties a;
    CGraphFillProperties b(a);
    EXPECT_TRUE(a.IsEqual(b));
    b.SetInt(CGraphFillProperties::kFillPasses, 2);
    EXPECT_FALSE(a.IsEqual(b));
    // Assignment is expected to leave the id alone, so 66611 against 66610 keeps the sets unequal
    // although their values now agree.
    CGraphFillProperties other(66611);
    other = a;
    EXPECT_FALSE(a.IsEqual(other));
    EXPECT_TRUE(a.IsEqual(*a.Clone()));
}

TEST(FillProperties, ArchiveOrderRoundTripAndCuts)
{
    CGraphFillProperties fill;
    Distinct(fill, 0);
    const std::vector<std::uint8_t> bytes = Store(fill);
    // After the class name and the property part: schema 0, then ids 1..10, 12, 11, 13..22.
    BinArchive in(bytes, qx::test::EditorFactory());
    const std::size_t valuesEnd = bytes.size();
    // Worked out from the end because the class name in front has its own length: 22 values of 4
    // bytes take the last 88 bytes, with the schema word and the id just before them.
    const std::size_t valuesStart = valuesEnd - 22 * 4;
    auto wordAt = [&](std::size_t pos) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | bytes[pos + static_cast<std::size_t>(k)];
        return v;
    };
    EXPECT_EQ(wordAt(valuesStart - 4), 0u);
    EXPECT_EQ(wordAt(valuesStart - 8), 66610u);
    // The eleventh word holds 36 from id 12 and the twelfth 33 from id 11. A loop over the ids in
    // plain order would swap these two in stored data.
    EXPECT_EQ(static_cast<std::int32_t>(wordAt(valuesStart + 10 * 4)), 12 * 3);
    EXPECT_EQ(static_cast<std::int32_t>(wordAt(valuesStart + 11 * 4)), 11 * 3);

    auto loaded = Load<CGraphFillProperties>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(fill));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Load<CGraphFillProperties>(part), ArchiveError) << "cut at " << cut;
    }
}

TEST(TextProperties, Defaults)
{
    CGraphTextProperties text;
    EXPECT_EQ(text.GetId(), 0x10000u);
    EXPECT_EQ(text.m_fHeight, 10.0f);
    EXPECT_EQ(text.m_fLineFeed, 1.5f);
    EXPECT_EQ(text.m_strAlignment, "Left");
    EXPECT_EQ(text.m_strFontName, "STAND-1L");
    EXPECT_EQ(text.m_iRinged, 0);
}

TEST(TextProperties, TypedAndVariantAccess)
{
    CGraphTextProperties text;
    // Written through the field and read back as sub-id 11, which ties that id to m_iSystemFont.
    text.m_iSystemFont = 1;
    std::int32_t i = 0;
    EXPECT_TRUE(text.GetInt(11, i));
    EXPECT_EQ(i, 1);
    EXPECT_TRUE(text.GetInt(5, i));
    EXPECT_TRUE(text.GetInt(9, i));
    std::string s;
    // Height is a float, so reading it as text throws; sub-id 12 is past the last of the eleven
    // and only returns false.
    EXPECT_THROW(text.GetText(2, s), PropertyConversionError);
    EXPECT_FALSE(text.GetText(12, s));
    std::uint32_t u = 0;
    EXPECT_THROW(text.GetUInt(5, u), PropertyConversionError);

    // The variant goes through only when its kind fits.
    ASSERT_TRUE(CGraphTextProperties::Table().IsBuilt());
    EXPECT_TRUE(text.SetValue(2, 12.5f));
    EXPECT_EQ(text.m_fHeight, 12.5f);
    // A variant of the wrong kind is refused with false, not with an exception, and the string is
    // not parsed as a number, so the height stays at 12.5.
    EXPECT_FALSE(text.SetValue(2, std::string("13")));
    EXPECT_EQ(text.m_fHeight, 12.5f);
    EXPECT_TRUE(text.SetValue(3, std::string("Center")));
    EXPECT_EQ(std::get<std::string>(text.GetValue(3)), "Center");
}

TEST(TextProperties, AssignFromByFlags)
{
    // Each number is base plus its sub-id, so the ring type, sub-id 9, is 109 in the source and 9
    // in the original. No field can then look copied by chance.
    auto filled = [](float base, const char* font, const char* align) {
        CGraphTextProperties t;
        t.m_strFontName = font;
        t.m_fHeight = base + 2;
        t.m_strAlignment = align;
        t.m_fLineFeed = base + 4;
        t.m_iRinged = static_cast<int>(base) + 5;
        t.m_fRadius = base + 6;
        t.m_fStartAngle = base + 7;
        t.m_fEndAngle = base + 8;
        t.m_iRingType = static_cast<int>(base) + 9;
        t.m_fSpacing = base + 10;
        t.m_iSystemFont = static_cast<int>(base) + 11;
        return t;
    };
    const CGraphTextProperties source = filled(100, "SRC", "Right");
    const CGraphTextProperties original = filled(0, "DST", "Block");
    // Entry sub - 1 holds the field of that sub-id. Turning them all into strings lets texts and
    // numbers be compared in one loop.
    auto fields = [](const CGraphTextProperties& t) {
        return std::array<std::string, 11>{t.m_strFontName,
                                           std::to_string(t.m_fHeight),
                                           t.m_strAlignment,
                                           std::to_string(t.m_fLineFeed),
                                           std::to_string(t.m_iRinged),
                                           std::to_string(t.m_fRadius),
                                           std::to_string(t.m_fStartAngle),
                                           std::to_string(t.m_fEndAngle),
                                           std::to_string(t.m_iRingType),
                                           std::to_string(t.m_fSpacing),
                                           std::to_string(t.m_iSystemFont)};
    };
    struct Case {
        std::uint32_t flags;
        std::set<int> copied;  // sub-ids
    } cases[] = {{2, {2, 3, 6, 7, 10, 11}}, {1, {1, 3, 5, 7, 9, 11}}, {0x100, {}}};
    for (const Case& c : cases) {
        // A new copy for each case, so that fields taken over in one case do not show up in the
        // next.
        CGraphTextProperties target(original);
        target.AssignFrom(&source, c.flags);
        const auto got = fields(target);
        const auto from = fields(source);
        const auto old = fields(original);
        for (int sub = 1; sub <= 11; ++sub) {
            const auto k = static_cast<std::size_t>(sub - 1);
            EXPECT_EQ(got[k], c.copied.count(sub) ? from[k] : old[k]) << "flags " << c.flags << " sub " << sub;
        }
    }
}

TEST(TextProperties, IdDecidesEqualityAndArchiveKeepsFields)
{
    CGraphTextProperties a;
    CGraphTextProperties b(0x10001);
    // Compare looks only at the values, while IsEqual also wants the same id.
    EXPECT_TRUE(a.Compare(b));
    EXPECT_FALSE(a.IsEqual(b));
    // The second letter takes two bytes in UTF-8, so the round trip also covers a name that is not
    // plain ASCII.
    a.m_strFontName = "F\xC3\xA4";
    a.m_iRingType = 1;
    a.m_fEndAngle = 270.0f;
    const std::vector<std::uint8_t> bytes = Store(a);
    auto loaded = Load<CGraphTextProperties>(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(a));
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(Load<CGraphTextProperties>(part), ArchiveError) << "cut at " << cut;
    }
}

TEST(TwoIntProperty, RoundTripAndCopy)
{
    CGraphTwoIntProperty pair(CGraphTwoIntProperty::kParameterId, 3, 7);
    auto loaded = Load<CGraphTwoIntProperty>(Store(pair));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetId(), 65577u);
    EXPECT_EQ(loaded->GetInt(), 3);
    EXPECT_EQ(loaded->GetSecond(), 7);
    EXPECT_TRUE(loaded->IsEqual(pair));
    // Built from the id alone, so the values 3 and 7 can reach it only through the copy. The mask
    // of 0 does not hold them back, unlike in the projection set, where 0 copies nothing.
    CGraphTwoIntProperty other(65577);
    other.CopyValues(&pair, 0);
    EXPECT_TRUE(other.IsEqual(pair));
    other.SetSecond(8);
    EXPECT_FALSE(other.IsEqual(pair));
}

TEST(FillProperties, SubPropertiesWithTextsAreRegistered)
{
    CGraphFillProperties fill;
    const qx::diagram::PropertyTable& table = CGraphFillProperties::Table();
    ASSERT_TRUE(table.IsBuilt());
    EXPECT_EQ(table.GetCount(), 12u);  // 13..22 have no texts
    // The lookup returns null for an unknown sub-id, so the test has to stop here before it reads
    // the name.
    ASSERT_NE(table.FindById(5), nullptr);
    EXPECT_EQ(table.FindById(5)->name, "Mehrfachfüllung");
    EXPECT_EQ(table.FindById(2)->kind, qx::diagram::ValueKind::Float);
    EXPECT_EQ(table.FindById(15), nullptr);
    fill.SetFloat(CGraphFillProperties::kOutlineOffset, 2.5f);  // still reachable by sub-id
    // The text of a whole float carries no decimals: 1000.0 is shown as "1000".
    EXPECT_EQ(table.GetValueText(fill, 2), "1000");
}

TEST(TextProperties, TableNamesTheSubIdsAndKeepsTheRingValue)
{
    CGraphTextProperties text;
    const qx::diagram::PropertyTable& table = CGraphTextProperties::Table();
    ASSERT_EQ(table.GetCount(), 11u);
    struct Case {
        std::uint32_t subId;
        const char* name;
    } cases[] = {{4, "Linefeed"}, {10, "Spacing"}, {2, "Height"}, {3, "Alignment"}};
    for (const Case& c : cases) {
        ASSERT_NE(table.FindById(c.subId), nullptr) << c.subId;
        EXPECT_EQ(table.FindById(c.subId)->name, c.name) << c.subId;
    }
    // The ring field is more than a yes or no: a 2 must come back as 2 and not be reduced to 1.
    EXPECT_TRUE(text.SetInt(CGraphTextProperties::kRinged, 2));
    std::int32_t ringed = 0;
    EXPECT_TRUE(text.GetInt(CGraphTextProperties::kRinged, ringed));
    EXPECT_EQ(ringed, 2);
}

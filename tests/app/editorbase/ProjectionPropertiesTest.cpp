/*
 * Checks a property set of thirteen values: defaults, archive words, copying, access by id and the
 * table of names. The helpers give the fields distinct values, so that swapped ones show up, read
 * words straight from the archived bytes, and build a text catalogue with a gap. The last test
 * alters the name table and text catalogue that are shared across the process, so its steps depend
 * on their order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/editorbase/CGraphComponentProperties.h"
#include "app/editorbase/CGraphTemplateComponent.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/TextCatalog.h"
#include "tests/app/editorbase/EditorBaseFixtures.h"

using qx::platform::ArchiveError;
using qx::platform::BinArchive;
using qx::platform::TextCatalog;

namespace {

// Kind 2, rotation 1..3, radius 4..6, centre 7..9, scale X 10, scale Y 11, rotate 12.
void Distinct(CGraphComponentProperties& set)
{
    set.m_nKind = 2;
    for (int i = 0; i < 3; ++i) {
        set.m_fRotation[i] = static_cast<float>(1 + i);
        set.m_fRadius[i] = static_cast<float>(4 + i);
        set.m_fCentre[i] = static_cast<float>(7 + i);
    }
    set.m_nScaleX = 10;
    set.m_nScaleY = 11;
    set.m_nRotate = 12;
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t pos)
{
    std::uint32_t v = 0;
    // Starts at the highest byte, as the archive puts the lowest first: the bytes 40 00 01 00
    // (hex) give 0x00010040, which is 65600.
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | bytes[pos + static_cast<std::size_t>(k)];
    return v;
}

// The built-in texts without the one of the given id.
std::string BuiltInWithout(int id)
{
    std::istringstream in{std::string(TextCatalog::GetBuiltInText())};
    std::string out;
    // The tab closes the number, so that leaving out 7350 does not also drop an id such as 73501.
    const std::string prefix = std::to_string(id) + "\t";
    for (std::string line; std::getline(in, line);) {
        // With a start position of 0, rfind can match only at the front of the line; the same
        // digits further along in a text do not count.
        if (line.rfind(prefix, 0) != 0)
            out += line + "\n";
    }
    return out;
}

}  // namespace

TEST(ProjectionProperties, DefaultsAndEveryComponentCarriesOne)
{
    const CGraphComponentProperties set;
    EXPECT_EQ(set.GetId(), 65600u);
    EXPECT_EQ(set.m_nKind, 0);
    // Ids 2 to 10 are the nine floats; the whole numbers are checked through their fields.
    for (std::uint32_t id = 2; id <= 10; ++id)
        EXPECT_EQ(set.GetValue(id), 0.0f) << id;
    EXPECT_EQ(set.m_nScaleX, 1);
    EXPECT_EQ(set.m_nScaleY, 1);
    EXPECT_EQ(set.m_nRotate, 0);

    CGraphTemplateComponent component;
    const auto* carried = dynamic_cast<const CGraphComponentProperties*>(component.GetProperties().Find(65600));
    // The cast gives null both for a missing property and for one of another type, so the test has
    // to stop here before it uses the pointer.
    ASSERT_NE(carried, nullptr);
    EXPECT_TRUE(carried->IsEqual(set));
}

TEST(ProjectionProperties, ArchiveWordsRoundTripAndCuts)
{
    CGraphComponentProperties set;
    Distinct(set);
    BinArchive out(qx::test::EditorFactory());
    out.WriteObject(&set);
    const std::vector<std::uint8_t> bytes = out.GetBytes();
    ASSERT_GE(bytes.size(), 16u * 4u);
    // Counted from the end, since the length of what the archive writes in front is not assumed: 4
    // whole numbers, 9 floats and 3 whole numbers make 16 words.
    const std::size_t start = bytes.size() - 16 * 4;
    // The second word is the set's id and the fourth is m_nKind as given by Distinct.
    const std::vector<std::uint32_t> ints = {1, 65600, 0, 2};
    for (std::size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(WordAt(bytes, start + i * 4), ints[i]) << "word " << i + 1;
    // Rotation, centre, radius in the archive; the fields hold rotation, radius, centre.
    const float floats[] = {1, 2, 3, 7, 8, 9, 4, 5, 6};
    // Index 3 is word 8 and must hold 7, the first centre value, even though the radius comes
    // before the centre among the fields. The bits are copied with memcpy because the word was
    // read as an integer.
    for (std::size_t i = 0; i < 9; ++i) {
        const std::uint32_t w = WordAt(bytes, start + (4 + i) * 4);
        float f = 0;
        std::memcpy(&f, &w, 4);
        EXPECT_EQ(f, floats[i]) << "word " << i + 5;
    }
    EXPECT_EQ(WordAt(bytes, start + 13 * 4), 10u);
    EXPECT_EQ(WordAt(bytes, start + 14 * 4), 11u);
    EXPECT_EQ(WordAt(bytes, start + 15 * 4), 12u);

    BinArchive in(bytes, qx::test::EditorFactory());
    auto loaded = in.ReadOwned<CGraphComponentProperties>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->IsEqual(set));
    // Each shorter length, from no bytes up to one less than the whole, must end in an
    // ArchiveError and not in a partly filled set.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        BinArchive partIn(part, qx::test::EditorFactory());
        EXPECT_THROW(partIn.ReadOwned<CGraphComponentProperties>(), ArchiveError) << "cut at " << cut;
    }
}

TEST(ProjectionProperties, CopyValuesAndEquality)
{
    // An id other than the default, so that the loop below can show that CopyValues leaves the
    // target's id alone.
    CGraphComponentProperties source(70000);
    Distinct(source);
    struct Case {
        const CGraphComponentProperties* from;
        std::uint32_t mask;
        bool copies;
    };
    // The mask works as a switch here and does not pick single values: 0 copies nothing, while 1
    // and the top bit alone both bring over the sampled fields. A null source copies nothing even
    // with all bits set.
    const Case cases[] = {{&source, 0, false}, {nullptr, 0xffffffff, false}, {&source, 1, true}, {&source, 0x80000000, true}};
    for (const Case& c : cases) {
        CGraphComponentProperties target;
        target.CopyValues(c.from, c.mask);
        EXPECT_EQ(target.GetId(), 65600u);
        EXPECT_EQ(target.m_nRotate, c.copies ? 12 : 0) << c.mask;
        EXPECT_EQ(target.m_fCentre[2], c.copies ? 9.0f : 0.0f) << c.mask;
        // Scale Y starts at 1, not 0, so an untouched target shows 1 here.
        EXPECT_EQ(target.m_nScaleY, c.copies ? 11 : 1) << c.mask;
    }
    // Equal needs the same id and all thirteen values.
    CGraphComponentProperties a;
    CGraphComponentProperties b;
    EXPECT_TRUE(a.IsEqual(b));
    for (std::uint32_t id : {3u, 4u}) {
        CGraphComponentProperties c;
        c.SetFloat(id, 0.5f);
        EXPECT_FALSE(a.IsEqual(c)) << id;
    }
    b.m_nRotate = 1;
    EXPECT_FALSE(a.IsEqual(b));
    // The clone differs from a in its id, 70000, as well as in its values; the check below shows
    // that cloning keeps both.
    EXPECT_FALSE(a.IsEqual(*source.Clone()));
    auto clone = source.Clone();
    EXPECT_TRUE(clone->IsEqual(source));
}

TEST(ProjectionProperties, ByIdAccess)
{
    CGraphComponentProperties set;
    struct FloatWrite {
        std::uint32_t subId;
        float value;
        bool stored;
    };
    // Id 1 is a whole number that also takes a float and cuts it towards zero, so 1.9 gives 1 and
    // -1.9 gives -1. Ids 11 and 13 are whole numbers that refuse a float, and 0 and 14 lie just
    // outside the range 1 to 13.
    const FloatWrite writes[] = {{1, 1.9f, true}, {1, -1.9f, true}, {2, 3.5f, true}, {10, -45.0f, true},
                                 {11, 2.0f, false}, {13, 1.0f, false}, {0, 1.0f, false}, {14, 1.0f, false}};
    for (const FloatWrite& w : writes) {
        EXPECT_EQ(set.SetFloat(w.subId, w.value), w.stored) << w.subId;
        if (w.subId == 1) {
            std::int32_t kind = 0;
            EXPECT_TRUE(set.GetInt(1, kind));
            EXPECT_EQ(kind, static_cast<std::int32_t>(w.value));
        }
    }
    // The 99 is a marker: a refused read must return false and leave the caller's variable as it
    // was.
    float f = 99.0f;
    EXPECT_FALSE(set.GetFloat(1, f));  // the kind is an int
    EXPECT_EQ(f, 99.0f);
    std::int32_t i = 99;
    EXPECT_FALSE(set.GetInt(2, i));
    EXPECT_EQ(i, 99);
    EXPECT_TRUE(set.SetInt(12, 4));
    EXPECT_TRUE(set.GetInt(12, i));
    EXPECT_EQ(i, 4);
    // Id 5 is one of the floats, and a float does not take a whole number.
    EXPECT_FALSE(set.SetInt(5, 4));

    std::string text;
    std::uint32_t u = 0;
    // Runs one past each end of the valid ids, so text, unsigned and dword access is refused for
    // known and unknown ids alike, by return value and not by exception.
    for (std::uint32_t id = 0; id <= 14; ++id) {
        EXPECT_FALSE(set.GetText(id, text));
        EXPECT_FALSE(set.SetText(id, "1"));
        EXPECT_FALSE(set.GetUInt(id, u));
        EXPECT_FALSE(set.SetUInt(id, 1));
        EXPECT_FALSE(set.GetDword(id, u));
        EXPECT_FALSE(set.SetDword(id, 1));
    }
    // The set has no single value of its own.
    EXPECT_THROW(set.GetInt(), qx::diagram::PropertyConversionError);
    EXPECT_THROW(set.SetString("x"), qx::diagram::PropertyConversionError);
}

TEST(ProjectionProperties, TableIsEmptyWhileATextIsMissing)
{
    qx::diagram::PropertyTable& table = CGraphComponentProperties::Table();
    // Table() returns a reference to the shared table, which an earlier test may have filled.
    // Emptying it makes the constructor below start from an unbuilt one.
    table = qx::diagram::PropertyTable{};
    TextCatalog& texts = TextCatalog::Instance();
    ASSERT_TRUE(texts.LoadLanguageText(BuiltInWithout(7350)));
    // The gap in the catalogue has to be in place before this constructor runs. One missing text
    // leaves the table with no entries at all, not with twelve.
    CGraphComponentProperties set;
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_TRUE(set.SetFloat(8, 30.0f));  // by id without the table
    EXPECT_EQ(set.m_fRotation[0], 30.0f);

    // Brings the full texts back, for later tests too; the next set constructed then fills the
    // table with all thirteen entries.
    texts.UseBuiltIn();
    CGraphComponentProperties next;
    ASSERT_EQ(table.GetCount(), 13u);
    EXPECT_EQ(table.FindByName("Projektionsart")->subId, 1u);
    EXPECT_EQ(table.FindById(8)->name, "Rotation X");
    EXPECT_EQ(table.FindById(8)->valueType, 22);
    // The table holds no values of its own: it reads from the set passed in, here the 30 stored by
    // id while the table was still empty, and two lines on it writes to another set.
    EXPECT_EQ(table.GetValueText(set, 8), "30");
    EXPECT_TRUE(table.SetValue(next, 13, std::int32_t{1}));
    EXPECT_EQ(next.m_nRotate, 1);
}

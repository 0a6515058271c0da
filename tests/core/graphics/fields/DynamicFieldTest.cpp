#include "core/graphics/fields/CDate.h"
#include "core/graphics/fields/CPrompt.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/fonts/CFontPool.h"
#include "core/persist/Guid.h"
#include "tests/core/graphics/fields/DynamicTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using qx::test::CGlyphFont;
using qx::test::CNotedPath;
using qx::test::CPlainField;
using qx::test::CRecords;
using qx::test::CSlotBuffer;

namespace {

std::string Text(const char* text)
{
    return text != nullptr ? text : "<null>";
}

// --- value and default ----------------------------------------------------

TEST(DynamicValue, FirstTextIsDefaultAndAValueStaysAValue)
{
    CPlainField field;
    struct Step {
        const char* text;
        bool usesDefault;
    };
    // A, B, A again: the field leaves default mode once and stays out.
    const Step steps[] = {{"A", true}, {"B", false}, {"A", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        EXPECT_EQ(field.SetValue(step.text), 1);
        EXPECT_EQ(Text(field.GetDisplayText()), step.text);
        EXPECT_EQ(Text(field.GetValue()), step.text);
        EXPECT_EQ(field.UsesDefault(), step.usesDefault);
    }
    EXPECT_EQ(Text(field.GetDefault()), "A");
    EXPECT_EQ(field.GetLength(), 1);
}

TEST(DynamicValue, SetDefaultDropsTheValueAndMarksTheChange)
{
    CPlainField field;
    field.SetValue("first");
    field.SetValue("entered");
    field.SetChanged(false);

    field.SetDefault("fallback");
    EXPECT_TRUE(field.UsesDefault());
    EXPECT_TRUE(field.IsChanged());
    EXPECT_EQ(Text(field.GetDisplayText()), "fallback");
    EXPECT_EQ(Text(field.GetValue()), "fallback");

    // Given its own default text, or null, nothing changes.
    field.SetChanged(false);
    field.SetDefault(field.GetDefault());
    field.SetDefault(nullptr);
    EXPECT_FALSE(field.IsChanged());
    EXPECT_EQ(Text(field.GetDefault()), "fallback");
}

TEST(DynamicValue, ANewValueTellsTheDrawingPathButTheDefaultAgainDoesNot)
{
    CNotedPath path;
    CPlainField field;
    field.SetValue("default");
    field.SetDrawingPath(&path);

    field.SetValue("default");
    EXPECT_TRUE(path.m_Calls.empty());
    field.SetValue("new");
    ASSERT_EQ(path.m_Calls.size(), 1u);
    EXPECT_EQ(path.m_Calls[0].mode, 0);
    EXPECT_EQ(path.m_Calls[0].field, nullptr);
    EXPECT_TRUE(field.IsChanged());
}

TEST(DynamicValue, ATextCanBeSetFromTheFieldsOwnValue)
{
    CPlainField field;
    field.SetValue("d");
    field.SetValue("a value long enough to live on the heap");
    EXPECT_EQ(field.SetValue(field.GetValue()), 1);
    EXPECT_EQ(Text(field.GetValue()), "a value long enough to live on the heap");
    EXPECT_EQ(field.SetValue(nullptr), 0);
}

TEST(DynamicWide, ConversionsAndRefusedText)
{
    CPlainField field;
    field.SetValue("d");
    const char16_t smile[] = u"a\U0001F600";
    EXPECT_EQ(field.SetValueW(smile, 0), 1);
    EXPECT_EQ(field.GetLength(), 5);  // bytes
    EXPECT_EQ(field.GetDisplayLengthW(), 3);  // UTF-16 units
    EXPECT_EQ(field.GetValueW(0), std::u16string(smile));

    const char16_t lone[] = {u'x', 0xD800, 0};
    EXPECT_EQ(field.SetValueW(lone, 0), 0);
    EXPECT_EQ(field.GetLength(), 5);
    EXPECT_EQ(field.GetValueW(0), std::u16string(smile));

    field.SetDefaultW(u"\u00e4\u00f6", 0);
    EXPECT_TRUE(field.UsesDefault());
    EXPECT_EQ(field.GetLength(), 4);
    EXPECT_EQ(field.GetDefaultW(0), std::u16string(u"\u00e4\u00f6"));

    CPlainField empty;
    EXPECT_FALSE(empty.GetDisplayTextW(0).has_value());
    EXPECT_EQ(empty.GetDisplayLengthW(), 0);
}

// --- slots ------------------------------------------------------------------

TEST(DynamicSlot, StoreKeepsToTheSlot)
{
    struct Case {
        const char* name;
        int max;
        const char* value;
        std::string bytes;  // what the slot holds afterwards ('#' untouched)
    };
    const Case cases[] = {
        {"full length", 5, "abcde", "abcde"},
        {"shorter", 5, "abc", std::string("abc\0#", 5)},
        {"longer", 5, "abcdefgh", "abcde"},
        // 'a' and two two-byte letters: the cut falls inside the second one.
        {"cut at a character", 4, "a\xC3\xA4\xC3\xB6", std::string("a\xC3\xA4\0", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlainField field;
        field.SetValue("default");
        field.SetValue(c.value);
        field.SetMaxLength(c.max);
        CSlotBuffer buffer(c.max);
        EXPECT_EQ(field.StoreValue(buffer.Slot()), buffer.Slot() + c.max);
        EXPECT_EQ(buffer.Bytes(), c.bytes);
        EXPECT_TRUE(buffer.CanaryIntact());
        EXPECT_EQ(field.GetSlot(), buffer.Slot());
        EXPECT_EQ(Text(field.GetValue()), c.value);  // the field keeps all of it
    }
}

TEST(DynamicSlot, NewValuesAreWrittenThroughWithinTheSlot)
{
    CPlainField field;
    field.SetValue("d");
    field.SetMaxLength(4);
    CSlotBuffer buffer(4);
    field.StoreValue(buffer.Slot());

    field.SetValue("xy");
    EXPECT_EQ(buffer.Bytes().substr(0, 3), std::string("xy\0", 3));
    field.SetValue("a much longer value");
    EXPECT_EQ(buffer.Bytes(), "a mu");
    EXPECT_TRUE(buffer.CanaryIntact());
}

TEST(DynamicSlot, FieldWithoutTextStoresNothing)
{
    CPlainField field;
    field.SetMaxLength(5);
    CSlotBuffer buffer(5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(field.StoreValue(buffer.Slot()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "StoreValue returns 0\n");
    // Classes that add to the slot report the failure of the base part.
    testing::internal::CaptureStdout();
    EXPECT_EQ(field.StoreBaseValue(buffer.Slot()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "StoreValue returns 0\nPDynamic::StoreValue returned 0\n");
    EXPECT_EQ(buffer.Bytes(), "#####");
    EXPECT_EQ(field.GetSlot(), nullptr);
}

TEST(DynamicSlot, RestoreReadsNoMoreThanTheSlot)
{
    struct Case {
        const char* name;
        int length;  // the stored size the caller sets first
        std::string slot;
        const char* value;
    };
    const Case cases[] = {
        {"ends with zero", 5, std::string("ab\0cd", 5), "ab"},
        {"full slot", 5, "abcde", "abcde"},
        {"length beyond the slot", 1000, "abcde", "abcde"},
        {"length shorter", 2, "abcde", "ab"},
        {"negative length", -3, "abcde", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPlainField field;
        field.SetValue("d");
        field.SetMaxLength(5);
        CSlotBuffer buffer(5);
        std::memcpy(buffer.Slot(), c.slot.data(), 5);
        field.SetLength(c.length);
        EXPECT_EQ(field.RestoreValue(buffer.Slot()), buffer.Slot() + 5);
        EXPECT_EQ(Text(field.GetValue()), c.value);
        EXPECT_EQ(field.GetSlot(), buffer.Slot());
        EXPECT_TRUE(buffer.CanaryIntact());
    }
}

// --- rendering ----------------------------------------------------------------

class DynamicRender : public testing::Test {
protected:
    DynamicRender() : m_Records(8)
    {
        m_Field.SetFont(m_Font.Get());
        m_Field.SetPaths(m_Records.List());
    }
    // The glyph each record draws, as codes of the glyph font (0 for none).
    std::u16string Shown(int count)
    {
        std::u16string shown;
        const int codes[] = {'?', ' ', 'a', 'b', 0x05D0, 0x05D1};
        for (int i = 0; i < count; ++i) {
            char16_t code = 0;
            for (int c : codes)
                if (m_Records[i].GetItem() != nullptr && m_Records[i].GetItem() == m_Font.Glyph(c))
                    code = static_cast<char16_t>(c);
            shown += code == 0 ? u'_' : code;
        }
        return shown;
    }
    bool Render(const char* text, int count = 8, int direction = -1, float* change = nullptr)
    {
        return PDynamic::RenderText(m_Field.GetPaths(), text, count, direction, &m_Field, change);
    }

    CGlyphFont m_Font;
    CRecords m_Records;
    CPlainField m_Field;
};

TEST_F(DynamicRender, TextsOnRecords)
{
    struct Case {
        const char* name;
        const char* text;
        int count;
        std::u16string shown;
    };
    const Case cases[] = {
        {"a tab is five spaces", "a\tb", 8, u"a     b_"},
        // Five positions, three records; the eight positions end at record 5.
        {"direction marks take no record", "a\u202Ab\u202Cb", 8, u"abb___bb"},
        {"count limits the positions", "abab", 2, u"abbbbbbb"},
        {"records limit the positions", "ababababab", 20, u"abababab"},
        {"a missing code shows the replacement", "aZ", 8, u"a?______"},
        {"right-to-left letters in display order", "\u05D0\u05D1", 8, u"\u05D1\u05D0______"},
        {"empty text clears", "", 8, u"________"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render("bbbbbbbb");  // a known state that every case changes
        EXPECT_TRUE(Render(c.text, c.count));
        EXPECT_EQ(Shown(8), c.shown);
    }
}

TEST_F(DynamicRender, SameTextAgainChangesNothingAndAspectsAddUp)
{
    float change = 0.0f;
    EXPECT_TRUE(Render("ab", 2, -1, &change));
    EXPECT_FLOAT_EQ(change, 0.6f + 0.7f);
    change = 0.0f;
    EXPECT_FALSE(Render("ab", 2, -1, &change));
    EXPECT_FLOAT_EQ(change, 0.0f);
    EXPECT_TRUE(Render("ba", 2, -1, &change));
    EXPECT_FLOAT_EQ(change, 0.0f);  // the same two widths swapped
}

TEST_F(DynamicRender, NoTextOrUndecodableTextRendersNothing)
{
    EXPECT_FALSE(Render(nullptr));
    EXPECT_FALSE(Render("a\xFF"));
    EXPECT_EQ(Shown(8), u"________");
}

TEST(DynamicSystemFont, MissingCodeIsLoadedThroughThePool)
{
    CSysFontPool pool;
    CRecords records(2);
    CPlainField field;
    field.SetPaths(records.List());
    field.SetFontPool(&pool);
    field.SetFontName("DejaVu Sans");
    field.SetSystemFont(true);

    field.FetchSystemFont();
    CCFont* font = field.GetFont();
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->FindElement(0x00C4), nullptr);

    EXPECT_TRUE(PDynamic::RenderText(field.GetPaths(), "\u00C4", 1, -1, &field, nullptr));
    PPolygroup* glyph = font->FindElement(0x00C4);
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(records[0].GetItem(), glyph);
    EXPECT_NE(glyph, font->FindElement('?'));
}

// --- copies -------------------------------------------------------------------

TEST(DynamicCopy, JobCopyOwnsDeepRecordsAndOutlivesItsSource)
{
    CGlyphFont font;
    CNotedPath path;
    CRecords records(3);
    auto source = std::make_unique<CPlainField>();
    source->SetPlacement(records.List(), font.Get(), 1.5f, 0.0f);
    source->SetValue("default");
    source->SetValue("a value far longer than four times its maximum");
    source->SetMaxLength(2);
    source->SetName("Lot");
    source->SetType('P');
    source->SetDrawingPath(&path);
    source->SetUuid();
    source->SetOption(true);
    PDynamic::RenderText(source->GetPaths(), "ab", 3, -1, source.get(), nullptr);

    CPlainField copy;
    copy = *source;
    EXPECT_TRUE(copy.IsCopy());
    EXPECT_TRUE(copy.OwnsRecords());
    EXPECT_EQ(copy.GetDrawingPath(), nullptr);
    EXPECT_TRUE(copy.GetOption());
    EXPECT_EQ(Text(copy.GetValue()), Text(source->GetValue()));
    EXPECT_EQ(Text(copy.GetName()), "Lot");
    EXPECT_EQ(Text(copy.GetUuid()), Text(source->GetUuid()));
    EXPECT_NE(copy.GetName(), source->GetName());
    ASSERT_EQ(copy.GetPaths()->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(copy.GetPaths()->GetPtrAt<PPath>(i), &records[i]);

    // The copy's records and texts stay usable with the source gone.
    source.reset();
    EXPECT_EQ(Text(copy.GetName()), "Lot");
    EXPECT_NE(copy.GetPaths()->GetPtrAt<PPath>(0)->GetItem(), nullptr);

    // Copied again, the old records go and new ones come.
    CPlainField other;
    other.SetValue("x");
    copy = other;
    EXPECT_EQ(copy.GetPaths(), nullptr);
    EXPECT_FALSE(copy.OwnsRecords());
    // The old value goes too: the copy shows the other's default.
    EXPECT_TRUE(copy.UsesDefault());
    EXPECT_EQ(Text(copy.GetValue()), "x");
    EXPECT_EQ(Text(copy.GetDisplayText()), "x");
}

TEST(DynamicCopy, CloneSharesRecordsAndTakesANewUuidWhenAsked)
{
    CRecords records(2);
    CPlainField field;
    field.SetPaths(records.List());
    field.SetValue("v");
    field.SetUuid("a00000000-0000-0000-0000-000000000000");
    field.SetTextDirection(1);

    for (bool newUuid : {false, true}) {
        SCOPED_TRACE(newUuid);
        std::unique_ptr<PDynamic> clone = field.Clone(newUuid);
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(clone->GetPaths()->GetPtrAt<PPath>(1), &records[1]);
        EXPECT_FALSE(clone->OwnsRecords());
        EXPECT_EQ(Text(clone->GetValue()), "v");
        EXPECT_EQ(clone->GetTextDirection(), 1);
        const std::string uuid = Text(clone->GetUuid());
        EXPECT_EQ(uuid.size(), 37u);
        EXPECT_EQ(uuid == Text(field.GetUuid()), !newUuid);
        EXPECT_EQ(uuid[0], 'a');
    }
    // A field going away never touches records it does not own.
    { CPlainField holder; holder.SetPaths(records.List()); }
    EXPECT_EQ(records[0].GetItem(), nullptr);
}

// The field keeps its own list: a list given passes its items in a block
// just their size (an empty one is a list, null is none), and the list a
// caller holds stays the field's while the items change.
TEST(DynamicCopy, AGivenListPassesItsItemsToTheFieldsOwnList)
{
    CRecords records(3);
    CPlainField field;
    EXPECT_EQ(field.GetPaths(), nullptr);
    field.SetPaths(std::make_unique<STLpIntVector>(0));
    ASSERT_NE(field.GetPaths(), nullptr);
    EXPECT_EQ(field.GetPaths()->Count(), 0);

    STLpIntVector* held = field.GetPaths();
    field.SetPlacement(records.List(), nullptr, 1.0f, 2.0f);
    EXPECT_EQ(field.GetPaths(), held);
    ASSERT_EQ(held->Count(), 3);
    EXPECT_EQ(held->GetPtrAt<PPath>(2), &records[2]);
    EXPECT_EQ(field.GetPlacementX(), 1.0f);

    std::unique_ptr<STLpIntVector> longer = records.List();
    for (int i = 0; i < 20; ++i)
        longer->Add(&records[i % 3]);
    field.SetPaths(std::move(longer));
    EXPECT_EQ(held->Count(), 23);
    EXPECT_EQ(held->GetCapacity(), 23);  // a block just the items' size
    EXPECT_EQ(held->GetPtrAt<PPath>(22), &records[19 % 3]);

    field.SetPaths(nullptr);
    EXPECT_EQ(field.GetPaths(), nullptr);
}

// Name, font name, index, text direction and a turned placement are kept
// aside until one leaves its default: each alone reaches a clone and a job
// copy, a plain field copied over one resets it, and setting it back to its
// default reads as never set.
TEST(DynamicCopy, EachRarelySetSettingReachesCopiesAndResets)
{
    struct Setting {
        const char* what;
        void (*set)(PDynamic&);
        void (*unset)(PDynamic&);
        bool (*isSet)(const PDynamic&);
    };
    const Setting settings[] = {
        {"name", [](PDynamic& f) { f.SetName("Lot"); }, [](PDynamic& f) { f.SetName(nullptr); },
         [](const PDynamic& f) { return Text(f.GetName()) == "Lot"; }},
        {"font name", [](PDynamic& f) { f.SetFontName("a long font name"); },
         [](PDynamic& f) { f.SetFontName(nullptr); },
         [](const PDynamic& f) { return Text(f.GetFontName()) == "a long font name"; }},
        {"index", [](PDynamic& f) { f.SetIndex(7); }, [](PDynamic& f) { f.SetIndex(0); },
         [](const PDynamic& f) { return f.GetIndex() == 7; }},
        {"text direction", [](PDynamic& f) { f.SetTextDirection(0); },
         [](PDynamic& f) { f.SetTextDirection(-1); }, [](const PDynamic& f) { return f.GetTextDirection() == 0; }},
        {"placement", [](PDynamic& f) { f.SetPlacement(nullptr, nullptr, 1.0f, -2.5f); },
         [](PDynamic& f) { f.SetPlacement(nullptr, nullptr, 1.0f, 0.0f); },
         [](const PDynamic& f) { return f.GetPlacementY() == -2.5f; }},
        {"placement at -0", [](PDynamic& f) { f.SetPlacement(nullptr, nullptr, 1.0f, -0.0f); },
         [](PDynamic& f) { f.SetPlacement(nullptr, nullptr, 1.0f, 0.0f); },
         [](const PDynamic& f) { return std::signbit(f.GetPlacementY()); }},
    };
    const auto isPlain = [](const PDynamic& f) {
        return f.GetName() == nullptr && f.GetFontName() == nullptr && f.GetIndex() == 0 &&
               f.GetTextDirection() == -1 && f.GetPlacementY() == 0.0f && !std::signbit(f.GetPlacementY()) &&
               !f.IsVariable();
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(s.what);
        CPlainField field;
        field.SetValue("v");
        EXPECT_TRUE(isPlain(field));
        s.set(field);
        EXPECT_TRUE(s.isSet(field));

        std::unique_ptr<PDynamic> clone = field.Clone(false);
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(s.isSet(*clone));
        CPlainField job;
        job = field;
        EXPECT_TRUE(s.isSet(job));

        // A plain field over a job copy and a clone's settings over a plain one.
        CPlainField plain;
        plain.SetValue("w");
        job = plain;
        EXPECT_TRUE(isPlain(job));
        job = field;
        EXPECT_TRUE(s.isSet(job));

        s.unset(field);
        EXPECT_TRUE(isPlain(field));
        EXPECT_TRUE(isPlain(*field.Clone(false)));
    }
}

TEST(DynamicCopy, OwnedRecordsGoWithReleasePaths)
{
    CPlainField field;
    std::vector<std::unique_ptr<PPath>> owned;
    owned.push_back(std::make_unique<PPath>());
    owned.push_back(std::make_unique<PPath>());
    field.SetOwnedPaths(std::move(owned));
    EXPECT_TRUE(field.OwnsRecords());
    EXPECT_EQ(field.GetPaths()->Count(), 2);
    field.ReleasePaths();
    EXPECT_FALSE(field.OwnsRecords());
    EXPECT_EQ(field.GetPaths(), nullptr);
}

// --- the rest of the operation table -------------------------------------------

TEST(DynamicBase, RelayoutAsksThePath)
{
    CPlainField field;
    EXPECT_TRUE(field.Relayout());
    CNotedPath path;
    path.m_bValid = false;
    field.SetDrawingPath(&path);
    EXPECT_FALSE(field.Relayout());
    ASSERT_EQ(path.m_Calls.size(), 1u);
    EXPECT_EQ(path.m_Calls[0].mode, 1);
    EXPECT_EQ(path.m_Calls[0].field, nullptr);
}

TEST(DynamicBase, VariablesAreNamedFields)
{
    CPlainField field;
    EXPECT_FALSE(field.IsVariable());
    field.SetName("Lot");
    EXPECT_TRUE(field.IsVariable());
    field.SetName(nullptr);
    EXPECT_FALSE(field.IsVariable());
    EXPECT_EQ(field.GetName(), nullptr);
}

TEST(DynamicBase, FormatValueCopiesAndStoreSizeIsTheMaximum)
{
    CPlainField field;
    EXPECT_EQ(field.FormatValue("x y"), std::optional<std::string>("x y"));
    EXPECT_FALSE(field.FormatValue(nullptr).has_value());
    field.SetMaxLength(7);
    EXPECT_EQ(field.GetStoreSize(), 7);
    field.SetMaxLength(-2);
    EXPECT_EQ(field.GetStoreSize(), 0);
    EXPECT_FALSE(field.SetRepeatCount(1));
    EXPECT_EQ(field.ReservedA(42), 42);
}

}  // namespace

// --- the fields' optional texts ---------------------------------------------

// Set or not is kept apart from empty, every byte of a text is kept (also a zero
// inside it), short texts as long ones, a copy is a text of its own, a moved text
// leaves none behind, and a text taken from the one it replaces is copied before
// that one goes.
// An unset text reads as an empty one (it once read its length through a null block).
static void ExpectUnsetFieldText(const FieldText& text)
{
    EXPECT_FALSE(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.size(), 0U);
    EXPECT_EQ(text.view(), "");
    EXPECT_STREQ(text.c_str(), "");
}

TEST(FieldTextTest, KeepsSetEmptyAndEveryByteAndCopiesAreIndependent)
{
    const std::string longText(300, 'x');
    const struct {
        std::string_view text;
    } rows[] = {{""},     {"A"},     {"abcdef"}, {"abcdefg"}, {"0123456789abcdef0123"}, {std::string_view("a\0b", 3)},
                {std::string_view("\0\0\0\0\0\0", 6)}, {std::string_view("\0\0\0\0\0\0\0", 7)}, {longText},
                // the text kept once for all fields, and one a character off
                {"   0   0   0   0   0   0"}, {"   0   0   0   0   0   1"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text).substr(0, 20));
        FieldText text;
        ExpectUnsetFieldText(text);
        text = row.text;
        ASSERT_TRUE(text);
        EXPECT_EQ(text.view(), row.text);
        EXPECT_EQ(text.size(), row.text.size());
        EXPECT_EQ(text.empty(), row.text.empty());
        EXPECT_EQ(text.c_str()[row.text.size()], '\0');

        FieldText copy = text;
        text = "other";
        EXPECT_EQ(copy.view(), row.text);
        const FieldText& same = copy;
        copy = same;
        EXPECT_EQ(copy.view(), row.text);
        copy = copy.view().substr(copy.size() / 2);
        EXPECT_EQ(copy.view(), row.text.substr(row.text.size() / 2));

        FieldText moved = std::move(copy);
        ExpectUnsetFieldText(copy);
        EXPECT_EQ(moved.view(), row.text.substr(row.text.size() / 2));
        copy = std::move(moved);
        EXPECT_FALSE(moved);
        EXPECT_EQ(copy.view(), row.text.substr(row.text.size() / 2));

        FieldText unset;
        copy = unset;
        EXPECT_FALSE(copy);
        text.reset();
        ExpectUnsetFieldText(text);
    }
}

// --- the fields' uids ----------------------------------------------------------

// Every text comes back as it was set, whether it is kept as a GUID's bytes or
// as text (other forms, other versions, upper case, odd lengths); copies and a
// uid set from its own text keep it.
TEST(FieldUidTest, EveryTextComesBackAsSet)
{
    const std::string made = NewGuidId();
    const char* rows[] = {
        made.c_str(),
        "a0123abcd-ef01-4a23-89ab-cdef01234567",
        "affffffff-ffff-4fff-ffff-ffffffffffff",
        "a00000000-0000-4000-0000-000000000000",
        "a00000000-0000-0000-0000-000000000000",  // version 0: kept as text
        "a0123abcd-ef01-4a23-09ab-cdef01234567",  // other variants: kept as text
        "a0123abcd-ef01-4a23-c9ab-cdef01234567",
        "a0123abcd-ef01-4a23-bfff-cdef01234567",
        "a0123ABCD-ef01-4a23-89ab-cdef01234567",  // upper case
        "b0123abcd-ef01-4a23-89ab-cdef01234567",
        "a0123abcd-ef01-4a23-89ab-cdef0123456",
        "a0123abcd-ef01-4a23-89ab-cdef012345678",
        "a0123abcd+ef01-4a23-89ab-cdef01234567",
        "a0123abcdef01-4a23-89ab-cdef01234567-",
        "a0123abcd-ef01-4a23-89ab-cdef0123456g",
        "{0123abcd-ef01-4a23-89ab-cdef01234567}",
        "t1",
        "",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        qx::CompactUid uid;
        EXPECT_FALSE(uid);
        qx::CompactUid::Buffer buffer;
        EXPECT_TRUE(uid.View(buffer).empty());
        uid = row;
        ASSERT_TRUE(uid);
        EXPECT_EQ(uid.View(buffer), row);  // the text without printing it in place
        EXPECT_STREQ(uid.c_str(), row);
        EXPECT_EQ(uid.View(buffer), row);
        const char* first = uid.c_str();
        EXPECT_EQ(uid.c_str(), first);  // printed once

        qx::CompactUid copy = uid;
        uid = "other";
        EXPECT_STREQ(copy.c_str(), row);
        const qx::CompactUid& same = copy;
        copy = same;
        EXPECT_STREQ(copy.c_str(), row);
        copy = std::string_view(copy.c_str());
        EXPECT_STREQ(copy.c_str(), row);
        copy = qx::CompactUid();
        EXPECT_FALSE(copy);
        uid.reset();
        EXPECT_FALSE(uid);
    }
}

// Threads asking a fresh uid for its text at once get one and the same text.
TEST(FieldUidTest, ThreadsAskingAtOnceShareOneText)
{
    for (int round = 0; round < 50; ++round) {
        qx::CompactUid uid;
        uid = "a0123abcd-ef01-4a23-89ab-cdef01234567";
        std::vector<const char*> seen(6, nullptr);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&uid, &seen, i] { seen[i] = uid.c_str(); });
        for (std::thread& thread : threads)
            thread.join();
        for (const char* text : seen)
            EXPECT_EQ(text, seen[0]);
        EXPECT_STREQ(seen[0], "a0123abcd-ef01-4a23-89ab-cdef01234567");
    }
}

// A field's uid passes to another field, or a new one when it has none.
TEST(FieldUidTest, SetUuidOfCopiesOrMakesANewOne)
{
    CPlainField source;
    CPlainField target;
    target.SetUuidOf(source);
    ASSERT_NE(target.GetUuid(), nullptr);
    EXPECT_EQ(std::strlen(target.GetUuid()), qx::CompactUid::kTextLength);
    for (const char* uid : {"a0123abcd-ef01-4a23-89ab-cdef01234567", "p1"}) {
        source.SetUuid(uid);
        target.SetUuidOf(source);
        EXPECT_STREQ(target.GetUuid(), uid);
    }
}

// Fields keep their uid in different places (dates and serials in place,
// others only once set): a uid passes between any two, and a job copy takes
// the source's, or none.
TEST(FieldUidTest, PassesBetweenClassesAndThroughCopies)
{
    constexpr const char* kUid = "a0123abcd-ef01-4a23-89ab-cdef01234567";
    struct Kind {
        const char* name;
        std::function<std::unique_ptr<PDynamic>()> make;
        // Job-copies `source` over `target` (both of this kind).
        std::function<void(PDynamic& target, const PDynamic& source)> copy;
    };
    const auto kind = []<class T>(const char* name, T*) {
        return Kind{
            name, [] { return std::make_unique<T>(); },
            [](PDynamic& target, const PDynamic& source) { static_cast<T&>(target) = static_cast<const T&>(source); }};
    };
    const Kind kinds[] = {kind("plain", static_cast<CPlainField*>(nullptr)),
                          kind("prompt", static_cast<CPrompt*>(nullptr)),
                          kind("date", static_cast<CDate*>(nullptr)), kind("serial", static_cast<CSerial*>(nullptr))};
    for (const Kind& from : kinds) {
        std::unique_ptr<PDynamic> source = from.make();
        EXPECT_EQ(source->GetUuid(), nullptr) << from.name;
        source->SetUuid(kUid);
        for (const Kind& to : kinds) {
            SCOPED_TRACE(std::string(from.name) + " to " + to.name);
            std::unique_ptr<PDynamic> target = to.make();
            target->SetUuidOf(*source);
            EXPECT_STREQ(target->GetUuid(), kUid);
        }
        SCOPED_TRACE(from.name);
        std::unique_ptr<PDynamic> target = from.make();
        target->SetUuid("p1");
        from.copy(*target, *source);
        EXPECT_STREQ(target->GetUuid(), kUid);
        from.copy(*target, *from.make());
        EXPECT_EQ(target->GetUuid(), nullptr);
        EXPECT_STREQ(source->Clone(false)->GetUuid(), kUid);
        source->SetUuid();
        ASSERT_NE(source->GetUuid(), nullptr);
        EXPECT_EQ(std::strlen(source->GetUuid()), qx::CompactUid::kTextLength);
        EXPECT_STRNE(source->GetUuid(), kUid);
    }
}

/*
 * Exercises the matrix property record through its access paths: binary store and load, masked
 * copy, the property table, typed and text access, cloning and grid resizing. Store, Load and
 * Flags carry the storage checks: a record is serialised to bytes, the bytes are read back or
 * altered first, and the result is compared. The record holds column and row counts beside a
 * separate grid of cell flags, and several tests watch where the two move together and where they
 * part. IsEqual leaves the flags out, so grid contents are compared on their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/matrix/CGraphMatrixProperties.h"
#include "platform/sys/BinArchive.h"
#include "platform/sys/ClassFactory.h"
#include "platform/sys/TextCatalog.h"

using qx::diagram::PropertyConversionError;
using qx::diagram::PropertyValue;
using qx::platform::ArchiveError;
using qx::platform::BinArchive;

namespace {

// Takes a non-const record because the same Serialize also fills one in Load; the archive decides
// the direction, and a default-constructed one collects bytes.
std::vector<std::uint8_t> Store(CGraphMatrixProperties& record)
{
    BinArchive out;
    record.Serialize(out);
    return out.GetBytes();
}

// The record's own part, after the kit's eight bytes.
std::string OwnPartHex(CGraphMatrixProperties& record)
{
    const std::vector<std::uint8_t> bytes = Store(record);
    std::string hex;
    for (std::size_t i = 8; i < bytes.size(); ++i) {
        // Two hex digits and the terminator that snprintf writes.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        hex += pair;
        // A blank follows each four-byte field, the last one included, which parts the fields from
        // the flags; the flags themselves run on without blanks.
        if (i + 1 < bytes.size() && (i - 8) % 4 == 3 && i < 8 + CGraphMatrixProperties::kStoredSize)
            hex += ' ';
    }
    return hex;
}

// An archive built from bytes makes Serialize read. An ArchiveError passes through to the caller,
// which the test of refused counts relies on.
void Load(CGraphMatrixProperties& record, const std::vector<std::uint8_t>& bytes)
{
    BinArchive in(bytes);
    record.Serialize(in);
}

// Sized by the grid's own dimensions, not by nColumns and nRows, since the two can differ after a
// masked copy.
std::vector<int> Flags(const CGraphMatrixProperties& record)
{
    std::vector<int> flags;
    const int n = record.GetFlagColumns() * record.GetFlagRows();
    for (int i = 0; i < n; ++i)
        flags.push_back(record.GetCellFlag(i));
    return flags;
}

TEST(MatrixProperties, NewRecordStoresItsDefaultsAndReloadsEqual)
{
    CGraphMatrixProperties record;
    // Fields are little-endian: 0000f040 is the float 7.5, 00004841 is 12.5 and 16000000 is the
    // marking order 22. Twenty fields are followed by nine flag bytes of 1 for the 3 x 3 grid.
    EXPECT_EQ(OwnPartHex(record),
              "00000000 00000000 0000f040 0000f040 00004841 00004841 00000000 00000000 00000000 03000000 "
              "03000000 00000000 00000000 00000000 00000000 00000000 00000000 01000000 03000000 16000000 "
              "010101010101010101");

    record.SetCellFlag(4, 0);
    record.fCellWidth = 2.5f;
    CGraphMatrixProperties back;
    // Makes the target differ from the source beforehand, so equality after loading shows that the
    // field was really overwritten.
    back.nMarkingOrder = 0x1A;
    Load(back, Store(record));
    EXPECT_TRUE(back.IsEqual(record));
    EXPECT_EQ(Flags(back), Flags(record));
    EXPECT_EQ(back.GetCellFlag(4), 0);
}

TEST(MatrixProperties, SmallGridOfZerosReloadsExactly)
{
    CGraphMatrixProperties record;
    record.SetInt(CGraphMatrixProperties::kColumns, 2);
    record.SetInt(CGraphMatrixProperties::kRows, 2);
    // The grid is 2 x 2 by now, so indices 0 to 3 cover it; all zeros differ from the value 1 that
    // a new record's flags have.
    for (int i = 0; i < 4; ++i)
        record.SetCellFlag(i, 0);
    CGraphMatrixProperties back;
    Load(back, Store(record));
    EXPECT_EQ(back.nColumns, 2);
    EXPECT_EQ(back.nRows, 2);
    EXPECT_EQ(Flags(back), (std::vector<int>{0, 0, 0, 0}));
}

// A wide grid read over by a tall one: the new grid is sized by the read counts alone (sized
// one axis at a time it took 200000 x 200000 bytes on the way).
TEST(MatrixProperties, ATallGridReadOverAWideOneTakesOnlyItsOwnCells)
{
    CGraphMatrixProperties tall;
    tall.SetInt(CGraphMatrixProperties::kColumns, 1);
    tall.SetInt(CGraphMatrixProperties::kRows, 200000);
    // Clears the last cell only, so that the far end of the read grid can be told from its start.
    tall.SetCellFlag(199999, 0);
    CGraphMatrixProperties record;
    record.SetInt(CGraphMatrixProperties::kRows, 1);
    record.SetInt(CGraphMatrixProperties::kColumns, 200000);
    Load(record, Store(tall));
    EXPECT_EQ(record.GetFlagColumns(), 1);
    EXPECT_EQ(record.GetFlagRows(), 200000);
    EXPECT_EQ(record.GetCellFlag(199999), 0);
    EXPECT_EQ(record.GetCellFlag(0), 1);
}

TEST(MatrixProperties, MaskedCopyTakesCountsButKeepsTheGrid)
{
    // With a mask of 0xffff the counts become 6 x 2 while the target's grid stays 3 x 3, and the
    // source's cleared flag 0 does not come across.
    CGraphMatrixProperties source;
    source.SetInt(CGraphMatrixProperties::kColumns, 6);
    source.SetInt(CGraphMatrixProperties::kRows, 2);
    source.SetCellFlag(0, 0);
    CGraphMatrixProperties record;
    record.CopyValues(&source, 0xffff);
    EXPECT_EQ(record.nColumns, 6);
    EXPECT_EQ(record.nRows, 2);
    EXPECT_EQ(record.GetFlagColumns(), 3);
    EXPECT_EQ(record.GetFlagRows(), 3);
    const std::vector<std::uint8_t> bytes = Store(record);
    // The stored flag bytes follow the counts, 6 x 2 = 12, and not the nine cells of the grid.
    // They are all 1, including those for which the grid has no cell.
    ASSERT_EQ(bytes.size(), 8 + CGraphMatrixProperties::kStoredSize + 12);
    for (std::size_t i = 8 + CGraphMatrixProperties::kStoredSize; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 1) << i;
}

// Counts from the clipboard are checked against the bytes that follow before the grid
// is sized: a huge or negative count is refused, and the record stays as it was.
TEST(MatrixProperties, CountsBeyondTheDataAreRefusedBeforeAllocation)
{
    struct Case {
        std::int32_t columns, rows;
        std::size_t flagBytes;
    };
    // The pairs aim at different slips: 3 x 3 with eight bytes is one short, -2 x -2 gives a
    // harmless-looking 4, and 65536 x 65536 is 2^32, which wraps to 0 in 32 bits. The last product
    // wraps to 1, with no flag byte following.
    const Case cases[] = {
        {3, 3, 8},           {-1, 3, 9},        {3, -1, 9},
        {-2, -2, 9},         {65536, 65536, 9}, {0x7fffffff, 0x7fffffff, 0},
    };
    for (const Case& c : cases) {
        CGraphMatrixProperties source;
        std::vector<std::uint8_t> bytes = Store(source);
        // Columns are the tenth four-byte field and rows the eleventh, hence offsets 36 and 40
        // after the leading eight bytes.
        std::memcpy(&bytes[8 + 36], &c.columns, 4);
        std::memcpy(&bytes[8 + 40], &c.rows, 4);
        bytes.resize(8 + CGraphMatrixProperties::kStoredSize + c.flagBytes, 1);
        CGraphMatrixProperties record;
        // A value unlike the stored 0 shows that the failed load has not touched fields that come
        // before the counts either.
        record.fCellWidth = 4.0f;
        EXPECT_THROW(Load(record, bytes), ArchiveError) << c.columns << " x " << c.rows;
        EXPECT_EQ(record.nColumns, 3);
        EXPECT_EQ(record.fCellWidth, 4.0f);
        EXPECT_EQ(record.GetFlagColumns() * record.GetFlagRows(), 9);
    }
}

// SetValue goes by the rules of each property and reports a refusal as false. SetInt writes the
// number unchanged, and typed calls of the wrong kind throw instead of returning false.
TEST(MatrixProperties, TableSettersNormaliseWhereTypedAccessStoresAsIs)
{
    CGraphMatrixProperties record;
    ASSERT_TRUE(CGraphMatrixProperties::Table().IsBuilt());
    // The reference point accepts 0 to 8; 9 and -1 are the nearest values outside, and a refusal
    // leaves the field at 0.
    EXPECT_FALSE(record.SetValue(CGraphMatrixProperties::kReferencePoint, std::int32_t{9}));
    EXPECT_FALSE(record.SetValue(CGraphMatrixProperties::kReferencePoint, std::int32_t{-1}));
    EXPECT_EQ(record.nReferencePoint, 0);
    EXPECT_TRUE(record.SetValue(CGraphMatrixProperties::kReferencePoint, std::int32_t{8}));
    EXPECT_EQ(record.nReferencePoint, 8);
    // A marking order of 0 is accepted but replaced by 22.
    EXPECT_TRUE(record.SetValue(CGraphMatrixProperties::kMarkingOrder, std::uint32_t{0}));
    EXPECT_EQ(record.nMarkingOrder, 22u);
    // Other values than the expected 1 and 3 go in first, so a setter that merely ignored -1 would
    // be noticed.
    record.nGroupAlignmentX = 2;
    record.nGroupAlignmentY = 4;
    EXPECT_TRUE(record.SetValue(CGraphMatrixProperties::kGroupAlignmentX, std::int32_t{-1}));
    EXPECT_TRUE(record.SetValue(CGraphMatrixProperties::kGroupAlignmentY, std::int32_t{-1}));
    EXPECT_EQ(record.nGroupAlignmentX, 1);
    EXPECT_EQ(record.nGroupAlignmentY, 3);
    EXPECT_TRUE(record.SetValue(CGraphMatrixProperties::kColumns, std::int32_t{4}));
    EXPECT_EQ(record.GetFlagColumns(), 4);

    // Typed access stores unchanged.
    EXPECT_TRUE(record.SetInt(CGraphMatrixProperties::kReferencePoint, 9));
    EXPECT_EQ(record.nReferencePoint, 9);
    // Sub ids 20 and 0 lie just outside the table's range; an unknown id returns false and does
    // not throw.
    EXPECT_FALSE(record.SetInt(20, 1));
    EXPECT_FALSE(record.SetInt(0, 1));
    float f = 0;
    EXPECT_THROW(record.GetFloat(CGraphMatrixProperties::kReferencePoint, f), PropertyConversionError);
    std::string s;
    EXPECT_THROW(record.GetText(CGraphMatrixProperties::kCellWidth, s), PropertyConversionError);
    std::uint32_t u = 0;
    EXPECT_THROW(record.GetDword(CGraphMatrixProperties::kMarkingOrder, u), PropertyConversionError);
    EXPECT_THROW(record.SetUInt(CGraphMatrixProperties::kColumns, 2), PropertyConversionError);

    // A variant of another kind changes nothing.
    EXPECT_FALSE(record.SetValue(CGraphMatrixProperties::kCellWidth, std::int32_t{3}));
    EXPECT_FALSE(record.SetValue(CGraphMatrixProperties::kColumns, 3.0f));
    EXPECT_EQ(record.fCellWidth, 0.0f);
    EXPECT_EQ(record.nColumns, 4);
    EXPECT_EQ(std::get<float>(record.GetValue(CGraphMatrixProperties::kOffsetCellToCellX)), 12.5f);
}

TEST(MatrixProperties, TextAccessUsesTheCLocale)
{
    // German formatting uses a decimal comma, so conversions that followed the global locale would
    // read or write 2.5 differently.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    CGraphMatrixProperties record;
    EXPECT_TRUE(record.SetValueText(CGraphMatrixProperties::kCellWidth, "2.5"));
    EXPECT_EQ(record.fCellWidth, 2.5f);
    EXPECT_EQ(record.GetValueText(CGraphMatrixProperties::kCellWidth), "2.5");
    EXPECT_FALSE(record.SetValueText(CGraphMatrixProperties::kCellWidth, "2,5"));
    EXPECT_TRUE(record.SetValueText(CGraphMatrixProperties::kMarkingOrder, "0"));
    EXPECT_EQ(record.nMarkingOrder, 22u);
    EXPECT_FALSE(record.SetValueText(CGraphMatrixProperties::kReferencePoint, "9"));
    // The locale is global to the process and has to be put back for the tests that run later. The
    // checks above are EXPECTs, which do not leave the function early.
    std::setlocale(LC_ALL, "C");
}

TEST(MatrixProperties, IdRangeEqualityAndClone)
{
    CGraphMatrixProperties record;
    // The accepted ids run from the base 0x10000 to 0x10013, that is, the base plus 19.
    EXPECT_TRUE(record.CompareId(0x10000));
    EXPECT_TRUE(record.CompareId(0x10013));
    EXPECT_FALSE(record.CompareId(0x10014));
    EXPECT_FALSE(record.CompareId(0xffff));

    CGraphMatrixProperties other;
    other.SetCellFlag(2, 0);
    EXPECT_TRUE(record.IsEqual(other));
    other.fInterleaveY = 1.0f;
    EXPECT_FALSE(record.IsEqual(other));
    // Both records hold default values; the differing id alone makes them unequal.
    EXPECT_FALSE(record.IsEqual(CGraphMatrixProperties(0x20000)));

    auto clone = other.Clone();
    auto& copy = dynamic_cast<CGraphMatrixProperties&>(*clone);
    EXPECT_TRUE(copy.IsEqual(other));
    EXPECT_EQ(copy.GetCellFlag(2), 0);
}

TEST(MatrixProperties, ResizingKeepsFlagsAtTheirRowAndColumn)
{
    CGraphMatrixProperties record;
    for (int i = 0; i < 9; ++i)
        record.SetCellFlag(i, i % 2);  // 0 1 0 / 1 0 1 / 0 1 0
    record.ResizeColumns(5);
    record.ResizeRows(4);
    // A cell keeps its row and column, not its index: the second row starts at index 3 before and
    // at 5 after. Added cells are 1, so the first row 0 1 0 becomes 0 1 0 1 1.
    EXPECT_EQ(Flags(record), (std::vector<int>{0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1}));
    record.ResizeColumns(2);
    record.ResizeRows(2);
    EXPECT_EQ(Flags(record), (std::vector<int>{0, 1, 1, 0}));

    // A negative size counts as zero and drops the flag array. From then on reads give 1 and
    // writes are ignored, as for an index outside the grid.
    record.ResizeColumns(-4);
    EXPECT_EQ(record.GetFlagColumns(), 0);
    EXPECT_FALSE(record.HasFlagArray());
    EXPECT_EQ(record.GetCellFlag(0), 1);
    record.SetCellFlag(0, 0);
    EXPECT_EQ(record.GetCellFlag(0), 1);
    EXPECT_EQ(record.GetCellFlag(-1), 1);
}

// Filling the table is all or nothing: 18 of the 19 names are loaded at first, and without 7402 no
// entry is added.
TEST(MatrixProperties, TableStaysEmptyWhileANameIsMissing)
{
    std::string texts;
    // Only the first element names std::pair; the list type is deduced from it, and the bare
    // braces convert to that type.
    for (const auto& [id, text] : {std::pair{7359, "a"}, {7389, "b"}, {7392, "c"}, {7394, "d"}, {7396, "e"},
                                   {7398, "f"}, {7400, "g"}, {7404, "h"}, {7406, "i"}, {7408, "j"}, {7410, "k"},
                                   {7412, "l"}, {7413, "m"}, {7414, "n"}, {7415, "o"}, {7416, "p"}, {7418, "q"},
                                   {7430, "r"}})
        texts += std::to_string(id) + "\t" + text + "\n";
    qx::platform::TextCatalog catalog;
    ASSERT_TRUE(catalog.LoadLanguageText(texts));
    qx::diagram::PropertyTable table;
    CGraphMatrixProperties::InitPropertyTable(table, catalog);
    EXPECT_FALSE(table.IsBuilt());
    EXPECT_EQ(table.GetCount(), 0u);

    ASSERT_TRUE(catalog.LoadLanguageText(texts + "7402\tcell width\n"));
    // The same table is filled again, so a failed attempt must leave it usable.
    CGraphMatrixProperties::InitPropertyTable(table, catalog);
    EXPECT_TRUE(table.IsBuilt());
    EXPECT_EQ(table.GetCount(), 19u);
    ASSERT_NE(table.FindByName("cell width"), nullptr);
    EXPECT_EQ(table.FindByName("cell width")->subId, CGraphMatrixProperties::kCellWidth);
    // Text for the first two entries, single float for the others.
    EXPECT_EQ(table.FindById(CGraphMatrixProperties::kOffsetCellToFrameX)->valueType, 8);
    EXPECT_EQ(table.FindById(CGraphMatrixProperties::kRows)->valueType, 4);
}

}  // namespace

namespace {

TEST(MatrixProperties, TravelsAsAnArchiveObject)
{
    // The factory has to know the class before reading, because ReadOwned creates the object
    // itself instead of filling an existing one.
    qx::platform::ClassFactory factory;
    qx::matrix::RegisterMatrixClasses(factory);
    CGraphMatrixProperties record;
    record.SetInt(CGraphMatrixProperties::kColumns, 4);
    record.SetCellFlag(3, 0);
    BinArchive out(factory);
    out.WriteObject(&record);
    BinArchive in(out.GetBytes(), factory);
    const auto back = in.ReadOwned<CGraphMatrixProperties>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetId(), CGraphMatrixProperties::kPropertyId);
    EXPECT_TRUE(back->IsEqual(record));
    EXPECT_EQ(Flags(*back), Flags(record));
}

}  // namespace

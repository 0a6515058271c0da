#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/diagram/Property.h"
#include "platform/diagram/PropertyContainer.h"

namespace qx::platform {
class ClassFactory;
class TextCatalog;
}

// The grid settings of a matrix component (property 0x10000): columns and rows, cell
// size, margins and gaps, groups, interleave, reference point, marking order, and one
// markable flag per cell. Lengths are millimetres. Sub-ids 1..19 (component-level ids
// 0x10001..0x10013) address the values generically.
//
// The flag grid is row-major with its own dimensions; every change of the counts
// through the record resizes it first, only the masked value copy leaves it alone.
class CGraphMatrixProperties : public qx::diagram::Property, public qx::diagram::PropertyContainer {
public:
    static constexpr std::uint32_t kPropertyId = 0x10000;
    static constexpr std::uint32_t kValueCount = 19;
    // Size of the record's own stored part before the flags.
    static constexpr std::size_t kStoredSize = 80;

    enum SubId : std::uint32_t {
        kReferencePoint = 1,
        kOffsetCellToFrameX = 2,
        kOffsetCellToFrameY = 3,
        kOffsetCellToCellX = 4,
        kOffsetCellToCellY = 5,
        kCellWidth = 6,
        kCellHeight = 7,
        kCellOrientation = 8,
        kInterleaveX = 9,
        kInterleaveY = 10,
        kGroupX = 11,
        kGroupY = 12,
        kOffsetGroupX = 13,
        kOffsetGroupY = 14,
        kGroupAlignmentX = 15,
        kGroupAlignmentY = 16,
        kColumns = 17,
        kRows = 18,
        kMarkingOrder = 19,
    };
    static constexpr std::uint32_t kDefaultMarkingOrder = 22;

    explicit CGraphMatrixProperties(std::uint32_t id = kPropertyId);
    CGraphMatrixProperties(const CGraphMatrixProperties& other);
    CGraphMatrixProperties& operator=(const CGraphMatrixProperties&) = delete;
    ~CGraphMatrixProperties() override;

    std::string_view GetArchiveClassName() const override { return "CGraphMatrixProperties"; }
    // The kit's part, then 80 bytes of values and one byte per cell. Loading refuses
    // negative counts and counts beyond the bytes left before it sizes anything, and
    // changes the record only when the whole record was read.
    void Serialize(qx::platform::BinArchive& archive) override;
    std::unique_ptr<qx::diagram::Property> Clone() const override;
    // The nineteen values; the flag grid stays as it is.
    void CopyValues(const Property* source, std::uint32_t mask) override;
    // Same id and the same nineteen values; the flags are not compared.
    bool IsEqual(const Property& other) const override;
    // The own id and the nineteen ids after it.
    bool CompareId(std::uint32_t id) const override;

    // Typed access by sub-id, values stored unchanged (counts resize the grid). False
    // outside 1..19; a sub-id of another kind throws PropertyConversionError.
    using Property::GetInt;
    using Property::SetInt;
    bool GetText(std::uint32_t subId, std::string& value) const override;
    bool SetText(std::uint32_t subId, const std::string& value) override;
    bool GetInt(std::uint32_t subId, std::int32_t& value) const override;
    bool SetInt(std::uint32_t subId, std::int32_t value) override;
    bool GetUInt(std::uint32_t subId, std::uint32_t& value) const override;
    bool SetUInt(std::uint32_t subId, std::uint32_t value) override;
    bool GetDword(std::uint32_t subId, std::uint32_t& value) const override;
    bool SetDword(std::uint32_t subId, std::uint32_t value) override;
    bool GetFloat(std::uint32_t subId, float& value) const override;
    bool SetFloat(std::uint32_t subId, float value) override;

    // Generic access through the table. Setting normalises: a reference point above 8
    // is ignored, alignment -1 becomes 1 (x) or 3 (y), marking order 0 becomes 22. A
    // variant of another kind changes nothing (false).
    qx::diagram::PropertyValue GetValue(std::uint32_t subId) const;
    bool SetValue(std::uint32_t subId, const qx::diagram::PropertyValue& value);
    std::optional<std::string> GetValueText(std::uint32_t subId) const;
    // The text read as the value's kind in the C locale, then set as above.
    bool SetValueText(std::uint32_t subId, std::string_view text);

    // The table shared by all records; empty until every name text was found.
    static qx::diagram::PropertyTable& Table();
    static void InitPropertyTable();
    static void InitPropertyTable(qx::diagram::PropertyTable& table, const qx::platform::TextCatalog& texts);

    // The grid to n columns (rows); kept cells keep their flags, new ones are 1.
    // A negative n counts as 0.
    void ResizeColumns(int n);
    void ResizeRows(int n);
    // 1 outside the grid or without one.
    int GetCellFlag(int index) const;
    // Ignored outside the grid.
    void SetCellFlag(int index, int value);
    int GetFlagColumns() const { return nFlagColumns; }
    int GetFlagRows() const { return nFlagRows; }
    bool HasFlagArray() const { return pCellFlags != nullptr; }

    int GetColumns() const { return nColumns; }
    int GetRows() const { return nRows; }

    std::int32_t nReferencePoint = 0;
    float fOffsetCellToFrameX = 7.5f;
    float fOffsetCellToFrameY = 7.5f;
    float fOffsetCellToCellX = 12.5f;
    float fOffsetCellToCellY = 12.5f;
    float fCellWidth = 0.0f;
    float fCellHeight = 0.0f;
    std::int32_t nCellOrientation = 0;
    float fInterleaveX = 0.0f;
    float fInterleaveY = 0.0f;
    std::int32_t nGroupX = 0;
    std::int32_t nGroupY = 0;
    float fOffsetGroupX = 0.0f;
    float fOffsetGroupY = 0.0f;
    std::int32_t nGroupAlignmentX = 1;
    std::int32_t nGroupAlignmentY = 3;
    std::int32_t nColumns = 3;
    std::int32_t nRows = 3;
    std::uint32_t nMarkingOrder = kDefaultMarkingOrder;

private:
    enum class Kind { None, Int, Float, UInt };
    static Kind KindOf(std::uint32_t subId);
    std::int32_t* IntField(std::uint32_t subId);
    float* FloatField(std::uint32_t subId);
    // Throws for a sub-id of 1..19 (it has another kind); false outside.
    bool WrongKind(std::uint32_t subId) const;
    void CopyFieldsFrom(const CGraphMatrixProperties& source);

    std::unique_ptr<std::uint8_t[]> pCellFlags;
    int nFlagColumns = 0;
    int nFlagRows = 0;
};

namespace qx::matrix {

// Registers the matrix's archive classes: the settings record (versionable schema 0)
// and the component (versionable schema 1).
void RegisterMatrixClasses(qx::platform::ClassFactory& factory);

}  // namespace qx::matrix

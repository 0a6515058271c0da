#pragma once
// Shared pieces of the dynamic field tests: a font of stand-in glyphs, glyph
// records, a drawing path that notes what it is told, and slot buffers with a
// canary behind them.
#include "core/graphics/fonts/CCFont.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PPath.h"
#include "core/persist/STLpIntVector.h"
#include "tests/core/graphics/polygroups/StandInItem.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace qx::test {

// The smallest field class: the base rules and a clone.
class CPlainField : public PDynamic {
public:
    CPlainField() = default;
    CPlainField& operator=(const CPlainField& source)
    {
        PDynamic::operator=(source);
        return *this;
    }
    std::unique_ptr<PDynamic> Clone(bool newUuid) const override
    {
        auto clone = std::make_unique<CPlainField>();
        clone->SetValue(GetValue());
        CopySettingsTo(*clone, newUuid);
        return clone;
    }
    using PDynamic::FetchSystemFont;
    using PDynamic::StoreBaseValue;
    using PDynamic::GetSlotSize;
};

// A font whose glyphs are stand-in items of distinct widths (height 1000),
// so that each glyph has its own aspect.
class CGlyphFont {
public:
    CGlyphFont()
    {
        m_Font.SetLoaded(true);  // no own file to load glyphs from
        Add('?', 500);
        Add(' ', 250);
        Add('a', 600);
        Add('b', 700);
        Add(0x05D0, 800);  // alef
        Add(0x05D1, 900);  // bet
    }
    void Add(int code, int width)
    {
        auto glyph = std::make_unique<CStandInItem>(ItemKind::Polygroup, width, 1000);
        m_Font.SetElement(code, std::move(glyph), width);
    }
    PPolygroup* Glyph(int code) const { return m_Font.FindElement(code); }
    CCFont* Get() { return &m_Font; }

private:
    CCFont m_Font;
};

// Glyph records owned by the test, handed to fields as lists.
class CRecords {
public:
    explicit CRecords(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Records.push_back(std::make_unique<PPath>());
    }
    std::unique_ptr<STLpIntVector> List() const
    {
        auto list = std::make_unique<STLpIntVector>();
        for (const auto& record : m_Records)
            list->Add(record.get());
        return list;
    }
    PPath& operator[](int i) { return *m_Records[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::unique_ptr<PPath>> m_Records;
};

// A drawing path that notes every update; it may claim to be a barcode that
// doubles positions and may report itself invalid.
class CNotedPath : public PDrawingPath {
public:
    struct Call {
        int mode;
        float value;
        PDynamic* field;
    };
    std::unique_ptr<PDrawingPath> Clone() const override { return std::make_unique<CNotedPath>(); }
    void Update(int mode, float value, PDynamic* field) override { m_Calls.push_back({mode, value, field}); }
    bool IsValid() const override { return m_bValid; }
    qx::PathKind GetPathKind() const override { return m_Kind; }
    int GetPositionCount(int n) const override { return m_bDoubled ? 2 * n : n; }

    std::vector<Call> m_Calls;
    bool m_bValid = true;
    bool m_bDoubled = false;
    qx::PathKind m_Kind = qx::PathKind::Line;
};

// A slot of `size` bytes filled with '#', followed by a canary.
class CSlotBuffer {
public:
    static constexpr const char* kCanary = "CANARY!";
    explicit CSlotBuffer(int size) : m_iSize(size), m_Bytes(static_cast<std::size_t>(size) + 8, '#')
    {
        std::memcpy(m_Bytes.data() + size, kCanary, 8);
    }
    char* Slot() { return m_Bytes.data(); }
    bool CanaryIntact() const { return std::memcmp(m_Bytes.data() + m_iSize, kCanary, 8) == 0; }
    // The slot's bytes as written.
    std::string Bytes() const { return std::string(m_Bytes.data(), static_cast<std::size_t>(m_iSize)); }

private:
    int m_iSize;
    std::vector<char> m_Bytes;
};

}  // namespace qx::test

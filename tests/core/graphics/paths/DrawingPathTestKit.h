#pragma once
// Stand-ins shared by the drawing-path tests and the 2-D code path tests: an item
// that counts its live copies, a field, a line path that notes what it is told, and
// the records a template would own.
#include "core/graphics/fields/PDynamic.h"
#include "core/graphics/paths/PDrawingPath.h"
#include "core/graphics/paths/PPath.h"
#include "core/graphics/polygroups/PPolygroup.h"
#include "core/persist/STLpIntVector.h"

#include <memory>
#include <string>
#include <vector>

namespace qx::drawingtest {

// A copyable item that counts how many of it are alive, so that record
// deletion can be followed through the items owning records delete.
class CountedItem : public PPolygroup {
public:
    static inline int s_live = 0;
    explicit CountedItem(int32_t width = 600, int32_t height = 1000)
    {
        ++s_live;
        m_iWidth = width;
        m_iHeight = height;
    }
    ~CountedItem() override { --s_live; }
    void Draw(PDC*, const CTransMatrix*, float, ParamRef, ParamRef) override {}
    bool IsEmpty() const override { return false; }
    qx::ItemKind GetKind() const override { return qx::ItemKind::GraphObject; }
    std::unique_ptr<PPolygroup> CopyByKind() const override
    {
        auto copy = std::make_unique<CountedItem>();
        copy->CopyBoxFrom(*this);
        return copy;
    }
    std::unique_ptr<PPolygroup> NewOfKind() const override { return std::make_unique<CountedItem>(); }
};

class StandInField : public PDynamic {
public:
    explicit StandInField(std::string text, bool binary = false) : m_text(std::move(text)), m_binary(binary) {}
    bool Update(int mode) override
    {
        m_modes.push_back(mode);
        return true;
    }
    const char* GetTrimmedText() const override { return m_text.c_str(); }
    bool IsBinaryPrompt() const override { return m_binary; }

    std::string m_text;
    bool m_binary;
    std::vector<int> m_modes;
};

// Stands in for the line path: lays out with the common modes, notes what the
// code path tells it, and copies like a line (fields only, no records).
class StandInLine : public PDrawingPath {
public:
    struct Call {
        int mode;
        float value;
        PDynamic* field;
    };
    explicit StandInLine(qx::PathKind kind = qx::PathKind::Line) : m_kind(kind) {}
    StandInLine(float height, qx::PathKind kind = qx::PathKind::Line)
        : PDrawingPath(height, 0.5f, 3, CTransMatrix(1, 0, 0, 1, 7, 8)), m_kind(kind)
    {
    }

    std::unique_ptr<PDrawingPath> Clone() const override
    {
        std::unique_ptr<StandInLine> clone(new StandInLine(*this));
        if (const STLpIntVector* records = GetPaths())
            clone->SetPaths(std::make_unique<STLpIntVector>(*records));
        return clone;
    }
    void Update(int mode, float value, PDynamic* field) override
    {
        m_calls.push_back({mode, value, field});
        StepLayout(mode);
    }
    qx::PathKind GetPathKind() const override { return m_kind; }
    std::unique_ptr<PDrawingPath> CopyByKind() const override
    {
        auto copy = std::make_unique<StandInLine>(m_kind);
        copy->Assign(*this);
        copy->m_fWidthLimit = m_fWidthLimit;
        return copy;
    }
    void SetWidthLimit(float width) override
    {
        m_fWidthLimit = width;
        ++m_iWidthLimitCalls;
    }

    qx::PathKind m_kind;
    std::vector<Call> m_calls;
    float m_fWidthLimit = 0.0f;
    int m_iWidthLimitCalls = 0;
    int m_iMeasures = 0;
    int m_iPlacements = 0;

protected:
    StandInLine(const StandInLine&) = default;
    void Measure() override { ++m_iMeasures; }
    void Place() override { ++m_iPlacements; }
};

// Records of a template: the test owns them, as the template would.
struct TemplateRecords {
    std::vector<std::unique_ptr<PPolygroup>> items;
    std::vector<std::unique_ptr<PPath>> records;

    PPath* Add(std::unique_ptr<PPolygroup> item)
    {
        auto record = std::make_unique<PPath>();
        record->Init(CTransMatrix(), item.get(), ParamRef(), 1, 0, 0, false, false, nullptr, 0, ParamRef());
        items.push_back(std::move(item));
        records.push_back(std::move(record));
        return records.back().get();
    }
};

std::vector<float> HeightsOf(const PDrawingPath& path)
{
    return path.GetHeightList();
}

}  // namespace qx::drawingtest

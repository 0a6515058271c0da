#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/diagram/Command.h"
#include "platform/diagram/Region.h"

class CGraphMatrixComponent;

// A change of matrix grid settings (cell page, property dialog, property bar): the
// requested settings are applied in a fixed order to every matrix of the set; undo puts
// the old values back and, where content was rearranged, the cells and frame of before.
// Each matrix keeps its own old values, so a set of several matrices undoes each.
class CGraphMatrixCommand : public qx::diagram::Command {
public:
    static constexpr int kType = 1025;
    // The flag of each request, in the change set.
    enum Flag : std::uint32_t {
        kCellWidth = 0x00001,
        kCellHeight = 0x00002,
        kFrameOffsetX = 0x00004,
        kFrameOffsetY = 0x00008,
        kCellOffsetX = 0x00010,
        kCellOffsetY = 0x00020,
        kRows = 0x00040,
        kColumns = 0x00080,
        kTotalWidth = 0x00100,
        kTotalHeight = 0x00200,
        kReferencePoint = 0x00400,
        kOrientation = 0x00800,
        kInterleaveX = 0x01000,
        kInterleaveY = 0x02000,
        kGroupX = 0x04000,
        kGroupY = 0x08000,
        kGroupOffsetX = 0x10000,
        kGroupOffsetY = 0x20000,
        kMarkingOrder = 0x40000,
    };

    explicit CGraphMatrixCommand(qx::diagram::Document& model);
    ~CGraphMatrixCommand() override;

    // Each stores the value and adds its flag when the value passes the request's test.
    void RequestCellWidth(float value);
    void RequestCellHeight(float value);
    void RequestFrameOffsetX(float value);
    void RequestFrameOffsetY(float value);
    void RequestCellOffsetX(float value);
    void RequestCellOffsetY(float value);
    void RequestRows(int value);
    void RequestColumns(int value);
    void RequestTotalWidth(float value);
    void RequestTotalHeight(float value);
    void RequestReferencePoint(std::uint32_t value);
    // A turn of 0, ±90, ±180 or ±270 degrees.
    void RequestOrientation(int degrees);
    void RequestInterleaveX(float value);
    void RequestInterleaveY(float value);
    void RequestGroupX(int value);
    void RequestGroupY(int value);
    void RequestGroupOffsetX(float value);
    void RequestGroupOffsetY(float value);
    void RequestMarkingOrder(int value);
    // The request of that flag with the value (whole numbers for the integer settings);
    // another type sets nothing.
    void Request(std::uint32_t type, double value);

    std::uint32_t GetChangeSet() const { return m_uChanges; }
    std::string GetDescription() const override { return "Matrix Command"; }
    bool Execute() override;
    bool Revert() override;
    std::unique_ptr<qx::diagram::Command> Clone() const override;

private:
    struct Values {
        float totalWidth = 0, totalHeight = 0;
        std::uint32_t referencePoint = 0;
        float cellWidth = 0, cellHeight = 0;
        float cellOffsetX = 0, cellOffsetY = 0;
        float frameOffsetX = 0, frameOffsetY = 0;
        float interleaveX = 0, interleaveY = 0;
        int groupX = 0, groupY = 0;
        int rows = 0, columns = 0;
        int orientation = 0;
        float groupOffsetX = 0, groupOffsetY = 0;
        int markingOrder = 0;
    };
    // What one matrix had before the change.
    struct Saved {
        Values old;
        std::vector<std::vector<std::unique_ptr<qx::diagram::Node>>> content;
        bool hasContent = false;
        // Lower-left and upper-right of the frame (local), before a row or column change.
        std::optional<std::array<int, 4>> frame;
    };
    bool Has(std::uint32_t flag) const { return (m_uChanges & flag) != 0; }
    void Apply(CGraphMatrixComponent& matrix, Saved& saved);
    void Undo(CGraphMatrixComponent& matrix, const Saved& saved);

    std::uint32_t m_uChanges = 0;
    Values m_requested;
    std::map<const qx::diagram::Node*, Saved> m_saved;
};

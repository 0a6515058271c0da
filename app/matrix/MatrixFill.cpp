// Filling every cell of a matrix from one cell: the copies are made for all cells
// first (a cancel in a variable-copy dialog then changes nothing), their dynamic fields
// made per cell as chosen, and then moved into their cells.
#include "app/matrix/MatrixFill.h"

#include <charconv>
#include <string>

#include "app/components/CGraphBarcodeComponent.h"
#include "app/editorbase/CGraphTextFieldComponent.h"
#include "app/matrix/CGraphMatrixComponent.h"
#include "app/matrix/MatrixGrid.h"
#include "core/graphics/fields/CDynamicFieldRef.h"
#include "core/graphics/fields/CSerial.h"
#include "core/graphics/fields/PDynamic.h"
#include "platform/diagram/Node.h"
#include "platform/sys/Faults.h"

using qx::diagram::Node;

namespace {

IMatrixInsertModeChooser* g_pChooser = nullptr;

// Dates, times, prompts and serial numbers can differ per cell.
bool IsPerCellType(char type) { return type == 'D' || type == 'T' || type == 'P' || type == 'S'; }

// The pointers stay owned by the component and are good only while it keeps its items. Ask stores
// its choices by position in this list and MakePerCell reads them by position in the copy's list,
// so both depend on the same order. A component of another kind gives an empty list and is copied
// without a dialog.
std::vector<CDynamicFieldRef*> FieldsOf(const CGraphTemplateComponent& component)
{
    std::vector<CDynamicFieldRef*> fields;
    if (const auto* field = dynamic_cast<const CGraphTextFieldComponent*>(&component)) {
        for (const auto& item : field->GetItems())
            fields.push_back(item.get());
    } else if (const auto* code = dynamic_cast<const CGraphBarcodeComponent*>(&component)) {
        for (const auto& element : code->GetDynamicElements())
            fields.push_back(element.get());
    }
    return fields;
}

// The start text plus the cell's offset, read and added in 64 bits (starts of ten
// digits pass 32 bits); none when the text is no decimal number.
std::optional<std::string> OffsetStart(std::string_view start, long long offset)
{
    // from_chars does not skip leading spaces, so they go first.
    while (!start.empty() && start.front() == ' ')
        start.remove_prefix(1);
    long long value = 0;
    const auto [end, ec] = std::from_chars(start.data(), start.data() + start.size(), value);
    // The number must take up the whole rest of the text: "12a" stops at the "a" and gives none.
    if (ec != std::errc() || end != start.data() + start.size() || start.empty())
        return std::nullopt;
    // The longest 64-bit value takes 20 characters with its sign. to_chars writes no terminating
    // zero, so the string is built from the range up to out.
    char text[24];
    const auto [out, oc] = std::to_chars(text, text + sizeof(text), value + offset);
    if (oc != std::errc())
        return std::nullopt;
    return std::string(text, out);
}

// An empty group that takes over only the transform of the given one; DistributeGroup fills in the
// children per cell.
std::unique_ptr<Node> NewGroup(const Node& like)
{
    auto group = std::make_unique<qx::diagram::GroupNode>();
    if (like.GetTransform())
        group->SetTransform(like.GetTransform());
    return group;
}

}  // namespace

namespace qx::matrix {

IMatrixInsertModeChooser* GetInsertModeChooser() { return g_pChooser; }
// The pointer is only borrowed: the chooser must outlive its registration, or be replaced by null
// before it goes.
void SetInsertModeChooser(IMatrixInsertModeChooser* chooser) { g_pChooser = chooser; }

}  // namespace qx::matrix

// The dialogs run before the first call of place, so a cancel returns -1 with nothing handed over.
// Once a mode for all fields is set, Ask is skipped and choices stays empty, which MakePerCell
// allows for.
int CMatrixFill::Distribute(const CGraphTemplateComponent& component, bool& first, const Place& place)
{
    std::vector<MatrixInsertChoice> choices;
    if (m_nInsertModeAll == 0 && !Ask(component, first, choices))
        return -1;
    const int count = m_matrix.GetCellCount();
    for (int i = 0; i < count; ++i) {
        auto copy = component.Duplicate(true);
        if (copy && MakePerCell(*copy, i, choices))
            copy->UpdateTemplate();
        // A failed copy is handed on as null, so each Place function has to test for it.
        place(i, std::move(copy));
    }
    return 0;
}

// Leaves one entry per field in choices. Fields that are not asked about keep mode 0, which
// MakePerCell takes as unchanged.
bool CMatrixFill::Ask(const CGraphTemplateComponent& component, bool& first, std::vector<MatrixInsertChoice>& choices)
{
    const std::vector<CDynamicFieldRef*> fields = FieldsOf(component);
    choices.assign(fields.size(), MatrixInsertChoice{});
    IMatrixInsertModeChooser* chooser = qx::matrix::GetInsertModeChooser();
    if (chooser == nullptr && !fields.empty())
        qx::platform::ReportUnfilledSeam("IMatrixInsertModeChooser");
    for (std::size_t j = 0; j < fields.size() && chooser != nullptr; ++j) {
        const PDynamic* field = fields[j]->GetField();
        if (field == nullptr || !IsPerCellType(field->GetType()))
            continue;
        MatrixInsertChoice choice;
        const std::string name = field->GetName() != nullptr ? field->GetName() : "";
        // The caller passes the same flag for all components of a fill. The first dialog clears
        // it, so no later field or component gets the offer.
        const bool offer = first && j == 0;
        first = false;
        if (!chooser->Choose(field->GetType(), name, offer, choice))
            return false;
        // The remaining entries can stay at their defaults, since a nonzero mode for all overrides
        // them in MakePerCell and spares later components the dialog.
        if (offer && choice.applyToAll) {
            m_nInsertModeAll = static_cast<int>(choice.mode);
            m_nInsertParamAll = choice.corner;
            break;
        }
        choices[j] = choice;
    }
    return true;
}

bool CMatrixFill::MakePerCell(CGraphTemplateComponent& copy, int cell,
                              const std::vector<MatrixInsertChoice>& choices) const
{
    const CMatrixOrder& order = m_matrix.Order();
    bool changed = false;
    const std::vector<CDynamicFieldRef*> fields = FieldsOf(copy);
    for (std::size_t j = 0; j < fields.size(); ++j) {
        PDynamic* field = fields[j]->GetField();
        // Falls back to mode 0 and corner 1 when Ask was skipped and left no entries.
        const MatrixInsertChoice own = j < choices.size() ? choices[j] : MatrixInsertChoice{};
        const std::uint32_t mode = m_nInsertModeAll != 0 ? static_cast<std::uint32_t>(m_nInsertModeAll) : own.mode;
        const int corner = m_nInsertParamAll != 0 ? m_nInsertParamAll : own.corner;
        // Mode bit 1 keeps identical copies.
        if (field == nullptr || mode == 0 || (mode & 1) != 0 || !IsPerCellType(field->GetType()))
            continue;
        if (const std::optional<std::string> suffix = order.GetCopyName(mode, cell, corner)) {
            const std::string name = field->GetName() != nullptr ? field->GetName() : "";
            field->SetName((name + *suffix).c_str());
            changed = true;
        }
        // Only serial numbers have a start and an increment to move; for the other types the name
        // is all that changes.
        if (auto* serial = dynamic_cast<CSerial*>(field)) {
            int offset = 0;
            // Preset with the serial's own increment, which holds unless GetCopyOffset writes
            // another.
            int increment = serial->GetIncrement();
            order.GetCopyOffset(mode, cell, corner, offset, increment);
            std::string start = serial->GetStartValue();
            // With start "100" and offset 3 the cell starts at "103". A start that is no decimal
            // number stays as it is, though the increment may still change.
            if (offset != 0)
                if (const std::optional<std::string> moved = OffsetStart(start, offset))
                    start = *moved;
            if (start != serial->GetStartValue() || increment != serial->GetIncrement()) {
                const std::string end = serial->GetEndValue();
                // SetParameters takes the whole set at once, so the values that do not differ per
                // cell are passed back as read.
                serial->SetParameters(start.c_str(), end.c_str(), increment, serial->GetRepeat(),
                                      serial->GetCounterLength(), serial->GetLeading(), serial->GetRangeStart(),
                                      serial->GetRangeEnd(), serial->GetStopOnEnd());
                changed = true;
            }
        }
    }
    return changed;
}

int CMatrixFill::DistributeComponent(const CGraphTemplateComponent& component, std::vector<CellList>& targets,
                                     bool& first)
{
    return Distribute(component, first, [&targets](int i, std::unique_ptr<CGraphTemplateComponent> copy) {
        const auto at = static_cast<std::size_t>(i);
        // The list grows even for a null copy, so that the position in targets remains the cell
        // index.
        if (targets.size() <= at)
            targets.resize(at + 1);
        if (copy)
            targets[at].push_back(std::move(copy));
    });
}

int CMatrixFill::DistributeComponent(const CGraphTemplateComponent& component, CellList& groups, bool& first)
{
    return Distribute(component, first, [&groups](int i, std::unique_ptr<CGraphTemplateComponent> copy) {
        const auto at = static_cast<std::size_t>(i);
        // The groups must exist beforehand, one per cell; a copy without a group is dropped.
        if (copy && at < groups.size() && groups[at])
            groups[at]->InsertChild(std::move(copy));
    });
}

// Builds one group per cell and calls itself for nested groups, with first shared across all
// levels. The new groups are appended to the caller's list, so it must come in empty if position
// is to equal cell index.
int CMatrixFill::DistributeGroup(const Node& group, CellList& groups, bool& first)
{
    const int count = m_matrix.GetCellCount();
    CellList made;
    made.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        made.push_back(NewGroup(group));
    for (const auto& member : group.GetChildren()) {
        int result = 0;
        if (const auto* component = dynamic_cast<const CGraphTemplateComponent*>(member.get())) {
            result = DistributeComponent(*component, made, first);
        } else if (!member->GetChildren().empty()) {
            // A fresh list for each nested group, so nested[j] belongs to cell j and goes into
            // that cell's outer group.
            CellList nested;
            result = DistributeGroup(*member, nested, first);
            for (std::size_t j = 0; result == 0 && j < nested.size() && j < made.size(); ++j)
                made[j]->InsertChild(std::move(nested[j]));
        }
        if (result == -1) {
            groups.clear();
            return -1;
        }
    }
    // Reached only when no member was cancelled, so the caller never sees half-filled groups.
    for (auto& g : made)
        groups.push_back(std::move(g));
    return 0;
}

int CMatrixFill::CopyCellToAll(int source, bool clear)
{
    CMatrixCells& cells = m_matrix.Cells();
    // The source is the given cell or the active one; the active cell stays as it is.
    if (source != -1 && (source < 0 || source >= cells.GetCellCount()))
        return 0;
    const int from = source != -1 ? source : cells.GetActiveCell();
    if (from == -1 || static_cast<std::size_t>(from) >= cells.GetCells().size())
        return 0;
    // Every copy exists before any cell changes.
    bool first = true;
    // Indexed by target cell. Being separate from the cells, it can be dropped on a cancel, and
    // the source list does not change while it is walked.
    std::vector<CellList> staging;
    for (const auto& node : cells.GetCells()[static_cast<std::size_t>(from)]) {
        int result = 0;
        if (const auto* component = dynamic_cast<const CGraphTemplateComponent*>(node.get())) {
            result = DistributeComponent(*component, staging, first);
        } else if (!node->GetChildren().empty()) {
            CellList groups;
            result = DistributeGroup(*node, groups, first);
            for (std::size_t j = 0; result == 0 && j < groups.size(); ++j) {
                if (staging.size() <= j)
                    staging.resize(j + 1);
                staging[j].push_back(std::move(groups[j]));
            }
        }
        if (result == -1)
            return -1;
    }
    // Each copy moves by the offset of its cell from the source cell.
    const std::vector<CMatrixLayout::Rect4> rects = m_matrix.Layout().LocalCellRects();
    // The source cell's rectangle is the zero point: with it at 10, 10 and a target at 60, 10, the
    // copy moves by 50, 0. The source's own copy moves by 0, 0.
    const CMatrixLayout::Rect4 origin =
        static_cast<std::size_t>(from) < rects.size() ? rects[static_cast<std::size_t>(from)] : CMatrixLayout::Rect4{};
    const std::size_t count = cells.GetCells().size();
    for (std::size_t t = 0; t < count; ++t) {
        const int index = static_cast<int>(t);
        // The source is emptied even without clear, because staging holds a copy for it too and
        // its content would otherwise be doubled. Other cells keep their content without clear and
        // get the copies added.
        if (clear || index == from)
            cells.ClearCell(index);
        if (t >= staging.size() || t >= rects.size())
            continue;
        for (auto& copy : staging[t]) {
            qx::matrix::ShiftComponent(*copy, rects[t][0] - origin[0], rects[t][1] - origin[1]);
            cells.Append(index, std::move(copy));
        }
    }
    // Forgets the choice for all fields, so that the next fill asks again.
    Reset();
    return 0;
}

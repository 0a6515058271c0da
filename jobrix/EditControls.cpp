/*
 * Holds the state behind the grid's drop-down editors and reports alterations through callbacks,
 * so a window can follow without being polled. A list keeps two views of its choice, the field
 * text and the selected position; SetListIndex derives the text from the position and SetText
 * derives the position from the text. EditControls maps a grid column to its list and hides all
 * editors together.
 */
#include "jobrix/EditControls.h"

#include <algorithm>

#include "jobrix/GridColumns.h"

namespace qx::jobrix {

void DropList::Clear() {
    if (m_entries.empty() && m_listIndex == -1 && m_text.empty()) return;
    m_entries.clear();
    m_listIndex = -1;
    m_text.clear();
    Changed();
}

void DropList::AddItem(std::string_view entry) {
    // The upper bound puts an entry equal to existing ones behind them. The binary search relies
    // on a sorted list being filled through here alone.
    if (m_sorted)
        m_entries.emplace(std::upper_bound(m_entries.begin(), m_entries.end(), entry), entry);
    else
        m_entries.emplace_back(entry);
    Changed();
}

void DropList::SetListIndex(int index) {
    // An index out of range deselects instead of throwing, and the field then keeps its text.
    if (index < -1 || index >= ListCount()) index = -1;
    m_listIndex = index;
    if (index >= 0) m_text = m_entries[static_cast<std::size_t>(index)];
    Changed();
}

void DropList::SetText(std::string_view text) {
    m_text.assign(text);
    // Text that matches no entry stays in the field with index -1; among duplicates the first is
    // selected.
    const auto found = std::find(m_entries.begin(), m_entries.end(), text);
    m_listIndex = found == m_entries.end() ? -1 : static_cast<int>(found - m_entries.begin());
    Changed();
}

void DropList::SetVisible(bool visible) {
    // Repeating the current state raises nothing, so HideAll notifies only for lists that were
    // showing.
    if (visible == m_visible) return;
    m_visible = visible;
    Changed();
}

void DropList::SetPlacement(const EditPlacement& placement) {
    m_placement = placement;
    Changed();
}

void DropList::RequestFocus() {
    if (focusRequested) focusRequested();
}

DropList* EditControls::ForColumn(int col) {
    switch (col) {
        case kColAction: return &ActionList;
        case kColTemplate: return &TemplateList;
        case kColLayer: return &LayerList;
        case kColParameter: return &ParameterList;
        case kColIndex: return &IndexList;
        case kColConfiguration: return &ConfigurationList;
        case kColRepeat: return &RepeatList;
        case kColDelay: return &DelayList;
        default: return nullptr;
    }
}

std::array<DropList*, 10> EditControls::Lists() {
    return {&DropDown,  &MenuList,          &ActionList, &TemplateList, &ConfigurationList,
            &IndexList, &ParameterList,     &LayerList,  &DelayList,    &RepeatList};
}

void EditControls::SetInputTextVisible(bool visible) {
    if (InputText.visible == visible) return;
    InputText.visible = visible;
    if (inputTextChanged) inputTextChanged();
}

void EditControls::HideAll() {
    SetInputTextVisible(false);
    for (DropList* list : Lists()) list->SetVisible(false);
}

int FindListItem(std::string_view text, const DropList& list) {
    const auto& entries = list.Entries();
    const auto found = std::find(entries.begin(), entries.end(), text);
    return found == entries.end() ? -1 : static_cast<int>(found - entries.begin());
}

}  // namespace qx::jobrix

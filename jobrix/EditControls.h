#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::jobrix {

// Where an in-place editor lies over the grid, in twips of the grid's coordinates.
struct EditPlacement {
    int top = 0, left = 0, width = 0;
};

// A drop-down list with an editable text field, as a model: its entries, the text in its
// field, the selected entry, and whether it shows. The window lays its widget over the
// current cell and mirrors the model; `changed` tells it when to.
class DropList {
public:
    explicit DropList(std::string name, bool sorted = false) : m_name(std::move(name)), m_sorted(sorted) {}
    DropList(const DropList&) = delete;
    DropList& operator=(const DropList&) = delete;

    const std::string& Name() const { return m_name; }
    bool Sorted() const { return m_sorted; }

    void Clear();
    // Appends the entry (a sorted list puts it in order).
    void AddItem(std::string_view entry);
    int ListCount() const { return static_cast<int>(m_entries.size()); }
    const std::string& List(int index) const { return m_entries.at(static_cast<std::size_t>(index)); }
    const std::vector<std::string>& Entries() const { return m_entries; }

    // The selected entry, -1 for none; selecting one puts its text into the field.
    int ListIndex() const { return m_listIndex; }
    void SetListIndex(int index);
    const std::string& Text() const { return m_text; }
    void SetText(std::string_view text);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    const EditPlacement& Placement() const { return m_placement; }
    void SetPlacement(const EditPlacement& placement);
    // The window gives the focus to the list when the editor asks for it.
    void RequestFocus();

    std::function<void()> changed;
    std::function<void()> focusRequested;

private:
    void Changed() {
        if (changed) changed();
    }

    std::string m_name;
    bool m_sorted;
    std::vector<std::string> m_entries;
    std::string m_text;
    int m_listIndex = -1;
    bool m_visible = false;
    EditPlacement m_placement;
};

// A one-line text box laid over a cell (the form's InputText).
struct TextBoxModel {
    std::string text;
    bool visible = false;
    EditPlacement placement;
};

// The grid's in-place editors: one drop-down list per job column (2 to 9), two lists and a text
// box that the editor only ever hides.
struct EditControls {
    DropList ActionList{"ActionList"};
    DropList TemplateList{"TemplateList"};
    DropList LayerList{"LayerList"};
    DropList ParameterList{"ParameterList"};
    DropList IndexList{"IndexList"};
    DropList ConfigurationList{"ConfigurationList"};
    DropList RepeatList{"RepeatList"};
    DropList DelayList{"DelayList"};
    DropList DropDown{"DropDown"};
    DropList MenuList{"MenuList", true};
    TextBoxModel InputText;
    std::function<void()> inputTextChanged;

    // The list of a job column (2 to 9), null for the other columns.
    DropList* ForColumn(int col);
    // All ten lists.
    std::array<DropList*, 10> Lists();
    // Hides the text box and every list.
    void HideAll();
    void SetInputTextVisible(bool visible);
};

// The position (from 0) of the first entry equal to the text, compared exactly; -1 for none.
int FindListItem(std::string_view text, const DropList& list);

}  // namespace qx::jobrix

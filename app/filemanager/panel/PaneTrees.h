#pragma once
#include <string>
#include <string_view>
#include <vector>

class CQuorvantixFileDialog;
namespace qx::shell {
class CActiveList;
class CArbolix;
}

// The database tree of each file manager pane: its groups built from the pane's lists,
// its header, the entries other panels changed, and the selection read back as
// categories and names. The panel owns one and rebuilds a pane's tree through it.
class CPaneTrees {
public:
    explicit CPaneTrees(CQuorvantixFileDialog& panel);
    CPaneTrees(const CPaneTrees&) = delete;
    CPaneTrees& operator=(const CPaneTrees&) = delete;

    void FillGroup(bool left, qx::shell::CActiveList& list, std::string_view category, int captionId, long position,
                   long image, long type, const char* leftOut, bool reverse);
    void InsertJobs(bool left, qx::shell::CActiveList& list);
    void MarkDefaultEntries(qx::shell::CArbolix& tree);
    void UpdatePaneHeader(bool left);

    // The entry another panel changed, again in the active tree.
    void UpdateTemplateEntry(const std::string& name);
    void UpdateParameterSetEntry(const std::string& name);
    void UpdateProductEntry(const std::string& name);

    // The active tree's selection.
    void GetSelectedEntry(std::string& category, std::string& name);
    void GetSelectedEntryEx(std::string& category, std::string& name, std::string& count);
    void GetSelectedGroup(std::string& category);
    void CollectSelectedEntries(std::vector<std::string>& categories, std::vector<std::string>& names,
                                std::string selection);

private:
    CQuorvantixFileDialog& m_panel;
};

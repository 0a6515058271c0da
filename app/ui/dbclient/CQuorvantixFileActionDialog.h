#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

class CUniListBox;

// The file manager's list of database objects while it deletes: in mode 0 the objects
// that cannot be deleted (only the list and an "OK" button that closes as a cancel), in
// mode 1 the objects that nothing uses, of which the user selects the ones to delete.
// Each line reads the category's display name, " - " and the object's name.
class CQuorvantixFileActionDialog : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11611;
    static constexpr int IDC_CANCEL = 11216;
    static constexpr int IDC_DELETE = 11217;
    static constexpr int IDC_SELECT_NONE = 11218;
    static constexpr int IDC_SELECT_ALL = 11219;
    static constexpr int IDC_GROUP = 11220;
    static constexpr int IDC_LIST = 11221;

    static constexpr int kModeCannotDelete = 0;
    static constexpr int kModeUnused = 1;

    explicit CQuorvantixFileActionDialog(QWidget* parent = nullptr);
    ~CQuorvantixFileActionDialog() override;

    // 0 or 1, before the dialog runs.
    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    // Appends the entries: category i and name i describe one object (UTF-8). Unpaired
    // entries of the longer array are left out.
    void SetItems(const std::vector<std::string>& categories, const std::vector<std::string>& names);
    // Appends the dialog's entries to the caller's arrays. After OK in mode 1 the entries
    // the user did not select are empty texts in both.
    void GetItems(std::vector<std::string>& categories, std::vector<std::string>& names) const;

    // "Job" → text 11350 ("Vorlagen"), "Font" 11351, "Logo" 11352, "Product" 11353,
    // "PSet" 11354 (exact spelling); any other category shows itself.
    static std::string GetCategoryDisplayName(std::string_view category);
    // The line of an entry: display name, " - ", name.
    static std::string GetLineText(std::string_view category, std::string_view name);

protected:
    bool OnInitDialog() override;
    // Keeps the entries whose line equals a selected line (exactly: names differ in case);
    // empties the others and ends the dialog. Nothing while no line is selected.
    void OnOK() override;
    bool OnCommand(int id) override;

private:
    void OnSelChange();
    void EnableDeleteButtons(bool enable);

    CUniListBox* m_listBox = nullptr;  // control 11221
    std::vector<std::string> m_categories;
    std::vector<std::string> m_names;
    int m_nMode = kModeCannotDelete;
};

#pragma once
#include <string>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

class CUniListBox;

// Which index levels of a parameter set to print: all of them, the current one, or the
// ones chosen in the list. The caller hands in the levels' names and the current level's
// number and, after OK, takes back the chosen level numbers (1-based, ascending, as
// decimal texts). The dialog neither prints nor reads the parameter set.
class CParameterPrintDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 12602;  // caption "Indexstufen"
    static constexpr int IDC_LEVELS = 12176;
    static constexpr int IDC_PRINT = 12173;
    static constexpr int IDC_CANCEL = 12174;
    static constexpr int IDC_ALL = 12177;
    static constexpr int IDC_CURRENT = 12178;
    static constexpr int IDC_CHOSEN = 12179;
    static constexpr int IDC_GROUP = 12180;

    explicit CParameterPrintDlg(QWidget* parent = nullptr);
    ~CParameterPrintDlg() override;

    // The names of the index levels, one list entry each; before the dialog runs.
    void SetIndexLevelNames(const std::vector<std::string>& names) { m_Levels = names; }
    void SetLevelTexts(const std::vector<std::string>& names) { SetIndexLevelNames(names); }
    // The current level's number as decimal text.
    void SetCurrentIndexLevel(const std::string& level) { m_strCurrentLevel = level; }
    void SetCurrentLevel(const std::string& level) { SetCurrentIndexLevel(level); }
    // After OK the chosen level numbers; after Cancel the names handed in.
    void GetSelectedIndexLevels(std::vector<std::string>& levels) const { levels = m_Levels; }
    void GetChosenLevels(std::vector<std::string>& levels) const { GetSelectedIndexLevels(levels); }

protected:
    bool OnInitDialog() override;
    // "Drucken" (and Enter): the chosen levels, then the dialog ends with OK.
    void OnOK() override;
    bool OnCommand(int id) override;

private:
    // Any of the three radio buttons: the list only for "Indexstufe:".
    void OnRadio();

    CUniListBox& m_ListBox;
    std::vector<std::string> m_Levels;
    std::string m_strCurrentLevel;
};

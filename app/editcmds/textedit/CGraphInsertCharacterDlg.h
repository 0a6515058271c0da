#pragma once
#include <functional>
#include <string>
#include <vector>

#include "app/ui/controls/CUnicodeDialog.h"

class CCFont;
class CGraphCharTable;
class CGraphTextEditCtrl;
class CUniComboBox;
class QScrollBar;

// "Zeichen einfügen": the modeless character picker of the floating text-edit window. It
// shows one stroke font of the database in the character table, the code of the glyph
// under the mouse as its Alt key combination, and inserts the chosen character at the
// caret of the text edit control.
class CGraphInsertCharacterDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 17141;
    enum : int {
        IDC_FONT = 14948,
        IDC_FONT_LABEL = 15258,
        IDC_TABLE = 14949,
        IDC_PAGE_LABEL = 15189,
        IDC_KEY_CAPTION = 15259,
        IDC_KEY_LABEL = 15220,
        IDC_PAGE_BAR = 15237,
        IDC_INSERT = 14927,
        IDC_CLOSE = 15345,
    };
    static constexpr int kTableX = 20;
    static constexpr int kTableY = 58;

    explicit CGraphInsertCharacterDlg(QWidget* parent = nullptr);
    ~CGraphInsertCharacterDlg() override;

    void SetEditControl(CGraphTextEditCtrl* edit) { m_pEdit = edit; }
    // Windows whose activation keeps the picker open (the edit window, its field dialogs
    // and toolbar); any other active window hides it.
    void SetOwnWindows(std::vector<QWidget*> windows) { m_ownWindows = std::move(windows); }
    void SetFontNames(const std::vector<std::string>& names);
    // A code's content keeps its font: the list and the insert button are disabled.
    void SelectBarcodeFont(const std::string& name);
    // An empty name takes the first entry.
    void SelectTextFont(const std::string& name);
    void Refresh();
    void InsertSelectedCharacter();
    // The stroke font of that name in the database client's database; null when none.
    static CCFont* FindStrokeFont(const std::string& name);
    // Tests and callers without a database give the fonts themselves.
    void SetFontLookup(std::function<CCFont*(const std::string&)> lookup) { m_lookup = std::move(lookup); }

    // The scroll bar's actions (SB_...): 0 line left, 1 line right, 2 page left, 3 page
    // right, 4 thumb position, 5 thumb track, 6 leftmost, 7 rightmost, 8 end scroll.
    void OnHScroll(int code, int position);
    // Mouse notices from the table, the point in the picker's coordinates.
    void OnTableMouse(int event, QPoint point);

    CGraphCharTable& GetTable() const { return *m_wndTable; }
    int GetPage() const { return m_nPage; }
    int GetPageCount() const { return m_nPageCount; }
    QScrollBar* GetPageBar() const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdatePageLabel();
    void ShowKey(int code);
    bool InsideTable(QPoint point) const;
    std::string CurrentFontName() const;

    std::vector<std::string> m_fontNames;
    CGraphTextEditCtrl* m_pEdit = nullptr;
    CUniComboBox* m_cbFont = nullptr;
    CGraphCharTable* m_wndTable = nullptr;
    QScrollBar* m_wndPageBar = nullptr;
    int m_nPage = 1;
    int m_nPageCount = 1;
    bool m_bThumbTracking = false;
    std::vector<QWidget*> m_ownWindows;
    std::function<CCFont*(const std::string&)> m_lookup;
};

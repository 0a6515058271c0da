#pragma once
#include <memory>

#include "app/filemanager/import/ImportCharTable.h"
#include "app/ui/controls/CUnicodeDialog.h"

class CCFont;
class CTTFImportDlg;

// The second page of the TrueType import sheet: the glyphs of the font the first page
// built, in a read-only character table.
class CTTFCharSetDlg : public CUnicodeDialog {
public:
    static constexpr int kTemplateId = 11607;  // "Zeichenvorrat"
    static constexpr int IDC_CHAR_TABLE = 11213;
    static constexpr int kRefreshTimer = 1;
    static constexpr int kRefreshDelay = 100;  // ms after the page shows

    CTTFCharSetDlg(CTTFImportDlg& firstPage, QWidget* parent = nullptr);
    ~CTTFCharSetDlg() override;

    // The table, made with the page's window: 13 columns and 10 rows of cells 15 pixels wide
    // and 22 high.
    CImportCharTable* GetCharTable() const { return m_pTable.get(); }
    // The font the table was last given (the first page's when the timer ran).
    CCFont* GetShownFont() const { return m_pShownFont; }

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void showEvent(QShowEvent* event) override;

private:
    CTTFImportDlg& m_firstPage;
    std::unique_ptr<CImportCharTable> m_pTable;
    CCFont* m_pShownFont = nullptr;
};

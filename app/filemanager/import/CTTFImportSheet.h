#pragma once
#include <QTabWidget>

#include "app/filemanager/import/CTTFCharSetDlg.h"
#include "app/filemanager/import/CTTFImportDlg.h"
#include "app/ui/controls/CUnicodeDialog.h"

// The property sheet "Import TTF font": the font page, then the character page, with OK
// and Cancel (no Apply, no Help). The pages live as long as the sheet; the caller reads the
// first page's results after OK.
class CTTFImportSheet : public CUnicodeDialog {
public:
    static constexpr const char* kTitle = "Import TTF font";

    // database: the client whose local copy the font page reads the font into.
    explicit CTTFImportSheet(CDatabaseClient& database, QWidget* parent = nullptr);
    ~CTTFImportSheet() override;

    CTTFImportDlg& GetFontPage() { return *m_pFontPage; }
    CTTFCharSetDlg& GetCharSetPage() { return *m_pCharSetPage; }
    QTabWidget* GetTabs() const { return m_pTabs; }
    // Shows the page of that index.
    void SetActivePage(int index);

protected:
    bool OnInitDialog() override;

private:
    QTabWidget* m_pTabs = nullptr;
    CTTFImportDlg* m_pFontPage = nullptr;
    CTTFCharSetDlg* m_pCharSetPage = nullptr;
};

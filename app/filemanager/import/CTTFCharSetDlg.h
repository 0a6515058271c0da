#pragma once
#include <functional>
#include <memory>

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

    // The character table as this page drives it. The editor's character table control
    // fills the factory when it is there; without one the page shows an empty frame.
    class ICharTable {
    public:
        virtual ~ICharTable() = default;
        virtual QWidget* GetWindow() = 0;
        // Read only, caret hidden, 13 columns and 10 rows of cells 22 pixels high and 15
        // wide (the cell height first, as the table keeps its metrics).
        virtual void SetUp(bool readOnly, bool showCaret, int columns, int rows, int cellHeight, int cellWidth) = 0;
        virtual void SetFont(CCFont* font) = 0;
        virtual void Refresh() = 0;
    };
    using CharTableFactory = std::function<std::unique_ptr<ICharTable>(QWidget* parent)>;
    static void SetCharTableFactory(CharTableFactory factory);

    CTTFCharSetDlg(CTTFImportDlg& firstPage, QWidget* parent = nullptr);
    ~CTTFCharSetDlg() override;

    ICharTable* GetCharTable() const { return m_pTable.get(); }
    // The font the table was last given (the first page's when the timer ran).
    CCFont* GetShownFont() const { return m_pShownFont; }

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void showEvent(QShowEvent* event) override;

private:
    CTTFImportDlg& m_firstPage;
    std::unique_ptr<ICharTable> m_pTable;
    CCFont* m_pShownFont = nullptr;
};

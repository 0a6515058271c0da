#pragma once

class CCFont;
class CGraphCharTable;
class QScrollBar;
class QWidget;

// The import sheet's character table: the editor's table with the sheet's grid, and a page
// bar beside it when the font fills more than one page. Its window belongs to the parent.
class CImportCharTable {
public:
    explicit CImportCharTable(QWidget* parent);
    CImportCharTable(const CImportCharTable&) = delete;
    CImportCharTable& operator=(const CImportCharTable&) = delete;

    QWidget* GetWindow() const { return m_pWindow; }
    CGraphCharTable& GetTable() const { return *m_pTable; }
    // Columns and rows of cells of that size in pixels; the table takes no input and shows
    // no caret.
    void SetGrid(int columns, int rows, int cellWidth, int cellHeight);
    void SetFont(CCFont* font);
    // The font's characters from the first page, the page bar shown when there are more.
    void Refresh();

private:
    void Place();

    QWidget* m_pWindow;
    CGraphCharTable* m_pTable;
    QScrollBar* m_pPages;
};

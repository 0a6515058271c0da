#include "app/program/PluggedWindows.h"

#include <QScrollBar>
#include <memory>

#include "app/componentpages/CGraphPropertyContainer.h"
#include "app/editcmds/textedit/CGraphCharTable.h"
#include "app/filemanager/import/CTTFCharSetDlg.h"
#include "app/matrixui/CGraphMatrixInsertModeDlg.h"
#include "app/matrixui/CGraphMatrixPP.h"
#include "app/program/EditorToolWindows.h"
#include "app/program/Seams.h"

namespace qx::program {

namespace {

// The import sheet's character table: the editor's table with the sheet's grid, and a page
// bar beside it when the font fills more than one page.
class CImportCharTable final : public CTTFCharSetDlg::ICharTable {
public:
    explicit CImportCharTable(QWidget* parent)
        : m_pWindow(new QWidget(parent)), m_pTable(new CGraphCharTable(m_pWindow)), m_pPages(new QScrollBar(Qt::Vertical, m_pWindow))
    {
        m_pPages->setObjectName(QStringLiteral("ImportCharTablePages"));
        m_pPages->setPageStep(1);
        m_pPages->hide();
        QObject::connect(m_pPages, &QScrollBar::valueChanged, m_pTable, [table = m_pTable](int page) { table->GoToPage(page); });
        Place();
    }

    QWidget* GetWindow() override { return m_pWindow; }
    void SetUp(bool readOnly, bool showCaret, int columns, int rows, int cellHeight, int cellWidth) override
    {
        // The table takes no input and has no caret: only the grid is the sheet's own.
        (void)readOnly;
        (void)showCaret;
        m_pTable->SetGrid(columns, rows, cellWidth, cellHeight);
        Place();
    }
    void SetFont(CCFont* font) override { m_pTable->SetFont(font); }
    void Refresh() override
    {
        m_pTable->Reset();
        const int pages = m_pTable->GetPageCount();
        const QSignalBlocker block(m_pPages);
        m_pPages->setRange(1, std::max(1, pages));
        m_pPages->setValue(m_pTable->GetPage() > 0 ? m_pTable->GetPage() : 1);
        m_pPages->setVisible(pages > 1);
    }

private:
    void Place()
    {
        m_pTable->SetPosition(0, 0);
        m_pPages->setGeometry(m_pTable->width() + 4, 0, m_pPages->sizeHint().width(), m_pTable->height());
    }

    QWidget* m_pWindow;
    CGraphCharTable* m_pTable;
    QScrollBar* m_pPages;
};

}  // namespace

void InstallMatrixBarPage()
{
    CGraphPropertyContainer::SetPageFactory(CGraphPropertyContainer::kMatrix,
                                            [] { return std::make_unique<CGraphMatrixPP>(); });
}

void InstallImportCharTable()
{
    CTTFCharSetDlg::SetCharTableFactory(
        [](QWidget* parent) -> std::unique_ptr<CTTFCharSetDlg::ICharTable> { return std::make_unique<CImportCharTable>(parent); });
}

void InstallEditorToolWindows(SeamBook& seams)
{
    // The matrix bar: the one page of the property bar from a layer above it.
    seams.Fill("CGraphPropertyContainer::SetPageFactory", [] { InstallMatrixBarPage(); });
    seams.Fill("IMatrixInsertModeChooser", [] { qx::matrixui::RegisterMatrixWindows(); });
}

void InstallEditorToolWindows()
{
    SeamBook seams;
    InstallEditorToolWindows(seams);
}

}  // namespace qx::program

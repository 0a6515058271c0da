/*
 * Couples a character table with a vertical page bar: moving the bar turns the table's page, and
 * Refresh sets the bar from the table's page count. SetFont leaves the bar alone, so Refresh has
 * to follow it.
 */
#include "app/filemanager/import/ImportCharTable.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "app/editcmds/textedit/CGraphCharTable.h"

CImportCharTable::CImportCharTable(QWidget* parent)
    : m_pWindow(new QWidget(parent)), m_pTable(new CGraphCharTable(m_pWindow)), m_pPages(new QScrollBar(Qt::Vertical, m_pWindow))
{
    m_pPages->setObjectName(QStringLiteral("ImportCharTablePages"));
    m_pPages->setPageStep(1);
    m_pPages->hide();
    QObject::connect(m_pPages, &QScrollBar::valueChanged, m_pTable, [table = m_pTable](int page) { table->GoToPage(page); });
    Place();
}

void CImportCharTable::SetGrid(int columns, int rows, int cellWidth, int cellHeight)
{
    m_pTable->SetGrid(columns, rows, cellWidth, cellHeight);
    Place();
}

void CImportCharTable::SetFont(CCFont* font)
{
    m_pTable->SetFont(font);
}

void CImportCharTable::Refresh()
{
    m_pTable->Reset();
    const int pages = m_pTable->GetPageCount();
    // Without the blocker, setting range and value would send page changes back to the table.
    const QSignalBlocker block(m_pPages);
    m_pPages->setRange(1, std::max(1, pages));
    // Pages count from 1; an empty table still gets the range 1 to 1.
    m_pPages->setValue(m_pTable->GetPage() > 0 ? m_pTable->GetPage() : 1);
    m_pPages->setVisible(pages > 1);
}

void CImportCharTable::Place()
{
    m_pTable->SetPosition(0, 0);
    m_pPages->setGeometry(m_pTable->width() + 4, 0, m_pPages->sizeHint().width(), m_pTable->height());
}

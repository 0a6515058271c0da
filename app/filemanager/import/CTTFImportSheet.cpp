/*
 * Puts the font page and the character page into one tabbed window with shared OK and Cancel
 * buttons. The constructor lays everything out in pixels computed from dialog units, and a key
 * filter on both pages turns Enter and Escape into the sheet's commands 1 and 2. The font page
 * reports through a callback whether OK may be used.
 */
#include "app/filemanager/import/CTTFImportSheet.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>

#include "app/filemanager/panel/TreeTexts.h"
#include "app/ui/controls/ControlText.h"

namespace {

// Enter and Escape in a page are the sheet's, as its OK and Cancel.
class PageKeys : public QObject {
public:
    // The sheet is also the QObject parent, so the filter is deleted with it and its reference
    // cannot outlive the sheet.
    explicit PageKeys(CTTFImportSheet& sheet) : QObject(&sheet), m_sheet(sheet) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // The Enter key of the numeric pad carries KeypadModifier, so that one is let through;
        // combinations with Shift, Ctrl or Alt stay with the page.
        if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
            return false;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_sheet.DispatchCommand(1);
            // Returning true stops the event here; otherwise the page, a dialog itself, would also
            // react to the key and could close on its own.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            m_sheet.DispatchCommand(2);
            return true;
        }
        return false;
    }

private:
    CTTFImportSheet& m_sheet;
};

void EmbedPage(CUnicodeDialog& page, QObject* keys)
{
    // A dialog is a top-level window by default; the plain widget flag lets it sit inside the tab.
    page.setWindowFlags(Qt::Widget);
    page.installEventFilter(keys);
}

}  // namespace

CTTFImportSheet::CTTFImportSheet(CDatabaseClient& database, QWidget* parent) : CUnicodeDialog(parent, true)
{
    m_pTabs = new QTabWidget(this);
    m_pTabs->setObjectName(QStringLiteral("tabs"));
    m_pFontPage = new CTTFImportDlg(database);
    // The character page keeps a reference to the font page, which therefore has to be created
    // first.
    m_pCharSetPage = new CTTFCharSetDlg(*m_pFontPage);
    auto* keys = new PageKeys(*this);
    EmbedPage(*m_pFontPage, keys);
    EmbedPage(*m_pCharSetPage, keys);
    m_pTabs->addTab(m_pFontPage, QString::fromStdU16String(qx::appui::LoadTextW(CTTFImportDlg::kTemplateId)));
    m_pTabs->addTab(m_pCharSetPage, QString::fromStdU16String(qx::appui::LoadTextW(CTTFCharSetDlg::kTemplateId)));
    // 260 × 200 units of a page, the tab bar, and a row of buttons below.
    const QRect page = Dlu(0, 0, 260, 200);
    const int tabBar = m_pTabs->tabBar()->sizeHint().height() + 6;
    m_pTabs->setGeometry(DluX(4), DluY(4), page.width() + 4, page.height() + tabBar);
    const int buttonsTop = m_pTabs->geometry().bottom() + DluY(6);
    auto* ok = new QPushButton;
    Place(ok, 1, 0, 0, 50, 14);
    auto* cancel = new QPushButton;
    Place(cancel, 2, 0, 0, 50, 14);
    // QRect::right() is the last pixel inside, hence the + 1 below. With right at 499 and a button
    // 100 wide, Cancel starts at 400 and covers 400 to 499; OK is then placed to its left.
    const int right = m_pTabs->geometry().right();
    cancel->move(right - cancel->width() + 1, buttonsTop);
    ok->move(cancel->x() - DluX(4) - ok->width(), buttonsTop);
    ok->setDefault(true);
    resize(right + DluX(4) + 1, buttonsTop + ok->height() + DluY(6));
    m_pFontPage->onEnableOk = [ok](bool enable) { ok->setEnabled(enable); };
}

CTTFImportSheet::~CTTFImportSheet() = default;

bool CTTFImportSheet::OnInitDialog()
{
    CUnicodeDialog::OnInitDialog();
    SetUnicodeTitleUtf8(kTitle);
    SetDlgItemText(1, qx::appui::LoadText(1));
    SetDlgItemText(2, qx::appui::LoadText(2));
    return true;
}

void CTTFImportSheet::SetActivePage(int index)
{
    // Showing the character page this way also triggers its showEvent, and with it the delayed
    // refresh of the table.
    m_pTabs->setCurrentIndex(index);
}

/*
 * Takes a search pattern, walks the owner's tree for items that match it and lists them in a
 * sortable table. OnInitDialog puts in the host's texts and the stored history, StartSearch
 * refills the list, and a left double-click stores the found name and its parent's name in members
 * before the dialog ends with 1. m_bResults tells real hits from the single row that reports no
 * match, which cannot be opened.
 */
#include "controls/treectrl/CSearchDialog.h"

#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "controls/treectrl/CArbolixApp.h"
#include "controls/treectrl/CTreeDialog.h"
#include "controls/treectrl/TreeTexts.h"
#include "platform/sys/ProfileStore.h"
#include "uikit/QtText.h"
#include "uikit/WaitCursor.h"

namespace {

const QColor kBackground(0xEA, 0xEA, 0xEA);

// The template's text, until the host's replaces it.
void SetText(QWidget* control, const QString& text)
{
    if (text.isEmpty())
        return;
    // A null control fails both casts, so an id that finds no control changes nothing.
    if (auto* label = dynamic_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* button = dynamic_cast<QPushButton*>(control))
        button->setText(text);
}

// The history is stored under the keys "0" to kHistorySize - 1, the newest text under "0".
std::string HistoryKey(int index)
{
    return std::to_string(index);
}

}  // namespace

CSearchDialog::CSearchDialog(CTreeDialog& owner) : IdDialog(&owner), m_owner(owner)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("Suchen"));
    resize(DluX(280), DluY(214));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kBackground);
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    auto* group = new QGroupBox(this);
    group->setGeometry(Dlu(7, 5, 266, 38));
    auto* label = new QLabel(QStringLiteral("Suchen nach:"));
    Place(label, kSearchLabel, 14, 21, 58, 8);
    m_pSearch = new QComboBox;
    m_pSearch->setEditable(true);
    m_pSearch->setInsertPolicy(QComboBox::NoInsert);
    // No completion: the text stays as typed (Qt would take a list entry differing in
    // case for it when the box loses the focus).
    m_pSearch->setCompleter(nullptr);
    Place(m_pSearch, kSearchText, 74, 18, 124, 14);
    Place(new QPushButton(QStringLiteral("Suche starten")), kStartButton, 204, 18, 62, 14);
    m_pResults = new QTableWidget;
    Place(m_pResults, kResultList, 7, 49, 266, 141);
    Place(new QPushButton(QStringLiteral("Abbrechen")), kCancelButton, 206, 195, 67, 14);
    SetDefId(kStartButton);

    m_pResults->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pResults->verticalHeader()->hide();
    m_pResults->horizontalHeader()->setSectionsClickable(true);
    m_pResults->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pResults->horizontalHeader()->setHighlightSections(false);
    m_pResults->setWordWrap(false);
    // Mouse events of a table arrive at its viewport, so the filter has to sit there for
    // eventFilter to see the double-click.
    m_pResults->viewport()->installEventFilter(this);
    connect(m_pResults->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortResults(column); });
}

CSearchDialog::~CSearchDialog() = default;

bool CSearchDialog::OnInitDialog()
{
    const TreeSearchTexts& texts = m_owner.GetSearchStrings();
    if (!texts.title.isEmpty())
        setWindowTitle(texts.title);
    SetText(GetDlgItem(kSearchLabel), texts.searchFor);
    SetText(GetDlgItem(kStartButton), texts.start);
    SetText(GetDlgItem(kCancelButton), texts.cancel);
    FillHistory(CArbolixApp::Instance().GetProfile());

    m_pResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pResults->setShowGrid(true);
    m_pResults->setColumnCount(4);
    m_pResults->setHorizontalHeaderLabels({texts.item, texts.header, texts.size, texts.date});
    static constexpr int kWidths[] = {150, 100, 40, 90};
    for (int column = 0; column < 4; ++column)
        m_pResults->setColumnWidth(column, kWidths[column]);
    m_pSearch->setFocus();
    return false;
}

bool CSearchDialog::OnCommand(int id)
{
    if (id == kStartButton) {
        StartSearch();
        return true;
    }
    if (id == kCancelButton) {
        // Ends with 2, where an opened result ends with 1, so the two outcomes can be told apart.
        EndDialog(2);
        return true;
    }
    return false;
}

void CSearchDialog::FillHistory(qx::platform::ProfileStore& profile)
{
    m_pSearch->clear();
    for (int i = 0; i < kHistorySize; ++i) {
        // A value that is not UTF-8 counts as missing.
        const QString value = qx::ui::ToQString(profile.GetProfileString(kHistorySection, HistoryKey(i)));
        // Gaps are skipped, so box indexes need not equal key numbers: with only keys 0 and 2 set,
        // the entries stand at 0 and 1.
        if (!value.isEmpty())
            m_pSearch->addItem(value);
    }
}

void CSearchDialog::UpdateHistory(const QString& text)
{
    // A known text is left where it stands and does not move to the front.
    if (m_pSearch->findText(text, Qt::MatchFixedString) >= 0)
        return;  // known already, in whatever case
    qx::platform::ProfileStore& profile = CArbolixApp::Instance().GetProfile();
    profile.WriteProfileString(kHistorySection, HistoryKey(0), qx::ui::ToUtf8(text));
    // Moves the old entries down one key. With a and b in the box and c as the new text, the
    // profile gets 0 = c, 1 = a, 2 = b. The entries are read from the box, not the profile, so key
    // 0 could be overwritten first. At most kHistorySize - 1 entries move, and a full history
    // loses its last one.
    for (int i = 0; i < kHistorySize - 1 && i < m_pSearch->count(); ++i) {
        const QString entry = m_pSearch->itemText(i);
        if (entry.isEmpty())
            break;
        profile.WriteProfileString(kHistorySection, HistoryKey(i + 1), qx::ui::ToUtf8(entry));
    }
    FillHistory(profile);
    // Refilling the box also changed its edit field, so the text just stored is put back.
    m_pSearch->setEditText(qx::ui::ToQString(profile.GetProfileString(kHistorySection, HistoryKey(0))));
}

void CSearchDialog::StartSearch()
{
    qx::ui::WaitCursor wait;
    // Taken before UpdateHistory, which refills the box.
    m_strSearch = m_pSearch->currentText();
    // Old hits and the flag are cleared before the test for an empty text, so an empty search
    // leaves an empty list with nothing to open.
    m_pResults->setRowCount(0);
    m_bResults = false;
    if (m_strSearch.isEmpty())
        return;
    UpdateHistory(m_strSearch);
    Walk(m_owner.GetTree().invisibleRootItem());
    if (!m_bResults) {
        m_pResults->setRowCount(1);
        m_pResults->setItem(0, 0, new QTableWidgetItem(m_owner.GetSearchStrings().unsuccessful));
    }
}

void CSearchDialog::AddResult(const QString& name, const QString& category, const QString& size, const QString& date)
{
    const int row = m_pResults->rowCount();
    m_pResults->setRowCount(row + 1);
    const QString texts[] = {name, category, size, date};
    // The table owns the items it is given and deletes them when its rows go.
    for (int column = 0; column < 4; ++column)
        m_pResults->setItem(row, column, new QTableWidgetItem(texts[column]));
}

void CSearchDialog::Walk(const QTreeWidgetItem* parent)
{
    const QString parentName = arbolix::SearchName(parent->text(0));
    // Only children of the item whose name equals the host's font text get a size; other hits
    // leave that column empty.
    const bool sized = parentName == m_owner.GetSearchStrings().font;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* child = parent->child(i);
        const QString text = child->text(0);
        QString size;
        const qsizetype open = text.indexOf(u'(');
        if (sized && open >= 0) {
            // For "Arial (12)" the part after the first parenthesis is "12)"; without parentheses
            // and outer blanks "12" remains.
            size = text.mid(open + 1);
            size.remove(u'(');
            size.remove(u')');
            size = size.trimmed();
        }
        const QString name = arbolix::SearchName(text);
        // Children of a parent with an empty name are not listed, but the walk still goes into
        // them.
        if (!parentName.isEmpty() && arbolix::MatchesPattern(name, m_strSearch)) {
            AddResult(name, parentName, size, child->text(1));
            m_bResults = true;
        }
        // Comes after the item's own test, so hits are listed in tree order, a parent before its
        // descendants.
        Walk(child);
    }
}

void CSearchDialog::SortResults(int column)
{
    const int rows = m_pResults->rowCount();
    // The size column does not sort. Fewer than two rows need no sorting, which also covers the
    // row that reports no match.
    if ((column != 0 && column != 1 && column != 3) || rows < 2)
        return;
    auto text = [&](int row) {
        const QTableWidgetItem* item = m_pResults->item(row, column);
        return item ? item->text() : QString();
    };
    // The direction comes from the present order, not from a stored state: a list running from a
    // to c turns descending, and the next click turns it back. Equal ends count as ascending.
    const bool ascending = QString::compare(text(0), text(rows - 1), Qt::CaseInsensitive) >= 0;
    // Each row goes before the first placed row it precedes: equal texts keep their order.
    std::vector<int> order;
    // Collects old row numbers in their new order. Ascending with the texts b, a, b: row 0 gives
    // {0}, row 1 goes before it, {1, 0}, and row 2 precedes neither and goes last, {1, 0, 2}.
    for (int row = 0; row < rows; ++row) {
        const QString key = text(row);
        auto at = order.begin();
        for (; at != order.end(); ++at) {
            const int result = QString::compare(key, text(*at), Qt::CaseInsensitive);
            if (ascending ? result < 0 : result > 0)
                break;
        }
        order.insert(at, row);
    }
    // All items are taken out before any is put back, because setItem deletes the item a cell
    // still holds. takeItem passes ownership to this code and setItem returns it to the table.
    std::vector<std::vector<QTableWidgetItem*>> taken(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < m_pResults->columnCount(); ++c)
            taken[static_cast<std::size_t>(row)].push_back(m_pResults->takeItem(row, c));
    // order[row] is the old row that now belongs at row.
    for (int row = 0; row < rows; ++row)
        for (int c = 0; c < m_pResults->columnCount(); ++c)
            m_pResults->setItem(row, c, taken[static_cast<std::size_t>(order[static_cast<std::size_t>(row)])][static_cast<std::size_t>(c)]);
}

void CSearchDialog::OpenResultAt(const QPoint& viewportPos)
{
    if (!m_bResults)
        return;  // the row that says nothing was found
    m_strFoundName.clear();
    m_strFoundCategory.clear();
    // Gives -1 below the last row; the dialog then still ends with 1, with both names empty.
    const int row = m_pResults->rowAt(viewportPos.y());
    if (row >= 0) {
        const QTableWidgetItem* name = m_pResults->item(row, 0);
        const QTableWidgetItem* category = m_pResults->item(row, 1);
        m_strFoundName = name ? name->text() : QString();
        m_strFoundCategory = category ? category->text() : QString();
    }
    // The release of this double-click may reach the tree below; that is no click.
    const QPoint cursor = m_pResults->mapFromGlobal(QCursor::pos());
    m_owner.SetIgnoreNextClick(m_pResults->rect().contains(cursor));
    EndDialog(1);
}

bool CSearchDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pResults->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            OpenResultAt(mouse->position().toPoint());
            // Consumes the double-click, so the table does not handle it after the dialog has been
            // ended.
            return true;
        }
    }
    return IdDialog::eventFilter(watched, event);
}

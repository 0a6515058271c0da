/*
 * Keeps one heap-allocated UTF-8 string per row beside Qt's own list and paints the rows from
 * those strings, not from the Qt text. The row number is the index into m_texts, so adding and
 * emptying must change both sides together.
 */
#include "app/ui/controls/CUniListBox.h"

#include <QFontMetrics>
#include <optional>

#include "app/ui/controls/OwnerDrawItems.h"
#include "core/persist/Utf.h"
#include "uikit/QtText.h"

CUniListBox::CUniListBox(QWidget* parent) : QListWidget(parent)
{
    setUniformItemSizes(true);
    setItemDelegate(new qx::appui::OwnerDrawDelegate(
        this, [this](qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) { DrawItem(dc, item); },
        [this](int item) { return MeasureItem(item); }));
}

CUniListBox::~CUniListBox()
{
    m_texts.DeleteAll<std::string>();
}

int CUniListBox::AddText(std::string_view utf8)
{
    auto* copy = new std::string(utf8);
    // The copy belongs to m_texts only once Add succeeds; otherwise it is freed here and no row
    // appears.
    if (!m_texts.Add(copy)) {
        delete copy;
        return -1;
    }
    // Text that cannot be converted still gets a row, with an empty Qt text, to keep the row
    // numbers matching.
    const std::optional<std::u16string> shown = Utf8ToWide(utf8);
    addItem(shown ? qx::ui::ToQString(*shown) : QString());
    return count() - 1;
}

int CUniListBox::GetItemText(std::string& utf8, int index) const
{
    if (index < 0 || index >= count())
        index = currentRow();
    if (index < 0 || index >= m_texts.Count())
        return -1;
    utf8 = *m_texts.GetPtrAt<std::string>(index);
    return 0;
}

void CUniListBox::ResetContent()
{
    // Runs before the strings are freed, so an override can still read the text of its item.
    for (int i = 0; i < count(); ++i)
        DeleteItem(i);
    m_texts.DeleteAll<std::string>();
    clear();
}

void CUniListBox::DeleteItem(int) {}

int CUniListBox::MeasureItem(int) const
{
    return 2 * QFontMetrics(font()).height();
}

void CUniListBox::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    const std::string text =
        item.itemID >= 0 && item.itemID < m_texts.Count() ? *m_texts.GetPtrAt<std::string>(item.itemID) : std::string();
    qx::appui::DrawTextItem(dc, item, text, 0, this);
}

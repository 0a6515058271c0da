/*
 * A drop-down list that keeps each item's UTF-8 text itself, beside the wide text shown by
 * QComboBox. The own texts in m_pTexts and the combo's items must stay in the same order, so
 * insertions go through InsertOwned, which updates both and moves the caller's item pointers
 * along. AddText finds the sorted place, by binary search while m_bOrdered holds and by a walk
 * from the front otherwise. Images are looked up by text, not by index, when an item is drawn.
 */
#include "app/ui/controls/CUniComboBox.h"

#include <QFontMetrics>
#include <cstring>
#include <optional>

#include "app/ui/controls/ComboDropHeight.h"
#include "app/ui/controls/CImageList.h"
#include "app/ui/controls/CUnicodeCombobox.h"
#include "app/ui/controls/OwnerDrawItems.h"
#include "core/persist/STLMaps.h"
#include "core/persist/STLpIntVector.h"
#include "core/persist/Utf.h"
#include "uikit/DeviceContext.h"
#include "uikit/QtText.h"

namespace {

constexpr int kImageRoom = 15;

}  // namespace

CUniComboBox::CUniComboBox(QWidget* parent) : QComboBox(parent)
{
    qx::appui::UseDropDownList(*this);
    // The list's rows and, through paintEvent, the closed field are drawn by the same DrawItem.
    setItemDelegate(new qx::appui::OwnerDrawDelegate(
        this, [this](qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) { DrawItem(dc, item); },
        [this](int item) { return MeasureItem(item); }));
}

CUniComboBox::~CUniComboBox()
{
    // The list holds the strings as plain integers, so the type has to be named for them to be
    // deleted.
    if (m_pTexts)
        m_pTexts->DeleteAll<std::string>();
}

const std::string* CUniComboBox::TextAt(int index) const
{
    if (!m_pTexts || index < 0 || index >= m_pTexts->Count())
        return nullptr;
    return m_pTexts->GetPtrAt<std::string>(index);
}

void CUniComboBox::RememberImage(std::string_view utf8, int data)
{
    // -1 means no image. Without the map that SetImageList creates the number is dropped, so the
    // image list has to be set before the texts are added. Equal texts share one entry.
    if (data != -1 && m_pImageIndex)
        (*m_pImageIndex)[std::string(utf8)] = data;
}

int CUniComboBox::InsertOwned(std::string* copy, int index)
{
    if (!m_pTexts)
        m_pTexts = std::make_unique<STLpIntVector>();
    const int count = m_pTexts->Count();
    // An index outside the list means the end.
    index = index < 0 || index > count ? count : index;
    // The own list in its new order; a list that cannot grow refuses the item, so that the
    // list and the texts stay in step.
    if (!m_pTexts->Add(copy)) {
        delete copy;
        return -1;
    }
    if (index < count) {
        // Room at the index in the one block: the items after it move up.
        intptr_t* items = m_pTexts->GetAt(0);
        // Add has put the new pointer at the end. With 3 items and index 1, the items at 1 and 2
        // move to 2 and 3, over that pointer, which is then written at 1.
        std::memmove(items + index + 1, items + index, std::size_t(count - index) * sizeof(intptr_t));
        items[index] = reinterpret_cast<intptr_t>(copy);
        // The caller's pointers move with their items.
        if (m_pItemPtr && m_pItemPtr->Count() > 0) {
            // Filled as a new map, because raising keys in place could overwrite an entry not yet
            // moved.
            auto moved = std::make_unique<STLMapIntpInt>();
            for (const auto& [key, value] : *m_pItemPtr)
                (*moved)[key >= index ? key + 1 : key] = value;
            m_pItemPtr = std::move(moved);
        }
    }
    const std::optional<std::u16string> shown = Utf8ToWide(*copy);
    // The own text is in place first: insertItem emits signals, and code they reach may already
    // ask for this item. A text that cannot be converted shows as an empty item but keeps its
    // bytes.
    insertItem(index, shown ? qx::ui::ToQString(*shown) : QString());
    return index;
}

bool CUniComboBox::HasEqualText(std::string_view utf8) const
{
    // The exact bytes come first, which also finds texts that cannot be converted; after that case
    // is ignored.
    if (FindText(utf8) >= 0)
        return true;
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    if (!text)
        return false;
    const QString wanted = qx::ui::ToQString(*text);
    for (int i = 0; i < count(); ++i)
        if (qx::appui::CompareNoCase(itemText(i), wanted) == 0)
            return true;
    return false;
}

int CUniComboBox::AddText(std::string_view utf8, int data, bool unique)
{
    RememberImage(utf8, data);
    if (!m_bSorted) {
        if (unique && HasEqualText(utf8))
            return -1;
        return InsertUnordered(new std::string(utf8), count());
    }
    const std::optional<std::u16string> text = Utf8ToWide(utf8);
    if (!text)
        return -1;
    const QString wanted = qx::ui::ToQString(*text);
    if (m_bOrdered) {
        // Every item came in this way: the walk below ends where a binary search does.
        int low = 0, high = count();
        // Finds the place after the last item not greater than the text. For "c" in "a", "C", "e":
        // middle 1 moves low to 2, middle 2 moves high to 2, and the equal "C" lies at low - 1,
        // where the duplicate check looks.
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (qx::appui::CompareNoCase(itemText(middle), wanted) <= 0)
                low = middle + 1;
            else
                high = middle;
        }
        if (unique && low > 0 && qx::appui::CompareNoCase(itemText(low - 1), wanted) == 0)
            return -1;
        return InsertOwned(new std::string(utf8), low);
    }
    int index = 0;
    for (; index < count(); ++index) {
        const std::string* own = TextAt(index);
        // An item whose text cannot be shown stops the walk.
        if (!own || !Utf8ToWide(*own))
            break;
        const int order = qx::appui::CompareNoCase(itemText(index), wanted);
        if (order > 0)
            break;
        if (order == 0 && unique)
            return -1;
    }
    return InsertOwned(new std::string(utf8), index);
}

// Goes to the given index whatever the sorting, and does not look for duplicates.
int CUniComboBox::InsertText(std::string_view utf8, int index, int data)
{
    RememberImage(utf8, data);
    return InsertUnordered(new std::string(utf8), index);
}

int CUniComboBox::InsertUnordered(std::string* copy, int index)
{
    // Asked before the insertion, because InsertOwned deletes the copy when it refuses it.
    const bool valid = Utf8ToWide(*copy).has_value();
    const int inserted = InsertOwned(copy, index);
    // A single convertible item is in order by itself; otherwise the order is no longer certain
    // and AddText has to walk.
    if (inserted >= 0 && (count() > 1 || !valid))
        m_bOrdered = false;
    return inserted;
}

// An index outside the list means the current item. An empty list gives 0 and leaves the text
// alone; -1 means there is no own text.
int CUniComboBox::GetItemText(std::string& utf8, int index) const
{
    if (count() == 0)
        return 0;
    if (index < 0 || index >= count())
        index = currentIndex();
    const std::string* own = TextAt(index);
    if (!own)
        return -1;
    utf8 = *own;
    return 0;
}

std::unique_ptr<char[]> CUniComboBox::GetItemTextDup(int index) const
{
    std::string text;
    // The empty list is tested here because GetItemText reports success for it.
    if (count() == 0 || GetItemText(text, index) != 0)
        return nullptr;
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

int CUniComboBox::FindText(std::string_view utf8) const
{
    for (int i = 0; i < count(); ++i)
        if (const std::string* own = TextAt(i); own && *own == utf8)
            return i;
    return -1;
}

void CUniComboBox::SelectText(std::string_view utf8)
{
    if (count() == 0)
        return;
    const int found = FindText(utf8);
    // An unknown text selects the first item.
    setCurrentIndex(found >= 0 ? found : 0);
}

void CUniComboBox::SetImageList(CImageList* imageList)
{
    // Only the pointer is kept and drawing uses it later, so the image list must outlive its use
    // here.
    m_pImageList = imageList;
    if (!m_pImageIndex)
        m_pImageIndex = std::make_unique<STLMappCharpInt>();
}

void CUniComboBox::SetItemPtr(int index, void* pointer)
{
    if (!m_pItemPtr)
        m_pItemPtr = std::make_unique<STLMapIntpInt>();
    (*m_pItemPtr)[index] = reinterpret_cast<intptr_t>(pointer);
}

void* CUniComboBox::GetItemPtr(int index) const
{
    if (index == -1)
        index = currentIndex();
    if (!m_pItemPtr)
        return nullptr;
    return reinterpret_cast<void*>(m_pItemPtr->Lookup(intptr_t(index)));
}

int CUniComboBox::GetImageIndex(std::string_view utf8) const
{
    intptr_t index = -1;
    if (!m_pImageIndex || !m_pImageIndex->Lookup(std::string(utf8), index))
        return -1;
    return int(index);
}

void CUniComboBox::ResetContent()
{
    // Called while the texts and item pointers still exist, so that they can still be read.
    for (int i = 0; i < count(); ++i)
        DeleteItem(i);
    if (m_pTexts)
        m_pTexts->DeleteAll<std::string>();
    m_pImageIndex.reset();
    m_pItemPtr.reset();
    clear();
    // An empty list counts as in order, so sorted adding can use the binary search again.
    m_bOrdered = true;
}

void CUniComboBox::DeleteItem(int) {}

int CUniComboBox::MeasureItem(int) const
{
    return 2 * QFontMetrics(font()).height();
}

void CUniComboBox::paintEvent(QPaintEvent*)
{
    qx::appui::PaintOwnerDrawnCombo(
        *this, [this](qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item) { DrawItem(dc, item); });
}

void CUniComboBox::DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item)
{
    // A negative item number stands for the current item.
    const int index = item.itemID >= 0 ? item.itemID : currentIndex();
    const std::string* own = TextAt(index);
    const std::string text = own ? *own : std::string();
    if (!m_pImageList) {
        qx::appui::DrawTextItem(dc, item, text, 0, this);
        return;
    }
    if (!m_pImageIndex)
        m_pImageIndex = std::make_unique<STLMappCharpInt>();
    // A text without an entry gets image 0.
    const int image = int((*m_pImageIndex)[text]);
    qx::appui::DrawTextItem(dc, item, text, kImageRoom, this, [&] {
        if (image != -1)
            m_pImageList->Draw(dc, image, qx::ui::Point{item.rcItem.left, item.rcItem.top});
    });
}

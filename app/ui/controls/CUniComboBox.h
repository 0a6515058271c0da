#pragma once
#include <QComboBox>
#include <memory>
#include <string>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"

class CImageList;
class STLMapIntpInt;
class STLMappCharpInt;
class STLpIntVector;

// A combo box that keeps its items' UTF-8 texts itself and draws them in UTF-16, with an
// image per text when it has an image list, a pointer of the caller's per item, and
// optionally sorted insertion (case-insensitive UTF-16 order). Items go through this
// class's operations, so its texts and the list stay in step.
class CUniComboBox : public QComboBox {
public:
    explicit CUniComboBox(QWidget* parent = nullptr);
    ~CUniComboBox() override;
    CUniComboBox(const CUniComboBox&) = delete;
    CUniComboBox& operator=(const CUniComboBox&) = delete;

    // Adds an item; with an image list, data (not -1) is the text's image index. Sorted, the
    // text goes before the first item that sorts after it; an equal item refuses it when
    // unique is set (also unsorted), else it goes after. The new index, or -1: refused, or
    // in a sorted box a text that is not valid UTF-8.
    int AddText(std::string_view utf8, int data = -1, bool unique = false);
    // At the index (at or past the end, or negative: appended); the index.
    int InsertText(std::string_view utf8, int index, int data = -1);
    // The item's text; an index below 0 or past the end means the selection. 0; without a
    // selection -1, without items 0, the output untouched in both cases.
    int GetItemText(std::string& utf8, int index) const;
    // A copy of the text under the same rule; null when there is none.
    std::unique_ptr<char[]> GetItemTextDup(int index) const;
    // The first item whose text is byte for byte equal; -1 when none.
    int FindText(std::string_view utf8) const;
    // Selects the item with that text, else item 0; nothing without items.
    void SelectText(std::string_view utf8);
    void SetSorted(bool sorted) { m_bSorted = sorted; }
    bool IsSorted() const { return m_bSorted; }
    // Images drawn before the texts (15 pixels of room); the list stays the caller's.
    void SetImageList(CImageList* imageList);
    // The caller's pointer for an item; it moves with the item on insertions before it.
    void SetItemPtr(int index, void* pointer);
    // -1: the selection's; null when none was stored.
    void* GetItemPtr(int index) const;
    // Frees every text and both maps, then empties the list.
    void ResetContent();
    // The image index stored for a text; -1 without one.
    int GetImageIndex(std::string_view utf8) const;

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    virtual int MeasureItem(int item) const;
    // Called for an item going; the texts are freed elsewhere.
    virtual void DeleteItem(int item);
    void paintEvent(QPaintEvent* event) override;

private:
    // Inserts the owned copy at index: list, own texts, item pointers.
    int InsertOwned(std::string* copy, int index);
    // Inserted out of the sorted order.
    int InsertUnordered(std::string* copy, int index);
    const std::string* TextAt(int index) const;
    // An item equal byte for byte, or in any case in UTF-16.
    bool HasEqualText(std::string_view utf8) const;
    void RememberImage(std::string_view utf8, int data);

    std::unique_ptr<STLMappCharpInt> m_pImageIndex;
    std::unique_ptr<STLpIntVector> m_pTexts;  // owned std::string* per item, in list order
    std::unique_ptr<STLMapIntpInt> m_pItemPtr;
    bool m_bSorted = false;
    CImageList* m_pImageList = nullptr;
    // Every item came through the sorted AddText with a valid text: the list is in order.
    bool m_bOrdered = true;
};

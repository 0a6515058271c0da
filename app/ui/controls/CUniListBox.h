#pragma once
#include <QListWidget>
#include <string>
#include <string_view>

#include "app/ui/controls/OwnerDraw.h"
#include "core/persist/STLpIntVector.h"

// A list box that keeps its items' UTF-8 texts itself and draws them in UTF-16. Items go
// through this class's operations, so its texts and the list stay in step.
class CUniListBox : public QListWidget {
public:
    explicit CUniListBox(QWidget* parent = nullptr);
    ~CUniListBox() override;
    CUniListBox(const CUniListBox&) = delete;
    CUniListBox& operator=(const CUniListBox&) = delete;

    // Appends an item with a copy of the text; its index, -1 when the list cannot grow.
    int AddText(std::string_view utf8);
    // The item's text; an index below 0 or past the end means the selection. 0, or -1 with
    // the output untouched when there is no such item.
    int GetItemText(std::string& utf8, int index) const;
    // Frees the texts and empties the list.
    void ResetContent();
    int GetCount() const { return count(); }

protected:
    virtual void DrawItem(qx::ui::DeviceContext& dc, const qx::appui::DrawItemInfo& item);
    virtual int MeasureItem(int item) const;
    // Called for an item going; the texts are freed elsewhere.
    virtual void DeleteItem(int item);

private:
    STLpIntVector m_texts{4};  // owned std::string* per item, in list order
};

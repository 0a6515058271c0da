#pragma once
#include <QPersistentModelIndex>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/tooltip/CGraphToolTipCtrl.h"
#include "platform/automation/AutomationTypes.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace arbolix {
class ArbolixTree;
}

// The ten texts of the search dialog, as the host sets them.
struct TreeSearchTexts {
    QString item;          // result column 0
    QString header;        // result column 1 (the category)
    QString size;          // result column 2
    QString date;          // result column 3
    QString unsuccessful;  // the one row when nothing matched
    QString font;          // the category whose items carry a size in parentheses
    QString start;         // the search button
    QString cancel;
    QString title;
    QString searchFor;     // the label before the search text
};

// What the host passes to insert one item.
struct TreeItemInsert {
    QString parent;  // category text, perhaps with a suffix in parentheses
    QString name;
    int32_t index = 0;     // orders the categories
    int32_t conIndex = 0;  // the category's image
    QString modTime;
    QString vectors;
    QString markTime;
    bool updateParentName = false;
    bool openItem = false;
    uint16_t type = 0;
};

// The tree control's child window: a two-level tree of categories and items with four
// columns (name, modification time, vectors, marking time), its images and tips, and
// the state the control's methods work on. Texts are plain UTF-16 here; the control
// decodes the host's forms. Events go to the sink as the control's event ids.
class CTreeDialog : public QWidget {
public:
    static constexpr int kTreeId = 201;
    // Item states as the old tree kept them; 0x02 and 0x20 follow the tree itself.
    static constexpr uint8_t kStateSelected = 0x02;
    static constexpr uint8_t kStateBold = 0x10;
    static constexpr uint8_t kStateExpanded = 0x20;

    using EventSink = std::function<void(qx::DispId)>;

    explicit CTreeDialog(QWidget* parent = nullptr);
    ~CTreeDialog() override;

    void SetEventSink(EventSink sink) { m_sink = std::move(sink); }
    QTreeWidget& GetTree();
    const QTreeWidget& GetTree() const;
    CGraphToolTipCtrl& GetToolTip() { return m_toolTip; }

    // Captions of columns 1 to 3 (column 0 has none).
    void SetColumnCaptions(const QString& modified, const QString& vectors, const QString& time);
    // Once, at the first drawing (and already when shown, for that frame's scroll bars):
    // columns 35, 25, 20 and 20 % of the width, none narrower than its title or the rows
    // shown; the others share what is left. Until the user sizes a column, categories added
    // and rows expanded later that do not fit are shared anew the same way.
    bool IsFirstLayoutPending() const { return m_bFirstLayout; }
    void ApplyFirstLayout(int clientWidth);

    // Rows.
    void InsertItem(const TreeItemInsert& insert);
    void DeleteAllItems();
    QString GetSelectedItemText() const;
    QString GetParentItemText() const;
    QString GetItemText(int32_t displayIndex) const;
    QString GetParentItemTextAt(int32_t displayIndex) const;
    void SetSelectedItemText(const QString& text);
    QString GetSelectedItemsArray() const;
    void SetModificationTime(const QString& parent, const QString& item, const QString& time);
    void SetItemInfo(const QString& parent, const QString& item, const QString& time, const QString& vectors,
                     const QString& markTime);
    bool SetItemState(const QString& root, const QString& child, uint8_t state, uint32_t stateMask);
    int32_t GetItemState(const QString& root, const QString& child, int32_t stateMask) const;
    uint16_t GetSubItemType(const QString& parent, const QString& item) const;

    // Opening and expanding.
    void OpenItem(const QString& name);
    // After the search: from the category with that base name (the whole tree when none).
    void OpenFound(const QString& category, const QString& name);
    void SaveExpandedItems(const QString& expandItem);
    void ExpandSavedItems();
    const std::vector<QString>& GetSavedItems() const { return m_savedItems; }

    // Sorting: by a column, the direction reversed at every call.
    void TreeSortReverse(int column);
    int GetSortColumn() const { return m_nSortColumn; }
    bool GetSortDirection() const { return m_bSortDirection; }

    void EnableTree(bool enable);
    bool IsTreeEnabled() const { return m_bEnabled; }
    bool IsSelectionActive() const { return m_bSelectionActive; }
    void SetIgnoreNextClick(bool ignore) { m_bIgnoreNextClick = ignore; }
    bool GetIgnoreNextClick() const { return m_bIgnoreNextClick; }
    void Repaint();

    void SetSearchStrings(const TreeSearchTexts& texts) { m_searchTexts = texts; }
    const TreeSearchTexts& GetSearchStrings() const { return m_searchTexts; }
    // Runs the search dialog; on OK opens what it found.
    void SearchDialog();

    // The image of an index of the image list; null for others.
    QIcon GetImage(int index) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class arbolix::ArbolixTree;

    // What the tree reports.
    void OnLeftClick(const QPoint& pos);
    void OnTreeSelectionChanged();
    void OnRightClick(QTreeWidgetItem* item);
    void OnHeaderClick(int column);
    bool OnToolTip(const QPoint& pos, const QPoint& globalPos);
    void Fire(qx::DispId id);

    QTreeWidgetItem* FindCategory(const QString& baseName) const;
    QTreeWidgetItem* FindItemByNames(const QString& parent, const QString& item) const;
    QTreeWidgetItem* FindItemForState(const QString& root, const QString& child, bool byBaseName) const;
    void OpenBelow(QTreeWidgetItem* start, const QString& name);
    void SelectQuietly(const std::function<void()>& change);
    void FitColumns();
    // After rows came into sight: shared anew when a column no longer fits them.
    void FitColumnsIfShort();

    arbolix::ArbolixTree* m_pTree = nullptr;
    CGraphToolTipCtrl m_toolTip;
    EventSink m_sink;
    std::array<QString, 3> m_captions;
    TreeSearchTexts m_searchTexts;
    std::vector<QString> m_savedItems;
    bool m_bSelectionActive = false;
    int m_nSortColumn = 0;
    bool m_bSortDirection = false;
    bool m_bEnabled = false;
    QPersistentModelIndex m_tipRow;
    bool m_bFirstLayout = true;
    int m_nLayoutWidth = 0;     // the width the first layout shared
    bool m_bAutoWidths = true;  // no column sized by the user yet
    bool m_bFitting = false;    // the widths being set here, not by the user
    bool m_bIgnoreNextClick = false;
    int m_nQuiet = 0;  // selection changes of our own: no event
};

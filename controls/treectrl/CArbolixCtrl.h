#pragma once
#include <QPointer>
#include <QString>

#include "platform/automation/ConnectionPoint.h"
#include "platform/automation/Dispatch.h"

class CArbolixWidget;
class CTreeDialog;
class QWidget;

// _DArbolix. Texts of the methods without "W" come and go in the host's 8-bit form;
// BOOL arguments are longs, true when their low 16 bits are not zero.
struct IArbolix {
    enum : qx::DispId {
        GetSelectedItemText = 1,     // -> BSTR
        GetParentItemText = 2,       // -> BSTR
        GetItemText = 3,             // (long itemIndex) -> BSTR
        GetParentItemTextAt = 4,     // (long itemIndex) -> BSTR
        GetSelectedItemsArray = 5,   // -> BSTR
        DeleteAllItems = 6,
        UpdateWindow = 7,
        OpenItem = 8,                // (BSTR itemName)
        InsertItem = 9,              // (BSTR parent, BSTR item, long index, long conIndex, long image,
                                     //  BSTR modTime, BOOL updateParentName, BOOL openItem, BSTR vectors,
                                     //  BSTR markTime, UINT type)
        TreeSortReverse = 10,        // (long columnIndex)
        SetSelectedItemText = 11,    // (BSTR itemText)
        Search = 12,                 // (BSTR searchString)
        SearchDialog = 13,
        EnableTree = 14,             // (BOOL enable)
        SetModificationTime = 15,    // (BSTR parent, BSTR item, BSTR time)
        CreateTreeW = 16,            // (BSTR* modified, BSTR* vectors, BSTR* time)
        SetSearchStrings = 17,       // (ten BSTR)
        ExpandSavedItems = 18,
        SaveExpandedItems = 19,      // (BSTR expandItem)
        GetItemTextW = 20,           // (long itemIndex, BSTR* text)
        GetParentItemTextW = 21,     // (BSTR* text)
        GetParentItemTextAtW = 22,   // (long itemIndex, BSTR* text)
        GetSelectedItemTextW = 23,   // (BSTR* text)
        GetSelectedItemsArrayW = 24, // (BSTR* array)
        SetItemStateW = 25,          // (BSTR* root, BSTR* child, UINT state, UINT stateMask) -> unsigned char
        GetItemStateW = 26,          // (BSTR* root, BSTR* child, long stateMask) -> long
        GetVersion = 27,             // -> short
        SetItemInfo = 28,            // (BSTR parent, BSTR item, BSTR time, BSTR vectors, BSTR markTime)
        GetSubItemType = 29,         // (BSTR* parent, BSTR* item) -> unsigned short
        InsertItemW = 30,            // (BSTR* parent, BSTR* name, long index, long conIndex, BSTR* modTime,
                                     //  BSTR* vectors, BSTR* markTime, BOOL updateParentName, BOOL openItem,
                                     //  long type); a null BSTR* counts as an empty text
    };
};

// _DArbolixEvents, none with arguments.
struct ArbolixEvents {
    enum : qx::DispId {
        BeginDrag = 1,
        Click = qx::DISPID_CLICK,
        DblClick = qx::DISPID_DBLCLICK,
        SelectionChanged = 2,
        RClick = 3,
        Delete = 4,
    };
};

// The tree control hosts create ("Arbolix.ArbolixCtrl.1"): an automation object with
// its window. The window is made on first use (GetWidget or CreateTreeW); the host
// places it. The tree dialog inside it exists from CreateTreeW on; until then every
// method that needs it does nothing and answers "", false or 0, and the window draws
// the placeholder. The control, its window and the events live on the UI thread.
class CArbolixCtrl : public qx::Dispatch {
public:
    static constexpr int16_t kVersion = 4;

    static const qx::Guid& GetClassId();
    static const qx::Guid& GetInterfaceId();       // _DArbolix
    static const qx::Guid& GetEventInterfaceId();  // _DArbolixEvents

    CArbolixCtrl();
    ~CArbolixCtrl() override;

    qx::HRESULT Invoke(qx::DispId id, uint16_t flags, std::span<qx::Variant> args, qx::Variant* result) override;

    qx::ConnectionPoint& GetEvents() { return m_events; }

    // The control's window (made again should its host have destroyed it).
    QWidget* GetWidget();
    // Null until CreateTreeW.
    CTreeDialog* GetTreeDialog() const;

    // Makes the tree dialog (once; a later call only sets the captions).
    void CreateTree(const QString& modified, const QString& vectors, const QString& time);

protected:
    bool HasInterface(const qx::Guid& iid) const override;

private:
    qx::ConnectionPoint m_events;
    QPointer<CArbolixWidget> m_pWidget;
    QPointer<CTreeDialog> m_pTreeDialog;
};

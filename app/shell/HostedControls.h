#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/ui/dbclient/ServerDrivers.h"
#include "platform/automation/DispatchDriver.h"

class QWidget;

// The program's wrappers of the hosted controls the file manager uses: the automation
// server's database, list, database-object and laser controls and the tree control
// Arbolix. Each member is one method call by dispatch identifier with the argument kinds
// of the control's interface; texts are UTF-8 here and UTF-16 over dispatch. Without a
// control a call does nothing and reports false (0, ""); a call the control refuses throws
// qx::DispatchException, which the wrappers never catch (callers that must go on do).
// The classes share the server's names in the program's namespace.
namespace qx::shell {

// Makes a wrapper's control by ProgID; false (wrapper empty) when nothing makes it.
bool CreateHostedControl(qx::DispatchDriver& driver, std::string_view progId);

// IActiveDatabaseControl.
class CActiveDatabaseControl : public qx::dbclient::DatabaseControlDriver {
public:
    static constexpr std::string_view kProgId = "Zentrivo.ActiveDatabaseControl.1";
    static constexpr std::string_view kClassId = "{12709A9E-B21F-4A7F-B55A-D3D176818AA4}";

    bool SetConnection(const qx::DispatchPtr& connectionControl);
    bool SaveDatabase(bool blocking);
    bool ExportW(const std::string& fileName, bool blocking);
    bool GetNeededObjectsW(std::string_view category, const std::string& name, qx::dbclient::ListDriver& list);
    bool HasChanged();
    bool GetChanges(qx::dbclient::ListDriver& list);
    // in/out: the database's modification time.
    bool GetModificationTime(qx::DATE& time);
    // value emptied first; the entry's modification time text on true.
    bool GetItemModificationTimeW(std::string_view category, const std::string& name, std::string& value);
    int16_t GetVersion();
    bool ImportExW(const std::string& fileName, bool blocking, bool& filling, bool& idMatrix);
    bool GetEntriesEx(std::string_view category, bool sorting, qx::dbclient::ListDriver& list);
    // Stores the object under (category, name) with the given flags.
    bool InsertDbObjectEx(qx::dbclient::DbObjectDriver& object, std::string_view category, const std::string& name,
                          bool overwrite, bool localOnly, bool blocking);
    // The category's own place (no name): the whole category into object, blocking, and an
    // object stored in place of it (overwrite, not local only, blocking).
    bool GetCategoryW(std::string_view category, qx::dbclient::DbObjectDriver& object);
    bool InsertCategoryW(qx::dbclient::DbObjectDriver& object, std::string_view category);
};

// IActiveList.
class CActiveList : public qx::dbclient::ListDriver {
public:
    static constexpr std::string_view kClassId = "{9B414AE0-3066-4100-8AED-6BD19D31ECF5}";

    CActiveList() = default;
    explicit CActiveList(std::string_view progId) : ListDriver(progId) {}

    bool Prev();
    bool StepLast();
    // Appends an empty map and puts the cursor on it.
    bool Insert();
    // Sets a property of the map under the cursor; false for a value that is not UTF-8.
    bool SetPropertyW(std::string_view property, const std::string& value);
};

// IActiveDbObject.
class CActiveDbObject : public qx::dbclient::DbObjectDriver {
public:
    static constexpr std::string_view kClassId = "{F1880AE3-16F4-4523-B971-F143CDFAAC51}";

    CActiveDbObject() = default;
    explicit CActiveDbObject(std::string_view progId) : DbObjectDriver(progId) {}

    bool ImportW(std::string_view format, const std::string& fileName);
    // The object's own interface (GetDispatch); none without an object.
    qx::DispatchPtr FetchDispatch();
    long GetStoreSize();
    bool Store(long length, char* buffer);
};

// IActiveLaserControl.
class CActiveLaserControl : public qx::DispatchDriver {
public:
    static constexpr std::string_view kProgId = "Zentrivo.ActiveLaserControl.1";
    static constexpr std::string_view kClassId = "{5945CF45-A2A2-459B-AC0C-4F6ABB5292CB}";

    bool SetConnection(const qx::DispatchPtr& connectionControl);
    // value emptied first; the answer on true.
    bool GetPropertyW(std::string_view property, std::string& value);
    // False for a value that is not valid UTF-8, before any call.
    bool SetPropertyW(std::string_view property, const std::string& value);
};

// _DArbolix, the tree control. Its window is made with the control (Create). Its BOOL
// arguments go over as longs (1 or 0), as its interface takes them.
class CArbolix : public qx::DispatchDriver {
public:
    static constexpr std::string_view kProgId = "Arbolix.ArbolixCtrl.1";
    static constexpr std::string_view kClassId = "{FF1109C4-A815-44E4-A031-6FFEF4C01407}";

    // Makes the control and puts its window into host (filling it); false when no library
    // makes the control.
    bool Create(QWidget* host);
    QWidget* GetWindow() const;

    std::string GetSelectedItemText();
    void DeleteAllItems();
    void SetSelectedItemText(std::string_view text);
    void SearchDialog();
    void EnableTree(bool enable);
    void SetModificationTime(const std::string& parent, const std::string& item, const std::string& time);
    void CreateTreeW(const std::string& modified, const std::string& vectors, const std::string& time);
    // item, header, size, date, not found, font, start, cancel, title, search for.
    void SetSearchStrings(const std::string (&texts)[10]);
    void ExpandSavedItems();
    void SaveExpandedItems(const std::string& item);
    std::string GetItemTextW(long index);
    std::string GetParentItemTextW();
    std::string GetParentItemTextAtW(long index);
    std::string GetSelectedItemTextW();
    std::string GetSelectedItemsArrayW();
    uint8_t SetItemStateW(const std::string& root, const std::string& child, uint32_t state, uint32_t mask);
    long GetItemStateW(const std::string& root, const std::string& child, long mask);
    int16_t GetVersion();
    void SetItemInfo(const std::string& parent, const std::string& item, const std::string& time,
                     const std::string& vectors, const std::string& markTime);
    uint16_t GetSubItemType(const std::string& parent, const std::string& item);
    void InsertItemW(const std::string& parent, const std::string& name, long index, long image,
                     const std::string& modTime, const std::string& vectors, const std::string& markTime,
                     bool updateParentName, bool openItem, long type);
};

}  // namespace qx::shell

#pragma once
// A database control bound to a connection: to a fresh simulator, to a database file of
// the test's own, or to a connection that never came up (an offline copy). Its events go
// to a recording sink.
#include "core/persist/CPerDatabase.h"
#include "core/persist/TextHelpers.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/automation/RefPtr.h"
#include "server/databasecontrol/CActiveDatabaseControl.h"
#include "server/databasecontrol/CDatabaseControl.h"
#include "server/dbobject/CActiveDbObject.h"
#include "server/dbobject/CActiveList.h"
#include "tests/server/lasercontrol/ControlFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace qx::test {

class DatabaseControlFixture : public ConnectionFixture {
public:
    void SetUp() override;
    void TearDown() override;

    // Online: a simulator with the known jobs, the recorder cleared.
    void StartBound();
    // A database file filled by fill (the tick font is in it already), connected.
    void OpenFile(const std::function<void(CPerDatabase&)>& fill = {});
    // A connection that never came up, its database filled by fill.
    void BindOffline(const std::function<void(CPerDatabase&)>& fill = {});
    bool Bind(CActiveConnection* to);

    CActiveDatabaseControl& Active() { return dynamic_cast<CActiveDatabaseControl&>(*control); }
    CDatabaseControl& Control() { return Active().GetControl(); }
    CPerDatabase& Db() { return *connection->GetDatabase(); }

    // Calls through the dispatch interface; texts as UTF-8.
    bool Erase(const std::string& category, const std::string& name);
    bool Insert(const qx::DispatchPtr& object, const std::string& category, const std::string& name, bool overwrite,
                bool localOnly, bool blocking = true);
    bool GetEntry(const std::string& category, const std::string& name, const qx::DispatchPtr& object,
                  bool blocking = true);
    bool Property(const std::string& name, std::string& value);
    bool ItemTime(const std::string& category, const std::string& name, std::string& value);
    bool Export(const std::string& file, bool blocking);

    // A new ActiveDbObject; with a class name it holds a new object of that class.
    static qx::RefPtr<CActiveDbObject> NewObject(const std::string& className = {});
    static CPropertyMapList& ListOf(const qx::DispatchPtr& list);
    // "k=v k=v |" per map.
    static std::string Maps(CPropertyMapList& list);
    // The commands the host sent, keep-alive and message-list polls left out.
    std::vector<std::string> Commands();

    std::unique_ptr<CActiveConnection> offline;
    std::string folder;  // of the database file
    qx::DispatchPtr control;
    qx::DispatchDriver driver;
    qx::RefPtr<EventSink> sink;
};

}  // namespace qx::test

#pragma once
#include <string>

#include "core/persist/CXmlLibWrapper.h"

class CDatabaseClient;
class CParameterSet;
class CPerDatabase;
class CProductConf;

namespace qx {

// What the XML command processor asks of the selected database: the database client's
// operations (CDatabaseClient) and the erasure through its database control. The
// processor uses the client's unless it is given another (a test's recording double).
class IProcessorDatabase {
public:
    virtual ~IProcessorDatabase() = default;

    // The local object database of the selected side; null when none is open.
    virtual CPerDatabase* GetDatabase() = 0;
    // True when the selected database is the controller's.
    virtual bool IsOnline() = 0;
    // CDatabaseClient::StoreParameterSet / StoreProductConfig: update false makes a new
    // object (taken over by the database on 0), update true stores the existing one under
    // `name`, renaming it from `storedName`.
    virtual int StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                                  const std::string& storedName, bool update) = 0;
    virtual int StoreProductConfig(CProductConf* configuration, const std::string& name,
                                   const std::string& storedName, bool update) = 0;
    virtual bool SetParameterSetMaxUsedIndex(const std::string& name, int count) = 0;
    virtual bool SetJobParameterSet(const std::string& job, const std::string& parameterSet) = 0;
    virtual bool SetJobConfig(const std::string& job, const std::string& configuration) = 0;
    virtual bool SetJobPosition(const std::string& job, const std::string& position) = 0;
    // Erases (category, name) on the server side; true on success.
    virtual bool EraseServerEntry(const std::string& category, const std::string& name) = 0;
    // The file manager shows the change.
    virtual void RefreshFileDialog() = 0;
};

// The database client's operations.
class ClientProcessorDatabase final : public IProcessorDatabase {
public:
    explicit ClientProcessorDatabase(CDatabaseClient& client) : m_Client(client) {}

    CPerDatabase* GetDatabase() override;
    bool IsOnline() override;
    int StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                          const std::string& storedName, bool update) override;
    int StoreProductConfig(CProductConf* configuration, const std::string& name, const std::string& storedName,
                           bool update) override;
    bool SetParameterSetMaxUsedIndex(const std::string& name, int count) override;
    bool SetJobParameterSet(const std::string& job, const std::string& parameterSet) override;
    bool SetJobConfig(const std::string& job, const std::string& configuration) override;
    bool SetJobPosition(const std::string& job, const std::string& position) override;
    bool EraseServerEntry(const std::string& category, const std::string& name) override;
    void RefreshFileDialog() override;

private:
    CDatabaseClient& m_Client;
};

}  // namespace qx

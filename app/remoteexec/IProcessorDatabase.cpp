#include "app/remoteexec/IProcessorDatabase.h"

#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/ServerDrivers.h"

namespace qx {

namespace {

CDatabaseClient* Client() { return CDatabaseClient::GetInstance(); }

// A call the server refuses throws; here it is a failed call like any other.
template <typename Call, typename Result>
Result Guarded(Call call, Result failure)
{
    try {
        return call();
    } catch (const qx::DispatchException&) {
        return failure;
    }
}

}  // namespace

CPerDatabase* ClientProcessorDatabase::GetDatabase() { return Client() ? Client()->GetDatabase() : nullptr; }

bool ClientProcessorDatabase::IsOnline() { return Client() && Client()->IsOnline(); }

int ClientProcessorDatabase::StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                                               const std::string& storedName, bool update)
{
    if (!Client())
        return CDatabaseClient::kStoreFailed;
    return Guarded([&] { return Client()->StoreParameterSet(set, element, name, storedName, update); },
                   CDatabaseClient::kStoreFailed);
}

int ClientProcessorDatabase::StoreProductConfig(CProductConf* configuration, const std::string& name,
                                                const std::string& storedName, bool update)
{
    if (!Client())
        return CDatabaseClient::kStoreFailed;
    return Guarded([&] { return Client()->StoreProductConfig(configuration, name, storedName, update); },
                   CDatabaseClient::kStoreFailed);
}

bool ClientProcessorDatabase::SetParameterSetMaxUsedIndex(const std::string& name, int count)
{
    return Client() && Guarded([&] { return Client()->SetParameterSetMaxUsedIndex(name, count); }, false);
}

bool ClientProcessorDatabase::SetJobParameterSet(const std::string& job, const std::string& parameterSet)
{
    return Client() && Guarded([&] { return Client()->SetJobParameterSet(job, parameterSet); }, false);
}

bool ClientProcessorDatabase::SetJobConfig(const std::string& job, const std::string& configuration)
{
    return Client() && Guarded([&] { return Client()->SetJobConfig(job, configuration); }, false);
}

bool ClientProcessorDatabase::SetJobPosition(const std::string& job, const std::string& position)
{
    return Client() && Guarded([&] { return Client()->SetJobPosition(job, position); }, false);
}

bool ClientProcessorDatabase::EraseServerEntry(const std::string& category, const std::string& name)
{
    if (!Client())
        return false;
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(Client()->GetDatabaseControl());
    return Guarded([&] { return control.EraseEntryW(category, name); }, false);
}

void ClientProcessorDatabase::RefreshFileDialog()
{
    if (Client())
        Client()->RefreshFileDialog();
}

}  // namespace qx

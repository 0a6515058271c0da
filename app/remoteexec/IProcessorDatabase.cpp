/*
 * Passes the processor's database requests to the database client and turns a refusal by the
 * server into an ordinary failure result. The stores, job settings and erasure run inside Guarded,
 * which gives back the failure value its caller chose; GetDatabase, IsOnline and RefreshFileDialog
 * call the client directly, so an exception there would reach the processor.
 */
#include "app/remoteexec/IProcessorDatabase.h"

#include "app/ui/dbclient/CDatabaseClient.h"
#include "app/ui/dbclient/ServerDrivers.h"

namespace qx {

namespace {

// A call the server refuses throws; here it is a failed call like any other.
template <typename Call, typename Result>
Result Guarded(Call call, Result failure)
{
    // Exceptions of other types are not caught and go on to the caller.
    try {
        return call();
    } catch (const qx::DispatchException&) {
        // The type of failure is also the return type: passing false makes Guarded return bool,
        // and the call's own result is converted to it.
        return failure;
    }
}

}  // namespace

CPerDatabase* ClientProcessorDatabase::GetDatabase() { return m_Client.GetDatabase(); }

bool ClientProcessorDatabase::IsOnline() { return m_Client.IsOnline(); }

// A refused store comes back as kStoreFailed, so the caller can go by the return code alone.
int ClientProcessorDatabase::StoreParameterSet(CParameterSet* set, xmlNodePtr element, const std::string& name,
                                               const std::string& storedName, bool update)
{
    return Guarded([&] { return m_Client.StoreParameterSet(set, element, name, storedName, update); },
                   CDatabaseClient::kStoreFailed);
}

int ClientProcessorDatabase::StoreProductConfig(CProductConf* configuration, const std::string& name,
                                                const std::string& storedName, bool update)
{
    return Guarded([&] { return m_Client.StoreProductConfig(configuration, name, storedName, update); },
                   CDatabaseClient::kStoreFailed);
}

bool ClientProcessorDatabase::SetParameterSetMaxUsedIndex(const std::string& name, int count)
{
    return Guarded([&] { return m_Client.SetParameterSetMaxUsedIndex(name, count); }, false);
}

bool ClientProcessorDatabase::SetJobParameterSet(const std::string& job, const std::string& parameterSet)
{
    return Guarded([&] { return m_Client.SetJobParameterSet(job, parameterSet); }, false);
}

bool ClientProcessorDatabase::SetJobConfig(const std::string& job, const std::string& configuration)
{
    return Guarded([&] { return m_Client.SetJobConfig(job, configuration); }, false);
}

bool ClientProcessorDatabase::SetJobPosition(const std::string& job, const std::string& position)
{
    return Guarded([&] { return m_Client.SetJobPosition(job, position); }, false);
}

bool ClientProcessorDatabase::EraseServerEntry(const std::string& category, const std::string& name)
{
    // The driver is made for this one call, as the erasure goes through the database control and
    // not through a method of m_Client.
    qx::dbclient::DatabaseControlDriver control;
    control.AttachDispatch(m_Client.GetDatabaseControl());
    return Guarded([&] { return control.EraseEntryW(category, name); }, false);
}

void ClientProcessorDatabase::RefreshFileDialog()
{
    m_Client.RefreshFileDialog();
}

}  // namespace qx

// The executor's parameter-set and product-configuration operations: each hands the
// helper's operation to the user-interface thread, where the database client, the laser
// status and the windows are reached.
#include <string>

#include "app/config/pages/CConfigurationProductDialog.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/dbclient/CDatabaseClient.h"

using namespace qx::shell;
using qx::remote::CParameterSetOperations;

// The services of the running program.
class CQuorvantixUICommands::SetServices final : public qx::remote::IParameterSetServices {
public:
    // Keeps a reference to the executor and not a copy, so the executor must outlive this object.
    explicit SetServices(CQuorvantixUICommands& owner) : m_Owner(owner) {}

    // As a nested class it may use the executor's private members, so database access and messages
    // go the same way as in the executor's own operations.
    CPerDatabase* GetDatabase() override { return m_Owner.GetDatabase(); }
    bool IsDatabaseOnline() override { return m_Owner.IsDatabaseOnline(); }

    bool IsMarkingActive() override { return CLaserStatus::Instance()->IsMarkingActive(); }
    std::string GetMarkedJob() override
    {
        std::string job;
        // The status reports through its return value whether there is a job; without one the
        // helper gets an empty string, even if the local was written to. The parameter set below
        // is treated alike.
        return CLaserStatus::Instance()->GetActualJob(job) ? job : std::string();
    }
    std::string GetMarkedParameterSet() override
    {
        std::string set;
        return CLaserStatus::Instance()->GetActualParameterSet(set) ? set : std::string();
    }

    bool SetJobParameterSet(const std::string& job, const std::string& set) override
    {
        // A missing database client counts as a failed operation: the short-circuit yields false
        // without a call. The other changing operations follow this pattern and fetch the client
        // anew each time, so no pointer is kept between calls.
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->SetJobParameterSet(job, set);
    }
    bool SetJobConfig(const std::string& job, const std::string& configuration) override
    {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->SetJobConfig(job, configuration);
    }
    bool CopyParameterSet(const std::string& name, const std::string& source) override
    {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->CopyParameterSet(name, source);
    }
    bool AddIndexLevel(const std::string& set, int newIndex, int copyFrom) override
    {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        // The new index goes before the one it is copied from; both are plain ints, so the
        // compiler would not notice a swap.
        return client && client->AddParameterSetIndexCopy(set, newIndex, copyFrom);
    }
    bool SetParameterSetMaxUsedIndex(const std::string& set, int highestIndex) override
    {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->SetParameterSetMaxUsedIndex(set, highestIndex);
    }
    bool SetParameterValue(const std::string& set, int index, const std::string& name,
                           const std::string& value) override
    {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->SetParameterSetValue(set, index, name, value);
    }
    bool CreateProductConfig(const std::string& name) override
    {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->CreateProductConfig(name);
    }
    bool SetProductConfigValue(const std::string& configuration, const std::string& name,
                               const std::string& value) override
    {
        CDatabaseClient* client = CDatabaseClient::GetInstance();
        return client && client->SetProductConfigValue(configuration, name, value);
    }
    int CheckProductConfigValue(const std::string& name, const std::string& value,
                                const CProductConf& configuration) override
    {
        // Uses the configuration page's own check, so remote values and values typed there are
        // held to the same rules. No database client is involved, and the page's code is passed on
        // unchanged.
        return CConfigurationProductDialog::CheckProductAttribute(name, value, &configuration);
    }

    // The answers to these refresh messages are dropped: a window that is not there does not turn
    // a finished operation into a failure.
    void RefreshActivePanel() override { m_Owner.SendTo(m_Owner.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL); }
    void RefreshFileLists() override { m_Owner.SendTo(m_Owner.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS); }
    void RefreshJobView() override { m_Owner.SendTo(m_Owner.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW); }
    void RefreshPropertyPage() override { m_Owner.SendTo(m_Owner.m_pLayoutPanel, WM_QX_REFRESH_PROPERTY_PAGE); }

private:
    CQuorvantixUICommands& m_Owner;
};

qx::remote::IParameterSetServices& CQuorvantixUICommands::GetSetServices()
{
    // Built on first use and then kept for later operations. Nothing guards this step against two
    // threads, so call it from inside a hand-over, as RunSetOperation and SetIndexLevelForLayer
    // do.
    if (!m_pSetServices)
        m_pSetServices = std::make_shared<SetServices>(*this);
    return *m_pSetServices;
}

int CQuorvantixUICommands::RunSetOperation(const SetOperation& operation)
{
    // The caller's operation runs whole within one hand-over, so its lookups, changes and
    // refreshes all take place on the user-interface thread.
    return HandOver([&] {
        // The helper is made anew for each operation, while the services behind it are shared. The
        // operation gets it by reference and must not keep it, as it ends with this lambda.
        CParameterSetOperations operations(GetSetServices());
        return operation(operations);
    });
}

/*
 * Connects the remote set and configuration commands to CParameterSetOperations in the running
 * program. Each command wraps one operation in a lambda; Run passes it to the executor's HandOver,
 * where an operations object is built on the executor's set services and the operation's code
 * becomes the command's result. ProgramSetServices implements those services with the executor's
 * database, laser status, database client and windows. The lambdas capture the caller's arguments
 * by reference, so HandOver must be done with them before it returns.
 */
#include "app/remoteexec/CQuorvantixSetCommands.h"

#include <stdexcept>

#include "app/config/pages/CConfigurationProductDialog.h"
#include "app/remoteexec/CQuorvantixUICommands.h"
#include "app/shell/CLaserStatus.h"
#include "app/shell/ShellMessages.h"
#include "app/ui/dbclient/CDatabaseClient.h"

using namespace qx::shell;
using qx::remote::CParameterSetOperations;

// The services of the running program.
class CQuorvantixSetCommands::ProgramSetServices final : public qx::remote::IParameterSetServices {
public:
    // Keeps a reference to the executor and nothing else, so the executor must outlive this
    // object.
    explicit ProgramSetServices(CQuorvantixUICommands& owner) : m_Owner(owner) {}

    // Asked anew on each call instead of being stored, so a change of the selected database takes
    // effect with the next operation.
    CPerDatabase* GetDatabase() override { return m_Owner.GetDatabase(); }
    bool IsDatabaseOnline() override { return m_Owner.IsDatabaseOnline(); }

    bool IsMarkingActive() override { return Status().IsMarkingActive(); }
    std::string GetMarkedJob() override
    {
        // The status reports by its return value whether the job is known. Otherwise the result is
        // empty, whatever the call may have written to the string.
        std::string job;
        return Status().GetActualJob(job) ? job : std::string();
    }
    std::string GetMarkedParameterSet() override
    {
        // Same handling as for the job: a set that is not known becomes an empty name, which
        // equals no set a client can name.
        std::string set;
        return Status().GetActualParameterSet(set) ? set : std::string();
    }

    bool SetJobParameterSet(const std::string& job, const std::string& set) override
    {
        return Client().SetJobParameterSet(job, set);
    }
    bool SetJobConfig(const std::string& job, const std::string& configuration) override
    {
        return Client().SetJobConfig(job, configuration);
    }
    bool CopyParameterSet(const std::string& name, const std::string& source) override
    {
        // The new name comes first and the source second; both are strings, so a swap would
        // compile.
        return Client().CopyParameterSet(name, source);
    }
    bool AddIndexLevel(const std::string& set, int newIndex, int copyFrom) override
    {
        // newIndex is the level to create, one above the highest in use; copyFrom is an existing
        // level, or 0 for default values.
        return Client().AddParameterSetIndexCopy(set, newIndex, copyFrom);
    }
    bool SetParameterSetMaxUsedIndex(const std::string& set, int highestIndex) override
    {
        return Client().SetParameterSetMaxUsedIndex(set, highestIndex);
    }
    bool SetParameterValue(const std::string& set, int index, const std::string& name,
                           const std::string& value) override
    {
        return Client().SetParameterSetValue(set, index, name, value);
    }
    bool CreateProductConfig(const std::string& name) override
    {
        return Client().CreateProductConfig(name);
    }
    bool SetProductConfigValue(const std::string& configuration, const std::string& name,
                               const std::string& value) override
    {
        return Client().SetProductConfigValue(configuration, name, value);
    }
    int CheckProductConfigValue(const std::string& name, const std::string& value,
                                const CProductConf& configuration) override
    {
        const CQxConfig* config = m_Owner.GetConfig();
        // Throws because the returned number is a verdict on the value: any number given here
        // would be read as valid, unknown or out of range.
        if (config == nullptr)
            throw std::logic_error("CheckProductConfigValue: the executor has no configuration");
        return CConfigurationProductDialog::CheckProductAttribute(*config, name, value, &configuration);
    }

    // Each refresh goes to a different window of the executor. The window pointers are read at the
    // time of the call, not kept here.
    void RefreshActivePanel() override { m_Owner.SendTo(m_Owner.m_pMainDlg, WM_QX_REFRESH_ACTIVE_PANEL); }
    void RefreshFileLists() override { m_Owner.SendTo(m_Owner.m_pFilePanel, WM_QX_REFRESH_FILE_LISTS); }
    void RefreshJobView() override { m_Owner.SendTo(m_Owner.m_pOperationPanel, WM_QX_REFRESH_JOB_VIEW); }
    void RefreshPropertyPage() override { m_Owner.SendTo(m_Owner.m_pLayoutPanel, WM_QX_REFRESH_PROPERTY_PAGE); }

private:
    // Both are fetched through the executor on every use, so this object holds no references of
    // its own to the status or the client.
    CLaserStatus& Status() { return m_Owner.Services().laserStatus; }
    CDatabaseClient& Client() { return m_Owner.Services().database; }

    CQuorvantixUICommands& m_Owner;
};

// Both members are set from the parameter, so their order does not matter. Nothing is called on
// the executor yet, which allows it to be still under construction.
CQuorvantixSetCommands::CQuorvantixSetCommands(CQuorvantixUICommands& executor)
    : m_Executor(executor), m_pServices(std::make_unique<ProgramSetServices>(executor))
{
}

// Defined here because deleting the services through unique_ptr needs the complete
// ProgramSetServices, which only this file defines.
CQuorvantixSetCommands::~CQuorvantixSetCommands() = default;

// The object stays owned by this class; the reference is valid as long as the commands object
// lives.
qx::remote::IParameterSetServices& CQuorvantixSetCommands::ProgramServices() { return *m_pServices; }

int CQuorvantixSetCommands::Run(const SetOperation& operation)
{
    // The services are asked for inside the handed-over call, so they are obtained where the
    // operation runs. They come from the executor, not from m_pServices, which lets other services
    // take the place of the program's.
    return m_Executor.HandOver([&] {
        // Built for each call: it holds just the reference to the services, so nothing carries
        // over between commands.
        CParameterSetOperations operations(m_Executor.GetSetServices());
        return operation(operations);
    });
}

int CQuorvantixSetCommands::SetParameterSet(const std::string& job, const std::string& set)
{
    return Run([&](CParameterSetOperations& op) { return op.SetParameterSet(job, set); });
}

int CQuorvantixSetCommands::GetParameterSet(const std::string& job, std::string& set)
{
    // The operation writes straight into the caller's string during the handed-over call; the same
    // holds for the other commands that return text.
    return Run([&](CParameterSetOperations& op) { return op.GetParameterSet(job, set); });
}

int CQuorvantixSetCommands::CreateParameterSet(const std::string& name, const std::string& source)
{
    return Run([&](CParameterSetOperations& op) { return op.CreateParameterSet(name, source); });
}

int CQuorvantixSetCommands::EditParameterSet(const std::string& name, int index, const std::string& parameter,
                                            const std::string& value)
{
    return Run(
        [&](CParameterSetOperations& op) { return op.EditParameterSet(name, index, parameter, value); });
}

int CQuorvantixSetCommands::GetParameterValue(const std::string& name, const std::string& index,
                                             const std::string& parameter, std::string& value)
{
    // The index stays text up to the operation, which converts it and checks its range.
    return Run(
        [&](CParameterSetOperations& op) { return op.GetParameterValue(name, index, parameter, value); });
}

int CQuorvantixSetCommands::GetParameterSetValues(const std::string& name, std::string& text)
{
    // On any error the caller's text keeps its former content.
    return Run([&](CParameterSetOperations& op) { return op.GetParameterSetValues(name, text); });
}

int CQuorvantixSetCommands::AddIndexLevel(const std::string& name, int copyFrom)
{
    return Run([&](CParameterSetOperations& op) { return op.AddIndexLevel(name, copyFrom); });
}

int CQuorvantixSetCommands::DeleteIndexLevel(const std::string& name)
{
    // Refused for a set with fewer than two levels and for the set being marked.
    return Run([&](CParameterSetOperations& op) { return op.DeleteIndexLevel(name); });
}

int CQuorvantixSetCommands::GetNumberIndexLevels(const std::string& name, std::string& text)
{
    return Run([&](CParameterSetOperations& op) { return op.GetNumberIndexLevels(name, text); });
}

int CQuorvantixSetCommands::CreateProductConfiguration(const std::string& name)
{
    return Run([&](CParameterSetOperations& op) { return op.CreateProductConfiguration(name); });
}

int CQuorvantixSetCommands::EditProductConfiguration(const std::string& name, const std::string& parameter,
                                                    const std::string& value)
{
    // Refused while any job is being marked, not just one that uses this configuration.
    return Run(
        [&](CParameterSetOperations& op) { return op.EditProductConfiguration(name, parameter, value); });
}

int CQuorvantixSetCommands::SetProductConfiguration(const std::string& job, const std::string& configuration)
{
    // The job comes first here, unlike in the neighbouring commands, whose first argument is the
    // configuration.
    return Run(
        [&](CParameterSetOperations& op) { return op.SetProductConfiguration(job, configuration); });
}

int CQuorvantixSetCommands::GetProductConfiguration(const std::string& job, std::string& configuration)
{
    return Run(
        [&](CParameterSetOperations& op) { return op.GetProductConfiguration(job, configuration); });
}

int CQuorvantixSetCommands::GetProductConfigurationValue(const std::string& name, const std::string& parameter,
                                                        std::string& value)
{
    // The three trigger names return a trigger-mode code as decimal text; other names return the
    // attribute itself.
    return Run(
        [&](CParameterSetOperations& op) { return op.GetProductConfigurationValue(name, parameter, value); });
}

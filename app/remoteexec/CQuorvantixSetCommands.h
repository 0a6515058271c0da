#pragma once
#include <functional>
#include <memory>
#include <string>

#include "app/remote/IParameterSetCommands.h"
#include "app/remoteexec/CParameterSetOperations.h"

class CQuorvantixUICommands;

// The executor's parameter-set and product-configuration operations: each is one call of
// CParameterSetOperations, run whole on the user-interface thread (the executor's
// HandOver) with the executor's set services. It also holds the services of the running
// program (database client, laser status, the windows' refreshes) that the executor hands
// out unless a test replaces them.
class CQuorvantixSetCommands final : public qx::remote::IParameterSetCommands {
public:
    explicit CQuorvantixSetCommands(CQuorvantixUICommands& executor);
    ~CQuorvantixSetCommands() override;

    int SetParameterSet(const std::string& job, const std::string& set) override;
    int GetParameterSet(const std::string& job, std::string& set) override;
    int CreateParameterSet(const std::string& name, const std::string& source) override;
    int EditParameterSet(const std::string& name, int index, const std::string& parameter,
                         const std::string& value) override;
    int GetParameterValue(const std::string& name, const std::string& index, const std::string& parameter,
                          std::string& value) override;
    int GetParameterSetValues(const std::string& name, std::string& text) override;
    int AddIndexLevel(const std::string& name, int copyFrom) override;
    int DeleteIndexLevel(const std::string& name) override;
    int GetNumberIndexLevels(const std::string& name, std::string& text) override;
    int CreateProductConfiguration(const std::string& name) override;
    int EditProductConfiguration(const std::string& name, const std::string& parameter,
                                 const std::string& value) override;
    int SetProductConfiguration(const std::string& job, const std::string& configuration) override;
    int GetProductConfiguration(const std::string& job, std::string& configuration) override;
    int GetProductConfigurationValue(const std::string& name, const std::string& parameter,
                                     std::string& value) override;

    // The program's services: the database client, the laser status and the refreshes
    // through the executor's window targets.
    qx::remote::IParameterSetServices& ProgramServices();

private:
    using SetOperation = std::function<int(qx::remote::CParameterSetOperations&)>;
    // Runs the operation on the user-interface thread with the executor's set services; its
    // result, or qxcUndefinedError when it did not run.
    int Run(const SetOperation& operation);

    class ProgramSetServices;
    CQuorvantixUICommands& m_Executor;
    std::unique_ptr<ProgramSetServices> m_pServices;
};

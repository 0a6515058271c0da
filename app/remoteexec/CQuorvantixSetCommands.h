#pragma once
#include <functional>
#include <string>

#include "app/remote/CQuorvantixCommands.h"
#include "app/remoteexec/CParameterSetOperations.h"

// The record's parameter-set and product-configuration operations: each is one call of
// CParameterSetOperations, which the executor runs where its services may be used.
class CQuorvantixSetCommands : public CQuorvantixCommands {
public:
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

protected:
    using SetOperation = std::function<int(qx::remote::CParameterSetOperations&)>;
    // Runs the operation with the services; its result, or 1 when it did not run.
    virtual int RunSetOperation(const SetOperation& operation) = 0;
};

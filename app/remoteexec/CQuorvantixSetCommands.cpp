#include "app/remoteexec/CQuorvantixSetCommands.h"

using qx::remote::CParameterSetOperations;

int CQuorvantixSetCommands::SetParameterSet(const std::string& job, const std::string& set)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.SetParameterSet(job, set); });
}

int CQuorvantixSetCommands::GetParameterSet(const std::string& job, std::string& set)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.GetParameterSet(job, set); });
}

int CQuorvantixSetCommands::CreateParameterSet(const std::string& name, const std::string& source)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.CreateParameterSet(name, source); });
}

int CQuorvantixSetCommands::EditParameterSet(const std::string& name, int index, const std::string& parameter,
                                            const std::string& value)
{
    return RunSetOperation(
        [&](CParameterSetOperations& op) { return op.EditParameterSet(name, index, parameter, value); });
}

int CQuorvantixSetCommands::GetParameterValue(const std::string& name, const std::string& index,
                                             const std::string& parameter, std::string& value)
{
    return RunSetOperation(
        [&](CParameterSetOperations& op) { return op.GetParameterValue(name, index, parameter, value); });
}

int CQuorvantixSetCommands::GetParameterSetValues(const std::string& name, std::string& text)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.GetParameterSetValues(name, text); });
}

int CQuorvantixSetCommands::AddIndexLevel(const std::string& name, int copyFrom)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.AddIndexLevel(name, copyFrom); });
}

int CQuorvantixSetCommands::DeleteIndexLevel(const std::string& name)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.DeleteIndexLevel(name); });
}

int CQuorvantixSetCommands::GetNumberIndexLevels(const std::string& name, std::string& text)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.GetNumberIndexLevels(name, text); });
}

int CQuorvantixSetCommands::CreateProductConfiguration(const std::string& name)
{
    return RunSetOperation([&](CParameterSetOperations& op) { return op.CreateProductConfiguration(name); });
}

int CQuorvantixSetCommands::EditProductConfiguration(const std::string& name, const std::string& parameter,
                                                    const std::string& value)
{
    return RunSetOperation(
        [&](CParameterSetOperations& op) { return op.EditProductConfiguration(name, parameter, value); });
}

int CQuorvantixSetCommands::SetProductConfiguration(const std::string& job, const std::string& configuration)
{
    return RunSetOperation(
        [&](CParameterSetOperations& op) { return op.SetProductConfiguration(job, configuration); });
}

int CQuorvantixSetCommands::GetProductConfiguration(const std::string& job, std::string& configuration)
{
    return RunSetOperation(
        [&](CParameterSetOperations& op) { return op.GetProductConfiguration(job, configuration); });
}

int CQuorvantixSetCommands::GetProductConfigurationValue(const std::string& name, const std::string& parameter,
                                                        std::string& value)
{
    return RunSetOperation(
        [&](CParameterSetOperations& op) { return op.GetProductConfigurationValue(name, parameter, value); });
}

#pragma once
#include <string>

#include "app/remote/CommandResults.h"

namespace qx::remote {

// The laser parameter-set and product-configuration commands: the sets and configurations
// of the selected database, their values and index levels, and which a job uses.
// The command object reaches it through `ParameterSets()`; every operation here answers
// qxcUndefinedError, which is what a client gets while no executor has filled the topic.
class IParameterSetCommands : public CommandResults {
public:
    virtual ~IParameterSetCommands() = default;

    // --- parameter sets and product configurations ------------------------------------------
    virtual int SetParameterSet(const std::string& /*templateName*/, const std::string& /*setName*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetParameterSet(const std::string& /*templateName*/, std::string& /*setName*/)
    {
        return qxcUndefinedError;
    }
    virtual int CreateParameterSet(const std::string& /*name*/, const std::string& /*source*/)
    {
        return qxcUndefinedError;
    }
    virtual int EditParameterSet(const std::string& /*name*/, int /*index*/, const std::string& /*parameter*/,
                                 const std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetParameterValue(const std::string& /*name*/, const std::string& /*index*/,
                                  const std::string& /*parameter*/, std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetParameterSetValues(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int AddIndexLevel(const std::string& /*name*/, int /*copyFrom*/) { return qxcUndefinedError; }
    virtual int DeleteIndexLevel(const std::string& /*name*/) { return qxcUndefinedError; }
    virtual int GetNumberIndexLevels(const std::string& /*name*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int CreateProductConfiguration(const std::string& /*name*/) { return qxcUndefinedError; }
    virtual int EditProductConfiguration(const std::string& /*name*/, const std::string& /*parameter*/,
                                         const std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetProductConfiguration(const std::string& /*templateName*/, const std::string& /*configuration*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetProductConfiguration(const std::string& /*templateName*/, std::string& /*configuration*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetProductConfigurationValue(const std::string& /*name*/, const std::string& /*parameter*/,
                                             std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
};

}  // namespace qx::remote

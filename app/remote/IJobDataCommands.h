#pragma once
#include <string>

#include "app/remote/CommandResults.h"

namespace qx::remote {

// The job-data commands: job variables, a job's variable list and markable matrix cells,
// its placement adjustment, marking times and its drawing as SVG.
// The command object reaches it through `JobData()`; every operation here answers
// qxcUndefinedError, which is what a client gets while no executor has filled the topic.
class IJobDataCommands : public CommandResults {
public:
    virtual ~IJobDataCommands() = default;

    // --- job variables ---------------------------------------------------------------------
    virtual int SetExternText(const std::string& /*variable*/, const std::string& /*value*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetSerial(const std::string& /*variable*/, const std::string& /*value*/) { return qxcUndefinedError; }

    // --- job data, marking times and graphics ---------------------------------------------------
    virtual int SetDate(const std::string& /*variable*/, const std::string& /*unit*/, const std::string& /*amount*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetTime(const std::string& /*variable*/, const std::string& /*unit*/, const std::string& /*amount*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetVarList(const std::string& /*side*/, const std::string& /*job*/, const std::string& /*list*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetVarList(const std::string& /*side*/, const std::string& /*job*/, std::string& /*list*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetMarkableMatrixCells(const std::string& /*side*/, const std::string& /*job*/,
                                       const std::string& /*flags*/)
    {
        return qxcUndefinedError;
    }
    // The area to draw in (all 0: the job's own scale) and the cell flags (empty: all).
    virtual int GetGraphics(const std::string& /*side*/, const std::string& /*job*/, std::string& /*svg*/,
                            int /*left*/, int /*top*/, int /*width*/, int /*height*/, const std::string& /*flags*/)
    {
        return qxcUndefinedError;
    }
    virtual int SetTemplateAdjust(const std::string& /*job*/, int /*x*/, int /*y*/, int /*rotation*/)
    {
        return qxcUndefinedError;
    }
    virtual int GetTemplateAdjust(const std::string& /*job*/, std::string& /*text*/) { return qxcUndefinedError; }
    virtual int GetMarkingTimeLaser(std::string& /*text*/) { return qxcUndefinedError; }
    virtual int GetMarkingTimeCalc(std::string& /*text*/) { return qxcUndefinedError; }
};

}  // namespace qx::remote

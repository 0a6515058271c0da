#pragma once
#include <string>

#include "app/remote/IJobDataCommands.h"

class CPerDatabase;
class CQuorvantixUICommands;
class CSysFontPool;

// The executor's job-data operations: job variables sent to the operator panel, a job's
// variable list, markable matrix cells and placement adjustment, the marking times and the
// job's drawing as SVG, all on the user-interface thread.
class CJobDataOperations final : public qx::remote::IJobDataCommands {
public:
    explicit CJobDataOperations(CQuorvantixUICommands& executor) : m_Executor(executor) {}

    int SetDate(const std::string& variable, const std::string& unit, const std::string& amount) override;
    int SetTime(const std::string& variable, const std::string& unit, const std::string& amount) override;
    int SetSerial(const std::string& variable, const std::string& value) override;
    int SetExternText(const std::string& variable, const std::string& value) override;
    int SetVarList(const std::string& side, const std::string& job, const std::string& list) override;
    int GetVarList(const std::string& side, const std::string& job, std::string& list) override;
    int GetMarkingTimeLaser(std::string& text) override;
    int SetTemplateAdjust(const std::string& job, int x, int y, int rotation) override;
    int GetTemplateAdjust(const std::string& job, std::string& text) override;
    int SetMarkableMatrixCells(const std::string& side, const std::string& job, const std::string& flags) override;
    int GetMarkingTimeCalc(std::string& text) override;
    int GetGraphics(const std::string& side, const std::string& job, std::string& svg, int left, int top, int width,
                    int height, const std::string& flags) override;

private:
    // The job-variable message to the operator panel and its refreshes.
    int SendJobVariable(unsigned msg, bool checkConnection, const std::string& variable, const std::string& value,
                        const std::string* unit);
    // The job the operator panel shows: without an operator page, the actual job.
    std::string GetShownJobName();
    // The executor's own font pool on a database file (kept between requests), else null.
    CSysFontPool* FilePool(CPerDatabase* database);

    CQuorvantixUICommands& m_Executor;
};

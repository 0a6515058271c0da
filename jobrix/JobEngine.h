#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "jobrix/GridColumns.h"

namespace qx::jobrix {

class Jobrix;

// The run engine: runs the job in the grid against the main program, cycle after cycle and
// line after line, shows its progress in the grid, the status bar and the progress bar,
// records every step in the job log, and ends every run with its closing step. It runs on
// the user-interface thread and lets pending window events run at its refresh points, in its
// waits and inside every automation call; that is how "Stop", the timers and a close request
// reach a running job.
class JobEngine {
public:
    explicit JobEngine(Jobrix& jobrix);
    JobEngine(const JobEngine&) = delete;
    JobEngine& operator=(const JobEngine&) = delete;

    // Runs the job. False when it was refused before it started (an empty job, a job with
    // errors, or a run already in progress).
    bool RunJob();
    // Asks the running job to stop at its next row or inside a laser wait.
    void StopJob();
    // The closing step of a run that got past its checks.
    void FinishJob(int32_t result);
    bool IsHaltingError(int32_t result) const;

    // Whether the last run ended on a halting error (the program's exit code after -Close).
    bool Halted() const { return m_halted; }

private:
    enum class Step { Go, End };

    struct Line;
    Step RunCycle(int32_t cycle);
    Step RunRow(int32_t cycle, int16_t row);
    Step ApplyMarkSettings(const Line& line);
    Step LaserWait(std::string_view id);
    Step Check(std::string_view id, std::string_view text);
    void EndOfRun();
    void ColourRow(int row, const Rgb& colour);
    void Refresh();
    int32_t Poll();
    bool Simulating() const;
    int64_t WholeSecondsSince(int64_t start);
    int32_t StoredValue(bool repeat, const std::string& templateName, const std::string& layer);

    Jobrix& m_j;
    // State of one run.
    int32_t m_result = 1;
    int16_t m_lastRow = 1;
    int16_t m_lastGreenRow = 1;
    int16_t m_lastRedRow = 1;
    std::string m_lastTemplate;
    std::string m_typeWord;
    int32_t m_limit = 1;
    // Cycles run to their end in this run: what the status bar reports afterwards.
    int32_t m_cyclesDone = 0;
    bool m_halted = false;
};

}  // namespace qx::jobrix

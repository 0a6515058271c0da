#pragma once
// SIGTERM and SIGINT end the main program through its exit sequence, without questions, and
// within a budget whatever the program does when the signal comes: long work that cannot stop
// at a step, the rest of a command being served, an exit sequence that frees a large
// template's memory on a loaded machine. Past the budget the program ends where it stands
// (std::_Exit, 128 + SIGTERM) and says so on the standard error output ("Quorvantix: stopped
// in the middle of long work", "... of its exit sequence"). Nothing on disk is half-written by
// that: database and profile files are written beside and renamed over the old ones (the
// temporary file of a profile write cut short is removed before the end); what was held in
// memory only is gone, as after a kill.
#include <chrono>

namespace qx::program {

inline constexpr std::chrono::milliseconds kStopBudget{1000};

// Installs the handlers and the budget's watch, once per process. False when the signal pipe
// or the semaphore cannot be made.
bool InstallStopSignal(std::chrono::milliseconds budget = kStopBudget);
// Readable once a stop signal came: the event loop's notifier starts the exit sequence.
int StopSignalDescriptor();
// Takes what the signal wrote, so that the notifier fires once per signal.
void TakeStopSignal();

}  // namespace qx::program

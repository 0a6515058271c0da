#pragma once
#include <memory>

#include "app/program/CQuorvantixUIApp.h"

namespace qx::ui {
class UiApplication;
}

// The program's composition, one for main() and for the workflow tests: nothing is wired
// anywhere else.
namespace qx::program {

// The Qt application as the program runs it (its caption, the program's message boxes for
// the core's messages). argc and argv must outlive it.
std::unique_ptr<qx::ui::UiApplication> MakeApplication(int& argc, char** argv);

// Builds and starts the program: the application object's start-up sequence (start-up
// batch, defaults, classes and controls, profile, language, password, remote server
// thread, every seam, the main window shown), then the check that every seam the start-up
// fills is filled; one that is not is named on the standard error output
// ("unfilled seam <name>") and in a message box. Null when the program is to end (control
// library refused, start-up password not given): its exit sequence has run then.
std::unique_ptr<CQuorvantixUIApp> Start(CQuorvantixUIApp::Options options);

}  // namespace qx::program

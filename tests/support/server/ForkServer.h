#pragma once

namespace qx::test {

// The test programs' server mode (started by qx_testlauncher, tests/support/server/): when this
// process was started as a fork server, it serves the launchers' requests and returns only in a
// forked child, with the arguments, environment, working folder and standard streams of the
// request, for main to run the cases as a fresh process would. Otherwise it returns at once.
void ServeForksWhenAsked(int& argc, char**& argv);

}  // namespace qx::test

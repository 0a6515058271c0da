#pragma once
#include <vector>

namespace qx::test {

// The test programs' server mode (started by qx_testlauncher, tests/support/server/): when this
// process was started as a fork server, it serves the launchers' requests and returns only in a
// forked child, with the arguments, environment, working folder and standard streams of the
// request, for main to run the cases as a fresh process would (true). Otherwise it returns at
// once (false).
bool ServeForksWhenAsked(int& argc, char**& argv);

// Whether this process is a served case that ends without the destructors at exit once its
// result and output are written (TestMain.cpp): what it would free at its end need not be.
// (ServedCase.cpp: programs that link the window tests' support without this main, the
// benchmarks, are never served.)
bool EndsWithoutDestructors();
// Called in a case the server forked.
void MarkServedCase();

// Work a server does once before it serves, for every case to inherit instead of doing it
// again: state each case would make the same way before it changes anything (the offscreen
// application of the window tests). A hook runs in the environment the cases get; one that
// leaves a thread behind makes the server give up, and its launchers run the program themselves.
// Registered by a static initialiser; a program started without a server never runs them (nor
// one without this main, such as a benchmark that links the same support).
using ServerHook = void (*)();
inline std::vector<ServerHook>& ServerHooks()
{
    static std::vector<ServerHook> hooks;
    return hooks;
}
inline bool AddServerHook(ServerHook hook)
{
    ServerHooks().push_back(hook);
    return true;
}

}  // namespace qx::test

// The one QGuiApplication of a benchmark program whose files each need one: Qt allows a
// single instance, and a second one crashes the program at exit.
#pragma once
#include <QGuiApplication>

namespace qx::bench {

inline void EnsureGuiApplication()
{
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "qx_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

}  // namespace qx::bench

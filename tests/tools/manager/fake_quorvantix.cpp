// Stands in for the main program: joins the instance registry, writes its arguments, current
// folder and environment to the file named by QX_FAKE_REPORT (one item per line, a blank
// line between the groups) and sleeps until it is killed (at most two minutes).
#include "platform/instance/InstanceRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    std::string error;
    auto handle = qx::platform::RegisterSelf(&error);
    if (!handle) {
        std::fprintf(stderr, "fake_quorvantix: %s\n", error.c_str());
        return 2;
    }
    if (const char* report = std::getenv("QX_FAKE_REPORT")) {
        const std::string temp = std::string(report) + ".part";
        if (std::FILE* f = std::fopen(temp.c_str(), "w")) {
            for (int i = 0; i < argc; ++i)
                std::fprintf(f, "%s\n", argv[i]);
            char cwd[4096];
            std::fprintf(f, "\n%s\n\n", getcwd(cwd, sizeof cwd) ? cwd : "");
            for (char** e = environ; *e; ++e)
                std::fprintf(f, "%s\n", *e);
            std::fclose(f);
            std::rename(temp.c_str(), report);
        }
    }
    if (std::getenv("QX_FAKE_EXIT"))  // a normal end removes the entry
        return 0;
    for (int i = 0; i < 1200; ++i)
        usleep(100000);
    return 0;
}

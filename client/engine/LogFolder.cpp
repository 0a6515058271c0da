/*
 * Works out the path afresh at each call, from the environment first and the password database
 * next, with /tmp standing in when no home is found.
 */
#include "client/engine/LogFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qx::client {

namespace {

std::filesystem::path HomeFolder() {
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

}  // namespace

std::filesystem::path DefaultLogFolder() {
    std::filesystem::path state;
    // The XDG rules ignore a relative path.
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else
        state = HomeFolder() / ".local" / "state";
    return state / "quorvantix" / "qxc_log";
}

}  // namespace qx::client

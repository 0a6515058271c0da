/*
 * Finds the user's base folders from the environment, asking anew at each call; whether a folder
 * exists is not checked.
 */
#include "platform/sys/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qx::platform {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return "/tmp";
}

std::string XdgFolder(const char* variable, std::string_view belowHome)
{
    if (const char* folder = std::getenv(variable); folder != nullptr && folder[0] == '/')
        return folder;
    return HomeFolder() + "/" + std::string(belowHome);
}

}  // namespace qx::platform

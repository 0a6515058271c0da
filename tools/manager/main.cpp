#include "tools/manager/QuorvantixManager.h"

#include <clocale>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Error texts in the user's language; numbers are written without the locale.
    std::setlocale(LC_MESSAGES, "");
    QuorvantixManager manager(QuorvantixManager::SystemHooks(), stdout, stderr);
    return manager.Run(std::vector<std::string>(argv, argv + argc));
}

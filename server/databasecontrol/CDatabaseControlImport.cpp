#include "server/databasecontrol/CDatabaseControl.h"

bool CDatabaseControl::Import(const std::string& /*fileName*/, bool& /*allowFilling*/, bool& /*allowIDMatrix*/)
{
    return false;
}

bool CDatabaseControl::DeleteFiles(const std::string& /*folder*/, const std::string& /*pattern*/) { return false; }

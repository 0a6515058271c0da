#include "server/databasecontrol/CDatabaseControl.h"

bool CDatabaseControl::Save() { return false; }

bool CDatabaseControl::WriteDatabaseFile(const std::string& /*fileName*/) { return false; }

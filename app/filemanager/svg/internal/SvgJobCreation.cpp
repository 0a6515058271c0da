#include "app/filemanager/svg/internal/SvgJobCreation.h"

#include "app/ui/dbclient/CDatabaseClient.h"

namespace qx::svg {

// INTERIM: the database client's job creation has not landed yet.
bool CreateJobFromText(const std::string& name, const std::string& text)
{
    return false;
}

}  // namespace qx::svg

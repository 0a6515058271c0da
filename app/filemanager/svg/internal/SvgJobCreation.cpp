/*
 * Hands the name and text to the client's CreateJob with the two start-up default names and
 * returns its result unchanged.
 */
#include "app/filemanager/svg/internal/SvgJobCreation.h"

#include "app/ui/dbclient/CDatabaseClient.h"

namespace qx::svg {

bool CreateJobFromText(CDatabaseClient& client, const std::string& name, const std::string& text)
{
    // The start-up defaults DEF_PARAM_NAME and DEF_CONF_NAME.
    return client.CreateJob(name, CDatabaseClient::GetDefaultParameterSetName(),
                             CDatabaseClient::GetDefaultConfigName(), text);
}

}  // namespace qx::svg
